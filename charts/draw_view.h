// TDrawView: the base of the candlestick and trend charts: the side panel (quote panel, deal list, tab chooser and
// the pages below), the chart popup menu and its commands, printing, the contract drop target, the chart's command
// box, the foreign-futures price conversion, big orders and the position marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/price_volume_stats.h"
#include "core/color_scheme.h"
#include "core/link_rows.h"
#include "controls/vexa_tab_set.h"
#include "marketdata/stkptr.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/grids.h"
#include "vcl/imagelist.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "views/mv_child.h"

class CDrawViewDropTarget;
class TMVCmdBox;
struct QuotePanelContext;
struct FactRow;

// Display-property bits the chart base reads.
constexpr uint32_t kPropertyNewestFirst = 0x1;
constexpr uint32_t kPropertyPanelLeft = 0x4;

// The hand-over bound of a chart's drop target: text and terminator.
constexpr size_t kChartDropLimit = 84;

// Text metrics of the side panel's fonts; tests fix them through SetSidePanelMeasure.
using SidePanelMeasure = SIZE (*)(HDC dc, HFONT font, const char* text);
void SetSidePanelMeasure(SidePanelMeasure measure);
SIZE MeasureSideText(HDC dc, HFONT font, const char* text);

// The side panel's fonts and the trend chart's time labels, made once from the scheme's slots kFontPanelTitle to
// kFontTrend (null for any other slot); remade by CreateChartFonts.
HFONT ChartFont(FontSlot slot);
void CreateChartFonts();

// Confine the mouse cursor to a rectangle in the control's client coordinates; a null rectangle releases it.
void ClipCursorToControl(TControl* control, int left, int top, int right, int bottom);
void ClipCursorToControlRect(TControl* control, const RECT* rect);

// Side panel width from the digit width of the panel's value font and the character width of its label font.
int SidePanelWidth(int digitWidth, int charWidth);

class TDrawView : public TChildView {
  public:
    TDrawView(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
              PageNode* node);
    ~TDrawView() override;

    // View operations.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void PrintView() override;
    void OnViewShown() override;
    void ApplyStyle() override;
    void CollectStocks(EArray<STKMS>* list) override;
    void UpdateHotkeyCaptions() override;
    void OnActivated() override {}  // the page frames the active chart; crosshair and scroll stay
    void OnDeactivated() override {}
    void RepaintSpeedColumn() override {}  // charts have no speed column
    virtual void PopupMenuAt(int x, int y);
    virtual void BeforeMarketReload();
    virtual void AfterMarketReload();
    virtual void DrawCrosshair(int ignored, int x, int y, bool keepOld);
    // 信息窗口 shown or hidden: the chart fits its plot to the width the side panel leaves.
    virtual void OnInfoPanelToggled() = 0;
    virtual void ReloadData() = 0;
    virtual void ShowSubPage(uint8_t command) = 0;

    void LoadDealSettings();
    void SetupSideTabs(bool offerPriceVolume);
    void BuildRelatedList();
    void LayoutRelatedGrid();
    // Sorts the related contracts again in place, for a quote update.
    void ResortRelatedList();
    // Top row and current row back to the first data row.
    void RescrollRelatedGrid();
    void EraseCrosshair(int ignored);
    void LoadPositionMarks();

    // Form handlers.
    void FormClose(TObject* sender, TCloseAction& action);
    void FormContextPopup(TObject* sender, TPoint mouse, bool& handled);
    void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormPaint(TObject* sender);
    void FormResize(TObject* sender);
    void Panel1Click(TObject* sender);
    void Panel1Resize(TObject* sender);

