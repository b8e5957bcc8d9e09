// Drawing by tool on the fixed pane: lines XOR so a second draw restores the bitmap, labels and arrows opaque,
// and the rules of where levels, cycles and arrows are drawn.
#include "line_fixture.h"

using namespace linetest;

namespace {
std::unique_ptr<TLine> Placed(Pane& pane, unsigned kind, std::vector<POINT> anchors) {
    auto line = pane.Make(kind);
    for (size_t i = 0; i < anchors.size(); ++i) line->anchors[i].x = anchors[i].x, line->anchors[i].y = anchors[i].y;
    line->state = LINE_PLACED;
    line->CalcDerived();
    return line;
}
}  // namespace

TEST(LineDraw, LinesDrawnTwiceRestoreTheBitmap) {
    struct Case {
        unsigned kind;
        std::vector<POINT> clicks;
    };
    const Case cases[] = {
        {LTK_DDLINE, {{Centre(5), 100}, {Centre(25), 180}}},
        {LTK_DOT_DOT, {{Centre(5), 100}, {Centre(25), 180}}},
        {LTK_PLINE, {{Centre(5), 150}, {Centre(25), 180}}},
        {LTK_SINLINE, {{Centre(20), 200}, {Centre(25), 150}}},
        {LTK_ARCLINE, {{Centre(5), 100}, {Centre(25), 180}}},
        {LTK_RECTANGLE, {{Centre(5), 100}, {Centre(25), 180}}},
        {LTK_GUNSLINE, {{Centre(5), 300}, {Centre(25), 200}}},
        {LTK_CYCLELINE, {{Centre(5), 100}, {Centre(8), 100}}},
        {LTK_SRLINE, {{Centre(5), 300}, {Centre(25), 200}}},
        {LTK_LRZONE, {{Centre(5), 100}, {Centre(25), 180}}},
        {LTK_LRCHANNEL, {{Centre(5), 100}, {Centre(25), 180}}},
        {LTK_HORIZONTAL, {{Centre(5), 100}}},
        {LTK_VERTICAL, {{Centre(5), 100}}},
        {LTK_BISECTORUP, {{Centre(5), 200}}},
        {LTK_BISECTORDOWN, {{Centre(5), 200}}},
    };
    Pane pane;
    for (const Case& k : cases) {
        auto line = pane.Place(k.kind, k.clicks);
        ASSERT_EQ(line->state, LINE_PLACED) << k.kind;
        for (bool handles : {false, true}) {
            pane.Clear();
            const std::vector<BYTE> before = pane.Bits();
            line->RecalcAndDraw(pane.dc, handles);
            EXPECT_GT(pane.Lit(0, 0, 640, 400), 0) << k.kind;
            line->Redraw(pane.dc, handles);
            EXPECT_TRUE(pane.Bits() == before) << "kind " << k.kind << " handles " << handles;
        }
    }
}

TEST(LineDraw, LabelsAndArrowsAreOpaque) {
    Pane pane;
    auto golden = Placed(pane, LTK_GOLDLINE, {{Centre(20), 300}, {Centre(30), 100}});
    golden->Draw(pane.dc, false);
    golden->Draw(pane.dc, false);
    // The lines are gone, the labels of level 2 (38.2%) stay: its text left and its price right.
    const int y = golden->derived[4].y;
    EXPECT_GT(pane.Lit(kPlot.left + 4, y, kPlot.left + 60, y + 13), 0);
    EXPECT_GT(pane.Lit(kPlot.right - 10, y, kPlot.right, y + 13), 0);
    EXPECT_EQ(pane.Lit(kPlot.right, 0, 640, 400), 0);
    // An up arrow in colour 2, twice.
    pane.Clear();
    auto arrow = Placed(pane, LTK_UPARROW, {{300, 200}});
    arrow->Draw(pane.dc, true);
    arrow->Draw(pane.dc, true);
    EXPECT_EQ(pane.Pixel(300, 191), kRising);
    EXPECT_EQ(pane.Lit(290, 185, 310, 210), pane.Lit(0, 0, 640, 400));
}

TEST(LineDraw, ExtremeLevelOnTheTopEdge) {
    struct Case {
        unsigned kind;
        bool drawn;
    };
    for (Case k : {Case{LTK_GOLDLINE, true}, Case{LTK_PERLINE, false}, Case{LTK_COMPLEXPERLINE, false}}) {
        Pane pane;
        auto line = Placed(pane, k.kind, {{Centre(20), kPlot.top}, {Centre(30), 200}});
        ASSERT_EQ(line->derived[0].y, kPlot.top);
        line->Draw(pane.dc, false);
        EXPECT_EQ(pane.Lit(kPlot.left, kPlot.top, kPlot.right, kPlot.top + 1) > 300, k.drawn) << k.kind;
    }
}

TEST(LineDraw, FibonacciCyclesFallOnFibonacciSlots) {
    Pane pane;
    auto line = Placed(pane, LTK_FABCYCLELINE, {{Centre(0), 200}});
    const std::vector<int32_t> expected = {Centre(0), Centre(1),  Centre(2),  Centre(3), Centre(5),
                                           Centre(8), Centre(13), Centre(21), Centre(34)};
    EXPECT_EQ(line->CycleColumns(), expected);
    line->Draw(pane.dc, false);
    EXPECT_GT(pane.Lit(Centre(13), 290, Centre(13) + 1, 310), 0);
    EXPECT_EQ(pane.Lit(Centre(4), 60, Centre(4) + 1, 350), 0);
    // An anchor outside the visible slots draws nothing.
    pane.Clear();
    line->anchors[0].x = kPlot.left - 20;
    EXPECT_TRUE(line->CycleColumns().empty());
    line->Draw(pane.dc, false);
    EXPECT_EQ(pane.Lit(0, 0, 640, 400), 0);
}

