/*
 * Checks the vertical range worked out for an indicator in a chart pane and the test of whether a
 * point hits what is drawn there. A test fills an indicator with lines or drawing statements, lets
 * Pane::Computed mark it as calculated, and then asks for the range or a hit. Computed has to come
 * before either question, because an indicator without a computed count has nothing to scale. Pane
 * holds the geometry, bars and times shared by both calls, so a test changes its fields to scroll,
 * resize or turn the axis over. The last test goes through the real compiler and calculation
 * instead.
 */
#include "formula/index_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/guarded_heap.h"
#include "formula/chart_geometry.h"
#include "formula/formula_compiler.h"
#include "formula/index_calc.h"
#include "formula/index_draw_eval.h"
#include "tests/shared/index_fixture.h"

using namespace vxtest;

namespace {

// A chart of n bars stamped 1..n whose indicators were computed over those same bars.
struct Pane {
    // Everything is in view at first. Tests narrow the view through first and visible.
    explicit Pane(size_t n) : bars(MakeBars(std::vector<double>(n, 1.0))), times(n) {
        for (size_t i = 0; i < n; ++i) times[i] = static_cast<uint32_t>(i + 1);
        visible = static_cast<uint32_t>(n);
    }
    // Sets by hand what a calculation would leave behind. The count must match the bars, since the
    // series are read by bar position.
    void Computed(CVxIndex& index) {
        index.contract = &contract;
        index.computedCount = static_cast<uint32_t>(bars.size());
    }
    // withChain set to false leaves out the indicators linked through next.
    bool Range(CVxIndex& index, double& lo, double& hi, bool withChain = true) {
        return CalcIndexRange(&index, rect, first, visible, times.data(), static_cast<uint32_t>(times.size()),
                              bars.data(), static_cast<uint32_t>(bars.size()), &lo, &hi, reverse, withChain);
    }
    // The 10 and 2 are the bar width and the gap: bar 0 covers x 2 to 12 with its centre at 7, and
    // the next centres follow every 12 pixels.
    bool Hit(CVxIndex& index, POINT p, double lo, double hi) {
        return HitTestIndex(&index, p, rect, first, visible, times.data(), static_cast<uint32_t>(times.size()),
                            bars.data(), static_cast<uint32_t>(bars.size()), 10, 2, lo, hi, reverse);
    }
    NAMEITEM contract = MakeContract();
    std::vector<BarRecord> bars;
    std::vector<uint32_t> times;
    // The plot takes the lower 200 of the 217 pixels. On a 0..100 range a value v lies at y = 217
    // - 2v, so 50 is at 117, 80 at 57 and 20 at 177.
    RECT rect{0, 0, 200, 217};  // plot height 200
    uint32_t first = 0, visible = 0;
    uint8_t reverse = 0;
};

// The series block is exactly as long as the values given, so pass one value per bar of the pane.
CVxIndexVariable* Line(CVxIndex& index, uint8_t kind, const std::vector<double>& values,
                       uint32_t flags = kVariableDrawn) {
    CVxIndexVariable* v = AddLine(index, kind, nullptr, flags);
    v->series = GuardedAlloc(values.size() * sizeof(double));
    std::copy(values.begin(), values.end(), static_cast<double*>(v->series));
    return v;
}

std::pair<double, double> RangeOf(Pane& pane, CVxIndex& index) {
    // Starts from -1 so that a result the call failed to write does not look like a real range.
    double lo = -1, hi = -1;
    EXPECT_TRUE(pane.Range(index, lo, hi));
    return {lo, hi};
}

using Span = std::pair<double, double>;

}  // namespace

