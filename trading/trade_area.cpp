// The trading area's own answers to the main window.
#include "trading/trade_area.h"

#include "trading/trade_frame.h"
#include "win32/winuser.h"

bool TradeArea::KeepsKeysOf(HWND focus) const {
    HWND area = frame_.AreaWindow();
    return area && focus && (focus == area || IsChild(area, focus));
}