TEST(LineDraw, CycleLinesInOneSlotDrawOneLine) {
    Pane pane;
    auto line = Placed(pane, LTK_CYCLELINE, {{Centre(7), 100}, {Centre(7) + 1, 200}});
    EXPECT_EQ(line->CycleColumns(), std::vector<int32_t>{Centre(7)});
    line = Placed(pane, LTK_CYCLELINE, {{Centre(40), 100}, {Centre(30), 200}});
    EXPECT_EQ(line->CycleColumns(), (std::vector<int32_t>{Centre(40), Centre(30), Centre(20), Centre(10), Centre(0)}));
}

TEST(LineDraw, ArrowsNeedTheirWholeBoxInsideThePlot) {
    struct Case {
        unsigned kind;
        int y;
        bool drawn;
    };
    for (Case k : {Case{LTK_UPARROW, kPlot.top + 8, false}, Case{LTK_UPARROW, kPlot.top + 9, true},
                   Case{LTK_DOWNARROW, kPlot.bottom - 9, false}, Case{LTK_DOWNARROW, kPlot.bottom - 10, true}}) {
        Pane pane;
        auto line = Placed(pane, k.kind, {{300, k.y}});
        line->Draw(pane.dc, false);
        EXPECT_EQ(pane.Lit(0, 0, 640, 400) > 0, k.drawn) << k.kind << " at " << k.y;
    }
}

TEST(LineDraw, TextIsCutAtThePlotEdge) {
    Pane pane;
    auto line = Placed(pane, LTK_TEXT, {{kPlot.right - 10, 200}});
    std::strcpy(line->text, "A long remark");
    line->fontHeight = 20;
    line->Draw(pane.dc, false);
    EXPECT_GT(pane.Lit(kPlot.right - 10, 200, kPlot.right, 220), 0);
    EXPECT_EQ(pane.Lit(kPlot.right, 0, 640, 400), 0);
}

// Each tool's own shape, not only something drawn: points the shape passes through are lit (within a pixel, the
// dotted ones within their dash), points it must leave alone stay dark.
TEST(LineDraw, EachToolDrawsItsOwnShape) {
    struct Spot {
        int x, y;
    };
    struct Case {
        const char* name;
        unsigned kind;
        std::vector<POINT> clicks;
        std::vector<Spot> lit, dark;
        int reach;  // how far from a lit spot the nearest drawn pixel may lie
    };
    const int x5 = Centre(5), x15 = Centre(15), x20 = Centre(20), x25 = Centre(25);
    const std::vector<Case> cases = {
        // A full-height column at the click, nothing beside it.
        {"vertical", LTK_VERTICAL, {{x5, 100}}, {{x5, 51}, {x5, 200}, {x5, 349}}, {{x5 + 3, 200}, {x5 - 3, 100}}, 0},
        // 45 degrees in pixels, up to the right from the click, and down to the right.
        {"45 up", LTK_BISECTORUP, {{x5, 200}}, {{x5 + 20, 180}, {x5 + 100, 100}}, {{x5 + 20, 220}, {x5 - 20, 220}}, 0},
        {"45 down", LTK_BISECTORDOWN, {{x5, 200}}, {{x5 + 20, 220}, {x5 + 100, 300}}, {{x5 + 20, 180}}, 0},
        // The four edges between the corners, the inside empty.
        {"rectangle",
         LTK_RECTANGLE,
         {{x5, 100}, {x25, 180}},
         {{x15, 100}, {x15, 180}, {x5, 140}, {x25, 140}},
         {{x15, 140}, {x15, 90}, {x25 + 10, 140}},
         0},
        // A sine through the first click with its crest at the second: a quarter period is the clicks' distance.
        {"sine",
         LTK_SINLINE,
         {{x20, 200}, {x25, 150}},
         {{x25, 150}, {x20 - 40, 250}, {x20 + 80, 200}, {x20, 200}},
         {{x25, 200}, {x25, 110}, {x20 - 40, 200}},
         1},
        // Half an ellipse from the first click down through the second and back up to the first's height.
        {"arc",
         LTK_ARCLINE,
         {{x5, 100}, {x25, 180}},
         {{x25, 180}, {x5 + 1, 100}, {x25 + 160, 100}},
         {{x25, 100}, {x25, 140}, {x25, 200}},
         2},
        // Speed resistance: the solid line from the first click through the second (on the bar's high, where it
        // stays), dotted ones through a third and two thirds of the rise at the second click's bar.
        {"speed resistance",
         LTK_SRLINE,
         {{x5, 300}, {x25, Row(135)}},
         {{x15, 257}, {x25, 215}, {x25, 243}, {x25, 272}},
         {{x15, 200}, {x5 - 10, 300}, {x25, 258}},
         2},
    };
    Pane pane;
    for (const Case& c : cases) {
        auto line = pane.Place(c.kind, c.clicks);
        ASSERT_EQ(line->state, LINE_PLACED) << c.name;
        pane.Clear();
        line->RecalcAndDraw(pane.dc, false);
        for (const Spot& s : c.lit)
            EXPECT_GT(pane.Lit(s.x - c.reach, s.y - c.reach, s.x + c.reach + 1, s.y + c.reach + 1), 0)
                << c.name << " at " << s.x << "," << s.y;
        for (const Spot& s : c.dark)
            EXPECT_EQ(pane.Lit(s.x - 1, s.y - 1, s.x + 2, s.y + 2), 0) << c.name << " at " << s.x << "," << s.y;
    }
}