TEST(CalcIndexRange, SticksBringTheirFootOnlyWhenTheyComeFirst) {
    Pane pane(3);
    CVxIndex sticks;
    Line(sticks, kLineVolStick, {5, 9, 7});
    pane.Computed(sticks);
    EXPECT_EQ(RangeOf(pane, sticks), Span(0, 9));

    CVxIndex lineFirst;
    // The plain line comes first, so the sticks add their values but not their foot: the bottom is
    // 3, not 0.
    Line(lineFirst, kLinePlain, {3, 4, 3.5});
    Line(lineFirst, kLineVolStick, {5, 9, 7});
    pane.Computed(lineFirst);
    EXPECT_EQ(RangeOf(pane, lineFirst), Span(3, 9));
}

TEST(CalcIndexRange, WhatCountsByLineKind) {
    Pane pane(2);
    CVxIndex index;
    Line(index, kLinePlain, {10, 20});
    Line(index, kLinePlain, {-50, 500})->thickness = 0;  // not drawn: no room made for it
    Line(index, kLineCircleDot, {1000, 1000}, 0);        // not an output line
    Line(index, kLineColorStick, {15, 25});              // drawn whatever its thickness
    // The fourth variable, the colour stick, gets thickness 0 and still supplies the upper end,
    // 25.
    index.variables->next->next->next->thickness = 0;
    Line(index, kLinePlain, {12, 12}, kVariableDrawn | kVariableSchemeColour);  // background colour counts
    CVxIndexVariable* figure = AddLine(index, kLinePointFigure, nullptr);
    // Left unfilled on purpose of the check: this kind gives nothing to the range, so its contents
    // do not matter.
    figure->series = GuardedAlloc(2 * 16);
    pane.Computed(index);
    EXPECT_EQ(RangeOf(pane, index), Span(10, 25));

    // Candles count their high and low in prices; values that are not numbers count for nothing.
    CVxIndex candles;
    CVxIndexVariable* k = AddLine(candles, kLineKStick, nullptr);
    k->series = GuardedAlloc(2 * sizeof(BarRecord));
    auto* b = static_cast<BarRecord*>(k->series);
    // Bar prices are in thousandths, so 6500 and 9000 become 6.5 and 9.
    b[0].high = 8000, b[0].low = 6500, b[1].high = 9000, b[1].low = 7000;
    Line(candles, kLinePlain, {std::nan(""), std::numeric_limits<double>::infinity()});
    pane.Computed(candles);
    EXPECT_EQ(RangeOf(pane, candles), Span(6.5, 9));
}

TEST(CalcIndexRange, TowerBlocksGiveTheirOuterPrices) {
    Pane pane(2);
    CVxIndex index;
    CVxIndexVariable* tower = AddLine(index, kLineTowerStick, nullptr);
    tower->series = GuardedAlloc(2 * sizeof(TowerRecord));
    auto* r = static_cast<TowerRecord*>(tower->series);
    r[0] = {1, 12000, 10000, 99999, -99999};  // rising only: the falling pair is stale and ignored
    // Both pairs apply here, so the falling block's 9000 sets the bottom at 9 and the rising
    // block's 12000 the top at 12.
    r[1] = {3, 12000, 11000, 9000, 11000};
    pane.Computed(index);
    EXPECT_EQ(RangeOf(pane, index), Span(9, 12));
}

TEST(CalcIndexRange, ReferenceLinesWidenTheRange) {
    struct Case {
        double line;
        Span range;
    };
    // The line itself spans 20 to 60: a reference at 80 lifts the top, 5 lowers the bottom, and 50
    // lies inside and changes nothing.
    for (auto c : std::vector<Case>{{80, {20, 80}}, {50, {20, 60}}, {5, {5, 60}}}) {
        Pane pane(2);
        CVxIndex index;
        Line(index, kLinePlain, {20, 60});
        index.AddRefLine(c.line, 0);
        pane.Computed(index);
        EXPECT_EQ(RangeOf(pane, index), c.range) << c.line;
    }
}

