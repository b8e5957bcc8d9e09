// The trend view's days: their places side by side, the common scale over them (base, range, rows, volume), the
// current day against history days, and the cursor across day boundaries.
#include "charts/multi_trend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/charts/chart_fixture.h"

namespace {

using namespace vxtest;

// Margins handed to Layout in all tests here. kTop lies both above and below the price rows, which
// is why the row test subtracts it twice from the pane height.
constexpr int kTop = 8, kBottom = 16, kLeft = 50, kRight = 40;

// Each test loads its days into trend and then calls Lay, which sets the rectangle before the
// layout. The tests check ok first, since the contracts and quotes they use come from
// ChartMarkets.
class MultiTrend : public ::testing::Test, public ChartMarkets {
  protected:
    MultiTrend() {
        trend.SetOwner(&view);
        // The base price of the tests is 100000. High and low of 0 count as not quoted, so the
        // scale comes from the points alone until a test fills them in.
        QuoteRecord& q = Quote(cu);
        q.prevClose = q.prevSettlement = 100000;
        q.last = 100000;
        q.high = q.low = 0;
    }
    // The chart height that gives a price pane of 350 pixels.
    bool Lay(int height = 532, int width = 900) {
        trend.SetRect({0, 0, width, height});
        return trend.Layout(cu, 0, kLeft, kRight, kTop, 30, kBottom);
    }
    STKPTR cu = Ref(kBreakMarket, 0);
    // Declared before trend, which holds a pointer to it through SetOwner: members are destroyed
    // in reverse order, so the view outlives the chart.
    FakeView view;
    CMultiTrend trend;
};

TEST_F(MultiTrend, DaysSitSideBySideWithTheLabelsOnTheOuterOnes) {
    ASSERT_TRUE(ok);
    auto points = FlatPoints(226, 100000);
    // The current day goes in first and every history day is put in front of it, so index 0 is the
    // oldest day and the last index the current one. A current day set after a history day would
    // not load its points.
    trend.SetCurrentDay(points.data(), 226, cu);
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 226, cu));
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 226, cu));
    ASSERT_EQ(trend.GetDayCount(), 3);
    ASSERT_TRUE(Lay());
    // 2 marks the first day, 4 a middle one and 3 the last.
    const int positions[] = {2, 4, 3};
    for (int u = 0; u < 3; ++u) EXPECT_EQ(trend.GetDay(u)->dayPosition, positions[u]) << u;
    EXPECT_EQ(trend.GetDay(0)->leftMargin, kLeft);
    EXPECT_EQ(trend.GetDay(0)->rightMargin, 0);
    EXPECT_EQ(trend.GetDay(1)->leftMargin + trend.GetDay(1)->rightMargin, 0);
    EXPECT_EQ(trend.GetDay(2)->leftMargin, 0);
    EXPECT_EQ(trend.GetDay(2)->rightMargin, kRight);
    const std::vector<RECT>& rects = trend.GetDayRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[2].right, 900);
    // Neighbouring days share no pixel: each starts one pixel after the right edge of the one
    // before.
    for (int u = 1; u < 3; ++u) EXPECT_EQ(rects[u].left, rects[u - 1].right + 1) << u;
    // Only each day's first and last time line is drawn.
    for (int u = 0; u < 3; ++u) {
        _TickData* day = trend.GetDay(u);
        // With more than two ticks there is at least one inner tick, so the loop really checks
        // that inner lines are hidden.
        ASSERT_GT(day->GetTimeTickCount(), 2);
        for (int t = 0; t < day->GetTimeTickCount(); ++t)
            EXPECT_EQ(day->GetTimeTicks()[t].visible, t == 0 || t == day->GetTimeTickCount() - 1 ? 1 : 0);
    }
    // Dropping days keeps the newest.
    trend.DropOldestDay();
    EXPECT_EQ(trend.GetDayCount(), 2);
    trend.KeepLastDay();
    ASSERT_EQ(trend.GetDayCount(), 1);
    // 0 marks the current day, so KeepLastDay has dropped the remaining history day and not the
    // live one.
    EXPECT_EQ(trend.GetDay(0)->historyDay, 0);
}

