// The main frame's timers on the test clock: keep-alives against the simulator, the connection indicator, the
// reconnect countdown, the code-table countdowns, the periodic view commands, the later areas' stages, the board
// scroll follow-up and the news ticker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/shared/table_fixture.h"
#include "core/guarded_heap.h"
#include "core/user_path.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "marketdata/market_data.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/login_threads.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;
using shelltest::Cell;
using shelltest::Command;

constexpr uint32_t kNone = 0xFFFFFFFFu;  // no instrument: market and variety 255, index 0xFFFF

std::vector<vxtest::MarketSetup> Markets() {
    vxtest::MarketSetup futures;
    futures.id = 2000;
    futures.folder = "shfe";
    return {futures};
}

class ShellTimers : public testing::Test {
  protected:
    ShellTimers() : tree_(Markets()) { tree_.NameTable("shfe", {{"CU1506", "铜1506", 0}}); }
    void SetUp() override {
        nettest::Recorded().clear();
        ESockWnd::CreateShared();
        ASSERT_TRUE(tree_.Init());
    }
    void TearDown() override {
        shell_.reset();
        vxtest::LogOutOfSimulator();
        ESockWnd::DeleteShared();
    }
    // Both clients logged in to the simulator, as after a start-up.
    void Connect() {
        ASSERT_TRUE(sim_.Start());
        ASSERT_TRUE(vxtest::LogInToSimulator(sim_));
    }
    int Heartbeats(Channel channel) const {
        int n = 0;
        for (const auto& f : sim_.Requests(channel)) n += f.fields.type == kFrameHeartbeat;
        return n;
    }
    void Tick(int64_t ms = 1000) {
        clock_.Advance(ms);
        shell_->Timer1Timer();
    }

    // A Saturday evening: no market pushes anything.
    vxtest::TestClock clock_{2026, 1, 3, 20, 0, 0};
    vxtest::ScriptedClient::Log log_;
    vxtest::MarketTree tree_;
    nettest::ScopedUserPath userPath_{tree_.Tree().User()};
    quotesim::QuoteSim sim_;
    shelltest::FakeFrame frame_;
    std::unique_ptr<ShellState> shell_ = std::make_unique<ShellState>(frame_);
};

}  // namespace

TEST_F(ShellTimers, KeepAlivesGoOutAfterTenQuietSecondsAndEvery57thTick) {
    Connect();
    TRealDataClnt* realtime = GetRealClient();
    struct Case {
        bool busy;  // the real-time channel sent something within the last second before each tick
        std::vector<uint32_t> realtimeTicks;
    };
    for (const Case& c : {Case{false, {10, 20, 30, 40, 50, 57}}, Case{true, {57}}}) {
        SCOPED_TRACE(c.busy);
        shell_->TickCount = 0;
        const int infoBefore = Heartbeats(Channel::Info), realtimeBefore = Heartbeats(Channel::Realtime);
        realtime->LastActiveTick = GetTickCount();
        std::vector<uint32_t> sentAt;
        for (int i = 0; i < 57; ++i) {
            if (c.busy) realtime->LastActiveTick = GetTickCount();
            Tick();
            if (realtime->LastActiveTick == GetTickCount()) sentAt.push_back(shell_->TickCount);
        }
        EXPECT_EQ(sentAt, c.realtimeTicks);
        const int realtimeSent = int(c.realtimeTicks.size());
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            return Heartbeats(Channel::Info) >= infoBefore + 1 &&
                   Heartbeats(Channel::Realtime) >= realtimeBefore + realtimeSent;
        }));
        // A bounded look for one more: a heartbeat is the only frame these ticks send, so no later frame of the
        // client's could mark the end of what the server has yet to read.
        vxtest::PumpFor(100);
        EXPECT_EQ(Heartbeats(Channel::Info), infoBefore + 1);
        EXPECT_EQ(Heartbeats(Channel::Realtime), realtimeBefore + realtimeSent);
    }
    EXPECT_EQ(GetConnectionState(), 3u);
}