TEST(CalcIndexRange, FlatRangesOpenUpByTheValuesDigits) {
    struct Case {
        double value;
        Span range;
    };
    // The bottom stays at the value and the top moves up, by 1 for the values below 10 and by 1000
    // for 5000 and 12000. A range of zero height could not be scaled.
    for (auto c : std::vector<Case>{
             {3.25, {3.25, 4.25}}, {12000, {12000, 13000}}, {5000, {5000, 6000}}, {0.5, {0.5, 1.5}}, {0, {0, 1}}}) {
        Pane pane(2);
        CVxIndex index;
        Line(index, kLinePlain, {c.value, c.value});
        pane.Computed(index);
        EXPECT_EQ(RangeOf(pane, index), c.range) << c.value;
    }
    // A plain overlay shares the main chart's axis and stays flat.
    Pane pane(2);
    CVxIndex overlay;
    overlay.flags = 1;
    Line(overlay, kLinePlain, {7, 7});
    pane.Computed(overlay);
    EXPECT_EQ(RangeOf(pane, overlay), Span(7, 7));
}

TEST(CalcIndexRange, ChainedIndicatorsJoinUnlessTheyHaveTheirOwnAxis) {
    Pane pane(2);
    CVxIndex head;
    Line(head, kLinePlain, {10, 20});
    pane.Computed(head);
    auto* relative = new CVxIndex;
    relative->flags = 1 | kIndexOwnAxis;
    Line(*relative, kLinePlain, {-500, 500});
    pane.Computed(*relative);
    head.next = relative;
    EXPECT_EQ(RangeOf(pane, head), Span(10, 20));

    auto* plain = new CVxIndex;
    Line(*plain, kLinePlain, {5, 30});
    pane.Computed(*plain);
    // Hung behind the overlay that is skipped, to show that the walk goes on past it: 5..30 joins
    // the head's 10..20.
    relative->next = plain;
    EXPECT_EQ(RangeOf(pane, head), Span(5, 30));
    double lo, hi;
    ASSERT_TRUE(pane.Range(head, lo, hi, false));
    EXPECT_EQ(Span(lo, hi), Span(10, 20));
}

TEST(CalcIndexRange, RelativeOverlayKeepsPixelMargins) {
    Pane pane(2);
    pane.rect = {0, 0, 100, 100};
    CVxIndex overlay;
    overlay.flags = 1 | kIndexOwnAxis;
    // The margins take 0.07 + 0.14 = 0.21 of the height, leaving 0.79 for the values. A span of 79
    // therefore means 100 units for the whole pane, with 7 above and 14 below.
    Line(overlay, kLinePlain, {0, 79});
    pane.Computed(overlay);
    // 0.02 and 0.03 of 100 pixels are less than 7 and 14: the margins become 0.07 and 0.14.
    auto [lo, hi] = RangeOf(pane, overlay);
    EXPECT_NEAR(hi, 79 + 0.07 * 100, 1e-9);
    EXPECT_NEAR(lo, -0.14 * 100, 1e-9);
    // Turning the axis over swaps the margins, so the larger one now lies beyond the high values.
    pane.reverse = 1;
    std::tie(lo, hi) = RangeOf(pane, overlay);
    EXPECT_NEAR(hi, 79 + 0.14 * 100, 1e-9);
    EXPECT_NEAR(lo, -0.07 * 100, 1e-9);
}