TEST_F(MultiTrend, FlatAndNarrowDaysAreWidenedAroundTheBase) {
    ASSERT_TRUE(ok);
    struct Case {
        int32_t low, high;
        int expectedLow, expectedHigh;
    };
    // Flat: ±10 %. Under 0.01 % of the base: ±0.01 %, then in whole steps of 10.
    for (Case c : std::vector<Case>{{100000, 100000, 90000, 110000}, {100000, 100005, 99990, 100010}}) {
        auto points = Points({{c.low, 1, 1}, {c.high, 2, 2}});
        // Starts each case with no day, so that the range of the case before cannot widen this
        // one.
        trend.RemoveAllDays();
        trend.SetCurrentDay(points.data(), 2, cu);
        ASSERT_TRUE(Lay());
        // In the second case the range of 5 is under 0.01 % of the base, which is 10, so the scale
        // becomes 100000 - 10 to 100000 + 10. In the first the range is 0 and 10 % gives 10000 to
        // each side.
        EXPECT_EQ(trend.GetLowestPrice(), c.expectedLow) << c.high;
        EXPECT_EQ(trend.GetHighestPrice(), c.expectedHigh) << c.high;
        EXPECT_EQ(trend.GetBasePrice(), 100000);
    }
}

TEST_F(MultiTrend, RowsSplitTheDistanceToTheBottomIntoWholeSteps) {
    ASSERT_TRUE(ok);
    struct Case {
        int steps;  // from the base down to the lowest, in steps of 10
        int rows, rowStep;
    };
    // A 350-pixel price pane allows 4 to 5 half rows: 5 x 1, 5 x 2, 4 x 3; 13 divides by neither, so the pane's
    // own 11 rows are used.
    for (Case c : std::vector<Case>{{5, 11, 1}, {10, 11, 2}, {12, 9, 3}, {13, 11, 0}}) {
        // The high lies only one step above the base, so the distance down to the low decides the
        // scale in every case.
        auto points = Points({{100000 - 10 * c.steps, 1, 1}, {100010, 2, 2}});
        trend.RemoveAllDays();
        trend.SetCurrentDay(points.data(), 2, cu);
        ASSERT_TRUE(Lay());
        _TickData* day = trend.GetDay(0);
        EXPECT_EQ(day->pricePane.bottom - day->pricePane.top - 2 * kTop, 350);
        // The row count is twice the half rows plus the base row: 12 steps split into 4 half rows
        // of 3 steps, which gives 2 x 4 + 1 = 9 rows.
        EXPECT_EQ(day->GetPriceRowCount(), c.rows) << c.steps;
        EXPECT_EQ(day->rowStep, c.rowStep) << c.steps;
        const AxisRow* rows = day->GetPriceRows();
        // Row values are prices in steps of 10, so the base of 100000 reads 10000. The count is
        // odd and the integer division hits the middle row, where the base belongs.
        EXPECT_FLOAT_EQ(rows[day->GetPriceRowCount() / 2].value, 10000) << c.steps;
        // A rowStep of 0 means no whole step fits, so the lowest row need not fall on a round
        // value. Otherwise it must be exactly the low: for 12 steps, 4 rows of 3 below 10000 give
        // 9988.
        if (c.rowStep) {
            EXPECT_FLOAT_EQ(rows[day->GetPriceRowCount() - 1].value, 10000 - c.steps) << c.steps;
        }
    }
}

TEST_F(MultiTrend, LiveDayTakesTheQuotesRangeWhenItsSeriesLiesFarInside) {
    ASSERT_TRUE(ok);
    auto points = Points({{100000, 1, 1}, {100500, 2, 2}});
    Quote(cu).high = 250000;
    Quote(cu).low = 0;
    trend.SetCurrentDay(points.data(), 2, cu);
    ASSERT_TRUE(Lay());
    // The points end at 100500, so 250000 can only come from the quote.
    EXPECT_EQ(trend.GetHighestPrice(), 250000);
    // With a history day in front the quote only widens the range.
    Quote(cu).high = 100200;
    Quote(cu).low = 99000;
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 2, cu));
    ASSERT_TRUE(Lay());
    // The scale lies evenly around the base. The quote's low of 99000 is 1000 below 100000,
    // further than the 500 by which the points rise above it, so the top becomes 101000 although
    // no price reached it.
    EXPECT_EQ(trend.GetHighestPrice(), 101000);
    EXPECT_EQ(trend.GetLowestPrice(), 99000);
}

