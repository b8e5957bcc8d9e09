// The candlestick chart fed live on a real display: a one-minute chart of the simulator's night-session crude oil in
// a page cell, its quotes pushed by the simulator through the real-time client over loopback and handed on as the
// main frame hands them (views, then data agents; the one-second pass on a timer). The feed's market clock moves
// record by record while the test clock holds the same evening: deals grow the last candle, MACD follows the
// one-second pass, a new minute adds a candle on the right, and past midnight the new day's label shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/login_result.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/real_records.h"
#include "tests/charts/tech_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

using namespace vxtest;
using quotesim::Channel;

// The night market follows the chart fixture's three markets.
constexpr int kEnergy = 3;
constexpr uint16_t kEnergyId = 2400;
// Ten records a second of the feed's clock.
constexpr int kRecordsPerSecond = 10;

// What the frame window hands on: the chart of the page, and the server commands seen (a marker behind pushes).
TTechForm* FedChart = nullptr;
int ServerCommands = 0;

// The main frame's part in a live quote: the views first, then the data agents; and its one-second view pass.
LRESULT CALLBACK LiveFrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_QUOTE_EVENT) {
        const WORD kind = HIWORD(w), detail = LOWORD(w);
        if (kind == 2) ++ServerCommands;
        if (kind == 1 && l && (detail == kQuoteEventRecord || detail == kQuoteEventBaseFields)) {
            const QuoteEventSlot slot = *reinterpret_cast<const QuoteEventSlot*>(l);
            if (FedChart) FedChart->ViewCommand(ViewCommand::QuoteChanged, slot.stock, 0, int32_t(slot.flags));
            TMarketData* market = GetMarket(slot.stock.market);
            if (market && market->quotes && slot.stock.index < market->instrumentCount)
                DataAgentNotify(slot.stock.ToInt(), market->quotes[slot.stock.index], int(slot.flags));
        }
        return 0;
    }
    // A history download's arrival reaches the data agents as the frame hands it on.
    if (msg == WM_SERVER_PUSH) {
        DataAgentOnServerPush(HIWORD(w), LOWORD(w), STKPTR(static_cast<uint32_t>(l)));
        return 0;
    }
    if (msg == WM_TIMER) {
        if (FedChart)
            FedChart->ViewCommand(ViewCommand::Periodic, STKPTR(255, 255, 0xFFFF), int32_t(PeriodicTask::Recompute), 0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

std::vector<MarketSetup> LiveSetups() {
    std::vector<MarketSetup> setups = TechMarketSetups();
    MarketSetup energy;
    energy.id = kEnergyId, energy.kind = 1, energy.folder = "ne";
    energy.open = 2100, energy.close = 3900;
    energy.varieties = {{100, "sc", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    setups.push_back(energy);
    return setups;
}

// The night market's contracts as the simulator lists them, so that subscription positions agree.
void EnergyNames(MarketTree& tree) {
    const quotesim::Options defaults;
    const marketgen::SyntheticMarket market(defaults.seed, defaults.tradingDate);
    std::vector<InstrumentSetup> names;
    if (const marketgen::MarketDef* m = market.FindMarket(kEnergyId))
        for (const marketgen::InstrumentDef& i : m->instruments) names.push_back({i.code, i.name, i.variety});
    tree.NameTable("ne", names);
}

// The test clock is set before the markets load, so that their start-up clocks read the same evening.
struct EveningClock {
    TestClock clock{2026, 1, 5, 21, 0, 0};
};

class LiveChartOnScreen : private EveningClock, public TechTest {
  protected:
    LiveChartOnScreen() : TechTest(LiveSetups(), EnergyNames) {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        ColorScheme.colors[1] = static_cast<int32_t>(RGB(0, 255, 255));
        ColorScheme.colors[2] = static_cast<int32_t>(RGB(255, 60, 60));
        ColorScheme.colors[13] = static_cast<int32_t>(RGB(200, 0, 0));
        ColorScheme.colors[15] = static_cast<int32_t>(RGB(255, 255, 255));
        ColorScheme.colors[29] = static_cast<int32_t>(RGB(220, 220, 220));
    }
    ~LiveChartOnScreen() override {
        FedChart = nullptr;
        if (frame_) KillTimer(frame_, 1);
        client_.reset();
        if (GetInfoClient()) DestroyInfoClient();
        MarketRightTable[0] = {};
        sim_.Stop();
        if (feed_) feed_->Stop();
        MainFrameHandle = nullptr;
        if (frame_) DestroyWindow(frame_);
        ESockWnd::DeleteShared();
    }

    // Logs in on the simulator's real-time channel with the feed's clock at hhmmss of the day, opens the chart of the
    // first crude oil contract with K, VOL and MACD in the period given, and subscribes what the chart collects. With
    // history the info client is connected first, so the chart's bar agent asks the server for its period's bars.
    TTechForm* OpenLive(uint32_t hhmmss, int period = 1, bool history = false) {
        clock.SetLocal(2026, 1, 5, int(hhmmss / 10000), int(hhmmss / 100 % 100), int(hhmmss % 100));
        EXPECT_TRUE(sim_.Start());
        quotesim::FeedOptions options;
        options.recordsPerSecond = kRecordsPerSecond;
        options.date = 20260105;
        options.time = hhmmss;
        options.timed = false;
        feed_ = std::make_unique<quotesim::RealtimeFeed>(sim_.Market(), options);
        feed_->Serve(sim_);
        ESockWnd::CreateShared();
        frame_ = nettest::MakeTestWindow("VxLiveChartFrame", LiveFrameProc);
        MainFrameHandle = frame_;
        markets.Tree().WriteFile("vexa/program/server.ini", "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" +
                                                                std::to_string(sim_.Port(Channel::Realtime)) + "\r\n");
        LoginToken = sim_.IssueLoginToken();
        client_ = std::make_unique<TRealDataClnt>();
        if (!client_->ConnectAndLogin("trader", LoginToken)) return nullptr;
        // The greeting sets the market's clock. The clock held before it may be any day, at an hour past this one
        // (night hours run to 47): only the feed's own day and hour say the greeting is in.
        if (!PumpUntil([&] {
                const DateTimeParts& c = GetMarket(kEnergy)->marketClock;
                return c.year == 2026 && c.month == 1 && c.day == 5 && c.hour == int(hhmmss / 10000);
            }))
            return nullptr;
        if (history) {
            ConnectInfoClient(sim_);
            // The info login's rights, which the history requests ask for.
            MarketRightTable[0] = {kEnergyId, 0xFFFFFFFFu};
        }

        host.SetBounds(0, 0, 900, 600);
        MVCDATA_16 record = Record(3, {"K", "VOL", "MACD"});
        TTechForm* chart = Open(Ref(kEnergy, 0), period, &record);
        if (!chart) return nullptr;
        if (chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
        chart->FormResize(chart);
        FedChart = chart;
        auto* list = new EArray<STKMS>;
        chart->CollectStocks(list);
        EXPECT_EQ(client_->Subscribe(list, uint16_t(list->GetCount())), 0);
        EXPECT_TRUE(PumpUntil([&] { return !feed_->Subscription(0).empty(); }));
        SetTimer(frame_, 1, 1000, nullptr);
        return chart;
    }
    // Pushes that many records and waits until the terminal has handled them: a server command goes out behind them.
    void Feed(int records) {
        ASSERT_EQ(feed_->Push(sim_, records), 1);
        const int before = ServerCommands;
        feed_->PushCommand(kForcedRestartCommand);
        ASSERT_EQ(feed_->Push(sim_, 1), 1);
        ASSERT_TRUE(PumpUntil([&] { return ServerCommands > before; }));
    }
    static int32_t LiveLast() { return GetMarket(kEnergy)->quotes[0].last; }
    static COLORREF Colour(int slot) { return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF; }
    // The screen under the chart, once it shows what the chart's window holds.
    static packgrab::ScreenShot Screen(TTechForm* chart) {
        // What the chart noted is drawn when the queue turns.
        EXPECT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
        packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
        WindowImage own;
        EXPECT_TRUE(PumpUntil([&] {
            own = GrabWindow(chart->GetHandle());
            return own.Valid() && shot.Grab() && shot.shot == own.pixels;
        }));
        return shot;
    }
    // The rows of the column painted in something other than the background, between top and bottom.
    static std::pair<int, int> PaintedSpan(const packgrab::ScreenShot& s, int x, int top, int bottom) {
        int first = -1, last = -1;
        for (int y = std::max(top, 0); y < std::min(bottom, s.height); ++y) {
            if (s.shot[static_cast<size_t>(y) * s.width + x] == Colour(0)) continue;
            if (first < 0) first = y;
            last = y;
        }
        return {first, last};
    }
    // The row of a price in pane 0, as the chart maps its value range between the legend band and the inset.
    static int RowOf(TTechForm* chart, int32_t price) {
        const RECT& p0 = chart->paneRects[0];
        const double lo = chart->paneRanges[0][0], hi = chart->paneRanges[0][1];
        const double value = price / 1000.0;
        const int bottom = p0.bottom - kPaneBottomInset;
        return bottom - static_cast<int>((value - lo) / (hi - lo) * (bottom - p0.top - kPaneLegendRow));
    }
    // EMA(CLOSE,12) - EMA(CLOSE,26) of the chart's bars at the last one.
    static double Dif(TTechForm* chart) {
        double fast = 0, slow = 0;
        for (uint32_t k = 0; k < chart->barCount; ++k) {
            const double close = chart->bars[k].close / 1000.0;
            fast = k == 0 ? close : (2 * close + 11 * fast) / 13;
            slow = k == 0 ? close : (2 * close + 25 * slow) / 27;
        }
        return fast - slow;
    }
    static uint32_t Minute(int d, int h, int min) { return PackedDateTime::Make(2026, 1, d, h, min).Value(); }

    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    std::unique_ptr<TRealDataClnt> client_;
    HWND frame_ = nullptr;
};

TEST_F(LiveChartOnScreen, DealsGrowTheLastCandleMacdFollowsAndANewMinuteAddsACandle) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenLive(225900);
    ASSERT_NE(chart, nullptr);
    Feed(3 * kRecordsPerSecond);
    ASSERT_GT(chart->axisCount, 0u);
    const uint32_t slots = chart->axisCount;
    // A bar carries the minute it closes at.
    EXPECT_EQ(chart->timeAxis[slots - 1], Minute(5, 23, 0));
    const BarRecord first = chart->bars[chart->barCount - 1];
    EXPECT_EQ(first.close, LiveLast());

    // Deals go on within the minute until the candle reaches a new high or low.
    CVxIndexVariable* macd = chart->panes[2]->GetVariable(0);
    ASSERT_NE(macd, nullptr);
    BarRecord grown = first;
    for (int second = 3; second < 55 && grown.high == first.high && grown.low == first.low; ++second) {
        Feed(kRecordsPerSecond);
        grown = chart->bars[chart->barCount - 1];
    }
    ASSERT_TRUE(grown.high > first.high || grown.low < first.low);
    EXPECT_EQ(chart->axisCount, slots);
    EXPECT_EQ(grown.close, LiveLast());
    // On screen the candle's column runs from its high to its low.
    const RECT& p0 = chart->paneRects[0];
    const packgrab::ScreenShot shot = Screen(chart);
    const auto [top, bottom] = PaintedSpan(shot, chart->Strip().SlotCentre(slots - 1), p0.top + 17, p0.bottom);
    EXPECT_LE(std::abs(top - RowOf(chart, grown.high)), 2) << top;
    EXPECT_LE(std::abs(bottom - RowOf(chart, grown.low)), 2) << bottom;
    shot.Save("tech_live_candle");
    // MACD's DIF takes the new close with the one-second pass.
    const double dif = Dif(chart);
    EXPECT_TRUE(PumpUntil([&] { return std::abs(macd->GetValue(chart->barCount - 1) - dif) < 1e-6; }))
        << macd->GetValue(chart->barCount - 1) << " " << dif;

    // The next minute's first deals: a candle appears at the right.
    Feed(60 * kRecordsPerSecond);
    ASSERT_EQ(chart->axisCount, slots + 1);
    EXPECT_EQ(chart->timeAxis[slots], Minute(5, 23, 1));
    const BarRecord added = chart->bars[chart->barCount - 1];
    const packgrab::ScreenShot next = Screen(chart);
    const auto [addedTop, addedBottom] = PaintedSpan(next, chart->Strip().SlotCentre(slots), p0.top + 17, p0.bottom);
    EXPECT_LE(std::abs(addedTop - RowOf(chart, added.high)), 2);
    EXPECT_LE(std::abs(addedBottom - RowOf(chart, added.low)), 2);
    next.Save("tech_live_new_minute");
}

// Deals in packets of their own, each read at a turn of the queue: the chart renders at most once a screen frame,
// however many packets come, and then shows the newest candle as the last deal left it.
TEST_F(LiveChartOnScreen, PacketAfterPacketRendersAtMostOnceAFrameAndShowsTheLastDeal) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenLive(225900);
    ASSERT_NE(chart, nullptr);
    Feed(3 * kRecordsPerSecond);
    Screen(chart);
    const uint32_t before = chart->renderCount;
    const auto start = ChartRenderQueue::Clock::now();
    constexpr int kPackets = 40;
    for (int i = 0; i < kPackets; ++i) Feed(1);
    const auto frames = (ChartRenderQueue::Clock::now() - start) / ChartRenderQueue::kFrame;
    const packgrab::ScreenShot shot = Screen(chart);
    const uint32_t renders = chart->renderCount - before;
    EXPECT_GE(renders, 1u);
    // The first render may come at once and the last after the packets; every other waited a frame for its turn.
    EXPECT_LE(renders, uint32_t(frames) + 2) << kPackets << " packets in " << frames << " frames";
    const BarRecord last = chart->bars[chart->barCount - 1];
    const RECT& p0 = chart->paneRects[0];
    const auto [top, bottom] =
        PaintedSpan(shot, chart->Strip().SlotCentre(chart->axisCount - 1), p0.top + 17, p0.bottom);
    EXPECT_LE(std::abs(top - RowOf(chart, last.high)), 2) << top;
    EXPECT_LE(std::abs(bottom - RowOf(chart, last.low)), 2) << bottom;
}

TEST_F(LiveChartOnScreen, PastMidnightTheNightContractShowsTheNewDaysLabel) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenLive(235830);
    ASSERT_NE(chart, nullptr);
    Feed(3 * kRecordsPerSecond);
    const uint32_t evening = chart->axisCount;
    ASSERT_GT(evening, 40u);
    EXPECT_EQ(chart->timeAxis[evening - 1], Minute(5, 23, 59));
    auto textColumns = [&](const packgrab::ScreenShot& shot, uint32_t slot) {
        const int x = chart->Strip().SlotCentre(slot);
        int n = 0;
        for (int dx = -20; dx <= 20; ++dx) {
            const auto [top, bottom] = PaintedSpan(shot, x + dx, chart->plotRect.bottom - 14, chart->plotRect.bottom);
            n += top >= 0;
        }
        return n;
    };
    EXPECT_EQ(textColumns(Screen(chart), evening - 1), 0);

    // Past midnight the deals go on into the new calendar day: the minute to midnight closes on it, and five more.
    Feed(6 * 60 * kRecordsPerSecond);
    ASSERT_EQ(chart->axisCount, evening + 6);
    EXPECT_EQ(chart->timeAxis[evening], Minute(6, 0, 0));
    EXPECT_EQ(chart->timeAxis[evening + 5], Minute(6, 0, 5));
    EXPECT_EQ(chart->bars[chart->barCount - 1].close, LiveLast());
    const packgrab::ScreenShot shot = Screen(chart);
    shot.Save("tech_live_midnight");
    EXPECT_GT(textColumns(shot, evening), 5);
    // Nothing is written at the slots just before it, inside the evening.
    EXPECT_EQ(textColumns(shot, evening - 40), 0);
}

TEST_F(LiveChartOnScreen, EachMinutePeriodShowsTheServersBarsOfItsOwnPeriodNotTheDays) {
    ASSERT_TRUE(ready);
    TTechForm* chart = OpenLive(221400, 8, true);
    ASSERT_NE(chart, nullptr);
    auto history = [&]() -> std::vector<BarRecord> {
        const CDataAgent* agent = GetDataAgent(chart->barAgent);
        if (!agent || agent->historyCount <= 0) return {};
        const auto* bars = static_cast<const BarRecord*>(agent->records);
        return std::vector<BarRecord>(bars, bars + agent->historyCount);
    };
    ASSERT_TRUE(PumpUntil([&] { return !history().empty(); }));
    const std::vector<BarRecord> days = history();
    ASSERT_GT(days.size(), 20u);
    for (const BarRecord& bar : days) EXPECT_EQ(bar.time & 0x7FFu, 0u);

    const struct {
        TMenuItem* item;
        int period;
        unsigned minutes;
    } cases[] = {{chart->N16, 1, 1}, {chart->N51, 4, 5}, {chart->N601, 7, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        chart->N12Click(c.item);
        ASSERT_EQ(int(chart->attr.period), c.period);
        ASSERT_TRUE(PumpUntil([&] { return !history().empty(); }));
        const std::vector<BarRecord> bars = history();
        ASSERT_GT(bars.size(), 20u);
        // Bars of the period: each closes on a multiple of its minutes, later than the one before.
        for (size_t k = 0; k < bars.size(); ++k) {
            const PackedDateTime t = PackedDateTime::FromValue(bars[k].time);
            EXPECT_EQ((t.hour * 60u + t.minute) % c.minutes, 0u) << k;
            if (k > 0) {
                EXPECT_GT(bars[k].time, bars[k - 1].time) << k;
            }
        }
        // Not the day chart's prices under minute times.
        const size_t n = std::min(bars.size(), days.size());
        int same = 0;
        for (size_t k = 1; k <= n; ++k)
            same += bars[bars.size() - k].close == days[days.size() - k].close &&
                    bars[bars.size() - k].high == days[days.size() - k].high;
        EXPECT_LT(same, int(n / 4)) << n;
        // The live minutes follow the history on the chart.
        EXPECT_GT(chart->barCount, bars.size());
        EXPECT_EQ(chart->bars[bars.size() - 1].time, bars.back().time);
        // Bars over several days get their days written under the time axis, right of the period's own text.
        const packgrab::ScreenShot shot = Screen(chart);
        shot.Save(("tech_history_" + std::to_string(c.minutes) + "min").c_str());
        if (c.minutes > 1) {
            int written = 0;
            for (int x = chart->plotRect.left + 100; x < chart->plotRect.right; ++x)
                written += PaintedSpan(shot, x, chart->plotRect.bottom - 14, chart->plotRect.bottom).first >= 0;
            EXPECT_GT(written, 10);
        }
    }
}

}  // namespace
