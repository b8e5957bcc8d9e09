// The terminal against a server that misbehaves on purpose, on loopback: a stream that stops mid-frame, replies
// that stall or drip during the login's downloads, a channel dropped after every login, a flood of quotes, prices
// at the ends of their range and a clock a day and more out.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/login_threads.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/request_queue.h"
#include "net/stored_password.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "views/quote_fields.h"
#include "win32/layer.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;

// What the quote of the first contract stood at when a message posted behind a flood was handled.
constexpr UINT kFloodProbe = WM_USER + 0x77;
bool probeHandled = false;
int32_t lastAtProbe = 0;

LRESULT CALLBACK FloodProbeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kFloodProbe) {
        probeHandled = true;
        lastAtProbe = GetMarket(0)->quotes[0].last;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

// Posted to the frame behind what a push made the terminal post there.
constexpr UINT kEventsDrained = WM_USER + 0x78;

std::vector<vxtest::MarketSetup> Markets() {
    vxtest::MarketSetup futures;
    futures.id = 2000;
    futures.folder = "shfe";
    return {futures};
}

class HostileServer : public testing::Test {
  protected:
    HostileServer() : tree_(Markets()) { tree_.NameTable("shfe", {{"CU1506", "铜1506", 0}, {"CU1507", "铜1507", 0}}); }
    void SetUp() override {
        nettest::Recorded().clear();
        ESockWnd::CreateShared();
        ASSERT_TRUE(tree_.Init());
    }
    void TearDown() override {
        MainFrameHandle = nullptr;
        shell_.reset();
        vxtest::LogOutOfSimulator();
        ESockWnd::DeleteShared();
    }
    // Both clients logged in to the simulator, as after a start-up.
    void Connect() {
        ASSERT_TRUE(sim_.Start());
        ASSERT_TRUE(vxtest::LogInToSimulator(sim_));
    }
    // Both clients logged in and the first contract subscribed on the real-time channel.
    void ConnectSubscribed() {
        Connect();
        MainFrameHandle = frame_.window;
        auto* list = new EArray<STKMS>();
        list->Add(STKMS{0, 0});
        ASSERT_EQ(GetRealClient()->Subscribe(list, 1), 0);
    }
    // Pushes records in one frame and waits until the terminal has read them all and the frame has handled what
    // reading them posted to it.
    void Push(const std::string& records) {
        ASSERT_TRUE(sim_.SendBytes(Channel::Realtime, quotesim::RecordsFrame(records, quotesim::Packing::Plain)));
        // A clock of the second after serves as the marker: it is taken once everything before it has been read.
        const uint32_t marker = 100000 + ++markers_;
        ASSERT_TRUE(sim_.SendBytes(
            Channel::Realtime,
            quotesim::RecordsFrame(quotesim::MarketTimeBytes(2000, 20260105, marker), quotesim::Packing::Plain)));
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            const DateTimeParts& c = GetMarket(0)->marketClock;
            return c.hour * 10000 + c.minute * 100 + c.second == int(marker);
        }));
        // The marker may be read in the same turn as the records before it, with their events still queued behind:
        // a message posted now is handled after them.
        PostMessageA(frame_.window, kEventsDrained, marker, 0);
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            for (const auto& m : shelltest::FrameMessages(frame_.window, kEventsDrained))
                if (m.w == marker) return true;
            return false;
        }));
    }
    static quotesim::QuoteFields Quote(int32_t last) {
        quotesim::QuoteFields q;
        q.marketId = 2000;
        q.code = "CU1506";
        q.time = 100000;
        q.high = q.low = q.last = last;
        q.totalVolume = 1;
        q.currentVolume = 1;
        return q;
    }
    // The frame comes to the market-state events the pushes posted, after the records read with them were applied.
    void HandleMarketStates() {
        for (const auto& m : shelltest::FrameMessages(frame_.window, WM_QUOTE_EVENT))
            if (m.w == WPARAM(kQuoteEventMarketState)) shell_->OnQuoteEvent(m.w, m.l);
        nettest::Recorded().clear();
    }
    void Tick(int64_t ms = 1000) {
        clock_.Advance(ms);
        shell_->Timer1Timer();
    }
    // The login failure posted to the window, its text freed.
    std::string LoginFailure(HWND window) {
        auto failed = nettest::RecordedOf(WM_LOGIN_FAILED, window);
        if (failed.empty()) return "(none)";
        auto* text = reinterpret_cast<char*>(failed.back().w);
        std::string shown = text ? text : "";
        if (text) GuardedFree(text);
        return shown;
    }

    int markers_ = 0;
    vxtest::TestClock clock_{2026, 1, 3, 20, 0, 0};
    vxtest::ScriptedClient::Log log_;
    vxtest::MarketTree tree_;
    nettest::ScopedUserPath userPath_{tree_.Tree().User()};
    quotesim::QuoteSim sim_;
    shelltest::FakeFrame frame_;
    std::unique_ptr<ShellState> shell_ = std::make_unique<ShellState>(frame_);
};

}  // namespace

