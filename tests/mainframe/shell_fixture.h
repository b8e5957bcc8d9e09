// The main frame as the shell's tests see it: a frame whose panels, strip and watchdog record what the shell does
// to them, a page of cells that records its view commands, and a real window for the frame's own messages.
#pragma once

#include <string>
#include <vector>

#include "mainframe/shell_frame.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/shell_page_fake.h"
#include "win32/winuser.h"

namespace shelltest {

// Stands in for the real frame and page, so a test sets public fields, drives a ShellState built
// on the frame and compares what was recorded. Queries answer from those fields; requests append
// to a log or raise a counter. Nothing here clears a log, so a test with several events clears it
// between them. Pointing both sequence members at one vector merges page and frame calls into a
// single order.
struct Cell {
    bool hasView = true;
    ViewKind kind = ViewKind::QuoteBoard;
    STKPTR instrument = STKPTR(255, 255, 0xFFFF);
    int sortColumn = 0;
    bool ticks = false;
};

// The defaulted comparison covers all five fields, so whole vectors can be compared, with the
// instrument in its packed integer form.
struct Command {
    int cell, code;
    uint32_t instrument;
    int32_t a, b;
    bool operator==(const Command&) const = default;
};

class FakePage : public vxtest::FakeShellPage {
  public:
    std::vector<Cell> cells;
    std::vector<Command> commands;
    std::vector<std::string> calls;  // "sort 1", "refresh 0", "reload 2", "scroll 0", "create", "toggle 1"
    std::vector<std::string>* sequence = nullptr;  // shared with the fan-out test

    bool zoomed = false;
    // At 0 the shell goes on to create a view in the active cell; at 1 the calls end with
    // "broadcast".
    int broadcastResult = 0;
    ViewKind recordKind = ViewKind::Blank;
    int createdCell = -1;
    bool broadcastZoom = false;

    int CellCount() const override { return int(cells.size()); }
    bool CellHasView(int i) const override { return cells[i].hasView; }
    ViewKind CellViewKind(int i) const override { return cells[i].kind; }
    STKPTR CellInstrument(int i) const override { return cells[i].instrument; }
    // The enum needs its leading :: because this method's name hides it inside the class. One
    // "views" is logged per cell told, so the fan-out test uses a single cell.
    void ViewCommand(int i, ::ViewCommand code, const STKPTR& s, int32_t a, int32_t b) override {
        commands.push_back({i, int(code), s.ToInt(), a, b});
        if (sequence) sequence->push_back("views");
    }
    int BoardSortColumn(int i) const override { return cells[i].sortColumn; }
    void BoardSortRows(int i) override { calls.push_back("sort " + std::to_string(i)); }
    void BoardRefreshGrid(int i) override { calls.push_back("refresh " + std::to_string(i)); }
    void BoardClearScrolling(int i) override { calls.push_back("scroll " + std::to_string(i)); }
    void ChartAfterMarketReload(int i) override { calls.push_back("reload " + std::to_string(i)); }
    bool HasZoomedCell() const override { return zoomed; }
    int BroadcastStock(LPARAM, bool zoom) override {
        broadcastZoom = zoom;
        calls.push_back("broadcast");
        return broadcastResult;
    }
    ViewKind RecordViewKind(LPARAM) const override { return recordKind; }
    // Adds no cell: createdCell must already index an entry of cells if the shell is to query the
    // new view.
    int CreateViewInActiveCell(LPARAM) override {
        calls.push_back("create");
        return createdCell;
    }
    // What the frame asked of the cells: restyled, zoomed (cell, level pairs), blocks removed (cell, block pairs).
    std::vector<int> styled, klineZoom, tickZoom, removedBlocks;
    void ApplyCellStyle(int i) override { styled.push_back(i); }
    // Pairs are stored flat: cell 2 at level 5, then cell 0 at level 1, gives {2, 5, 0, 1}.
    void SetKLineZoom(int i, int level) override { klineZoom.insert(klineZoom.end(), {i, level}); }
    void SetTickZoom(int i, int level) override { tickZoom.insert(tickZoom.end(), {i, level}); }
    void BoardRemoveBlock(int i, int blockId) override { removedBlocks.insert(removedBlocks.end(), {i, blockId}); }
    bool TrendShowsTicks(int i) const override { return cells[i].ticks; }
    // Logs the request but leaves the cell's ticks flag as it was, so TrendShowsTicks keeps its
    // answer.
    void ToggleTrendTicks(int i) override { calls.push_back("toggle " + std::to_string(i)); }
};

class FakeFrame : public ShellFrame {
  public:
    FakeFrame() : window(nettest::MakeRecordingWindow()) {}
    // Both fixtures declare the frame before the shell, so the shell is gone before this window is
    // destroyed.
    ~FakeFrame() override { DestroyWindow(window); }

