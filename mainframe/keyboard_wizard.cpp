// The main frame's keyboard wizard and its application hook.
#include "mainframe/keyboard_wizard.h"

#include <cstring>

#include "core/dialog_hold.h"
#include "core/gui_thread.h"
#include "board/sel_stock_dlg.h"
#include "board/smart_kb.h"
#include "charts/chart_services.h"
#include "commands/commands.h"
#include "controls/owner_draw_panel.h"
#include "core/util_globals.h"
#include "mainframe/page_bar.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "vcl/application.h"
#include "views/mv_child.h"
#include "views/view_attr.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

TSmartKB* Wizard = nullptr;

int ActiveCellOf(TMFrame& frame) {
    return frame.Page ? frame.Page->ActiveCell() : -1;
}

ViewKind ActiveViewKind(TMFrame& frame) {
    const int cell = ActiveCellOf(frame);
    return cell >= 0 ? frame.Page->CellViewKind(cell) : ViewKind::Blank;
}

bool Within(HWND ancestor, HWND window) {
    return ancestor && window && (window == ancestor || IsChild(ancestor, window));
}

// Where a typed character must reach its own control: an edit (a window that answers the line-count query) or
// the trading panel.
bool FocusKeepsCharacters(TMFrame& frame) {
    HWND focus = GetFocus();
    if (!focus) return false;
    if (SendMessageA(focus, EM_GETLINECOUNT, 0, 0) != 0) return true;
    return frame.Panel7 && frame.Panel7->HandleAllocated() && Within(frame.Panel7->GetHandle(), focus);
}

void ApplyChosenIndicator(TMFrame& frame, const char* name) {
    const int cell = ActiveCellOf(frame);
    if (cell < 0 || frame.Page->CellViewKind(cell) != ViewKind::KLine) return;
    char own[kNameSize + 1] = {};
    memcpy(own, name, kNameSize);
    frame.Command->ApplyIndicator(own);
}

}  // namespace

TSmartKB* KeyboardWizard() {
    return Wizard;
}

void CreateKeyboardWizard(TMFrame& frame) {
    if (!Wizard) Wizard = new TSmartKB(&frame);
}

void DestroyKeyboardWizard() {
    delete Wizard;
    Wizard = nullptr;
}

bool TakeIntoOpenContractPicker(const STKPTR& instrument) {
    TSelStockDlg* picker = ActiveContractPicker;
    if (!picker) return false;
    picker->Chosen = instrument;
    picker->Button1Click(picker->Button1);
    return true;
}

void RefreshOpenPickerMarketTree() {
    if (ActiveContractPicker) ActiveContractPicker->FillMarketTree(-1);
}

bool OpenKeyboardWizard(TMFrame& frame, const MSG& msg) {
    TSmartKB* w = Wizard;
    if (!w || msg.message != WM_CHAR) return false;
    const WPARAM c = msg.wParam;
    // Tab moves the focus (its character comes after the focus has left the field it was typed in).
    if (c == VK_RETURN || c == VK_ESCAPE || c == ' ' || c == '\t') return false;
    if (c >= 1 && c <= 26 && GetKeyState(VK_CONTROL) < 0) return false;
    if (HotKeysBlocked || w->Visible || !frame.HandleAllocated()) return false;
    // Only characters typed into the main window while it takes input, or into an open contract picker, which
    // takes the chosen instrument: not into another dialog above the main window.
    HWND main = frame.GetHandle();
    const bool intoMain = Within(main, msg.hwnd) && IsWindowEnabled(main);
    const bool intoPicker = ActiveContractPicker && ActiveContractPicker->HandleAllocated() &&
                            Within(ActiveContractPicker->GetHandle(), msg.hwnd);
    if ((!intoMain && !intoPicker) || FocusKeepsCharacters(frame)) return false;

    w->Left = frame.Left + frame.Width - w->Width - 3;
    w->Top = frame.Top + frame.Height - w->Height - 19;
    w->Edit1->Text = "";
    PostMessageA(w->Edit1->Handle, WM_CHAR, c, msg.lParam);
    // A GBK character comes as two characters: the trail byte goes with its lead, so neither the wizard nor the
    // window it was typed into gets half of it.
    if (c >= 0x81 && c <= 0xFE) {
        MSG trail{};
        if (PeekMessageA(&trail, msg.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE))
            PostMessageA(w->Edit1->Handle, WM_CHAR, trail.wParam, trail.lParam);
    }
    w->Chosen = false;
    w->Result.kind = ActiveViewKind(frame);
    {
        DialogHold hold;
        w->ShowModal();
    }
    ActOnWizardChoice(frame, *w);
    return true;
}