TEST_F(MultiTrend, DaysAtTheLimitShareOneScale) {
    ASSERT_TRUE(ok);
    // Yesterday ran from 95.000 to 101.000; today opened and stayed at the upper limit of 110.000.
    Quote(cu).limitUp = 110000;
    Quote(cu).high = Quote(cu).low = Quote(cu).last = 110000;
    auto yesterday = Points({{95000, 1, 1}, {101000, 5, 5}});
    auto today = FlatPoints(226, 110000);
    trend.SetCurrentDay(today.data(), 226, cu);
    ASSERT_TRUE(trend.AddHistoryDay(yesterday.data(), 2, cu));
    // Gives yesterday a base of its own that differs from the quote's 100000. The layout must
    // still put both days on one base, or their rows would not meet at the day boundary.
    trend.GetDay(0)->historyBasePrice = 97000;
    ASSERT_TRUE(Lay());
    _TickData* first = trend.GetDay(0);
    _TickData* last = trend.GetDay(1);
    EXPECT_GE(trend.GetHighestPrice(), 110000);
    EXPECT_LE(trend.GetLowestPrice(), 95000);
    EXPECT_EQ(first->highestPrice, last->highestPrice);
    EXPECT_EQ(first->basePrice, last->basePrice);
    ASSERT_EQ(first->GetPriceRowCount(), last->GetPriceRowCount());
    // Rows at the same height in both days make each price line run through the whole chart
    // without a jump.
    for (int i = 0; i < first->GetPriceRowCount(); ++i)
        EXPECT_EQ(first->GetPriceRows()[i].y1, last->GetPriceRows()[i].y1) << i;
    // The limit line of today and yesterday's low are both on the price pane.
    int limitY = last->GetGeometry()[100].y, lowY = first->GetGeometry()[0].y;
    EXPECT_GT(limitY, last->pricePane.top);
    EXPECT_LT(lowY, first->pricePane.bottom);
    // Pixel y grows downwards, so the higher price has the smaller y.
    EXPECT_LT(limitY, lowY);
}

TEST_F(MultiTrend, VolumeScaleIsAtLeastTheRowCount) {
    ASSERT_TRUE(ok);
    // The volumes are at most 2, below the number of rows, so the expected scales come from the
    // minimum and not from the data.
    auto points = Points({{100000, 1, 1}, {100010, 2, 2}});
    trend.SetCurrentDay(points.data(), 2, cu);
    ASSERT_TRUE(Lay());
    // A 142-pixel volume pane has 4 rows.
    EXPECT_EQ(trend.GetHighestVolume(), 4);
    trend.RemoveAllDays();
    STKPTR stock = Ref(kStockMarket, 0);
    // The last price must not be 0, because a contract without one loads an empty day.
    Quote(stock).prevClose = Quote(stock).last = 100000;
    trend.SetCurrentDay(points.data(), 2, stock);
    trend.SetRect({0, 0, 900, 532});
    ASSERT_TRUE(trend.Layout(stock, 0, kLeft, kRight, kTop, 30, kBottom));
    // The same 4 rows, but a stock needs 100 for each row: 4 x 100 = 400.
    EXPECT_EQ(trend.GetHighestVolume(), 400);
}