    HWND Handle() const override { return window; }
    // With hasPage false the page object still exists, so a test can check that its logs stayed
    // empty.
    ShellPage* Page() override { return hasPage ? &page : nullptr; }
    void InvalidateClock() override { ++clockInvalidated; }
    void InvalidateStatusStocks() override {
        ++statusInvalidated;
        if (sequence) sequence->push_back("status");
    }
    int32_t IndicatorTag() const override { return tag; }
    void SetIndicatorTag(int32_t t) override { tag = t; }
    void SetIndicatorHint(const char* h) override { hint = h; }
    void RepaintIndicator() override { ++indicatorRepaints; }
    // The ticker wraps at the entry's width plus this one: 40 and 100 bring the offset back to 0
    // on the 140th tick.
    int TickerPanelWidth() const override { return tickerWidth; }
    void RepaintTicker() override { ++tickerRepaints; }
    bool QuoteStripVisible() const override { return stripVisible; }
    void QuoteStripUpdate(const STKPTR& s) override {
        stripUpdates.push_back(s.ToInt());
        if (sequence) sequence->push_back("strip");
    }
    int32_t StripBlockId() const override { return stripBlock; }
    void ResizeQuoteStrip(bool keep) override { calls.push_back(keep ? "strip resize keep" : "strip resize"); }
    void InvalidateQuoteStrip() override { calls.push_back("strip invalidate"); }
    bool TickFirst() const override { return tickFirst; }
    void SetReconnectWatchdog(bool enabled) override { watchdog.push_back(enabled); }
    void CloseForm() override { ++closed; }
    void UpdateSubscription(bool incremental) override { subscriptions.push_back(incremental); }
    void StartLocalLink() override { ++localLinks; }
    void WriteTradeLog(int record, const char* text) override {
        tradeLog.push_back(std::to_string(record) + " " + text);
    }
    void ResetAlarmDay() override { ++alarmDayResets; }

    HWND window;
    FakePage page;
    bool hasPage = true;
    std::vector<std::string>* sequence = nullptr;
    int clockInvalidated = 0, statusInvalidated = 0, indicatorRepaints = 0, tickerRepaints = 0;
    // The shell reads the tag back to find the next position, so it must persist between ticks.
    // From 0 the first tick gives 1, or -1 when congested.
    int32_t tag = 0;
    std::string hint = "未联机";
    int tickerWidth = 400;
    bool stripVisible = false;
    int32_t stripBlock = -1;
    std::vector<uint32_t> stripUpdates;
    std::vector<std::string> calls;
    // A newly created trend view is toggled when its ticks flag differs from this; a K-line view
    // is not.
    bool tickFirst = false;
    // Each true entry counts as one reconnect attempt in the countdown test, and the last entry
    // shows the final state.
    std::vector<bool> watchdog;
    int closed = 0;
    std::vector<bool> subscriptions;
    int localLinks = 0;
    std::vector<std::string> tradeLog;
    int alarmDayResets = 0;
};

// The messages the frame's window handled, of one kind.
inline std::vector<nettest::Posted> FrameMessages(HWND frame, UINT message) {
    // Both fixtures empty this record in SetUp, after the window exists, so its creation messages
    // do not count.
    return nettest::RecordedOf(message, frame);
}

}  // namespace shelltest
