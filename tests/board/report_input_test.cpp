// The quote board's tabs and input as a user drives them: captions and widths, closing and removing tabs, locating
// a contract, clicks on sub-block tabs; navigation keys with their wrap, paging and one subscription per gesture,
// the tab preview, variety paging, Escape, double clicks on titles and the flash timer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/window_messages.h"
#include "marketdata/quote_record.h"
#include "report_fixture.h"
#include "views/mv_main.h"

namespace {

using namespace vxtest;

// Works the quote board through its tab handlers and through keys and clicks delivered to its
// windows, then compares the row, the tab and the shown block with what a user would see. A test
// first creates its blocks, since the saved cell that Make fills holds just their ids, and then
// builds the board over them. Input takes effect through the message queue, so the helpers pump it
// before the state is read. Subscription requests are counted by the host window, which lets a
// test compare the count before and after a gesture. The tab tests share this fixture under a
// second suite name.
class BoardInput : public ReportTest {
  protected:
    // Asked anew at each use because several tests delete the board and make another, which gives
    // the grid a new window.
    HWND Grid() { return board->DrawGrid1->GetHandle(); }
    void Focus() {
        if (GetFocus() != Grid()) ::SetFocus(Grid());
        PumpUntil([&] { return GetFocus() == Grid(); });
    }
    // The grid must have the focus before the key goes out, and the queue is drained afterwards so
    // that the next expectation reads the state the key left.
    void Press(int key) {
        Focus();
        PressKey(Grid(), key);
        vxtest::Drain(Grid());
    }
    // A block of n rows cycling over the copper contracts.
    int Rows(int n) {
        std::vector<uint16_t> list;
        // The contracts repeat, so Rows(6) lists 0, 1, 2, 3, 0, 1. In longer blocks a place is
        // therefore checked by row number, as one code stands in several rows.
        for (int i = 0; i < n; ++i) list.push_back(uint16_t(i % 4));
        return ListBlock("铜", 0, list);
    }
};
using BoardTabStrip = BoardInput;

TEST_F(BoardTabStrip, CaptionsDropATrailingMarketAndWidthsFollowTheBytes) {
    const int shfe = ListBlock("上海市场", 0, {0, 1});
    const int index = ListBlock("股指", 1, {0});
    Make({shfe, index}, shfe, Contract(0, 0));
    EXPECT_EQ(std::string(board->Tabs->Tabs->Get(0).c_str()), "上海");
    EXPECT_EQ(board->Tabs->ItemWidth(0), 48);
    board->Tabs->Tabs->Strings[1] = "^铜期a";
    // The caption is two bytes longer than the one above and the tab 12 pixels wider, which makes
    // 6 pixels a byte.
    EXPECT_EQ(board->Tabs->ItemWidth(1), 60);
    // A located contract's block gets its whole name.
    const int stocks = ListBlock("沪市市场", 2, {0});
    // Neither open tab lists a contract of market 2, so the board has to find the block elsewhere
    // and append a third tab for it.
    board->LocateStock(Contract(2, 0));
    ASSERT_EQ(board->tabCount, 3);
    EXPECT_EQ(board->tabBlockIds[2], stocks);
    EXPECT_EQ(std::string(board->Tabs->Tabs->Get(2).c_str()), "沪市市场");
    EXPECT_EQ(CurrentCode(), "600000");
}

TEST_F(BoardTabStrip, ClosingKeepsTheLastTabAndShowsTheLeftNeighbour) {
    const int a = ListBlock("铜", 0, {0}), b = ListBlock("股指", 1, {0}), c = ListBlock("股票", 2, {0});
    Make({a}, a, Contract(0, 0));
    board->N3Click(nullptr);
    EXPECT_EQ(board->tabCount, 1) << "the only tab stays";
    // Make merely overwrites the pointer, so the first board has to be deleted here; the null
    // keeps the fixture's destructor from deleting it a second time.
    delete board;
    board = nullptr;
    Make({a, b, c}, a, Contract(0, 0));
    board->N3Click(nullptr);
    EXPECT_EQ(board->tabCount, 2);
    EXPECT_EQ(board->attr.blockShown, b) << "closing the first shows the second, now first";
    EXPECT_EQ(board->Tabs->TabIndex, 0);
    // The tabs are now b and c. Setting the index from code loads the block at once, unlike the
    // arrow keys' preview, so c is shown before it is closed.
    board->Tabs->TabIndex = 1;
    ASSERT_EQ(board->attr.blockShown, c);
    board->N3Click(nullptr);
    EXPECT_EQ(board->attr.blockShown, b);
    EXPECT_EQ(board->attr.blockCount, 1);
    EXPECT_EQ(board->Tabs->Tabs->Count, 1);
}

TEST_F(BoardTabStrip, ADeletedBlockLeavesItsTabOrGivesWayToTheFirstSystemBlock) {
    const int a = ListBlock("铜", 0, {0}), b = ListBlock("股指", 1, {0});
    const int first = ListBlock("上海期货交易所", 0, {1, 2});
    Make({a, b}, a, Contract(0, 0));
    // Block b is not the shown one, so its tab goes and the board stays on a.
    board->RemoveBlock(b);
    EXPECT_EQ(board->tabCount, 1);
    EXPECT_EQ(board->attr.blockShown, a);
    // Now the shown block is also the last tab. The strip may not become empty, so the board opens
    // a block that had no tab, and its rows are loaded too.
    board->RemoveBlock(a);
    ASSERT_EQ(board->tabCount, 1);
    EXPECT_EQ(board->tabBlockIds[0], first);
    EXPECT_EQ(board->attr.blockShown, first);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2406", "cu2407"}));
}

TEST_F(BoardTabStrip, LocatingAnUnlistedContractAtSixtyFourTabsDropsTheLast) {
    std::vector<int> many;
    // The 64 blocks all hold the same single contract of market 0, so a contract of market 1 is
    // certain to be in none of the tabs.
    for (int i = 0; i < 64; ++i) many.push_back(ListBlock(("块" + std::to_string(i)).c_str(), 0, {0}));
    Make(many, many[0], Contract(0, 0));
    ASSERT_EQ(board->tabCount, 64);
    const int index = ListBlock("股指", 1, {0, 1});
    // There is no room for a 65th tab: the new block takes position 63 and the tab at 62 stays as
    // it was.
    board->LocateStock(Contract(1, 1));
    EXPECT_EQ(board->tabCount, 64);
    EXPECT_EQ(board->tabBlockIds[63], index);
    EXPECT_EQ(board->tabBlockIds[62], many[62]);
    EXPECT_EQ(board->attr.blockShown, index);
    EXPECT_EQ(CurrentCode(), "T2403");
}

TEST_F(BoardTabStrip, PuttingARowTwiceIntoABlockAddsItOnce) {
    const int copper = ListBlock("铜", 0, {0, 1});
    BlockRecord* mine = BlockFindById(int16_t(UserBlock("自选")));
    ASSERT_NE(mine, nullptr);
    // The second row is current, so the index 1 found in the block below proves that the current
    // row was added and not simply the first.
    Make({copper}, copper, Contract(0, 1));
    board->AddCurrentRowToBlock(mine->blockId);
    board->AddCurrentRowToBlock(mine->blockId);
    ASSERT_EQ(mine->memberCount, 1);
    EXPECT_EQ(int(mine->members[0].index), 1);
}

TEST_F(BoardInput, DownAndUpWrapAroundTheRows) {
    Make({Rows(4)}, Rows(4), Contract(0, 3));
    // Grid row 0 holds the titles, so contract 3, the fourth in the block, stands in grid row 4.
    // The wrap runs between rows 1 and 4 and skips the titles.
    ASSERT_EQ(board->DrawGrid1->Row, 4);
    Press(VK_DOWN);
    EXPECT_EQ(board->DrawGrid1->Row, 1);
    Press(VK_UP);
    EXPECT_EQ(board->DrawGrid1->Row, 4);
    EXPECT_EQ(CurrentCode(), "cu2409");
}

TEST_F(BoardInput, PageDownOnTheLastPageShowsTheFirstKeepingTheOffset) {
    const int block = Rows(40);
    Make({block}, block, Contract(0, 0));
    const int v = board->VisibleRows();
    // With all rows in view there would be no second page and the paging below would prove
    // nothing.
    ASSERT_LT(v, 40);
    Press(VK_DOWN);
    ASSERT_EQ(board->DrawGrid1->Row, 2);
    // Bounds the paging loop: if the top row stopped advancing, the test would fail on its
    // expectations after 40 presses and not hang.
    int guard = 0;
    while (board->DrawGrid1->TopRow + v <= 40 && guard++ < 40) Press(VK_NEXT);
    const int lastTop = board->DrawGrid1->TopRow;
    // The selection began one row below the top and keeps that distance on each page, the shorter
    // last step included.
    EXPECT_EQ(board->DrawGrid1->Row, lastTop + 1);
    Press(VK_NEXT);
    EXPECT_EQ(board->DrawGrid1->TopRow, 1);
    EXPECT_EQ(board->DrawGrid1->Row, 2);
    Press(VK_PRIOR);
    // The last page is full and ends at row 40: with 15 visible rows, for example, its top is 40 -
    // 15 + 1 = 26.
    EXPECT_EQ(board->DrawGrid1->TopRow, 40 - v + 1) << "page up on the first page shows the last";
}

// The board's own vertical bar: an arrow click moves the rows by one, a click in the track by a page.
TEST_F(BoardInput, TheScrollBarStepsByRowsAndPages) {
    const int block = Rows(200);
    Make({block}, block, Contract(0, 0));
    const int v = board->VisibleRows();
    ASSERT_TRUE(board->Panel2->Visible);
    ASSERT_EQ(board->DrawGrid1->TopRow, 1);
    const HWND bar = board->ScrollBar2->GetHandle();
    const int w = board->ScrollBar2->Width, h = board->ScrollBar2->Height;
    // Four pixels from the bottom end lies the down arrow; 30 pixels from it lies the track below
    // the thumb, which is near the top while the first of 200 rows show.
    Click(bar, w / 2, h - 4);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->TopRow == 2; })) << board->DrawGrid1->TopRow;
    Click(bar, w / 2, h - 30);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->TopRow == 2 + v; })) << board->DrawGrid1->TopRow;
    Click(bar, w / 2, 4);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->TopRow == 1 + v; })) << board->DrawGrid1->TopRow;
    // The bar counts pixels, not rows. With the top row at 1 + v, v rows are scrolled away: 15
    // rows of 20 pixels would give 300.
    EXPECT_EQ(board->ScrollBar2->Position, v * board->DrawGrid1->DefaultRowHeight);
}

