// The quote board and its column layout dialog on a real display: the dialog driven by clicks (add, remove, move a
// run, a width typed) with its long lists scrolled, a board whose rows overflow showing its scroll bars, where a
// drag of the thumb scrolls it and renews the subscription once, when the capture ends, the current row's yellow
// frame and the tab strip (saved as PNG files when VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/adjust_title.h"
#include "views/view_print.h"
#include "board/report_form.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/tab_set_colours.h"
#include "controls/vexa_tab_set.h"
#include "controls/xp_list_box.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "marketdata/data_io.h"
#include "marketdata/quote_record.h"
#include "tests/board/report_fixture.h"
#include "tests/shared/board_screen.h"
#include "tests/shared/png_grab.h"
#include "views/view_command.h"
#include "views/window_pixels.h"

namespace {

using namespace vxtest;

// A board market of 60 contracts, so 60 rows overflow a board of 400 pixels.
class BoardOnScreen : public ReportTest {
  protected:
    BoardOnScreen() {
        std::vector<InstrumentSetup> items;
        for (int i = 0; i < 60; ++i) {
            char code[16];
            snprintf(code, sizeof code, "cu%04d", 2400 + i);
            items.push_back({code, "沪铜", 0});
        }
        tree.NameTable("shfe", items);
        BlockClearAll(true);
        DestroyMarkets();
        EXPECT_TRUE(tree.Init());
        // A dark board with a grey band on even rows and a blue title row.
        UseDarkBoardScheme(RGB(0, 0, 128));
        ColorScheme.colors[62] = int32_t(RGB(28, 28, 28));
    }
    ScopedColorScheme scheme;
};

TEST_F(BoardOnScreen, OverflowingRowsShowTheScrollBarAndAThumbDragRenewsOnce) {
    std::vector<uint16_t> all;
    for (uint16_t i = 0; i < 60; ++i) all.push_back(i);
    const int copper = ListBlock("铜", 0, all);
    host.SetBounds(100, 100, 800, 500);
    Make({copper}, copper, Contract(0, 0), {0, 9, 1, 6, 7, 10, 11, 59, 3, 4, 5, 2, 24, 8, 12, 13, 21, 30});
    ASSERT_EQ(board->rowCount, 60);
    board->UpdateVertScrollBar();
    board->UpdateHorzScrollBar();
    ASSERT_TRUE(PumpUntil([&] { return board->Panel2->Visible; }));
    EXPECT_TRUE(board->Panel1->Visible) << "eighteen columns overflow 640 pixels";
    vxtest::Drain(board->GetHandle());

    const int before = host.subscriptionUpdates;
    const int top = board->DrawGrid1->TopRow;
    ASSERT_NO_FATAL_FAILURE(DragThumbHalfway(board->ScrollBar2->GetHandle()));
    EXPECT_GT(board->DrawGrid1->TopRow, top);
    EXPECT_EQ(host.subscriptionUpdates, before + 1);

    packgrab::ScreenShot shot(host.GetHandle(), 800, 500);
    ASSERT_TRUE(shot.Grab());
    shot.Save("board_scrolled");
}

// The framed row style (value 2) draws a yellow frame along the current row's cells, top and bottom.
TEST_F(BoardOnScreen, TheFramedRowStyleDrawsAYellowFrameAroundTheCurrentRow) {
    std::vector<uint16_t> all;
    for (uint16_t i = 0; i < 10; ++i) all.push_back(i);
    const int copper = ListBlock("铜", 0, all);
    host.SetBounds(100, 100, 800, 500);
    const int style = BoardRowStyle;
    BoardRowStyle = 1 | 2;
    Make({copper}, copper, Contract(0, 3), {0, 9, 1, 6});
    vxtest::Drain(board->GetHandle());
    packgrab::ScreenShot shot(host.GetHandle(), 800, 500);
    auto at = [&](int x, int y) { return shot.AtWindow(board->DrawGrid1->GetHandle(), x, y); };
    const COLORREF yellow = RGB(255, 255, 0);
    const int row = board->DrawGrid1->Row;
    ASSERT_EQ(row, 4);
    const TRect name = board->DrawGrid1->CellRect(2, row);
    const TRect other = board->DrawGrid1->CellRect(2, row + 1);
    // The screen has caught up once the frame's top shows.
    EXPECT_TRUE(PumpUntil([&] { return shot.Grab() && at((name.left + name.right) / 2, name.top) == yellow; }));
    shot.Save("board_yellow_frame");
    EXPECT_EQ(at((name.left + name.right) / 2, name.bottom - 1), yellow);
    EXPECT_NE(at((other.left + other.right) / 2, other.bottom - 1), yellow) << "the next row has none";
    BoardRowStyle = style;
}

TEST_F(BoardOnScreen, TheTabStripShowsItsGradientWidthsAndTheSubBlockTriangle) {
    const int shfe = ListBlock("上海市场", 0, {0, 1});
    const int index = ListBlock("股指期货", 1, {0});
    host.SetBounds(100, 100, 800, 500);
    Make({shfe, index}, shfe, Contract(0, 0));
    board->Tabs->Tabs->Strings[1] = "^股指期货";
    board->Tabs->Invalidate();
    vxtest::Drain(board->GetHandle());
    RECT first, second;
    ASSERT_TRUE(board->Tabs->GetItemRect(0, &first));
    ASSERT_TRUE(board->Tabs->GetItemRect(1, &second));
    EXPECT_EQ(first.right - first.left, 48) << "上海: 4 bytes";
    EXPECT_EQ(second.right - second.left, 78) << "^股指期货: 9 bytes";
    packgrab::ScreenShot shot(host.GetHandle(), 800, 500);
    ASSERT_TRUE(PumpUntil([&] { return shot.ShowsWindow(board->Tabs->GetHandle()); }));
    shot.Save("board_tabs");
    RECT tabs;
    GetWindowRect(board->Tabs->GetHandle(), &tabs);
    auto at = [&](int x, int y) { return shot.AtWindow(board->Tabs->GetHandle(), x, y); };
    // Past the last tab the strip runs from its light colour at the top to its colour at the bottom.
    const int h = tabs.bottom - tabs.top, empty = int(second.right) + 40;
    EXPECT_EQ(at(empty, 0), TabSetLightColor & 0xFFFFFF);
    EXPECT_EQ(at(empty, h - 1), TabSetColor & 0xFFFFFF);
    // The sub-block tab's triangle: three rows in the caption colour, widening downwards, right of its text.
    const COLORREF caption = TabSetCaptionColor & 0xFFFFFF;
    std::vector<int> widths(3, 0);
    for (int row = 0; row < 3; ++row)
        for (int x = int(second.right) - 15; x < int(second.right) - 2; ++x)
            widths[size_t(row)] += at(x, int(second.top) + 9 + row) == caption;
    EXPECT_EQ(widths, (std::vector<int>{1, 3, 5}));
}

// A wide board on a portrait page: its picture is turned, the title row along the right edge, black on white.
TEST_F(BoardOnScreen, AWideBoardsPrintComesOutTurnedBlackOnWhite) {
    std::vector<uint16_t> all;
    for (uint16_t i = 0; i < 10; ++i) all.push_back(i);
    const int copper = ListBlock("铜", 0, all);
    host.SetBounds(100, 100, 800, 500);
    Make({copper}, copper, Contract(0, 0), {0, 9, 1, 6, 7, 10, 11});
    vxtest::Drain(board->GetHandle());
    const int W = board->Width, H = board->Height;
    const ViewPrintPlacement place = PlaceViewPrint(W, H, 2480, 3508);
    ASSERT_TRUE(place.turned);
    std::vector<COLORREF> pixels;
    ASSERT_TRUE(CopyWindowPixels(board->GetHandle(), W, H, pixels));
    const std::vector<COLORREF> picture = ViewBlackAndWhite(pixels, W, H, true);
    packgrab::SavePng("board_print", picture, H, W);
    EXPECT_GT(std::count(picture.begin(), picture.end(), 0xFFFFFFu), std::count(picture.begin(), picture.end(), 0u));
    // The title row's texts: ink in the band of columns along the right edge, across the names' and prices' run.
    POINT grid{0, 0};
    MapWindowPoints(board->DrawGrid1->GetHandle(), board->GetHandle(), &grid, 1);
    const int titleHeight = board->DrawGrid1->RowHeights[0];
    int ink = 0;
    for (int x = H - grid.y - titleHeight; x < H - grid.y; ++x)
        for (int y = 0; y < W; ++y) ink += picture[size_t(y) * size_t(H) + size_t(x)] == 0;
    EXPECT_GT(ink, 100);
}

TEST_F(BoardOnScreen, TheColumnLayoutDialogDrivenByClicks) {
    LoadTableDefs(nullptr);
    auto* dialog = new TAdjTitle(nullptr);
    dialog->Setup(0, 0);
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->GetHandle()) != 0; }));
    auto clickItem = [](TXPListBox* list, int index, UINT keys = 0) {
        if (index < list->TopIndex || index >= list->TopIndex + 300 / 16) list->TopIndex = index;
        const TRect r = list->ItemRect(index);
        Click(list->GetHandle(), r.left + 20, (r.top + r.bottom) / 2, 1, keys);
        ASSERT_TRUE(PumpUntil([&] { return list->Selected[index]; }));
    };
    auto press = [](TWinControl* c) {
        Click(c->GetHandle(), c->Width / 2, c->Height / 2);
        vxtest::Drain(c->GetHandle());
    };
    // The available list is long: its last items are reached by scrolling.
    const int last = dialog->ListBox2->Items->Count - 1;
    clickItem(dialog->ListBox2, last);
    EXPECT_GT(dialog->ListBox2->TopIndex, 0);
    press(dialog->Button3);
    EXPECT_EQ(dialog->layouts[0].count, 17);
    clickItem(dialog->ListBox1, 0);
    press(dialog->Button4);
    clickItem(dialog->ListBox1, 3);
    clickItem(dialog->ListBox1, 5, MK_SHIFT);
    press(dialog->Button7);
    EXPECT_TRUE(dialog->ListBox1->Selected[2] && dialog->ListBox1->Selected[4]);
    clickItem(dialog->ListBox1, 1);
    Click(dialog->Edit1->GetHandle(), 3, 3);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == dialog->Edit1->GetHandle(); }));
    SendMessageA(dialog->Edit1->GetHandle(), EM_SETSEL, 0, -1);
    PressKey(dialog->Edit1->GetHandle(), '6', "6");
    ASSERT_TRUE(PumpUntil([&] { return dialog->layouts[0].widths[1] == 6; }));
    vxtest::Drain(dialog->GetHandle());

    packgrab::ScreenShot shot(dialog->GetHandle(), 684, 508);
    ASSERT_TRUE(shot.Grab());
    shot.Save("column_layout_dialog");
    delete dialog;
}

}  // namespace

