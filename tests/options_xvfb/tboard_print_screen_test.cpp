// The option T-board on a real display: scrolled to its last column, the calls grid carries each call's fill on to
// its right edge; an underlying moved past a strike repaints that row in its new fill; the popup's 打印 prints the
// view, a wide one turned on the portrait page, black on white; a new underlying chosen by keys shows its first expiry
// in the stored sort; the option filter's progress dialog at half way (saved as PNG files when VX_GRAB_DIR names a
// folder, to be looked at).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/options/tboard_view_fixture.h"
#include "tests/shared/png_grab.h"
#include "options/option_filter_progress.h"
#include "vcl/progressbar.h"
#include "views/view_print.h"
#include "views/window_pixels.h"

namespace {

using namespace vxtest;

class TBoardEdges : public TBoardView {
  protected:
    TBoardEdges() {
        ColorScheme.colors[16] = int32_t(RGB(0, 0, 0));
        ColorScheme.colors[33] = int32_t(RGB(32, 32, 96));
        ColorScheme.colors[62] = int32_t(RGB(0, 0, 0));
        ColorScheme.colors[63] = int32_t(RGB(0, 0, 160));
        ColorScheme.colors[64] = int32_t(RGB(64, 0, 0));
        ColorScheme.colors[65] = int32_t(RGB(0, 64, 0));
        ColorScheme.colors[66] = int32_t(RGB(0, 0, 64));
        ColorScheme.colors[67] = int32_t(RGB(48, 48, 48));
        for (int c : {17, 18, 19, 20, 21, 22, 46, 47, 48}) ColorScheme.colors[c] = int32_t(RGB(230, 230, 230));
        savedStyle = BoardRowStyle;
        BoardRowStyle = 3;
        // The underlying at 3000; every option priced.
        SetLast(Ref(1, "m1707"), 3000000, 2990000);
        for (int k = 0; k < 40; ++k)
            for (char side : {'C', 'P'}) {
                char code[32];
                snprintf(code, sizeof code, "m1707-%c-%d", side, 2000 + 50 * k);
                if (FindInstrument(code, 1)) SetLast(Ref(1, code), 10000 + 1000 * k, 9000 + 1000 * k);
            }
        host.SetBounds(100, 100, 800, 460);
    }
    ~TBoardEdges() override { BoardRowStyle = savedStyle; }
    static COLORREF Fill(int slot) { return COLORREF(ColorScheme.colors[slot]) & 0xFFFFFF; }
    // The grid's picture once its title row shows the title fill at x.
    WindowImage Painted(TMsgDrawGrid* grid, int x) {
        WindowImage image;
        EXPECT_TRUE(PumpUntil([&] {
            image = GrabWindow(grid->GetHandle());
            return image.Valid() && image.At(x, 2) == Fill(33);
        }));
        return image;
    }
    int savedStyle = 0;
};

// Scrolled to the right end, the calls grid's columns stop short of its edge: the strip beyond them takes each
// call's fill (the selected row's with its yellow frame), the title strip the title fill, a put-only row nothing.
TEST_F(TBoardEdges, PastTheLastColumnEachCallsRowFillRunsOnToTheEdge) {
    Make(Ref(1, "m1707-C-2100"), 800, 460);
    ASSERT_TRUE(PumpUntil([&] { return view->ScrollBar1->Visible; }));
    HWND bar = view->ScrollBar1->GetHandle();
    RECT r;
    GetClientRect(bar, &r);
    for (int left = -1; left != view->DrawGrid1->LeftCol;) {
        left = view->DrawGrid1->LeftCol;
        Click(bar, r.right - 5, r.bottom / 2);
        Drain(bar);
    }
    TMsgDrawGrid* calls = view->DrawGrid1;
    int used = 0;
    for (int c = calls->LeftCol; c < calls->ColCount; ++c) used += calls->ColWidths[c];
    ASSERT_LT(used + 4, calls->Width) << "the last columns end short of the grid's edge";
    const int x = calls->Width - 2;
    const WindowImage shot = Painted(calls, x);
    ASSERT_TRUE(shot.Valid());
    packgrab::SavePng("tboard_right_strip", shot.pixels, shot.width, shot.height);
    auto cell = [&](int row) { return calls->CellRect(calls->LeftCol, row); };
    auto middle = [&](int row) { return (cell(row).top + cell(row).bottom) / 2; };
    // Row 1 lists a put only; row 2 (2050) and row 4 (2150) are calls in the money; row 3 (2100) is selected.
    EXPECT_EQ(view->FocusRow, 3);
    EXPECT_EQ(shot.At(x, middle(1)), Fill(16));
    EXPECT_EQ(shot.At(x, middle(2)), Fill(64));
    EXPECT_EQ(shot.At(x, middle(4)), Fill(64));
    const COLORREF tinted = (Fill(63) & 0x00FFFF) | ((((Fill(63) >> 16) & 0xFF) + 50) % 256) << 16;
    EXPECT_EQ(shot.At(x, middle(3)), tinted);
    EXPECT_EQ(shot.At(x, cell(3).top), RGB(255, 255, 0)) << "the frame's top line";
    EXPECT_EQ(shot.At(x, cell(3).bottom - 1), RGB(255, 255, 0)) << "the frame's bottom line";
}

// The underlying moving past a strike on a quote: that row's calls change their moneyness fill in every cell at the
// next paint, while a row still in the money keeps its fill; a paint works out each row's fill afresh.
TEST_F(TBoardEdges, AnUnderlyingMovedPastAStrikeRepaintsThatRowInItsNewFill) {
    Make(Ref(1, "m1707-C-2100"), 800, 460);
    TMsgDrawGrid* calls = view->DrawGrid1;
    auto cell = [&](int column, int row) { return calls->CellRect(column, row); };
    // Row 2 (2050) and row 4 (2150) are calls in the money at 3000; row 3 is selected.
    auto rowFill = [&](const WindowImage& shot, int row) {
        std::vector<COLORREF> fills;
        for (int c = calls->LeftCol; c < calls->ColCount && cell(c, row).right <= calls->Width; ++c)
            fills.push_back(shot.At(cell(c, row).left + 1, cell(c, row).top + 1));
        return fills;
    };
    WindowImage before = Painted(calls, 2);
    ASSERT_TRUE(before.Valid());
    const std::vector<COLORREF> inTheMoney(rowFill(before, 4).size(), Fill(64));
    ASSERT_GE(inTheMoney.size(), 3u);
    EXPECT_EQ(rowFill(before, 2), inTheMoney);
    EXPECT_EQ(rowFill(before, 4), inTheMoney);
    // Down to 2100: the 2150 call is out of the money, the 2050 call still in it.
    SetLast(Ref(1, "m1707"), 2100000, 2990000);
    view->ViewCommand(ViewCommand::QuoteChanged, Ref(1, "m1707"), 0, 0x01);
    const std::vector<COLORREF> outOfTheMoney(inTheMoney.size(), Fill(66));
    WindowImage after;
    EXPECT_TRUE(PumpUntil([&] {
        after = GrabWindow(calls->GetHandle());
        return after.Valid() && rowFill(after, 4) == outOfTheMoney;
    })) << "the 2150 call's cells did not all take the out-of-the-money fill";
    packgrab::SavePng("tboard_moneyness_moved", after.pixels, after.width, after.height);
    EXPECT_EQ(rowFill(after, 2), inTheMoney);
}

// 打印 from the popup: the page comes out, and the picture it carries is the view turned (the header band along the
// right edge), the title and empty fills white, everything else black.
TEST_F(TBoardEdges, AWideViewsPrintComesOutTurnedBlackOnWhite) {
    Make(Ref(1, "m1707-C-2100"), 800, 460);
    Drain(host.GetHandle());
    const std::string pdf = tree.Tree().Root() + "/tboard.pdf";
    {
        CommonDialogs dialogs;
        dialogs.Choose(pdf);
        MessageBoxes boxes;
        bool shown = false;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& request, UINT& command) {
            shown = true;
            char text[64];
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
                GetMenuStringA(request.menu, UINT(i), text, sizeof text, MF_BYPOSITION);
                if (std::string(text) == "打印(&P)") command = GetMenuItemID(request.menu, i);
            }
            return true;
        });
        Click(view->DrawGrid1->GetHandle(), 30, 60, 2);
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(pdf); }));
        InstallDefaultPopupMenuChooser();
        EXPECT_TRUE(shown);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    const int W = view->Width, H = view->Height;
    const ViewPrintPlacement place = PlaceViewPrint(W, H, 2480, 3508);
    ASSERT_TRUE(place.turned);
    std::vector<COLORREF> pixels;
    ASSERT_TRUE(CopyWindowPixels(view->GetHandle(), W, H, pixels));
    const std::vector<COLORREF> picture = ViewBlackAndWhite(pixels, W, H, true);
    packgrab::SavePng("tboard_print", picture, H, W);
    // Turned, the view's (x, y) is the picture's (H - 1 - y, x).
    auto at = [&](int x, int y) { return picture[size_t(x) * size_t(H) + size_t(H - 1 - y)]; };
    // The calls grid's title row: white fill, its titles' ink; the put-only first row's calls cell white; the header
    // band, not one of the white fills, black.
    const int top = view->DrawGrid1->Top, titleHeight = view->DrawGrid1->RowHeights[0];
    int ink = 0;
    for (int y = top; y < top + titleHeight; ++y)
        for (int x = 0; x < view->DrawGrid1->Width; ++x) ink += at(x, y) == 0;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(at(1, top + 1), 0xFFFFFFu);
    const TRect putOnly = view->DrawGrid1->CellRect(0, 1);
    EXPECT_EQ(at(putOnly.left + 1, top + putOnly.top + 1), 0xFFFFFFu);
    EXPECT_EQ(at(1, 1), 0u);
}