TEST_F(HostileServer, AStreamThatStopsMidFrameIsClosedAfterThreeKeepAliveIntervals) {
    Connect();
    MainFrameHandle = frame_.window;
    TNormalClnt* info = dynamic_cast<TNormalClnt*>(GetInfoClient());
    TRealDataClnt* realtime = GetRealClient();
    // The server takes the message request and never answers it.
    sim_.OnRequest(Channel::Info, kFrameMessages, [](quotesim::QuoteSim&, Channel, int, const quotesim::Frame&) {});
    auto lost = [&] { return shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST); };
    auto quietFor = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            realtime->LastActiveTick = GetTickCount() + 1000;  // keep-alives are not what this watches
            Tick();
        }
    };

    // Nothing owed: a quiet channel stays open however long it is quiet.
    quietFor(200);
    EXPECT_NE(realtime->GetSocket(), INVALID_SOCKET);
    EXPECT_NE(info->GetSocket(), INVALID_SOCKET);

    // A live subscription with half a frame come and then nothing: closed at 30 seconds, not before.
    auto* list = new EArray<STKMS>();
    list->Add(STKMS{0, 0});
    ASSERT_EQ(realtime->Subscribe(list, 1), 0);
    const std::string frame = quotesim::RecordsFrame(quotesim::MessageNoticeBytes(), quotesim::Packing::Plain);
    ASSERT_TRUE(sim_.SendBytes(Channel::Realtime, frame.substr(0, 6)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return realtime->BufferedBytes() == 6; }));
    quietFor(29);
    EXPECT_NE(realtime->GetSocket(), INVALID_SOCKET);
    quietFor(1);
    EXPECT_EQ(realtime->GetSocket(), INVALID_SOCKET);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return lost().size() == 1; }));
    EXPECT_EQ(lost()[0].w, 0u);
    EXPECT_EQ(lost()[0].l, 1);

    // An info request owed with no byte back: closed after three of its keep-alive intervals.
    RequestRecord ask{};
    ask.Kind = kRequestMessages;
    ask.SubKind = 1;
    ASSERT_GE(info->SendRequest(ask), 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        for (const auto& f : sim_.Requests(Channel::Info))
            if (f.fields.type == kFrameMessages) return true;
        return false;
    }));
    quietFor(3 * 57 - 1);
    EXPECT_NE(info->GetSocket(), INVALID_SOCKET);
    quietFor(1);
    EXPECT_EQ(info->GetSocket(), INVALID_SOCKET);
    MainFrameHandle = nullptr;
}

TEST_F(HostileServer, AReplyThatStallsDuringTheDownloadsEndsThemWithTheStepNamed) {
    ASSERT_TRUE(sim_.Start());
    // Half of the market information's header, then nothing, the socket open.
    sim_.OnRequest(Channel::Info, kFrameMarketInfo, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        s.SendBytes(ch, std::string("&\x3c\x01\x00\x10"), c);
    });
    TNormalClnt info;
    ASSERT_TRUE(info.Create());
    ASSERT_EQ(info.ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    info.SetDownloadLimits(1500, 60000);
    EXPECT_EQ(info.DownloadSystemFiles(nullptr), 2);
    EXPECT_TRUE(info.TimedOut());
    EXPECT_STREQ(info.ErrorText(), "下载市场信息超时");
    EXPECT_EQ(info.GetSocket(), INVALID_SOCKET);
}

TEST_F(HostileServer, ASystemFileDrippedAByteAReplyEndsTheLoginAtTheWholeLoginLimit) {
    ASSERT_TRUE(sim_.Start());
    vxtest::PointAtSimulator(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
    // A 64 MiB file, one byte a reply, and a second of the terminal's clock gone with each.
    std::atomic<int> replies{0};
    sim_.OnRequest(Channel::Info, kFrameSystemFile, [&](quotesim::QuoteSim& s, Channel ch, int c, auto& f) {
        std::string head = f.body.substr(0, 48);
        head.resize(48, '\0');
        const uint32_t total = 64u << 20, stamp = 2026010515;
        memcpy(&head[32], &total, 4);
        memcpy(&head[36], &stamp, 4);
        ++replies;
        VxAdvanceClock(1000);
        s.SendReply(ch, kFrameSystemFile, head + "x", false, c);
    });
    HWND loginWindow = nettest::MakeRecordingWindow();
    EXPECT_EQ(shell_->LoginServer(loginWindow, false), 2);
    // The whole login's three minutes, not 64 million requests.
    EXPECT_GE(replies.load(), 170);
    EXPECT_LE(replies.load(), 190);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !nettest::RecordedOf(WM_LOGIN_FAILED, loginWindow).empty(); }));
    EXPECT_EQ(LoginFailure(loginWindow), "下载 sysdnlst.ini 超时");
    EXPECT_EQ(GetInfoClient(), nullptr);
    DestroyWindow(loginWindow);
}