namespace {

// What the grid's window holds now against what a whole repaint then draws into it.
void ExpectShowsAWholeRepaint(HWND grid, const char* why) {
    const vxtest::WindowImage now = vxtest::GrabWindow(grid);
    ASSERT_TRUE(now.Valid());
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    vxtest::Drain(grid);
    const vxtest::WindowImage whole = vxtest::GrabWindow(grid);
    ASSERT_TRUE(whole.Valid());
    EXPECT_TRUE(now.pixels == whole.pixels) << why;
}

// Quotes repaint only the cells they change; what the board's window then holds is what a whole repaint draws.
TEST_F(BoardOnScreen, QuotesRepaintingTheirChangedCellsLeaveTheBoardAsAWholeRepaintDrawsIt) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    host.SetBounds(100, 100, 800, 500);
    Make({copper}, copper, Contract(0, 0), {0, 9, 1, 6, 10, 11, 25, 26, 7});
    // The flashes' clock held, so both pictures see the same flashes.
    board->Timer1->Enabled = false;
    HWND grid = board->DrawGrid1->GetHandle();
    vxtest::Drain(board->GetHandle());
    // Prices moving up and down, one column at a time, each a quote of its own.
    for (int step = 0; step < 6; ++step) {
        const STKPTR contract = Contract(0, uint16_t(step % 4));
        QuoteRecord& q = GetMarket(0)->quotes[contract.index];
        q.prevClose = 70000;
        if (step % 2 == 0) q.last = 70000 + (step - 2) * 150;
        q.bid[0].price = 69900 - step * 10;
        q.ask[0].price = 70100 + step * 10;
        board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, step % 2 == 0 ? 1 | 8 | 16 : 8 | 16);
        vxtest::Drain(board->GetHandle());
    }
    ExpectShowsAWholeRepaint(grid, "the cells left alone still show what a whole repaint draws");
}

}  // namespace

