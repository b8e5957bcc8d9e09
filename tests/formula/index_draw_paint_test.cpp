/*
 * Paints compiled formula statements onto an in-memory chart and checks the resulting pixels; the
 * picture-name test alone calls its function directly, without a chart. The usual path is to set
 * bars, compile a formula into a CVxIndex, draw, then read colours back at positions given by the
 * chart's Centre, Left and Y. Bars must be set before compiling, because the computed series hang
 * off the index and the draw pass reads them from there, which lets some tests overwrite values
 * between the two steps. Backgrounds have a pass of their own, DrawBackground, apart from Draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/draw_statement_parser.h"
#include "formula/statement_pictures.h"
#include "platform/testing/harness.h"
#include "tests/shared/png_grab.h"
#include "tests/formula/draw_fixture.h"
#include "tools/icongen/icon_set.h"

using namespace drawtest;

namespace {

// The 217 rows are 17 of title plus 200 of plot, so the plot covers rows 17 to 216. The literal 17
// in later checks is this title height.
const RECT kPane{0, 0, 400, 217};  // plot height 200: with the range 0..100, two pixels per unit
// Also the inverse of the chart's background, which a statement without a colour is drawn in, so
// the tests can look for white with or without COLORWHITE.
constexpr COLORREF kWhite = 0xFFFFFF;

// Walks the index's linked list and returns the first statement of that kind, or null when there
// is none. The pointer refers to the index's own node, so what a test writes through it is what
// the next Draw reads.
CVxIndexDraw* DrawOf(CVxIndex& index, int kind) {
    for (CVxIndexDraw* d = index.draws; d; d = d->next)
        if (d->kind == kind) return d;
    return nullptr;
}

// Rising bars where the flag is set, falling elsewhere; every bar spans 20..80 around 40..60.
std::vector<BarRecord> UpDownBars(const std::vector<int>& up) {
    std::vector<Ohlc> rows;
    // Values are in the order open, high, low, close: {40, 80, 20, 60} closes above its open and
    // {60, 80, 20, 40} below. High and low are the same in both, so only the condition tells the
    // bars apart.
    for (int u : up) rows.push_back(u ? Ohlc{40, 80, 20, 60} : Ohlc{60, 80, 20, 40});
    return MakeOhlcBars(rows);
}

// The colour of pixel (x, y), y downward, of a 24-bit bottom-up bitmap file.
COLORREF FilePixel(const std::string& file, int x, int y) {
    int32_t width, height;
    std::memcpy(&width, file.data() + 18, 4);
    std::memcpy(&height, file.data() + 22, 4);
    // Pixels start after the 54 header bytes, rows are padded to a multiple of four bytes, and the
    // bottom row is stored first. For a 16 x 16 picture a row takes 48 bytes, so pixel (5, 5)
    // starts at 54 + 10 * 48 + 15 = 549.
    const size_t at = 54 + static_cast<size_t>(height - 1 - y) * ((width * 3 + 3) / 4 * 4) + x * 3;
    // The file stores blue, green, red, so the bytes are read in reverse to build the COLORREF.
    return RGB(static_cast<BYTE>(file[at + 2]), static_cast<BYTE>(file[at + 1]), static_cast<BYTE>(file[at]));
}

}  // namespace

TEST(DrawStatements, TextCentredAboveTheHighWithAMarkOnIt) {
    Chart chart(400, 240, kPane);
    chart.SetBars(UpDownBars({0, 0, 0, 0, 0, 1, 0, 0}));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "DRAWTEXT(CLOSE>OPEN,HIGH,'X'),ALIGN1,VALIGN2,COLORWHITE;"));
    chart.Draw(index);
    packgrab::SavePng("formula_drawtext", chart.Pixels(), 400, 240);
    const int x = chart.Centre(5), y = chart.Y(80);
    // The rectangles exclude their right and bottom edges, so x - 1 to x + 2 is three columns and
    // a full mark counts exactly 9.
    EXPECT_EQ(chart.Count(kWhite, RECT{x - 1, y - 1, x + 2, y + 2}), 9) << "the 3x3 mark on the high";
    // The text is searched for on both sides of the centre column, which belongs to neither half.
    // Text aligned to the left or right of the point would leave one of the two empty.
    EXPECT_GT(chart.CountNot(kBackground, RECT{x - 12, y - 30, x, y - 2}), 0) << "text above, left half";
    EXPECT_GT(chart.CountNot(kBackground, RECT{x + 1, y - 30, x + 12, y - 2}), 0) << "text above, right half";
    EXPECT_EQ(chart.CountNot(kBackground, RECT{x - 12, y + 2, x + 12, y + 30}), 0) << "nothing below the high";
    EXPECT_EQ(chart.CountNot(kBackground, RECT{0, 0, x - 14, 240}), 0) << "falling bars draw nothing";
}

TEST(DrawStatements, IconsByNumberWithTheMagentaGroundLeftOut) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/Icon/.keep", "");
    ASSERT_TRUE(WriteStatementIcons(tree.Cfg() + "/Icon"));
    struct Case {
        const char* formula;
        int icon;
    };
    // Only 3 selects the icon of the same number: 20 is expected to draw icon 14 and 0 to draw
    // icon 1.
    for (Case c :
         std::vector<Case>{{"DRAWICON(C>0,50,20);", 14}, {"DRAWICON(C>0,50,0);", 1}, {"DRAWICON(C>0,50,3);", 3}}) {
        Chart chart(400, 240, kPane);
        chart.SetBars(UpDownBars({1, 1, 1}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula));
        chart.Draw(index);
        const std::string file = StatementIconFile(c.icon);
        const int x = chart.Centre(1), y = chart.Y(50);
        // Centred on the point: the icon's pixel (8, 8) lies on it.
        EXPECT_EQ(chart.At(x, y), FilePixel(file, 8, 8)) << c.formula;
        // With pixel (8, 8) on the point, the icon's own corner (0, 0) falls at (x - 8, y - 8). It
        // is ground, so the chart's background has to show through there.
        EXPECT_EQ(chart.At(x - 8, y - 8), kBackground) << "the ground's corner is left out";
        EXPECT_EQ(chart.Count(0xFF00FF, RECT{0, 0, 400, 240}), 0) << c.formula;
    }
}

TEST(DrawStatements, PictureNamesArePlainFilesUnderBmp) {
    struct Case {
        const char* name;
        const char* path;  // null: refused
    };
    char out[300];
    // The extension is recognised whatever its case and kept as written; anything else, even the
    // near miss .BM, gets .bmp appended. Names holding a separator, a drive colon or just two dots
    // are refused, which keeps the result directly inside the Bmp folder.
    for (Case c : std::vector<Case>{{"LOGO", "..\\cfg\\Bmp\\LOGO.bmp"},
                                    {"LOGO.BMP", "..\\cfg\\Bmp\\LOGO.BMP"},
                                    {"logo.Bmp", "..\\cfg\\Bmp\\logo.Bmp"},
                                    {"LOGO.BM", "..\\cfg\\Bmp\\LOGO.BM.bmp"},
                                    {"..\\USERPATH.INI", nullptr},
                                    {"SUB/LOGO", nullptr},
                                    {"C:LOGO", nullptr},
                                    {"..", nullptr},
                                    {"", nullptr}}) {
        const bool made = StatementPicturePath(c.name, out, sizeof out);
        EXPECT_EQ(made, c.path != nullptr) << c.name;
        // The path is compared only after success; for a refused name the test expects nothing of
        // the buffer.
        if (made && c.path) {
            EXPECT_STREQ(out, c.path);
        }
    }
}

TEST(DrawStatements, MissingPictureDrawsNothingAndIsTriedAgain) {
    vxtest::RuntimeTree tree;
    Chart chart(400, 240, kPane);
    chart.SetBars(UpDownBars({1, 1, 1}));
    CVxIndex index;
    // Both spellings lead to the same Pic.bmp, so one file serves the foreground and the
    // background statement. The index is compiled once and reused through all three stages below,
    // so a failed load must not be remembered as final.
    ASSERT_TRUE(chart.Compile(index, "DRAWBMP(C>0,50,'Pic');DRAWBKBMP(C>0,'Pic.bmp');"));
    chart.DrawBackground(index);
    chart.Draw(index);
    EXPECT_EQ(chart.CountNot(kBackground, RECT{0, 0, 400, 240}), 0);
    tree.WriteFile("vexa/cfg/Bmp/Pic.bmp", "BM garbage");  // a foreign file: still nothing
    chart.DrawBackground(index);
    chart.Draw(index);
    EXPECT_EQ(chart.CountNot(kBackground, RECT{0, 0, 400, 240}), 0);
    tree.WriteFile("vexa/cfg/Bmp/Pic.bmp", StatementIconFile(5));  // a red square on magenta
    chart.DrawBackground(index);
    EXPECT_EQ(chart.At(kPane.left + 1 + 5, 17 + 5), FilePixel(StatementIconFile(5), 5, 5))
        << "background at the corner";
    // Wipes the background picture first, so the magenta found next can only come from the
    // foreground statement.
    chart.Clear();
    chart.Draw(index);
    const int x = chart.Centre(1), y = chart.Y(50);
    EXPECT_EQ(chart.At(x - 8, y - 8), 0xFF00FFu) << "a picture is copied opaque";
}

TEST(DrawStatements, StickLineWidthAndHollow) {
    struct Case {
        const char* formula;
        bool hollow;
    };
    for (Case c : std::vector<Case>{{"STICKLINE(C>0,20,60,2,1);", true}, {"STICKLINE(C>0,20,60,2,0);", false}}) {
        Chart chart(400, 240, kPane);
        chart.width = 8;
        chart.gap = 2;
        chart.SetBars(UpDownBars({1, 1, 1}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula));
        chart.Draw(index);
        // Half a bar wide and centred: columns 2 to 5 of the bar's 8.
        const int left = chart.Left(1) + 2, y = chart.Y(40);
        EXPECT_EQ(chart.At(left - 1, y), kBackground) << c.formula;
        EXPECT_EQ(chart.At(left, y), kWhite) << "no colour: the inverted background";
        EXPECT_EQ(chart.At(left + 3, y), kWhite);
        EXPECT_EQ(chart.At(left + 4, y), kBackground);
        EXPECT_EQ(chart.At(left + 1, y), c.hollow ? kBackground : kWhite) << c.formula;
        // Value 60 is the stick's upper end, whose edge is drawn in the hollow form too.
        EXPECT_EQ(chart.At(left + 1, chart.Y(60)), kWhite);
    }
}

TEST(DrawStatements, DrawLinePairsStartsAndEndsFromTheFirstBar) {
    Chart chart(400, 240, kPane);
    // Starts fall on indices 0, 2 and 3, ends on 1 and 4. Index 3 comes while the line from 2 is
    // still open, so it must not begin another; its own low of 30 and high of 70 make a stray mark
    // there visible.
    std::vector<Ohlc> rows = {{40, 80, 20, 60}, {60, 80, 20, 40}, {40, 80, 20, 60}, {40, 70, 30, 50}, {60, 80, 20, 40}};
    chart.SetBars(MakeOhlcBars(rows));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "DRAWLINE(CLOSE>OPEN,LOW,CLOSE<OPEN,HIGH,0),COLORWHITE;"));
    chart.Draw(index);
    packgrab::SavePng("formula_drawline", chart.Pixels(), 400, 240);
    struct Point {
        uint32_t bar;
        double value;
        bool marked;
    };
    for (Point p : std::vector<Point>{
             {0, 20, true}, {1, 80, true}, {2, 20, true}, {4, 80, true}, {3, 30, false}, {3, 70, false}}) {
        const int x = chart.Centre(p.bar), y = chart.Y(p.value);
        // A full count of 9 means an end mark sits there. A line merely passing through gives
        // fewer, so the comparison yields a bool to match against the expectation.
        EXPECT_EQ(chart.Count(kWhite, RECT{x - 1, y - 1, x + 2, y + 2}) == 9, p.marked) << p.bar << " " << p.value;
    }
    // The line climbs from 20 at index 2 to 80 at index 4, so halfway, at index 3, it stands at
    // 50.
    EXPECT_EQ(chart.At(chart.Centre(3), chart.Y(50)), kWhite) << "the second line passes over bar 4";
    const int between = (chart.Centre(1) + chart.Centre(2)) / 2;
    EXPECT_EQ(chart.CountNot(kBackground, RECT{between, 0, between + 1, 240}), 0) << "no line from an end to a start";
}

TEST(DrawStatements, DrawLineStartWithoutValueStillPairsWithItsEnd) {
    Chart chart(400, 240, kPane);
    chart.SetBars(UpDownBars({1, 0, 1, 1, 0}));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "DRAWLINE(CLOSE>OPEN,LOW,CLOSE<OPEN,HIGH,0),COLORWHITE;"));
    // The condition has no slot in series, so slot 0 is the first value argument, here LOW. The
    // start flag at bar 0 therefore stays set while its value is missing.
    DrawOf(index, kDrawLine)->series[0][0] = std::numeric_limits<double>::quiet_NaN();
    chart.Draw(index);
    const int start2 = chart.Centre(2), end2 = chart.Centre(4);
    // Covers bar 1 as well, so the end's mark must be missing too, not only the line.
    EXPECT_EQ(chart.Count(kWhite, RECT{0, 0, start2 - 1, 240}), 0) << "the first pair draws nothing";
    EXPECT_EQ(chart.Count(kWhite, RECT{start2 - 1, chart.Y(20) - 1, start2 + 2, chart.Y(20) + 2}), 9);
    EXPECT_EQ(chart.Count(kWhite, RECT{end2 - 1, chart.Y(80) - 1, end2 + 2, chart.Y(80) + 2}), 9);
}

TEST(DrawStatements, PolylineEntersFromItsLastPointBeforeTheWindow) {
    Chart chart(400, 240, kPane);
    std::vector<int> up(20, 0);
    // The window shows indices 10 to 19, so the point at 5 lies before it and those at 12 and 15
    // inside.
    up[5] = up[12] = up[15] = 1;
    chart.SetBars(UpDownBars(up));
    chart.first = 10;
    chart.visible = 10;
    CVxIndex index;
    // Subtracts two per bar from the constant high so the points differ in height: with BARSCOUNT
    // starting at 1, they are 70 at index 5, 56 at 12 and 50 at 15.
    ASSERT_TRUE(chart.Compile(index, "POLYLINE(CLOSE>OPEN,HIGH-(BARSCOUNT(C)-1)*2);"));
    chart.Draw(index);
    EXPECT_GT(chart.Count(kWhite, RECT{0, 17, chart.Centre(12) - 1, 217}), 0) << "the piece from bar 6 enters";
    EXPECT_GT(chart.Count(kWhite, RECT{chart.Centre(12) + 1, 17, chart.Centre(15), 217}), 0);
    // The last point is at index 15, and the line must not be carried on to the window's right
    // edge.
    EXPECT_EQ(chart.Count(kWhite, RECT{chart.Centre(15) + 1, 0, 400, 240}), 0);
}

TEST(DrawStatements, SlopedLineReachesBothEdgesCutAtTheRange) {
    struct Case {
        const char* formula;
        uint32_t lastColumnBar;  // the farthest bar on the right the line reaches
    };
    // The line passes through 50 at index 10. Rising 5 per bar, it reaches 100 at index 20, the
    // last bar; rising 10 per bar, it reaches 100 at index 15 already, and 0 at index 5 on the
    // other side.
    for (Case c : std::vector<Case>{{"DRAWSL(C>O,50,5,0,2);", 20}, {"DRAWSL(C>O,50,10,0,2);", 15}}) {
        Chart chart(400, 240, kPane);
        std::vector<int> up(21, 0);
        up[10] = 1;
        chart.SetBars(UpDownBars(up));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula));
        chart.Draw(index);
        const int x = chart.Centre(10), y = chart.Y(50);
        EXPECT_EQ(chart.Count(kWhite, RECT{x - 1, y - 1, x + 2, y + 2}), 9) << c.formula;
        auto column = [&](uint32_t bar) {
            return chart.Count(kWhite, RECT{chart.Centre(bar), 0, chart.Centre(bar) + 1, 240});
        };
        EXPECT_GT(column(c.lastColumnBar - 1), 0) << c.formula;
        // Runs only for the steep line, as the flat one ends at the last bar and has no column
        // beyond. Checking two bars further on, index 17, stays clear of the exact crossing at 15.
        if (c.lastColumnBar < 20) {
            EXPECT_EQ(column(c.lastColumnBar + 2), 0) << "cut where it leaves the range";
        }
        // Mirrored to the left: to the first bar, or to where the range ends.
        EXPECT_GT(column(20 - c.lastColumnBar + 1), 0) << "and to the left";
        if (c.lastColumnBar < 20) {
            EXPECT_EQ(column(20 - c.lastColumnBar - 2), 0);
        }
    }
}

TEST(DrawStatements, VerticalLineOffThePaneDrawsNothing) {
    // The bitmap is far wider than the pane, so a line drawn past the pane's right edge would
    // still land on pixels and be counted.
    Chart chart(400, 240, RECT{0, 0, 100, 217});
    std::vector<int> up(20, 0);
    up[5] = up[15] = 1;
    chart.SetBars(UpDownBars(up));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "VERTLINE(CLOSE>OPEN);"));
    chart.Draw(index);
    EXPECT_EQ(chart.Count(kWhite, RECT{chart.Centre(5), 17, chart.Centre(5) + 1, 217}), 200);
    // The whole bitmap holds no more white than the one line of 200 rows, so the second flagged
    // bar added nothing.
    EXPECT_EQ(chart.Count(kWhite, RECT{0, 0, 400, 240}), 200) << "bar 16's centre lies right of the pane";
}

TEST(DrawStatements, GradientBackgroundOneLinePerRow) {
    Chart chart(400, 240, kPane);
    chart.SetBars(UpDownBars({1, 1, 1}));
    CVxIndex index;
    // As COLORREF values 255 is red and 16711680 is blue, so the gradient runs from red at the top
    // to blue at the bottom.
    ASSERT_TRUE(chart.Compile(index, "DRAWGBK(C>0,255,16711680,1);"));
    chart.DrawBackground(index);
    packgrab::SavePng("formula_gradient", chart.Pixels(), 400, 240);
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    // Colours move by row / 200 and fractions are dropped. Row 117 is 100 rows down, giving 127.5
    // and so 127 for both red and blue; row 216 is 199 down, leaving red 1.275, so 1, and blue
    // 253.7, so 253. The first and last columns of the pane stay unpainted.
    for (Pixel p : std::vector<Pixel>{{1, 17, RGB(255, 0, 0)},
                                      {200, 117, RGB(127, 0, 127)},
                                      {398, 216, RGB(1, 0, 253)},
                                      {0, 117, kBackground},
                                      {399, 117, kBackground},
                                      {200, 217, kBackground},
                                      {200, 16, kBackground}})
        EXPECT_EQ(chart.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The foreground pass leaves backgrounds alone.
    chart.Clear();
    chart.Draw(index);
    EXPECT_EQ(chart.CountNot(kBackground, RECT{0, 0, 400, 240}), 0);
}

TEST(DrawStatements, NumbersAreFormattedWithBoundedDecimals) {
    struct Case {
        double value, decimals;
        const char* text;  // null: nothing drawn, the text left as it was
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Decimals are cut to a whole number and held within 0 to 10: 2.9 gives two, -3 gives none and
    // 40 gives ten. A number or a decimals value that isn't finite suppresses the drawing.
    for (Case c : std::vector<Case>{{50, 2.9, "50.00"},
                                    {50, -3, "50"},
                                    {1.5, 40, "1.5000000000"},
                                    {std::numeric_limits<double>::infinity(), 2, nullptr},
                                    {nan, 2, nullptr},
                                    {50, nan, nullptr}}) {
        Chart chart(400, 240, kPane);
        chart.SetBars(UpDownBars({1, 1}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, "DRAWNUMBER(C>0,50,C,2),COLORWHITE;"));
        CVxIndexDraw* d = DrawOf(index, kDrawNumber);
        ASSERT_NE(d, nullptr);
        for (int j = 0; j < 2; ++j) {
            // Replaces the compiled number and decimals, slots 1 and 2 after the price in slot 0.
            // Both bars get the same values because they share the statement's one text field.
            d->series[1][j] = c.value;
            d->series[2][j] = c.decimals;
        }
        // A known text beforehand shows whether Draw wrote to the field at all.
        std::strcpy(d->text, "before");
        chart.Draw(index);
        EXPECT_STREQ(d->text, c.text ? c.text : "before") << c.value << " " << c.decimals;
        EXPECT_EQ(chart.CountNot(kBackground, RECT{0, 0, 400, 240}) > 0, c.text != nullptr);
    }
    // A number too long for the text field is cut, never written past it.
    Chart chart(400, 240, kPane);
    chart.SetBars(UpDownBars({1}));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "DRAWNUMBER(C>0,50,C,10);"));
    CVxIndexDraw* d = DrawOf(index, kDrawNumber);
    // 1e300 has 301 digits before the point and ten decimals after it. The field must come out
    // full, with its last byte kept for the terminator.
    d->series[1][0] = 1e300;
    chart.Draw(index);
    EXPECT_EQ(std::strlen(d->text), sizeof d->text - 1);
}

TEST(DrawStatements, FillRegionWiderThan128ColumnsIsPaintedWhole) {
    Chart chart(420, 240, kPane);
    // Two bars of 300 columns overrun the 400-column pane, so one fill is both far wider than 128
    // columns and cut on the right. The bitmap's extra 20 columns make any overrun visible at x =
    // 410.
    chart.width = 300;
    chart.gap = 0;
    chart.SetBars(UpDownBars({1, 1}));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "FILLRGN(C>0,80,20),COLORWHITE;"));
    chart.Draw(index);
    for (int x : {150, 200, 300, 399}) EXPECT_EQ(chart.At(x, chart.Y(50)), kWhite) << x;
    EXPECT_EQ(chart.At(300, chart.Y(90)), kBackground);
    EXPECT_EQ(chart.At(410, chart.Y(50)), kBackground) << "cut at the pane";
}

TEST(DrawStatements, CandlesAndBarsOfStatements) {
    struct Case {
        const char* formula;
        Ohlc bar;
        double width;
        int kLineMode;
        int dx;  // from the left edge
        double value;
        COLORREF colour;
    };
    // The first row is a flat bar at zero width, the second an open equal to its close with wicks,
    // drawn in the inverted background colour. With KLineMode 1 the body's middle at 25 is empty
    // for a rising bar and filled for a falling one. The DRAWBARLINE rows probe the stem at the
    // centre, the open's tick on the left and the close's tick on the right.
    for (Case c : std::vector<Case>{
             {"DRAWKLINE(H,O,L,C);", {25, 25, 25, 25}, 0, 0, 0, 25, kRising},
             {"DRAWKLINE(H,O,L,C);", {25, 40, 10, 25}, 6, 0, 2, 25, kWhite},
             {"DRAWKLINE(H,O,L,C);", {20, 40, 10, 30}, 6, 1, 2, 25, kBackground},
             {"DRAWKLINE(H,O,L,C);", {30, 40, 10, 20}, 6, 1, 2, 25, kFalling},
             {"DRAWBARLINE(H,O,L,C);", {20, 40, 10, 30}, 10, 0, 5, 35, kRising},
             {"DRAWBARLINE(H,O,L,C);", {20, 40, 10, 30}, 10, 0, 3, 20, kRising},
             {"DRAWBARLINE(H,O,L,C);", {20, 40, 10, 30}, 10, 0, 7, 30, kRising},
         }) {
        Chart chart(400, 240, kPane);
        // KLineMode lives outside the chart, so each case has to assign it before drawing. The
        // table's closing rows leave it at 0.
        KLineMode = c.kLineMode;
        chart.width = c.width;
        chart.SetBars(MakeOhlcBars({c.bar, c.bar}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula));
        chart.Draw(index);
        EXPECT_EQ(chart.At(chart.Left(1) + c.dx, chart.Y(c.value)), c.colour) << c.formula << " dx " << c.dx;
    }
}

TEST(DrawStatements, HugeValuesSaturateAndDrawInBounds) {
    const char* formulas[] = {"STICKLINE(C>0,C,O,4,0);",  "DRAWSL(C>0,C,O,0,2);", "PARTLINE(C>0,C);",
                              "POLYLINE(C>0,C);",         "FILLRGN(C>0,C,O);",    "DRAWKLINE(H,O,L,C);",
                              "DRAWLINE(C>0,C,C>0,O,1);", "VERTLINE(C>0);",       "DRAWTEXT(C>0,C,'X');"};
    for (const char* formula : formulas) {
        Chart chart(400, 240, kPane);
        chart.SetBars(UpDownBars({1, 1, 1, 1}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, formula));
        // Overwrites the value series after compiling, so the conditions have already been worked
        // out from ordinary prices. Neighbouring bars get opposite signs, which makes joined lines
        // run from one extreme to the other. Unused slots are null, and the count of 4 has to
        // match the number of bars set above.
        for (CVxIndexDraw* d = index.draws; d; d = d->next)
            for (double* s : d->series)
                if (s)
                    for (int j = 0; j < 4; ++j) s[j] = (j % 2 ? -1e300 : 1e300);
        // No pixel is checked: the test passes if every statement returns without a crash or a
        // hang.
        chart.Draw(index);  // ends at once, nothing written outside the bitmap
        SUCCEED() << formula;
    }
}

TEST(DrawStatements, DotsOfLinesAndLinePieces) {
    struct Offset {
        int dx, dy;
    };
    // Offsets from the dot's centre that must be painted. The ring is hollow, the cross is two
    // diagonals in a 5 x 5 box, and the square is the 3 x 3 point of LINETHICK3. A plain line and
    // PARTLINE share these tables, so both must give the same dots.
    const std::vector<Offset> ring = {{-1, -2}, {1, -2}, {-1, 2}, {1, 2}, {-2, -1}, {-2, 1}, {2, 1}};
    const std::vector<Offset> cross = {{-2, -2}, {2, 2}, {-2, 2}, {2, -2}, {0, 0}, {1, 1}};
    const std::vector<Offset> square = {{-1, -1}, {1, 1}, {0, 0}, {-1, 1}};
    struct Case {
        const char* formula;
        std::vector<Offset> on, off;
    };
    for (const Case& c : std::vector<Case>{
             {"A:50,CIRCLEDOT,COLORWHITE;", ring, {{0, 0}, {2, 2}, {0, -3}}},
             {"PARTLINE(C>0,50),CIRCLEDOT,COLORWHITE;", ring, {{0, 0}, {2, 2}, {0, -3}}},
             {"A:50,CROSSDOT,COLORWHITE;", cross, {{1, 0}, {0, 2}, {3, 3}}},
             {"PARTLINE(C>0,50),CROSSDOT,COLORWHITE;", cross, {{1, 0}, {0, 2}, {3, 3}}},
             {"A:50,POINTDOT,LINETHICK3,COLORWHITE;", square, {{2, 0}, {0, 2}, {-2, -2}}},
             {"PARTLINE(C>0,50),POINTDOT,LINETHICK3,COLORWHITE;", square, {{2, 0}, {0, 2}, {-2, -2}}},
             {"A:50,POINTDOT,LINETHICK0,COLORWHITE;", {}, {{0, 0}}},
         }) {
        Chart chart(400, 240, kPane);
        // Width and gap put the dots 30 columns apart, so a neighbour's dot can't reach the
        // offsets probed around the middle bar.
        chart.width = 20;
        chart.gap = 10;
        chart.SetBars(UpDownBars({1, 1, 1}));
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, c.formula));
        chart.Draw(index);
        const int x = chart.Centre(1), y = chart.Y(50);
        for (Offset o : c.on)
            EXPECT_EQ(chart.At(x + o.dx, y + o.dy), kWhite) << c.formula << " " << o.dx << "," << o.dy;
        for (Offset o : c.off)
            EXPECT_EQ(chart.At(x + o.dx, y + o.dy), kBackground) << c.formula << " " << o.dx << "," << o.dy;
    }
}

TEST(DrawStatements, BackgroundPictureSitsBelowTheTitleCutToThePane) {
    vxtest::RuntimeTree tree;
    // The file name is upper case and the formula's is lower case, so the picture must be found
    // regardless of case.
    tree.WriteFile("vexa/cfg/Bmp/SQUARE.bmp", StatementIconFile(5));  // red square on magenta, 16 x 16
    // The pane is narrower than the 16-column picture, which forces the cut: columns 1 to 8 are
    // copied, while 0 and 9 stay background. Downwards the picture fits, taking rows 17 to 32.
    Chart chart(400, 240, RECT{0, 0, 10, 217});
    chart.SetBars(UpDownBars({1, 1}));
    CVxIndex index;
    ASSERT_TRUE(chart.Compile(index, "DRAWBKBMP(C>O,'square');"));
    chart.DrawBackground(index);
    const COLORREF ground = FilePixel(StatementIconFile(5), 0, 0), red = FilePixel(StatementIconFile(5), 5, 5);
    EXPECT_EQ(chart.At(1, 17), ground) << "the corner at the pane's left + 1, below the title";
    EXPECT_EQ(chart.At(1 + 5, 17 + 5), red);
    EXPECT_EQ(chart.At(0, 20), kBackground);
    EXPECT_EQ(chart.At(1, 16), kBackground);
    EXPECT_EQ(chart.At(8, 17), ground) << "the copy ends one pixel short of the pane's right";
    EXPECT_EQ(chart.At(9, 17), kBackground);
    EXPECT_EQ(chart.At(5, 17 + 16), kBackground) << "as tall as the picture";
    // The condition is read at the last visible bar: a falling last bar shows nothing.
    Chart falling(400, 240, RECT{0, 0, 10, 217});
    // The first bar still meets the condition, so a check for any matching bar would show the
    // picture here.
    falling.SetBars(UpDownBars({1, 0}));
    CVxIndex other;
    ASSERT_TRUE(falling.Compile(other, "DRAWBKBMP(C>O,'square');"));
    falling.DrawBackground(other);
    EXPECT_EQ(falling.CountNot(kBackground, RECT{0, 0, 400, 240}), 0);
}
