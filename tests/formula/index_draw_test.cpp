/*
 * Draws small charts into memory and checks the colours at computed places, so drawing rules are
 * pinned pixel by pixel. A test gives a Chart its bars, gets an index either by compiling a
 * formula or by attaching hand-made values through HandLine, calls Draw, then reads the result
 * with At, Count or CountNot. The places come from Left, Right, Centre and Y, so pane, bar width
 * and value range have to be set before drawing. KLineMode and AntiAlias are globals outside the
 * chart, and the tests about them set them anew for each case.
 */
#include "formula/index_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "core/guarded_heap.h"
#include "formula/paint_support.h"
#include "tests/formula/draw_fixture.h"
#include "tests/shared/index_fixture.h"

using namespace drawtest;

namespace {

const RECT kPane{0, 0, 400, 217};  // plot height 200: with the range 0..100, two pixels per unit

// A drawn line of hand-made values over the chart's bars.
CVxIndexVariable* HandLine(CVxIndex& index, Chart& chart, uint8_t kind, const std::vector<double>& values,
                           uint32_t thickness = 1, COLORREF colour = 0xFFFFFF) {
    CVxIndexVariable* v = vxtest::AddLine(index, kind, nullptr);
    // The values are copied into their own block, so callers can pass temporaries or brace lists.
    v->series = GuardedAlloc(values.size() * sizeof(double));
    std::copy(values.begin(), values.end(), static_cast<double*>(v->series));
    v->thickness = thickness;
    v->colour = colour;
    // No Compile runs for a hand-made line, so the contract and the number of computed values are
    // filled in here. The index points into the chart, which therefore has to outlive its use.
    index.contract = &chart.contract;
    index.computedCount = static_cast<uint32_t>(values.size());
    return v;
}

// A pixel that is neither the pure line colour nor the background can only come from mixing the
// two, provided nothing else is drawn where it is probed.
bool IsBlend(COLORREF c, COLORREF line) {
    return c != line && c != kBackground;
}

}  // namespace

TEST(IndexDraw, CandleBodiesWicksAndLevelBars) {
    struct Case {
        const char* name;
        Ohlc bar;
        const char* formula;
        int kLineMode;
        double width;
        uint8_t reverse;
        double atValue;  // the probed row
        int dx;          // the probed column from the bar's left edge (-1: the wick's column)
        COLORREF colour;
    };
    // The usual body runs from 20 to 30, so a probe at 25 falls inside it, 35 and 15 fall on the
    // wicks, and 45 lies past the high of 40. Column 0 is the body's edge and column 2 its inside,
    // which is how a frame is told from a filled body. FF00FF reads the same in either byte order,
    // so that case does not depend on it.
    const std::vector<Case> cases = {
        {"rising body filled", {20, 40, 10, 30}, "K:C,KSTICK;", 0, 6, 0, 25, 2, kRising},
        {"rising body framed with KLineMode", {20, 40, 10, 30}, "K:C,KSTICK;", 1, 6, 0, 25, 2, kBackground},
        {"rising frame edge with KLineMode", {20, 40, 10, 30}, "K:C,KSTICK;", 1, 6, 0, 25, 0, kRising},
        {"falling body stays filled with KLineMode", {30, 40, 10, 20}, "K:C,KSTICK;", 1, 6, 0, 25, 2, kFalling},
        {"upper wick", {20, 40, 10, 30}, "K:C,KSTICK;", 0, 6, 0, 35, -1, kRising},
        {"lower wick", {30, 40, 10, 20}, "K:C,KSTICK;", 0, 6, 0, 15, -1, kFalling},
        {"nothing past the high", {20, 40, 10, 30}, "K:C,KSTICK;", 0, 6, 0, 45, -1, kBackground},
        {"level bar in the inverted background", {25, 40, 10, 25}, "K:C,KSTICK;", 0, 6, 0, 25, 2, 0xFFFFFF},
        {"level bar in the line's colour", {25, 40, 10, 25}, "K:C,KSTICK,COLORFF00FF;", 0, 6, 0, 25, 2, 0xFF00FF},
        {"level bar without width: one pixel in colour 2", {25, 25, 25, 25}, "K:C,KSTICK;", 0, 0, 0, 25, 0, kRising},
        {"reversed pane: the high's wick below the body", {20, 40, 10, 30}, "K:C,KSTICK;", 0, 6, 1, 37, -1, kRising},
        {"reversed pane: the low's wick above the body", {20, 40, 10, 30}, "K:C,KSTICK;", 0, 6, 1, 12, -1, kRising},
    };
    for (const Case& c : cases) {
        Chart chart(400, 240, kPane);
        // Set for every case, 0 included, so that no case inherits the mode of the one before.
        KLineMode = c.kLineMode;
        chart.width = c.width;
        chart.reverse = c.reverse;
        // The bar sits in the middle, away from its own high and low marks.
        std::vector<Ohlc> rows(21, Ohlc{50, 50, 50, 50});
        rows[10] = c.bar;
        // Bar 0 spans 5 to 95, wider than any probed bar, so it draws the high and low marks to
        // itself.
        rows[0] = {50, 95, 5, 50};
        chart.SetBars(MakeOhlcBars(rows));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula)) << c.name;
        chart.Draw(index);
        const int left = chart.Left(10), mid = (left + chart.Right(10)) / 2;
        // The wick is one column in the middle of the bar, hence the halved sum of both edges for
        // -1; other offsets count from the left edge.
        const int x = c.dx < 0 ? mid : left + c.dx;
        EXPECT_EQ(chart.At(x, chart.Y(c.atValue)), c.colour) << c.name;
    }
}