// The page's splitter resizes a board whose top row is the first: the bar comes or takes its new page with the
// size, and the mouse scrolls through it.
TEST_F(BoardInput, AResizeWithTheFirstRowOnTopSetsTheBarUp) {
    struct Case {
        int rows, shownRows;  // the rows of the block, those the new height shows
    };
    for (const Case& c : {Case{12, 4}, Case{40, 30}}) {
        SCOPED_TRACE(c.rows);
        const int block = Rows(c.rows);
        Make({block}, block, Contract(0, 0));
        ASSERT_EQ(board->DrawGrid1->TopRow, 1);
        const int rowHeight = board->DrawGrid1->DefaultRowHeight;
        const int page = c.shownRows * rowHeight;
        // Measured on the live board, so that the new height can be built from its parts: this
        // remainder, the title row and the wanted rows. For 4 rows of 20 pixels the page would be
        // 80.
        const int around = board->Height - board->DrawGrid1->ClientHeight;  // the tabs below the grid
        board->SetBounds(0, 0, 640, around + board->DrawGrid1->RowHeights[0] + page);
        ASSERT_EQ(board->DrawGrid1->TopRow, 1);
        // Confirms that the height sum came out as planned; otherwise the page size expected of
        // the bar below would be the wrong measure.
        ASSERT_EQ(board->DrawGrid1->ClientHeight - board->DrawGrid1->RowHeights[0], page);
        EXPECT_TRUE(board->Panel2->Visible);
        EXPECT_EQ(board->ScrollBar2->PageSize, page);
        const HWND bar = board->ScrollBar2->GetHandle();
        Click(bar, board->ScrollBar2->Width / 2, board->ScrollBar2->Height - 4);
        EXPECT_TRUE(PumpUntil([&] { return board->DrawGrid1->TopRow == 2; })) << board->DrawGrid1->TopRow;
        // The next case builds its own board, so this one goes first and the pointer is cleared.
        delete board;
        board = nullptr;
    }
}

