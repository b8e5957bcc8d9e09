// The option T-board on a real display, driven by keys and clicks: a 40-strike series in a cell small enough for
// both bars shows its three grids side by side, a thumb drag scrolls all three together and renews the subscription
// once, when the capture ends; a column dragged or widened in one side grid changes both; clicks, arrows, a title
// double click and the expiry list (saved as PNG files when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "options/tboard_geometry.h"
#include "tests/options/tboard_view_fixture.h"
#include "tests/shared/board_screen.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

class TBoardOnScreen : public TBoardView {
  protected:
    TBoardOnScreen() {
        // Distinct fills: in-the-money, at-the-money and out-of-the-money cells, strikes, titles and the header.
        UseDarkBoardScheme(RGB(0, 0, 160));
        ColorScheme.colors[64] = int32_t(RGB(64, 0, 0));
        ColorScheme.colors[65] = int32_t(RGB(0, 64, 0));
        ColorScheme.colors[66] = int32_t(RGB(0, 0, 64));
        ColorScheme.colors[67] = int32_t(RGB(48, 48, 48));
        for (int c : {47, 48}) ColorScheme.colors[c] = int32_t(RGB(230, 230, 230));
        ColorScheme.colors[18] = int32_t(RGB(80, 255, 80));
        ColorScheme.colors[20] = int32_t(RGB(255, 96, 96));
        // The underlying at 3000; every option priced.
        SetLast(Ref(1, "m1707"), 3000000, 2990000);
        for (int k = 0; k < 40; ++k) {
            char code[32];
            for (char side : {'C', 'P'}) {
                snprintf(code, sizeof code, "m1707-%c-%d", side, 2000 + 50 * k);
                if (FindInstrument(code, 1)) SetLast(Ref(1, code), 10000 + 1000 * k, 9000 + 1000 * k);
            }
        }
        host.SetBounds(100, 100, 800, 460);
    }
    static COLORREF Fill(int slot) { return COLORREF(ColorScheme.colors[slot]) & 0xFFFFFF; }
    // A pixel of a control, from a grab of the host.
    static COLORREF At(const packgrab::ScreenShot& shot, TWinControl* c, int x, int y) {
        return shot.AtWindow(c->GetHandle(), x, y);
    }
    // The client point at the middle of a grid cell.
    // The host grabbed once the display shows what the view's window holds.
    packgrab::ScreenShot Shot(int width, int height) {
        packgrab::ScreenShot shot(host.GetHandle(), width, height);
        EXPECT_TRUE(PumpUntil([&] { return shot.Shows(view); })) << "the display never caught up with the view";
        return shot;
    }
    static POINT Middle(TMsgDrawGrid* grid, int col, int row) {
        const TRect r = grid->CellRect(col, row);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickCell(TMsgDrawGrid* grid, int col, int row) {
        const POINT p = Middle(grid, col, row);
        Click(grid->GetHandle(), p.x, p.y);
        Drain(grid->GetHandle());
    }
    void Key(TMsgDrawGrid* grid, int key) {
        PressKey(grid->GetHandle(), key);
        Drain(grid->GetHandle());
    }
};

TEST_F(TBoardOnScreen, ThreeGridsSideBySideAndAThumbDragScrollsThemTogether) {
    Make(Ref(1, "m1707-C-2050"), 800, 460);
    ASSERT_TRUE(PumpUntil([&] { return view->Panel1->Visible && view->ScrollBar1->Visible; }));
    packgrab::ScreenShot first = Shot(800, 460);
    first.Save("tboard_both_bars");
    // Calls left, strikes in the middle, puts right, side by side under the header band.
    EXPECT_EQ(view->DrawGrid1->Left, 0);
    EXPECT_EQ(view->DrawMidGrid1->Left, view->DrawGrid1->Width);
    EXPECT_EQ(view->DrawGrid2->Left + view->DrawGrid2->Width + 17, 800);
    EXPECT_EQ(At(first, view->DrawMidGrid1, 3, view->DrawMidGrid1->RowHeights[0] + 3), Fill(33));
    EXPECT_EQ(At(first, view, 3, 3), Fill(67)) << "the header band";
    // Row 2 is the 2050 strike: its call is in the money (fill 64), its put out of it (66).
    const POINT call = Middle(view->DrawGrid1, 1, 3), put = Middle(view->DrawGrid2, 1, 3);
    EXPECT_EQ(At(first, view->DrawGrid1, view->DrawGrid1->CellRect(1, 3).left + 2, call.y), Fill(64));
    EXPECT_EQ(At(first, view->DrawGrid2, view->DrawGrid2->CellRect(1, 3).left + 2, put.y), Fill(66));

    const int before = host.subscriptionUpdates;
    const int top = view->DrawGrid1->TopRow;
    ASSERT_NO_FATAL_FAILURE(DragThumbHalfway(view->ScrollBar2->GetHandle()));
    EXPECT_GT(view->DrawGrid1->TopRow, top);
    EXPECT_EQ(view->DrawGrid2->TopRow, view->DrawGrid1->TopRow);
    EXPECT_EQ(view->DrawMidGrid1->TopRow, view->DrawGrid1->TopRow);
    EXPECT_EQ(host.subscriptionUpdates, before + 1);
    packgrab::ScreenShot scrolled = Shot(800, 460);
    scrolled.Save("tboard_scrolled");
}

TEST_F(TBoardOnScreen, AColumnDraggedOrWidenedInThePutsGridChangesBoth) {
    host.SetBounds(100, 100, 1700, 460);
    Make(Ref(1, "m1707-C-3000"), 1600, 460);
    Drain(host.GetHandle());
    HWND puts = view->DrawGrid2->GetHandle();
    const int title = view->DrawGrid2->RowHeights[0] / 2;
    const TRect third = view->DrawGrid2->CellRect(3, 0), first = view->DrawGrid2->CellRect(0, 0);
    MouseDown(puts, (third.left + third.right) / 2, title);
    for (int x = (third.left + third.right) / 2; x > first.left + 5; x -= 15) MouseMove(puts, x, title, MK_LBUTTON);
    MouseUp(puts, first.left + 5, title);
    Drain(puts);
    // 成交量 (7) was fourth: it leads both grids now.
    EXPECT_EQ(view->Layout.ColumnIds[0], 7);
    EXPECT_EQ(view->Layout.ColumnIds[1], 6);
    EXPECT_EQ(OptionTableDefs->id[0][0], 7) << "the shared layout takes it";
    EXPECT_EQ(view->DrawGrid1->ColWidths[0], view->DrawGrid2->ColWidths[0]);

    // Widening 最新 (now second) by a few pixels stores more characters and snaps both grids to their width.
    const int chars = view->Layout.ColumnWidths[1], width = view->DrawGrid2->ColWidths[1];
    const TRect last = view->DrawGrid2->CellRect(1, 0);
    MouseDown(puts, last.right - 1, title);
    MouseMove(puts, last.right + 4, title, MK_LBUTTON);
    MouseMove(puts, last.right + 8, title, MK_LBUTTON);
    MouseUp(puts, last.right + 8, title);
    Drain(puts);
    EXPECT_EQ(view->Layout.ColumnWidths[1], DraggedColumnChars(width + 9, chars, width));
    EXPECT_GT(view->DrawGrid2->ColWidths[1], width);
    EXPECT_EQ(view->DrawGrid1->ColWidths[1], view->DrawGrid2->ColWidths[1]);
    packgrab::ScreenShot shot(host.GetHandle(), 800, 460);
    ASSERT_TRUE(shot.Grab());
    shot.Save("tboard_columns_moved");
}

TEST_F(TBoardOnScreen, ClicksAndArrowsMoveTheSelection) {
    Make(Ref(1, "m1707-C-2100"), 800, 460);
    Drain(host.GetHandle());
    struct Step {
        const char* what;
        std::function<void()> act;
        int row;
        const char* current;
        TMsgDrawGrid* focused;
    };
    TReportTStl* v = view;
    const std::vector<Step> steps = {
        {"a click on the calls grid of the put-only row takes its put", [&] { ClickCell(v->DrawGrid1, 1, 1); }, 1,
         "m1707-P-2000", v->DrawGrid2},
        {"Up on row 1 wraps to the last row, whose call stands in for its missing put",
         [&] { Key(v->DrawGrid2, VK_UP); }, 40, "m1707-C-3950", v->DrawGrid1},
        {"Down on the last row wraps to row 1", [&] { Key(v->DrawGrid1, VK_DOWN); }, 1, "m1707-P-2000", v->DrawGrid2},
        {"Down", [&] { Key(v->DrawGrid2, VK_DOWN); }, 2, "m1707-P-2050", v->DrawGrid2},
        {"Left takes the call", [&] { Key(v->DrawGrid2, VK_LEFT); }, 2, "m1707-C-2050", v->DrawGrid1},
        {"Right takes the put", [&] { Key(v->DrawGrid1, VK_RIGHT); }, 2, "m1707-P-2050", v->DrawGrid2},
        {"a strike click keeps the put side", [&] { ClickCell(v->DrawMidGrid1, 0, 4); }, 4, "m1707-P-2150",
         v->DrawGrid2},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(view->FocusRow, s.row) << s.what;
        EXPECT_EQ(CurrentCode(), s.current) << s.what;
        EXPECT_TRUE(s.focused->Focused()) << s.what;
    }
    EXPECT_EQ(view->DrawGrid1->RowHeights[4], view->DrawGrid1->DefaultRowHeight);
    EXPECT_FALSE(services.linkedContracts.empty()) << "the order panel follows the selection";
    EXPECT_EQ(services.linkedContracts.back(), Ref(1, "m1707-P-2150").ToInt());
}

TEST_F(TBoardOnScreen, TheWheelMovesTheSelectionAndWrapsAtTheEnds) {
    Make(Ref(1, "m1707-C-3900"), 800, 460);
    Drain(host.GetHandle());
    ASSERT_EQ(view->FocusRow, 39);
    ClickCell(view->DrawGrid1, 1, 39);
    HWND calls = view->DrawGrid1->GetHandle();
    struct Step {
        int delta, row;
    };
    for (const Step& s : {Step{-120, 40}, Step{-120, 1}, Step{120, 40}, Step{120, 39}}) {
        const POINT p = Middle(view->DrawGrid1, 1, view->DrawGrid1->TopRow);
        Wheel(calls, p.x, p.y, s.delta);
        ASSERT_TRUE(PumpUntil([&] { return view->FocusRow == s.row; })) << s.delta << " to " << s.row;
    }
}

// Enter and a double click on a cell open a chart of the current contract with every option of the board to page
// through, calls and puts in display order; the trend chart when it is preferred, else the candlestick chart.
TEST_F(TBoardOnScreen, EnterAndADoubleClickOpenAChartPagingThroughTheBoard) {
    Make(Ref(1, "m1707-C-2100"), 800, 460);
    Drain(host.GetHandle());
    ClickCell(view->DrawGrid1, 1, 3);
    Key(view->DrawGrid1, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return host.opened.size() == 1; }));
    services.trendFirst = false;
    const POINT cell = Middle(view->DrawGrid2, 1, 4);
    POINT screen = cell;
    ClientToScreen(view->DrawGrid2->GetHandle(), &screen);
    SetCursorPos(screen.x, screen.y);
    DoubleClick(view->DrawGrid2->GetHandle(), cell.x, cell.y);
    ASSERT_TRUE(PumpUntil([&] { return host.opened.size() == 2; }));
    EXPECT_EQ(host.opened[0].kind, ViewKind::Trend);
    EXPECT_EQ(host.opened[0].contract, Ref(1, "m1707-C-2100").ToInt());
    ASSERT_EQ(host.opened[0].steps.size(), 78u) << "40 strikes, one without a call and one without a put";
    EXPECT_EQ(host.opened[0].steps[0], Ref(1, "m1707-P-2000").ToInt());
    EXPECT_EQ(host.opened[0].steps[1], Ref(1, "m1707-C-2050").ToInt());
    EXPECT_EQ(host.opened[0].steps[size_t(host.opened[0].index)], Ref(1, "m1707-C-2100").ToInt());
    EXPECT_EQ(host.opened[1].kind, ViewKind::KLine);
    EXPECT_EQ(host.opened[1].contract, Ref(1, "m1707-P-2150").ToInt()) << "the clicked put";
}

