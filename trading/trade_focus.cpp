// The trading area's focus click.
#include "trading/trade_focus.h"

#include "win32/winuser.h"

bool FocusClickPoint(const RECT& screen, int inset, POINT& at) {
    if (screen.right < 0) return false;
    // The right edge is exclusive: right - 1 is the control's last column, which panel A shares with the collapse
    // button beside it, so a click there could fold the area instead of focusing the panel.
    at = {screen.right - 1 - inset, screen.top + inset};
    return true;
}

void ClickAtScreenPoint(POINT at) {
    POINT was{};
    GetCursorPos(&was);
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    SetCursorPos(was.x, was.y);
}

TradeFocusTarget TradeAreaFocusTarget(int mode, TradingPage page, bool collapsed, bool docked) {
    if (mode != 0 && mode != 1) return TradeFocusTarget::None;
    if (OrderPage(page) && page != TradingPage::ConditionOrders && !collapsed) return TradeFocusTarget::OrderPanel;
    return docked ? TradeFocusTarget::Tree : TradeFocusTarget::Tabs;
}