// The volume pane labels its rows in hands (volume and open interest over the contract's volume unit): a few lots
// a minute and a flat open interest still give every labelled row a whole number of hands of its own.
TEST_F(MultiTrend, VolumeAndOpenInterestRowsStepByWholeHands) {
    ASSERT_TRUE(ok);
    GetNameItem(cu)->volumeUnit = 5;
    auto points = Points({{100000, 1, 0, 8000}, {100010, 3, 0, 8000}, {100020, 4, 0, 8000}});
    // Without the property the open interest axis takes only the upper half of the rows; with it
    // the axis runs down all of them. Both layouts must keep whole hands.
    for (uint32_t property : {0u, kPropertyFullOpenInterestAxis}) {
        trend.RemoveAllDays();
        trend.SetCurrentDay(points.data(), 3, cu);
        trend.SetRect({0, 0, 900, 532});
        ASSERT_TRUE(trend.Layout(cu, property, kLeft, kRight, kTop, 30, kBottom));
        const _TickData* day = trend.GetDay(0);
        const int rows = day->GetVolumeRowCount();
        // Three rows are the fewest for which the loop below compares one pair.
        ASSERT_GE(rows, 3);
        // Index of the lowest row of the open interest axis, counted from the top. With 5 rows it
        // is 4 for the full axis and 2 for the half one.
        const int interestRows = property ? rows - 1 : (rows - 1) / 2;
        // Values fall from row to row, so each row is compared with the one below. The bound
        // leaves the bottom row out: with 5 rows i runs from 0 to 2, and the half axis checks its
        // interest only for i of 0 and 1.
        for (int i = 0; i + 1 < rows - 1; ++i) {
            const AxisRow &row = day->GetVolumeRows()[i], &below = day->GetVolumeRows()[i + 1];
            EXPECT_EQ(std::fmod(row.value, 5.0f), 0) << property << " row " << i << " volume " << row.value;
            EXPECT_GE(row.value - below.value, 5) << property << " row " << i;
            if (i + 1 <= interestRows) {
                EXPECT_EQ(row.secondValue % 5, 0) << property << " row " << i << " interest " << row.secondValue;
                EXPECT_GE(row.secondValue - below.secondValue, 5) << property << " row " << i;
            }
        }
        // A flat open interest has no range of its own, so its one value sits on the lowest row of
        // its axis and the rows above step up from there.
        EXPECT_EQ(day->GetVolumeRows()[interestRows].secondValue, 8000) << property;
    }
}

TEST_F(MultiTrend, CurrentDayBehindAHistoryDayOnlyFollowsTheContract) {
    ASSERT_TRUE(ok);
    auto old = FlatPoints(5, 90000);
    ASSERT_TRUE(trend.AddHistoryDay(old.data(), 5, cu));
    auto live = FlatPoints(10, 100000);
    STKPTR other = Ref(kBreakMarket, 1);
    // The last day is a history day, so there is no current day to refill. The 10 live points are
    // not loaded and the 5 old ones stay; only the day's contract changes.
    trend.SetCurrentDay(live.data(), 10, other);
    ASSERT_EQ(trend.GetDayCount(), 1);
    EXPECT_EQ(trend.GetDay(0)->GetPointCount(), 5);
    EXPECT_EQ(trend.GetDay(0)->contract, other);
    // A contract without a last price yet loads an empty day.
    trend.RemoveAllDays();
    // The 10 points are handed over all the same, but a last price of 0 makes the day ignore them.
    Quote(cu).last = 0;
    trend.SetCurrentDay(live.data(), 10, cu);
    EXPECT_EQ(trend.GetDay(0)->GetPointCount(), 0);
}

TEST_F(MultiTrend, CursorStepsAcrossDaysAndStopsAtTheEnds) {
    ASSERT_TRUE(ok);
    auto points = FlatPoints(226, 100000);
    trend.SetCurrentDay(points.data(), 226, cu);
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 226, cu));
    ASSERT_TRUE(Lay());
    _TickData* first = trend.GetDay(0);
    _TickData* last = trend.GetDay(1);
    // Places the cursor by pixel, here exactly on the last of the first day's 226 points, so that
    // the next step has to cross into the following day.
    trend.SetCursorAt(first->GetGeometry()[225].x);
    EXPECT_EQ(trend.GetCursorDay(), 0);
    EXPECT_EQ(trend.GetCursorPoint(), 225);
    int x = 0;
    TrendPointGeom* g = trend.CursorNext(x);
    EXPECT_EQ(g, &last->GetGeometry()[0]);
    EXPECT_EQ(x, last->GetGeometry()[0].x);
    // Crosses the same boundary backwards; x still holds the position that CursorNext wrote.
    g = trend.CursorPrev(x);
    EXPECT_EQ(g, &first->GetGeometry()[225]);
    // At the last point of the last day the cursor stays.
    trend.SetCursorAt(last->GetGeometry()[225].x);
    g = trend.CursorNext(x);
    EXPECT_EQ(g, &last->GetGeometry()[225]);
    EXPECT_EQ(trend.GetCursorDay(), 1);
    // Neither 0 nor 1, so the check for 1 shows that PointAt itself wrote the flag for the history
    // day.
    uint8_t history = 9;
    EXPECT_EQ(trend.PointAt(first->GetGeometry()[3].x, history), &first->GetGeometry()[3]);
    EXPECT_EQ(history, 1);
    // Left of the chart there is no point, and the answer is null rather than the nearest one.
    EXPECT_EQ(trend.PointAt(-5, history), nullptr);
    EXPECT_NE(trend.AverageAt(last->GetGeometry()[10].x), 0);
}

