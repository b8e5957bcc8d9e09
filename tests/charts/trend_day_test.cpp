// A trend day: its loading, price step, conversions between prices and rows, extremes, and the geometry a build
// lays out (panes, rows, time ticks and labels, night overlays, average and change lines, index bars).
#include "charts/trend_day.h"

#include <gtest/gtest.h>

#include <string>

#include "core/refer_mgr.h"
#include "core/window_messages.h"
#include "net/main_frame_handle.h"
#include "tests/charts/chart_fixture.h"

namespace {

using namespace vxtest;

// Every test here that uses this fixture asserts ok first, so a failed setup ends the test before
// its body touches a contract. The usual order is load points, set rectangle, margins and scale,
// build, then read rows, geometry and lines.
class TrendDay : public ::testing::Test, public ChartMarkets {
  protected:
    STKPTR cu = Ref(kBreakMarket, 0);
    // A one-day build over the rectangle with the scale 3000.00 ± 30.00 around the base.
    void Lay(_TickData& day, const STKPTR& c, RECT r, int halfRows = 0, float ratio = 0.7f, int labelWidth = 30) {
        // Rectangle, margins and scale are inputs of the build, so they have to be in place before
        // it. The helper gives each test the same margins, which the pixel expectations below
        // count on.
        day.SetRect(r);
        day.SetMargins(40, 40, 8, labelWidth, 16);
        day.dayPosition = 1;
        // The default scale is filled in only while highestPrice is 0. A test that sets
        // highestPrice itself must therefore set basePrice and lowestPrice too, and highestVolume
        // then stays as it was.
        if (day.highestPrice == 0) {
            day.basePrice = 3000000;
            day.highestPrice = 3030000;
            day.lowestPrice = 2970000;
            day.highestVolume = 100;
        }
        // A fatal assertion returns only from the function it stands in: if the build fails, Lay
        // stops and the calling test runs on.
        ASSERT_TRUE(day.Build(c, 0, ratio, halfRows));
    }
};

TEST_F(TrendDay, PriceStepFollowsScaleAndDecimals) {
    ASSERT_TRUE(ok);
    struct Case {
        uint32_t scale;
        uint8_t decimals;
        int step;
    };
    NAMEITEM* item = GetNameItem(cu);
    // The step is the scale divided by ten to the power of the decimals: 1000 with 2 decimals
    // gives 1000 / 100 = 10, 10000 with 2 gives 100, and 1000 with 0 stays 1000.
    for (Case c : std::vector<Case>{{1000, 2, 10}, {1000, 3, 1}, {1000, 0, 1000}, {10000, 2, 100}, {100, 2, 1}}) {
        // The entry is changed in place in the name table, and GetPriceStep reads it again through
        // the contract on each call.
        item->divisor = c.scale;
        item->decimals = c.decimals;
        EXPECT_EQ(GetPriceStep(cu), c.step) << c.scale << " " << int(c.decimals);
    }
    // This slot yields a step of 0, so code that divides by the step has to check for it first.
    EXPECT_EQ(GetPriceStep(Ref(kBreakMarket, 50)), 0);
}

TEST_F(TrendDay, LoadingTurnsRunningTotalsIntoMinutesAndNeverGoesNegative) {
    ASSERT_TRUE(ok);
    _TickData day;
    // The third minute's total fell (a correction): that minute counts 0, not a negative volume.
    auto points = Points({{3000000, 5, 100}, {3000000, 8, 160}, {3000000, 7, 150}, {3000000, 12, 260}});
    ASSERT_TRUE(day.LoadMain(points.data(), 4, cu));
    ASSERT_EQ(day.GetPointCount(), 4);
    // Each minute is the difference to the total directly before it, even when that total fell.
    // The fourth volume is 12 - 7 = 5, not 12 - 8 = 4, and its amount is 260 - 150 = 110.
    const double volumes[] = {5, 3, 0, 5}, amounts[] = {100, 60, 0, 110};
    for (int i = 0; i < 4; ++i) {
        const double volume = day.GetPoints()[i].volume, amount = day.GetPoints()[i].amount;
        EXPECT_EQ(volume, volumes[i]) << i;
        EXPECT_EQ(amount, amounts[i]) << i;
    }
    // An empty load keeps the buffer and empties the day; more than a day of points is cut to a day.
    ASSERT_TRUE(day.LoadMain(points.data(), 0, cu));
    EXPECT_EQ(day.GetPointCount(), 0);
    EXPECT_NE(day.GetPoints(), nullptr);
    std::vector<TrendPoint> many = FlatPoints(2000, 3000000);
    // Cutting the surplus does not count as a failure: the load still returns true.
    ASSERT_TRUE(day.LoadMain(many.data(), 2000, cu));
    EXPECT_EQ(day.GetPointCount(), kTrendDayPoints);
}

TEST_F(TrendDay, RefusedBufferShowsTheMemoryMessageAndLoadsNothing) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    _TickData day;
    auto points = FlatPoints(3, 3000000);
    {
        // The braces confine the refused allocation to the load. The load has to return false and
        // leave a count of 0, so that a caller ignoring the result still finds an empty day.
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(day.LoadMain(points.data(), 3, cu));
    }
    EXPECT_EQ(day.GetPointCount(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，图形无法显示。");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
}

TEST_F(TrendDay, PricesLandInsideTheRowsAndOutsideValuesClamp) {
    ASSERT_TRUE(ok);
    _TickData day;
    auto points = FlatPoints(10, 3000000);
    ASSERT_TRUE(day.LoadMain(points.data(), 10, cu));
    Lay(day, cu, {0, 0, 600, 400});
    const AxisRow* rows = day.GetPriceRows();
    const int n = day.GetPriceRowCount();
    ASSERT_GE(n, 3);
    // Row 0 carries the highest price and y grows with the row index. The end rows are pulled
    // inwards, one pixel below the top line and two above the bottom line, and prices beyond them
    // land on the same two pixels.
    EXPECT_EQ(day.PriceToY(rows[0].value), rows[0].y1 + 1);
    EXPECT_EQ(day.PriceToY(rows[n - 1].value), rows[n - 1].y1 - 2);
    EXPECT_EQ(day.PriceToY(rows[0].value + 1000), rows[0].y1 + 1);
    EXPECT_EQ(day.PriceToY(rows[n - 1].value - 1000), rows[n - 1].y1 - 2);
    // Halfway between two rows lands halfway between their lines.
    double middle = (rows[1].value + rows[2].value) / 2;
    // Interpolation runs upwards from the lower line: with lines at 100 and 140 the middle price
    // lands at 140 - 40 / 2 = 120.
    EXPECT_EQ(day.PriceToY(middle), rows[2].y1 - (rows[2].y1 - rows[1].y1) / 2);
    // Every pair of rows is found for the prices between them.
    for (int i = 0; i + 1 < n; ++i) {
        // The price lies a quarter of the way down from row i to the next one. The strict bounds
        // below show that the matching pair was picked and that neither line was hit.
        const int y = day.PriceToY((rows[i].value * 3 + rows[i + 1].value) / 4);
        EXPECT_GT(y, rows[i].y1) << i;
        EXPECT_LT(y, rows[i + 1].y1) << i;
    }

    // One pixel outside the first or last line there is no price, and -1 marks that. PriceToY
    // clamps, but YToPrice does not, so callers have to test for -1.
    EXPECT_EQ(day.YToPrice(rows[0].y1 - 1), -1);
    EXPECT_EQ(day.YToPrice(rows[n - 1].y1 + 1), -1);
    EXPECT_DOUBLE_EQ(day.YToPrice(rows[2].y1), rows[2].value);
    int halfway = (rows[1].y1 + rows[2].y1) / 2;
    // The expectation repeats the conversion's own rounding: the price gap between the rows is cut
    // to a whole number before it is multiplied by the pixel distance.
    double expected = rows[2].value + static_cast<int64_t>(rows[1].value - rows[2].value) * (rows[2].y1 - halfway) /
                                          (rows[2].y1 - rows[1].y1);
    EXPECT_DOUBLE_EQ(day.YToPrice(halfway), expected);
}

TEST_F(TrendDay, HighestAndLowestPriceReachTheBase) {
    ASSERT_TRUE(ok);
    _TickData day;
    auto below = FlatPoints(2, 2900000);
    ASSERT_TRUE(day.LoadMain(below.data(), 2, cu));
    // With two points the base takes part in the extremes: both prices are 2900000, yet the
    // highest is the base of 3000000.
    EXPECT_EQ(day.GetHighestPrice(3000000), 3000000);
    EXPECT_EQ(day.GetLowestPrice(3000000), 2900000);
    // A single point stands alone: the base is ignored and the highest price is the point's own
    // 2900000.
    ASSERT_TRUE(day.LoadMain(below.data(), 1, cu));
    EXPECT_EQ(day.GetHighestPrice(3000000), 2900000);
    // Without points the result is 0 and not the base, so 0 has to be read as "no price".
    ASSERT_TRUE(day.LoadMain(below.data(), 0, cu));
    EXPECT_EQ(day.GetHighestPrice(3000000), 0);
}

TEST_F(TrendDay, PaneHeightDecidesRowsAndTheirLabels) {
    ASSERT_TRUE(ok);
    auto points = FlatPoints(10, 3000000);
    struct Case {
        int height;
        int rows;
        bool labelled;
    };
    // Price pane heights: 0.7 of (height - 32) + 16.
    for (Case c : std::vector<Case>{{80, 3, false}, {120, 3, true}, {400, 9, true}, {5000, 61, true}}) {
        _TickData day;
        ASSERT_TRUE(day.LoadMain(points.data(), 10, cu));
        Lay(day, cu, {0, 0, 600, c.height});
        EXPECT_EQ(day.GetPriceRowCount(), c.rows) << c.height;
        EXPECT_EQ(day.GetPriceRows()[0].visible, c.labelled ? 1 : 0) << c.height;
    }
    // Half rows from the common scale: 2 x 5 + 1 rows, but 61 at most.
    _TickData day;
    ASSERT_TRUE(day.LoadMain(points.data(), 10, cu));
    // A given half-row count replaces the one derived from the height: this pane had 3 rows on its
    // own in the table above and now gets 11.
    Lay(day, cu, {0, 0, 600, 120}, 5);
    EXPECT_EQ(day.GetPriceRowCount(), 11);
    EXPECT_EQ(day.GetPriceRows()[0].visible, 0);  // 11 rows in under 100 pixels
    // The kind tells a row's place relative to the base: 2 is the base row in the middle (index 5
    // of 11), 1 a row above it and 3 a row below it.
    EXPECT_EQ(day.GetPriceRows()[5].kind, 2);
    EXPECT_EQ(day.GetPriceRows()[4].kind, 1);
    EXPECT_EQ(day.GetPriceRows()[6].kind, 3);
    // 2 x 100 + 1 = 201 rows would overrun the row table, so the count is cut to its slots.
    Lay(day, cu, {0, 0, 600, 400}, 100);
    EXPECT_EQ(day.GetPriceRowCount(), kAxisRowSlots);
}

TEST_F(TrendDay, FlatPaneAndTinyBaseNeverDivideByZero) {
    ASSERT_TRUE(ok);
    _TickData day;
    auto points = FlatPoints(10, 3);
    ASSERT_TRUE(day.LoadMain(points.data(), 10, cu));
    // A pane with no room between the margins puts every row on one line.
    day.basePrice = 5, day.highestPrice = 8, day.lowestPrice = 2;
    // A height of 32 leaves nothing after the 32 pixels taken off for the margins, so the distance
    // between row lines becomes 0.
    day.SetRect({0, 0, 600, 32});
    day.SetMargins(40, 40, 8, 30, 16);
    ASSERT_TRUE(day.Build(cu, 0, 0.95f, 0));
    const AxisRow* rows = day.GetPriceRows();
    ASSERT_EQ(day.GetPriceRowCount(), 3);
    EXPECT_EQ(rows[0].y1, rows[2].y1);
    // All three lines share one y, so there is no distance to interpolate over. The lookup then
    // answers with the middle row's value.
    EXPECT_DOUBLE_EQ(day.YToPrice(rows[0].y1), rows[1].value);
    // A base below one price step shows no change, not an infinite one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].percent, 0.0f) << i;
}

TEST_F(TrendDay, RatioAboveNinetyPercentLeavesNoVolumePane) {
    ASSERT_TRUE(ok);
    _TickData day;
    auto points = FlatPoints(10, 3000000);
    ASSERT_TRUE(day.LoadMain(points.data(), 10, cu));
    Lay(day, cu, {0, 0, 600, 400}, 0, 0.95f);
    // Without a volume pane the separator is parked at -10, outside the rectangle, and the band
    // reports -1 for both edges.
    EXPECT_EQ(day.separatorY, -10);
    // Starting from 0 shows that GetVolumeBand writes the -1 itself and does not leave its
    // arguments alone.
    int top = 0, bottom = 0;
    day.GetVolumeBand(top, bottom);
    EXPECT_EQ(top, -1);
    EXPECT_EQ(bottom, -1);
    // The same day is built again with a smaller ratio, so the markers of the missing pane must be
    // replaced. The band then starts 8 pixels below the price pane, the third margin set in Lay.
    Lay(day, cu, {0, 0, 600, 400}, 0, 0.7f);
    EXPECT_EQ(day.separatorY, day.pricePane.bottom);
    day.GetVolumeBand(top, bottom);
    EXPECT_EQ(top, day.pricePane.bottom + 8);
}

TEST_F(TrendDay, PointsAfterABreakReadTheCloseBeforeIt) {
    ASSERT_TRUE(ok);
    _TickData day;
    // Sessions 09:00-10:15, 10:30-11:30, 13:30-15:00: 225 minutes, 226 points.
    auto points = FlatPoints(226, 3000000);
    ASSERT_TRUE(day.LoadMain(points.data(), 226, cu));
    Lay(day, cu, {0, 0, 800, 400});
    const TrendPointGeom* g = day.GetGeometry();
    // Gives hour and minute as one number without a leading zero, so 09:00 reads "900".
    auto time = [&](int i) { return std::to_string(g[i].hour * 100 + g[i].minute); };
    EXPECT_EQ(time(0), "900");
    EXPECT_EQ(time(1), "901");
    EXPECT_EQ(time(75), "1015");
    // Only the first session has a point for its opening minute. Index 75 is the 10:15 close, and
    // the next point is 10:31, not 10:30. The same holds at index 136: 75 + 60 = 135 is 11:30,
    // then comes 13:31.
    EXPECT_EQ(time(76), "1031");
    EXPECT_EQ(time(135), "1130");
    EXPECT_EQ(time(136), "1331");
    EXPECT_EQ(time(225), "1500");
    // Every point lies inside the pane, left to right.
    for (int i = 1; i < 226; ++i) ASSERT_LE(g[i - 1].x, g[i].x) << i;
    EXPECT_LT(g[225].x, day.pricePane.right - day.rightMargin);
}

TEST_F(TrendDay, LabelsCrowdedOverAlternatingHalfHoursSkipToTheSameMinute) {
    ASSERT_TRUE(ok);
    _TickData day;
    STKPTR stock = Ref(kStockMarket, 0);
    auto points = FlatPoints(241, 3000000);
    ASSERT_TRUE(day.LoadMain(points.data(), 241, stock));
    // 240 minutes over 240 pixels: ticks 30 pixels apart; a 70-pixel label needs every third tick, and the third
    // is a full hour while the first is a half hour, so every fourth is shown.
    day.basePrice = 3000000, day.highestPrice = 3030000, day.lowestPrice = 2970000;
    Lay(day, stock, {0, 0, 40 + 240 + 40, 400}, 0, 0.7f, 70);
    // Four half hours lead from 09:30 to 11:30 and four more to 15:00, which with the first tick
    // makes nine. The midday break adds no tick of its own.
    ASSERT_EQ(day.GetTimeTickCount(), 9);
    ASSERT_EQ(day.GetTimeLabelCount(), 9);
    const TimeLabel* labels = day.GetTimeLabels();
    EXPECT_STREQ(labels[0].text, "09:30");
    EXPECT_STREQ(labels[4].text, "11:30");
    EXPECT_STREQ(labels[8].text, "15:00");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(labels[i].visible, i % 4 == 0 ? 1 : 0) << i;
    // A tick's clock is hour x 100 + minute, so 1000 is 10:00.
    EXPECT_EQ(day.GetTimeTicks()[1].clock, 1000);

    // Shown in Greenwich time the labels move eight hours back; the ticks keep the market's clock.
    tree.Tree().WriteFile("vexa/cfg/TimeZone.ini",
                          "[Parameter]\nTotalNum=2\n[Refer1]\nTimeZone=8\nName=A\n[Refer2]\nTimeZone=0\nName=B\n");
    ReferMgr().Load();
    // The number selects the section of the file just loaded: 2 is [Refer2] with time zone 0,
    // eight hours behind the market's 8.
    ReferMgr().SetCurrent(2);
    Lay(day, stock, {0, 0, 40 + 240 + 40, 400}, 0, 0.7f, 70);
    // Put back before the checks, so that a failing one cannot leave the setting changed. The
    // labels hold finished text by now and no longer depend on it.
    ReferMgr().SetCurrent(0);
    // The pointer was taken before the second build and shows the new text, so a rebuild writes
    // into the same label table.
    EXPECT_STREQ(labels[0].text, "01:30");
    EXPECT_STREQ(labels[4].text, "03:30");
    EXPECT_STREQ(labels[8].text, "07:00");
    EXPECT_EQ(day.GetTimeTicks()[1].clock, 1000);
}

TEST_F(TrendDay, EmptyDayBuildsRowsAndTicksWithoutLines) {
    ASSERT_TRUE(ok);
    _TickData day;
    // A null pointer is accepted together with a count of 0.
    ASSERT_TRUE(day.LoadMain(nullptr, 0, cu));
    Lay(day, cu, {0, 0, 600, 400});
    EXPECT_GT(day.GetPriceRowCount(), 0);
    EXPECT_GT(day.GetVolumeRowCount(), 0);
    EXPECT_GT(day.GetTimeTickCount(), 0);
    EXPECT_EQ(day.GetTimeTickCount(), day.GetTimeLabelCount());
    EXPECT_EQ(day.GetAverageLine(), nullptr);
    EXPECT_EQ(day.GetIndexBars(), nullptr);
    // A history day that could not be read (-1) is drawn empty as well.
    day.SetPointCount(-1);
    Lay(day, cu, {0, 0, 600, 400});
    EXPECT_EQ(day.GetAverageLine(), nullptr);
}

TEST_F(TrendDay, ContractWithoutNameEntryBuildsNothing) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    _TickData day;
    day.SetRect({0, 0, 600, 400});
    day.SetMargins(40, 40, 8, 30, 16);
    // Called directly because Lay demands success. A contract without a name entry is refused
    // quietly, with no rows and no message box, unlike a refused allocation.
    EXPECT_FALSE(day.Build(Ref(kBreakMarket, 40), 0, 0.7f, 0));
    EXPECT_EQ(day.GetPriceRowCount(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TrendDay, NightOverlayShiftsTheDayMarketPastMidnight) {
    ASSERT_TRUE(ok);
    FakeView view;
    _TickData day;
    day.owner = &view;
    STKPTR au = Ref(kNightMarket, 0);
    auto main = FlatPoints(226, 3000000);
    // 330 minutes of night session, 225 of day session and one opening point make 556.
    auto night = FlatPoints(556, 450000);
    ASSERT_TRUE(day.LoadMain(main.data(), 226, cu));
    ASSERT_TRUE(day.LoadOverlay(night.data(), 556, au, 0));
    Lay(day, cu, {0, 0, 1200, 400});
    EXPECT_EQ(day.nightShift, -1);
    const TrendPointGeom* g = day.GetGeometry();
    // The day market is moved onto the night market's extended clock: 09:00 plus 1440 minutes is
    // 33:00, which keeps times increasing across midnight.
    EXPECT_EQ(g[0].hour * 60 + g[0].minute, 9 * 60 + 1440);
    const TrendPointGeom* o = day.GetOverlayGeometry(0);
    EXPECT_EQ(o[0].hour, 21);
    EXPECT_EQ(o[330].hour * 60 + o[330].minute, 26 * 60 + 30);  // the close of the night session
    EXPECT_EQ(o[331].hour * 60 + o[331].minute, 33 * 60 + 1);   // the next morning, on the extended clock
    // The night session is drawn left of the day session it precedes; both markets' mornings share their minutes.
    EXPECT_LT(o[100].x, g[0].x);
    // 33:01 is one entry on the merged axis, so both markets get the same x for it.
    EXPECT_EQ(o[331].x, g[1].x);
    // The night market's 556 times already hold 225 of the day market's 226. Only 33:00 is new,
    // because the night market goes from 26:30 straight to 33:01.
    EXPECT_EQ(day.GetTimeAxisCount(), 557);
    // Labels show the clock hour.
    bool hasMorning = false;
    for (int i = 0; i < day.GetTimeLabelCount(); ++i) hasMorning |= std::string(day.GetTimeLabels()[i].text) == "09:30";
    EXPECT_TRUE(hasMorning);
    EXPECT_EQ(view.removals, 0);
}

TEST_F(TrendDay, OverlayWithoutNameEntryIsLeftOut) {
    ASSERT_TRUE(ok);
    FakeView view;
    _TickData day;
    day.owner = &view;
    auto main = FlatPoints(226, 3000000);
    // The price is far above the main contract's, so the highest price below would show at once if
    // this overlay were counted.
    auto stray = FlatPoints(556, 9000000);
    ASSERT_TRUE(day.LoadMain(main.data(), 226, cu));
    // A night-market slot whose contract is gone from the name table: no shift, no axis entries, no range.
    ASSERT_TRUE(day.LoadOverlay(stray.data(), 556, Ref(kNightMarket, 40), 0));
    EXPECT_EQ(day.GetHighestPrice(0), 3000000);
    Lay(day, cu, {0, 0, 1200, 400});
    EXPECT_EQ(day.nightShift, 0);
    EXPECT_EQ(day.GetTimeAxisCount(), 226);
    // The left-out overlay gets no positions: its geometry stays at zero.
    EXPECT_EQ(day.GetOverlayGeometry(0)[0].x, 0);
    EXPECT_EQ(day.GetOverlayGeometry(0)[0].hour, 0);
    const TrendPointGeom* g = day.GetGeometry();
    EXPECT_EQ(g[76].hour * 100 + g[76].minute, 1031);
    EXPECT_EQ(g[0].x, day.pricePane.left + day.leftMargin);
    EXPECT_EQ(view.removals, 0);
}

TEST_F(TrendDay, MergedAxisBeyondADayRemovesTheOverlays) {
    ASSERT_TRUE(ok);
    PostBox frame;
    // The build posts its error to this global handle, so it has to be set beforehand.
    MainFrameHandle = frame.Handle();
    FakeView view;
    _TickData day;
    day.owner = &view;
    auto main = FlatPoints(1080, 3000000);
    auto night = FlatPoints(556, 450000);
    ASSERT_TRUE(day.LoadMain(main.data(), 1080, Ref(kLongMarket, 0)));
    ASSERT_TRUE(day.LoadOverlay(night.data(), 556, Ref(kNightMarket, 0), 0));
    day.SetRect({0, 0, 1200, 400});
    day.SetMargins(40, 40, 8, 30, 16);
    day.basePrice = 3000000, day.highestPrice = 3030000, day.lowestPrice = 2970000;
    EXPECT_FALSE(day.Build(Ref(kLongMarket, 0), 0, 0.7f, 0));
    // Cleared before the first check: a fatal assertion would otherwise leave the global pointing
    // to a window whose owner, frame, is gone.
    MainFrameHandle = nullptr;
    // An axis that is too long fails the build, asks the owner once to remove the overlays, and
    // posts one message to the main frame.
    EXPECT_EQ(view.removals, 1);
    std::vector<MSG> posted = frame.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_OVERLAY_ERROR);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 0);
}

TEST_F(TrendDay, AverageLineFollowsTheChosenMode) {
    ASSERT_TRUE(ok);
    // Running totals: volumes 2, 3, 6 (minutes 2, 1, 3); amounts 60000, 90000, 180000; contract unit 10.
    auto points = Points({{3000000, 2, 60000}, {3010000, 3, 90000}, {3020000, 6, 180000}});
    // These averages differ from everything the modes compute, so they can appear only where
    // serverFirst is set.
    points[0].averagePrice = 3001000, points[1].averagePrice = 3002000, points[2].averagePrice = 3003000;
    struct Case {
        int mode;
        bool serverFirst;
        uint16_t unit;
        double average[3];
    };
    // Mode 1 at the third point: 180000 / (6 x 10) = 3000. Mode 2 there: (2 x 3000 + 1 x 3010 + 3
    // x 3020) / 6 = 3011.67. Mode 2 gives the same with a unit of 0, since it does not use the
    // unit. In the last case the delivered averages win over mode 1.
    const std::vector<Case> cases = {
        // Count of minutes: (3000 + 3010 + 3020) / 3 at the third point.
        {0, false, 10, {3000000, 3005000, 3010000}},
        // Amounts over volumes x unit.
        {1, false, 10, {3000000, 3000000, 3000000}},
        // Prices weighted by volume.
        {2, false, 10, {3000000, 3003333.3, 3011666.7}},
        {2, false, 0, {3000000, 3003333.3, 3011666.7}},
        {1, true, 10, {3001000, 3002000, 3003000}},
    };
    for (const Case& c : cases) {
        // The unit belongs to the name entry and not to the day, so each case has to set it again.
        GetNameItem(cu)->multiplier = c.unit;
        FakeView view;
        view.mode = c.mode;
        view.serverFirst = c.serverFirst;
        _TickData day;
        day.owner = &view;
        ASSERT_TRUE(day.LoadMain(points.data(), 3, cu));
        Lay(day, cu, {0, 0, 600, 400});
        ASSERT_NE(day.GetAverageLine(), nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(day.GetAverageLine()[i].value, c.average[i], 1.0) << c.mode << " " << c.unit << " " << i;
            EXPECT_EQ(day.GetAverageLine()[i].x, day.GetGeometry()[i].x);
        }
        // The line stores the raw average, while PriceToY takes it divided by 10: 3010000 becomes
        // 301000.
        EXPECT_EQ(day.GetAverageLine()[2].y, day.PriceToY(c.average[2] / 10));
    }
}

TEST_F(TrendDay, IndexLinesByKindOfContract) {
    ASSERT_TRUE(ok);
    STKPTR future = Ref(kIndexFuturesMarket, 0), index = Ref(kStockMarket, 1), other = Ref(kStockMarket, 2);
    auto points = FlatPoints(241, 3000000);
    for (size_t i = 0; i < points.size(); ++i) {
        // The counts vary from point to point, so a bar taken from the wrong point usually gets a
        // different value.
        points[i].indexCount2 = static_cast<int16_t>(200 + i % 7);
        points[i].indexCount3 = 100;
        points[i].indexCount1 = 50;  // +0.5 % on the previous close
    }
    // An index future with the "000300" overlay: bars from the index's counts, besides its average line.
    {
        _TickData day;
        ASSERT_TRUE(day.LoadMain(points.data(), 241, future));
        ASSERT_TRUE(day.LoadOverlay(points.data(), 241, index, 0));
        EXPECT_EQ(day.FindIndexOverlay(future), 0);
        Lay(day, future, {0, 0, 600, 400});
        ASSERT_NE(day.GetIndexBars(), nullptr);
        ASSERT_NE(day.GetAverageLine(), nullptr);
        const LinePointGeom* bars = day.GetIndexBars();
        // Bar 0 is a starting entry on the base price. The bars therefore run one ahead of the
        // points: bar 1 belongs to overlay point 0.
        EXPECT_EQ(bars[0].y, day.PriceToY(3000000 / 10));
        // Point 0 has counts 200 and 100, so the bar is (200 - 100) / (200 + 100) of 60000, the
        // span from 2970000 to 3030000, above the base: 3020000.
        EXPECT_FLOAT_EQ(bars[1].value, 3000000 + 60000.0 * 100 / 300);
        EXPECT_EQ(bars[1].x, day.GetOverlayGeometry(0)[0].x);
    }
    // A major stock index: the change line on the previous close.
    {
        // The change line needs the previous close before the build. A count of 50 means 0.5 %, so
        // 2000000 becomes 2010000.
        Quote(index).prevClose = 2000000;
        _TickData day;
        ASSERT_TRUE(day.LoadMain(points.data(), 241, index));
        Lay(day, index, {0, 0, 600, 400});
        ASSERT_NE(day.GetAverageLine(), nullptr);
        EXPECT_FLOAT_EQ(day.GetAverageLine()[5].value, 2010000);
        // A history day takes its own base.
        day.historyDay = 1;
        // The quote still holds 2000000, but a history day works from this base instead: 1000000 x
        // 1.005 = 1005000.
        day.historyBasePrice = 1000000;
        Lay(day, index, {0, 0, 600, 400});
        EXPECT_FLOAT_EQ(day.GetAverageLine()[5].value, 1005000);
    }
    // Other indices and spreads have neither line.
    for (STKPTR c : {other, Ref(kBreakMarket, 1)}) {
        _TickData day;
        ASSERT_TRUE(day.LoadMain(points.data(), 241, c));
        Lay(day, c, {0, 0, 600, 400});
        EXPECT_EQ(day.GetAverageLine(), nullptr);
        EXPECT_EQ(day.GetIndexBars(), nullptr);
    }
}

TEST_F(TrendDay, RefusedTablesShowTheirOwnTexts) {
    ASSERT_TRUE(ok);
    auto points = FlatPoints(10, 3000000);
    struct Case {
        int nth;  // allocations of a first build: 8 point tables, average line, index bars, volume bars
        const char* text;
    };
    // The text for the tenth allocation differs from the others only in its comma, a half-width
    // one followed by a space. The comparison is exact, so these strings must not be unified.
    for (Case c : std::vector<Case>{{1, "内存不足，图形无法显示。"},
                                    {9, "内存不足，图形无法显示。"},
                                    {10, "内存不足, 图形无法显示。"},
                                    {11, "内存不足，图形无法显示。"}}) {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        _TickData day;
        // Loading comes before the fault is set, so its own buffer is not counted. The day is new
        // in each case because the numbering holds only for a first build.
        ASSERT_TRUE(day.LoadMain(points.data(), 10, cu));
        day.SetRect({0, 0, 600, 400});
        day.SetMargins(40, 40, 8, 30, 16);
        day.basePrice = 3000000, day.highestPrice = 3030000, day.lowestPrice = 2970000;
        {
            ScopedFault fault(VxFault::Allocation, c.nth);
            EXPECT_FALSE(day.Build(cu, 0, 0.7f, 0)) << c.nth;
        }
        ASSERT_EQ(boxes.Count(), 1u) << c.nth;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.text) << c.nth;
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        // The next build has its tables.
        EXPECT_TRUE(day.Build(cu, 0, 0.7f, 0));
    }
}

