// The trading area's focus click: the keyboard focus goes back to an order panel, the navigation or an edit by a
// left click as system input at a point near its corner; the pointer on the display is left where the user has it.
#pragma once

#include "win32/wintypes.h"
#include "trading/trading_page.h"

// Where the click lands in a control's screen rectangle: the order panels and the navigation take it one pixel
// inside their top-right corner, an edit two pixels inside. False when the control is off the left of the screen.
bool FocusClickPoint(const RECT& screen, int inset, POINT& at);
// Presses and releases the left button at the point for the window under it; the display's pointer does not move.
void ClickAtScreenPoint(POINT at);

// Which control RestoreTradeAreaFocus clicks.
enum class TradeFocusTarget { None, OrderPanel, Tree, Tabs };
TradeFocusTarget TradeAreaFocusTarget(int mode, TradingPage page, bool collapsed, bool docked);