    // Menu handlers.
    void PopupMenu1Popup(TObject* sender);
    void BackClick(TObject* sender);
    void RepfmClick(TObject* sender);
    void TstlReptfmClick(TObject* sender);
    void TickfmClick(TObject* sender);
    void MinfmClick(TObject* sender);
    void KeckfmClick(TObject* sender);
    void NewsfmClick(TObject* sender);
    void DetailfmClick(TObject* sender);
    void BarfmClick(TObject* sender);
    void N2Click(TObject* sender);
    void AddToUserBlock(TObject* sender);
    void A2Click(TObject* sender);
    void N5Click(TObject* sender);
    void dadantiquClick(TObject* sender);
    void NSyncClick(TObject* sender);
    void prtClick(TObject* sender);
    void AddCurrentStockToBlock(int blockIndex);

    // Quote panel.
    void PaintQuotePanel();
    void MsgPagePaint(TObject* sender);
    void FormatQuoteField(int index, char* text, int& colour);
    const char* QuoteFieldLabel(int index);
    void TakePanelPrice();
    void MsgPageMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void MsgPageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void MsgPageDblClick(TObject* sender);
    void ResetSidePanel();
    // The price under the mouse for hit rectangles 0..16, raw ÷ scale; false elsewhere.
    bool PanelPriceAt(int x, int y, double& price);
    // The screen centre of a price cell of the side panel (0-4 asks 5 to 1, 5-9 bids 1 to 5); false while the panel
    // is hidden or the cell has not been laid out.
    bool PanelPriceCellCentre(int cell, POINT& screen) const;

    // Tab chooser.
    void TabChooserChange(TObject* sender, int newTab, bool& allowChange);
    void TabChooserDrawItem(TObject* sender, HDC dc, RECT& rect, AnsiString caption, bool selected, bool hot);
    void TabChooserDrawBackGround(TObject* sender, HDC dc, RECT* rect);
    void TabChooserLButtonDown(TObject* sender, int index, int offset);
    int TabChooserMeasureTab(const char* caption) const;