TEST(CalcIndexRange, DrawingStatementsCountWhereTheyApply) {
    Pane pane(4);
    CVxIndex index;
    pane.Computed(index);
    // Bit i of the mask says whether the statement applies at bar i, so one byte is enough for the
    // four bars.
    auto sized = [](CVxIndexDraw* d, std::vector<std::vector<double>> series, uint8_t mask) {
        d->mask = static_cast<uint8_t*>(GuardedAlloc(1));
        d->mask[0] = mask;
        for (size_t k = 0; k < series.size(); ++k) {
            d->series[k] = static_cast<double*>(GuardedAlloc(4 * sizeof(double)));
            std::copy(series[k].begin(), series[k].end(), d->series[k]);
        }
        return d;
    };
    auto* text = new CVxIndexDraw;
    text->kind = kDrawText;
    // Mask 0x6 selects bars 1 and 2, so 5 and 6 count and the two 100s do not.
    sized(text, {{100, 5, 6, 100}}, 0x6);
    auto* fill = new CVxIndexDraw;
    fill->kind = kDrawFillRgn;
    sized(fill, {{4, 4, 4, 4}, {7, 7, 7, 7}}, 0x1);
    auto* vertical = new CVxIndexDraw;
    vertical->kind = kDrawVertLine;
    // Applies at every bar, yet its -100 must not pull the range down: a vertical line has no
    // price of its own.
    sized(vertical, {{-100, -100, -100, -100}}, 0xF);
    index.AddDraw(text);
    index.AddDraw(fill);
    index.AddDraw(vertical);
    EXPECT_EQ(RangeOf(pane, index), Span(4, 7));

    // A line from bar 0 to bar 2 and another from bar 3: with bar 0 out of view only its end counts.
    CVxIndex lines;
    pane.Computed(lines);
    auto* line = new CVxIndexDraw;
    line->kind = kDrawLine;
    // Mask 0xD selects bars 0, 2 and 3. The first series holds the start prices 50 and 30, the
    // third the end price 40 at bar 2.
    sized(line, {{50, 0, 0, 30}, {0, 0, 0, 0}, {0, 0, 40, 0}}, 0xD);
    lines.AddDraw(line);
    EXPECT_EQ(RangeOf(pane, lines), Span(30, 50));
    pane.first = 1;
    pane.visible = 3;
    EXPECT_EQ(RangeOf(pane, lines), Span(30, 40));
}

TEST(CalcIndexRange, NothingInViewMeansNothingToScale) {
    Pane pane(3);
    CVxIndex index;
    Line(index, kLinePlain, {1, 2, 3});
    double lo = -1, hi = -1;
    EXPECT_FALSE(pane.Range(index, lo, hi)) << "not computed yet";
    // A refused call still writes both results, as zeros.
    EXPECT_EQ(Span(lo, hi), Span(0, 0));
    pane.Computed(index);
    // Moves the chart's times to 101..103, where no computed bar matches them.
    for (uint32_t& t : pane.times) t += 100;
    EXPECT_FALSE(pane.Range(index, lo, hi));
    POINT p{7, 100};
    EXPECT_FALSE(pane.Hit(index, p, 0, 10));
}

TEST(HitTestIndex, LineSegmentsHitWithinTwoPixels) {
    Pane pane(3);
    CVxIndex index;
    Line(index, kLinePlain, {50, 50, 50});  // centres at x 7, 19, 31; y 117 on a 0..100 range
    pane.Computed(index);
    // x 13 lies midway between two centres, so the segment itself is tested: y 115 is 2 pixels
    // from 117 and hits, 114 is 3 away and misses.
    EXPECT_TRUE(pane.Hit(index, {13, 115}, 0, 100));
    EXPECT_FALSE(pane.Hit(index, {13, 114}, 0, 100));
    // Three pixels off and still a hit, so the first point is more generous than a segment.
    EXPECT_TRUE(pane.Hit(index, {7, 120}, 0, 100));  // the run's first point
    EXPECT_FALSE(pane.Hit(index, {40, 117}, 0, 100));

    index.variables->thickness = 0;
    EXPECT_FALSE(pane.Hit(index, {13, 117}, 0, 100));
    index.variables->thickness = 1;
    index.variables->flags |= kVariableSchemeColour;  // colour 0: the background
    index.variables->colour = 0;
    EXPECT_FALSE(pane.Hit(index, {13, 117}, 0, 100));
}