TEST(IndexDraw, TowerBlocksFramedOnlyWhenRising) {
    struct Case {
        Ohlc bar;
        int kLineMode;
        int dx;
        COLORREF colour;
    };
    // With open and close at the extremes the block spans 20 to 60, and the probe at 40 is halfway
    // up. In mode 1 the rising block is hollow at column 2 but coloured at column 0, while the
    // falling one stays filled.
    for (Case c : std::vector<Case>{{{20, 60, 20, 60}, 0, 2, kRising},
                                    {{20, 60, 20, 60}, 1, 2, kBackground},
                                    {{20, 60, 20, 60}, 1, 0, kRising},
                                    {{60, 60, 20, 20}, 1, 2, kFalling}}) {
        Chart chart(400, 240, kPane);
        KLineMode = c.kLineMode;
        chart.SetBars(MakeOhlcBars({c.bar}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, "T:C,TOWERSTICK;"));
        chart.Draw(index);
        EXPECT_EQ(chart.At(chart.Left(0) + c.dx, chart.Y(40)), c.colour) << c.kLineMode << " " << c.dx;
    }
}

TEST(IndexDraw, HighMarkPointsAtTheLeftmostHighestBar) {
    Chart chart(400, 240, kPane);
    std::vector<Ohlc> rows(30, Ohlc{50, 60, 40, 55});
    // Bars 12 and 20 tie at 90, so the result shows which one wins; bar 15 alone has the low of 5.
    rows[12] = {50, 90, 40, 55};
    rows[20] = {50, 90, 40, 55};
    rows[15] = {50, 60, 5, 55};
    chart.SetBars(MakeOhlcBars(rows));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "K:C,KSTICK;"));
    chart.Draw(index);
    const int yH = chart.Y(90);
    const int mid = (chart.Left(12) + chart.Right(12)) / 2;
    struct Pixel {
        int x, y;
    };
    // The arrow points right at the bar: its tip is one pixel left of the middle, its wings open
    // by one row per column up to two rows at mid - 3, and its shaft runs on to mid - 11. The two
    // checks after the loop bound the shaft's length and the wings' height.
    for (Pixel p : std::vector<Pixel>{{mid - 1, yH},
                                      {mid - 2, yH - 1},
                                      {mid - 2, yH + 1},
                                      {mid - 3, yH - 2},
                                      {mid - 3, yH + 2},
                                      {mid - 4, yH},
                                      {mid - 11, yH}})
        EXPECT_EQ(chart.At(p.x, p.y), kMarkArrow) << p.x - mid << "," << p.y - yH;
    EXPECT_NE(chart.At(mid - 12, yH), kMarkArrow);
    EXPECT_NE(chart.At(mid - 3, yH - 3), kMarkArrow);
    // The second bar with the same high gets no arrow.
    const int mid20 = (chart.Left(20) + chart.Right(20)) / 2;
    EXPECT_NE(chart.At(mid20 - 1, yH), kMarkArrow);
    // The text lies left of the shaft.
    EXPECT_GT(chart.CountNot(kBackground, RECT{0, yH - 8, mid - 12, yH + 8}), 0);
    // The low mark sits at the lowest bar's low.
    const int yL = chart.Y(5);
    const int mid15 = (chart.Left(15) + chart.Right(15)) / 2;
    EXPECT_EQ(chart.At(mid15 - 1, yL), kMarkArrow);
}

