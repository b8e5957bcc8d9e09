// TTechForm: construction, the form's menus and events, layout, window messages, view commands and closing.
#include "charts/tech_form.h"
#include "charts/tech_render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/menu_item.h"
#include "charts/tech_host.h"
#include "charts/tech_invalidate.h"
#include "charts/tech_settings.h"
#include "controls/dib_bitmap.h"
#include "controls/menu_bar.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "core/window_messages.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/detail_kind.h"
#include "views/contract_step_list.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "views/view_services.h"

const char kChartNoMemoryText[] = "内存不足，无法显示指标。  ";
const char kChartErrorTitle[] = "错误";

namespace {

// Borrowed pointer: SetTechChartHost stores it as given and nothing here frees it. It is null
// until a host is set, and setting null detaches the host again.
TechChartHost* techHost = nullptr;

// Factory handed to the view registry. The byte parameter goes unnamed because the constructor
// sets attr.kind itself. The caller receives a new form made with plain new.
TMultiViewChild* MakeTechChart(TMultiViewMain* owner, uint8_t, const VIEW_ATTR_15* attributes, MVCDATA_16* cellData,
                               EArray<VIEW_ATTR_15>* history, PageNode* node) {
    return new TTechForm(owner, attributes, cellData, history, node);
}

// Two contracts count as the same when market and index agree; nothing else in an STKPTR is
// compared. ShowContract and the pushed view commands rely on this to ignore repeats and other
// contracts.
bool SameContract(const STKPTR& a, const STKPTR& b) {
    return a.market == b.market && a.index == b.index;
}

}  // namespace

TechChartHost* GetTechChartHost() {
    return techHost;
}

void SetTechChartHost(TechChartHost* host) {
    techHost = host;
}

// Has to run before the view factory is asked for a KLine view, as this call is what ties that
// kind to MakeTechChart.
void RegisterTechChart() {
    RegisterViewClass(ViewKind::KLine, MakeTechChart);
}