TEST_F(MultiTrend, RefusedHistoryDayLeavesTheDaysAsTheyWere) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    auto points = FlatPoints(10, 100000);
    trend.SetCurrentDay(points.data(), 10, cu);
    {
        // Refuses the allocation that the new day needs. The inner block ends the fault before the
        // layout at the end, which must work with the one day left.
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(trend.AddHistoryDay(points.data(), 10, cu));
    }
    EXPECT_EQ(trend.GetDayCount(), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，无法显示更多数据。");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    EXPECT_TRUE(Lay());
}

TEST_F(MultiTrend, DayWhoseTablesAreRefusedFailsTheLayoutAndTheOthersKeepTheirs) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    auto points = FlatPoints(226, 100000);
    trend.SetCurrentDay(points.data(), 226, cu);
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 226, cu));
    ASSERT_TRUE(Lay());
    // Copied by value while the current day is still at index 1: the day added next moves it to
    // index 2, and a later layout may write its table anew.
    const TrendPointGeom before = trend.GetDay(1)->GetGeometry()[100];
    // A third day comes in front; its first geometry table is refused.
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 226, cu));
    {
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(Lay());
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，图形无法显示。");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    ASSERT_EQ(trend.GetDayCount(), 3);
    for (int u = 1; u < 3; ++u) EXPECT_EQ(trend.GetDay(u)->GetPointCount(), 226) << u;
    // The current day keeps the place it had in the two-day layout, although the failed call was
    // to lay out three. A half-moved table would show up here.
    EXPECT_EQ(trend.GetDay(2)->GetGeometry()[100].x, before.x);
    EXPECT_EQ(trend.GetDay(2)->GetGeometry()[100].y, before.y);
    // The next layout has room and lays out all three.
    ASSERT_TRUE(Lay());
    EXPECT_GT(trend.GetDay(0)->GetPriceRowCount(), 0);
    // Three days share the same 900 pixels, so the point must have left its two-day position. This
    // shows that the earlier failure did not leave the day stuck with old geometry.
    EXPECT_NE(trend.GetDay(2)->GetGeometry()[100].x, before.x);
}

TEST_F(MultiTrend, DamagedNumbersStillLayOut) {
    ASSERT_TRUE(ok);
    // Volumes and prices beyond any scale, as a damaged history file may hold them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The extremes of the 32-bit prices and open interest, with doubles far beyond the range of
    // float and int. A NaN compares false with everything, so a plain minimum or maximum search
    // may pass over it or get stuck on it.
    auto points = Points({{2147483647, 1e300, nan, 4294967295u}, {-2147483647, nan, 1e300, 0}, {1, 1e308, 0, 7}});
    trend.SetCurrentDay(points.data(), 3, cu);
    ASSERT_TRUE(trend.AddHistoryDay(points.data(), 3, cu));
    ASSERT_TRUE(Lay());
    for (int u = 0; u < 2; ++u) {
        const _TickData* day = trend.GetDay(u);
        EXPECT_GT(day->GetPriceRowCount(), 0);
        for (int i = 0; i < 3; ++i) {
            // Only x is checked: a point's place in time does not depend on its price or volume,
            // so it must stay inside the pane even when the numbers make no sense.
            EXPECT_GE(day->GetGeometry()[i].x, day->pricePane.left) << i;
            EXPECT_LE(day->GetGeometry()[i].x, day->pricePane.right) << i;
        }
    }
}

