// The shell against the simulator: a start-up login through the login thread's two steps, the first real-time
// login, live quotes through the fan-out into a data agent, the countdown that brings both clients back after the
// server dropped them, and a server gone and back within the countdown rejoined silently with the trend's morning.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "core/login_result.h"
#include "core/window_messages.h"
#include "mainframe/server_list.h"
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
#include "net/request_queue.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/trend_page_host.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;

// What the page shows: one instrument; no strip, trading area or alarms.
class OneInstrument : public SubscriptionSources {
  public:
    SubscriptionClient* RealtimeClient() override { return LiveRealtimeClient(); }
    bool PageExists() const override { return true; }
    std::string LocalLinkSsb() const override { return {}; }
    std::vector<STKPTR> PositionInstruments() const override { return {}; }
    std::vector<STKMS> ConditionOrderInstruments() const override { return {}; }
    std::vector<STKPTR> PendingAlarmInstruments() const override { return {}; }
    int CellCount() const override { return 1; }
    void CollectStocks(int, EArray<STKMS>& list) override { list.Add(shownElsewhere ? elsewhere : stock); }
    const BlockRecord* QuoteStripBlock(int&) const override { return nullptr; }
    STKMS stock{0, 0};
    // Another page is shown: its instrument is followed instead.
    bool shownElsewhere = false;
    STKMS elsewhere{0, 1};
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
                    // A socket closed: both clients go, silently, and the indicator shows the loss, as the main
                    // window's procedure does; the timer reconnects.
                    if (w == 0) {
                        self->shell->DropClients();
                        self->SetIndicatorTag(0);
                        self->SetIndicatorHint("未联机");
                    }
                    ++self->lost;
                    return 0;
                case WM_SERVER_PUSH:
                    DataAgentOnServerPush(HIWORD(w), LOWORD(w), STKPTR(static_cast<uint32_t>(l)));
                    return 0;
                case WM_LOGIN_FAILED:
                    ++self->failedReconnects;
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
    int failedReconnects = 0;
};

class ShellEndToEnd : public testing::Test {
  protected:
    // The feed's clock and the machine's start at that China time; the simulator serves that trading day.
    explicit ShellEndToEnd(uint32_t date = 20260105, uint32_t time = 103000, int tradingDate = 20260105)
        : feedDate_(date), feedTime_(time), tradingDate_(tradingDate) {}