namespace {

// Flashes ending repaint only the cells they lit; the board then holds what a whole repaint draws, the flash gone.
TEST_F(BoardOnScreen, EndedFlashesLeaveTheBoardAsAWholeRepaintDrawsIt) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    host.SetBounds(100, 100, 800, 500);
    Make({copper}, copper, Contract(0, 0), {0, 9, 1, 6, 10, 11, 25, 26, 7, 32});
    // The flashes' clock is stepped by hand.
    board->Timer1->Enabled = false;
    HWND grid = board->DrawGrid1->GetHandle();
    vxtest::Drain(board->GetHandle());
    for (int step = 0; step < 4; ++step) {
        const STKPTR contract = Contract(0, uint16_t(step));
        QuoteRecord& q = GetMarket(0)->quotes[contract.index];
        q.prevClose = 70000;
        q.last = 70000 + (step - 2) * 150;
        q.bid[0].price = 69900 - step * 10;
        q.ask[0].price = 70100 + step * 10;
        board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, step % 2 == 0 ? 1 | 8 | 16 : 16 | 128);
        vxtest::Drain(board->GetHandle());
        board->Timer1Timer();
    }
    for (int tick = 0; tick < 16; ++tick) {
        board->Timer1Timer();
        vxtest::Drain(board->GetHandle());
    }
    ExpectShowsAWholeRepaint(grid, "no cell is left showing its flash");
}

}  // namespace