// Builds the form in dependency order: menus before the check marks set on them, Panel2 before the
// axis width taken from it, panes before the overlays and indicators laid on them. Saved cell data
// wins over the view attributes where it exists. No bars are loaded here; OnViewShown does that.
TTechForm::TTechForm(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                     EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TDrawView(pageOwner, initial, cellData, cellHistory, cellNode) {
    attr.kind = ViewKind::KLine;
    BuildMenus();
    N5->OnClick = [this](TObject* s) { N5Click(s); };
    BuildCommandMenus();
    BuildBarGrid();
    Panel2 = new TPanel(this);
    Panel2->SetParent(this);
    Panel2->SetVisible(false);
    Panel2->SetWidth(60);
    Panel2->SetHeight(300);
    Panel2->SetBevelOuter(bvNone);
    BuildInfoBox();

    // The program's own cursor pictures stand in for by the nearest system cursors.
    const LPCSTR shapes[9] = {IDC_ARROW,
                              IDC_CROSS,
                              IDC_HAND,
                              IDC_HAND,
                              MAKEINTRESOURCE(32645),
                              IDC_ARROW,
                              IDC_SIZEALL,
                              MAKEINTRESOURCE(32644),
                              MAKEINTRESOURCE(32641)};
    // System cursors loaded with a null instance are shared, so the form has no need to destroy
    // them.
    for (int i = 0; i < 9; ++i) cursors[i] = LoadCursorA(nullptr, shapes[i]);

    ConfigureMgr* settings = ConfigureMgr::Instance();
    zoomLevel = ClampZoomLevel(settings->GetInt(CFG_CLRFONT_CHART, "Parameter", "ZoomLevel", kDefaultZoomLevel));
    // A mode of -1 marks chart settings that have not been read yet, so they are loaded before the
    // panes and the MA overlay below consult them.
    if (ChartKLineMode == -1) ReadChartSettings(true);

    fixedFirstBar = -1;
    // The clamped count is used as an array index further down (countItems has six entries), so it
    // must stay within 1 to 6 whatever the saved record says.
    const int count = ClampPaneCount(data ? data->graphCount : attr.graphCount);
    attr.graphCount = count;
    if (data) memcpy(attr.graphNames, data->graphNames, sizeof attr.graphNames);
    // The names arrive as raw bytes from a saved record. Forcing the last byte to zero keeps later
    // string reads inside the buffer even if a name fills it completely.
    for (auto& name : attr.graphNames) name[kNameSize - 1] = 0;
    // The last pane starts as the active sub-pane: with three panes that is index 2. A chart with
    // one pane falls back to index 0, the main pane.
    activeSubPane = count >= 2 ? count - 1 : 0;
    overlays = nullptr;

    BuildPanes();
    if (ChartMaOnK && SameIndexName(attr.graphNames[0], "K")) ApplyIndicator("MA", false);

    // Restores what CaptureViewState stored. An overlay list flagged as arbitrage becomes an
    // arbitrage again if its contract still has a name entry; otherwise the contracts are tried
    // one by one as plain overlays.
    if (data && !data->overlayContracts[0].EndsList()) {
        const STKPTR first = data->overlayContracts[0].Get();
        if (data->firstOverlayFlag && GetNameItem(first)) {
            SetArbitrage(first, data->firstOverlayParam, data->firstOverlayOption, false);
        } else {
            // The list ends at its end mark or, when all slots are used, at kMaxOverlays, since a
            // full list carries no mark. Contracts without a name entry are skipped, not treated
            // as the end.
            for (int i = 0; i < kMaxOverlays && !data->overlayContracts[i].EndsList(); ++i) {
                const STKPTR p = data->overlayContracts[i].Get();
                if (GetNameItem(p)) AddOverlay(p, data->firstOverlayOption != 0, false);
            }
        }
    }

    // One pixel more than the value label panel: with the width of 60 set above the axis is 61
    // wide, which leaves room for the axis line beside the panel.
    axisWidth = Panel2->GetWidth() + 1;
    InitialPaneRatios(count, data ? data->paneShares : nullptr, paneRatios);
    TMenuItem* countItems[6] = {N7, N8, N9, N10, N18, N19};
    // Entry n-1 belongs to n panes. BuildMenus leaves this group without a tick of its own, so the
    // tick has to be set once the count is known.
    countItems[count - 1]->SetChecked(true);
    memcpy(keptRatios, paneRatios, sizeof keptRatios);

    if ((attr.modeBits & 2) && !DrawGrid1->GetVisible()) {
        DrawGrid1->SetVisible(true);
        // Focusing a control that cannot take focus raises an exception in the VCL, and during
        // construction the grid's window may not be showing yet, hence the test.
        if (DrawGrid1->CanFocus()) DrawGrid1->SetFocus();
    }
    // Called directly to detach the form's events while the chart is still without bars.
    // OnViewShown attaches the handlers once there is something to draw.
    FormCreate(this);
    ApplyStyle();
    UpdateHotkeyCaptions();
}

namespace {

// A pane indicator's reference lines; fewer than the room ends with an all-ones value.
void StoreRefLines(const CVxIndex& index, RefLineRecord (&records)[kRefLines]) {
    // Zeroing first clears leftovers of an earlier capture, so slots after the end mark hold no
    // stale lines.
    memset(records, 0, sizeof records);
    const uint32_t count = std::min<uint32_t>(index.refLineCount, kRefLines);
    for (uint32_t i = 0; i < count; ++i) {
        records[i].attribute = index.refLines[i].decimals;
        memcpy(records[i].value, &index.refLines[i].value, sizeof records[i].value);
    }
    // An indicator without reference lines gets the mark in record 0. A full set has no mark, so a
    // reader must also stop at kRefLines.
    if (count < kRefLines) memset(records[count].value, 0xFF, sizeof records[count].value);
}

// The parameters' values, eight bytes each; fewer than 16 ends with an all-ones value.
void StoreParams(const CVxIndex& index, uint8_t (&block)[kParamBlockSize]) {
    memset(block, 0, sizeof block);
    // The block holds kParamBlockSize / 8 values. With three parameters, bytes 0 to 23 hold the
    // values, bytes 24 to 31 are 0xFF, and the rest stays zero.
    const uint32_t count = std::min<uint32_t>(index.paramCount, kParamBlockSize / 8);
    for (uint32_t i = 0; i < count; ++i) memcpy(block + i * 8, &index.params[i].value, 8);
    if (count < kParamBlockSize / 8) memset(block + count * 8, 0xFF, 8);
}

}  // namespace

// Writes the chart's present state into the cell's record, the counterpart of what the constructor
// reads back. Without a cell record there is nowhere to save and the call does nothing. Lists
// shorter than their room get an end mark; full ones do not.
void TTechForm::CaptureViewState() {
    if (!data) return;
    data->blockShown = attr.blockShown;
    const int count = std::min(PaneCount(), kMaxGraphs);
    data->graphCount = PaneCount();
    // Names are copied for all kMaxGraphs slots, but reference lines and parameters just for panes
    // that exist, so the blocks of unused slots keep their earlier content and graphCount decides
    // what is valid.
    for (int i = 0; i < kMaxGraphs; ++i) {
        memcpy(data->graphNames[i], attr.graphNames[i], kNameSize);
        data->graphNames[i][kNameSize - 1] = 0;
        if (i < count && panes[i]) {
            StoreRefLines(*panes[i], data->refLines[i]);
            StoreParams(*panes[i], data->graphParams[i]);
        }
    }
    // The last pane's share is left out, being what the others leave over. With three panes,
    // entries 0 and 1 carry ratios and entries 2 to 4 are zero.
    for (int i = 0; i < 5; ++i) data->paneShares[i] = i + 1 < PaneCount() ? static_cast<float>(paneRatios[i]) : 0.0f;

    int k = 0;
    for (const COverlappedStock* o = overlays; o && k < kMaxOverlays; o = o->next, ++k)
        data->overlayContracts[k].Set(o->contract);
    // Marks the end after the last contract; with no overlays slot 0 gets the mark, which is how
    // the constructor sees that there is nothing to restore.
    if (k < kMaxOverlays) data->overlayContracts[k].SetNone();
    k = 0;
    // Starts at the second indicator of pane 0's chain, because the first is the pane's own and
    // was already saved through graphNames and graphParams.
    for (const CVxIndex* c = panes[0] ? panes[0]->next : nullptr; c && k < kMaxOverlays; c = c->next, ++k) {
        memcpy(data->overlayNames[k], c->name, kNameSize);
        data->overlayNames[k][kNameSize - 1] = 0;
        StoreParams(*c, data->overlayParams[k]);
    }
    if (k < kMaxOverlays) data->overlayNames[k][0] = 0;
    // The first overlay's kind: an arbitrage leg (no indicator of its own) comes back as an arbitrage.
    data->firstOverlayFlag = overlays && !overlays->index ? 1 : 0;
    // Without overlays the option is stored as 1, the same default that the AnalysisState command
    // reports for an empty overlay list.
    data->firstOverlayOption = overlays ? overlays->flag : 1;
    data->firstOverlayParam = data->firstOverlayFlag ? arbitragePriceField : 0;
    data->infoVisible = Panel1 && Panel1->GetVisible() ? 1 : 0;
    data->property = attr.property;
}

// Covers a form destroyed without having been closed. FormClose sets closedChart_, so the cleanup
// runs once on either path; the action it returns has no meaning here.
TTechForm::~TTechForm() {
    TCloseAction action = caNone;
    if (!closedChart_) FormClose(this, action);
}

// Adds the chart's own entries to menus the base form already has. The constructor calls this
// before anything that ticks a menu item. Captions with fixed key names are placeholders until
// UpdateHotkeyCaptions rewrites them.
void TTechForm::BuildMenus() {
    auto item = [this](TMenuItem* parent, const char* caption, int tag, std::function<void(TObject*)> click) {
        return AddMenuItem(this, parent, caption, tag, std::move(click));
    };
    TMenuItem* root = PopupMenu1->GetItems();
    auto period = [this](TObject* s) { N12Click(s); };
    N1 = item(root, "分析周期(&C)", 0, nullptr);
    N12 = item(N1, "日线        6", 8, period);
    N13 = item(N1, "周线        7", 9, period);
    N14 = item(N1, "月线        8", 10, period);
    N17 = item(N1, "季线        9", 11, period);
    N21 = item(N1, "任意天      D", 12, period);
    N16 = item(N1, "1分钟       1", 1, period);
    N31 = item(N1, "3分钟", 2, period);
    N51 = item(N1, "5分钟       2", 4, period);
    N151 = item(N1, "15分钟      3", 5, period);
    N301 = item(N1, "30分钟      4", 6, period);
    N601 = item(N1, "60分钟      5", 7, period);
    N1201 = item(N1, "120分钟", 13, period);
    N2401 = item(N1, "240分钟", 14, period);
    N22 = item(N1, "任意分      M", 3, period);
    // A radio item's tick clears the others with the same group index under the same parent, so
    // the whole period menu is put in group 2 to keep one period ticked.
    for (int i = 0; i < N1->GetCount(); ++i) N1->GetItem(i)->SetRadioItem(true), N1->GetItem(i)->SetGroupIndex(2);

    NWeight = item(root, "除权(&W)", 0, nullptr);
    auto weight = [this](TObject* s) { N25Click(s); };
    N25 = item(NWeight, "不除权(&R)", 0, weight);
    N27 = item(NWeight, "前复权      Ctrl+V", 1, weight);
    N28 = item(NWeight, "后复权      Ctrl+B", 2, weight);
    // N25Click and ExRightsMode depend on this grouping: ticking one of the three clears the other
    // two, and the ticks are the stored adjustment mode.
    for (TMenuItem* radio : {N25, N27, N28}) radio->SetRadioItem(true), radio->SetGroupIndex(3);
    N25->SetChecked(true);

    N3->OnClick = [this](TObject* s) { N3Click(s); };
    R3 = item(Nanaly, "参考线(&R)", 0, [this](TObject* s) { R3Click(s); });
    Nanaly->SetEnabled(true);
    Keckfm->SetVisible(false);
    Barfm->SetVisible(false);
    prt->SetVisible(true);

    N18 = item(N6, "五图组合(&5)", 5, nullptr);
    N19 = item(N6, "六图组合(&6)", 6, nullptr);
    // Five and six panes join group 1 beside the smaller pane counts, so ticking one of them
    // clears the previous count.
    for (TMenuItem* radio : {N18, N19}) radio->SetRadioItem(true), radio->SetGroupIndex(1);
    // Takes away the three-pane tick, since the constructor ticks the entry that matches the
    // actual pane count.
    N9->SetChecked(false);

    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->SetAutoPopup(false);
    D2 = item(PopupMenu2->GetItems(), "删除指标(&D)", 0, nullptr);
    P2 = item(PopupMenu2->GetItems(), "指标参数(&P)", 0, [this](TObject* s) { N3Click(s); });
    F1 = item(PopupMenu2->GetItems(), "修改公式(&F)", 0, [this](TObject* s) { F1Click(s); });
}

// Rewrites the captions with the keys currently in HotKeyTable, so it has to be called again after
// the hot keys change. The base class then does the same for its own items.
void TTechForm::UpdateHotkeyCaptions() {
    struct Caption {
        TMenuItem* item;
        const char* format;
        int entry;
    };
    const Caption captions[] = {{N12, "日线      %s", kCmdDayChart},
                                {N13, "周线      %s", kCmdWeekChart},
                                {N14, "月线      %s", kCmdMonthChart},
                                {N17, "季线      %s", kCmdQuarterChart},
                                {N21, "任意天    %s", kCmdAnyDaysChart},
                                {N16, "1分钟     %s", kCmdMinute1Chart},
                                {N31, "3分钟     %s", kCmdMinute3Chart},
                                {N51, "5分钟     %s", kCmdMinute5Chart},
                                {N151, "15分钟    %s", kCmdMinute15Chart},
                                {N301, "30分钟    %s", kCmdMinute30Chart},
                                {N601, "60分钟    %s", kCmdMinute60Chart},
                                {N1201, "120分钟   %s", kCmdMinute120Chart},
                                {N2401, "240分钟   %s", kCmdMinute240Chart},
                                {N22, "任意分    %s", kCmdAnyMinutesChart},
                                {N27, "前复权      %s", kCmdForwardAdjust},
                                {N28, "后复权      %s", kCmdBackwardAdjust},
                                {N29, "商品叠加      %s", kCmdOverlay},
                                {N20, "套利分析      %s", kCmdArbitrage},
                                {NLine, "画线工具      %s", kCmdDrawingTools},
                                {N37, "启用          %s", kCmdFlipAxis},
                                {N30, "指标管理      %s", kCmdIndicatorManager}};
    for (const Caption& c : captions) {
        if (!c.item) continue;
        char keys[64] = {};
        // The kCmd numbers count from 1 while the table counts from 0, hence the minus one. An
        // entry number of 0 would read before the table.
        HotKeyToText(HotKeyTable[c.entry - 1], keys);
        char text[96];
        snprintf(text, sizeof text, c.format, keys);
        c.item->SetCaption(text);
    }
    TDrawView::UpdateHotkeyCaptions();
}

void TTechForm::FormCreate(TObject*) {
    DetachFormEvents();
}

// First showing of the chart. Weights come before the bars because the bars are adjusted with
// them, bars before the indicators computed from them, and the layout last. The mouse and key
// handlers are attached at the end, when bars, panes and the off-screen bitmap exist.
void TTechForm::OnViewShown() {
    TDrawView::OnViewShown();
    OnPaint = [this](TObject* s) { FormPaint(s); };
    Update();
    ReloadWeights();
    SubscribeData(0, true);
    BuildBarSeries(true, true, 0);
    CalcIndicators(nullptr, false);
    OnResize = [this](TObject* s) { FormResize(s); };
    // Called by hand because the handler was attached just now. With no bitmap yet, FormResize
    // takes its relayout branch and creates one.
    FormResize(this);
    MsgPagePaint(MsgPage);
    // The chart sees its keys before the bar table does.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyUp(s, k, sh); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    DelLine->OnClick = [this](TObject* s) { DelLineClick(s); };
    A1->OnClick = [this](TObject* s) { A1Click(s); };
    N35->OnClick = [this](TObject* s) { N35Click(s); };
}

// Re-reads settings and colours and redraws. It is also called from the constructor, so it has to
// work while the chart has no bars and no resize handler.
void TTechForm::ApplyStyle() {
    ReadChartSettings(false);
    TDrawView::ApplyStyle();
    Panel2->GetFont()->SetColor(SchemeColor(kColorPanelText));
    Panel2->SetColor(SchemeColor(kColorBackground));
    DrawGrid1->SetColor(SchemeColor(kColorBackground));
    DrawGrid1->SetFixedColor(SchemeColor(kColorTitleRow));
    for (int i = 0; i < PaneCount(); ++i)
        if (panes[i]) AssignChainLineColors(panes[i]);
    // Overlay indicators are coloured as one run: the first starts at colour 4 and each gets the
    // number returned for the one before, so their lines go on through the palette instead of
    // repeating. In arbitrage this numbering is skipped.
    if (!InArbitrage()) {
        uint32_t colour = 4;
        for (COverlappedStock* node = overlays; node; node = node->next) {
            if (node->index) colour = AssignOverlayColours(node->index, colour);
        }
    }
    // The handler may still be unset, since OnViewShown assigns it after the constructor has
    // already called this method.
    if (OnResize) OnResize(this);
    RedrawChart(true);
}

// A copy of the values that place bars horizontally. Later changes of zoom, layout or axis do not
// reach a strip already taken, so take a new one after any of them.
BarStrip TTechForm::Strip() const {
    BarStrip s;
    s.plotLeft = plotRect.left;
    s.plotRight = plotRect.right;
    s.axisWidth = axisWidth;
    s.property = attr.property;
    s.zoom = zoomLevel;
    s.fixedFirst = fixedFirstBar;
    s.axisCount = axisCount;
    return s;
}

// Accepts 0 to kMaxZoomLevel and returns false, without writing or redrawing, when the level is
// out of range or unchanged. The level goes to the key the constructor reads, so charts opened
// later start with it.
bool TTechForm::SetZoomLevel(int level) {
    if (level < 0 || level > kMaxZoomLevel || level == zoomLevel) return false;
    zoomLevel = level;
    ConfigureMgr::Instance()->WriteInt(CFG_CLRFONT_CHART, "Parameter", "ZoomLevel", level);
    Invalidate(ChartDirty::Picture);
    return true;
}

// The info panel takes its width from one side. In a client area 1000 wide with a panel of 200,
// the plot runs from 200 to 1000 if the panel is aligned left, otherwise from 0 to 800.
void TTechForm::LayoutPlot() {
    const bool panel = Panel1->GetVisible();
    const int panelWidth = panel ? Panel1->GetWidth() : 0;
    const int leftWidth = panel && Panel1->GetAlign() == alLeft ? panelWidth : 0;
    plotRect = RECT{leftWidth, 0, GetClientWidth() + leftWidth - panelWidth, GetClientHeight()};
    LayoutPanes(plotRect, PaneCount(), paneRatios, paneRects);
}

// Compares the plot's size with the room now available. If it is unchanged and a bitmap exists,
// the layout and bitmap are kept and the picture is just redrawn; otherwise both are rebuilt
// first.
void TTechForm::FormResize(TObject* sender) {
    TDrawView::FormResize(sender);
    const int panelWidth = Panel1->GetVisible() ? Panel1->GetWidth() : 0;
    if (plotRect.right - plotRect.left == GetClientWidth() - panelWidth &&
        plotRect.bottom - plotRect.top == GetClientHeight() && offscreen) {
        Invalidate(ChartDirty::Picture);
        return;
    }
    RelayoutPlot();
    Invalidate(ChartDirty::Picture);
}

void TTechForm::RelayoutPlot() {
    LayoutPlot();
    delete offscreen;
    offscreen = new EDibBitmap();
    HDC dc = GetDC(GetHandle());
    // Sized by the plot's right and bottom edges, not its width, so plot coordinates serve as
    // bitmap coordinates without an offset. With a left panel of 200 and a right edge of 1000, the
    // bitmap is 1000 wide.
    offscreen->Create(dc, plotRect.right, plotRect.bottom);
    ReleaseDC(GetHandle(), dc);
    // With the axis on the right, an edge at 1000 and an axis width of 61, the panel starts at 940
    // and its 60 pixels end exactly at the edge. On the left it starts one pixel inside the plot.
    Panel2->SetLeft((attr.property & kPropertyValueAxisRight) ? plotRect.right - axisWidth + 1 : plotRect.left + 1);
    Panel2->SetTop(plotRect.top + kChartTitleRow + kPaneLegendRow);
}

// Cases that return have dealt with the message completely and set its result; cases that break
// also go on to TDrawView::WndProc.
void TTechForm::WndProc(TMessage& message) {
    // The pointer reads what the last render worked out (value ranges, line and link places), so a change noted for
    // the queue's turn is drawn first; the moves of a time-axis drag only scroll the bars and coalesce.
    const bool pointer = (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) ||
                         message.Msg == WM_MOUSEHOVER || message.Msg == WM_MOUSELEAVE || message.Msg == WM_CONTEXTMENU;
    if (pointer && render.due && !axisDrag) RenderNow();
    switch (message.Msg) {
        case WM_SETCURSOR:
            // WParam names the window under the pointer, so child controls keep their own cursors.
            // HandleAllocated comes first because GetHandle would create a window that does not
            // exist yet.
            if (reinterpret_cast<HWND>(message.WParam) == (HandleAllocated() ? GetHandle() : nullptr)) {
                ::SetCursor(cursors[cursorKind >= 0 && cursorKind < 9 ? cursorKind : 0]);
                message.Result = 1;
                return;
            }
            break;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(message.WParam, message.LParam);
            message.Result = 0;
            return;
        case WM_INDEX_RELOAD:
            // The name travels as a pointer, so its text must stay valid until this message has
            // been handled.
            ReloadIndicatorByName(reinterpret_cast<const char*>(message.WParam));
            message.Result = 0;
            return;
        case WM_KLINE_SYNC:
            SyncIndicatorParams(message.LParam);
            message.Result = 0;
            return;
        case WM_TOGGLE_INFO_PANEL:
            N5Click(N5);
            break;
        case WM_MOUSEHOVER:
            // The signed casts matter: a coordinate of -5 arrives as 65531 in the low word and
            // would otherwise land far to the right.
            OnMouseHover(static_cast<int16_t>(LOWORD(message.LParam)), static_cast<int16_t>(HIWORD(message.LParam)));
            message.Result = 0;
            return;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            message.Result = 0;
            return;
        case WM_CONTEXTMENU: {
            POINT p{static_cast<int16_t>(LOWORD(message.LParam)), static_cast<int16_t>(HIWORD(message.LParam))};
            // An LParam of -1 means the menu was asked for from the keyboard and carries no
            // position, so the pointer's position is used.
            if (message.LParam == -1) GetCursorPos(&p);
            FormContextPopup(p.x, p.y);
            message.Result = 0;
            return;
        }
        case WM_INDEX_MENU:
            PeriodMenuAt(static_cast<int>(LOWORD(message.LParam)), static_cast<int>(HIWORD(message.LParam)));
            message.Result = 0;
            return;
        case WM_ZONE_STAT_RESULT:
            OnZoneStatResult(message.WParam, message.LParam);
            break;
        case WM_OPTIONS_CHANGED:
            ApplyDisplayProperty();
            message.Result = 0;
            return;
        case WM_DATA_AGENT:
            OnDataAgent(message.WParam, message.LParam);
            message.Result = 0;
            return;
        case WM_CHART_RENDER:
        case WM_TIMER:
            // Other timers arrive as WM_TIMER too; those not belonging to the render queue break
            // out to the base class.
            if (!ChartRenderQueue::IsRender(message.Msg, message.WParam)) break;
            OnChartRender();
            message.Result = 0;
            return;
        default:
            break;
    }
    TDrawView::WndProc(message);
}

// Shows the period submenu alone at a screen position, as a native copy of N1. TrackPopupMenu
// returns the chosen id, or 0 when dismissed. Ids start at 1 to keep 0 free, and the copy and the
// click must use the same start number.
void TTechForm::PeriodMenuAt(int x, int y) {
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    CopyMenuToPopup(popup, N1, 1);
    const int chosen = static_cast<int>(TrackPopupMenu(popup, TPM_RETURNCMD, x, y, 0, GetHandle(), nullptr));
    DestroyMenu(popup);
    if (chosen > 0) ClickMenuItemById(N1, chosen, 1);
}

void TTechForm::OnZoneStatResult(WPARAM start, LPARAM end) {
    // The selection's XOR rectangle goes with the composition below, which no longer draws it.
    zoneSelecting = false;
    zoneDrawn = false;
    // The times come by value: the dialog's own members may be gone before the band is drawn.
    intervalSet = start && end;
    intervalStart = intervalSet ? static_cast<uint32_t>(start) : 0;
    intervalEnd = intervalSet ? static_cast<uint32_t>(end) : 0;
    Invalidate(ChartDirty::Picture | ChartDirty::Info);
}

// Sorts agent notifications by agent index. Any code other than updated or loaded is a download
// percentage. Deals refill the deal grid, trend data repaints the quote panel, and the remaining
// agents are taken as bar sources of the chart or its overlays.
void TTechForm::OnDataAgent(WPARAM code, LPARAM agent) {
    if (code != kAgentUpdated && code != kAgentLoaded) {
        SetLoadPercent(static_cast<uint32_t>(code));
        return;
    }
    loadPercent = 100;
    const int index = static_cast<int>(agent);
    if (index == dealsAgent || (dealsAgent == -1 && index == recentDealsAgent)) {
        StringGrid1->Invalidate();
        FillDealGrid(code == kAgentLoaded);
        DrawInfoLine();
        return;
    }
    // Reached when a separate deals agent exists. That one fills the grid, so the recent deals are
    // dropped here instead of being mistaken for bars.
    if (index == recentDealsAgent) return;
    // The quote panel paints at the next frame, not once per record.
    if (index == trendAgent) {
        MsgPage->Invalidate();
        return;
    }
    TakeBars(index, code == kAgentUpdated);
    // A deal moves the newest bar; the render tells whether anything else moved with it.
    if (index == barAgent)
        Invalidate((code == kAgentUpdated ? ChartDirty::LastBar : ChartDirty::Picture) | ChartDirty::Info);
    else
        Invalidate(ChartDirty::Picture);
}

void TTechForm::TakeBars(int agent, bool updated) {
    // Appended records compute pane 0 at once and leave the rest to the deferred pass.
    recomputeAll = recomputeAll || updated;
    recomputeFlagged = recomputeFlagged || updated;
    // Remembered before the rebuild, which replaces the series; comparing it afterwards tells a
    // new bar from a change to the current one. Zero stands for an empty series.
    const uint32_t newest = barCount ? bars[barCount - 1].time : 0;
    BuildBarSeries(false, false, 2);
    // Indicators are told which contract's data moved: the chart's own by default, or that of the
    // overlay whose agent sent the notice.
    STKPTR changed = attr.contract.Get();
    if (agent != barAgent) {
        for (COverlappedStock* node = overlays; node; node = node->next)
            if (node->agent1 == agent) changed = node->contract;
    }
    CalcIndicators(&changed, updated);
    // A new bar has no values yet in the panes the deferred pass keeps: they would show blank until it came.
    if (updated && barCount && bars[barCount - 1].time != newest) DeferredCalc();
}

// Handles the commands that concern data and display, passes the others to MenuCommand, and that
// one passes what it does not know to the base class. Commands handled here return 0.
int32_t TTechForm::ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        case ViewCommand::QuoteChanged:
            TDrawView::ViewCommand(code, contract, a, b);
            break;
        case ViewCommand::ShowContract:
            // The opener's record travels as the page's broadcast record; its list reference is already taken.
            ShowContract(contract, a, b && owner ? owner->Broadcasting : nullptr);
            break;
        case ViewCommand::Periodic:
            if (PeriodicTask(a) == PeriodicTask::Recompute) {
                DeferredCompute();
            } else if (PeriodicTask(a) == PeriodicTask::NextPage && HandleAllocated()) {
                // Posted as key messages so paging goes through the normal key handling, after
                // this command has returned. The key-up completes the stroke for handlers that
                // wait for it.
                PostMessageA(GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
                PostMessageA(GetHandle(), WM_KEYUP, VK_NEXT, 0);
            }
            break;
        case ViewCommand::RedrawContract:
            if (SameContract(contract, attr.contract.Get())) {
                Invalidate(ChartDirty::Picture);
            }
            break;
        case ViewCommand::ZoomStep:
            if (HandleAllocated()) {
                PostMessageA(GetHandle(), WM_KEYDOWN, a == 1 ? VK_UP : VK_DOWN, 0);
                PostMessageA(GetHandle(), WM_KEYUP, a == 1 ? VK_UP : VK_DOWN, 0);
            }
            break;
        case ViewCommand::WeightsPushed:
            if (SameContract(contract, attr.contract.Get())) {
                // New weights change adjusted prices, so bars and then indicators are rebuilt from
                // them, in that order, before the picture is drawn again.
                ReloadWeights();
                BuildBarSeries(false, false, 2);
                CalcIndicators(nullptr, false);
                Invalidate(ChartDirty::Picture | ChartDirty::Info);
            }
            break;
        default:
            return MenuCommand(code, contract, a, b);
    }
    return 0;
}