    void SetUp() override {
        nettest::Recorded().clear();
        ESockWnd::CreateShared();
        quotesim::FeedOptions options;
        options.recordsPerSecond = 400;
        options.date = feedDate_;
        options.time = feedTime_;
        // The feed's clock runs with the wall clock, and a test may move it on at once.
        options.elapsedMs = [this] {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  feedStart_)
                                .count()) +
                   feedJump_.load();
        };
        quotesim::Options simOptions;
        simOptions.tradingDate = tradingDate_;
        ASSERT_TRUE(sim_.Start(simOptions));
        feed_ = std::make_unique<quotesim::RealtimeFeed>(sim_.Market(), options);
        Serve();
        WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port2", std::to_string(sim_.Port(Channel::Realtime)).c_str(),
                                   ".\\server.ini");
        vxtest::RememberTestAccount();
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
    void Serve() {
        feed_->Serve(sim_);
        sim_.OnRequest(Channel::Info, kFrameVersionCheck, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
            s.SendReply(ch, kFrameVersionCheck, std::string(4, '\0'), false, c);
        });
    }
    // The start-up login through the login form's thread and the shell's two steps, then the frame creation's first
    // real-time login, which arms the countdown.
    void LogIn() {
        UseLoginFormWithThread();
        ASSERT_EQ(shell_->ShowLoginForm(false), 1);
        vxtest::InstallDefaultModalFormResponder();
        ASSERT_NE(shell_->DataIO, nullptr);
        ASSERT_EQ(GetConnectionState(), 3u);
        ASSERT_TRUE(GetRealClient()->ConnectAndLogin(shell_->LoginUser(), LoginToken));
        shell_->ReconnectCountdown = kReconnectArmed;
    }
    // The login form runs the login thread, which calls the shell's two steps, and closes when it reports;
    // whileShown runs on the GUI thread meanwhile, as the form's loop runs the frame's timers.
    void UseLoginFormWithThread(std::function<void()> whileShown = nullptr) {
        // The trader has declined the form's offer of a speed test, which would otherwise open over it.
        WritePrivateProfileStringA("SpeedTest", "AskSpeedTest", "0", kProgramServerIni);
        WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", "20260101", kProgramServerIni);
        vxtest::AnswerLoginForm([this, whileShown](TClientRight& loginForm) {
            const bool relogin = loginForm.Logic().Relogin();
            const size_t done = nettest::RecordedOf(WM_LOGIN_PROGRESS_DONE, form_).size();
            const size_t failed = nettest::RecordedOf(WM_LOGIN_FAILED, form_).size();
            LoginThread thread(form_, relogin);
            EXPECT_TRUE(thread.Start());
            EXPECT_TRUE(vxtest::PumpUntil(
                [&] {
                    if (whileShown) whileShown();
                    return nettest::RecordedOf(WM_LOGIN_PROGRESS_DONE, form_).size() > done ||
                           nettest::RecordedOf(WM_LOGIN_FAILED, form_).size() > failed;
                },
                60000));
            // As the login form does once the login is done: the thread ends by itself and leaves the clients.
            thread.JoinWithin(vxtest::kWaitLimitMs);
            return nettest::RecordedOf(WM_LOGIN_PROGRESS_DONE, form_).size() > done ? 1 : 2;
        });
    }
    // The first instrument of the simulator's first market (or of that market), shown by the page and followed by a
    // trend agent.
    void ShowFirstInstrument(STKPTR& stock, size_t simMarket = 0) {
        const auto& market = sim_.Market().Markets()[simMarket];
        const uint8_t position = FindMarketByCode(int16_t(market.id));
        ASSERT_LT(position, MarketCount);
        const NAMEITEM* item = FindInstrument(market.instruments[0].code.c_str(), position);
        ASSERT_NE(item, nullptr);
        stock = STKPTR(item);
        frame_.sources.stock = STKMS(stock);
        shell_->QuoteFanOut.Add(QuoteStage::Alarms, [&](const QuoteUpdate& q) { quoted_.push_back(q.instrument); });
        agent_ = DataAgentRequest({stock, kAgentTrend, 0, intptr_t(form_), 0});
        ASSERT_GE(agent_, 0);
        frame_.UpdateSubscription(false);
    }
    // One second of the frame's timer; a reconnect it starts is waited for until it joined or failed.
    bool Tick() {
        const size_t started = std::count(frame_.watchdog.begin(), frame_.watchdog.end(), true);
        const int failed = frame_.failedReconnects;
        clock_.Advance(1000);
        shell_->Timer1Timer();
        if (size_t(std::count(frame_.watchdog.begin(), frame_.watchdog.end(), true)) == started) return true;
        return vxtest::PumpUntil([&] { return GetConnectionState() == 3 || frame_.failedReconnects > failed; }, 60000);
    }
    std::vector<int32_t> TrendPrices() const {
        std::vector<int32_t> prices;
        CDataAgent* agent = GetDataAgent(agent_);
        if (!agent) return prices;
        void* buffer = nullptr;
        int count = 0;
        agent->GetData(&buffer, &count);
        for (int i = 0; buffer && i < count; ++i) prices.push_back(static_cast<const TrendPoint*>(buffer)[i].price);
        return prices;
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

    const uint32_t feedDate_, feedTime_;
    const int tradingDate_;
    vxtest::TestClock clock_{int(feedDate_ / 10000), int(feedDate_ / 100 % 100), int(feedDate_ % 100),
                             int(feedTime_ / 10000), int(feedTime_ / 100 % 100), int(feedTime_ % 100)};
    const std::chrono::steady_clock::time_point feedStart_ = std::chrono::steady_clock::now();
    std::atomic<uint64_t> feedJump_{0};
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

// Ten seconds before a Monday's night session, the simulator serving Tuesday's trading day, as it does from 18:00.
class NightShellEndToEnd : public ShellEndToEnd {
  protected:
    NightShellEndToEnd() : ShellEndToEnd(20260105, 205950, 20260106) {}
};

}  // namespace

TEST_F(ShellEndToEnd, QuotesFlowAfterTheLoginAndTheCountdownBringsTheClientsBackAfterADrop) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    STKPTR stock;
    ASSERT_NO_FATAL_FAILURE(ShowFirstInstrument(stock));

    ASSERT_TRUE(vxtest::PumpUntil([&] { return QuotesOf(stock) >= 3 && AgentUpdates() >= 3; }, 60000));
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 1, vxtest::kWaitLimitMs));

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
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shell_->ReconnectOnTrial; }));
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed - 1);
    EXPECT_EQ(frame_.watchdog, (std::vector<bool>{true, false}));
    EXPECT_TRUE(vxtest::PumpUntil(
        [&] { return QuotesOf(stock) >= quotesBefore + 3 && AgentUpdates() >= updatesBefore + 3; }, 60000));
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 2, vxtest::kWaitLimitMs));
}

