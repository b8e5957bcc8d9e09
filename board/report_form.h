// TReport: the quote board view (kind 0x2001): one row per member of the shown block, one column per quote field
// of the block's table, block tabs under the grid; its construction from the cell's records, the tab change, the
// view commands, the ranking and drop messages, local sorting and server rankings, hiding codes, and its own
// scroll bars.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "board/board_cells.h"
#include "marketdata/blocks.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/scrollbar.h"
#include "vcl/timer.h"
#include "views/mv_child.h"

class TMsgDrawGrid;
class TVexaTabSet;
struct IDropTarget;
struct BoardCellLook;

// The board's view class, registered with the view factory for kind 0x2001.
void RegisterQuoteBoard();

// The refusal of a 65th tab.
extern const char kBoardTabLimitText[];

// "内存不足" and the task: the board without its rows shows this once and runs with none.
extern const char kBoardNoMemoryText[];

class TReport : public TChildView {
  public:
    TReport(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
            PageNode* node);
    ~TReport() override;

    // The view operations.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void OnViewShown() override;
    void FocusView() override;
    void PrintView() override;
    void CollectStocks(EArray<STKMS>* list) override;
    void UpdateHotkeyCaptions() override;
    void SyncMainToolbar() override;
    void ApplyStyle() override;
    void RepaintSpeedColumn() override;
    void CaptureViewState() override;
    void OnActivated() override {}  // the page frames the active board; its rows stay as they are
    void OnDeactivated() override {}
    void SimulatedKeyDown(WORD /*key*/) override {}  // the page's step buttons step charts only
    void ToggleTickChart() override {}               // not a trend
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}

    void TabsChange(TObject* Sender, int NewTab, bool& AllowChange);
    bool ShowBlockTab(int blockId);
    void BuildColumns();
    void SortRows(bool link);
    void LoadRankingResult(const char* path);
    int AcceptDroppedContract(int n, int x, int y);
    void RepaintRow(int row, bool onlyIfVisible);
    // A quote's repaint of a visible row: only the cells whose text, colours or font differ from what they show. The
    // first quote of a row since the grid last painted works its looks out; later ones leave them to the paint.
    void RepaintChangedCells(int row);
    // Before the grid paints: the looks of the rows quoted since the last paint, worked out once for it.
    void WorkOutQuotedRows();
    // The cells of a visible row that flashed for the change bits of mask, once their flash is over.
    void RepaintFlashedCells(int row, uint32_t mask);
    void UpdateVertScrollBar();
    void UpdateHorzScrollBar();
    void DrawGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void DrawGrid1ColumnMoved(TObject* Sender, int FromIndex, int ToIndex);
    // View commands 8 (a = 0, 1, 2) and 10.
    void AutoPage();
    void Rerank();
    void RequestSpeeds();
    void BlockListChanged(int changedId);
    void N10Click(TObject* Sender);
    void H1Click(TObject* Sender);
    void W1Click(TObject* Sender);

    // Titles and cells.
    void DrawTitleCell(TRect Rect, int ACol);
    // The text, colours, fill and font one cell shows (grid column and row).
    void LookOfCell(int ACol, int ARow, BoardCellLook& look);
    bool IsFlashing(int gridRow);
    bool CellFlashes(int columnId, int gridRow);

    // Block tabs.
    void TabsDrawBackGround(HDC dc, const RECT& rect);
    void TabsDrawItem(HDC dc, bool hot, bool selected, const AnsiString& caption, RECT rect);
    bool TabsLButtonDown(int index, int offset);
    void N1Click(TObject* Sender);
    void N3Click(TObject* Sender);
    void RemoveBlock(int blockId);
    void LocateStock(const STKPTR& contract);
    void AddCurrentRowToBlock(int blockId);
    // A new list of the rows to step through (0 when there are none or the heap refuses).
    uint32_t NewRowStepList() const;
    void RepaintCurrentRowChange(int newRow, int oldRow);

    // Input.
    void DrawGrid1KeyDown2(int key, bool& handled);
    void DrawGrid1KeyUp2(int key, bool& handled);
    void DrawGrid1KeyDown(WORD& key, TShiftState shift);
    void DrawGrid1LButtonDown(int x, int y, bool& handled);
    void DrawGrid1LButtonUp(int x, int y, bool& handled);
    void DrawGrid1RButtonDown(int x, int y, bool& handled);
    void AttachDragEvents();
    void DrawGrid1MouseMove(TShiftState shift);
    void DrawGrid1DblClick();
    void DrawGrid1TopLeftChanged();
    void Timer1Timer();
    void N8Click(TObject* Sender);
    void N9Click(TObject* Sender);
    // "属性(&O)": the display options of the quote window; on OK every view takes them.
    void O1Click(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void ApplyDisplayProperty();
    // One wheel turn (its delta) over the board as a key-down and key-up of its grid, wheel scrolling set.
    void WheelAsKeys(int delta);

    // The row shown for the contract, or -1.
    int FindRow(const STKPTR& contract) const;
    // The visible data rows of the grid.
    int VisibleRows() const;

    TMsgDrawGrid* DrawGrid1 = nullptr;
    TPanel* ToolPanel = nullptr;
    TVexaTabSet* Tabs = nullptr;
    TPanel* Panel1 = nullptr;
    TScrollBar* ScrollBar1 = nullptr;
    TPanel* Panel2 = nullptr;
    TScrollBar* ScrollBar2 = nullptr;
    TPanel* Panel3 = nullptr;
    TTimer* Timer1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem *N10 = nullptr, *H1 = nullptr, *W1 = nullptr;
    TMenuItem *P1 = nullptr, *RPToO1 = nullptr, *T1 = nullptr, *M1 = nullptr, *KK1 = nullptr, *N6 = nullptr;
    TMenuItem *N1 = nullptr, *N3 = nullptr, *N12 = nullptr, *A1 = nullptr, *N8 = nullptr, *N9 = nullptr;
    TMenuItem *NSync = nullptr, *N11 = nullptr, *O1 = nullptr;

    // The data cells as last painted, a slot for each column of each row in view (a row's slot is its number
    // modulo the rows in view, and the slot knows its row).
    std::vector<ShownCell> shownCells;
    ShownCell* ShownSlot(int col, int gridRow);
    // The first of a row's slots, given the rows in view.
    ShownCell* ShownRow(int gridRow, int visibleRows);
    // The rectangles of the row a quote repaints, kept to spare an allocation a quote.
    std::vector<TRect> rowRects;
    // The rows quoted since the grid last painted whose looks the paint works out, in the shown cells' row slots
    // (each holds its grid row, 0 for none); only while the grid has a paint on its way.
    std::vector<int> quotedRows;
    bool anyRowQuoted = false;
    std::vector<int> rowsForPaint;  // the quoted rows a paint takes, kept to spare an allocation a paint

    uint16_t flashCounter = 0;
    uint8_t sortDescending = 1;
    uint8_t resetToTop = 0;
    int32_t tabCount = 0;
    uint16_t tabBlockIds[kMaxTabBlocks] = {};
    uint8_t gridLines = 0;
    int32_t rowCount = 0;
    int32_t shownTab = 0;
    // Set while the user chooses a tab (a click on the tab strip, Enter on a previewed tab): only such a choice
    // offers a market's block list; a refresh of the shown tab (a market reload, a column edit) never does.
    bool tabChosenByUser = false;
    BLKSTKPTR* rows = nullptr;
    double* values = nullptr;
    // Said after the rows were loaded, sorted, added to or taken from: the contract index is built again when next
    // asked.
    void RowsChanged() {
        indexedRows = -1;
        LooksMayChange();
    }
    // Said by whatever but a quote may change what a cell shows: a look a quote kept for the paint is not taken.
    void LooksMayChange() { lookEpoch = lookEpoch == UINT32_MAX ? 1 : lookEpoch + 1; }
    uint32_t lookEpoch = 1;
    BlockRecord* block = nullptr;
    int32_t invertDisplay = 0;
    HFONT nameFont = nullptr, numberFont = nullptr, titleFont = nullptr, bidAskFont = nullptr;
    int32_t rankingSequence = 0;
    IDropTarget* dropTarget = nullptr;
    // Set while the main window turns wheel movement over the board into keys; the main window clears it.
    uint8_t wheelScrolling = 0;
    void RegisterDropTarget();
    void ReleaseDropTarget();

  protected:
    void WndProc(TMessage& message) override;

  private:
    // The rows of each contract (market in the high half of the key, instrument in the low), sorted by key and row:
    // a quote finds its rows without looking through the others.
    std::vector<std::pair<uint32_t, int32_t>> rowIndex;
    int32_t indexedRows = -1;  // the row count the index was built for; -1 when the rows changed since
    const std::vector<std::pair<uint32_t, int32_t>>& RowIndex();
    void SetUpVertScrollBar();
    void SetUpHorzScrollBar();
    void AttachTabEvents();
    void TitleLook(int ACol, BoardCellLook& look);
    void RepaintChangedCells(int row, bool forPaint);
    void AttachInputEvents();
    void BuildPopupMenu();
    bool TabPreviewPending() const;
    void CancelTabPreview();
    void TakeRowContract();
    int VarietyPageTarget(bool down);
    void Navigate(int key);
    void OpenChartOfRow();
    bool SelectClickedRow(int gridRow);
    int pagedTop = 0;
    POINT lastPress{-1, -1};
    void SelectContractRow(const STKPTR& contract, bool repaint);
    void ShowTabQuietly(int index);
    void EnsureContractBlock();
    void SelectRow(int gridRow);
    void PlaceRow(int r);
    void ClearOrderPanelLink();
    void PostSubscriptionUpdate();
    void AfterSortSelection();
    void RemoveRow(int r);
    void DeleteFonts();
    void CreateFonts();
    bool ActiveCell() const;
    bool PeriodicAllowed() const;
    int CurrentRowHeight() const;
    int TableIndexOfShownBlock() const;
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void ScrollBar2Change(TObject* Sender);
    void ScrollBar1Change(TObject* Sender);
    // The bars' arrows and page areas step by rows and pages (vertical) and by columns (horizontal).
    void ScrollBar2Scroll(TObject* Sender, TScrollCode code, int& position);
    void ScrollBar1Scroll(TObject* Sender, TScrollCode code, int& position);
};
