// What the shell's operations touch on the main frame and its page: the status panels, the quote strip, the
// reconnect watchdog and the cells of the page. The form implements it; parts not built yet answer with nothing.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "views/shell_page.h"
#include "win32/wintypes.h"

class ShellFrame {
  public:
    virtual ~ShellFrame() = default;
    // The frame's window: owner of its message boxes and target of its own messages.
    virtual HWND Handle() const = 0;
    // The page, or null while there is none.
    virtual ShellPage* Page() { return nullptr; }

    // Status bar: the clock (Panel6) and the stock ticker (Panel2) repaint later.
    virtual void InvalidateClock() {}
    virtual void InvalidateStatusStocks() {}
    // The connection indicator (Panel5): its Tag, its hint (the state text) and a repaint without erasing.
    virtual int32_t IndicatorTag() const = 0;
    virtual void SetIndicatorTag(int32_t tag) = 0;
    virtual void SetIndicatorHint(const char* hint) = 0;
    virtual void RepaintIndicator() {}
    // The news ticker (Panel1): its width, and an invalidation without erasing followed by an update.
    virtual int TickerPanelWidth() const { return 0; }
    virtual void RepaintTicker() {}

    // The quote strip (DrawGrid1).
    virtual bool QuoteStripVisible() const { return false; }
    virtual void QuoteStripUpdate(const STKPTR& /*instrument*/) {}
    virtual int32_t StripBlockId() const { return -1; }
    virtual void ResizeQuoteStrip(bool /*keepColumns*/) {}
    virtual void InvalidateQuoteStrip() {}

    // The main menu's "闪电图优先(&T)" check.
    virtual bool TickFirst() const { return false; }
    // The reconnect watchdog Timer3 (4000 ms).
    virtual void SetReconnectWatchdog(bool /*enabled*/) {}
    // Closes the main form as its Close would (the close query and handlers run).
    virtual void CloseForm() {}

    // The real-time subscription of the frame's views and areas.
    virtual void UpdateSubscription(bool /*incremental*/) {}
    // The trading area: its local link port and its trade log (nothing while no log is open).
    virtual void StartLocalLink() {}
    virtual void WriteTradeLog(int /*record*/, const char* /*text*/) {}
};