TEST_F(ShellTimers, TheIndicatorRunsAlongTheTitleAndCountsDownWhileTheFeedIsCongested) {
    SetInfoClient(new vxtest::ScriptedClient(&log_));
    auto* realtime = new TRealDataClnt();
    SetRealClient(realtime);
    shell_->TitleText = "vexa";
    struct Step {
        int slow;
        int32_t tag;
        const char* hint;
    };
    // Normal 1..4 then 1; congestion at 3 gives -4, down to -4 and round to -1; back to normal counts up again.
    const std::vector<Step> steps = {
        {0, 1, "已联机，网络正常"},  {0, 2, "已联机，网络正常"},  {0, 3, "已联机，网络正常"},
        {1, -4, "已联机，行情堵塞"}, {1, -1, "已联机，行情堵塞"}, {1, -2, "已联机，行情堵塞"},
        {0, 3, "已联机，网络正常"},  {0, 4, "已联机，网络正常"},  {0, 1, "已联机，网络正常"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        realtime->SlowNetwork = steps[i].slow;
        realtime->LastActiveTick = GetTickCount() + 1000;  // no keep-alive on this unconnected client
        Tick();
        EXPECT_EQ(frame_.tag, steps[i].tag) << i;
        EXPECT_EQ(frame_.hint, steps[i].hint) << i;
    }
    EXPECT_EQ(frame_.indicatorRepaints, int(steps.size()));

    // Congested from the first tick.
    frame_.tag = 0;
    realtime->SlowNetwork = 1;
    Tick();
    EXPECT_EQ(frame_.tag, -1);
    EXPECT_EQ(frame_.hint, "已联机，行情堵塞");
}

// The shipped title is the program's name in two Chinese characters: the red letter runs over both and round.
TEST_F(ShellTimers, TheIndicatorRunsOverTheCharactersOfAChineseTitle) {
    SetInfoClient(new vxtest::ScriptedClient(&log_));
    auto* realtime = new TRealDataClnt();
    SetRealClient(realtime);
    ASSERT_EQ(shell_->TitleText, "衡舟");
    for (int32_t tag : {1, 2, 1, 2}) {
        realtime->SlowNetwork = 0;
        realtime->LastActiveTick = GetTickCount() + 1000;
        Tick();
        EXPECT_EQ(frame_.tag, tag);
    }
}

TEST_F(ShellTimers, AfterASilentLossTheCountdownReconnectsTwelveTimesThenAsksTheUser) {
    // The server is gone: every re-login fails, so the countdown runs to its end.
    quotesim::QuoteSim gone;
    ASSERT_TRUE(gone.Start());
    vxtest::PointAtSimulator(gone.Port(Channel::Info), gone.Port(Channel::Realtime));
    gone.Stop();
    MainFrameHandle = frame_.window;
    shell_->ReconnectCountdown = kReconnectArmed;
    struct Row {
        uint32_t tick;
        int32_t countdown;
        size_t attempts;
        size_t asked;
    };
    // The first attempt on the next tick, then on ticks divisible by 5; at 0 the user is asked once.
    const std::vector<Row> rows = {{1, 11, 1, 0},  {4, 11, 1, 0},  {5, 10, 2, 0},  {9, 10, 2, 0},   {10, 9, 3, 0},
                                   {54, 1, 11, 0}, {55, 0, 12, 0}, {59, 0, 12, 0}, {60, -1, 12, 1}, {70, -1, 12, 1}};
    for (const Row& r : rows) {
        while (shell_->TickCount < r.tick) {
            Tick();
            // Never two re-logins: each attempt replaces the one before.
            EXPECT_EQ(shell_->ReLogin != nullptr, shell_->ReconnectCountdown >= 0);
        }
        size_t attempts = 0;
        for (bool armed : frame_.watchdog) attempts += armed;
        EXPECT_EQ(shell_->ReconnectCountdown, r.countdown) << r.tick;
        EXPECT_EQ(attempts, r.attempts) << r.tick;
        auto asked = [&] { return shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST).size(); };
        vxtest::PumpUntil([&] { return asked() >= r.asked; });
        EXPECT_EQ(asked(), r.asked) << r.tick;
    }
    EXPECT_EQ(frame_.watchdog.back(), false);
    EXPECT_EQ(shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST)[0].w, 1u);
    // While offline the clock panel shows the system clock's UTC time.
    EXPECT_EQ(shell_->ServerClockMinutes, 12 * 60 + 1);
    MainFrameHandle = nullptr;
}