TEST_F(BoardInput, HoldingDownRenewsTheSubscriptionOnceOnRelease) {
    const int block = Rows(40);
    Make({block}, block, Contract(0, 0));
    // Messages left from making the board are handled before the count is taken, or they could
    // pass for requests of the key.
    vxtest::Drain(Grid());
    const int before = host.subscriptionUpdates;
    Focus();
    // Repeated key-downs without a key-up are what a held key sends. Thirty of them lead from row
    // 1 to row 31, short of the 40 rows, so no wrap interferes.
    for (int i = 0; i < 30; ++i) KeyDown(Grid(), VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == 31; }));
    // That nothing was posted can be shown only by waiting a while; the same wait after the
    // release would catch a second request.
    PumpFor(100);
    EXPECT_EQ(host.subscriptionUpdates, before) << "nothing while the key is held, though the rows scrolled";
    EXPECT_GT(board->DrawGrid1->TopRow, 1);
    KeyUp(Grid(), VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return host.subscriptionUpdates > before; }));
    PumpFor(100);
    EXPECT_EQ(host.subscriptionUpdates, before + 1);
}

// The main window turns each wheel turn over the board into a key press of its grid: a row, or a page with the
// wheel paging choice, towards the user down; the subscription is the main window's once the wheel rests.
TEST_F(BoardInput, AWheelTurnIsAKeyPressWithoutItsSubscription) {
    // A delta of 120 is one wheel notch, negative towards the user. The third case, up from row 1,
    // wraps to row 60 just as the key does.
    struct Case {
        uint32_t property;
        int delta, fromRow, toRow;
    };
    const int block = Rows(60);
    // toRow 0: a page below the first row.
    for (auto c : std::vector<Case>{{0, -120, 1, 2}, {0, 120, 5, 4}, {0, 120, 1, 60}, {0x80, -120, 1, 0}}) {
        delete board;
        board = nullptr;
        Make({block}, block, Contract(0, 0));
        // Set after Make, which starts each board from fresh view attributes and would lose the
        // choice.
        board->attr.property = c.property;
        board->DrawGrid1->Row = c.fromRow;
        vxtest::Drain(Grid());
        const int before = host.subscriptionUpdates;
        board->WheelAsKeys(c.delta);
        EXPECT_EQ(board->wheelScrolling, 1);
        vxtest::Drain(Grid());
        // A page keeps the selection's place on the screen: from row 1 with 15 visible rows it
        // lands on row 16.
        EXPECT_EQ(board->DrawGrid1->Row, c.toRow ? c.toRow : 1 + board->VisibleRows()) << c.property << " " << c.delta;
        PumpFor(50);
        EXPECT_EQ(host.subscriptionUpdates, before) << c.property << " " << c.delta;
    }
}