    // Deal list.
    void FillDealGrid(bool force);
    void StepDealGridRow(int key);
    void StringGrid1DrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState state);
    void StringGrid1SelectCell(TObject* sender, int col, int row, bool& canSelect);
    void StringGrid1TopLeftChanged(TObject* sender);
    void StringGrid1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void StringGrid1DblClick(TObject* sender);
    void DrawSideCellText(HDC dc, const RECT& cell, const char* text, int mode);
    // The record index shown in a data row, -1 for none.
    int DealRecordOfRow(int row) const;

    // Related-contract grid.
    void StringGrid2DrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState state);
    void StringGrid2DblClick(TObject* sender);
    void StringGrid2MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void StringGrid2SelectCell(TObject* sender, int col, int row, bool& canSelect);
    void StringGrid2TopLeftChanged(TObject* sender);
    void DrawRelatedCell(HDC dc, int col, int row, const RECT& cell);
    // Text and colour of a price cell (columns 1-3) of a data row; "---" and false for a row that leads nowhere.
    bool RelatedCellText(int col, int row, char (&text)[64], COLORREF& colour) const;

    // Price-volume panel (the "价" page).
    void PriceVolumePaint(TObject* sender);
    void PriceVolumeMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void PriceVolumeMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void BuildPriceVolumeStats();
    // Moves the cursor line and redraws its box; null draws on the panel's own canvas.
    void DrawPriceVolumeCursor(HDC dc);
    // The host chart's price pane share of its height; resets the cursor and repaints.
    void SetPriceVolumeRatio(float ratio);
    void DrawDealNatureShares(HDC dc, int* y);
    void DrawSideAverages(HDC dc, int* y);
    void RunPriceVolumeSettings();
    int PriceVolumePaneHeight() const;
    int PriceVolumeY(int32_t price) const;
    void FormatPriceVolumePrice(double rawPrice, char* text, size_t size) const;

    // Facts box (the "资" page).
    void PaintBox1Paint(TObject* sender);
    void PaintBondFacts(HDC dc);
    void PaintOptionFacts(HDC dc);
    // One labelled row from y; the y of the next row.
    int DrawFactRow(HDC dc, int y, const char* label, const char* value, int labelHeight, int valueFont);
    void PaintFactRows(HDC dc, const std::vector<FactRow>& rows);

    // Components.
    TPanel* WatchPage;
    TPopupMenu* PopupMenu1;
    TMenuItem *Back, *Changeform, *Repfm, *TstlReptfm1, *Tickfm, *Minfm, *Keckfm, *Newsfm, *Ndviewsp1, *Detailfm,
        *Barfm, *N2, *AddBk, *A2, *Ndviewsp2, *Nanaly, *N3, *N6, *N7, *N8, *N9, *N10, *Ndviewsp3, *N5, *dadantiqu, *N4,
        *NSync, *prt, *NProperty;
    TPrintDialog* PrintDialog1;
    TImageList* ImageList1;
    TPanel* Panel1;
    TPaintBox* MsgPage;
    TStringGrid* StringGrid1;
    TVexaTabSet* TabChooser;
    TPaintBox* PriceVolume;
    TPaintBox* PaintBox1;
    TStringGrid* StringGrid2;

    // Members.
    RECT chartRect{};
    int* bigOrderRows = nullptr;
    uint32_t bigOrderCapacity = 0;
    int bigOrderCount = 0;
    double conversionFactor = 1.0;
    int conversionDecimals = 0;
    char firstUnit[32] = {};
    char secondUnit[32] = {};
    LinkPositionRow positionMarks[4] = {};
    LinkOrderRow orderMarks[4] = {};
    TMVCmdBox* drawCmdBox = nullptr;
    CDrawViewDropTarget* dropTarget = nullptr;
    int dealsAgent = -1;
    int recentDealsAgent = -1;
    int trendAgent = -1;
    int32_t pvVolumeLimit = 0, pvTimeLimit = 0, pvTimeParam1 = 0, pvTimeParam2 = 0;
    PriceVolumeStats pvStats;
    bool pvCompare = true;
    float pvCursorRatio = -1;
    int32_t pvSelectedPrice = -1;
    float pvPaneRatio = 0;
    // The host chart's price axis, highest and lowest raw price; written whenever it scales the axis.
    int32_t pvRangeTop = 0, pvRangeBottom = 0;
    uint32_t renderFlags = 0;
    RECT hitRects[18] = {};
    HCURSOR handCursor = nullptr;
    int priceVolumeOffered = 0;
    std::vector<STKPTR> relatedContracts;
    // The short label of each related contract, in the same order.
    std::vector<std::string> relatedLabels;
    uint32_t stepListId = 0;
    int32_t stepListIndex = 0;
    uint8_t listPaging = 0;
    std::vector<std::string> keptBlockNames;
    std::string keptCurrentBlockName;
    bool browseMode = false;
    int bigOrderFactor = 0;
    bool priceConversionOn = false;
    POINT crosshairPos{0, 0};
    POINT cursorPos{5, 5};
    int quotePanelHeight = 0;
    // The quote panel's off-screen image, kept between its paints (a feed repaints it every frame) and made again
    // only when the panel's size changes.
    HBITMAP quotePanelImage = nullptr;
    SIZE quotePanelImageSize{0, 0};
    bool crosshairEnabled = false, crosshairShown = false, crosshairArmed = false;
    bool chartRectFromPointer = false;
    RECT* chartRectPointer = nullptr;
    // The hover underline of the quote panel; none while hasUnderline is false.
    bool hasUnderline = false;
    POINT underlineFrom{0, 0}, underlineTo{0, 0};
    // The last mouse point over the quote panel, for taking its price.
    POINT panelMouse{-1, -1};

    QuotePanelContext PanelContext() const;
    bool SidePanelShown() const;

  protected:
    void WndProc(TMessage& message) override;
    // The form's paint, size, key and mouse events taken off: none reaches a chart before its first show sets them.
    void DetachFormEvents();

  private:
    void PlaceCmdBox();
    void ReceiveDrop(uint32_t number);
    void ScrollDealsToNewest();
    void ReleaseChartResources();
    const uint8_t* DealRecords(int& count) const;
    bool closed_ = false;
    bool topLeftHooked_ = true;
    bool relatedTopLeftHooked_ = true;
};
