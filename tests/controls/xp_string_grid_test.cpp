// TXPStringGrid: its own painting (lines after scrolling rows and columns only, fixed areas, the current cell or
// row in the highlight colour, fixed rows that fill the height) on a memory DC and on screen with its flat frame.
#include "controls/xp_string_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/control_pack.h"
#include "pack_fixtures.h"

using packtest::MemorySurface;
using packtest::ShownForm;

namespace {

// The four colours all differ, so one pixel is enough to tell a line, a cell, a fixed area and
// text apart.
constexpr COLORREF kLine = 0xC0C0C0, kBack = 0xFFFFFF, kFixed = 0xD0E0F0, kText = 0x0000C0;

// 4 columns of 40 and 6 rows of 18, one fixed row and column: column lines at 40, 81, 122, 163 and row lines at
// 18, 37, 56, 75, 94, 113.
TXPStringGrid* Grid(ShownForm& f, int width = 200, int height = 120) {
    // A fixed column of 40 takes 0 to 39, and each scrolling one takes 41 with its line, which
    // gives lines at 40, 81, 122 and 163. Changing the sizes here moves all the coordinates used
    // in the tests.
    auto* g = f.Add<TXPStringGrid>(10, 10, width, height);
    g->ColCount = 4;
    g->RowCount = 6;
    g->DefaultColWidth = 40;
    g->DefaultRowHeight = 18;
    g->Color = static_cast<TColor>(kBack);
    g->FixedColor = static_cast<TColor>(kFixed);
    g->Font->Color = static_cast<TColor>(kText);
    g->Font->Height = -12;
    // Every cell gets text except (3, 3), which stays empty so that a test can look for bare
    // background there.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 6; ++r)
            if (c != 3 || r != 3) g->Cells[c][r] = "测试";
    return g;
}

// The right and bottom edges are not counted, as usual for a RECT, so neighbouring cells can be
// counted without overlap.
int Count(const MemorySurface& dc, RECT r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += dc.At(x, y) == colour;
    return n;
}

}  // namespace

// Paints into a surface the size of the control and samples both sides of each boundary: the line
// at 163 is the last thing drawn, and 164 is plain background.
TEST(XPStringGridPaint, LinesFollowScrollingRowsAndColumnsOnlyAndStopAtTheDrawnExtent) {
    ShownForm f;
    TXPStringGrid* g = Grid(f);
    // The current cell goes to the bottom right corner, which keeps its highlight away from the
    // sampled pixels.
    g->Row = 5;
    g->Col = 3;
    // Filled with a colour the grid does not use, so a background pixel must have been painted and
    // cannot be left over.
    MemorySurface dc(200, 120, 0x123456);
    g->OnPaint(dc.dc);
    struct Pixel {
        int x, y;
        COLORREF colour;
        const char* what;
    };
    for (Pixel p : std::vector<Pixel>{
             {20, 2, kFixed, "fixed row"},
             {2, 30, kFixed, "fixed column"},
             {20, 18, kLine, "line after the fixed row, no extra pixel"},
             {40, 30, kLine, "line after the fixed column"},
             {60, 37, kLine, "a scrolling row is one pixel taller for its line"},
             {60, 56, kLine, ""},
             {81, 30, kLine, "a scrolling column is one pixel wider for its line"},
             {163, 30, kLine, "the last column's line"},
             {163, 18, kLine, "rows reach the drawn width"},
             {164, 18, kBack, "and stop there"},
             {170, 5, kBack, "the fixed row's fill stops at the drawn width"},
             {60, 19, kBack, "scrolling cell"},
             {130, 58, kBack, "the empty cell keeps the background"},
         })
        EXPECT_EQ(dc.At(p.x, p.y), p.colour) << p.x << "," << p.y << " " << p.what;
    // The rectangle is the inside of the first scrolling cell, between the lines at 40 and 81 and
    // those at 18 and 37. The exact strokes depend on the font, so one pixel in the font colour is
    // enough.
    EXPECT_GT(Count(dc, RECT{41, 19, 81, 37}, kText), 0) << "text in the font colour";
}