// With Alt held the paging and row keys are swallowed: the row stays and no subscription is asked for.
TEST_F(BoardInput, AltWithThePagingKeysDoesNothing) {
    const int block = Rows(40);
    Make({block}, block, Contract(0, 0));
    Focus();
    // Moving to row 2 first lets a step either way show up, since a key that got through would
    // give row 1 or 3. The top row is checked as well because paging would move it.
    Press(VK_DOWN);
    ASSERT_EQ(board->DrawGrid1->Row, 2);
    vxtest::Drain(Grid());
    const int before = host.subscriptionUpdates;
    for (int key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR}) {
        PressKey(Grid(), key, "", 0, true);
        vxtest::Drain(Grid());
        EXPECT_EQ(board->DrawGrid1->Row, 2) << key;
        EXPECT_EQ(board->DrawGrid1->TopRow, 1) << key;
    }
    PumpFor(100);
    EXPECT_EQ(host.subscriptionUpdates, before);
}

// Kept at file scope because a window procedure is a plain function and cannot capture a test's
// locals. The test clears it before use.
std::vector<LPARAM> toggles;
WNDPROC pageProc = nullptr;
// Stands in front of the page's own procedure. The toggle message is noted and ends here, so the
// page does not change its view during the test; the rest is passed on.
LRESULT CALLBACK RecordToggles(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CELL_TOGGLE_VIEW) {
        toggles.push_back(l);
        return 0;
    }
    return CallWindowProcA(pageProc, hwnd, message, w, l);
}

TEST_F(BoardInput, EscapeAsksThePageToToggleTheCellsView) {
    const int block = Rows(4);
    Make({block}, block, Contract(0, 0));
    const HWND pageWindow = page->GetHandle();
    toggles.clear();
    pageProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(pageWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordToggles)));
    Press(VK_ESCAPE);
    PumpUntil([] { return !toggles.empty(); });
    // The page gets its procedure back before the fixture deletes it. The list must then hold
    // exactly one entry, the board's own address.
    SetWindowLongPtrA(pageWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pageProc));
    EXPECT_EQ(toggles, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(board)}));
}

TEST_F(BoardInput, LeftLeftEnterLoadsTheTabTwoToTheLeftAndALetterCancels) {
    const int a = ListBlock("铜", 0, {0}), b = ListBlock("股指", 1, {0}), c = ListBlock("股票", 2, {0});
    Make({a, b, c}, c, Contract(2, 0));
    ASSERT_EQ(board->Tabs->TabIndex, 2);
    // An arrow moves the strip's index and leaves the block alone, so index and shown block differ
    // until Enter loads the tab or another key puts the index back.
    Press(VK_LEFT);
    EXPECT_EQ(board->attr.blockShown, c) << "the preview loads nothing";
    EXPECT_EQ(board->Tabs->TabIndex, 1);
    Press('A');
    EXPECT_EQ(board->Tabs->TabIndex, 2);
    EXPECT_EQ(board->attr.blockShown, c);
    // From index 2 the two presses give 1 and then 0, and Enter loads block a.
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_RETURN);
    EXPECT_EQ(board->attr.blockShown, a);
    EXPECT_EQ(board->Tabs->TabIndex, 0);
}

