// The tick chart's data: zoom levels, the window that follows the newest deal, the price range fitted to its rows,
// the average line, the volume and open-interest panes and the cursor over the deals.
#include "charts/tick_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/charts/chart_fixture.h"

namespace {

using namespace vxtest;

// Makes n deals in repeating patterns. With price 100000 and step 10 the prices run 100000, 100010
// up to 100060 and start again at the eighth deal; a step of 0 keeps them flat.
std::vector<TickRecord> Ticks(int n, int32_t price, double volume = 1, int priceStep = 0) {
    std::vector<TickRecord> out(n);
    for (int i = 0; i < n; ++i) {
        out[i] = TickRecord{};
        // Sides run 1, 2, 3, 1, so the deal at index 3 has side 1 again.
        out[i].side = static_cast<uint8_t>(1 + i % 3);
        out[i].price = price + (priceStep ? (i % 7) * priceStep : 0);
        out[i].volume = volume;
        out[i].openInterest = 5000 + static_cast<uint32_t>(i % 11);
    }
    return out;
}

class TickChart : public ::testing::Test, public ChartMarkets {
  protected:
    TickChart() {
        // The contract member is initialised before this body runs, so its quote can be filled
        // here. Both previous prices are equal, so the base is 100000 whichever one the chart
        // takes.
        QuoteRecord& q = Quote(cu);
        q.prevClose = q.prevSettlement = 100000;
    }
    // The default width leaves 500 pixels for the deals between two margins of 40. The rectangle
    // is set before Build, which lays the chart out in it; deals, zoom and window have to be set
    // before calling this.
    void Lay(_Tick& t, const STKPTR& c, int width = 40 + 500 + 40, int height = 400) {
        t.SetRect({0, 0, width, height}, 40, 40, 8, 16);
        ASSERT_TRUE(t.Build(c, 0));
    }
    STKPTR cu = Ref(kBreakMarket, 0);
};

TEST(TickZoom, LevelsGiveQuarterHalfAndWholePixels) {
    struct Case {
        int level;
        float pixels;
    };
    // From level 2 on, the pixels are the level less one, so level 6 gives 5. The two levels below
    // halve each time.
    for (Case c : std::vector<Case>{{0, 0.25f}, {1, 0.5f}, {2, 1}, {3, 2}, {6, 5}})
        EXPECT_FLOAT_EQ(TickZoomOfLevel(c.level), c.pixels) << c.level;
}

TEST_F(TickChart, StartsAtTheSettingsZoomAndSpacesDealsByIt) {
    ASSERT_TRUE(ok);
    _Tick t;
    EXPECT_FLOAT_EQ(t.zoom, 4);  // level 5 when the setting is missing
    auto ticks = Ticks(50, 100000, 1, 10);
    ASSERT_TRUE(t.LoadTicks(ticks.data(), 50, cu));
    // Level 3 is 2 pixels a deal, so 50 deals take 100 of the 500 pixels and all are visible.
    t.zoom = TickZoomOfLevel(3);
    Lay(t, cu);
    const TickPointGeom* p = t.GetPricePoints();
    ASSERT_EQ(t.GetVisibleCount(), 50);
    // The first point stands one pixel, half the spacing, inside the left margin.
    EXPECT_EQ(p[0].x, 40 + 1);
    for (int i = 1; i < 50; ++i) ASSERT_EQ(p[i].x - p[i - 1].x, 2) << i;
    EXPECT_EQ(p[3].side, 1);
}

TEST_F(TickChart, WindowFollowsTheNewestDealLeavingATenthFree) {
    ASSERT_TRUE(ok);
    struct Case {
        int count;
        int start, end;
    };
    // 500 pixels at 1 pixel a deal: 450 deals shown.
    for (Case c : std::vector<Case>{{1000, 550, 1000}, {100, 0, 100}, {450, 0, 450}}) {
        // With 1000 deals the window starts at 1000 - 450 = 550. With 100 or exactly 450 it starts
        // at 0, never below.
        _Tick t;
        t.zoom = 1;
        auto ticks = Ticks(c.count, 100000, 1, 10);
        ASSERT_TRUE(t.LoadTicks(ticks.data(), c.count, cu));
        Lay(t, cu);
        EXPECT_EQ(t.capacity, 500);
        EXPECT_EQ(t.windowStart, c.start) << c.count;
        EXPECT_EQ(t.windowEnd, c.end) << c.count;
        EXPECT_EQ(t.GetVisibleCount(), c.end - c.start);
        EXPECT_EQ(t.followNewest, 1);
    }
    // Scrolled back, the window stays where the user put it.
    _Tick t;
    t.zoom = 1;
    auto ticks = Ticks(1000, 100000, 1, 10);
    ASSERT_TRUE(t.LoadTicks(ticks.data(), 1000, cu));
    // A start set by hand is kept, while the end of 200 is replaced: 100 + 500 = 600. Such a
    // window uses the full capacity with no tenth left free, and following is switched off.
    t.windowStart = 100;
    t.windowEnd = 200;
    Lay(t, cu);
    EXPECT_EQ(t.windowStart, 100);
    EXPECT_EQ(t.windowEnd, 600);
    EXPECT_EQ(t.followNewest, 0);
}

TEST_F(TickChart, PriceRangeIsFittedToFourToSixRowIntervals) {
    ASSERT_TRUE(ok);
    struct Case {
        std::vector<TickRecord> ticks;
        int mustShowLow, mustShowHigh;
    };
    std::vector<Case> cases;
    cases.push_back({{}, 98000, 102000});                              // an empty window: base ± 2 x scale
    cases.push_back({Ticks(20, 100500), 100500, 100500});              // one price
    // The largest factor in the pattern is 6, so the highest price is 99000 + 6 x 130 = 99780.
    cases.push_back({Ticks(200, 99000, 1, 130), 99000, 99000 + 780});  // a spread of prices
    for (const Case& c : cases) {
        _Tick t;
        // The first case loads no deals at all, which still counts as a successful load.
        ASSERT_TRUE(t.LoadTicks(c.ticks.data(), static_cast<int>(c.ticks.size()), cu));
        Lay(t, cu);
        // Rows are the lines between intervals, so five rows make four intervals.
        const int intervals = t.GetPriceRowCount() - 1;
        EXPECT_GE(intervals, 4) << c.mustShowLow;
        EXPECT_LE(intervals, 6) << c.mustShowLow;
        EXPECT_LE(t.lowestPrice, c.mustShowLow);
        EXPECT_GE(t.highestPrice, c.mustShowHigh);
        // A single price sits strictly between the top and the bottom row.
        if (c.mustShowLow == c.mustShowHigh) {
            EXPECT_LT(t.lowestPrice, c.mustShowLow);
            EXPECT_GT(t.highestPrice, c.mustShowHigh);
        }
        const AxisRow* rows = t.GetPriceRows();
        // Rows run from the top down with strictly falling prices, so no price appears twice.
        for (int i = 1; i <= intervals; ++i) EXPECT_LT(rows[i].value, rows[i - 1].value);
    }
}

TEST_F(TickChart, ReversedRangeStillEndsTheRowFitting) {
    ASSERT_TRUE(ok);
    _Tick t;
    auto ticks = Ticks(10, 100000);
    ASSERT_TRUE(t.LoadTicks(ticks.data(), 10, cu));
    Lay(t, cu);
    // The range is turned upside down after a normal build, and the price pane is then built
    // directly so that Build cannot work the range out again. Above all the call has to return;
    // five rows are the four intervals of the smallest grid.
    t.highestPrice = 90000;
    t.lowestPrice = 110000;
    t.BuildPricePane(cu, 10);
    EXPECT_GE(t.GetPriceRowCount(), 5);
}

TEST_F(TickChart, AverageLineNeedsSomeVolume) {
    ASSERT_TRUE(ok);
    _Tick t;
    // The average line has to be asked for before the build that makes it.
    t.showAverage = 1;
    auto ticks = Ticks(30, 100000, 2, 10);
    ASSERT_TRUE(t.LoadTicks(ticks.data(), 30, cu));
    Lay(t, cu);
    ASSERT_NE(t.GetAverageLine(), nullptr);
    // Equal volumes: the average of the first deals' prices.
    EXPECT_FLOAT_EQ(t.GetAverageLine()[1].value, 100005);
    EXPECT_EQ(t.AverageAt(t.GetAverageLine()[1].x), 100005);
    // With no volume there is nothing to divide by. Loading into the same object also shows that
    // the earlier line does not linger: the line is null and its value 0.
    auto still = Ticks(30, 100000, 0, 10);
    ASSERT_TRUE(t.LoadTicks(still.data(), 30, cu));
    Lay(t, cu);
    EXPECT_EQ(t.GetAverageLine(), nullptr);
    EXPECT_EQ(t.AverageAt(50), 0);
}

TEST_F(TickChart, OpenInterestOnlyWhereTheMarketHasIt) {
    ASSERT_TRUE(ok);
    auto ticks = Ticks(40, 100000, 3, 10);
    _Tick futures;
    ASSERT_TRUE(futures.LoadTicks(ticks.data(), 40, cu));
    Lay(futures, cu);
    EXPECT_NE(futures.GetVolumeRows()[0].secondValue, 0);
    const int band = futures.GetVolumeRowCount() - 1;
    // Pixels grow downward, so the line must lie at or below the first volume row and at or above
    // the last.
    EXPECT_GE(futures.GetOpenInterestLine()[0].y, futures.GetVolumeRows()[0].y1);
    EXPECT_LE(futures.GetOpenInterestLine()[0].y, futures.GetVolumeRows()[band].y1);

    STKPTR stock = Ref(kStockMarket, 0);
    // The fixture filled the quote of cu only, so the stock needs a base price of its own.
    Quote(stock).prevClose = 100000;
    _Tick shares;
    ASSERT_TRUE(shares.LoadTicks(ticks.data(), 40, stock));
    Lay(shares, stock);
    for (int i = 0; i < shares.GetVolumeRowCount(); ++i) EXPECT_EQ(shares.GetVolumeRows()[i].secondValue, 0);
    EXPECT_EQ(shares.GetOpenInterestLine()[0].y, 0);
    // The tallest bar reaches the top of the band less two pixels.
    int top = 0, bottom = 0;
    shares.GetVolumeBand(top, bottom);
    // The 3.0 is the volume given to the deals above. If the axis tops out at 3 and the band is
    // 102 high, the bar is 100 pixels tall and ends two below the top.
    EXPECT_EQ(shares.GetVolumeBars()[0].y, static_cast<int>(bottom - 3.0 * (bottom - top - 2) / shares.highestVolume));
}

// The volume axis is labelled in hands (the volume over the contract's volume unit, no decimals): its step is a
// whole number of hands, so no two rows read alike, and the top row still holds the largest deal.
TEST_F(TickChart, VolumeRowsStepByWholeHands) {
    ASSERT_TRUE(ok);
    STKPTR stock = Ref(kStockMarket, 0);
    Quote(stock).prevClose = 100000;
    struct Case {
        uint16_t unit;
        double largest;  // shares of the largest deal
        int height;
    };
    for (Case c :
         std::vector<Case>{{100, 600, 1000}, {100, 1000, 1000}, {100, 300, 700}, {10, 77, 1000}, {1, 5, 1000}}) {
        // The unit belongs to the contract and not to the chart, so it is set before each build
        // and put back to 1 after the loop.
        GetNameItem(stock)->volumeUnit = c.unit;
        auto ticks = Ticks(40, 100000, c.largest / 2, 10);
        // One deal holds the largest volume and the others half of it. 77 shares at 10 a hand are
        // 7.7 hands, a largest deal between two whole hands.
        ticks[7].volume = c.largest;
        _Tick t;
        ASSERT_TRUE(t.LoadTicks(ticks.data(), 40, stock));
        Lay(t, stock, 580, c.height);
        const int count = t.GetVolumeRowCount();
        ASSERT_GT(count, 3) << c.largest;
        std::vector<std::string> labels;
        // The last row is left out of the comparison.
        for (int i = 0; i + 1 < count; ++i) {
            char text[48];
            // The label is rounded to whole hands, so rows at 1.6 and 2.1 hands would both read 2.
            snprintf(text, sizeof text, "%-.0f", t.GetVolumeRows()[i].value / c.unit);
            for (const std::string& seen : labels) EXPECT_NE(seen, text) << c.unit << " " << c.largest << " row " << i;
            labels.push_back(text);
        }
        EXPECT_GE(t.GetVolumeRows()[0].value, c.largest) << c.unit << " " << c.largest;
    }
    GetNameItem(stock)->volumeUnit = 1;
}

// The open-interest labels are in hands as well: an open interest that has not come yet (0) or stands still gives
// each labelled row a number of its own, on half the rows or on all of them.
TEST_F(TickChart, OpenInterestRowsStepByWholeHands) {
    ASSERT_TRUE(ok);
    GetNameItem(cu)->volumeUnit = 5;
    for (uint32_t interest : {0u, 5000u}) {
        for (uint32_t property : {0u, kPropertyFullOpenInterestAxis}) {
            auto ticks = Ticks(20, 100000, 5, 10);
            // Overwrites the varying open interest of the helper, so the range has no spread of
            // its own to take steps from.
            for (TickRecord& tick : ticks) tick.openInterest = interest;
            _Tick t;
            ASSERT_TRUE(t.LoadTicks(ticks.data(), 20, cu));
            // Laid out by hand because the helper passes a property of 0 to Build.
            t.SetRect({0, 0, 580, 800}, 40, 40, 8, 16);
            ASSERT_TRUE(t.Build(cu, property));
            const int count = t.GetVolumeRowCount();
            ASSERT_GT(count, 3);
            // With 9 rows, the full axis compares rows 0 to 8 and the half axis rows 0 to 4.
            const int labelled = property ? count - 1 : (count - 1) / 2;
            std::vector<std::string> labels;
            for (int i = 0; i <= labelled; ++i) {
                // The divisor 5 is the volume unit set at the top of the test, and the two must
                // change together.
                const std::string text = std::to_string(t.GetVolumeRows()[i].secondValue / 5);
                for (const std::string& seen : labels)
                    EXPECT_NE(seen, text) << interest << " " << property << " row " << i;
                labels.push_back(text);
            }
        }
    }
}

TEST_F(TickChart, CursorWalksTheShownDealsAndStopsAtTheEnds) {
    ASSERT_TRUE(ok);
    _Tick t;
    t.zoom = 2;
    auto ticks = Ticks(20, 100000, 1, 10);
    ASSERT_TRUE(t.LoadTicks(ticks.data(), 20, cu));
    Lay(t, cu);
    const TickPointGeom* p = t.GetPricePoints();
    EXPECT_EQ(t.SetCursorAt(p[5].x), &t.GetTicks()[5]);
    // At 2 pixels a deal, one pixel to the right is halfway between two deals, and the later one
    // is chosen.
    EXPECT_EQ(t.SetCursorAt(p[5].x + 1), &t.GetTicks()[6]);
    EXPECT_EQ(t.SetCursorAt(-3), nullptr);
    int x = 0, y = 0;
    t.SetCursorAt(p[19].x);
    // Stepping past the last deal stays on it and still returns its position, so the caller can go
    // on drawing the cursor.
    EXPECT_EQ(t.CursorNext(x, y), &t.GetTicks()[19]);
    EXPECT_EQ(x, p[19].x);
    EXPECT_EQ(y, p[19].y);
    t.SetCursorAt(p[0].x);
    EXPECT_EQ(t.CursorPrev(x, y), &t.GetTicks()[0]);
    // The cursor stands on the first deal, whose price is 100000.
    EXPECT_EQ(t.YToPrice(0, true), 100000);
    // One pixel above the top row there is no price, which is reported as -1.
    EXPECT_EQ(t.YToPrice(t.GetPriceRows()[0].y1 - 1, false), -1);
}

TEST_F(TickChart, RefusedBufferShowsTheMemoryMessage) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    _Tick t;
    auto ticks = Ticks(10, 100000);
    {
        // The fault lasts only for this block, so the layout further down can allocate again.
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(t.LoadTicks(ticks.data(), 10, cu));
    }
    EXPECT_EQ(t.GetTickCount(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，图形无法显示。");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    // After the refused load the chart can still be built, as an empty one.
    Lay(t, cu);
    EXPECT_EQ(t.GetVisibleCount(), 0);
}

}  // namespace