TEST_F(TrendDay, GrowingMergedAxisThatIsRefusedFreesIt) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    FakeView view;
    _TickData day;
    day.owner = &view;
    auto main = FlatPoints(226, 3000000);
    auto night = FlatPoints(556, 450000);
    ASSERT_TRUE(day.LoadMain(main.data(), 226, cu));
    ASSERT_TRUE(day.LoadOverlay(night.data(), 556, Ref(kNightMarket, 0), 0));
    day.SetRect({0, 0, 1200, 400});
    day.SetMargins(40, 40, 8, 30, 16);
    day.basePrice = 3000000, day.highestPrice = 3030000, day.lowestPrice = 2970000;
    {
        // 8 point tables, the axis, then its first doubling.
        ScopedFault fault(VxFault::Allocation, 10);
        // The axis already exists when its growth is refused. The build must release it and report
        // 0 entries, not keep a half-merged axis.
        EXPECT_FALSE(day.Build(cu, 0, 0.7f, 0));
    }
    ASSERT_EQ(boxes.Count(), 1u);
    // This text ends in two spaces, which sets it apart from the other memory messages.
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，图形无法显示。  ");
    EXPECT_EQ(day.GetTimeAxisCount(), 0);
    // Lack of memory is no reason to drop the overlays; only an axis longer than a day does that.
    EXPECT_EQ(view.removals, 0);
}