TEST_F(MultiTrend, ContractWithoutNameEntryLaysOutNothing) {
    ASSERT_TRUE(ok);
    auto points = FlatPoints(10, 100000);
    trend.SetCurrentDay(points.data(), 10, cu);
    trend.SetRect({0, 0, 900, 532});
    // The day itself was loaded for cu; it is the contract passed to Layout that lacks the name
    // entry. The layout must stop before it sets any rectangle or row.
    EXPECT_FALSE(trend.Layout(Ref(kBreakMarket, 60), 0, kLeft, kRight, kTop, 30, kBottom));
    EXPECT_TRUE(trend.GetDayRects().empty());
    EXPECT_EQ(trend.GetDay(0)->GetPriceRowCount(), 0);
}

// Everything the painters read of a day, in one comparable list.
std::vector<double> DrawnOf(_TickData& day) {
    std::vector<double> v;
    auto rect = [&](const RECT& r) {
        v.insert(v.end(), {double(r.left), double(r.top), double(r.right), double(r.bottom)});
    };
    rect(day.pricePane);
    rect(day.volumePane);
    v.insert(v.end(), {double(day.topMargin), double(day.bottomMargin), double(day.separatorY)});
    for (int r = 0; r < day.GetPriceRowCount(); ++r) {
        const AxisRow& row = day.GetPriceRows()[r];
        v.insert(v.end(), {double(row.y1), double(row.value), double(row.visible)});
    }
    for (int r = 0; r < day.GetVolumeRowCount(); ++r) {
        const AxisRow& row = day.GetVolumeRows()[r];
        v.insert(v.end(), {double(row.y1), double(row.value), double(row.secondValue)});
    }
    for (int t = 0; t < day.GetTimeTickCount(); ++t)
        v.insert(v.end(), {double(day.GetTimeTicks()[t].x1), double(day.GetTimeTicks()[t].visible)});
    for (int t = 0; t < day.GetTimeLabelCount(); ++t)
        v.insert(v.end(), {double(day.GetTimeLabels()[t].x), double(day.GetTimeLabels()[t].visible)});
    for (int i = 0; i < day.GetPointCount(); ++i) {
        v.insert(v.end(), {double(day.GetGeometry()[i].x), double(day.GetGeometry()[i].y)});
        // The average line and the volume bars can be null, so each is read only when the day has
        // one.
        if (day.GetAverageLine()) v.push_back(day.GetAverageLine()[i].y);
        if (day.GetVolumeBars()) v.push_back(day.GetVolumeBars()[i].y);
    }
    for (int s = 0; s < kTrendOverlaySlots; ++s)
        for (int i = 0; i < day.GetOverlayPointCount(s); ++i)
            v.insert(v.end(), {double(day.GetOverlayGeometry(s)[i].x), double(day.GetOverlayGeometry(s)[i].y)});
    return v;
}

