// What the shell's operations touch on the main frame and its page: the status panels, the quote strip, the
// reconnect watchdog and the cells of the page. The form implements it; parts not built yet answer with nothing.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

// View kinds the shell tells apart.
constexpr uint32_t kViewTrend = 0x1001;
constexpr uint32_t kViewKLine = 0x1002;
constexpr uint32_t kViewQuoteBoard = 0x2001;
constexpr uint32_t kViewF10 = 0x2004;

// The page window and its cells, by position.
class ShellPage {
  public:
    virtual ~ShellPage() = default;
    virtual int CellCount() const = 0;
    // Whether the cell holds a view (its view flag), and the kind of its content (0: none).
    virtual bool CellHasView(int cell) const = 0;
    virtual uint32_t CellViewKind(int cell) const = 0;
    // The instrument a chart cell shows.
    virtual STKPTR CellInstrument(int cell) const = 0;
    virtual void ViewCommand(int cell, int code, const STKPTR& instrument, int32_t a, int32_t b) = 0;

    // Quote boards: the sort column of the board's page record, its re-sort (which asks the server again for a
    // ranked column and posts the subscription update itself), its grid refresh and its scrolling flag.
    virtual int BoardSortColumn(int /*cell*/) const { return 0; }
    virtual void BoardSortRows(int /*cell*/) {}
    virtual void BoardRefreshGrid(int /*cell*/) {}
    virtual void BoardClearScrolling(int /*cell*/) {}
    // Trend and K-line cells reload what they show after their market was reset.
    virtual void ChartAfterMarketReload(int /*cell*/) {}

    // Opening a page record: offered to the linked cells first (non-zero when a cell other than an F10 cell took
    // it), else a view is made in the active cell (its position, or -1).
    virtual bool HasZoomedCell() const { return false; }
    virtual int BroadcastStock(LPARAM /*record*/, bool /*zoom*/) { return 0; }
    virtual uint32_t RecordViewKind(LPARAM /*record*/) const { return 0; }
    virtual int CreateViewInActiveCell(LPARAM /*record*/) { return -1; }
    // A trend cell shows ticks rather than minutes; the toggle switches between the two.
    virtual bool TrendShowsTicks(int /*cell*/) const { return false; }
    virtual void ToggleTrendTicks(int /*cell*/) {}

    // The main frame's side: the page's name (its page file; empty for a new page), saving it as a new page, its
    // window and its active cell's window (null when none).
    virtual const char* PageName() const { return ""; }
    virtual void SavePage(int /*mode*/) {}
    virtual HWND Window() const { return nullptr; }
    virtual HWND ActiveCellWindow() const { return nullptr; }

    // The cell of a kind: the active cell when it has that kind, else the first such cell (linked ones only unless
    // any); -1 when none. A cell made active, the zoomed cell (-1 when none), a cell's window.
    virtual int FindView(uint32_t /*kind*/, bool /*any*/) const { return -1; }
    virtual void ActivateCell(int /*cell*/) {}
    virtual int ZoomedCell() const { return -1; }
    virtual HWND CellWindow(int /*cell*/) const { return nullptr; }
    // Loads the page of that name or path in place of the cells (mode 1: the page left is not saved; 2: "Default").
    virtual void OpenPage(const char* /*name*/, int /*mode*/) {}
};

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