TEST(IndexDraw, HighMarkFlipsRightNearThePaneEdgeAndIsLeftOutWithAColour) {
    // The second formula differs only by its colour, so one body tests both the flipped mark and
    // its absence.
    for (const char* formula : {"K:C,KSTICK;", "K:C,KSTICK,COLORRED;"}) {
        Chart chart(400, 240, kPane);
        std::vector<Ohlc> rows(10, Ohlc{50, 60, 40, 55});
        // The highest bar is the first, with no room for a text on its left, so the arrow is
        // expected mirrored: the same offsets, but to the right of the middle.
        rows[0] = {50, 90, 40, 55};
        chart.SetBars(MakeOhlcBars(rows));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, formula));
        chart.Draw(index);
        const int yH = chart.Y(90);
        const int mid = (chart.Left(0) + chart.Right(0)) / 2;
        const bool marked = std::string(formula).find("COLOR") == std::string::npos;
        // Comparing the match with marked demands the arrow pixels for the plain formula and
        // forbids the same pixels for the coloured one.
        for (int dx : {1, 2, 3, 4, 11}) EXPECT_EQ(chart.At(mid + dx, yH) == kMarkArrow, marked) << formula << " " << dx;
        EXPECT_EQ(chart.At(mid + 3, yH + 2) == kMarkArrow, marked) << formula;
    }
}

TEST(IndexDraw, VolumeSticksFollowTheirBarNotTheSign) {
    struct Case {
        const char* formula;
        double min, max;
        Ohlc bar;
        double probe;  // a value inside the stick
        COLORREF colour;
    };
    // The fifth number of a bar is its volume. In the last case 0-VOL gives -50 in a range of -100
    // to -10, so the stick runs from the top at -10 down to -50: -20 lies inside it and -60 below
    // its end.
    for (const Case& c : std::vector<Case>{
             {"V:VOL,VOLSTICK;", 0, 100, {30, 40, 10, 20, 50}, 25, kFalling},
             {"V:VOL,VOLSTICK;", 0, 100, {20, 40, 10, 30, 50}, 25, kRising},
             // A wholly negative range: the foot is the range's top, a rising bar still in the rising colour.
             {"V:0-VOL,VOLSTICK;", -100, -10, {20, 40, 10, 30, 50}, -20, kRising},
         }) {
        Chart chart(400, 240, kPane);
        chart.min = c.min;
        chart.max = c.max;
        chart.SetBars(MakeOhlcBars({c.bar, c.bar}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula)) << c.formula;
        chart.Draw(index);
        const int x = chart.Left(1) + 2;
        EXPECT_EQ(chart.At(x, chart.Y(c.probe)), c.colour) << c.formula;
        if (c.max < 0) {
            // The first 17 rows of a pane lie above the plot, so top + 17 is the row of the
            // range's maximum.
            EXPECT_EQ(chart.At(x, kPane.top + 17), c.colour) << "the stick hangs from the top";
            EXPECT_EQ(chart.At(x, chart.Y(-60)), kBackground) << "and ends at its value";
        }
    }
}

TEST(IndexDraw, LineBreaksAtMissingBarsAndRestartsWithOnePixel) {
    Chart chart(400, 240, kPane);
    std::vector<Ohlc> rows(9, Ohlc{50, 50, 50, 50});
    chart.SetBars(MakeOhlcBars(rows));
    // Bars 3 to 8 move one time step on while the axis gets ten slots, so slot 3 has no bar and
    // slot 4 shows bar 3. The axis is changed after SetBars because it then has one slot more than
    // there are bars.
    for (size_t i = 3; i < chart.bars.size(); ++i) chart.bars[i].time += 1;  // the overlay has no bar at time 4
    chart.times.resize(10);
    for (uint32_t i = 0; i < 10; ++i) chart.times[i] = i + 1;
    chart.visible = 10;
    CVxIndex index;
    // One value per bar, not per slot: nine values for ten slots. A constant 50 keeps the line in
    // one row, where a gap is easy to probe.
    HandLine(index, chart, kLinePlain, std::vector<double>(9, 50));
    chart.Draw(index);
    const int y = chart.Y(50);
    // The column before a centre is reached only by the segment from the previous bar, so it
    // proves a join and not just a single dot.
    EXPECT_EQ(chart.At(chart.Centre(2) - 1, y), 0xFFFFFFu) << "joined up to the missing bar";
    EXPECT_EQ(chart.At(chart.Centre(3), y), kBackground) << "nothing across the missing bar";
    EXPECT_EQ(chart.At(chart.Centre(3) + 2, y), kBackground);
    EXPECT_EQ(chart.At(chart.Centre(4), y), 0xFFFFFFu) << "the new run starts with a pixel";
    EXPECT_EQ(chart.At(chart.Centre(4) + 1, y), 0xFFFFFFu);
}

