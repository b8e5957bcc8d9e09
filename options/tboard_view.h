// TReportTStl: the option T-board view (kind 0x2006): one option series as three grids side by side, the calls,
// the strikes and the puts, under a header band with the underlying and expiry lists; its construction, the lists,
// the layout and scrolling of the grids, the sorts and ranking replies, the quote updates and the selection.
#pragma once

#include <cstdint>

#include "controls/msg_draw_grid.h"
#include "core/packed_date_time.h"
#include "options/option_chain.h"
#include "options/tboard_cells.h"
#include "options/tboard_sort.h"
#include "options/tboard_table_defs.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/scrollbar.h"
#include "vcl/timer.h"
#include "views/mv_child.h"

class TXPComboBox;
class TComponent;

// The T-board's view class, registered with the view factory for kind 0x2006.
void RegisterOptionTBoard();

// The T-board's grids: a wheel notch is an arrow key for the view's selection, not the grid's own current-row move.
class TBoardGrid : public TMsgDrawGrid {
  public:
    explicit TBoardGrid(TComponent* owner) : TMsgDrawGrid(owner) {}
    void WndProc(TMessage& message) override;
    // Whether a WM_PAINT of the grid is under way, and how many it has had: what a paint works out for a row holds
    // for that paint alone.
    bool Painting = false;
    uint32_t Paints = 0;
};

class TReportTStl : public TChildView {
  public:
    TReportTStl(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
                PageNode* node);
    ~TReportTStl() override;

    // The view operations.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void OnViewShown() override;
    void ApplyStyle() override;
    void CollectStocks(EArray<STKMS>* list) override;
    bool HandOverStepList(uint32_t& id, int32_t& index) override;
    void UpdateHotkeyCaptions() override;
    void SyncMainToolbar() override;
    void PrintView() override;
    void FocusView() override;
    void OnActivated() override {}  // the page frames the active board; the selected option stays
    void OnDeactivated() override {}
    void RepaintSpeedColumn() override {}            // the T-board has no speed column
    void SimulatedKeyDown(WORD /*key*/) override {}  // the page's step buttons step charts only
    void CaptureViewState() override {}              // the chosen option is written to the attributes as it changes
    void ToggleTickChart() override {}               // not a trend
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}

    // The popup menu.
    void BuildPopupMenu();
    void PopupMenu1Popup(TObject* Sender);
    void AddToBlock(int blockId);
    void N8Click(TObject* Sender);
    void O1Click(TObject* Sender);
    void NSyncClick(TObject* Sender);
    void ReloadProperty();

    // The row model and the lists.
    void BuildChain();
    void FillUnderlyingCombo();
    void XPComboBox2Change(TObject* Sender);
    void XPComboBox1Change(TObject* Sender);
    void XPComboBoxExit(TObject* Sender);

    // Sorting and the quote updates.
    void SortRows();
    void ApplyRowOrder();
    void Timer1Timer();
    void RepaintRow(int row, int side);
    void RefreshAll();
    void SetLeftColumn(int column);
    void SetTopRow(int row);

    // Layout, titles and scrolling.
    void LayoutTitles();
    void LayoutGrids();
    void ClampScrollPositions();
    void SyncHorzScrollBar();
    void SyncVertScrollBar();
    void ScrollBar1Scroll(TObject* Sender, TScrollCode code, int& pos);
    void ScrollBar2Scroll(TObject* Sender, TScrollCode code, int& pos);
    void GridScrolled(TMsgDrawGrid* grid);
    void MoveColumn(int from, int to);
    void DrawGrid1ColWidthsChanged(TObject* Sender);
    void N10Click(TObject* Sender);
    void FormResize(TObject* Sender);

    // Selection.
    void SelectRow(int row, TObject* control, bool scroll);
    void SelectSide(TMsgDrawGrid* grid, int row, int referenceRow);
    void RedrawRow(int row);
    void RequestSubscriptionUpdate();

    // Painting.
    void DrawSideCell(TMsgDrawGrid* grid, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void DrawMidGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void DrawGrid1Painted(TObject* Sender);
    void DrawColumnTitle(const TRect& rect, int column, TMsgDrawGrid* grid);
    void DrawHeader();

    // Input.
    void DrawGrid1KeyDown(TObject* Sender, int key, bool& handled);
    void DrawGrid1LButtonDown(TObject* Sender, int X, int Y, bool& handled);
    void OnGridDblClick(int side);
    void FormDblClick();
    void OpenChart(const STKPTR& contract);

    TBoardGrid* DrawGrid1 = nullptr;
    TBoardGrid* DrawGrid2 = nullptr;
    TBoardGrid* DrawMidGrid1 = nullptr;
    TXPComboBox* XPComboBox2 = nullptr;
    TXPComboBox* XPComboBox1 = nullptr;
    TScrollBar* ScrollBar1 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TScrollBar* ScrollBar2 = nullptr;
    TTimer* Timer1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem *N6 = nullptr, *A1 = nullptr, *N8 = nullptr, *N10 = nullptr, *NSync = nullptr;

    int32_t HeaderHeight = 40;
    int32_t MidWidth = 0;
    int32_t ScrollByRightGrid = 0;
    int32_t GridTakesFocus = 1;
    int32_t LastHorzScrollPos = 0;
    int32_t FocusRow = -1;
    int32_t Shown = 0;
    uint8_t GridLines = 0;
    int32_t InvertDisplay = 0;
    // The expiry the header shows; a pushed expiry that differs redraws it.
    PackedDateTime HeaderExpiry = PackedDateTime::FromValue(0);
    HFONT NameFont = nullptr, DigitFont = nullptr, TitleFont = nullptr, BigDigitFont = nullptr;

    // The rows, the view's copy of the column layout, the sort being applied and the flash counter.
    OptionChain Chain;
    ChainLists Lists;
    TBoardLayout Layout;
    TBoardSorter Sorter{Chain, Layout};
    TBoardFlash Flash;
    // A row's fill, the same in each of its cells, worked out once a row within one paint of a side's grid.
    struct RowFillKept {
        const TBoardGrid* grid = nullptr;
        uint32_t paint = 0;
        STKPTR contract;
        bool focusRow = false, current = false;
        int rowStyle = 0;
        TBoardCellLook fill;
    } RowFill;

  protected:
    void WndProc(TMessage& message) override;

  private:
    void CreateFonts();
    void DeleteFonts();
    void ShowLists();
    void TakeLists();
    void FormClose(TObject* Sender, TCloseAction& Action);
    std::vector<int> ColumnWidthsOf(TMsgDrawGrid* grid) const;
    std::vector<int> RowHeightsOf(TMsgDrawGrid* grid) const;
    int FixedWidthOf(TMsgDrawGrid* grid) const;
    int DefaultRowHeight() const;
    int FocusHeight() const;
    void SetFocusHeight(int row, int height);
    void SetRowHeights(int row, int height);
    int FindRowOf(const STKPTR& contract) const;
    void InvalidateGridRow(TMsgDrawGrid* grid, int row);
    bool horzBarShown_ = false, vertBarShown_ = false;
    // Set while the view itself moves the grids, so only a grid's own scrolling is followed.
    bool viewScrolls_ = false;
};
