// The quote board's view operations: the subscription list (visible rows first, at most 256, nothing while another
// cell is zoomed), the popup of a user block, deleting a user block's only row, hot-key captions and where a print
// goes on the page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "views/view_print.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "core/hot_keys.h"
#include "core/login_result.h"
#include "core/color_scheme.h"
#include <algorithm>
#include "report_fixture.h"
#include "core/util_globals.h"
#include "tests/shared/scoped_color_scheme.h"
#include "views/mv_main.h"
#include "views/view_dialogs.h"
#include "views/window_pixels.h"

namespace {

using namespace vxtest;

// Checks what the board hands to the rest of the program: its subscription list, alarm requests,
// popup items, hot-key captions and printed picture. The tests call the board's handlers directly
// or click a menu item, then read the board, the block table or the host's counters. Several of
// them change program-wide state such as the rights table, the alarm editor, the hot-key table and
// the colours. That state outlives a test, so it is put back before the next one runs.
class BoardOperations : public ReportTest {
  protected:
    BoardOperations() {
        memcpy(savedRights, MarketRightTable, sizeof savedRights);
        MarketRightTable[0] = {3100, 0xFFFFFFFFu};
        MarketRightTable[1] = {1000, 0xFFFFFFFFu};
    }
    // Runs even when an assertion ends the test early. The whole table is copied back, as the
    // constructor saved all of it.
    ~BoardOperations() override { memcpy(MarketRightTable, savedRights, sizeof savedRights); }
    std::string Caption(TMenuItem* item) { return item->GetCaption().c_str(); }
    MarketRight savedRights[96];
};

TEST_F(BoardOperations, TheSubscriptionTakesVisibleRowsOnlyAndNothingWhileAnotherCellIsZoomed) {
    std::vector<uint16_t> many;
    for (int i = 0; i < 300; ++i) many.push_back(uint16_t(i % 4));
    const int block = ListBlock("铜", 0, many);
    Make({block}, block, Contract(0, 0));
    ASSERT_EQ(board->rowCount, 300);
    EArray<STKMS> list(16);
    board->CollectStocks(&list);
    // The rows repeat four contracts, and a contract is listed once however many visible rows show
    // it.
    EXPECT_EQ(list.GetCount(), 4) << "four distinct contracts in the visible rows";
    EXPECT_LE(list.GetCount(), 256);

    TBareCell other(page, &cell, &history, nullptr);
    // Any cell other than the board will do here: the board is then hidden behind it and has
    // nothing to subscribe.
    page->ZoomedCell = &other;
    EArray<STKMS> none(16);
    board->CollectStocks(&none);
    EXPECT_EQ(none.GetCount(), 0);
    // The cell is a local and dies before the page does, so the page must not keep its address.
    page->ZoomedCell = nullptr;
}

// The alarm editor as the frame sets it: what it was asked for, and the user's answer.
class AskedAlarms : public AlarmEditor {
  public:
    bool EngineExists() override { return true; }
    bool AddNewAlarm(TComponent*, const STKPTR& contract, const char* label) override {
        asked.push_back(contract);
        labelGiven = label != nullptr;
        // Read during the call because the block lasts just as long as the editor is open;
        // afterwards the board has lifted it.
        heldHotKeys = HotKeysBlocked;
        return confirm;
    }
    std::vector<STKPTR> asked;
    // Starts as true, and the hot-key value below as -1, so that an editor that was not called
    // could not pass the checks.
    bool confirm = true, labelGiven = true;
    int heldHotKeys = -1;
};

TEST_F(BoardOperations, AddToAlarmsAsksForTheCurrentRowsContractAndRenewsTheSubscriptionOnlyWhenAdded) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 2));
    AskedAlarms alarms;
    SetAlarmEditor(&alarms);
    vxtest::Drain(board->GetHandle());
    const int before = host.subscriptionUpdates;
    // Refusing comes first: the count must stay at its old value, so the single request seen later
    // belongs to the confirmed alarm.
    alarms.confirm = false;
    board->N8->Click();
    vxtest::Drain(board->GetHandle());
    EXPECT_EQ(host.subscriptionUpdates, before);
    alarms.confirm = true;
    board->N8->Click();
    EXPECT_TRUE(PumpUntil([&] { return host.subscriptionUpdates == before + 1; }));
    // Both questions are recorded, the refused one too, and both name the third row's contract.
    EXPECT_EQ(alarms.asked, (std::vector<STKPTR>{Contract(0, 2), Contract(0, 2)}));
    EXPECT_FALSE(alarms.labelGiven) << "the editor captions the contract itself";
    EXPECT_EQ(alarms.heldHotKeys, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    // The editor is a local of this test, so the program must let go of it before it is destroyed.
    SetAlarmEditor(nullptr);
}