TEST(HitTestIndex, CandlesSticksAndDots) {
    Pane pane(1);
    CVxIndex candles;
    CVxIndexVariable* k = AddLine(candles, kLineKStick, nullptr);
    k->series = GuardedAlloc(sizeof(BarRecord));
    auto* b = static_cast<BarRecord*>(k->series);
    b->high = 80000, b->low = 20000;  // y 57 to 177 on a 0..100 range; x 2 to 12
    pane.Computed(candles);
    // One pixel of tolerance on each side: 13 is just past the right edge at 12, and 56 just above
    // the top at 57.
    EXPECT_TRUE(pane.Hit(candles, {13, 100}, 0, 100));
    EXPECT_FALSE(pane.Hit(candles, {14, 100}, 0, 100));
    EXPECT_TRUE(pane.Hit(candles, {5, 56}, 0, 100));
    EXPECT_FALSE(pane.Hit(candles, {5, 55}, 0, 100));
    pane.reverse = 1;  // low at y 57, high at 177
    EXPECT_TRUE(pane.Hit(candles, {5, 178}, 0, 100));
    pane.reverse = 0;

    CVxIndex sticks;
    Line(sticks, kLineColorStick, {50});  // from the foot 0 at y 217 up to y 117, x 6 to 8
    pane.Computed(sticks);
    EXPECT_TRUE(pane.Hit(sticks, {8, 200}, 0, 100));
    EXPECT_FALSE(pane.Hit(sticks, {9, 200}, 0, 100));
    EXPECT_FALSE(pane.Hit(sticks, {7, 115}, 0, 100));
    // With a range above 0 the foot is the range's bottom.
    EXPECT_TRUE(pane.Hit(sticks, {7, 216}, 40, 60));
    // The bottom of the 40..60 range is at y 217, so 218 is within the one pixel allowed and 219
    // is not.
    EXPECT_TRUE(pane.Hit(sticks, {7, 218}, 40, 60));
    EXPECT_FALSE(pane.Hit(sticks, {7, 219}, 40, 60));

    CVxIndex dots;
    Line(dots, kLineCrossDot, {50});
    pane.Computed(dots);
    // A dot centred at 7, 117 reaches 3 pixels each way; x 11 is 4 away.
    EXPECT_TRUE(pane.Hit(dots, {10, 120}, 0, 100));
    EXPECT_FALSE(pane.Hit(dots, {11, 117}, 0, 100));
}

TEST(HitTestIndex, RelativeOverlayUsesItsOwnRange) {
    Pane pane(2);
    CVxIndex overlay;
    overlay.flags = 1 | kIndexOwnAxis;
    Line(overlay, kLinePlain, {1000, 1000});
    pane.Computed(overlay);
    // On the pane's 0..100 range the line would lie far above the pane; on its own range it runs mid-pane.
    double lo, hi;
    ASSERT_TRUE(pane.Range(overlay, lo, hi, false));
    IndexPaneFrame frame;
    frame.pane = pane.rect;
    frame.min = lo;
    frame.max = hi;
    // The expected height comes from the overlay's own range, while the call below is given
    // 0..100. The hit shows that the passed range is not used for such an overlay.
    const int y = frame.Y(1000, frame.Scale());
    EXPECT_TRUE(pane.Hit(overlay, {13, y}, 0, 100));
}

TEST(CalcIndexRange, CompiledIndicatorOverItsComputedBars) {
    Pane pane(4);
    // Four bars again, matching the times set up by the constructor.
    pane.bars = MakeBars({10, 12, 11, 30});
    CVxIndex index;
    ASSERT_TRUE(CompileFormulaText(&index, "A:CLOSE*100,LINETHICK0;V:VOL/100,VOLSTICK;B:CLOSE;REFLINE:-5;", true))
        << index.errorText;
    CalcIndex(&index, nullptr, "cu2501", 7, 1, &pane.contract, pane.bars.data(), 4, false, false);
    // Volumes 1 to 4 with their foot, the closes, and the reference line below them.
    EXPECT_EQ(RangeOf(pane, index), Span(-5, 30));
    pane.visible = 3;
    // With the last bar out of view the highest close is 12, while the reference line still holds
    // the bottom at -5.
    EXPECT_EQ(RangeOf(pane, index), Span(-5, 12));
}