// The server goes away and comes back before the countdown gives up: the indicator shows the loss at once, the
// countdown rejoins by itself without the login form, the subscription resumes and the trend keeps the day's points
// it had.
TEST_F(ShellEndToEnd, AServerBackWithinTheCountdownIsRejoinedSilentlyAndTheTrendKeepsItsMorning) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    STKPTR stock;
    ASSERT_NO_FATAL_FAILURE(ShowFirstInstrument(stock));
    // The morning's points came from the server; the live quotes carry on the current minute.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return TrendPrices().size() > 30 && AgentUpdates() >= 3; }, 60000));
    const std::vector<int32_t> before = TrendPrices();
    const std::vector<int32_t> morning(before.begin(), before.end() - 1);

    ASSERT_GT(std::set<int32_t>(morning.begin(), morning.end()).size(), 2u) << "the served morning is not flat";
    frame_.tag = 3;
    frame_.hint = "已联机，网络正常";

    const uint16_t infoPort = sim_.Port(Channel::Info), realtimePort = sim_.Port(Channel::Realtime);
    feed_->Stop();
    sim_.Stop();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetConnectionState() == 0; }));
    EXPECT_EQ(frame_.tag, 0);
    EXPECT_EQ(frame_.hint, "未联机");

    // The first attempt finds nobody.
    ASSERT_TRUE(Tick());
    EXPECT_EQ(frame_.failedReconnects, 1);
    EXPECT_EQ(GetConnectionState(), 0u);

    quotesim::Options back;
    back.infoPort = infoPort;
    back.realtimePort = realtimePort;
    ASSERT_TRUE(sim_.Start(back));
    Serve();
    const int quotesBefore = QuotesOf(stock);
    // The next attempt comes on a fifth tick while the countdown lasts, with no word to the user.
    const DateTimeParts clockBefore = GetMarket(stock.market)->marketClock;
    for (int tick = 0; tick < 5 && GetConnectionState() != 3; ++tick) ASSERT_TRUE(Tick());
    ASSERT_EQ(GetConnectionState(), 3u);
    EXPECT_EQ(frame_.failedReconnects, 1);
    // The server's heads tell an earlier time than the feed's: the reloaded trend would be cut there.
    EXPECT_GE(GetMarket(stock.market)->marketClock, clockBefore);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return QuotesOf(stock) >= quotesBefore + 3; }, 60000))
        << "the subscription did not resume";
    ASSERT_TRUE(Tick());
    EXPECT_NE(frame_.tag, 0);
    // Held for the stable period, the reconnect counts as a success and the countdown is whole again.
    for (int tick = 0; tick < 31; ++tick) {
        const int quotes = QuotesOf(stock);
        ASSERT_TRUE(Tick());
        vxtest::PumpUntil([&] { return QuotesOf(stock) > quotes; });
    }
    EXPECT_EQ(GetConnectionState(), 3u);
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed);

    const std::vector<int32_t> after = TrendPrices();
    ASSERT_GE(after.size(), morning.size());
    EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + long(morning.size())), morning);
}

// A market's day started over (as a night market's was at each login, its clock record taken for a new day) deletes
// its trend files and reloads its agents: the reload asks for the day's points again, though the same points were
// fetched a moment before, so a restored page's trend is not left empty or drawn flat from the open.
TEST_F(ShellEndToEnd, ATrendReloadedByAMarketsDayResetFetchesTheDaysPointsAgain) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    STKPTR stock;
    ASSERT_NO_FATAL_FAILURE(ShowFirstInstrument(stock));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return TrendPrices().size() > 30; }, 60000));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return TheRequestQueue.Pending() == 0; }, 60000));
    const std::vector<int32_t> before = TrendPrices();
    const std::vector<int32_t> morning(before.begin(), before.end() - 1);

    shell_->ResetMarketDay(stock.market);
    // Live quotes alone would only draw the morning flat from the open.
    auto morningBack = [&] {
        const std::vector<int32_t> now = TrendPrices();
        return now.size() >= morning.size() && std::equal(morning.begin(), morning.end(), now.begin());
    };
    EXPECT_TRUE(vxtest::PumpUntil(morningBack)) << "the day's points were not fetched again";
}