// A repaint lays the days out again with nothing changed; each change that moves a day must still reach it. Each
// case is laid out before and after its change, and checked against the same chart laid out only after it.
TEST_F(MultiTrend, ARelayoutAfterAnyChangeDrawsWhatAFreshLayoutDraws) {
    ASSERT_TRUE(ok);
    const STKPTR other = Ref(kIndexFuturesMarket, 0);
    Quote(other).last = Quote(other).prevClose = 4000000;
    const auto today = FlatPoints(226, 100000);
    auto yesterday = FlatPoints(226, 99000);
    auto moved = today;
    // The history days at 99000 lie 1000 below the base, so the scale runs from 99000 to 101000.
    // 100400 fits in it, while the 130000 below does not.
    moved[225].price = 100400;  // inside the range: only today moves
    auto wider = today;
    wider[225].price = 130000;  // beyond it: every day takes the new scale
    const auto overlay = FlatPoints(200, 4000000);
    // The height and width are those of the layout after the change. apply takes the chart as an
    // argument because it runs twice, on the relaid chart and on the fresh one.
    struct Case {
        const char* change;
        int height, width;
        std::function<void(CMultiTrend&, FakeView&)> apply;
    };
    const std::vector<Case> cases = {
        {"nothing", 532, 900, [](CMultiTrend&, FakeView&) {}},
        {"narrower", 532, 700, [](CMultiTrend&, FakeView&) {}},
        {"shorter", 300, 900, [](CMultiTrend&, FakeView&) {}},
        {"pane too small for labels", 40, 900, [](CMultiTrend&, FakeView&) {}},
        {"separator dragged", 532, 900, [](CMultiTrend& t, FakeView&) { t.SetPaneRatio(0.5f); }},
        {"a day added", 532, 900,
         [&](CMultiTrend& t, FakeView&) { ASSERT_TRUE(t.AddHistoryDay(yesterday.data(), 226, cu)); }},
        {"oldest day dropped", 532, 900, [](CMultiTrend& t, FakeView&) { t.DropOldestDay(); }},
        {"a minute inside the range", 532, 900,
         [&](CMultiTrend& t, FakeView&) { t.SetCurrentDay(moved.data(), 226, cu); }},
        {"a minute beyond the range", 532, 900,
         [&](CMultiTrend& t, FakeView&) { t.SetCurrentDay(wider.data(), 226, cu); }},
        {"a minute more", 532, 900, [&](CMultiTrend& t, FakeView&) { t.SetCurrentDay(today.data(), 225, cu); }},
        {"a past day rewritten in place", 532, 900,
         [&](CMultiTrend& t, FakeView&) { t.GetDay(0)->PointsToWrite()[100].price = 101000; }},
        {"an overlay added", 532, 900, [&](CMultiTrend& t, FakeView&) { t.SetOverlay(overlay.data(), 200, other, 0); }},
        {"overlays cleared", 532, 900, [](CMultiTrend& t, FakeView&) { t.ClearOverlays(); }},
        {"previous close moved", 532, 900, [&](CMultiTrend&, FakeView&) { Quote(cu).prevClose = 99500; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Quotes are shared by all cases, and one of them moves the previous close, so each case
        // starts from the same base.
        Quote(cu).prevClose = 100000;
        // An ASSERT in a lambda leaves only the lambda: the failure is recorded, but the test goes
        // on.
        auto setUp = [&](CMultiTrend& t, FakeView& v) {
            t.SetOwner(&v);
            t.SetCurrentDay(today.data(), 226, cu);
            t.SetOverlay(overlay.data(), 200, other, 1);
            ASSERT_TRUE(t.AddHistoryDay(yesterday.data(), 226, cu));
            ASSERT_TRUE(t.AddHistoryDay(yesterday.data(), 226, cu));
        };
        auto lay = [&](CMultiTrend& t, int height, int width) {
            t.SetRect({0, 0, width, height});
            return t.Layout(cu, 0, kLeft, kRight, kTop, 30, kBottom);
        };
        // Declared before its chart, like the fixture's view, so that it is destroyed after it.
        FakeView relaidView;
        CMultiTrend relaid;
        setUp(relaid, relaidView);
        // This first layout is what the case is about: it leaves results behind that the second
        // layout could wrongly reuse.
        ASSERT_TRUE(lay(relaid, 532, 900));
        c.apply(relaid, relaidView);
        ASSERT_TRUE(lay(relaid, c.height, c.width));

        FakeView freshView;
        CMultiTrend fresh;
        // apply may have moved the quote already. The fresh chart has to be set up on the old
        // close as well, so that both charts see the change after their days are loaded.
        Quote(cu).prevClose = 100000;
        setUp(fresh, freshView);
        c.apply(fresh, freshView);
        ASSERT_TRUE(lay(fresh, c.height, c.width));

        // Stops here when the counts differ, since the loop takes its bound from the fresh chart
        // and indexes both.
        ASSERT_EQ(relaid.GetDayCount(), fresh.GetDayCount());
        for (int u = 0; u < fresh.GetDayCount(); ++u)
            EXPECT_EQ(DrawnOf(*relaid.GetDay(u)), DrawnOf(*fresh.GetDay(u))) << "day " << u;
    }
}

}  // namespace
