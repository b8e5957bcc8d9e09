// What the message hook reads of the main window and does in it.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "board/report_form.h"
#include "board/smart_kb.h"
#include "charts/draw_view.h"
#include "commands/app_message.h"
#include "controls/msg_draw_grid.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_tree_view.h"
#include "controls/xp_up_down.h"
#include "core/util_globals.h"
#include "mainframe/frame_boards.h"
#include "mainframe/frame_page.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"
#include "trading/order_entry.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "vcl/ansistring.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/treeview.h"
#include "vcl/updown.h"
#include "views/mv_main.h"
#include "win32/win32.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

// Gives the application's message hook its view of the main window: one set of methods reads the
// focus, panels and active cell into plain state records, another carries out the action chosen
// from them. Keys go through ReadTradeKeys and DoTradeKey, the wheel through ReadWheel and
// DoWheel; the choice between reading and acting is made by the caller. Actions mostly reuse the
// frame's own click and spin handlers, so a key has the same effect as the mouse. Focus tests rest
// on window ancestry, where a window counts as lying within itself and a null handle within
// nothing.
bool Within(HWND ancestor, HWND window) {
    return ancestor && window && (window == ancestor || IsChild(ancestor, window));
}

// HandleAllocated is asked before GetHandle because reading a VCL control's handle creates its
// window; a mere focus test must not do that.
bool WithinControl(TWinControl* control, HWND window) {
    return control && window && control->HandleAllocated() && Within(control->GetHandle(), window);
}

class FrameAppHook : public AppHookFrame {
  public:
    // Looks the trade controls up by name once, so later key presses only index the array. Slot 0
    // is skipped and stays null, meaning no control; a component that is missing or has no window
    // of its own also leaves null, which WithinControl and Control both accept.
    explicit FrameAppHook(TMFrame& frame) : f_(frame) {
        for (size_t i = 1; i < controls_.size(); ++i)
            controls_[i] = dynamic_cast<TWinControl*>(f_.FindFrameComponent(TradeCtlName(TradeCtl(i))));
    }

    HWND Handle() const override { return f_.HandleAllocated() ? f_.GetHandle() : nullptr; }

    // False means there is no trading area or no focus, and s is untouched. True may still come
    // with only the three location flags written: with the focus outside both Panel7 and the
    // quick-deal strip and the mode not kQuickOrderStrip, the rest of s keeps the caller's values.
    bool ReadTradeKeys(HWND focus, TradeKeyState& s) override {
        if (!f_.Trade || !f_.Panel7 || !focus) return false;
        s.inPanel7 = WithinControl(f_.Panel7, focus);
        s.inLogin = WithinControl(f_.Panel11, focus);
        s.inQuickDeal = WithinControl(f_.PanelQuickDeal, focus);
        // Outside the area and the strip only the quick-order panel's blocking takes keys.
        if (!s.inPanel7 && !s.inQuickDeal && TradingOptions.OrderPanelMode != kQuickOrderStrip) return true;
        s.inPanelB = WithinControl(f_.Panel12, focus);
        s.inPanelA = WithinControl(f_.Panel1012, focus);
        s.inButtons = WithinControl(f_.OwnerDrawPanel1, focus);
        s.inQuickOrder = WithinControl(f_.PanelF22, focus);
        s.mode = TradingOptions.OrderPanelMode;
        s.locked = f_.Trade->TradingLocked;
        s.page = f_.TradePage();
        // The first control holding the focus wins, including when the focus is on a child window,
        // such as the edit inside a combo box. Without a match s.focus stays as the caller set it.
        for (size_t i = 1; i < controls_.size(); ++i)
            if (WithinControl(controls_[i], focus)) {
                s.focus = TradeCtl(i);
                break;
            }
        s.blockQuoteKeys = f_.XPCheckBoxF4 && f_.XPCheckBoxF4->Checked;
        s.quickOrderPriceShown = f_.PanelF24 && f_.PanelF24->Visible;
        // Only the panel with the focus is looked at; any focus outside panel B reads panel A's
        // pair of lists.
        s.panelListShown = s.inPanelB ? f_.Panel24->Visible || f_.XPListBox2->Visible
                                      : f_.Panel22->Visible || f_.XPListBox1012->Visible;
        s.edit2Enabled = f_.XPEdit2 && f_.XPEdit2->Enabled;
        s.button39Enabled = f_.XPButton39 && f_.XPButton39->Enabled;
        s.edit1002Enabled = f_.XPEdit1002 && f_.XPEdit1002->Enabled;
        s.priceEdit2Enabled = f_.XPPriceEdit2 && f_.XPPriceEdit2->Enabled;
        if (TTreeView* tree = f_.XPTreeView1) {
            s.treeCount = tree->Items->Count;
            TTreeNode* selected = tree->Selected;
            // -1 stands for no selected node, so PickTree with index 0 still counts as a change.
            s.treeSelected = selected ? int(selected->AbsoluteIndex) : -1;
        }
        if (auto* combo = dynamic_cast<TComboBox*>(Control(s.focus))) s.comboIndex = combo->ItemIndex;
        HWND main = Handle();
        // Three separate signs of being busy: an order being sent, the flag raised around modal
        // dialogs, and a disabled main window, which is how Windows marks the owner of a modal
        // dialog.
        s.modal = f_.Trade->Entry().Sending || ModalDialogActive || (main && !IsWindowEnabled(main));
        return true;
    }