TEST_F(BoardOperations, AUserBlocksPopupOffersDeleteAndNotHide) {
    const STKPTR a = Contract(0, 0), b = Contract(0, 1);
    const int mine = UserBlock("自选", {a, b});
    Make({mine}, mine, a);
    // The popup handler sets the items' visibility and fills the submenu, so it has to run before
    // they are read.
    board->PopupMenu1Popup(nullptr);
    EXPECT_TRUE(board->N9->Visible);
    EXPECT_FALSE(board->H1->Visible);
    EXPECT_FALSE(board->W1->Visible);
    EXPECT_FALSE(board->N3->Enabled) << "one tab cannot be closed";
    ASSERT_GE(board->A1->GetCount(), 1);
    EXPECT_EQ(Caption(board->A1->GetItem(0)), "自选");
}

TEST_F(BoardOperations, DeletingTheOnlyRowOfAUserBlockLeavesTwoGridRows) {
    const int mine = UserBlock("自选", {Contract(0, 2)});
    Make({mine}, mine, Contract(0, 2));
    board->N9Click(nullptr);
    EXPECT_EQ(board->rowCount, 0);
    // The titles and one empty row: the grid keeps a data row even when the board has none.
    EXPECT_EQ(board->DrawGrid1->RowCount, 2);
    EXPECT_EQ(BlockFindById(int16_t(mine))->memberCount, 0);
    // The code is read from the view's saved contract and not from the rows, which are now empty.
    EXPECT_EQ(CurrentCode(), "cu2407") << "the current contract stays";
}

TEST_F(BoardOperations, HotKeyCaptionsComeFromTheTable) {
    const HotKeyEntry saved = HotKeyTable[80];
    const int block = ListBlock("铜", 0, {0});
    Make({block}, block, Contract(0, 0));
    // With neither modifiers nor a key the caption falls back to its menu letter; a hot key
    // replaces that letter with the key's name.
    HotKeyTable[80].flags = 0;
    HotKeyTable[80].keys[0] = 0;
    board->UpdateHotkeyCaptions();
    EXPECT_EQ(Caption(board->N8), "加入预警(&A)");
    HotKeyTable[80].flags = kHotKeyCtrl | kHotKeyShift | kHotKeyF1;
    board->UpdateHotkeyCaptions();
    EXPECT_EQ(Caption(board->N8), "加入预警      CTRL+SHIFT+F1");
    HotKeyTable[80] = saved;
}

// The print's picture is the board as it shows, the grid and the tab strip inside it included: the titles' and the
// rows' texts come out black, the backgrounds white.
TEST_F(BoardOperations, ThePrintedPictureHoldsTheGridsTextsBlackOnWhite) {
    const ScopedColorScheme saved;
    ColorScheme.colors[16] = int32_t(RGB(0, 0, 0));
    ColorScheme.colors[62] = int32_t(RGB(28, 28, 28));
    ColorScheme.colors[63] = int32_t(RGB(0, 0, 128));
    ColorScheme.colors[33] = int32_t(RGB(32, 32, 96));
    // Light texts on dark backgrounds, the reverse of the print, so the test fails if the colours
    // are carried over unchanged.
    for (int c : {17, 19, 21, 22, 46}) ColorScheme.colors[c] = int32_t(RGB(230, 230, 230));
    const int block = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({block}, block, Contract(0, 0));
    board->ApplyStyle();
    const HWND grid = board->DrawGrid1->GetHandle();
    const TRect title = board->DrawGrid1->CellRect(0, 0);
    // Painting comes later than the style change, so the picture is taken once a pixel just inside
    // the title cell has its new background. The mask drops the high byte, which is no part of the
    // colour.
    ASSERT_TRUE(PumpUntil([&] {
        auto g = GrabWindow(grid);
        return g.Valid() && g.At(title.left + 1, title.top + 1) == (COLORREF(ColorScheme.colors[33]) & 0xFFFFFF);
    }));
    const int W = board->Width, H = board->Height;
    std::vector<COLORREF> pixels;
    ASSERT_TRUE(CopyWindowPixels(board->GetHandle(), W, H, pixels));
    const std::vector<COLORREF> picture = ViewBlackAndWhite(pixels, W, H, false);
    POINT at{0, 0};
    // The picture covers the whole board, while cell rectangles count from the grid's corner; this
    // offset joins the two. A board point x = 5, y = 2 at width 640 is pixel 2 * 640 + 5 = 1285.
    MapWindowPoints(grid, board->GetHandle(), &at, 1);
    // Ink within the title row and within the first data row; their backgrounds white.
    for (int row : {0, 1}) {
        const TRect r = board->DrawGrid1->CellRect(0, row);
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = 0; x < board->DrawGrid1->Width; ++x)
                ink += picture[size_t(at.y + y) * size_t(W) + size_t(at.x + x)] == 0 ? 1 : 0;
        EXPECT_GT(ink, 10) << "row " << row;
        EXPECT_EQ(picture[size_t(at.y + r.top + 1) * size_t(W) + size_t(at.x + r.left + 1)], 0xFFFFFFu) << row;
    }
}

}  // namespace