TEST_F(ShellTimers, AFlaggedCodeTableIsRequestedThreeSecondsAfterTheTestCommandOrAtRandomAfterTheMinute) {
    Connect();
    TMarketData* market = GetMarket(0);
    auto nameTableRequests = [&] {
        int n = 0;
        for (const auto& f : sim_.Requests(Channel::Info)) n += f.fields.type == kFrameNameTableUpdate;
        return n;
    };
    // The test command: the next tick schedules it 3 seconds out, the countdown then asks once.
    market->codeTableRefresh = 1;
    shell_->CodeTableRefreshSoon = 1;
    shell_->TickCount = 100;
    Tick();
    EXPECT_EQ(shell_->CodeTableCountdown[0], 3);
    EXPECT_EQ(market->codeTableRefresh, 0);
    EXPECT_EQ(shell_->CodeTableRefreshSoon, 0);
    Tick();
    Tick();
    EXPECT_EQ(shell_->CodeTableCountdown[0], 1);
    EXPECT_EQ(nameTableRequests(), 0);
    Tick();
    EXPECT_EQ(shell_->CodeTableCountdown[0], 0);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return nameTableRequests() == 1; }));

    // A new day's flag waits for the next multiple of 60 ticks, then 1 to 300 seconds.
    market->codeTableRefresh = 1;
    shell_->TickCount = 118;
    Tick();
    EXPECT_EQ(shell_->CodeTableCountdown[0], 0);
    EXPECT_EQ(market->codeTableRefresh, 1);
    Tick();
    EXPECT_GE(shell_->CodeTableCountdown[0], 1);
    EXPECT_LE(shell_->CodeTableCountdown[0], 300);
    EXPECT_EQ(market->codeTableRefresh, 0);
}

TEST_F(ShellTimers, PeriodicViewCommandsFollowTheirIntervalsFromTheSettings) {
    tree_.Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\r\nSortTime=5\r\nPageTime=3\r\nRefreshTime=7\r\n");
    shell_->LoadViewTimings();
    EXPECT_EQ(shell_->SortTime, 5u);
    EXPECT_EQ(shell_->PageTime, 3u);
    EXPECT_EQ(shell_->RefreshTime, 7u);
    frame_.page.cells = {Cell{}, Cell{true, ViewKind::Trend}};
    shell_->PageRotation = true;
    for (int i = 0; i < 15; ++i) Tick();
    // Each kind of command by the ticks it went out on; the trend cell also gets its own every tick.
    std::vector<uint32_t> sort, page, refresh;
    int chart = 0;
    for (const Command& c : frame_.page.commands) {
        ASSERT_EQ(c.code, 8);
        ASSERT_EQ(c.instrument, kNone);
        if (c.a == 3) {
            EXPECT_EQ(c.cell, 1);
            ++chart;
        }
        if (c.cell == 0) (c.a == 1 ? sort : c.a == 0 ? page : refresh).push_back(uint32_t(c.a));
    }
    EXPECT_EQ(sort.size(), 3u);     // ticks 5, 10, 15
    EXPECT_EQ(page.size(), 5u);     // ticks 3, 6, 9, 12, 15
    EXPECT_EQ(refresh.size(), 2u);  // ticks 7, 14
    EXPECT_EQ(chart, 15);

    // Without page rotation the page command stays away.
    frame_.page.commands.clear();
    shell_->PageRotation = false;
    for (int i = 0; i < 3; ++i) Tick();
    for (const Command& c : frame_.page.commands) EXPECT_NE(c.a, 0);
}