// Runs commands through the same click handlers as the menu, passing the menu item as sender since
// N25Click, for one, needs it to know what was chosen.
int32_t TTechForm::MenuCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        case ViewCommand::AddOverlay:
            N29Click(N29);
            break;
        case ViewCommand::Arbitrage:
            N20Click(N20);
            break;
        case ViewCommand::ToggleLineTools:
            NLineClick(NLine);
            break;
        case ViewCommand::ShowPeriod:
            SetPeriod(a);
            break;
        case ViewCommand::ExRights:
            // 1 selects forward, 2 backward, and any other value turns the adjustment off,
            // matching the numbers ExRightsMode returns.
            N25Click(a == 1 ? N27 : a == 2 ? N28 : N25);
            break;
        case ViewCommand::IndicatorManager:
            N30Click(N30);
            break;
        case ViewCommand::ToggleReverseAxis:
            N37Click(N37);
            break;
        case ViewCommand::ToggleReverseSub:
            N39Click(N39);
            break;
        case ViewCommand::OverlayAxis:
            SetOverlayAxis(a);
            break;
        case ViewCommand::ValueAxis:
            SetValueAxis(a);
            break;
        case ViewCommand::ZoneStatistics:
            NZoneStatClick(NZoneStat);
            break;
        case ViewCommand::IndicatorParameters:
            N3Click(N3);
            break;
        case ViewCommand::ReferenceLines:
            R3Click(R3);
            break;
        case ViewCommand::ApplyIndicator:
            if (const CVxIndex* index = a >= 0 ? CVxIndexManager::Instance()->GetIndexAt(uint32_t(a)) : nullptr)
                ApplyIndicator(index->name, true);
            break;
        // Packs the chart's state into one value. An unadjusted chart with no overlays and a
        // normal axis reports just the relative overlay and percent axis bits.
        case ViewCommand::AnalysisState: {
            int32_t bits = ExRightsMode() & kAnalysisExRightsMask;
            // An overlay list whose head has no indicator of its own is the arbitrage leg, not an overlaid contract.
            if (overlays && overlays->index) bits |= kAnalysisOverlayAxis;
            if (!overlays || overlays->flag != 0) bits |= kAnalysisOverlayRelative;
            if (!InArbitrage()) bits |= kAnalysisPercentAxis;
            if (N37->GetChecked()) bits |= kAnalysisReverseAxis;
            return bits;
        }
        default:
            return TDrawView::ViewCommand(code, contract, a, b);
    }
    return 0;
}