    // Carries out one decided action. The state s is the one read before the decision, so it tells
    // where the focus was then. A target without a control gives null, which the Focus, Select and
    // Press cases pass over.
    void DoTradeKey(const TradeKeyResult& r, const TradeKeyState& s) override {
        TWinControl* target = Control(r.target);
        switch (r.action) {
            case TradeKeyDo::Focus:
                if (target && target->HandleAllocated()) SetFocus(target->GetHandle());
                break;
            case TradeKeyDo::PickTree:
                // Selecting asks the tree's Changing first, and Change opens the page.
                if (r.arg != s.treeSelected && f_.XPTreeView1 && r.arg < f_.XPTreeView1->Items->Count)
                    f_.XPTreeView1->Selected = f_.XPTreeView1->Items->Item[r.arg];
                break;
            case TradeKeyDo::StepVolume:
                if (r.target == TradeCtl::XPEdit1)
                    f_.StepPanelVolume(f_.XPEdit1, f_.UpDown1, r.arg);
                else if (r.target == TradeCtl::XPEdit1001)
                    f_.StepPanelVolume(f_.XPEdit1001, f_.UpDown1001, r.arg);
                else if (r.target == TradeCtl::XPEditF19)
                    f_.StepPanelVolume(f_.XPEditF19, f_.XPUpDownF13, r.arg);
                else if (r.target == TradeCtl::XPEdit12) {
                    // The strip steps the active order panel's volume and shows it.
                    const bool panelB = TradingOptions.OrderPanelMode == kOrderPanelB;
                    TWinControl* edit = panelB ? static_cast<TWinControl*>(f_.XPEdit1) : f_.XPEdit1001;
                    TUpDown* spin = panelB ? f_.UpDown1 : f_.UpDown1001;
                    // The panel's own edit is stepped first and the strip then copies the
                    // resulting text and spin position, so the two show the same volume.
                    f_.StepPanelVolume(edit, spin, r.arg);
                    if (edit && spin) {
                        f_.XPEdit12->Text = AnsiString(edit->Text);
                        f_.XPUpDown1->Position = int(spin->Position);
                    }
                }
                break;
            // No spin button was clicked, so its ChangingEx handler is called directly with a null
            // sender. The sign of r.arg sets the direction and its value the step: -1 becomes step
            // -1 with updDown. The handler's answer in allow is not read afterwards.
            case TradeKeyDo::StepPrice: {
                bool allow = true;
                const TUpDownDirection d = r.arg > 0 ? updUp : updDown;
                const short step = short(r.arg);
                switch (r.target) {
                    case TradeCtl::XPEdit2:
                        f_.XPUpDown3ChangingEx(nullptr, allow, step, d);
                        break;
                    case TradeCtl::XPEdit1002:
                        f_.XPUpDown1003ChangingEx(nullptr, allow, step, d);
                        break;
                    case TradeCtl::XPPriceEditF7:
                        f_.XPUpDownF12ChangingEx(nullptr, allow, step, d);
                        break;
                    // The strip's price edit has no stepping of its own: the order panel in use is
                    // stepped, then its price text is copied back. Copying before the step would
                    // show the old price.
                    case TradeCtl::XPPriceEdit2:
                        if (TradingOptions.OrderPanelMode == kOrderPanelB) {
                            f_.XPUpDown3ChangingEx(nullptr, allow, step, d);
                            f_.XPPriceEdit2->Text = AnsiString(f_.XPEdit2->Text);
                        } else {
                            f_.XPUpDown1003ChangingEx(nullptr, allow, step, d);
                            f_.XPPriceEdit2->Text = AnsiString(f_.XPEdit1002->Text);
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
            case TradeKeyDo::Select: {
                auto* combo = dynamic_cast<TComboBox*>(target);
                // An unchanged choice ends here, so the change handler below does not run for it.
                // An index at or past the end is refused too: with 3 items, 2 is the last one
                // accepted.
                if (!combo || combo->ItemIndex == r.arg || r.arg >= combo->Items->Count) break;
                // The index is set through Detached with the combo's OnChange, and the follow-up
                // is then called explicitly for the target. Combos other than the two named ones
                // only need the panel brought in line with the offset.
                Detached(combo->OnChange, [&] { combo->ItemIndex = r.arg; });
                if (r.target == TradeCtl::ComboBox5)
                    f_.ComboBox5Change(f_.ComboBox5);
                else if (r.target == TradeCtl::ComboBox1005)
                    f_.ComboBox1005Change(f_.ComboBox1005);
                else
                    f_.UpdatePanelForOffset();
                break;
            }
            case TradeKeyDo::Press:
                if (target) f_.XPButton32Click(target);
                break;
            case TradeKeyDo::CancelAll:
                f_.OnOrderCancelAllClick(f_.XPButton38);
                break;
            case TradeKeyDo::Condition:
                if (f_.XPButton58 && f_.XPButton58->OnClick) f_.XPButton58->OnClick(f_.XPButton58);
                break;
            case TradeKeyDo::QueryOpenable:
                f_.XPButton39Click(f_.XPButton39);
                break;
            // Hiding reuses the panel's mouse-move handler, with the panel that had the focus
            // passed as the sender.
            case TradeKeyDo::HideLists:
                f_.OrderPanelMouseMove(s.inPanelB ? static_cast<TObject*>(f_.Panel12) : f_.Panel1012);
                break;
            default:
                break;
        }
    }

    bool KeepsKeys(HWND focus) override {
        if (!focus) return false;
        // Edit controls answer at least 1 even when empty, while windows that do not know the
        // message normally answer 0. This recognises text fields without knowing their class.
        if (SendMessageA(focus, EM_GETLINECOUNT, 0, 0) != 0) return true;
        return WithinControl(f_.Panel7, focus);
    }

    bool WizardVisible() override {
        TSmartKB* w = KeyboardWizard();
        return w && w->Visible;
    }
    void CloseWizard() override {
        TSmartKB* w = KeyboardWizard();
        // Sent rather than posted, so the wizard has handled the close before this returns.
        if (w && w->HandleAllocated()) SendMessageA(w->GetHandle(), WM_CLOSE, 0, 0);
    }
    bool OpenWizard(const MSG& msg) override { return OpenKeyboardWizard(f_, msg); }

    bool FullScreen() override { return f_.MenuItem95 && f_.MenuItem95->Checked; }
    void LeaveFullScreen() override { f_.MenuItem95Click(nullptr); }

    void ClearOtherCrosshairs(HWND window) override {
        TMultiViewMain* page = FramePageView(f_.Page);
        if (!page || !page->Cells) return;
        for (int i = page->Cells->GetCount() - 1; i >= 0; --i) {
            TMultiViewChild* cell = page->Cells->GetAt(i);
            if (!cell || !cell->HandleAllocated()) continue;
            // The cell under the pointer (its own window or one inside it) keeps its crosshair.
            HWND h = cell->GetHandle();
            // A non-client move tells a cell that the pointer is no longer over its client area.
            // With a null window no cell matches, so each one with a handle gets the message.
            if (!Within(h, window)) PostMessageA(h, WM_NCMOUSEMOVE, 0, 0);
        }
    }

    // With auto-hide off or no Panel7, only autoHide is meaningful in the result; the other fields
    // keep their defaults.
    FloatAreaState FloatArea(HWND clicked) override {
        FloatAreaState s;
        s.autoHide = TradingOptions.FloatUIAutoHide;
        if (!s.autoHide || !f_.Panel7) return s;
        s.shown = f_.Panel7->Visible;
        s.docked = f_.Panel7->Align == alBottom;
        // The quick-deal strip shows with the floating area and belongs to it: a click on it keeps the area.
        s.clickInArea = WithinControl(f_.Panel7, clicked) || WithinControl(f_.PanelQuickDeal, clicked);
        s.clickInMain = Within(Handle(), clicked);
        return s;
    }
    void HideFloatArea() override { f_.OnTradeHideClick(f_.XPButtonCmdMinimize); }

    // Sorts out where a wheel turn belongs. A focused price edit takes precedence and returns at
    // once, leaving the view fields at their defaults; otherwise the page's active cell is
    // described.
    WheelState ReadWheel() override {
        WheelState s;
        HWND focus = GetFocus();
        // WithinControl covers a missing edit or one without a window, so GetHandle is reached
        // only when it is allocated. The equality then asks for the edit itself.
        if (WithinControl(f_.XPEdit1002, focus) && focus == f_.XPEdit1002->GetHandle()) s.focus = WheelFocus::PriceA;
        if (WithinControl(f_.XPEdit2, focus) && focus == f_.XPEdit2->GetHandle()) s.focus = WheelFocus::PriceB;
        if (s.focus != WheelFocus::Other) return s;
        TMultiViewMain* page = FramePageView(f_.Page);
        TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
        HWND active = GetActiveWindow();
        s.mainOrCellActive = active == Handle() || (cell && cell->HandleAllocated() && active == cell->GetHandle());
        s.focusInTradeArea = WithinControl(f_.Panel7, focus);
        if (!cell || !cell->HandleAllocated()) return s;
        // The wheel goes to the window with the focus: a cell is turned only while the focus lies in it.
        const HWND view = cell->GetHandle();
        if (focus != view && !IsChild(view, focus)) return s;
        switch (cell->Kind()) {
            case ViewKind::KLine:
                s.view = WheelView::KLine;
                break;
            case ViewKind::Trend:
                s.view = WheelView::Trend;
                break;
            case ViewKind::QuoteBoard:
                s.view = WheelView::QuoteBoard;
                break;
            default:
                // Other kinds of view leave s.view at its default, and the chart and board fields
                // are not filled.
                return s;
        }
        if (auto* chart = dynamic_cast<TDrawView*>(cell)) s.browsing = chart->browseMode;
        s.chartModes = cell->attr.modeBits;
        s.boardProperty = cell->attr.property;
        return s;
    }

    // The active cell is looked up again instead of being carried over from ReadWheel, so each
    // case checks that it still exists and has a window.
    void DoWheel(const WheelResult& r) override {
        bool allow = true;
        const TUpDownDirection d = r.step > 0 ? updUp : updDown;
        TMultiViewMain* page = FramePageView(f_.Page);
        TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
        switch (r.action) {
            case WheelDo::StepPriceA:
                f_.XPUpDown1003ChangingEx(nullptr, allow, short(r.step), d);
                break;
            case WheelDo::StepPriceB:
                f_.XPUpDown3ChangingEx(nullptr, allow, short(r.step), d);
                break;
            case WheelDo::ChartKeys:
                if (cell && cell->HandleAllocated()) {
                    // Down and up are posted as a pair, so the chart sees a complete key press
                    // through its normal message queue.
                    PostMessageA(cell->GetHandle(), WM_KEYDOWN, r.key, 0);
                    PostMessageA(cell->GetHandle(), WM_KEYUP, r.key, 0);
                }
                break;
            case WheelDo::BoardKeys: {
                TReport* board = CellBoard(cell);
                if (!board || !board->DrawGrid1->HandleAllocated()) break;
                // The frame's timer asks for the new subscription once the wheel has rested.
                if (f_.Shell) f_.Shell->BoardScrollTick = GetTickCount() | 1u;
                // The tick stored above is forced odd, 5000 becoming 5001, so even a tick count of
                // 0 is stored as nonzero.
                f_.Timer2->Enabled = true;
                board->wheelScrolling = 1;
                const HWND grid = board->DrawGrid1->GetHandle();
                PostMessageA(grid, WM_KEYDOWN, r.key, 1);
                // Key-up parameter in the Windows layout: repeat count 1 in the low bits, with
                // bits 30 and 31 set for a key that was down and is now released.
                PostMessageA(grid, WM_KEYUP, r.key, LPARAM(0xC0000001u));
                break;
            }
            default:
                break;
        }
    }

  private:
    // Returns null for slot 0 and for values from Count upward. The unsigned conversion turns a
    // negative value into a huge index, which the same test rejects.
    TWinControl* Control(TradeCtl c) const {
        const auto i = size_t(c);
        return i > 0 && i < controls_.size() ? controls_[i] : nullptr;
    }
    TMFrame& f_;
    // Filled by the constructor and not owned; the frame's components must stay alive as long as
    // this object.
    std::array<TWinControl*, size_t(TradeCtl::Count)> controls_{};
};

}  // namespace

std::unique_ptr<AppHookFrame> MakeAppHookSide(TMFrame& frame) {
    return std::make_unique<FrameAppHook>(frame);
}