void ActOnWizardChoice(TMFrame& frame, TSmartKB& wizard) {
    if (!wizard.Chosen) return;
    wizard.Chosen = false;
    switch (wizard.ChosenAction) {
        case kSmartKbRunCommand:
            frame.Command->Execute(wizard.ChosenIndex + 1);
            break;
        case kSmartKbOpenPage:
            if (PageSide* side = GetPageSide()) {
                side->SetChosenPage(wizard.ChosenIndex);
                frame.OpenPageClick(nullptr);
            }
            break;
        case kSmartKbShowOrApply:
            if (wizard.ChosenKind == kSmartKbIndicator)
                ApplyChosenIndicator(frame, wizard.Result.graphNames[0]);
            else
                ShowChosenInstrument(frame, wizard.Result.contract.Get());
            break;
        default:
            break;
    }
}

void ShowChosenInstrument(TMFrame& frame, const STKPTR& instrument) {
    if (TakeIntoOpenContractPicker(instrument)) return;
    ShellPage* page = frame.Page;
    if (!page) return;
    const int block = BlockFindByInstrument(instrument);
    const int cell = ActiveCellOf(frame);
    const ViewKind active = cell >= 0 ? page->CellViewKind(cell) : ViewKind::Blank;
    // The charts pass a new instrument on to their linked charts themselves.
    if (active == ViewKind::Trend || active == ViewKind::KLine || active == ViewKind::F10Text ||
        active == ViewKind::ExchangeInfo) {
        page->ViewCommand(cell, ViewCommand::ShowContract, instrument, block, 0);
        return;
    }
    frame.Command->ShowChosenContract(instrument, !frame.MenuItem94 || frame.MenuItem94->Checked);
}

namespace {

// The charts' contract picker: one picker at a time, registered while it is shown.
class FrameContractPicker : public ContractPicker {
  public:
    bool IsOpen() override { return ActiveContractPicker != nullptr; }
    bool Pick(TComponent* owner, int blockId, const STKPTR& current, STKPTR& chosen, int layout) override {
        PickerChoices choices;
        return PickWithChoices(owner, blockId, current, chosen, layout, choices);
    }
    bool PickWithChoices(TComponent* owner, int blockId, const STKPTR& current, STKPTR& chosen, int layout,
                         PickerChoices& choices) override {
        AssertGuiThread();
        if (ActiveContractPicker) return false;
        auto* picker = new TSelStockDlg(owner, layout, blockId);
        picker->SelectStock(current);
        ActiveContractPicker = picker;
        const bool ok = picker->ShowModal() == mrOk;
        chosen = picker->Chosen;
        choices.relative = picker->RadioButton2 && picker->RadioButton2->Checked;
        choices.arbitrageMode = picker->RadioButton3 && picker->RadioButton3->Checked       ? 1
                                : picker->XPRadioButton1 && picker->XPRadioButton1->Checked ? 2
                                                                                            : 0;
        choices.priceField = picker->RadioButton7 && picker->RadioButton7->Checked   ? 3
                             : picker->RadioButton8 && picker->RadioButton8->Checked ? 0
                             : picker->RadioButton9 && picker->RadioButton9->Checked ? 1
                                                                                     : 2;
        delete picker;
        ActiveContractPicker = nullptr;
        return ok;
    }
};

}  // namespace

void UseContractPicker() {
    static FrameContractPicker picker;
    SetContractPicker(&picker);
}
