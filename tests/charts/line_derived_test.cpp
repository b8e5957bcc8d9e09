// Derived points by tool: the pixel ends every tool computes from its anchors on the fixed pane.
#include "line_fixture.h"

using namespace linetest;

namespace {
LinePoint Pt(int x, int y) {
    LinePoint p;
    p.x = x, p.y = y;
    return p;
}
}  // namespace

TEST(LineDerived, StraightLineRunsToThePaneEdges) {
    Pane pane;
    auto line = pane.Make(LTK_DDLINE);
    struct Case {
        POINT a, b, d0, d1;
    };
    const Case cases[] = {
        {{200, 150}, {300, 150}, {100, 150}, {500, 150}},  // one row: L to R
        {{200, 100}, {200, 200}, {200, 50}, {200, 350}},   // one column: T to B
        {{300, 200}, {301, 100}, {298, 350}, {301, 50}},   // steep: ends on the bottom and top edges
        {{200, 200}, {300, 180}, {100, 220}, {500, 140}},  // shallow: ends on the side edges
    };
    for (const Case& k : cases) {
        line->ExtendToEdges(Pt(k.a.x, k.a.y), Pt(k.b.x, k.b.y));
        EXPECT_EQ(line->derived[0].x, k.d0.x) << k.b.x << "," << k.b.y;
        EXPECT_EQ(line->derived[0].y, k.d0.y) << k.b.x << "," << k.b.y;
        EXPECT_EQ(line->derived[1].x, k.d1.x) << k.b.x << "," << k.b.y;
        EXPECT_EQ(line->derived[1].y, k.d1.y) << k.b.x << "," << k.b.y;
    }
    EXPECT_EQ(line->derived[2].x, -1);
}

TEST(LineDerived, ParallelLinesPassThroughTheCrossedCorners) {
    Pane pane;
    auto line = pane.Make(LTK_PLINE);
    line->CalcParallelLines(Pt(200, 200), Pt(300, 180));
    const LinePoint* d = line->derived;
    // The base line and its copies shifted by the anchors' height: through (x1, y0) and through (x0, y1).
    EXPECT_EQ(d[4].y, 220);
    EXPECT_EQ(d[5].y, 140);
    EXPECT_EQ(d[0].y, 240);
    EXPECT_EQ(d[1].y, 160);
    EXPECT_EQ(d[2].y, 200);
    EXPECT_EQ(d[3].y, 120);
    line->CalcParallelLines(Pt(200, 200), Pt(300, 200));
    for (int k : {0, 2}) {
        EXPECT_EQ(d[k].y, 200);
        EXPECT_EQ(d[k + 1].y, 200);
        EXPECT_EQ(d[k].x, 100);
        EXPECT_EQ(d[k + 1].x, 500);
    }
}

TEST(LineDerived, LevelToolsStandAtIntegerFractions) {
    Pane pane;
    struct Case {
        unsigned kind;
        int dy;
        std::vector<int> offsets;
        int secondAnchorLevel;
    };
    const Case cases[] = {
        {LTK_PERLINE, 10, {0, 2, 5, 7, 10}, 4},
        {LTK_COMPLEXPERLINE, 16, {0, 2, 4, 6, 8, 10, 12, 14, 16, 5, 10}, 8},
    };
    for (const Case& k : cases) {
        auto line = pane.Make(k.kind);
        line->anchors[0] = Pt(200, 200);
        line->anchors[1] = Pt(260, 200 + k.dy);
        line->CalcDerived();
        for (size_t i = 0; i < k.offsets.size(); ++i) {
            const LinePoint &left = line->derived[2 * i], &right = line->derived[2 * i + 1];
            EXPECT_EQ(left.y, 200 + k.offsets[i]) << k.kind << " level " << i;
            EXPECT_EQ(left.x, kPlot.left);
            EXPECT_EQ(right.x, kPlot.right);
            // The label shows the price of the level's row.
            EXPECT_FLOAT_EQ(left.price, 350 - left.y) << k.kind << " level " << i;
        }
        EXPECT_EQ(line->anchors[1].y, line->derived[2 * k.secondAnchorLevel].y);
    }
}

TEST(LineDerived, GoldenSectionPlacedAThenBHangsFromB) {
    Pane pane;
    // Away from every bar's high and low, so no click snaps.
    auto line = pane.Place(LTK_GOLDLINE, {{Centre(5), 100}, {Centre(15), 200}});
    EXPECT_EQ(line->state, LINE_PLACED);
    EXPECT_EQ(line->anchors[0].x, Centre(15));
    EXPECT_FLOAT_EQ(line->anchors[0].price, 150);
    EXPECT_EQ(line->anchors[1].x, Centre(5));
    const int expected[7] = {200, 100, 161, 150, 138, 38, -61};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(line->derived[2 * k].y, expected[k]) << "level " << k;
}

