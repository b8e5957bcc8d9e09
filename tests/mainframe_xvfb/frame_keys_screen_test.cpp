// The main window's keys on a real display, on the terminal logged in to the quote simulator: after F9 or F10 the
// keys reach the active cell without a click (Esc goes back, the arrows move the board's row, F10 works again); F1
// and F2 on a board open the selected contract's trend chart on its deal list and its price-volume page.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "core/hot_keys.h"
#include "marketdata/market_data.h"
#include "board/sel_stock_dlg.h"
#include "board/smart_kb.h"
#include "info/alarm_list_form.h"
#include "info/alarm_modify.h"
#include "info/alarm_windows.h"
#include "charts/trend_form.h"
#include "mainframe/frame_page.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/keys_on_simulator.h"
#include "vcl/application.h"
#include "vcl/toolbar.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

class KeysOnSimulator : public KeysOnSimulatorFrame {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KeysOnSimulatorFrame::SetUp());
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == ViewKind::QuoteBoard && Board()->rowCount > 3; }));
        // A row clicked, as a trader picks a contract.
        TReport* board = Board();
        const TRect r = board->DrawGrid1->CellRect(1, 2);
        Click(board->DrawGrid1->Handle, r.left + 4, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == 2 && FocusInActiveCell(); }));
    }
    TReport* Board() const { return dynamic_cast<TReport*>(ActiveCell()); }
    // The board's row moved by the down arrow, with no click before it.
    void ExpectArrowsMoveTheBoard(const char* after) {
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == ViewKind::QuoteBoard && Board()->rowCount > 3; })) << after;
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == main_ && FocusInActiveCell(); }))
            << after << ": the focus went to " << GetFocus();
        TReport* board = Board();
        const int row = board->DrawGrid1->Row;
        Press(VK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == row + 1; })) << after;
    }
    // The toolbar's 报价, clicked.
    void ClickQuoteButton() {
        TToolButton* b = frame_->CycleReport;
        ASSERT_TRUE(b->Visible);
        Click(frame_->ToolBar1->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
    }

    // 工具 › 预警设置 clicked on the menu, its question answered; the list shown.
    void OpenAlarmList() {
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->S1));
        ASSERT_TRUE(PumpUntil([&] {
            TAlartfm* list = frame_->AlarmForms->ListForm();
            return list && list->Visible && list->HandleAllocated() && IsWindowVisible(list->GetHandle());
        }));
    }
};

// Esc after F9 and F10 goes back to the board, and the arrows then move its row: no key waits for a click.
TEST_F(KeysOnSimulator, EscAndTheArrowsWorkAfterNewsAndF10WithoutAClick) {
    struct Step {
        int key;
        ViewKind shown;
        const char* name;
    };
    for (const Step& step : {Step{VK_F9, ViewKind::News, "F9"}, Step{VK_F10, ViewKind::F10Text, "F10"}}) {
        Press(step.key);
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == step.shown; })) << step.name;
        ASSERT_TRUE(PumpUntil([&] { return FocusInActiveCell(); }))
            << step.name << ": the focus went to " << GetFocus();
        Press(VK_ESCAPE);
        ASSERT_NO_FATAL_FAILURE(ExpectArrowsMoveTheBoard(step.name));
    }
}

// On a news or F10 cell the toolbar keeps no 报价 (its view group is the boards' and charts'); its 后退 ESC takes the
// cell back to the board as Esc does, and the arrows then move its row.
TEST_F(KeysOnSimulator, TheToolbarsBackButtonLeavesNewsAndF10ForTheBoard) {
    struct Step {
        int key;
        ViewKind shown;
        const char* name;
    };
    for (const Step& step : {Step{VK_F9, ViewKind::News, "F9"}, Step{VK_F10, ViewKind::F10Text, "F10"}}) {
        Press(step.key);
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == step.shown && FocusInActiveCell(); })) << step.name;
        EXPECT_FALSE(frame_->CycleReport->Visible) << step.name;
        TToolButton* back = frame_->ToolButton1;
        ASSERT_TRUE(back->Visible);
        Click(frame_->ToolBar1->Handle, back->Left + back->Width / 2, back->Top + back->Height / 2);
        ASSERT_NO_FATAL_FAILURE(ExpectArrowsMoveTheBoard(step.name));
    }
}

// A board reached again by Esc, from the trend chart Enter opened, from the news and from F10, shows its first
// column (序) at the left, as it did before.
TEST_F(KeysOnSimulator, ABoardReachedByEscShowsItsFirstColumn) {
    ASSERT_EQ(Board()->DrawGrid1->LeftCol, Board()->DrawGrid1->FixedCols);
    struct Step {
        int key;
        ViewKind shown;
    };
    for (const Step& step :
         {Step{VK_RETURN, ViewKind::Trend}, Step{VK_F9, ViewKind::News}, Step{VK_F10, ViewKind::F10Text}}) {
        Press(step.key);
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == step.shown && FocusInActiveCell(); })) << step.key;
        Press(VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == ViewKind::QuoteBoard && Board()->rowCount > 3; }))
            << step.key;
        TReport* board = Board();
        ASSERT_TRUE(PumpUntil([&] { return board->HandleAllocated() && IsWindowVisible(board->GetHandle()); }));
        EXPECT_EQ(board->DrawGrid1->LeftCol, board->DrawGrid1->FixedCols) << "after " << step.key;
    }
}