TEST(IndexDraw, ValuesThatAreNotFiniteEndARunAndDrawNoStick) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The kinds cover joined lines, dots and both sorts of stick, since each must skip such values
    // itself.
    for (uint8_t kind : {kLinePlain, kLineColorStick, kLineCircleDot, kLineVolStick}) {
        Chart chart(400, 240, kPane);
        chart.SetBars(MakeOhlcBars(std::vector<Ohlc>(6, Ohlc{50, 50, 50, 50})));
        CVxIndex index;
        HandLine(index, chart, kind, {40, 40, nan, inf, 40, 40});
        // Selecting the line brings in its markers, so the column check also covers a marker
        // placed at a bar without a usable value.
        index.selected = 1;
        chart.Draw(index);
        for (uint32_t i : {2u, 3u}) {
            // Three columns round the bar's centre over the full pane height: a coordinate made
            // from NaN or infinity could land in any row.
            const RECT column{chart.Centre(i) - 1, kPane.top, chart.Centre(i) + 2, kPane.bottom + 1};
            EXPECT_EQ(chart.CountNot(kBackground, column), 0) << int(kind) << " bar " << i;
        }
    }
}

TEST(IndexDraw, ThinLinesAreAntialiasedOnlyWhenTheChartAndTheCallerAllow) {
    struct Case {
        int antiAlias;
        bool allowed;
        uint32_t thickness;
        bool blended;
    };
    // Each of the last three cases changes one condition of the first, so any one of them alone
    // has to switch the blending off.
    for (Case c :
         std::vector<Case>{{1, true, 1, true}, {1, false, 1, false}, {0, true, 1, false}, {1, true, 2, false}}) {
        Chart chart(400, 240, kPane);
        AntiAlias = c.antiAlias;
        chart.SetBars(MakeOhlcBars(std::vector<Ohlc>(4, Ohlc{50, 50, 50, 50})));
        CVxIndex index;
        // The values differ from bar to bar, making every segment slanted; a level line would have
        // no partly covered pixels to blend.
        HandLine(index, chart, kLinePlain, {10, 23, 71, 40}, c.thickness);
        chart.Draw(index, nullptr, 0, nullptr, 0, 0, false, c.allowed);
        int blends = 0;
        for (int y = kPane.top; y < kPane.bottom; ++y)
            for (int x = 0; x < 40; ++x) blends += IsBlend(chart.At(x, y), 0xFFFFFF);
        EXPECT_EQ(blends > 0, c.blended) << c.antiAlias << c.allowed << c.thickness;
    }
}

TEST(IndexDraw, ThicknessZeroDrawsNoLineButTheHistogramStill) {
    Chart chart(400, 317, RECT{0, 0, 400, 300});  // plot height 283: 18 bands
    chart.min = 0;
    chart.max = 180;  // bands of 10
    std::vector<Ohlc> rows(4, Ohlc{50, 50, 50, 50, 0});
    rows[0].volume = 100;  // at a band's upper bound: counted in the band above
    rows[1].volume = 50;
    chart.SetBars(MakeOhlcBars(rows));
    CVxIndex index;
    // Values 10 and 5 go to bands 1 and 0 with volumes 100 and 50. The remaining 5 and the 200
    // above the range have no volume, so they add nothing to the widths.
    HandLine(index, chart, kLineSslInternal, {10, 5, 5, 200}, 0);
    chart.Draw(index);
    // A weight of 72 out of 255 with 127 added for rounding: 0x60 gives (96 * 72 + 127) / 255 = 27
    // and 0xA0 gives 45. The sum has no background term, as over black.
    const COLORREF blended = RGB((0x00 * 72 + 127) / 255, (0x60 * 72 + 127) / 255, (0xA0 * 72 + 127) / 255);
    // 18 bands of 15 rows fill 270 of the 283 plot rows; half of the remaining 13 is the 6 above
    // them. Bands count from the bottom, so band 1 starts at row 263 and is probed at 267, band 0
    // at 282.
    const int band1Row = 17 + 6 + (18 - 1 - 1) * 15 + 4, band0Row = 17 + 6 + (18 - 1 - 0) * 15 + 4;
    EXPECT_EQ(chart.At(5, band1Row), blended) << "the fullest band spans the pane";
    EXPECT_EQ(chart.At(5, band0Row), kBackground) << "half the volume, half the width";
    // The half-width bar is blank at column 5 but present at 395, so the bars grow from the right
    // edge.
    EXPECT_EQ(chart.At(395, band0Row), blended);
    EXPECT_EQ(chart.At(5, band1Row - 6), kBackground) << "bars are 10 rows high";
    // No line pixel anywhere: thickness 0 leaves the line out.
    EXPECT_EQ(chart.Count(0xFFFFFF, RECT{0, 0, 400, 317}), 0);
}