// The same cell is current in both cases. Without goRowSelect column 2 alone is lit; with it
// columns 1 to 3 are, and the fixed column 0 stays as it was.
TEST(XPStringGridPaint, TheCurrentCellOrWithRowSelectTheCurrentRowIsHighlightedButNeverFixedCells) {
    const COLORREF highlight = ColorToRGB(clHighlight);
    struct Case {
        bool rowSelect;
        std::vector<int> highlightedCols;
    };
    for (const Case& c : std::vector<Case>{{false, {2}}, {true, {1, 2, 3}}}) {
        // A new form for each case, so the options of one do not reach the next.
        ShownForm f;
        TXPStringGrid* g = Grid(f);
        if (c.rowSelect) g->Options = g->Options | goRowSelect;
        g->Row = 2;
        g->Col = 2;
        MemorySurface dc(200, 120);
        g->OnPaint(dc.dc);
        // The position of the line before each column, or 0 for the fixed column, which has none.
        // The cell starts one pixel later: column 2 runs from 82 to 121.
        const int lefts[] = {0, 40, 81, 122};
        for (int col = 0; col < 4; ++col) {
            bool lit = std::find(c.highlightedCols.begin(), c.highlightedCols.end(), col) != c.highlightedCols.end();
            int x = lefts[col] + (col ? 1 : 0);
            // Row 2 spans 38..55 inside its lines at 37 and 56.
            EXPECT_EQ(dc.At(x, 38) == highlight, lit) << "col " << col << " rowSelect " << c.rowSelect;
            // With the check above this covers two opposite corners of the cell, so a highlight
            // that is one pixel short on either axis is noticed.
            EXPECT_EQ(dc.At(x + 39, 55) == highlight, lit) << "col " << col;
            EXPECT_EQ(dc.At(x, 56), kLine) << "the line below stays";
            if (lit) {
                // Highlighted text changes to white, so the cell must hold white pixels and none
                // in the normal font colour.
                EXPECT_GT(Count(dc, RECT{x, 38, x + 40, 56}, 0xFFFFFF), 0) << "white text";
                EXPECT_EQ(Count(dc, RECT{x, 38, x + 40, 56}, kText), 0);
            }
        }
    }
}

// Five fixed rows of 18 need 90 pixels and the grid has 80. The one scrolling row, which is also
// the current one, would start below the bottom, so no highlight may appear.
TEST(XPStringGridPaint, FixedRowsFillingTheHeightLeaveNoScrollingRowDrawn) {
    ShownForm f;
    TXPStringGrid* g = Grid(f, 200, 80);
    // Set before Row, so that row 5 is the single row left to scroll and a valid current row.
    g->FixedRows = 5;
    g->Row = 5;
    g->Col = 1;
    MemorySurface dc(200, 80);
    g->OnPaint(dc.dc);
    EXPECT_EQ(Count(dc, RECT{0, 0, 200, 80}, ColorToRGB(clHighlight)), 0);
    EXPECT_EQ(dc.At(60, 79), kFixed) << "the fifth fixed row runs to the bottom";
    // Four fixed rows end at 4 * 18 = 72. The line sits right there, which shows that fixed rows
    // do not grow by a pixel as scrolling ones do.
    EXPECT_EQ(dc.At(60, 72), kLine) << "after the fourth fixed row, no extra pixels";
}

// Checks the window itself where the other tests use a memory surface: the frame in the non-client
// area, the lines inside it, and a repaint after a key press.
TEST(XPStringGridScreen, PaintsItselfInsideAFlatFrameAndNeverAsksOnDrawCell) {
    ShownForm f;
    TXPStringGrid* g = Grid(f);
    // Without scroll bars the client area reaches the frame on all sides.
    g->ScrollBars = ssNone;
    int drawCells = 0;
    // Stays at zero even with a handler set, since the grid does not go through the inherited cell
    // drawing.
    g->OnDrawCell = [&](TObject*, int, int, TRect, TGridDrawState) { ++drawCells; };
    f.Show();
    g->Repaint();
    auto image = vxtest::GrabWindow(g->Handle);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.At(0, 0), controlpack::kFlatFrameColour);
    EXPECT_EQ(image.At(image.width - 1, image.height / 2), controlpack::kFlatFrameColour);
    EXPECT_EQ(drawCells, 0);
    // The client area starts one pixel in: its first scrolling row line lies at 1 + 37.
    EXPECT_EQ(image.At(60, 1 + 37), kLine);

    // Moving the current cell by keys repaints it highlighted.
    g->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return g->Focused(); }));
    vxtest::PressKey(g->Handle, VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return g->Row == 2; }));
    // In client coordinates this is (42, 40), inside column 1, which starts at 41, and row 2,
    // which starts at 38. The key moved the current cell there from row 1.
    EXPECT_EQ(packtest::WaitForPixel(g->Handle, 1 + 42, 1 + 40, ColorToRGB(clHighlight)), ColorToRGB(clHighlight));
}