// F1 and F2 on a board: the selected contract's trend chart, on its deal list and on its price-volume page.
TEST_F(KeysOnSimulator, F1AndF2OnABoardOpenTheSelectedContractsDealsAndPriceVolume) {
    const STKPTR picked = RowContract(Board()->rows[1]);
    for (const auto& [key, page] : {std::pair{VK_F1, kTrendDealPage}, std::pair{VK_F2, kTrendPriceVolumePage}}) {
        ASSERT_EQ(ActiveKind(), ViewKind::QuoteBoard);
        Press(key);
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == ViewKind::Trend; })) << key;
        auto* trend = dynamic_cast<TRendForm*>(ActiveCell());
        ASSERT_NE(trend, nullptr);
        EXPECT_EQ(trend->attr.contract.Get(), picked);
        EXPECT_EQ(trend->attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage), page) << key;
        // Back to the board by the toolbar's 报价, for the next key.
        ASSERT_NO_FATAL_FAILURE(ClickQuoteButton());
        ASSERT_TRUE(PumpUntil([&] { return ActiveKind() == ViewKind::QuoteBoard; })) << key;
    }
}

// 工具 › 预警设置 clicked on the menu: the list comes up with the keyboard, and Esc hides it; the keys then reach the
// board again.
TEST_F(KeysOnSimulator, EscHidesTheAlarmListOpenedFromTheMenu) {
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDNO);
    ASSERT_NO_FATAL_FAILURE(OpenAlarmList());
    TAlartfm* list = frame_->AlarmForms->ListForm();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == list->GetHandle(); }))
        << "the active window is " << GetActiveWindow() << ", the keyboard at " << GetFocus();
    Press(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !list->Visible; }));
    ASSERT_NO_FATAL_FAILURE(ExpectArrowsMoveTheBoard("the alarm list"));
}

TSelStockDlg* OpenPicker = nullptr;

// 添加 in the alarm list opens the contract picker; a contract's code typed there opens the keyboard wizard where it
// opens over the main window (its bottom right corner), and Enter in it picks the contract: the picker closes with
// it and the alarm editor comes up for it.
TEST_F(KeysOnSimulator, TheWizardInTheAlarmPickerOpensAtTheMainWindowAndEnterPicksTheContract) {
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDNO);
    ASSERT_NO_FATAL_FAILURE(OpenAlarmList());
    TAlartfm* list = frame_->AlarmForms->ListForm();
    const STKPTR wanted = RowContract(Board()->rows[3]);
    const NAMEITEM* item = GetNameItem(wanted);
    ASSERT_NE(item, nullptr);
    const std::string code = item->code;
    RECT frameRect{}, wizardRect{};
    bool pickerShown = false, wizardShown = false;
    int hintBelowTree = -1;
    STKPTR edited(0, 0, 0);
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        if (auto* picker = dynamic_cast<TSelStockDlg*>(form)) {
            pickerShown = true;
            // No option panel: the hint right under the tree.
            hintBelowTree = picker->Label1->Top - (picker->XPTreeView1->Top + picker->XPTreeView1->Height);
            // The code's first character typed into the picker's list opens the wizard, which takes the rest.
            PressKey(picker->ListBox1->Handle, toupper(uint8_t(code[0])), code.substr(0, 1));
            // A picker the wizard never confirms is cancelled after a generous while, so the test fails, not hangs.
            OpenPicker = picker;
            SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                if (OpenPicker) OpenPicker->ModalResult = mrCancel;
            });
            return mrRunModalLoop;
        }
        if (auto* wizard = dynamic_cast<TSmartKB*>(form)) {
            wizardShown = true;
            GetWindowRect(main_, &frameRect);
            GetWindowRect(wizard->GetHandle(), &wizardRect);
            for (char c : code.substr(1)) PressKey(wizard->Edit1->Handle, toupper(uint8_t(c)), std::string(1, c));
            PressKey(wizard->Edit1->Handle, VK_RETURN, "\r");
            return mrRunModalLoop;
        }
        if (auto* editor = dynamic_cast<TModifyAlert*>(form)) {
            edited = editor->Record.contract;
            return mrCancel;
        }
        ADD_FAILURE() << "unexpected " << AnsiString(form->Caption).c_str();
        return mrCancel;
    });
    Click(list->ToolBar1->Handle, list->BAdd->Left + list->BAdd->Width / 2, list->BAdd->Top + list->BAdd->Height / 2);
    EXPECT_TRUE(PumpUntil([&] { return edited.ToInt() != 0; }))
        << "picker " << pickerShown << ", wizard " << wizardShown;
    OpenPicker = nullptr;
    SetModalFormResponder(nullptr);
    InstallDefaultModalFormResponder();
    ASSERT_TRUE(wizardShown);
    EXPECT_EQ(edited, wanted) << code;
    EXPECT_EQ(hintBelowTree, 14);
    // Its bottom right corner over the main window's, as the wizard opens on the board.
    EXPECT_NEAR(wizardRect.right, frameRect.right, 30) << wizardRect.left << "," << wizardRect.top;
    EXPECT_NEAR(wizardRect.bottom, frameRect.bottom, 40) << wizardRect.left << "," << wizardRect.top;
}

}  // namespace
