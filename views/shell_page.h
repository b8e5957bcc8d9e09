// The page window of the main frame and its cells, by position: what the frame's areas ask of the page. The frame's
// page implements every member over the views' page of cells.
#pragma once

#include <cstdint>

#include "views/view_attr.h"
#include "views/view_command.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TMultiViewChild;

// The page window and its cells, by position.
class ShellPage {
  public:
    virtual ~ShellPage() = default;
    virtual int CellCount() const = 0;
    // Whether the cell holds a view (its view flag), and the kind of its content (Blank: none).
    virtual bool CellHasView(int cell) const = 0;
    virtual ViewKind CellViewKind(int cell) const = 0;
    // The instrument a chart cell shows.
    virtual STKPTR CellInstrument(int cell) const = 0;
    virtual void ViewCommand(int cell, ::ViewCommand code, const STKPTR& instrument, int32_t a, int32_t b) = 0;

    // Quote boards: the sort column of the board's page record, its re-sort (which asks the server again for a
    // ranked column and posts the subscription update itself), its grid refresh and its scrolling flag.
    virtual int BoardSortColumn(int cell) const = 0;
    virtual void BoardSortRows(int cell) = 0;
    virtual void BoardRefreshGrid(int cell) = 0;
    virtual void BoardClearScrolling(int cell) = 0;
    // Trend and K-line cells reload what they show after their market was reset.
    virtual void ChartAfterMarketReload(int cell) = 0;

    // Opening a page record: offered to the linked cells first (non-zero when a cell other than an F10 cell took
    // it), else a view is made in the active cell (its position, or -1).
    virtual bool HasZoomedCell() const = 0;
    virtual int BroadcastStock(LPARAM record, bool zoom) = 0;
    virtual ViewKind RecordViewKind(LPARAM record) const = 0;
    virtual int CreateViewInActiveCell(LPARAM record) = 0;
    // A view of the record replaces the active cell's without keeping the outgoing view's settings; the cell's page
    // data first takes the record's block list, so a new quote board shows those blocks alone.
    virtual int CreateBlockViewInActiveCell(LPARAM record) = 0;
    // A trend cell shows ticks rather than minutes; the toggle switches between the two.
    virtual bool TrendShowsTicks(int cell) const = 0;
    virtual void ToggleTrendTicks(int cell) = 0;

    // The main frame's side: the page's name (its page file; empty for a new page), saving it as a new page, its
    // window and its active cell's window (null when none).
    virtual const char* PageName() const = 0;
    virtual void SavePage(int mode) = 0;
    virtual HWND Window() const = 0;
    virtual HWND ActiveCellWindow() const = 0;

    // The cell of a kind: the active cell when it has that kind, else the first such cell (linked ones only unless
    // any); -1 when none. A cell made active, the zoomed cell (-1 when none), a cell's window.
    virtual int FindView(ViewKind kind, bool any) const = 0;
    virtual void ActivateCell(int cell) = 0;
    virtual int ZoomedCell() const = 0;
    virtual HWND CellWindow(int cell) const = 0;
    // The active cell (-1: none) and the view a cell holds (null: none).
    virtual int ActiveCell() const = 0;
    virtual TMultiViewChild* CellView(int cell) const = 0;
    // A cell's view takes the colour and font scheme again, re-reads its display property, and prepares its first
    // show again; K-line and tick charts take a new zoom level.
    virtual void ApplyCellStyle(int cell) = 0;
    virtual void CellApplyDisplayProperty(int cell) = 0;
    virtual void CellOnViewShown(int cell) = 0;
    virtual void SetKLineZoom(int cell, int level) = 0;
    virtual void SetTickZoom(int cell, int level) = 0;
    // Whether a view (what a view sends as LParam) is a linked trend or K-line view of the page; then also its
    // instrument and block id.
    virtual bool ViewLinkInfo(LPARAM view, STKPTR& instrument, int& blockId) const = 0;
    // News lists: the chosen category (0 all) and a line inserted at the top with its news id.
    virtual int NewsCellCategory(int cell) const = 0;
    virtual void NewsCellInsert(int cell, const char* line, int32_t newsId) = 0;
    // Charts: position marks reloaded and the chart laid out and drawn again; before a market reload.
    virtual void ChartReloadPositionMarks(int cell) = 0;
    virtual void ChartBeforeMarketReload(int cell) = 0;
    // The screen centre of a price cell of a chart cell's side panel (4 best ask, 5 best bid); false when the cell
    // is no chart or its side panel is hidden.
    virtual bool ChartPriceCellCentre(int cell, int priceCell, POINT& screen) const = 0;
    // Quote boards: the block shown (-1: none), a move to an instrument, a block dropped.
    virtual int BoardBlockId(int cell) const = 0;
    virtual void BoardLocateStock(int cell, const STKPTR& instrument) = 0;
    virtual void BoardRemoveBlock(int cell, int blockId) = 0;
    // Loads the page of that name or path in place of the cells (mode 1: the page left is not saved; 2: "Default").
    virtual void OpenPage(const char* name, int mode) = 0;
};