// Switches the chart to another contract; the present one is ignored. The old step list is
// released before the sender's list id and position are taken over, and without a sender the chart
// is left with no list.
void TTechForm::ShowContract(const STKPTR& contract, int32_t blockId, const VIEW_ATTR_15* sender) {
    if (SameContract(contract, attr.contract.Get())) return;
    if (stepListId) ReleaseStepList(stepListId);
    stepListId = 0;
    stepListIndex = 0;
    attr.SetStepList(0, 0);
    if (sender) {
        stepListId = sender->StepListId();
        stepListIndex = sender->StepIndex();
        attr.SetStepList(stepListId, stepListIndex);
    }
    attr.contract.Set(contract);
    attr.blockShown = blockId;
    // Just the active chart drives the order panel, so a background chart changing contract does
    // not redirect it.
    if (active)
        if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(contract, 1);
    LoadDetailItemsOf(attr.contract.Get(), attr.detailItems, false);
    LoadShownContract(true);
}

// Loads everything for attr.contract, which must already be set. The order matters: weights,
// subscription, bars, then indicators. updateInfo adds the info box to the redraw.
void TTechForm::LoadShownContract(bool updateInfo) {
    const STKPTR contract = attr.contract.Get();
    ReloadWeights();
    SubscribeData(0, true);
    BuildBarSeries(true, true, 0);
    CalcIndicators(&contract, false);
    Invalidate(updateInfo ? ChartDirty::Picture | ChartDirty::Info : ChartDirty::Picture);
    ResetSidePanel();
    MsgPagePaint(MsgPage);
    if (ViewServices* services = GetViewServices()) {
        if (HWND frame = services->MainWindow()) {
            // Sent, not posted, so the frame has finished with the form pointer before this
            // returns. The subscription update carries no pointer and can wait in the queue.
            SendMessageA(frame, WM_LINKED_STOCK, 0, reinterpret_cast<LPARAM>(this));
            PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
        }
    }
}

