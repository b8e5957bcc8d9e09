// TTechForm: the candlestick and indicator chart, the page view of kind 0x1002: the bars of one contract in one
// period with ex-rights adjustment, up to six panes of formula indicators, its data subscription and the order of
// work when data, commands and indicator edits arrive. Rendering and composition are hooks here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "charts/draw_view.h"
#include "charts/line_tool_host.h"
#include "charts/tech_exrights.h"
#include "charts/tech_geometry.h"
#include "charts/tech_invalidate.h"

class CVxIndex;
class COverlappedStock;
struct CLineContext;
class TLine;
struct LineChartKey;
class TLabel;
class EDibBitmap;
struct BarRecord;
struct TechPaint;
struct TechLegendBand;
struct TechOverlayRange;
struct PaneHeadroom;

// What changed in a candlestick chart, for its one invalidation entry; flags, joined with |.
enum class ChartDirty : uint8_t {
    Window = 1,   // shown again: the picture with the crosshair, tags and lines over it
    Picture = 3,  // rendered again, then shown
    Info = 4,     // the information box
    LastBar = 9,  // the newest bar alone changed: redrawn where it shows when nothing else moved, then shown
};
constexpr ChartDirty operator|(ChartDirty a, ChartDirty b) {
    return static_cast<ChartDirty>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// What the last render drew from, beside the picture: a change of the newest bar alone redraws only its column and
// the texts that follow it while all of this stays as it was.
struct TechRenderedState {
    bool valid = false;
    // The layout, the scales' inputs and what the layers read, packed.
    std::vector<double> layout;
    // The bars and every output value drawn left of the newest bar (all visible ones when it is out of view).
    std::vector<uint8_t> history;
    // The newest bar's high and low of each candle output, which must stay inside the visible extremes.
    std::vector<int32_t> newest;
    double ranges[kMaxChartPanes][2] = {};
};

// The chart's message box when its bar buffer or time axis cannot be had.
extern const char kChartNoMemoryText[];
extern const char kChartErrorTitle[];

class TTechForm : public TDrawView, public LineChart {
  public:
    TTechForm(TMultiViewMain* owner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* history,
              PageNode* node);
    ~TTechForm() override;

    // View operations.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override;
    // The commands of the main window's menus and hot keys, each done as the chart's own item does it.
    int32_t MenuCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b);
    void OnViewShown() override;
    void ApplyStyle() override;
    void CollectStocks(EArray<STKMS>* list) override;
    void UpdateHotkeyCaptions() override;
    void SyncMainToolbar() override;
    void AfterMarketReload() override;
    void ReloadData() override;
    // Hot-key entries 28 and 29 show the bar table; 77, 78 page the active pane's indicator back, 79, 80 on.
    void ShowSubPage(uint8_t command) override;
    void SimulatedKeyDown(WORD key) override;
    void CaptureViewState() override;
    // 信息窗口 (Ctrl+L and the command box): the plot fitted to what the side panel leaves.
    void OnInfoPanelToggled() override;
    void ToggleTickChart() override {}  // a candlestick chart has no tick face; the frame asks trends only
    void ShowTrendOfDate(uint32_t /*packedDate*/) override {}  // the day's trend opens in a trend view
    void ShowBarTable();
    void PageIndicator(bool forward);

    void FormCreate(TObject* sender);
    void FormResize(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    // Periods and bars.
    void SetPeriod(int code);
    // The period menu as a popup at a screen point; the chosen period is taken.
    void PeriodMenuAt(int x, int y);
    void N12Click(TObject* sender);
    bool BuildBarSeries(bool loadLines, bool resetScroll, int historyMode);
    // The sorted union of the main bars' and the overlays' times; false, after the message, without memory.
    bool MergeTimeAxis();
    void N25Click(TObject* sender);

    // Data subscription.
    void SubscribeData(int mode, bool withOverlays);
    void ReloadAll();

    // Indicators.
    void ApplyIndicator(const char* name, bool compute);
    void CalcIndicators(const STKPTR* changed, bool incremental);
    void DeferredCompute();
    // The deferred pass without the render: whether it computed anything.
    bool DeferredCalc();
    // Bars of the agent (the main contract's or an overlay's) into the series, the time axis and the indicators
    // they feed: pane 0 alone when records were appended (the rest waits for the deferred pass, which runs at once
    // when a new bar opened), else in full.
    void TakeBars(int agent, bool updated);
    void ReloadIndicatorByName(const char* name);
    void SyncIndicatorParams(LPARAM period);
    void N3Click(TObject* sender);
    void R3Click(TObject* sender);
    void F1Click(TObject* sender);
    // The indicator the parameter and formula commands work on; null when none is selected.
    CVxIndex* SelectedIndicator() const;

    // Overlays and arbitrage: the saved ones restored at construction.
    void AddOverlay(const STKPTR& contract, bool relative, bool refresh);
    void SetArbitrage(const STKPTR& leg, uint32_t priceField, uint8_t mode, bool refresh);
    void CancelArbitrage();
    void RemoveOverlays();
    // The spread of the main contract against the leg into pane 0's outputs.
    void ComputeArbitrage();
    bool InArbitrage() const;

    // Geometry.
    BarStrip Strip() const;
    uint32_t GetFirstVisibleBar() const { return Strip().FirstVisible(); }
    int GetVisibleBarCount() const { return Strip().VisibleCount(); }
    bool SetZoomLevel(int level);
    int PaneCount() const { return static_cast<int>(attr.graphCount); }
    bool HasExRightsInRange(uint32_t from, uint32_t to) const;
    int ExRightsMode() const;

    // Drawn lines: loaded with the bar series, saved after every change, each mapped through its pane.
    void LoadLines();
    bool SaveLines();
    // Pane 0's reference lines of the contract.
    void LoadRefLines();
    bool SaveRefLines();
    void UpdateLineContexts();
    void DeleteAllLines() override;
    // The tool box's 螺历 button and the chart's drawing-tools item.
    void SetLuoliPanel(bool shown) override;
    void SetLineToolsChecked(bool checked) override;
    // Lines of the pane go, the others close up in order.
    void DeletePaneLines(int pane);

    // Tips of a resting pointer (WM_MOUSEHOVER while armed): the ex-rights events near the bar in the strip above
    // pane 0's bottom, else the drawn line under the pointer; false when there is no tip there.
    void OnMouseHover(int x, int y);
    // The pointer left the window (while tracked): arrow cursor, tip, tags and crosshair lines gone.
    void OnMouseLeave();
    // The interval-statistics dialog's range: its two market times by value, 0 for none.
    void OnZoneStatResult(WPARAM start, LPARAM end);
    bool ExRightsTipText(int x, int y, char* buffer, size_t size) const;
    bool LineTipText(int x, int y, char* buffer, size_t size);

    // Menu commands and the popups (charts/tech_menus.cpp).
    void N7Click(TObject* sender);
    void N20Click(TObject* sender);
    void N29Click(TObject* sender);
    void R1Click(TObject* sender);
    void V1Click(TObject* sender);
    // The overlays' axis as the item of that Tag asks (0 相对坐标, 1 绝对坐标); the value axis (0 数值, 1 百分比, 2
    // 对数).
    void SetOverlayAxis(int tag);
    void SetValueAxis(int tag);
    void N36Click(TObject* sender);
    void N37Click(TObject* sender);
    void N39Click(TObject* sender);
    void NLineClick(TObject* sender);
    void N30Click(TObject* sender);
    void EraseIdxClick(TObject* sender);
    void RefreshIndex(TObject* sender);
    void NZoneStatClick(TObject* sender);
    void NPropertyClick(TObject* sender);
    void PopupMenu1Popup(TObject* sender);
    void PopupMenuAt(int x, int y) override;
    void ApplyDisplayProperty();
    // The end of a rubber band from zoneStart to (x, y): the zone menu (区间放大, 区间统计) when the band was
    // drawn over more than 4 bars, then the zoom, the statistics dialog or nothing; the zone flags are cleared.
    void FinishZoneSelection(int x, int y);
    // The statistics dialog over the bars from first to last (market times), modal; nothing while one is open.
    void RunZoneStat(uint32_t firstTime, uint32_t lastTime);
    // The "商品叠加" link's menu: quick overlays, 选择商品 and 取消叠加.
    void OverlayPickMenu();
    // Appends every name-table entry of the variety of the market (by id) from position on; the next position.
    int AppendVarietyContracts(int marketId, int variety, int position, HMENU menu, std::vector<STKPTR>& table);
    // The overlay of the contract unlinked and released, the series rebuilt keeping the first shown bar.
    void RemoveOverlay(const STKPTR& contract);
    // Keys (charts/tech_keys.cpp): every key that reaches the chart is taken, the bar table keeps all but Esc.
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    // The release of PgUp or PgDn loads the contract the presses stepped to.
    void FormKeyUp(TObject* sender, WORD& key, TShiftState shift);
    // Delete: the line under the pointer, else a selected overlay, the arbitrage, a chained indicator or a sub pane.
    void DeleteSelection();

    // Mouse (charts/tech_mouse.cpp): drags of pane boundaries and the time axis, the rubber band, drawing, carrying
    // and erasing lines, selecting indicators and overlays, and the crosshair following the pointer. A null sender
    // is the keyboard moving the pointer: the cursor kind stays.
    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // A context menu at a screen point: the line menu over a drawn line, else the pane menu.
    void FormContextPopup(int screenX, int screenY);
    void DelLineClick(TObject* sender);
    void A1Click(TObject* sender);
    void N35Click(TObject* sender);
    // The line of the slot destroyed and the table closed up; the current line becomes the count.
    void RemoveLineAt(uint32_t slot);
    // The spread's value at a main bar's time (the leg's bar of that time); false when the leg has none.
    bool ArbitrageValueAt(uint32_t time, double& value) const;

    // The bar table shown in place of the picture (mode bit 2).
    void DrawGrid1DrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState state);
    void DrawGrid1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // Rows for the bars held; a grown table selects its newest row.
    void RefreshBarGrid();

    // The one entry for a change of the picture: what changed is noted and drawn once when the message queue turns,
    // the newest bar's changes at most once a screen frame (charts/tech_invalidate.cpp), so a burst of changes costs
    // one render.
    using TDrawView::Invalidate;
    void Invalidate(ChartDirty what);
    // What is noted, drawn now: for a caller that reads the picture or what its render works out (the value ranges,
    // the line places, the bar under the crosshair) before the queue turns.
    void RenderNow();
    bool RenderPosted() const { return render.Posted(); }

    // Rendering into the off-screen bitmap; a null device context means the window's own.
    void RenderChart();
    // The newest bar's change redrawn alone where that draws what a full render would (true), else a full render.
    bool RenderLastBar();
    void DrawInfoLine(HDC dc = nullptr);
    void DrawLegends(HDC dc, bool aroundCrosshair);
    void DrawOverlayLink(HDC dc);
    void DrawOptionLink(HDC dc);
    void DrawSplitterDragLine(HDC dc);
    // Composition onto the window: the bitmap, then the transient crosshair, tags, zone, 螺历 text and progress.
    void RedrawChart(bool direct);
    void FormPaint(TObject* sender);
    void DrawCrosshairLines(HDC dc);
    void DrawAxisTags(bool erase, HDC dc);
    void DrawZoomRect(HDC dc);
    void DrawLuoliText(HDC dc);
    void SetLoadPercent(uint32_t percent);
    void DrawProgressBar(HDC dc);
    void UpdateInfoWindow();
    double GetPaneRatio(int pane) const;
    void OnDoubleClick(WPARAM keys, LPARAM point);
    // Maximises the sub pane under y, or every sub pane to 0 outside them; a second call restores the layout.
    void ToggleMaximisedPane(int y);
    // Where a pane's bars run and its drawing rectangle ends, from the axis column's place.
    int BarAreaLeft(const RECT& pane) const;
    int BarAreaRight(const RECT& pane) const;

    // Components.
    TPopupMenu* PopupMenu2;
    TMenuItem *N1, *N12, *N13, *N14, *N51, *N151, *N301, *N601, *N18, *N19, *N16, *N17, *N31, *N21, *N22, *N1201,
        *N2401;
    TMenuItem *NWeight, *N25, *N27, *N28;
    TMenuItem *R3, *P2, *F1, *D2;
    TPanel* Panel2;
    TDrawGrid* DrawGrid1 = nullptr;
    TMenuItem *P1 = nullptr, *N37 = nullptr;
    // NLine "画线工具      Alt+F12": ticked while the frame shows the tool box.
    TMenuItem *N29 = nullptr, *D1 = nullptr, *R1 = nullptr, *R2 = nullptr, *N20 = nullptr, *NZoneStat = nullptr,
              *NLine = nullptr, *C1 = nullptr, *V1 = nullptr, *L1 = nullptr, *N36 = nullptr, *N39 = nullptr,
              *EraseIdx = nullptr, *N30 = nullptr, *N15 = nullptr;
    TPopupMenu* DelPopMenu = nullptr;
    TMenuItem *DelLine = nullptr, *A1 = nullptr, *N35 = nullptr;

    TLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11, *Label12,
        *Label13, *Label14, *Label15, *Label16, *Label17, *Label18, *Label19, *Label20;
    // Height of one row of the information box.
    static constexpr int kInfoRow = 15;

    // Members.
    char contractText[32] = {};
    char codeCopy[32] = {};
    NAMEITEM* nameEntry = nullptr;
    HCURSOR cursors[9] = {};
    int32_t cursorKind = 0;
    int32_t activeSubPane = 0;
    CVxIndex* panes[kMaxChartPanes] = {};
    int32_t barAgent = -1;
    BarRecord* bars = nullptr;
    uint32_t barCount = 0;
    int32_t cursorBar = -1;
    WeightTable weights;
    COverlappedStock* overlays = nullptr;
    uint32_t* timeAxis = nullptr;
    uint32_t axisCount = 0;
    bool subPaneMaximised = false;
    RECT plotRect{};
    RECT paneRects[kMaxChartPanes] = {};
    double paneRanges[kMaxChartPanes][2] = {};
    double paneRatios[kMaxChartPanes] = {};
    double keptRatios[kMaxChartPanes] = {};
    int32_t axisWidth = 61;
    int32_t zoomLevel = kDefaultZoomLevel;
    int32_t fixedFirstBar = -1;
    bool crosshairOn = false;
    bool recomputeAll = false;
    bool recomputeFlagged = false;
    POINT tipAnchor{-1, -1};
    EDibBitmap* offscreen = nullptr;
    // The picture and its transient layer composed before one copy to the window, kept between compositions.
    EDibBitmap* composed = nullptr;
    // The picture under the value tag redrawn with the lines when the tag is erased, kept between moves.
    HBITMAP tagCanvas = nullptr;
    SIZE tagCanvasSize{};
    uint32_t loadPercent = 100;
    uint8_t overlayRelative = 0;
    uint32_t arbitragePriceField = 0;
    uint8_t arbitrageMode = 0;
    // Mode 2: difference min and max, ratio min and max.
    double arbitrageRanges[4] = {};
    // The interval band keeps its two times by value: the statistics dialog that handed them over may be gone by
    // the next render.
    bool intervalSet = false;
    uint32_t intervalStart = 0, intervalEnd = 0;
    bool zoneSelecting = false, zoneDrawn = false;

    // Rendering and cursor state.
    int32_t zoneCorners[4] = {};
    RECT tagRects[2] = {};
    POINT crosshairPoint{-1, -1};
    POINT mousePoint{-1, -1};
    int32_t splitterDrag = 0;
    bool axisDrag = false;
    bool luoliOn = false;
    RECT linkRects[2] = {};
    int32_t infoLineWidth = 0;
    int32_t titleRowPosition = 0;

    // What rendering and composition were asked, for tests.
    uint32_t renderCount = 0;
    uint32_t redrawCount = 0;
    uint32_t infoUpdates = 0;
    // Renders that redrew the newest bar alone, and the rectangles the last of them redrew.
    uint32_t lastBarRenders = 0;
    std::vector<RECT> lastBarRects;
    TechRenderedState rendered;
    // What the transient layer of the last composition was drawn from.
    std::vector<double> composedKey;
    // What is noted for the next turn of the message queue (ChartDirty flags), and whether its message is posted.
    // The feed changes the newest bar many times a second: those renders come at most once a frame.
    ChartRenderQueue render{ChartRenderQueue::kFrame};

    TLine* lines[128] = {};
    uint32_t lineCount = 0;
    uint32_t currentLine = 0;
    int32_t armedTool = -1;
    int32_t lineEditState = 0;
    bool hoverArmed = false;
    bool mouseTracking = false;

  protected:
    void WndProc(TMessage& message) override;

  private:
    static constexpr uint8_t kDirtyPictureBit = 2;
    static constexpr uint8_t kDirtyLastBarBit = 8;
    void OnChartRender();
    // Keys that only scroll or zoom the bars read nothing a render works out, so their bursts coalesce.
    static bool ScrollOrZoomKey(WORD key, TShiftState shift);
    bool ChartIdle() const;
    void EnterKey();
    void EscapeKey();
    void ZoomKey(bool wider);
    POINT BarPointerPosition(int slot) const;
    void MovePointerTo(POINT p);
    void PlaceCrosshairAtEdge(bool last);
    void StepCrosshairBar(bool right);
    void PageBars(bool right, bool ctrl);
    void StepContract(bool forward);
    // Weights, subscription, bars, indicators and the side panel of the contract now shown; linked cells follow.
    void LoadShownContract(bool updateInfo);
    bool RemoveSelectedChained(int pane);
    bool AskRemoveSubPane();
    void RemoveSubPane(int pane);
    void RemoveOverlayNode(COverlappedStock* node);
    void HideBarGrid();
    void CrosshairOff();
    int PaneAt(int x, int y) const;
    bool InBarArea(int x) const;
    // The boundary row between panes k - 1 and k stays at least 32 pixels from either pane's far edge.
    int BoundaryRowFor(int y) const;
    void DragTimeAxis(int x);
    void MoveEditedLine(int x, int y);
    void IdleMouseMove(TObject* sender, int x, int y);
    bool SelectAt(int pane, int x, int y);
    void DrawNewLine(int armed, int pane, int x, int y);
    void ReleaseArmedTool();
    void BuildMenus();
    void BuildCommandMenus();
    void BuildBarGrid();
    LineChartKey LineKey() const;
    void InitLineContext(CLineContext& context, int pane) const;
    void ClearLines();
    void BuildInfoBox();
    // The window from the picture and the transient layer; with rectangles, only there, when nothing drawn over the
    // picture moved since the last composition (the window keeps that one elsewhere), else whole.
    void Compose(const std::vector<RECT>* only = nullptr);
    std::vector<double> ComposedLayerKey() const;
    // The layers of the rendered picture (charts/tech_render.cpp), in the order they are drawn.
    TechPaint PaintContext(HDC dc) const;
    void PaintLayers(const TechPaint& paint);
    // What the picture of this paint is drawn from (false: a state the newest bar's redraw does not handle), and
    // the rectangles a change of the newest bar alone redraws.
    bool RenderedStateOf(const TechPaint& paint, TechRenderedState& state, std::vector<RECT>& redrawn) const;
    void PaintFrameLines(const TechPaint& paint);
    void PaintTitleRow(const TechPaint& paint);
    void PaintIndexStatements(const TechPaint& paint);
    void PaintIntervalBand(const TechPaint& paint);
    void PaintExRightsMarks(const TechPaint& paint);
    void PaintTimeLabels(const TechPaint& paint);
    void PaintSpreadPane(const TechPaint& paint);
    void PaintPricePane(const TechPaint& paint);
    std::vector<TechOverlayRange> OverlayRanges(const TechPaint& paint, const PaneHeadroom& room, double& lo,
                                                double& hi, bool& ok) const;
    void PaintSubPanes(const TechPaint& paint);
    void PlaceCursorBar(const TechPaint& paint);
    int PaintInfoLineFigures(HDC dc, HFONT font, int x0);
    // The legend of the price pane of a spread, of the price pane with overlays, and of a pane's indicators.
    void DrawSpreadLegend(TechLegendBand& legend);
    void DrawOverlayLegend(TechLegendBand& legend);
    void DrawIndicatorLegends(TechLegendBand& legend, int pane);
    bool InCrosshairArea(POINT p) const;
    void DrawLink(HDC dc, int x, const char* text, RECT& stored);
    // Every drawn line in table order, a placed one recomputed first.
    void DrawLines(HDC dc);
    void BuildPanes();
    void OnDataAgent(WPARAM code, LPARAM agent);
    void ComputeIndex(CVxIndex* index, bool chained, bool incremental);
    void ComputeOverlay(COverlappedStock* node, bool chained, bool incremental);
    void LayoutPlot();
    // The plot, its panes, the off-screen bitmap and the information box fitted to the client area.
    void RelayoutPlot();
    uint32_t FirstShownTime() const;
    void KeepFirstShownTime(uint32_t time);
    void RestorePaneZero(bool compute);
    void ShowContract(const STKPTR& contract, int32_t blockId, const VIEW_ATTR_15* sender);
    void ReloadWeights();
    void FreePanes();
    bool RunModal(TForm* form);
    int PeriodSlot() const;
    void AgentTypeOf(int8_t& type, int& period) const;
    bool closedChart_ = false;
};

// Registers the chart as the view class of kind 0x1002.
void RegisterTechChart();