TEST_F(HostileServer, ALoginThatIsDroppedAtOnceCountsAsAFailedAttemptSoTheUserIsAsked) {
    quotesim::QuoteSim gone;
    ASSERT_TRUE(gone.Start());
    vxtest::PointAtSimulator(gone.Port(Channel::Info), gone.Port(Channel::Realtime));
    gone.Stop();
    MainFrameHandle = frame_.window;
    auto attempts = [&] {
        size_t n = 0;
        for (bool armed : frame_.watchdog) n += armed;
        return n;
    };
    auto asked = [&] { return shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST).size(); };
    // What a re-login puts in place, then the channel held for that many seconds and lost.
    auto reconnectedFor = [&](int seconds) {
        SetInfoClient(new vxtest::ScriptedClient(&log_));
        SetRealClient(new TRealDataClnt());
        shell_->FinishReconnect();
        for (int i = 0; i < seconds; ++i) {
            GetRealClient()->LastActiveTick = GetTickCount() + 1000;
            Tick();
        }
        DestroyInfoClient();
        delete GetRealClient();
        SetRealClient(nullptr);
    };
    auto nextAttempt = [&] {
        const size_t before = attempts();
        for (int i = 0; i < 10 && attempts() == before && shell_->ReconnectCountdown >= 0; ++i) Tick();
    };

    // Held for 30 seconds: the countdown is whole again, and the next loss reconnects at once.
    shell_->ReconnectCountdown = kReconnectArmed;
    nextAttempt();
    reconnectedFor(29);
    EXPECT_EQ(shell_->ReconnectCountdown, 11);
    EXPECT_TRUE(shell_->ReconnectOnTrial);
    reconnectedFor(30);
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed);
    EXPECT_FALSE(shell_->ReconnectOnTrial);

    // A server that takes every login and drops the channel a second later: each counts as a failed attempt,
    // the attempts come on the five-second steps, and after twelve the user is asked.
    frame_.watchdog.clear();
    std::vector<uint32_t> attemptTicks;
    for (int round = 0; round < 20 && shell_->ReconnectCountdown >= 0; ++round) {
        nextAttempt();
        if (shell_->ReconnectCountdown < 0) break;
        attemptTicks.push_back(shell_->TickCount);
        reconnectedFor(1);
    }
    EXPECT_EQ(attempts(), 12u);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return asked() == 1; }));
    EXPECT_EQ(shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST)[0].w, 1u);
    for (size_t i = 1; i < attemptTicks.size(); ++i) EXPECT_EQ(attemptTicks[i] % 5, 0u) << i;
    MainFrameHandle = nullptr;
}

TEST_F(HostileServer, AFloodIsReadABoundedAmountAtATimeSoTheMessageQueueTurns) {
    ConnectSubscribed();
    // A megabyte of quotes for one contract, each a tick above the one before, all of it on the socket at once.
    std::string flood;
    int32_t price = 50000;
    const std::string one = quotesim::QuoteRecordBytes(1, Quote(price));
    while (flood.size() < (1u << 20)) {
        std::string records;
        while (records.size() + one.size() <= 8000) records += quotesim::QuoteRecordBytes(1, Quote(++price));
        flood += quotesim::RecordsFrame(records, quotesim::Packing::Plain);
    }
    HWND probe = nettest::MakeTestWindow("VxFloodProbe", FloodProbeProc);
    probeHandled = false;
    ASSERT_TRUE(sim_.SendBytes(Channel::Realtime, flood));
    PostMessageA(probe, kFloodProbe, 0, 0);
    // The message posted behind the flood is handled while most of it is still unread, and all of it is then applied.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return probeHandled; }));
    EXPECT_LT(lastAtProbe, 50000 + (price - 50000) / 4);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetMarket(0)->quotes[0].last == price; }));
    EXPECT_NE(GetRealClient()->GetSocket(), INVALID_SOCKET);
    DestroyWindow(probe);
    MainFrameHandle = nullptr;
}

