// TRendForm: the trend chart view (0x1001): the minute trend of one to ten days with up to seven overlaid contracts,
// the tick chart, the deal page and the price-volume page over the chart area, the data agents behind them, the
// title band, the cursor box and readouts, the caption buttons and the spread readout.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "charts/distribute_price.h"
#include "charts/draw_view.h"
#include "charts/multi_trend.h"
#include "charts/overlay_day_cache.h"
#include "charts/tech_invalidate.h"
#include "charts/tick_chart.h"
#include "charts/trend_day_view.h"
#include "vcl/label.h"
#include "vcl/timer.h"

class COverlappedStock;
struct DealListLayout;
class TOwnerDrawPanel;

// Mode flags of a trend view's attributes.
constexpr int32_t kTrendDealPage = 0x2;
constexpr int32_t kTrendPriceVolumePage = 0x4;
constexpr int32_t kTrendTickChart = 0x8;
constexpr int32_t kTrendTickAtFirstShow = 0x10;

// Display-property bits the trend view reads.
constexpr uint32_t kPropertyNotCentred = 0x8;
constexpr uint32_t kPropertyEnterTogglesCursorBox = 0x200;
constexpr uint32_t kPropertyNoTickAverage = 0x400;
constexpr uint32_t kPropertyVolumeByDirection = 0x1000;
constexpr uint32_t kPropertyFlatOpenInterest = 0x2000;
constexpr uint32_t kPropertyNoMarks = 0x4000;

constexpr int kTrendTitleBand = 18;
// The cursor box's narrowest width; a wider text widens it.
constexpr int kCursorBoxWidth = 60;
constexpr int kTrendTimeBand = 16;
constexpr int kMaxTrendOverlays = 7;

// Registers TRendForm with the view factory for kind 0x1001.
void RegisterTrendChart();
// The checks of the main menu's "服务端优先(&S)", "采用金额(&O)" and "累计金额(&A)", kept by the main frame.
void SetTrendAverageModeChecks(bool serverFirst, bool amount, bool cumulative);
// The average-price mode those checks give for a market: its own mode with the server first, else 1, 2 or 0.
int TrendAveragePriceMode(int market);

// What a change asks of the chart's repaint: laid out and painted again, or its deals read again first.
enum class TrendDirty : uint8_t {
    Layout = 1,
    Ticks = 3,
};

class TRendForm : public TDrawView, public TrendDayView {
  public:
    TRendForm(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
              PageNode* node);
    ~TRendForm() override;

    // View operations.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    void OnViewShown() override;
    void ApplyStyle() override;
    void CollectStocks(EArray<STKMS>* list) override;
    void ReloadData() override;
    void ShowSubPage(uint8_t command) override;
    void UpdateHotkeyCaptions() override;
    void SyncMainToolbar() override;
    void AfterMarketReload() override;
    void ToggleTickChart() override;
    void SimulatedKeyDown(WORD key) override;
    void CaptureViewState() override;
    // 信息窗口 (Ctrl+L and the command box): the chart fitted to what the side panel leaves.
    void OnInfoPanelToggled() override;
    // The page's switch to the trend of a day: the packed date of a daily bar.
    void ShowTrendOfDate(uint32_t packedDate) override;

    // What a trend day asks of its view.
    void RemoveOverlays() override;
    int GetAveragePriceMode(const _TickData* day, int market) override;
    bool ServerAverageFirst() override;

    // Data.
    void SubscribeData(int mode);
    void AddOverlay(const STKPTR& contract, bool apply);
    void ReloadOlderDays();
    bool MeasureAxisText();
    // A past day's points of the contract (or of overlay slot), read from history; the count, -1 when not read.
    int LoadDayTrend(_TickData* day, int requestTag);
    int LoadOverlayDay(_TickData* day, int requestTag, const STKPTR& overlay, int slot);
    bool HasOverlays() const;
    int OverlayCount() const;

