// The drawn objects' mapping between pixels and (bar time, price), the factory and the draw colour.
#include <cmath>

#include "line_fixture.h"

using namespace linetest;

TEST(LinePoint, ToScreenPlacesTimesOnTheAxis) {
    Pane pane;
    const CLineContext c = pane.Context();
    struct Case {
        uint32_t time;
        int x;
    };
    // Exactly on slot 3; between slots 3 and 4 takes the later; before the first is slot -1; after the last
    // lies one slot beyond it.
    for (Case k : {Case{40, Centre(3)}, Case{45, Centre(4)}, Case{5, Centre(-1)}, Case{999, Centre(50)}}) {
        LinePoint p;
        p.time = k.time;
        p.price = 120.4f;
        EXPECT_TRUE(p.ToScreen(c));
        EXPECT_EQ(p.x, k.x) << k.time;
        EXPECT_EQ(p.y, Row(120.4)) << k.time;
    }
}

TEST(LinePoint, EmptyAxisAndFlatRange) {
    Pane pane;
    CLineContext c = pane.Context();
    LinePoint p;
    p.time = 40;
    p.price = 150;
    c.timeCount = 0;
    EXPECT_FALSE(p.ToScreen(c));
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1);
    p.x = 200, p.y = 100;
    EXPECT_FALSE(p.FromScreen(c, true));
    EXPECT_EQ(p.price, 150);
    EXPECT_EQ(p.x, 200);

    // A flat range has no scale: every price lies on the bottom row, never at a wrapped-around pixel.
    c = pane.Context();
    c.minPrice = c.maxPrice = 150;
    for (float price : {0.f, 150.f, 1e9f}) {
        p.price = price;
        EXPECT_TRUE(p.ToScreen(c));
        EXPECT_EQ(p.y, kPlot.bottom) << price;
    }
}

TEST(LinePoint, FromScreenSlotsAndSnap) {
    Pane pane;
    const CLineContext c = pane.Context();
    // Bar 10: close 110, high 120 (row 230), low 100 (row 250).
    struct Case {
        int x, y;
        bool snap;
        uint32_t time;
        float price;
    };
    const Case cases[] = {
        {Centre(10), Row(120) + 9, true, 110, 120},   // 9 px below the high snaps to it
        {Centre(10), Row(120) - 10, true, 110, 130},  // 10 px above does not
        {Centre(10), Row(100) + 9, true, 110, 100},   // 9 px below the low snaps to the low
        {Centre(10), Row(120) + 9, false, 110, 111},  // snapping off: the row's price
        {60, Row(110) + 5, true, 10, 105},            // left of the plot: first visible slot, never snapped
        {Centre(60), Row(159) + 3, true, 500, 156},   // right of the last slot: last slot, never snapped
    };
    for (const Case& k : cases) {
        LinePoint p;
        p.x = k.x, p.y = k.y;
        EXPECT_TRUE(p.FromScreen(c, k.snap));
        EXPECT_EQ(p.time, k.time) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(p.price, k.price) << k.x << "," << k.y;
        // The clicked pixel stays; ToScreen then puts the point on its bar's centre and price row.
        EXPECT_EQ(p.x, k.x);
    }
}

TEST(LinePoint, SnapPrefersTheHighWhenBothAreNear) {
    Pane pane;
    pane.bars[10].high = 112000;
    pane.bars[10].low = 108000;  // rows 238 and 242
    LinePoint p;
    p.x = Centre(10), p.y = 240;
    EXPECT_TRUE(p.FromScreen(pane.Context(), true));
    EXPECT_FLOAT_EQ(p.price, 112);
    EXPECT_TRUE(p.ToScreen(pane.Context()));
    EXPECT_EQ(p.x, Centre(10));
    EXPECT_EQ(p.y, Row(112));
}