// Futures of two four-character groups, cu24 (two months) and zn24 (four), in code order.
TEST_F(BoardInput, VarietyPagingPicksTheNextGroupsMostActiveContract) {
    tree.NameTable("shfe", {{"cu2405", "沪铜2405"},
                            {"cu2406", "沪铜2406"},
                            {"zn2405", "沪锌2405"},
                            {"zn2406", "沪锌2406"},
                            {"zn2407", "沪锌2407"},
                            {"zn2408", "沪锌2408"}});
    // The blocks refer to contracts of the markets about to go, so they are cleared first; loading
    // again then takes up the new name table.
    BlockClearAll(true);
    DestroyMarkets();
    ASSERT_TRUE(tree.Init());
    const int block = ListBlock("上期", 0, {0, 1, 2, 3, 4, 5});
    Make({block}, block, Contract(0, 0));
    board->attr.property |= 0x100;
    QuoteRecord* q = GetMarket(0)->quotes;
    // By open interest alone zn2406 would win, 500 to 400. The volume of 150 given to zn2407 turns
    // the choice, so both figures count.
    q[3].openInterest = 500;
    q[4].openInterest = 400;
    q[4].totalVolume = 150;
    Press(VK_NEXT);
    EXPECT_EQ(CurrentCode(), "zn2407");
    Press(VK_NEXT);
    EXPECT_EQ(CurrentCode(), "cu2405") << "past the last group the first";
    // Sorted by a value, the rows need not keep a group together, so the key pages by rows; the
    // six rows fit one page and the contract stays.
    board->attr.sortColumn = 6;
    Press(VK_NEXT);
    EXPECT_EQ(CurrentCode(), "cu2405") << "a board sorted by a value pages, here within its one page";
}

TEST_F(BoardInput, ADoubleClickOnASortableTitleSortsOrFlips) {
    const int block = Rows(4);
    Make({block}, block, Contract(0, 0), {0, 9, 16, 6});
    // Grid column 1 shows the second id given to Make, which is 9, and row 0 is the title.
    const TRect code = board->DrawGrid1->CellRect(1, 0);
    DoubleClick(Grid(), (code.left + code.right) / 2, (code.top + code.bottom) / 2);
    PumpUntil([&] { return board->attr.sortColumn == 9; });
    EXPECT_EQ(board->attr.sortColumn, 9);
    // Read after the first sort, so the test holds whichever direction a new sort column starts
    // with.
    const uint8_t direction = board->sortDescending;
    DoubleClick(Grid(), (code.left + code.right) / 2, (code.top + code.bottom) / 2);
    PumpUntil([&] { return board->sortDescending != direction; });
    EXPECT_NE(board->sortDescending, direction);
    board->attr.columnIds[2] = 16;
    const TRect sixteen = board->DrawGrid1->CellRect(2, 0);
    DoubleClick(Grid(), (sixteen.left + sixteen.right) / 2, (sixteen.top + sixteen.bottom) / 2);
    // No change is expected here, so there is no condition to wait for; the queue is simply
    // emptied before the check.
    vxtest::Drain(Grid());
    EXPECT_EQ(board->attr.sortColumn, 9) << "column 16 does not sort";
}

TEST_F(BoardInput, TheFlashCounterWrapsBelow65000) {
    const int block = Rows(4);
    Make({block}, block, Contract(0, 0));
    // With the timer off, the direct calls below are what advances the counter.
    board->Timer1->Enabled = false;
    board->flashCounter = 64998;
    SetRowMask(board->rows[1], 1);
    // The age has to be reckoned across the wrap at 65000: at counter 5 it is 10 + 5 = 15 and the
    // row still flashes, at 6 it is 16 and the mask is cleared. A plain subtraction would go
    // negative.
    SetRowStamp(board->rows[1], 64990);
    std::vector<int> counters;
    for (int i = 0; i < 8; ++i) {
        board->Timer1Timer();
        counters.push_back(board->flashCounter);
        if (board->flashCounter == 5) {
            EXPECT_NE(RowMask(board->rows[1]), 0u);
        }
    }
    EXPECT_EQ(counters, (std::vector<int>{64999, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(RowMask(board->rows[1]), 0u) << "stopped flashing at 6";
}

}  // namespace
