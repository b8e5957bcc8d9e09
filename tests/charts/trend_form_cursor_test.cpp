// The trend chart's cursor jumps to the first and last point by Home and End, and the tick chart's window paged by
// Ctrl and Shift with the arrows, all pressed through the window.
#include <gtest/gtest.h>

#include <vector>

#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

constexpr int kDeals = 3000;

class TrendCursor : public TrendFormTest {
  protected:
    // A running market where cu2405 dealt kDeals times from 09:00, one deal a second, shown as a tick chart at
    // two pixels a deal.
    TRendForm* OpenTicks() {
        TMarketData* m = GetMarket(kFutures);
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
        m->ComputeTradeDate();
        std::vector<TickSetup> deals;
        for (int i = 0; i < kDeals; ++i)
            deals.push_back({50000000 + (i % 37) * 10000, 1.0 + i, 1, 900, 9, i / 60 % 60, i % 60});
        for (int i = 0; i < kDeals; ++i) deals[i].hour = 9 + i / 3600;
        markets.DataFile("shfe/tick/cu2405.tk1", TickFileBytes(DateTimeParts(2024, 3, 12, 9, 0, 0), deals));
        SeedTrendDay(60);
        TRendForm* chart = OpenTrend(Ref(kFutures, 0));
        if (!chart) return nullptr;
        chart->ToggleTickChart();
        chart->SetTickZoom(3);
        Drain();
        return chart;
    }
};

TEST_F(TrendCursor, TickPagingMovesTheWindowByPagesAndEndsAtTheLastDeal) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTicks();
    ASSERT_TRUE(chart);
    _Tick& tick = chart->Tick;
    ASSERT_EQ(tick.GetTickCount(), kDeals);
    ASSERT_EQ(tick.windowEnd, kDeals);
    const int live = tick.windowStart;
    const int page = tick.GetVisibleCount();
    ASSERT_GT(page, 100);
    ASSERT_GT(live, 5 * page);

    // A window following the newest deals pages from the deals shown, not from the first deal.
    tick.windowStart = -1;
    Press(chart, VK_LEFT, MK_CONTROL);
    EXPECT_EQ(tick.windowStart, live - page);
    Press(chart, VK_LEFT, MK_CONTROL);
    const struct {
        int key;
        UINT keys;
        bool halfPage, back;
    } steps[] = {
        {VK_LEFT, MK_SHIFT, true, true}, {VK_RIGHT, MK_CONTROL, false, false}, {VK_RIGHT, MK_SHIFT, true, false}};
    for (const auto& s : steps) {
        const int before = tick.windowStart, shown = tick.GetVisibleCount();
        Press(chart, s.key, s.keys);
        const int by = s.halfPage ? shown / 2 : shown;
        EXPECT_EQ(tick.windowStart, before + (s.back ? -by : by)) << s.key << " " << s.keys;
    }
    // Back to the first deal and no further.
    for (int i = 0; i < 20; ++i) chart->TickPageBack();
    EXPECT_EQ(tick.windowStart, 0);
    // Forward past the end: the last deals, at least nine tenths of a page, the window ending at the last deal.
    for (int i = 0; i < 20; ++i) chart->TickPageForward();
    EXPECT_EQ(tick.windowEnd, kDeals);
    EXPECT_GE(tick.GetVisibleCount(), tick.capacity * 9 / 10);
    EXPECT_LT(tick.windowStart, kDeals);
}

TEST_F(TrendCursor, HomeAndEndPutTheCursorBoxOnTheFirstAndLastPoint) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTicks();
    ASSERT_TRUE(chart);
    Press(chart, VK_LEFT, MK_CONTROL);
    Press(chart, VK_HOME);
    EXPECT_TRUE(chart->CursorBoxShown);
    EXPECT_TRUE(chart->WatchPage->GetVisible());
    EXPECT_EQ(chart->Tick.cursorTick, chart->Tick.windowStart);
    Press(chart, VK_END);
    EXPECT_EQ(chart->Tick.cursorTick, chart->Tick.windowEnd - 1);
    EXPECT_EQ(chart->Tick.cursorX, chart->Tick.GetPricePoints()[chart->Tick.GetVisibleCount() - 1].x);

    // The minute trend: the day's first point, then its last point with data.
    chart->ToggleTickChart();
    chart->CursorBoxShown = false;
    const _TickData* day = chart->MultiTrend.GetDay(0);
    ASSERT_TRUE(day);
    ASSERT_EQ(day->GetPointCount(), 60);
    Press(chart, VK_END);
    EXPECT_TRUE(chart->CursorBoxShown);
    EXPECT_EQ(chart->MultiTrend.GetCursorPoint(), 59);
    EXPECT_EQ(chart->LastMouseX, day->GetGeometry()[59].x);
    Press(chart, VK_HOME);
    EXPECT_EQ(chart->MultiTrend.GetCursorPoint(), 0);
    EXPECT_EQ(chart->LastMouseX, day->GetGeometry()[0].x);

    // The price-volume page has no cursor to move.
    chart->CursorBoxShown = false;
    chart->ShowSubPage(30);
    chart->LayoutAndPaint(true);
    ASSERT_TRUE(chart->Panel3->GetVisible());
    Press(chart, VK_END);
    EXPECT_FALSE(chart->CursorBoxShown);
}

// The cursor box shows a whole date and a price of many digits: the box widens for its widest text.
TEST_F(TrendCursor, TheCursorBoxShowsItsWholeDate) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTicks();
    ASSERT_TRUE(chart);
    chart->ToggleTickChart();
    TrendPointGeom point{};
    point.hour = 10, point.minute = 5, point.rawPrice = 123456780, point.volume = 300, point.openInterest = 8000;
    chart->DrawCursorBox(0, &point, true, false);
    EXPECT_EQ(std::string(AnsiString(chart->Label6->GetText()).c_str()), "20240312");
    for (TLabel* label : {chart->Label6, chart->Label7, chart->Label9, chart->Label12})
        EXPECT_LE(label->GetLeft() + label->GetWidth(), chart->WatchPage->GetClientWidth())
            << AnsiString(label->GetText()).c_str();
}

}  // namespace