// The menu's disconnect and connect while a trend chart is shown and painted and a trend is followed: the form's
// login thread builds the clients aside and only fetches the name-table heads and the grant; the clients are put in
// place and the markets' state and the rights change on the GUI thread once the form has closed, while the
// one-second timer runs throughout.
TEST_F(ShellEndToEnd, TheMenusReconnectAppliesTheMarketsStateAndTheRightsOnTheGuiThreadWhileAChartIsShown) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    STKPTR stock;
    ASSERT_NO_FATAL_FAILURE(ShowFirstInstrument(stock));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return AgentUpdates() >= 1; }, 60000));
    vxtest::TrendPageHost page;
    TRendForm* chart = page.OpenTrend(stock);
    ASSERT_NE(chart, nullptr);

    vxtest::MessageBoxes boxes;
    boxes.Answer(IDYES);
    shell_->C1Click();
    ASSERT_EQ(GetConnectionState(), 0u);
    TMarketData* shown = GetMarket(stock.market);
    shown->marketState = 0;
    const uint32_t firstToken = LoginToken;
    const bool marketGranted = HasMarketRight(stock.market, 0), stopsGranted = FeatureRightGranted(0, 0x08);
    bool untouchedWhileShown = true;
    UseLoginFormWithThread([&] {
        // The chart reads the market's state and clock as it paints, as the timer does; the screens' data agents
        // look for the live clients meanwhile, and the boards, the trading area and the news read the rights.
        InvalidateRect(chart->GetHandle(), nullptr, FALSE);
        clock_.Advance(1000);
        shell_->Timer1Timer();
        untouchedWhileShown = untouchedWhileShown && shown->marketState == 0 && GetConnectionState() == 0 &&
                              LoginToken == firstToken && HasMarketRight(stock.market, 0) == marketGranted &&
                              FeatureRightGranted(0, 0x08) == stopsGranted;
    });
    shell_->C1Click();
    EXPECT_TRUE(untouchedWhileShown);
    EXPECT_EQ(GetConnectionState(), 3u);
    EXPECT_EQ(shown->marketState, 2) << "applied once the form closed";
    EXPECT_TRUE(marketGranted);
    EXPECT_NE(LoginToken, firstToken) << "the new login's grant applied once the form closed";
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed);
    // The new clients are armed and subscribed: the trend is updated again.
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 2, vxtest::kWaitLimitMs));
    const size_t updatesBefore = AgentUpdates();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return AgentUpdates() > updatesBefore; }, 60000));
}

// A trend shown again after twenty minutes on another page (its agent gone, its contract no longer followed) has the
// minutes it missed as they traded, asked for again from the server, not drawn flat at the price it was left at.
TEST_F(ShellEndToEnd, ATrendShownAgainAfterTwentyMinutesElsewhereHasTheMinutesItMissed) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    STKPTR stock;
    ASSERT_NO_FATAL_FAILURE(ShowFirstInstrument(stock));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return TrendPrices().size() > 30; }, 60000));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return TheRequestQueue.Pending() == 0; }, 60000));
    const size_t left = TrendPrices().size();

    // Another page: the agent goes and the page's other contract is followed.
    DataAgentRelease(agent_, intptr_t(form_), 0);
    agent_ = -1;
    frame_.sources.shownElsewhere = true;
    frame_.UpdateSubscription(false);
    const TMarketData* market = GetMarket(stock.market);
    auto clockMinutes = [&] { return market->marketClock.hour * 60 + market->marketClock.minute; };
    const int leftAt = clockMinutes();
    feedJump_ += 20 * 60 * 1000;
    clock_.Advance(20 * 60 * 1000);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clockMinutes() >= leftAt + 20; }, 60000))
        << "the market clock stayed at " << clockMinutes();

    // Shown again.
    frame_.sources.shownElsewhere = false;
    agent_ = DataAgentRequest({stock, kAgentTrend, 0, intptr_t(form_), 0});
    ASSERT_GE(agent_, 0);
    frame_.UpdateSubscription(false);
    ASSERT_TRUE(
        vxtest::PumpUntil([&] { return TrendPrices().size() >= left + 20 && TheRequestQueue.Pending() == 0; }, 60000))
        << TrendPrices().size() << " points";
    const std::vector<int32_t> after = TrendPrices();
    const std::set<int32_t> missed(after.begin() + long(left), after.begin() + long(left + 19));
    EXPECT_GT(missed.size(), 2u) << "the missed minutes are flat";
}

