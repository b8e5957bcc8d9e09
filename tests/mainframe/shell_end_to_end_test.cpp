// The shell against the simulator: a start-up login through the login thread's two steps, the first real-time
// login, live quotes through the fan-out into a data agent, and the countdown that brings both clients back after
// the server dropped them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/subscription_builder.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/login_threads.h"
#include "net/main_frame_handle.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;

// What the page shows: one instrument.
class OneInstrument : public SubscriptionSources {
  public:
    bool PageExists() const override { return true; }
    int CellCount() const override { return 1; }
    void CollectStocks(int, EArray<STKMS>& list) override { list.Add(stock); }
    STKMS stock{0, 0};
};

// The frame's window hands the shell its messages as the window procedure does.
class RoutedFrame : public shelltest::FakeFrame {
  public:
    RoutedFrame() {
        routed = nettest::MakeTestWindow("VxShellRoutedFrame", Proc);
        SetWindowLongPtrA(routed, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RoutedFrame() override { DestroyWindow(routed); }
    HWND Handle() const override { return routed; }
    void UpdateSubscription(bool incremental) override {
        FakeFrame::UpdateSubscription(incremental);
        builder.UpdateSubscription(incremental);
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<RoutedFrame*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && self->shell) {
            switch (msg) {
                case WM_QUOTE_EVENT:
                    self->shell->OnQuoteEvent(w, l);
                    return 0;
                case WM_CONNECTION_LOST:
                    // A socket closed: both clients go, silently; the timer reconnects.
                    if (w == 0) self->shell->DropClients();
                    ++self->lost;
                    return 0;
                case WM_LOGIN_PROGRESS_CONNECTED:
                    self->SetReconnectWatchdog(false);
                    self->shell->FinishReconnect();
                    return 0;
                default:
                    break;
            }
        }
        return DefWindowProcA(hwnd, msg, w, l);
    }

    HWND routed = nullptr;
    ShellState* shell = nullptr;
    OneInstrument sources;
    SubscriptionBuilder builder{sources};
    int lost = 0;
};

class ShellEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        nettest::Recorded().clear();
        ESockWnd::CreateShared();
        quotesim::FeedOptions options;
        options.recordsPerSecond = 400;
        ASSERT_TRUE(sim_.Start());
        feed_ = std::make_unique<quotesim::RealtimeFeed>(sim_.Market(), options);
        feed_->Serve(sim_);
        sim_.OnRequest(Channel::Info, kFrameVersionCheck, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
            s.SendReply(ch, kFrameVersionCheck, std::string(4, '\0'), false, c);
        });
        WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port2", std::to_string(sim_.Port(Channel::Realtime)).c_str(),
                                   ".\\server.ini");
        char userIni[260];
        UserServerIniPath(userIni, sizeof userIni);
        WritePrivateProfileStringA("Server", "UserName", "trader01", userIni);
        StoreLoginPassword("pw123", false);
        frame_.shell = shell_.get();
        MainFrameHandle = frame_.Handle();
        form_ = nettest::MakeRecordingWindow();
    }
    void TearDown() override {
        MainFrameHandle = nullptr;
        frame_.shell = nullptr;
        // The simulator's handlers call into the feed: they stop before it goes.
        sim_.Stop();
        if (feed_) feed_->Stop();
        if (agent_ >= 0) DataAgentRelease(agent_, intptr_t(form_), 0);
        DataAgentTable().Clear();
        shell_->DropClients();
        shell_.reset();
        DataCenter::FreeInstance();
        ClearSessionLoginPassword();
        DestroyWindow(form_);
        ESockWnd::DeleteShared();
    }
    int QuotesOf(const STKPTR& s) const {
        int n = 0;
        for (const STKPTR& q : quoted_) n += q == s;
        return n;
    }
    size_t AgentUpdates() const {
        size_t n = 0;
        for (const auto& p : nettest::RecordedOf(WM_DATA_AGENT, form_)) n += p.w == kAgentUpdated && p.l == agent_;
        return n;
    }

    vxtest::TestClock clock_{2026, 1, 5, 9, 30, 0};
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    RoutedFrame frame_;
    std::unique_ptr<ShellState> shell_ = std::make_unique<ShellState>(frame_);
    HWND form_ = nullptr;
    int agent_ = -1;
    std::vector<STKPTR> quoted_;
};

}  // namespace

TEST_F(ShellEndToEnd, QuotesFlowAfterTheLoginAndTheCountdownBringsTheClientsBackAfterADrop) {
    // The login form runs the login thread, which calls the shell's two steps, and closes when it reports.
    SetLoginFormEntry([&](HWND, bool relogin) {
        LoginThread thread(form_, relogin);
        EXPECT_TRUE(thread.Start());
        EXPECT_TRUE(vxtest::PumpUntil(
            [&] {
                return !nettest::RecordedOf(WM_LOGIN_PROGRESS_DONE, form_).empty() ||
                       !nettest::RecordedOf(WM_LOGIN_FAILED, form_).empty();
            },
            60000));
        thread.StopWithin(20000);
        return nettest::RecordedOf(WM_LOGIN_PROGRESS_DONE, form_).empty() ? 2 : 1;
    });
    ASSERT_EQ(shell_->ShowLoginForm(false), 1);
    SetLoginFormEntry(nullptr);
    ASSERT_NE(shell_->DataIO, nullptr);
    ASSERT_EQ(GetConnectionState(), 3u);
    // The frame's creation opens the first real-time connection and arms the countdown.
    ASSERT_TRUE(GetRealClient()->ConnectAndLogin(shell_->LoginUser()));
    shell_->ReconnectCountdown = kReconnectArmed;

    const auto& market = sim_.Market().Markets()[0];
    const uint8_t position = FindMarketByCode(int16_t(market.id));
    ASSERT_LT(position, MarketCount);
    const NAMEITEM* item = FindInstrument(market.instruments[0].code.c_str(), position);
    ASSERT_NE(item, nullptr);
    const STKPTR stock(item);
    frame_.sources.stock = STKMS(stock);
    shell_->QuoteFanOut.Add(QuoteStage::Alarms, [&](const QuoteUpdate& q) { quoted_.push_back(q.instrument); });
    agent_ = DataAgentRequest({stock, kAgentTrend, 0, intptr_t(form_), 0});
    ASSERT_GE(agent_, 0);
    frame_.UpdateSubscription(false);

    ASSERT_TRUE(vxtest::PumpUntil([&] { return QuotesOf(stock) >= 3 && AgentUpdates() >= 3; }, 60000));
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 1, 20000));

    // The server drops both connections: the frame disposes of the clients and the timer reconnects.
    sim_.CloseClients(Channel::Info);
    sim_.CloseClients(Channel::Realtime);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetConnectionState() == 0; }));
    const int quotesBefore = QuotesOf(stock);
    const size_t updatesBefore = AgentUpdates();
    clock_.Advance(1000);
    shell_->Timer1Timer();
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed - 1);
    EXPECT_EQ(frame_.watchdog, std::vector<bool>{true});
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetConnectionState() == 3; }, 60000));
    // Finished, and on trial: the countdown is whole again only once the connection has held for 30 s.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shell_->ReconnectOnTrial; }, 20000));
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed - 1);
    EXPECT_EQ(frame_.watchdog, (std::vector<bool>{true, false}));
    EXPECT_TRUE(vxtest::PumpUntil(
        [&] { return QuotesOf(stock) >= quotesBefore + 3 && AgentUpdates() >= updatesBefore + 3; }, 60000));
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 2, 20000));
}
