// The trading area's focus click.
#include "trading/trade_focus.h"

#include <algorithm>
#include <cstdint>

#include "win32/winuser.h"

bool FocusClickPoint(const RECT& screen, int inset, POINT& at) {
    if (screen.right < 0) return false;
    // The right edge is exclusive: right - 1 is the control's last column, which panel A shares with the collapse
    // button beside it, so a click there could fold the area instead of focusing the panel.
    at = {screen.right - 1 - inset, screen.top + inset};
    return true;
}

namespace {

// The pointer the program's windows see goes to the point as system input; the pointer on the display stays where
// the user has it.
void MoveInputPointer(POINT at) {
    const int64_t width = std::max(1, GetSystemMetrics(SM_CXSCREEN)),
                  height = std::max(1, GetSystemMetrics(SM_CYSCREEN));
    // The smallest normalized coordinate that maps back onto the pixel.
    const auto normalized = [](int64_t pixel, int64_t size) {
        return DWORD((std::clamp<int64_t>(pixel, 0, size - 1) * 65536 + size - 1) / size);
    };
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, normalized(at.x, width), normalized(at.y, height), 0, 0);
}

}  // namespace

// The display's pointer is never moved: moved there and back it raced the user's own moves and clicks, and went back
// to where the program had last seen it, so a click the user made meanwhile landed there and not where it was aimed.
void ClickAtScreenPoint(POINT at) {
    POINT was{};
    GetCursorPos(&was);
    MoveInputPointer(at);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    MoveInputPointer(was);
}

TradeFocusTarget TradeAreaFocusTarget(int mode, TradingPage page, bool collapsed, bool docked) {
    if (mode != 0 && mode != 1) return TradeFocusTarget::None;
    if (OrderPage(page) && page != TradingPage::ConditionOrders && !collapsed) return TradeFocusTarget::OrderPanel;
    return docked ? TradeFocusTarget::Tree : TradeFocusTarget::Tabs;
}