// Crude oil across 21:00: the login leaves the night market's clock at the evening's time, not at the next morning's
// 10:00, so the feed moves it on; the trend's points run from the night's open (not flat to the morning), the newest
// deal carries its own time, and the trading day is Tuesday's.
TEST_F(NightShellEndToEnd, ANightContractsTrendAndDealsRunOnFromTheOpenAtTheirOwnTimes) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    size_t night = 0;
    while (night < sim_.Market().Markets().size() && sim_.Market().Markets()[night].close <= 2400) ++night;
    ASSERT_LT(night, sim_.Market().Markets().size());
    STKPTR stock;
    ASSERT_NO_FATAL_FAILURE(ShowFirstInstrument(stock, night));
    const int deals = DataAgentRequest({stock, kAgentTickDetail, 0, intptr_t(form_), 0});
    ASSERT_GE(deals, 0);
    const TMarketData* market = GetMarket(stock.market);
    // The clock as the calendar reads it, in minutes from Monday 00:00 (before its open a night market counts on
    // from the evening before, past 24:00).
    auto calendarMinutes = [&] {
        DateTimeParts at;
        DateTimeParts::NormalizeExtendedHour(at, market->marketClock, market->GetFridayExMinute());
        return (at.day - 5) * 1440 + at.hour * 60 + at.minute;
    };
    EXPECT_GE(calendarMinutes(), 20 * 60 + 59) << "the login's clock";
    EXPECT_LT(calendarMinutes(), 21 * 60 + 2) << "the login's clock";

    feedJump_ += 6 * 60 * 1000;
    clock_.Advance(6 * 60 * 1000);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return calendarMinutes() >= 21 * 60 + 6; }, 60000))
        << "the market clock stayed at " << calendarMinutes();
    EXPECT_LT(calendarMinutes(), 21 * 60 + 10);
    auto clockMinutes = [&] { return market->marketClock.hour * 60 + market->marketClock.minute; };
    EXPECT_EQ(clockMinutes(), calendarMinutes()) << "the night's clock is the evening's own";
    EXPECT_TRUE(market->TradingDayOfNow().IsSameDate(DateTimeParts(2026, 1, 6, 0, 0, 0)));
    // Point 0 stands before 21:00, point k + 1 is minute k of the night: the trend has begun its night, reaches the
    // clock's minute (not a flat run to the next morning) and goes on minute by minute with the live quotes.
    CDataAgent* detail = GetDataAgent(deals);
    ASSERT_NE(detail, nullptr);
    void* buffer = nullptr;
    int count = 0;
    auto nightPoints = [&] { return size_t(clockMinutes() - 21 * 60 + 2); };
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] {
            detail->GetData(&buffer, &count);
            return TrendPrices().size() >= nightPoints() && count > 0 && TheRequestQueue.Pending() == 0;
        },
        60000))
        << TrendPrices().size() << " points at " << clockMinutes() << ", " << count << " deals, "
        << TheRequestQueue.Pending() << " requests waiting";
    EXPECT_LE(TrendPrices().size(), nightPoints()) << "the trend runs on past the clock";
    for (int minute = 0; minute < 2; ++minute) {
        const size_t before = TrendPrices().size();
        feedJump_ += 60 * 1000;
        clock_.Advance(60 * 1000);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return TrendPrices().size() > before; }, 60000))
            << TrendPrices().size() << " points at " << clockMinutes() << ", " << TheRequestQueue.Pending()
            << " requests waiting";
        EXPECT_LE(TrendPrices().size(), nightPoints()) << "the trend runs on past the clock";
    }
    detail->GetData(&buffer, &count);
    ASSERT_GT(count, 0);
    // The newest deal at its own time of the night.
    const TickTime last = TickTime::FromValue(static_cast<const TickRecord*>(buffer)[count - 1].time);
    EXPECT_EQ(int(last.hour), 21);
    EXPECT_LE(int(last.hour) * 60 + int(last.minute), clockMinutes());
    // The night's quote keeps the day's base figures the market's new day brought: the previous settlement its
    // change counts from and the night's open.
    const QuoteRecord& quote = market->quotes[stock.index];
    EXPECT_GT(quote.prevSettlement, 0) << "昨结 lost at the night's open";
    EXPECT_GT(quote.open, 0) << "今开 lost at the night's open";
    DataAgentRelease(deals, intptr_t(form_), 0);
}
