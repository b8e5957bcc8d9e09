// The order panels and the quick-deal strip keep each other's contract, volume and price: a change in one is copied
// to the other with the written control's own change handler detached, so a copy never comes back. And the focus
// click that gives the keyboard back to the order panel or the navigation.
#include <cstdlib>
#include <string>
#include <utility>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "controls/xp_up_down.h"
#include "mainframe/frame_click.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"
#include "trading/trade_focus.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/listbox.h"
#include "vcl/menus.h"
#include "vcl/updown.h"
#include "win32/winuser.h"

namespace {

struct PanelControls {
    TComboBox* contract;
    TEdit* volume;
    TUpDown* upDown;
    TComboBox* priceKind;
    TEdit* price;
};

}  // namespace

// The panels' and the strip's change handlers: each copies its own field across.
const FrameHandlerBlock& OrderCopiesHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"XPEdit12Change", BindMemberNotify<&TMFrame::XPEdit12Change>},
        {"XPPriceEdit2Change", BindMemberNotify<&TMFrame::XPPriceEdit2Change>},
    };
    return block;
}

void TMFrame::OrderPanelContractChange(TObject*) {
    CopyOrderPanelToQuickDeal(true, false, false);
}
void TMFrame::OrderPanelVolumeChange(TObject*) {
    CopyOrderPanelToQuickDeal(false, true, false);
}
void TMFrame::OrderPanelPriceChange(TObject*) {
    CopyOrderPanelToQuickDeal(false, false, true);
}
void TMFrame::XPEdit12Change(TObject*) {
    CopyQuickDealToOrderPanel(false, true, false);
}
void TMFrame::XPPriceEdit2Change(TObject*) {
    CopyQuickDealToOrderPanel(false, false, true);
}

void TMFrame::CopyOrderPanelToQuickDeal(bool contract, bool volume, bool price) {
    const int mode = TradingOptions.OrderPanelMode;
    if (mode != 0 && mode != 1) return;
    const PanelControls src = mode == 0 ? PanelControls{ComboBox1001, XPEdit1001, UpDown1001, ComboBox1005, XPEdit1002}
                                        : PanelControls{ComboBox1, XPEdit1, UpDown1, ComboBox5, XPEdit2};
    if (contract) {
        TNotifyEvent exit = std::move(XPComboBox8->OnExit);
        XPComboBox8->OnExit = nullptr;
        Detached(XPComboBox8->OnChange, [&] { XPComboBox8->Text = src.contract->Text; });
        XPComboBox8->OnExit = std::move(exit);
    }
    if (volume)
        Detached(XPEdit12->OnChange, [&] {
            XPEdit12->Text = src.volume->Text;
            XPUpDown1->Position = atoi(AnsiString(src.volume->Text).c_str());
        });
    if (price)
        Detached(XPPriceEdit2->OnChange, [&] {
            XPPriceEdit2->Enabled = src.price->Enabled;
            XPPriceEdit2->Text = src.price->Text;
        });
}

void TMFrame::CopyQuickDealToOrderPanel(bool contract, bool volume, bool price) {
    const int mode = TradingOptions.OrderPanelMode;
    if (mode != 0 && mode != 1) return;
    const PanelControls dst = mode == 0 ? PanelControls{ComboBox1001, XPEdit1001, UpDown1001, ComboBox1005, XPEdit1002}
                                        : PanelControls{ComboBox1, XPEdit1, UpDown1, ComboBox5, XPEdit2};
    if (contract) Detached(dst.contract->OnChange, [&] { dst.contract->Text = XPComboBox8->Text; });
    if (volume)
        Detached(dst.volume->OnChange, [&] {
            dst.volume->Text = XPEdit12->Text;
            dst.upDown->Position = atoi(AnsiString(XPEdit12->Text).c_str());
        });
    if (price) {
        const bool limit = XPPriceEdit2->Enabled;
        Detached(dst.priceKind->OnChange, [&] {
            if (dst.priceKind->Items->GetCount() > (limit ? 0 : 1)) dst.priceKind->ItemIndex = limit ? 0 : 1;
        });
        Detached(dst.price->OnChange, [&] {
            dst.price->Enabled = limit;
            dst.price->Text = XPPriceEdit2->Text;
        });
    }
}

namespace {

// A click on a hidden control would land on whatever lies under it (the collapse button under a folded panel).
// A window above the point (another program's, a floating form) would take the press: the control then gets the
// focus without a click.
void ClickInto(TWinControl* control) {
    RECT screen{};
    POINT at{};
    if (!control || !control->HandleAllocated() || !IsWindowVisible(control->GetHandle()) ||
        !GetWindowRect(control->GetHandle(), &screen) || !FocusClickPoint(screen, 1, at))
        return;
    const HWND own = control->GetHandle();
    const HWND top = WindowFromPoint(at);
    if (top == own || IsChild(own, top))
        ClickAtScreenPoint(at);
    else
        SetFocus(own);
}

// The navigation takes the focus without a click: a click there lands on a node or a tab and moves the area to
// another page, away from the page whose box just closed.
void FocusInto(TWinControl* control) {
    if (control && control->HandleAllocated() && IsWindowVisible(control->GetHandle())) SetFocus(control->GetHandle());
}

}  // namespace

void TMFrame::RestoreOrderPanelFocus() {
    const int mode = TradingOptions.OrderPanelMode;
    if ((mode != 0 && mode != 1) || XPButton48->Tag != 0) return;
    ClickInto(mode == 0 ? static_cast<TWinControl*>(Panel1012) : static_cast<TWinControl*>(OwnerDrawPanel1));
}

void TMFrame::ClickKeyboardOrderPanel() {
    if (!N37->Checked || TradingOptions.OrderPanelMode != kOrderPanelB || XPButton48->Tag != 0) return;
    if (!HandleAllocated() || !OwnerDrawPanel1->HandleAllocated()) return;
    // Only a strip wholly inside the main window: the click must not land on whatever lies beyond it.
    RECT window{}, strip{};
    if (!GetWindowRect(GetHandle(), &window) || !GetWindowRect(OwnerDrawPanel1->GetHandle(), &strip)) return;
    if (strip.left < window.left || strip.top < window.top || strip.right > window.right ||
        strip.bottom > window.bottom)
        return;
    RestoreOrderPanelFocus();
}

void TMFrame::RestoreTradeAreaFocus() {
    switch (TradeAreaFocusTarget(TradingOptions.OrderPanelMode, TradingPage(Panel11->Tag), XPButton48->Tag != 0,
                                 Panel7->Align == alBottom)) {
        case TradeFocusTarget::OrderPanel:
            RestoreOrderPanelFocus();
            break;
        case TradeFocusTarget::Tree:
            FocusInto(XPTreeView1);
            break;
        case TradeFocusTarget::Tabs:
            FocusInto(XPTabControl1);
            break;
        case TradeFocusTarget::None:
            break;
    }
}