TEST(AxisSearch, FindsExactTimesAndInsertionPlaces) {
    // The minute comes first in each entry, so {30, 9} is 09:30. Both searches rely on the axis
    // being sorted by hour, then minute.
    const AxisTime axis[] = {{0, 9}, {30, 9}, {0, 10}, {15, 10}};
    struct Case {
        uint32_t minute, hour;
        int found, insert;
    };
    // A time already present gives its own index as insertion place; a missing one gives the index
    // of the first later entry. 09:45 goes to 2, before 10:00, because the hour decides before the
    // minute. Hour 33 is a valid time of the extended clock and goes to the end.
    for (Case c : std::vector<Case>{{0, 9, 0, 0},
                                    {0, 8, -1, 0},
                                    {30, 9, 1, 1},
                                    {45, 9, -1, 2},
                                    {15, 10, 3, 3},
                                    {16, 10, -1, 4},
                                    {0, 33, -1, 4}}) {
        EXPECT_EQ(FindAxisTime(axis, 4, c.minute, c.hour), c.found) << c.hour << ":" << c.minute;
        EXPECT_EQ(FindAxisInsertPos(axis, 4, c.minute, c.hour), c.insert) << c.hour << ":" << c.minute;
    }
    // An empty axis finds nothing and takes its first entry at 0.
    EXPECT_EQ(FindAxisTime(axis, 0, 0, 9), -1);
    EXPECT_EQ(FindAxisInsertPos(axis, 0, 0, 9), 0);
}

}  // namespace