namespace {

// A quote's repaint keeps the look it found for the paint; what comes between it and the paint still shows: a second
// quote of the row putting the price back or moving another cell, a flash ending, the current row moving, and a price
// moved while a clip cut the cell's paint.
TEST_F(BoardOnScreen, WhatComesBetweenAQuoteAndItsPaintStillShows) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    host.SetBounds(100, 100, 800, 500);
    Make({copper}, copper, Contract(0, 0), {0, 9, 1, 6, 10, 11, 25, 26, 7});
    board->Timer1->Enabled = false;
    HWND grid = board->DrawGrid1->GetHandle();
    const STKPTR contract = Contract(0, 1);
    QuoteRecord& q = GetMarket(0)->quotes[contract.index];
    q.prevClose = q.last = 70000;
    q.bid[0].price = 69900;
    q.ask[0].price = 70100;
    board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 0);
    vxtest::Drain(board->GetHandle());
    auto quote = [&](int32_t last, uint32_t mask) {
        q.last = last;
        board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, int32_t(mask));
    };

    quote(70300, 0);
    quote(70000, 0);
    vxtest::Drain(board->GetHandle());
    ExpectShowsAWholeRepaint(grid, "the price put back before the paint");

    quote(70150, 0);
    q.bid[0].price = 69850;
    board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 0);
    vxtest::Drain(board->GetHandle());
    ExpectShowsAWholeRepaint(grid, "a later quote of the row moved another cell before the paint");

    quote(70450, 1 | 8 | 16);
    for (int tick = 0; tick < 16; ++tick) board->Timer1Timer();
    vxtest::Drain(board->GetHandle());
    ExpectShowsAWholeRepaint(grid, "the flash over before the paint");

    quote(69800, 0);
    PressKey(grid, VK_DOWN);
    vxtest::Drain(board->GetHandle());
    ExpectShowsAWholeRepaint(grid, "the current row moved before the paint");

    const int row = board->FindRow(contract) + 1;
    quote(70550, 0);
    RECT half = board->DrawGrid1->CellRect(3, row);
    half.right = (half.left + half.right) / 2;
    RedrawWindow(grid, &half, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    quote(70600, 0);
    vxtest::Drain(board->GetHandle());
    ExpectShowsAWholeRepaint(grid, "a price moved after a clip cut the cell's paint");
}

}  // namespace