    // Layout and painting. Every change of the picture goes through Invalidate: noted, and laid out and painted once
    // when the message queue turns, so a burst of changes (deals, keys, a resize with its layout) costs one paint.
    using TDrawView::Invalidate;
    void Invalidate(TrendDirty what);
    // What is noted, painted now: for a caller that reads the layout (the points' places, the tick window) first.
    void RenderNow();
    bool RenderPosted() const { return render.Posted(); }
    // Lays out and paints at once, with whatever was noted for the queue's turn.
    int LayoutAndPaint(bool reloadTicks);
    // Layouts painted, for tests.
    uint32_t paintCount = 0;
    // The overlays' history files' stamps read from disk, for measuring.
    uint64_t HistoryStampReads() const { return overlayDays.StampReads(); }
    void PaintTrend();
    void PaintTick();
    // Price rows of the day in price steps to y, as the day places prices; for the marks and the estimate.
    static int MarkPriceToY(const _TickData& day, double steps);

    // Title, cursor box, readouts and load progress.
    void DrawTitle(int x, HDC dc);
    void DrawCursorBox(int x, const void* record, bool trendPoint, bool noChangeRows);
    void ShowTrendReadout(int x, int y, TrendPointGeom* point, uint8_t history);
    void ShowTickReadout(int x, int y, const BarRecord* record, bool fromKeyboard);
    void SetLoadPercent(unsigned percent);
    void DrawLoadProgress(HDC dc);
    void ShowDealPageTitle(int percent);
    void ShowDistributionPageTitle(int percent);