TEST_F(TBoardOnScreen, ATitleDoubleClickOnTheStrikesSortsThemAndShowsTheArrow) {
    Make(Ref(1, "m1707-C-3000"), 800, 460);
    Drain(host.GetHandle());
    const POINT title = Middle(view->DrawMidGrid1, 0, 0);
    POINT screen = title;
    ClientToScreen(view->DrawMidGrid1->GetHandle(), &screen);
    SetCursorPos(screen.x, screen.y);
    DoubleClick(view->DrawMidGrid1->GetHandle(), title.x, title.y);
    ASSERT_TRUE(PumpUntil([&] { return view->Layout.SortDescending == 1; }));
    EXPECT_EQ(view->Layout.SortSide, kStrikeSide);
    EXPECT_EQ(SideCode(1, kCallSide), "m1707-C-3950") << "the highest strike first";
    EXPECT_EQ(view->FocusRow, 1) << "a sort selects row 1";
    packgrab::ScreenShot shot = Shot(800, 460);
    shot.Save("tboard_strikes_descending");
    // The title is drawn in the sorted colour.
    int sortedInk = 0;
    const TRect cell = view->DrawMidGrid1->CellRect(0, 0);
    for (int x = cell.left; x < cell.right; ++x)
        for (int y = cell.top; y < cell.bottom; ++y) sortedInk += At(shot, view->DrawMidGrid1, x, y) == Fill(22);
    EXPECT_GT(sortedInk, 10);
}

TEST_F(TBoardOnScreen, TheExpiryListChangesTheSeriesAndKeepsTheFocus) {
    Make(Ref(1, "m1707-C-3000"), 800, 460);
    Drain(host.GetHandle());
    HWND list = view->XPComboBox1->GetHandle();
    Click(list, 10, view->XPComboBox1->Height / 2);
    Drain(list);
    PressKey(list, VK_ESCAPE);
    Drain(list);
    ASSERT_TRUE(view->XPComboBox1->Focused());
    PressKey(list, VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return view->Chain.Rows.size() == 2; }));
    EXPECT_EQ(CurrentCode(), "m1709-C-3000") << "the first row's call, never the old contract";
    EXPECT_TRUE(view->XPComboBox1->Focused()) << "the focus stays in the list";
    EXPECT_EQ(view->DrawGrid1->RowCount, 3);
    packgrab::ScreenShot shot = Shot(800, 460);
    shot.Save("tboard_second_expiry");
}

}  // namespace
