// The board's columns changed by the user: a title dragged onto another, and the column layout dialog run from
// the board's menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/adjust_title.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "core/util_globals.h"
#include "report_fixture.h"

namespace {

using namespace vxtest;
using BoardColumns = ReportTest;

// Two overloads because the compared arrays hold different element types; both widen to int, so id
// and width lists compare as plain vectors. The caller passes n, which must stay within the array.
std::vector<int> Ids(const uint8_t* ids, int n) {
    return std::vector<int>(ids, ids + n);
}
std::vector<int> Ids(const int32_t* ids, int n) {
    return std::vector<int>(ids, ids + n);
}

TEST_F(BoardColumns, ATitleDraggedOntoAnotherMovesTheColumnInTheSharedTable) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 0));
    const int t = QuoteTableIndex(board->block);
    const int n = board->attr.columnCount;
    // Copies, not pointers: the drag rewrites the arrays in place, and the expected order is built
    // from what they held before it.
    std::vector<int> ids = Ids(board->attr.columnIds, n);
    std::vector<int> widths = Ids(QuoteTableDefs->width[t], n);
    ASSERT_EQ(Ids(QuoteTableDefs->id[t], n), ids);

    // Row 0 holds the titles. The pointer lands 5 pixels inside the left edge of title 1, then of
    // title 3, at mid-height, with the button held for the move.
    HWND grid = board->DrawGrid1->GetHandle();
    const TRect from = board->DrawGrid1->CellRect(1, 0), onto = board->DrawGrid1->CellRect(3, 0);
    const int y = (from.top + from.bottom) / 2;
    MouseDown(grid, from.left + 5, y);
    MouseMove(grid, onto.left + 5, y, MK_LBUTTON);
    MouseUp(grid, onto.left + 5, y);
    ASSERT_TRUE(PumpUntil([&] { return board->attr.columnIds[3] == ids[1]; }));

    // Entry 1 goes to 3; those between shift towards 1.
    for (auto* list : {&ids, &widths}) {
        // Erasing first and then inserting at 3 leaves the moved entry at index 3 of the full
        // list: {a, b, c, d, e} becomes {a, c, d, b, e}. Widths get the same move, so each stays
        // with its column.
        const int held = (*list)[1];
        list->erase(list->begin() + 1);
        list->insert(list->begin() + 3, held);
    }
    EXPECT_EQ(Ids(board->attr.columnIds, n), ids);
    EXPECT_EQ(Ids(QuoteTableDefs->id[t], n), ids);
    EXPECT_EQ(Ids(QuoteTableDefs->width[t], n), widths);

    // Another board of the same table shows the new order.
    delete board;
    board = nullptr;
    Make({copper}, copper, Contract(0, 0));
    EXPECT_EQ(Ids(board->attr.columnIds, n), ids);
}

// The dialog is answered as the user would: the first column removed, then OK or Cancel pressed.
class BoardEditColumns : public ReportTest {
  protected:
    // The responder captures this, so it must not outlive the fixture.
    ~BoardEditColumns() override { SetModalFormResponder(nullptr); }
    // Only installs the answer; the lambda runs later, when the menu item opens the dialog, so ok
    // is captured by value.
    void Answer(bool ok) {
        SetModalFormResponder([this, ok](TCustomForm* form) {
            auto* dialog = dynamic_cast<TAdjTitle*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return mrCancel;
            // The table and both flags are recorded while the dialog is up, because the flags are
            // expected to be 0 again once it closes.
            seenTable = dialog->current;
            seenHotKeysBlocked = HotKeysBlocked;
            seenModal = ModalDialogActive;
            const TRect r = dialog->ListBox1->ItemRect(0);
            Click(dialog->ListBox1->GetHandle(), r.left + 20, (r.top + r.bottom) / 2);
            // The removal acts on the selection, so the click has to be handled before Button4 is
            // pressed.
            EXPECT_TRUE(PumpUntil([&] { return dialog->ListBox1->Selected[0]; }));
            // Button4 is pressed in both runs, so Cancel has a real edit to discard; each click is
            // drained before the next.
            for (TXPButton* button : {dialog->Button4, ok ? dialog->Button5 : dialog->Button2}) {
                Click(button->GetHandle(), button->Width / 2, button->Height / 2);
                vxtest::Drain(button->GetHandle());
            }
            return ok ? mrOk : mrCancel;
        });
    }
    // -1 matches no expected value, so a dialog that never opened fails the checks.
    int seenTable = -1, seenHotKeysBlocked = -1, seenModal = -1;
};

TEST_F(BoardEditColumns, OkRebuildsTheColumnsFromTheEditedTableCancelKeepsThem) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 0));
    const int t = QuoteTableIndex(board->block);
    const int n = board->attr.columnCount;
    const std::vector<int> before = Ids(board->attr.columnIds, n);

    // Cancel goes first: it must leave the columns as they were, so the list in before still
    // serves the OK run.
    Answer(false);
    board->N10->Click();
    EXPECT_EQ(seenTable, t);
    EXPECT_EQ(seenHotKeysBlocked, 1);
    EXPECT_EQ(seenModal, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_EQ(Ids(board->attr.columnIds, n), before);

    Answer(true);
    board->N10->Click();
    EXPECT_EQ(board->attr.columnCount, n - 1);
    EXPECT_EQ(Ids(board->attr.columnIds, n - 1), std::vector<int>(before.begin() + 1, before.end()));
    EXPECT_EQ(board->DrawGrid1->ColCount, n - 1);
}

}  // namespace
