// What the trading area asks of the main frame. The frame implements it; the area never reaches the frame's form.
#pragma once

#include "win32/wintypes.h"

class TradeFrame {
  public:
    virtual ~TradeFrame() = default;
    // The window that holds the trading panels (null while it is not made).
    virtual HWND AreaWindow() const = 0;
};