    // Cursor overlays.
    void DrawCrossAndBoxes(int x, int y, const char* priceText, const char* timeText, int rightX, int stripY);
    void DrawAxisBoxes(int x, int y, const char* priceText, const char* timeText, int rightX, int stripY);
    void DrawDividerXor(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void EraseCursorLines();

    // Caption buttons and the spread readout.
    void DrawOptionButton(HDC dc);
    void DrawOverlayButton(HDC dc);
    void DrawSpreadReadout(HDC dc, int x, int y);

    // The deal-detail and price-distribution pages.
    void AttachPagePainters();
    void OwnerDrawPanel1Draw(TObject* sender, HDC dc, RECT* rect);
    static void DrawPriceBarCell(TRendForm* view, int col, int row, const RECT& cell);
    static void DrawDealNatureCell(TRendForm* view, int col, int row, const RECT& cell);
    DealListLayout DealListLayoutOf(HDC dc) const;
    // PageUp, PageDown, Home and End on the deal page; false for another key.
    bool DealPageKey(WORD key);

    // Commands.
    void N13Click(TObject* sender);
    void N15Click(TObject* sender);
    void Timer1Timer(TObject* sender);
    void SetTickZoom(unsigned level);
    void SetPriceVolumeRatio(float ratio);
    // The display options: the dialog from the menu, and the property bits read again after they changed.
    void NPropertyClick(TObject* sender);
    void ApplyDisplayProperty();

    // History recall: the items of "历史回忆(&H)" by their Tag, and the trading day of a date.
    void HistoryRecall(TObject* sender);
    // The recall of the item of that Tag: 0 today alone, 1..9 that many more days, 10 a chosen day.
    void RecallDays(int tag);
    void ShowTrendOfDate(const DateTimeParts& date);
    DateTimeParts CurrentTradingDay() const;

    // Home and End: the cursor on the first or last point (or deal shown); the tick window paged back or forward.
    void CursorToFirstPoint();
    void CursorToLastPoint();
    void TickPageBack();
    void TickPageForward();
    void TickHalfPageBack();
    void TickHalfPageForward();

    // Form handlers.
    void FormCreate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormResize(TObject* sender);
    void FormPaint(TObject* sender);
    void PopupMenu1Popup(TObject* sender);
    void N7Click(TObject* sender);
    void N16Click(TObject* sender);
    void WatchPageMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Panel5MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // Keyboard and mouse of the charts.
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FormKeyUp(TObject* sender, WORD& key, TShiftState shift);
    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormDblClick(TObject* sender);
    // What the keys and mouse do.
    void ShowCursorBoxAtMouse();
    void HideCursorBox();
    void EscapeKey();
    void ZoomTick(bool in);
    void StepTrendDays(bool up);
    void StepRecalledDay(_TickData& day, bool back);
    void AddOlderDay();
    void ReloadPastDay(_TickData& day);
    void MoveTrendCursor(bool next);
    void MoveTickCursor(bool next);
    void MovePointerTo(int x, int y);
    void StepContract(bool forward);
    void OverlayMenu();
    void RemoveOverlay(const STKPTR& contract);

    // Components.
    TPanel* Panel2;
    TPanel* Panel5;
    TOwnerDrawPanel* OwnerDrawPanel1;
    TPanel* Panel3;
    TPanel* Panel4;
    TDrawGrid* DrawGrid2;
    TDrawGrid* DrawGrid3;
    TMenuItem *H1, *C1, *D1, *N13, *N14, *N15;
    TMenuItem* RecentDays[9];  // N21 .. N101, "最近2日(&2)" .. "最近10日(&0)"
    TTimer* Timer1;
    TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13, *Label16, *Label17;

    // Members.
    char StockCode[21] = {};
    HCURSOR Cursors[4] = {};
    int CursorIndex = 0;
    RECT ChartRect{};
    RECT PaneRects[2] = {};
    double PaneRatio[2] = {1.0, 0.0};
    int PaintHold = 0;
    bool CursorBoxShown = false;
    bool MouseTracking = false;
    int LastMouseX = -1, LastMouseY = -1;
    COverlappedStock* Overlays = nullptr;
    int titleEndX = 0, titleEndY = 0;
    HBITMAP BackBuffer = nullptr;
    int LoadPercent = 100;
    int RepaintPending = 0;
    int Busy = 0;
    uint8_t OverlayMode = 0;
    RECT OverlayButtonRect{};
    RECT OptionButtonRect{};
    int titleExtraWidth = 0;
    CMultiTrend MultiTrend;
    // What the past days' overlay slots hold, so a repaint reads a history file only when it changed.
    OverlayDayCache overlayDays;
    _Tick Tick;
    CDistributePrice Distribute;
    HBITMAP boxBitmaps[2] = {};
    int PercentTextWidth = 0, PercentTextHeight = 0;
    int CrossX = 0, CrossY = 0;
    int DragLineY = 0;
    bool SkipNextMouseMove = false;
    // The pane count of the cell (1 or 2) and the share the price-volume box gives its upper part.
    int paneCount = 2;
    float priceVolumeRatio = 0.7f;
    // The stepping flag of the step list: set while PageUp/PageDown walk it.
    bool stepping = false;
    // Whether the form's key, mouse and paint handlers are attached (after the first show).
    bool inputAttached = false;

  protected:
    void WndProc(TMessage& message) override;

  private:
    // The parts the constructor makes.
    void CreateChartPages();
    void CreateCursorBoxLabels();
    void FillCursorBox(int x, const void* record, bool trendPoint, bool noChangeRows);
    void CreatePopupItems();
    // The faces LayoutAndPaint lays out: the deal page, the price-volume page, the minute trend and the tick chart.
    void PlaceChartPage(TPanel* page);
    void ShowDealPage();
    void ShowPriceVolumePage();
    void LayOutPriceVolumeGrids(int kind);
    // The width of the widest price of the price-distribution rows, in their font.
    int WidestBarPrice();
    int LayoutAndPaintTrend();
    void LoadShownDays(const STKPTR& contract);
    void LoadPastDayOverlays(_TickData& day, const _TickData& newest, const STKPTR& contract);
    void LayoutAndPaintTick(bool reloadTicks);
    // The back buffer's chart copied to the window.
    void CopyBackBufferToWindow();
    // The same, the cursor readouts following it.
    void ShowBackBuffer();
    void LayoutChartRect(bool keepPaneHeights);
    void RefreshDealsAndBox();
    bool IsIndexContract() const;
    void ReleaseOverlays();
    bool ApplyPaneCount(int count);
    void FillPastDay(_TickData& day, int countBefore);
    void MakeCurrentDay(_TickData& day);
    void PageTickWindow(int delta);
    void CursorToEnd(bool last);
    // The session opening date of a trading date, worked out for the shown days at each layout and kept until the
    // next: the crosshair's readouts ask for it at every pointer move, and working it out reads the settings file.
    DateTimeParts SessionOpenDate(const TMarketData& market, const DateTimeParts& tradingDate);
    std::vector<std::pair<DateTimeParts, DateTimeParts>> sessionOpenDates;
    // What is noted for the next turn of the message queue (TrendDirty flags), and whether its message is posted.
    ChartRenderQueue render;
    // Keys that only add and drop days read no layout, so their bursts coalesce.
    bool LayoutFreeKey(WORD key) const;
};
