// A night-session contract's trend on a real display from 23:57 on the market clock: colour 0 behind, the price line
// (colour 43) and the average (colour 44) above the separator and the volume bars below it; as deals arrive across
// midnight the line grows right a minute at a time with no hole in it (saved as PNG files when VX_GRAB_DIR names a
// folder).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "marketdata/market_data.h"
#include "marketdata/quote_change_flags.h"
#include "tests/shared/trend_page_host.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/agent_fixture.h"

namespace {

using namespace vxtest;

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

MarketSetup NightMarket() {
    MarketSetup m;
    m.id = 2100, m.kind = 1, m.folder = "night";
    m.open = 2100, m.close = 3900;
    m.varieties = {{100, "au", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    return m;
}

class NightTrendOnScreen : public ::testing::Test {
  protected:
    NightTrendOnScreen() : markets({NightMarket()}) {
        markets.NameTable("night", {{"au2406", "黄金2406", 0}});
        ready = markets.Init();
        pageHost = std::make_unique<TrendPageHost>();
        const struct {
            int slot;
            COLORREF colour;
        } colours[] = {{13, RGB(200, 0, 0)},
                       {29, RGB(220, 220, 220)},
                       {32, RGB(0, 200, 200)},
                       {43, RGB(255, 255, 255)},
                       {44, RGB(255, 255, 0)}};
        for (const auto& c : colours) TrendPageHost::SetColour(c.slot, c.colour);
    }
    // The market clock of the night that began on Monday 2024-03-11, hours past midnight counted on from 24.
    static void Clock(int hour, int minute, int second = 0) {
        TMarketData* m = GetMarket(0);
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 11, hour, minute, second));
        m->ComputeTradeDate();
    }
    static int Count(const packgrab::ScreenShot& shot, COLORREF c, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, shot.width); ++x)
                n += shot.shot[static_cast<size_t>(y) * shot.width + x] == c;
        return n;
    }

    MarketTree markets;
    bool ready = false;
    std::unique_ptr<TrendPageHost> pageHost;
};

TEST_F(NightTrendOnScreen, TheLineGrowsAcrossMidnightAMinuteAtATimeWithoutAHole) {
    ASSERT_TRUE(ready);
    const STKPTR contract(0, 0, 0);
    Clock(23, 57);
    // 21:00 to 23:56, rising and falling by a step a minute.
    std::vector<TrendPoint> points;
    for (int i = 0; i < 177; ++i) points.push_back(Point(4500000 + (i % 30) * 1000, 10.0 * (i + 1)));
    TrendFileHeader header{};
    header.prevSettlement = 4500000;
    markets.DataFile("night/trend/au2406.tr4", TrendFileBytes(DateTimeParts(2024, 3, 11, 23, 57, 0), header, points));
    QuoteRecord& q = GetMarket(0)->quotes[0];
    q.prevSettlement = 4500000;
    q.open = 4500000, q.high = 4529000, q.low = 4500000, q.last = 4510000;
    q.totalVolume = 1770;
    TRendForm* chart = pageHost->OpenTrend(contract);
    ASSERT_TRUE(chart);
    if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->LayoutAndPaint(true);
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);
    const int separator = chart->MultiTrend.GetSeparatorY();
    ASSERT_GT(separator, inner.top);
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    auto at = [&](int x, int y) { return shot.shot[static_cast<size_t>(y) * shot.width + x]; };
    auto lineIn = [&](int x) {
        for (int y = inner.top; y < separator; ++y)
            if (at(x, y) == Colour(43)) return true;
        return false;
    };
    auto lineEnd = [&] {
        for (int x = inner.right - 1; x >= inner.left; --x)
            if (lineIn(x)) return x;
        return -1;
    };
    // The screen has settled on the chart without its side panel.
    std::vector<COLORREF> last;
    ASSERT_TRUE(PumpUntil([&] {
        if (!shot.Grab()) return false;
        const bool still = shot.shot == last && lineEnd() > inner.left;
        last = shot.shot;
        return still;
    }));
    int end = lineEnd();
    shot.Save("trend_night_2357");
    // Colour 0 behind, the price and average lines above the separator, the volume bars below it.
    EXPECT_GT(Count(shot, Colour(0), end + 2, inner.top, inner.right, separator),
              (inner.right - end - 2) * (separator - inner.top) * 3 / 4);
    EXPECT_GT(Count(shot, Colour(43), inner.left, inner.top, inner.right, separator), 100);
    EXPECT_GT(Count(shot, Colour(44), inner.left, inner.top, inner.right, separator), 100);
    EXPECT_EQ(Count(shot, Colour(43), inner.left, separator + 2, inner.right, inner.bottom), 0);
    EXPECT_GT(Count(shot, Colour(32), inner.left, separator + 2, inner.right, inner.bottom), 100);

    // 23:57 to 00:02: each minute's deal takes the line on by the same step, the hour after midnight as well.
    const struct { int hour, minute; } minutes[] = {{23, 57}, {23, 58}, {23, 59}, {24, 0}, {24, 1}, {24, 2}};
    double volume = q.totalVolume;
    for (const auto& m : minutes) {
        Clock(m.hour, m.minute, 20);
        volume += 3;
        q.last = 4510000 + (m.minute % 4) * 2000;
        q.currentVolume = 3;
        q.totalVolume = volume;
        DataAgentNotify(contract.ToInt(), q, kTradeHappened | kTradeAtAsk);
        int now = -1;
        ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && (now = lineEnd()) > end; })) << m.hour << ":" << m.minute;
        for (int x = end; x <= now; ++x)
            EXPECT_TRUE(lineIn(x)) << "a hole at x " << x << " by " << m.hour << ":" << m.minute;
        EXPECT_GE(now - end, 1);
        EXPECT_LE(now - end, 3) << "no minute left out by " << m.hour << ":" << m.minute;
        end = now;
        if (m.hour == 24 && m.minute == 0) {
            // Midnight's point stands on the 00:00 tick of the time axis.
            _TickData* day = chart->MultiTrend.GetDay(chart->MultiTrend.GetDayCount() - 1);
            ASSERT_TRUE(day);
            int tick = -1;
            for (int i = 0; i < day->GetTimeTickCount(); ++i)
                if (day->GetTimeTicks()[i].clock % 2400 == 0) tick = day->GetTimeTicks()[i].x1;
            ASSERT_GT(tick, inner.left);
            EXPECT_NEAR(now, tick, 1);
        }
    }
    shot.Save("trend_night_0002");
}

}  // namespace