TEST(LineDerived, FanAimsAtFifthsOfTheWidth) {
    Pane pane;
    auto line = pane.Make(LTK_GUNSLINE);
    line->CalcFanLines(Pt(200, 300), Pt(212, 200));
    // Rising: lines 0..4 through (x0 + 2, 4, 6, 8, 12; y1) reach the top edge 2.5 times as far out.
    const int tops[5] = {205, 210, 215, 220, 230};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(line->derived[2 * k].x, 200);
        EXPECT_EQ(line->derived[2 * k + 1].x, tops[k]) << "line " << k;
        EXPECT_EQ(line->derived[2 * k + 1].y, kPlot.top) << "line " << k;
    }
    // Drawn right to left nothing is computed.
    line->derived[1] = Pt(-7, -7);
    line->CalcFanLines(Pt(300, 300), Pt(200, 200));
    EXPECT_EQ(line->derived[1].x, -7);
}

class RegressionPane : public ::testing::Test {
  protected:
    void SetUp() override {
        // Closes 110, 120, 130 on slots 3 to 5: one rising line, 10 rows per slot.
        for (int i = 3; i <= 5; ++i) {
            pane.bars[i].close = (80 + 10 * i) * 1000;
            pane.bars[i].high = pane.bars[i].close + 5000;
            pane.bars[i].low = pane.bars[i].close - 5000;
        }
    }
    std::unique_ptr<TLine> Band(unsigned kind, int fromSlot, int toSlot) {
        auto line = pane.Make(kind);
        line->context = pane.Context();
        line->anchors[0] = Pt(Centre(fromSlot), 200);
        line->anchors[1] = Pt(Centre(toSlot), 200);
        for (int i = 0; i < line->derivedCount; ++i) line->derived[i] = Pt(-7, -7);
        line->CalcDerived();
        return line;
    }
    Pane pane;
};

TEST_F(RegressionPane, LineFitsTheClosesAfterTheFirstAnchor) {
    auto line = Band(LTK_LRZONE, 2, 5);
    const LinePoint* d = line->derived;
    // Three samples (slots 3 to 5); the left end sits on the first anchor's bar, which is no sample.
    EXPECT_EQ(d[4].x, Centre(2));
    EXPECT_EQ(d[4].y, 250);
    EXPECT_EQ(d[5].x, Centre(5));
    EXPECT_EQ(d[5].y, 220);
    // Upper line through the highest high (135 on slot 5), lower through the lowest low (105 on slot 3).
    EXPECT_EQ(d[1].y, 215);
    EXPECT_EQ(d[2].y, 255);
    EXPECT_EQ(line->anchors[0].y, d[4].y);
    EXPECT_EQ(line->anchors[1].y, d[5].y);
}

TEST_F(RegressionPane, LowerClipIsOnePixelAboveTheBottom) {
    pane.bars[3].low = 5000;  // the lower line starts 5 rows below the bottom edge
    auto line = Band(LTK_LRZONE, 2, 5);
    EXPECT_EQ(line->derived[2].y, kPlot.bottom - 1);
    EXPECT_EQ(line->derived[2].x, 125);
}

TEST_F(RegressionPane, SlotWithoutABarStaysOutOfTheFit) {
    pane.bars.erase(pane.bars.begin() + 4);  // the axis keeps slot 4, the series has no bar for it
    auto line = Band(LTK_LRCHANNEL, 2, 5);
    EXPECT_EQ(line->derived[4].y, 250);
    EXPECT_EQ(line->derived[5].y, 220);
    // The channel's regression line continues until it leaves the pane, here through the top edge.
    EXPECT_EQ(line->derived[7].y, kPlot.top);
    EXPECT_EQ(line->derived[7].x, 281);
}

TEST_F(RegressionPane, UnderTwoSamplesNothingIsComputed) {
    auto line = Band(LTK_LRZONE, 2, 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(line->derived[i].x, -7) << i;
    pane.bars.erase(pane.bars.begin() + 3, pane.bars.begin() + 5);
    line = Band(LTK_LRZONE, 2, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(line->derived[i].x, -7) << i;
}

TEST(LineDerived, SegmentOutsideThePaneIsNotDrawn) {
    Pane pane;
    auto line = pane.Make(LTK_DOT_DOT);
    line->state = LINE_PLACED;
    // Both anchors before the axis, on slot -1 left of the plot edge: no clip puts the segment on the pane.
    line->anchors[0].time = 5, line->anchors[1].time = 5;
    line->anchors[0].price = 100, line->anchors[1].price = 200;
    line->RecalcAndDraw(pane.dc, false);
    EXPECT_EQ(pane.Lit(0, 0, 640, 400), 0);
}