TEST_F(HostileServer, PricesAtTheEndsOfTheirRangeGiveWidenedChangesInEveryField) {
    ConnectSubscribed();
    struct Case {
        int32_t last, reference;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MIN + 1}, {INT32_MIN + 1, INT32_MAX}, {INT32_MAX, 1}, {-1, INT32_MAX}, {1, -1},
    };
    const STKPTR copper(&GetMarket(0)->nameTable[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " from " + std::to_string(c.reference));
        const std::array<int32_t, 8> base = {c.reference, c.reference, 0, c.last, 0, 0, INT32_MAX, INT32_MIN + 1};
        Push(quotesim::BaseRecordBytes(2000, "CU1506", base, 0) + quotesim::QuoteRecordBytes(1, Quote(c.last)));
        const QuoteRecord& q = GetMarket(0)->quotes[0];
        ASSERT_EQ(+q.last, c.last);
        ASSERT_EQ(+q.prevSettlement, c.reference);
        // Every field of the row, as the boards, the side panel and the strip read them: none overflows.
        for (int field = 0; field < kQuoteFieldCount; ++field) {
            double value = 0;
            if (GetStockFieldValue(copper, field, &value) && field != kFieldTime) {
                EXPECT_TRUE(std::isfinite(value)) << field;
            }
        }
        const double scale = 1000.0;  // the prices of the test's futures market are in thousandths
        double change = 0, percent = 0;
        ASSERT_EQ(GetStockFieldValue(copper, kFieldChange, &change), 1);
        EXPECT_DOUBLE_EQ(change * scale, double(c.last) - double(c.reference));
        ASSERT_EQ(GetStockFieldValue(copper, kFieldChangePercent, &percent), 1);
        EXPECT_DOUBLE_EQ(percent, (double(c.last) - double(c.reference)) * 100 / c.reference);
    }
    MainFrameHandle = nullptr;
}

TEST_F(HostileServer, AClockADayAndMoreOutIsIgnoredAndTheMarketKeepsItsDay) {
    ConnectSubscribed();
    Push(quotesim::MarketTimeBytes(2000, 20260105, 93000));
    TMarketData* market = GetMarket(0);
    market->newDayFlag = 0;
    const uint32_t absurd[][2] = {{20260106, 475900}, {20250105, 100000}, {20260112, 100000}, {20260105, 92959}};
    for (const auto& a : absurd) {
        SCOPED_TRACE(std::to_string(a[0]) + " " + std::to_string(a[1]));
        nettest::Recorded().clear();
        Push(quotesim::MarketTimeBytes(2000, a[0], a[1]));
        EXPECT_EQ(market->newDayFlag, 0);
        EXPECT_EQ(market->marketClock.year * 10000 + market->marketClock.month * 100 + market->marketClock.day,
                  20260105u);
        // No state event for a new day reached the frame.
        for (const auto& m : shelltest::FrameMessages(frame_.window, WM_QUOTE_EVENT))
            EXPECT_NE(m.w, WPARAM(kQuoteEventMarketState));
    }
    MainFrameHandle = nullptr;
}

// Under load the day's first quotes are applied before the frame handles the state that opened the day: those
// figures belong to the day that opens and stay, while what the table held from before is cleared.
TEST_F(HostileServer, ADayOpenedLateKeepsTheQuotesPushedForThatDayAndClearsTheOlderOnes) {
    ConnectSubscribed();
    HandleMarketStates();
    TMarketData* market = GetMarket(0);
    // The second contract's row still holds the figures of the day before, as read from the quote file.
    market->quotes[1].last = 49000;
    market->quotes[1].openInterest = 7;
    market->marketState = kMarketInitialising;
    Push(quotesim::MarketStateBytes(2000, kMarketRunning, 20260105, 93000) +
         quotesim::QuoteRecordBytes(1, Quote(51000)));
    ASSERT_EQ(+market->quotes[0].last, 51000);
    HandleMarketStates();
    EXPECT_EQ(+market->quotes[0].last, 51000);
    EXPECT_EQ(+market->quotes[1].last, 0);
    EXPECT_EQ(+market->quotes[1].openInterest, 7u);

    // A state that comes in again after further records of the same day clears nothing.
    Push(quotesim::QuoteRecordBytes(1, Quote(51500)));
    market->marketState = kMarketInitialising;
    Push(quotesim::MarketStateBytes(2000, kMarketRunning, 20260105, 93000));
    HandleMarketStates();
    EXPECT_EQ(+market->quotes[0].last, 51500);
    MainFrameHandle = nullptr;
}