// After a sort of the strikes, the underlying list chosen by keys: the new underlying's first expiry, its strikes in
// the stored order, and the keys still in the list.
TEST_F(TBoardEdges, ANewUnderlyingShowsItsFirstExpiryInTheStoredSort) {
    Make(Ref(1, "m1709-C-3000"), 800, 460);
    Drain(host.GetHandle());
    EXPECT_EQ(view->XPComboBox1->ItemIndex, 1) << "the later month of 豆粕";
    const POINT title{view->DrawMidGrid1->Width / 2, view->DrawMidGrid1->RowHeights[0] / 2};
    DoubleClick(view->DrawMidGrid1->GetHandle(), title.x, title.y);
    ASSERT_TRUE(PumpUntil([&] { return view->Layout.SortSide == kStrikeSide && view->Layout.SortDescending == 1; }));
    HWND list = view->XPComboBox2->GetHandle();
    Click(list, 10, view->XPComboBox2->Height / 2);
    Drain(list);
    PressKey(list, VK_ESCAPE);
    Drain(list);
    ASSERT_TRUE(view->XPComboBox2->Focused());
    PressKey(list, VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return SideCode(1, kCallSide).rfind("y", 0) == 0; }));
    EXPECT_EQ(view->XPComboBox1->ItemIndex, 0) << "the first expiry";
    EXPECT_NE(std::string(AnsiString(view->XPComboBox1->Text).c_str()).find("1707"), std::string::npos);
    EXPECT_EQ(SideCode(1, kCallSide), "y1707-C-6100") << "the higher strike first, as stored";
    EXPECT_EQ(SideCode(2, kPutSide), "y1707-P-6000");
    EXPECT_EQ(view->DrawGrid1->RowCount, 3);
    EXPECT_TRUE(view->XPComboBox2->Focused()) << "the keys stay in the list";
    packgrab::ScreenShot shot(host.GetHandle(), 800, 460);
    ASSERT_TRUE(PumpUntil([&] { return shot.Shows(view); })) << "the display never caught up with the view";
    shot.Save("tboard_new_underlying");
}

// The option filter's progress dialog half way: the bar filled over its left half only.
TEST(FilterProgressOnScreen, TheBarFillsToItsPosition) {
    TVXProgressForm form(nullptr);
    form.Show();
    form.SetPosition(500);
    TProgressBar* bar = form.ProgressBar1;
    packgrab::ScreenShot shot(form.GetHandle(), form.ClientWidth, form.ClientHeight);
    ASSERT_TRUE(PumpUntil([&] { return shot.Shows(bar); }));
    shot.Save("filter_progress_half");
    const WindowImage image = GrabWindow(bar->GetHandle());
    ASSERT_TRUE(image.Valid());
    const int y = image.height / 2;
    EXPECT_NE(image.At(image.width / 4, y), image.At(image.width * 3 / 4, y)) << "filled left, empty right";
    EXPECT_EQ(image.At(image.width / 4, y), image.At(image.width / 2 - 4, y));
}

}  // namespace
