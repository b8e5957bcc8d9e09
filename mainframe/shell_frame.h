// What the shell's operations touch on the main frame and its page: the status panels, the quote strip, the
// reconnect watchdog, the cells of the page and the alarms. The form implements every member.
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
    virtual ShellPage* Page() = 0;

    // Status bar: the clock (Panel6) and the stock ticker (Panel2) repaint later.
    virtual void InvalidateClock() = 0;
    virtual void InvalidateStatusStocks() = 0;
    // The connection indicator (Panel5): its Tag, its hint (the state text) and a repaint without erasing.
    virtual int32_t IndicatorTag() const = 0;
    virtual void SetIndicatorTag(int32_t tag) = 0;
    virtual void SetIndicatorHint(const char* hint) = 0;
    virtual void RepaintIndicator() = 0;
    // The news ticker (Panel1): its width, and an invalidation without erasing followed by an update.
    virtual int TickerPanelWidth() const = 0;
    virtual void RepaintTicker() = 0;

    // The quote strip (DrawGrid1).
    virtual bool QuoteStripVisible() const = 0;
    virtual void QuoteStripUpdate(const STKPTR& instrument) = 0;
    virtual int32_t StripBlockId() const = 0;
    virtual void ResizeQuoteStrip(bool keepColumns) = 0;
    virtual void InvalidateQuoteStrip() = 0;

    // The main menu's "闪电图优先(&T)" check.
    virtual bool TickFirst() const = 0;
    // The reconnect watchdog Timer3 (4000 ms).
    virtual void SetReconnectWatchdog(bool enabled) = 0;
    // Closes the main form as its Close would (the close query and handlers run).
    virtual void CloseForm() = 0;

    // The real-time subscription of the frame's views and areas.
    virtual void UpdateSubscription(bool incremental) = 0;
    // The trading area: its local link port and its trade log (nothing while no log is open).
    virtual void StartLocalLink() = 0;
    virtual void WriteTradeLog(int record, const char* text) = 0;
    // Midnight in China: every price alarm is armed again (nothing while the alarms are not made).
    virtual void ResetAlarmDay() = 0;
};
