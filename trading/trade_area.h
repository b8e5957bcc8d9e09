// The trading area of the main window: the panels below the page where orders are typed. The frame builds one and
// lets it go with the form; the area reaches the frame only through its TradeFrame.
#pragma once

#include "win32/wintypes.h"

class TradeFrame;

class TradeArea {
  public:
    explicit TradeArea(TradeFrame& frame) : frame_(frame) {}
    TradeArea(const TradeArea&) = delete;
    TradeArea& operator=(const TradeArea&) = delete;

    // Whether keys typed into the window belong to the trading area (its panels or a control on them), so the main
    // window's hot keys leave them to it.
    bool KeepsKeysOf(HWND focus) const;

  private:
    TradeFrame& frame_;
};