TEST(IndexDraw, SelectionMarkersKeep70PixelsApartAndUndoThemselves) {
    Chart plain(400, 240, kPane), selected(400, 240, kPane);
    CVxIndex a, b;
    for (Chart* c : {&plain, &selected}) c->SetBars(MakeOhlcBars(std::vector<Ohlc>(40, Ohlc{50, 50, 50, 50})));
    HandLine(a, plain, kLinePlain, std::vector<double>(40, 50));
    HandLine(b, selected, kLinePlain, std::vector<double>(40, 50));
    b.selected = 1;
    // Both charts hold the same bars and line, so any pixel that differs between them belongs to a
    // selection marker.
    plain.Draw(a);
    selected.Draw(b);
    std::set<int> columns;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 240; ++y)
            if (plain.At(x, y) != selected.At(x, y)) columns.insert(x);
    std::vector<int> centres;
    // A column whose left neighbour is unchanged starts a marker. Markers are five columns wide,
    // so the centre is two further on.
    for (int x : columns)
        if (!columns.count(x - 1)) centres.push_back(x + 2);
    // With fewer than two markers the spacing loop would check nothing.
    ASSERT_GE(centres.size(), 2u);
    EXPECT_EQ(centres.front(), selected.Centre(0));
    for (size_t k = 1; k < centres.size(); ++k) {
        EXPECT_GE(centres[k] - centres[k - 1], 70);
        EXPECT_LT(centres[k] - centres[k - 1], 78) << "the first bar at least 70 pixels on";
    }
    // A marker drawn twice puts the pixels back bit for bit.
    const std::vector<BYTE> before = selected.Snapshot();
    InvertPixels(selected.dib, 100, 100, 105, 105);
    // Without this check the round trip would also pass if InvertPixels did nothing.
    EXPECT_NE(selected.Snapshot(), before);
    InvertPixels(selected.dib, 100, 100, 105, 105);
    EXPECT_EQ(selected.Snapshot(), before);
}

TEST(IndexDraw, PriceLineOnlyInsideTheRange) {
    for (double last : {50.0, 150.0}) {
        Chart chart(400, 240, kPane);
        chart.SetBars(MakeOhlcBars(std::vector<Ohlc>(4, Ohlc{50, 50, 50, 50})));
        CVxIndex index;
        // The line itself stays at 10, away from the price row at 50, so it cannot cover the
        // pixels probed.
        HandLine(index, chart, kLinePlain, std::vector<double>(4, 10));
        chart.Draw(index, nullptr, 0, nullptr, 0, last, true);
        const int row = last <= 100 ? chart.Y(last) : kPane.top + 17;
        EXPECT_EQ(chart.Count(kPriceLine, RECT{0, 0, 400, 240}) > 0, last <= 100);
        if (last <= 100) {
            // The price line leaves one column free at each side of the pane.
            EXPECT_EQ(chart.At(kPane.left + 1, row), kPriceLine);
            EXPECT_EQ(chart.At(kPane.left, row), kBackground);
            EXPECT_EQ(chart.At(kPane.right - 1, row), kBackground);
        }
    }
}

TEST(IndexDraw, NothingWithoutPlotHeightOrRange) {
    struct Case {
        RECT pane;
        double min, max;
    };
    // A 17-row pane has no plot row left, equal bounds give a range of zero to divide by, and a
    // NaN bound fails every ordered comparison, so each case needs its own way out.
    for (Case c : std::vector<Case>{{{0, 0, 400, 17}, 0, 100}, {kPane, 50, 50}, {kPane, 0, std::nan("")}}) {
        Chart chart(400, 240, c.pane);
        chart.min = c.min;
        chart.max = c.max;
        chart.SetBars(MakeOhlcBars(std::vector<Ohlc>(4, Ohlc{50, 60, 40, 50})));
        CVxIndex index;
        // A candle, a plain line and a stick together, so none of the three drawing paths may
        // leave a pixel.
        ASSERT_TRUE(chart.Compile(index, "K:C,KSTICK;A:C;V:VOL,VOLSTICK;"));
        chart.Draw(index);
        EXPECT_EQ(chart.CountNot(kBackground, RECT{0, 0, 400, 240}), 0);
    }
}