TEST_F(ShellTimers, TheLaterAreasStepsRunInTheirPlaceAfterTheShells) {
    std::vector<std::string> seq;
    frame_.page.sequence = &seq;
    frame_.page.cells = {Cell{true, ViewKind::KLine}};
    shell_->Timer1Steps.Add(TimerStage::IdleRules, [&](uint32_t) { seq.push_back("idle"); });
    shell_->Timer1Steps.Add(TimerStage::TradeStep, [&](uint32_t) { seq.push_back("trade"); });
    shell_->Timer1Steps.Add(TimerStage::Alarms, [&](uint32_t) { seq.push_back("alarms"); });
    EXPECT_FALSE(shell_->Timer1Steps.Add(TimerStage::KeepAlive, [](uint32_t) {}));
    shell_->ReconnectCountdown = kReconnectDisarmed;
    Tick();
    EXPECT_EQ(seq, (std::vector<std::string>{"views", "alarms", "trade", "idle"}));
}

TEST_F(ShellTimers, TheBoardScrollIsFollowedUp350MillisecondsAfterItsMark) {
    frame_.page.cells = {Cell{}, Cell{true, ViewKind::Trend}, Cell{true, ViewKind::QuoteBoard}};
    shell_->BoardScrollTick = GetTickCount();
    clock_.Advance(349);
    shell_->Timer2Timer();
    EXPECT_TRUE(frame_.page.calls.empty());
    EXPECT_TRUE(shelltest::FrameMessages(frame_.window, WM_UPDATE_SUBSCRIPTION).empty());
    clock_.Advance(1);
    shell_->Timer2Timer();
    EXPECT_EQ(frame_.page.calls, (std::vector<std::string>{"scroll 0", "scroll 2"}));
    EXPECT_EQ(shelltest::FrameMessages(frame_.window, WM_UPDATE_SUBSCRIPTION).size(), 1u);
    EXPECT_EQ(shell_->BoardScrollTick, 0u);
    shell_->Timer2Timer();
    EXPECT_EQ(shelltest::FrameMessages(frame_.window, WM_UPDATE_SUBSCRIPTION).size(), 1u);
}

TEST_F(ShellTimers, TheTickerDropsItsHeadOnlyOnceItScrolledOutAndANextEntryExists) {
    frame_.tickerWidth = 100;
    ASSERT_TRUE(shell_->AppendTicker("铜价大涨", 40));
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) shell_->Timer2Timer();
    };
    // One entry keeps cycling: after its width plus the panel's it starts over.
    run(139);
    EXPECT_EQ(shell_->TickerOffset, 139);
    run(1);
    EXPECT_EQ(shell_->TickerOffset, 0);
    EXPECT_STREQ(shell_->NewsTicker->title, "铜价大涨");
    // A second entry waits until the first has scrolled out, then starts at the panel width less 30.
    ASSERT_TRUE(shell_->AppendTicker("新合约上市", 50));
    run(139);
    EXPECT_STREQ(shell_->NewsTicker->title, "铜价大涨");
    run(1);
    EXPECT_STREQ(shell_->NewsTicker->title, "新合约上市");
    EXPECT_EQ(shell_->TickerOffset, 70);
    EXPECT_EQ(shell_->NewsTicker->next, nullptr);
    EXPECT_EQ(frame_.tickerRepaints, 280);
}

TEST_F(ShellTimers, ADisabledPropertySheetIsEnabledAndAnyOtherDisabledActiveWindowHandsOnTheActivation) {
    struct Case {
        const char* className;
        const char* caption;
        bool enabledAfter;
    };
    for (Case c :
         {Case{"#32770", "属性", true}, Case{"#32770", "属性页", false}, Case{"VxStuckWindow", "属性", false}}) {
        SCOPED_TRACE(c.className);
        HWND below = nettest::MakeTestWindow("VxBelowWindow", DefWindowProcA);
        HWND stuck = nettest::MakeTestWindow(c.className, DefWindowProcA);
        SetWindowTextA(stuck, c.caption);
        ShowWindow(below, SW_SHOW);
        ShowWindow(stuck, SW_SHOW);
        SetActiveWindow(stuck);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return GetActiveWindow() == stuck; }));
        EnableWindow(stuck, FALSE);
        Tick();
        EXPECT_EQ(IsWindowEnabled(stuck) != 0, c.enabledAfter);
        if (!c.enabledAfter) {
            EXPECT_TRUE(vxtest::PumpUntil([&] { return GetActiveWindow() == below; }));
        }
        DestroyWindow(stuck);
        DestroyWindow(below);
    }
}