TEST(LinePoint, FromScreenOnLineReadsThePriceOnTheLine) {
    Pane pane;
    const CLineContext c = pane.Context();
    LinePoint other;
    other.x = Centre(2), other.y = 300;
    // The mouse 2 px right of bar 12's centre, on a line rising one row per pixel: at the centre the line is 2
    // rows lower.
    LinePoint p;
    p.x = Centre(12) + 2, p.y = 300 - (p.x - other.x);
    EXPECT_TRUE(p.FromScreenOnLine(c, other, false));
    EXPECT_EQ(p.time, 130u);
    EXPECT_NEAR(p.price, 350 - (p.y + 2), 1e-4);
    // In the other anchor's own column the mouse's row gives the price instead of a division by zero.
    LinePoint same;
    same.x = other.x, same.y = 200;
    EXPECT_TRUE(same.FromScreenOnLine(c, other, false));
    EXPECT_FLOAT_EQ(same.price, 150);
}

TEST(LineObject, FactoryMakesObjectsOnlyForDrawingKinds) {
    Pane pane;
    for (unsigned kind : {0u, 18u, 19u, 28u, 30u, 65535u}) EXPECT_EQ(CreateLineObject(kind), nullptr) << kind;
    for (unsigned kind = 1; kind <= 29; ++kind) {
        if (kind == 18 || kind == 19 || kind == 28) continue;
        std::unique_ptr<TLine> line(CreateLineObject(kind));
        ASSERT_NE(line, nullptr) << kind;
        EXPECT_EQ(line->toolKind, kind);
        EXPECT_EQ(line->anchorCount, IsOneAnchorTool(kind) ? 1 : 2) << kind;
        EXPECT_EQ(line->state, LINE_DRAWING);
        EXPECT_EQ(line->fontHeight, 15);
        EXPECT_STREQ(line->fontFace, "Tahoma");
        // A new object on a black background shows colour 34.
        EXPECT_EQ(line->GetDrawColor(false), kLineColour);
    }
}

// A new object takes the scheme's line colour on a light background as on a dark one: on 明亮白 (white, its line
// colour blue) it was the line colour inverted, yellow.
TEST(LineObject, ANewObjectShowsTheSchemesLineColourOnAnyBackground) {
    struct Case {
        COLORREF background, lineColour;
    };
    for (Case k : {Case{0x000000, 0x00FFFF}, Case{0xFFFFFF, 0xFF0000}}) {
        Pane pane(50, k.background);
        ColorScheme.colors[34] = static_cast<int32_t>(k.lineColour);
        auto line = pane.Make(LTK_DDLINE);
        EXPECT_EQ(line->color, k.lineColour) << std::hex << k.background;
        EXPECT_EQ(line->GetDrawColor(false), k.lineColour) << std::hex << k.background;
        EXPECT_EQ(line->GetDrawColor(true), k.lineColour ^ k.background);
    }
}

TEST(LineObject, DrawColourStandsOutFromTheBackground) {
    struct Case {
        COLORREF background, colour, shown;
    };
    for (Case k :
         {Case{0x000000, 0x101010, 0xFFFFFF}, Case{0xFFFFFF, 0xF0F0F0, 0x000000}, Case{0x000000, 0x0000FF, 0x0000FF}}) {
        Pane pane(50, k.background);
        auto line = pane.Make(LTK_DDLINE);
        line->color = k.colour;
        EXPECT_EQ(line->GetDrawColor(false), k.shown);
        EXPECT_EQ(line->GetDrawColor(true), k.shown ^ k.background);
    }
}

TEST(LineObject, ClampPointOntoThePlot) {
    Pane pane;
    auto line = pane.Make(LTK_DDLINE);
    LinePoint p;
    p.x = 200, p.y = 200;
    EXPECT_FALSE(line->ClampPoint(&p, true));
    p.x = 600, p.y = 10;
    EXPECT_TRUE(line->ClampPoint(&p, false));
    EXPECT_EQ(p.x, 600);
    EXPECT_TRUE(line->ClampPoint(&p, true));
    EXPECT_EQ(p.x, Centre(49));
    EXPECT_EQ(p.y, kPlot.top);
}