void TTechForm::ReloadWeights() {
    LoadWeightFile(attr.contract.Get(), weights, requestBase);
}

bool TTechForm::HasExRightsInRange(uint32_t from, uint32_t to) const {
    // The leading :: is required: without it the name finds this two-argument member and hides the
    // free function.
    return ::HasExRightsInRange(weights.records, weights.count, from, to);
}

// The menu ticks are the sole record of the mode here: 0 for none, 1 for forward, 2 for backward.
// Changing a tick therefore changes the mode for the next bar build.
int TTechForm::ExRightsMode() const {
    return N27->GetChecked() ? 1 : N28->GetChecked() ? 2 : 0;
}

// Serves all three adjustment entries. The tick moves first, then the mode is compared with the
// one before, so choosing the current entry again costs no rebuild. The loaded weights are reused;
// only bars and indicators are redone.
void TTechForm::N25Click(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    const int before = ExRightsMode();
    item->SetChecked(true);
    if (ExRightsMode() == before) return;
    BuildBarSeries(false, false, 2);
    CalcIndicators(nullptr, false);
    Invalidate(ChartDirty::Picture | ChartDirty::Info);
}

// Releases what the chart holds and leaves pointers null and counts zero, so a late paint finds an
// empty chart. A second call just sets the action, which lets both the close event and the
// destructor come through here.
void TTechForm::FormClose(TObject* sender, TCloseAction& action) {
    if (closedChart_) {
        action = caFree;
        return;
    }
    closedChart_ = true;
    if (ChartServices* services = GetChartServices()) services->HideToolTip();
    TDrawView::FormClose(sender, action);
    // Agents are released by window handle, so that step is skipped if no window was created;
    // asking GetHandle outright would create one during closing.
    const intptr_t window = HandleAllocated() ? reinterpret_cast<intptr_t>(GetHandle()) : 0;
    if (overlays) {
        // The overlays' agents have to be released while the list still exists, since the nodes
        // hold the agent numbers.
        if (window) overlays->ReleaseData(reinterpret_cast<HWND>(window));
        delete overlays;
        overlays = nullptr;
    }
    if (barAgent != -1 && window) DataAgentRelease(barAgent, window, 0);
    barAgent = -1;
    FreePanes();
    if (timeAxis) GuardedFree(timeAxis);
    timeAxis = nullptr;
    axisCount = 0;
    if (bars) GuardedFree(bars);
    bars = nullptr;
    barCount = 0;
    weights.Free();
    // The count goes with the lines, so a paint before the form is freed walks none of them.
    ClearLines();
    delete offscreen;
    offscreen = nullptr;
    delete composed;
    if (tagCanvas) DeleteObject(tagCanvas);
    tagCanvas = nullptr;
    composed = nullptr;
    // Set last so that it overrides whatever the base class chose: a closed chart is freed, not
    // hidden.
    action = caFree;
}

void TTechForm::FreePanes() {
    // The loop takes references to the slots, so the null is written into the array itself and
    // later checks such as the one in ApplyStyle skip the freed panes.
    for (CVxIndex*& pane : panes) {
        delete pane;
        pane = nullptr;
    }
}
