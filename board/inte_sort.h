// TInteSort: the integrated ranking board (kind 0x2000): nine ranking lists of one stock category block in a 3 x 3
// grid of cell windows (risers and fallers today and over five minutes, order ratio top and bottom, amplitude,
// volume ratio and turnover amount), filled from the quote server's ranking replies one type after the other.
#pragma once

#include <cstdint>
#include <string>

#include "core/earray.h"
#include "core/ewnd.h"
#include "views/mv_child.h"
#include "views/view_attr.h"

class TInteSort;
class TPopupMenu;
class TMenuItem;

void RegisterRankingBoard();

// One ranking row.
struct ISCI {
    char name[21];
    double price;
    double value;
    uint32_t flags;
    ContractRef stock;
};

// Shared by the board's nine cells.
struct InteSortMetrics {
    HFONT font;
    int rowsPerCell;
    int rowHeight;
    int nameWidth;
    HBITMAP bitmap;
    uint32_t bitmapSize;  // width low 16 bits, height high 16 bits
};

// The size of the text the row height and name column are measured from; tests fix it here.
extern SIZE (*InteSortMeasure)(HDC dc, HFONT font, const char* text);

// A value no reply gave: shown as "---".
constexpr double kNoRankValue = 1e15;

class InteSortChild : public EWnd {
  public:
    InteSortChild(InteSortMetrics* shared, const char* caption, TInteSort* owner, int cellIndex);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC target);
    // The row under y; the title band counts as row 0; past the last row the last (-1 without rows).
    int RowAt(int y) const;
    int RowCount() const { return rows.GetCount(); }

    InteSortMetrics* metrics;
    EArray<ISCI> rows{20};
    std::string title;
    TInteSort* board;
    int index;
    int selected = -1;
};

class TInteSort : public TChildView {
  public:
    TInteSort(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
              PageNode* node);
    ~TInteSort() override;

    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void OnViewShown() override;
    void ApplyStyle() override;
    // The nine lists as they show, as the quote board prints.
    void PrintView() override;
    // Its figures are the server's ranking, read from each reply; live quotes would change nothing it shows.
    void CollectStocks(EArray<STKMS>* /*list*/) override {}
    void OnActivated() override {}  // the page frames the active board; the selected row stays
    void OnDeactivated() override {}
    void UpdateHotkeyCaptions() override {}  // its one menu item, 联动, carries no hot key
    void RepaintSpeedColumn() override {}    // the five-minute lists come with the ranking replies, not speed data
    void SimulatedKeyDown(WORD /*key*/) override {}  // the page's step buttons step charts only
    void CaptureViewState() override {}              // the block is kept in the attributes as it changes
    void ToggleTickChart() override {}               // not a trend
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}

    void SetBlock(int blockId);
    void RequestRanking();
    void FormResize();
    void LoadRankingFile(int type, const char* path);
    // The block id of category 0..5, or -1 when the market does not hold it.
    static int CategoryBlock(int category);
    int BlockId() const { return attr.blockIds[0]; }

    InteSortChild* cells[9] = {};
    STKPTR* members = nullptr;
    double* values = nullptr;
    int memberCount = 0;
    int activeCell = 0;
    VIEW_ATTR_15 chartAttr;
    InteSortMetrics metrics{};
    bool resized = false;
    int fontHeight = 0;

    // The cells' popup menu: 联动(&S), checked while the board follows linked contracts.
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* NISS1 = nullptr;
    void PopupMenu1Popup(TObject* Sender);
    void NISS1Click(TObject* Sender);

    // Cell activation and keys, shared with the cells' mouse handling.
    void SelectCell(int cell, int row);
    void OpenChartOfSelection();

  protected:
    void WndProc(TMessage& message) override;

  private:
    void BuildPopupMenu();
    void MoveSelection(WORD key);
    void FillCell(int cell, int n, int type);
    bool CopyBlockMembers();
    void FormClose(TObject* Sender, TCloseAction& Action);
};
