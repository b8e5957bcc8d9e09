// The chart view base: construction, the window procedure, resizing and style, the crosshair, market reloads,
// the foreign-futures settings, position marks and the close.
#include "charts/draw_view.h"

#include <algorithm>
#include <cstring>

#include "analytics/options_calculator.h"
#include "charts/chart_services.h"
#include "charts/drop_target.h"
#include "charts/price_conversion.h"
#include "charts/quote_panel_items.h"
#include "controls/scoped_gdi.h"
#include "controls/scheme_font.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "marketdata/data_agent.h"
#include "marketdata/detail_kind.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/contract_step_list.h"
#include "views/drop_handover.h"
#include "views/mv_cmd_box.h"
#include "win32/ole2.h"
#include "win32/win32.h"

namespace {

// The default measure. A null font measures with whatever the device context holds, and the
// previous font is put back before returning.
SIZE MeasureWithFont(HDC dc, HFONT font, const char* text) {
    SIZE size{0, 0};
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    if (old) SelectObject(dc, old);
    return size;
}

SidePanelMeasure CurrentMeasure = MeasureWithFont;
HFONT ChartFonts[4] = {};

// Gives null when the calculator is absent or of another type, so callers test the result before
// use.
OptionsCalculator* Options() {
    return dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
}

constexpr int kBigOrderCapacity = 1024;

// The chart's popup menu.
void CreatePopupItems(TDrawView& view) {
    view.PopupMenu1 = new TPopupMenu(&view);
    // The menu does not open by itself: WndProc takes WM_CONTEXTMENU and opens it through
    // FormContextPopup and PopupMenuAt.
    view.PopupMenu1->SetAutoPopup(false);
    view.PopupMenu1->OnPopup = [&view](TObject* s) { view.PopupMenu1Popup(s); };
    auto item = [&view](TMenuItem* parent, const char* caption, std::function<void(TObject*)> click) {
        // The view owns each item, so the handlers' reference to the view stays valid for as long
        // as the items exist.
        auto* it = new TMenuItem(&view);
        it->SetCaption(caption);
        if (click) it->OnClick = std::move(click);
        parent->Add(it);
        return it;
    };
    TMenuItem* root = view.PopupMenu1->GetItems();
    view.Back = item(root, "后退          ESC", [&view](TObject* s) { view.BackClick(s); });
    view.Changeform = item(root, "变换画面(&G)", nullptr);
    view.Repfm = item(view.Changeform, "报价画面(&P)", [&view](TObject* s) { view.RepfmClick(s); });
    view.TstlReptfm1 = item(view.Changeform, "期权报价(&O)", [&view](TObject* s) { view.TstlReptfmClick(s); });
    view.Tickfm = item(view.Changeform, "闪电图        0", [&view](TObject* s) { view.TickfmClick(s); });
    view.Minfm = item(view.Changeform, "分时图(&M)", [&view](TObject* s) { view.MinfmClick(s); });
    view.Minfm->Tag = 1;
    view.Keckfm = item(view.Changeform, "K线图         F5", [&view](TObject* s) { view.KeckfmClick(s); });
    view.Newsfm = item(view.Changeform, "新闻资讯      F9", [&view](TObject* s) { view.NewsfmClick(s); });
    view.Ndviewsp1 = item(view.Changeform, "-", nullptr);
    view.Detailfm = item(view.Changeform, "成交报表      F1", [&view](TObject* s) { view.DetailfmClick(s); });
    view.Barfm = item(view.Changeform, "价量分布      F2", [&view](TObject* s) { view.BarfmClick(s); });
    view.N2 = item(root, "变更商品(&T)", [&view](TObject* s) { view.N2Click(s); });
    view.AddBk = item(root, "加入自选      Ctrl+Z", nullptr);
    view.A2 = item(root, "加入预警(&A)", [&view](TObject* s) { view.A2Click(s); });
    view.Ndviewsp2 = item(root, "-", nullptr);
    view.Nanaly = item(root, "技术分析(&R)", nullptr);
    view.N3 = item(view.Nanaly, "变更参数(&P)", nullptr);
    view.Nanaly->SetEnabled(false);
    view.N6 = item(root, "视图组合(&N)", nullptr);
    view.N7 = item(view.N6, "一图组合(&1)", nullptr);
    view.N8 = item(view.N6, "二图组合(&2)", nullptr);
    view.N9 = item(view.N6, "三图组合(&3)", nullptr);
    view.N10 = item(view.N6, "四图组合(&4)", nullptr);
    // The shared group index makes the four layouts exclude one another: checking one clears the
    // check of the others.
    for (TMenuItem* radio : {view.N7, view.N8, view.N9, view.N10}) radio->SetRadioItem(true), radio->SetGroupIndex(1);
    view.N9->SetChecked(true);
    view.Ndviewsp3 = item(root, "-", nullptr);
    view.N5 = item(root, "信息窗口      Ctrl+L", [&view](TObject* s) { view.N5Click(s); });
    view.dadantiqu = item(root, "大单提取(&F)", [&view](TObject* s) { view.dadantiquClick(s); });
    view.N4 = item(root, "-", nullptr);
    view.NSync = item(root, "联动(&S)", [&view](TObject* s) { view.NSyncClick(s); });
    view.prt = item(root, "打印(&P)", [&view](TObject* s) { view.prtClick(s); });
    view.prt->SetVisible(false);
    view.NProperty = item(root, "属性(&O)", nullptr);
}

// The side panel and its quote panel on top.
void CreateSidePanel(TDrawView& view) {
    view.Panel1 = new TPanel(&view);
    view.Panel1->SetParent(&view);
    // Stays hidden while it is being built; the constructor decides its visibility once the cell
    // data can be read.
    view.Panel1->SetVisible(false);
    view.Panel1->SetAlign(alRight);
    view.Panel1->SetWidth(162);
    view.Panel1->SetBevelOuter(bvNone);
    view.Panel1->GetFont()->SetName("Tahoma");
    view.Panel1->GetFont()->SetHeight(-12);
    view.Panel1->GetFont()->SetColor(clYellow);
    view.Panel1->OnClick = [&view](TObject* s) { view.Panel1Click(s); };

    view.MsgPage = new TPaintBox(&view);
    view.MsgPage->SetParent(view.Panel1);
    view.MsgPage->SetAlign(alTop);
    view.MsgPage->SetHeight(45);
    view.MsgPage->OnMouseMove = [&view](TObject* s, TShiftState k, int x, int y) { view.MsgPageMouseMove(s, k, x, y); };
    view.MsgPage->OnMouseDown = [&view](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        view.MsgPageMouseDown(s, b, k, x, y);
    };
    view.MsgPage->OnDblClick = [&view](TObject* s) { view.MsgPageDblClick(s); };
}

// The tab chooser at the side panel's bottom and the pages it shows.
void CreateSideTabs(TDrawView& view) {
    view.TabChooser = new TVexaTabSet(&view);
    view.TabChooser->SetParent(view.Panel1);
    view.TabChooser->SetAlign(alBottom);
    view.TabChooser->SetHeight(16);
    view.TabChooser->OnChange = [&view](TObject* s, int tab, bool& allow) { view.TabChooserChange(s, tab, allow); };
    view.TabChooser->OnDrawItem = [&view](TObject* s, HDC dc, RECT& r, AnsiString text, bool selected, bool hot) {
        view.TabChooserDrawItem(s, dc, r, text, selected, hot);
    };
    view.TabChooser->OnDrawBackGround = [&view](TObject* s, HDC dc, RECT* r) {
        view.TabChooserDrawBackGround(s, dc, r);
    };
    view.TabChooser->OnLButtonDown = [&view](TObject* s, int index, int offset) {
        view.TabChooserLButtonDown(s, index, offset);
    };

    view.PriceVolume = new TPaintBox(&view);
    view.PriceVolume->SetParent(view.Panel1);
    view.PriceVolume->SetAlign(alTop);
    view.PriceVolume->SetHeight(40);
    view.PriceVolume->SetVisible(false);
    view.PriceVolume->OnPaint = [&view](TObject* s) { view.PriceVolumePaint(s); };
    view.PriceVolume->OnMouseMove = [&view](TObject* s, TShiftState k, int x, int y) {
        view.PriceVolumeMouseMove(s, k, x, y);
    };
    view.PriceVolume->OnMouseDown = [&view](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        view.PriceVolumeMouseDown(s, b, k, x, y);
    };

    view.PaintBox1 = new TPaintBox(&view);
    view.PaintBox1->SetParent(view.Panel1);
    view.PaintBox1->SetVisible(false);
    view.PaintBox1->OnPaint = [&view](TObject* s) { view.PaintBox1Paint(s); };
}

// The deal list of the side panel.
void CreateDealGrid(TDrawView& view) {
    view.StringGrid1 = new TStringGrid(&view);
    view.StringGrid1->SetParent(view.Panel1);
    view.StringGrid1->SetColCount(2);
    view.StringGrid1->SetRowCount(41);
    view.StringGrid1->SetDefaultRowHeight(24);
    view.StringGrid1->SetFixedCols(0);
    view.StringGrid1->SetFixedRows(0);
    // With default drawing off, the cell contents come from StringGrid1DrawCell alone.
    view.StringGrid1->SetDefaultDrawing(false);
    view.StringGrid1->SetOptions(goRowSelect | goThumbTracking);
    view.StringGrid1->SetScrollBars(ssNone);
    view.StringGrid1->SetBorderStyle(bsNone);
    view.StringGrid1->SetTabStop(false);
    view.StringGrid1->SetGridLineWidth(0);
    view.StringGrid1->OnDrawCell = [&view](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        view.StringGrid1DrawCell(s, c, r, rect, st);
    };
    view.StringGrid1->OnSelectCell = [&view](TObject* s, int c, int r, bool& ok) {
        view.StringGrid1SelectCell(s, c, r, ok);
    };
    view.StringGrid1->OnTopLeftChanged = [&view](TObject* s) { view.StringGrid1TopLeftChanged(s); };
    view.StringGrid1->OnMouseDown = [&view](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        view.StringGrid1MouseDown(s, b, k, x, y);
    };
    view.StringGrid1->OnDblClick = [&view](TObject* s) { view.StringGrid1DblClick(s); };
}

// The related contracts' list of the side panel.
void CreateRelatedGrid(TDrawView& view) {
    view.StringGrid2 = new TStringGrid(&view);
    view.StringGrid2->SetParent(view.Panel1);
    view.StringGrid2->SetColCount(4);
    view.StringGrid2->SetRowCount(41);
    view.StringGrid2->SetDefaultRowHeight(24);
    view.StringGrid2->SetFixedCols(0);
    view.StringGrid2->SetFixedRows(1);
    view.StringGrid2->SetDefaultDrawing(false);
    view.StringGrid2->SetOptions(goRowSelect | goThumbTracking);
    view.StringGrid2->SetScrollBars(ssVertical);
    view.StringGrid2->SetBorderStyle(bsNone);
    view.StringGrid2->SetTabStop(false);
    view.StringGrid2->SetGridLineWidth(0);
    view.StringGrid2->SetVisible(false);
    view.StringGrid2->OnDrawCell = [&view](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        view.StringGrid2DrawCell(s, c, r, rect, st);
    };
    view.StringGrid2->OnSelectCell = [&view](TObject* s, int c, int r, bool& ok) {
        view.StringGrid2SelectCell(s, c, r, ok);
    };
    view.StringGrid2->OnTopLeftChanged = [&view](TObject* s) { view.StringGrid2TopLeftChanged(s); };
    view.StringGrid2->OnMouseDown = [&view](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        view.StringGrid2MouseDown(s, b, k, x, y);
    };
    view.StringGrid2->OnDblClick = [&view](TObject* s) { view.StringGrid2DblClick(s); };
}

// The big-order factor and the price-volume statistics' settings.
void ReadChartSettings(TDrawView& view) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // The stored BigVol counts only while BVEnabled is nonzero; otherwise the factor stays 0.
    // LoadDealSettings applies the same rule, so the two must be changed together.
    view.bigOrderFactor = 0;
    if (settings->GetInt(CFG_DEFUI, "UI", "BVEnabled", 0) != 0)
        view.bigOrderFactor = settings->GetInt(CFG_DEFUI, "UI", "BigVol", 0);
    // Kept to the dialog's ranges: an edited file cannot make the count step back without end.
    const PriceVolumeSettings stored =
        ClampPriceVolumeSettings({settings->GetInt(CFG_DEFUI, "PVStatistic", "VolLimit", 0),
                                  settings->GetInt(CFG_DEFUI, "PVStatistic", "TimeLimit", 0),
                                  settings->GetInt(CFG_DEFUI, "PVStatistic", "TimeParam1", 0),
                                  settings->GetInt(CFG_DEFUI, "PVStatistic", "TimeParam2", 0)});
    view.pvVolumeLimit = stored.volLimit;
    view.pvTimeLimit = stored.timeMode;
    view.pvTimeParam1 = stored.timeParam1;
    view.pvTimeParam2 = stored.timeParam2;
}

}  // namespace

void SetSidePanelMeasure(SidePanelMeasure measure) {
    // The measure is shared by all chart views, and passing null brings back the default one.
    CurrentMeasure = measure ? measure : MeasureWithFont;
}

SIZE MeasureSideText(HDC dc, HFONT font, const char* text) {
    SIZE size = CurrentMeasure(dc, font, text);
    // Painters divide by text heights: a face that reports none still takes one pixel.
    size.cy = std::max<LONG>(size.cy, 1);
    return size;
}

// Rebuilds the four shared fonts from the current scheme. Old handles are deleted first, so a
// handle taken from ChartFont must not be kept across this call. The slots are taken as
// consecutive from kFontPanelTitle on.
void CreateChartFonts() {
    for (HFONT& font : ChartFonts)
        if (font) DeleteObject(font), font = nullptr;
    for (int i = 0; i < 4; ++i) ChartFonts[i] = MakeSchemeFont(FontSlot(kFontPanelTitle + i));
}

HFONT ChartFont(FontSlot slot) {
    if (slot < kFontPanelTitle || slot > kFontTrend) return nullptr;
    // The fonts are made at the first request. Testing one entry is enough to tell, since
    // CreateChartFonts fills all four together.
    if (!ChartFonts[0]) CreateChartFonts();
    return ChartFonts[slot - kFontPanelTitle];
}

int SidePanelWidth(int wd, int wc) {
    // Adds up the panel's columns from the width of a digit and of a Chinese character. With 7 and
    // 12 pixels this is 36 + 63 + 70 + 24 + 35 + 2 = 230. The larger of two needs is taken for a
    // column, so either kind of text fits.
    return std::max(5 * wd, 3 * wc) + std::max(9 * wd, 2 * wc) + 2 * std::max(5 * wd, 2 * wc) + 2 * wc + 5 * wd + 2;
}

// Builds the controls first, then reads the settings, then takes over the initial attributes, and
// only then runs the steps that depend on them. Painting and resizing are left unattached until
// OnViewShown.
TDrawView::TDrawView(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                     EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TChildView(pageOwner, initial, cellData, cellHistory, cellNode) {
    SetColor(clBlack);
    GetFont()->SetName("Tahoma");
    GetFont()->SetHeight(11);

    WatchPage = new TPanel(this);
    WatchPage->SetParent(this);
    WatchPage->SetVisible(false);
    WatchPage->GetFont()->SetName("Arial");
    WatchPage->GetFont()->SetHeight(-12);
    WatchPage->GetFont()->SetColor(clWhite);

    CreatePopupItems(*this);

    PrintDialog1 = new TPrintDialog(this);
    ImageList1 = new TImageList(this);
    ImageList1->SetWidth(10);
    ImageList1->SetHeight(10);

    CreateSidePanel(*this);
    CreateDealGrid(*this);
    CreateSideTabs(*this);
    CreateRelatedGrid(*this);

    Panel1->OnResize = [this](TObject* s) { Panel1Resize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnMouseMove = [this](TObject* s, TShiftState k, int x, int y) { FormMouseMove(s, k, x, y); };

    // Construction proper.
    ReadChartSettings(*this);

    bigOrderRows = static_cast<int*>(GuardedAlloc(kBigOrderCapacity * sizeof(int)));
    // The capacity must tell the truth about the allocation: CollectBigOrders writes rows as long
    // as the count is below it, so a failed allocation has to leave 0.
    bigOrderCapacity = bigOrderRows ? kBigOrderCapacity : 0;

    // Resize and paint wait for the first show, when the panel's pieces are laid out.
    OnResize = nullptr;
    OnPaint = nullptr;
    MsgPage->OnPaint = nullptr;

    Panel1->SetVisible(data && data->infoVisible != 0);
    // The check of N5 stands for whether the panel is wanted. FormResize reads it to bring back a
    // panel that was hidden for lack of room.
    N5->SetChecked(Panel1->GetVisible());
    StringGrid1->SetRowCount(2);
    StringGrid1->SetRow(1);
    StringGrid2->SetRowCount(2);
    StringGrid2->SetRow(1);
    StringGrid2->SetFixedRows(1);

    handCursor = LoadCursorA(nullptr, IDC_HAND);
    chartRect = RECT{0, 0, GetClientWidth(), GetClientHeight()};

    // The list travels as its id; the factory took this view's reference when it made it.
    if (initial) {
        attr = *initial;
        attr.contract.Set(initial->contract.Get());
        // From here on the view answers for the step list's reference; ReleaseChartResources gives
        // it back.
        stepListId = initial->StepListId();
        stepListIndex = initial->StepIndex();
    }
    attr.LoadProperty();
    LoadDetailItemsOf(attr.contract.Get(), attr.detailItems, false);

    // The steps from here on read attr, so they must follow its loading: the marks look up its
    // contract and the alignment tests a bit of its property.
    LoadPositionMarks();
    Panel1->SetAlign((attr.property & kPropertyPanelLeft) ? alLeft : alRight);

    // Must run before SetupSideTabs, which adds the 权 tab only when the related list has entries.
    BuildRelatedList();
    SetupSideTabs(true);
    ApplyStyle();
}

// When FormClose has already run, the release below returns at once, so a view may be destroyed
// with or without having been closed.
TDrawView::~TDrawView() {
    ReleaseChartResources();
    if (quotePanelImage) DeleteObject(quotePanelImage);
}

QuotePanelContext TDrawView::PanelContext() const {
    QuotePanelContext context;
    context.contract = attr.contract.Get();
    context.conversionOn = priceConversionOn;
    context.conversionFactor = conversionFactor;
    context.conversionDecimals = conversionDecimals;
    context.trendAgent = trendAgent;
    return context;
}

bool TDrawView::SidePanelShown() const {
    return Panel1->GetVisible();
}

// Rebuilds the tabs for the view's kind and contract. A tab's index depends on which tabs before
// it were added: for a contract with neither 价 nor 资, 权 has index 1, and with both it has index 3.
// The choice always goes back to the first tab.
void TDrawView::SetupSideTabs(bool offer) {
    priceVolumeOffered = offer ? 1 : 0;
    TStrings* tabs = TabChooser->GetTabs();
    tabs->Clear();
    tabs->Add("笔");
    const STKPTR contract = attr.contract.Get();
    if (attr.kind == ViewKind::Trend && offer) tabs->Add("价");
    // The market is looked up only when the contract has a name table entry, so an empty or
    // unknown contract simply gets fewer tabs.
    const TMarketData* market = GetNameItem(contract) ? GetMarket(contract.market) : nullptr;
    const NAMEITEM* item = GetNameItem(contract);
    if (market && item && (market->IsBondVariety(item->variety) || IsFuturesOptionKind(contract))) tabs->Add("资");
    if (!relatedContracts.empty()) tabs->Add("权");
    TabChooser->SetTabIndex(0);
}

// Detaches the form's own handlers; those of the child controls stay. OnViewShown attaches resize
// and paint again, but not the mouse and key handlers.
void TDrawView::DetachFormEvents() {
    OnResize = nullptr;
    OnPaint = nullptr;
    OnKeyDown = nullptr;
    OnKeyUp = nullptr;
    OnMouseDown = nullptr;
    OnMouseMove = nullptr;
    OnMouseUp = nullptr;
}

// Can run more than once: the drop target and the command box are made only when missing, while
// the handlers are set and the panel is laid out each time.
void TDrawView::OnViewShown() {
    if (!dropTarget) {
        dropTarget = new CDrawViewDropTarget(GetHandle());
        // A successful registration holds its own reference beside the one in dropTarget. On
        // failure the object is released and the pointer cleared, so nothing is revoked later and
        // the next show tries again.
        if (RegisterDragDrop(GetHandle(), dropTarget) != S_OK) {
            dropTarget->Release();
            dropTarget = nullptr;
        }
    }
    if (!drawCmdBox) {
        // Only candlestick views get the period button and the spacer. The counts passed below, 5
        // and 3, must match the lengths of these arrays.
        static const int32_t kKLineButtons[] = {kBoxPeriod, kBoxSpacer, kBoxStepLeft, kBoxStepRight, kBoxInfoPanel};
        static const int32_t kOtherButtons[] = {kBoxStepLeft, kBoxStepRight, kBoxInfoPanel};
        if (attr.kind == ViewKind::KLine)
            drawCmdBox = new TMVCmdBox(this, kKLineButtons, 5);
        else
            drawCmdBox = new TMVCmdBox(this, kOtherButtons, 3);
    }
    drawCmdBox->UpdateColors();
    PlaceCmdBox();
    drawCmdBox->Refresh();
    OnResize = [this](TObject* s) { FormResize(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    MsgPage->OnPaint = [this](TObject* s) { MsgPagePaint(s); };
    Panel1->Realign();
    // Called directly so that the panel's pieces are laid out even when Realign does not change
    // its size.
    Panel1Resize(Panel1);
    StringGrid1->Invalidate();
    StringGrid2->Invalidate();
}

// Puts the box beside a visible panel on the right, otherwise at the window's right edge, leaving
// room for cmdBox if there is one. With boxes 100 and 40 wide, a panel starting at 600 gives x =
// 499; a window 800 wide without such a panel gives 800 - 40 - 100 - 3 = 657.
void TDrawView::PlaceCmdBox() {
    if (!drawCmdBox) return;
    const int y = 1;
    int x;
    if (Panel1->GetVisible() && Panel1->GetAlign() != alLeft)
        x = Panel1->GetLeft() - drawCmdBox->boxWidth - 1;
    else
        x = GetClientWidth() - (cmdBox ? cmdBox->boxWidth : 0) - drawCmdBox->boxWidth - 3;
    drawCmdBox->MoveTo(x, y);
}

void TDrawView::ApplyStyle() {
    // The fonts come first: the measurements below use them, and the panel width follows from
    // those measurements.
    CreateChartFonts();
    HDC dc = GetDC(GetHandle());
    const int wd = MeasureSideText(dc, ChartFont(kFontPanelValue), "0").cx;
    // One Chinese character serves as the sample for the width of all label characters, as the
    // digit 0 does for the values.
    const int wc = MeasureSideText(dc, ChartFont(kFontPanelLabel), "芝").cx;
    ReleaseDC(GetHandle(), dc);
    const TColor background = SchemeColor(kColorBackground);
    SetColor(background);
    Panel1->SetWidth(SidePanelWidth(wd, wc));
    // The panel's own pieces follow its new width at once, hidden or not.
    Panel1->Realign();
    Panel1->SetColor(background);
    StringGrid1->SetColor(background);
    FillDealGrid(true);
    StringGrid1->Invalidate();
    StringGrid2->Invalidate();
    LayoutRelatedGrid();
    PaintQuotePanel();
    PriceVolume->Invalidate();
    TabChooser->Invalidate();
    for (TMVCmdBox* box : {drawCmdBox, cmdBox}) {
        // Either box can be missing; the constructor calls this method before OnViewShown has made
        // drawCmdBox.
        if (!box) continue;
        box->UpdateColors();
        box->Refresh();
    }
}

void TDrawView::FormResize(TObject*) {
    // A chart rectangle taken from chartRectPointer is left alone here; DrawCrosshair refreshes
    // it.
    if (!chartRectFromPointer) chartRect = RECT{0, 0, GetClientWidth(), GetClientHeight()};
    const int width = GetClientWidth();
    // The panel must leave more than 100 pixels for the chart: one 230 wide appears from a window
    // width of 331 and is hidden at 330 or less. Hiding leaves the check of N5 set, so the panel
    // returns once there is room.
    if (N5->GetChecked() && !Panel1->GetVisible() && Panel1->GetWidth() + 100 < width) {
        Panel1->SetVisible(true);
        Panel1->Realign();
    } else if (Panel1->GetWidth() + 100 >= width && Panel1->GetVisible())
        Panel1->SetVisible(false);
    PriceVolume->SetHeight(Panel1->GetHeight() - TabChooser->GetHeight());
    PlaceCmdBox();
    // A panel lower than the quote panel's height has the quote panel painted again at once,
    // without waiting for a paint message.
    if (Panel1->GetHeight() < quotePanelHeight) MsgPagePaint(MsgPage);
}

// The check is switched first and the panel follows it. The command box is placed after that,
// because its position depends on whether the panel is visible. The ToggleInfoWindow command comes
// through here as well, so menu and command stay in step.
void TDrawView::N5Click(TObject*) {
    N5->SetChecked(!N5->GetChecked());
    Panel1->SetVisible(N5->GetChecked());
    PlaceCmdBox();
    OnInfoPanelToggled();
    Invalidate();
}

void TDrawView::FormPaint(TObject*) {
    EraseCrosshair(0);
}

void TDrawView::Panel1Click(TObject*) {
    Activate();
}

// Marks the request as handled and opens the menu at the given point, which WndProc passes in
// screen coordinates.
void TDrawView::FormContextPopup(TObject*, TPoint mouse, bool& handled) {
    handled = true;
    PopupMenuAt(mouse.x, mouse.y);
}

void TDrawView::PopupMenuAt(int x, int y) {
    PopupMenu1->Popup(x, y);
}

// Cases that break still reach the base class; those that return are finished here with a result
// of 0. A new case has to choose one or the other on purpose.
void TDrawView::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_SIZE:
            // Until the crosshair is armed again, FormMouseMove only records the pointer and draws
            // no lines.
            crosshairArmed = false;
            PostMessageA(GetHandle(), WM_PAINT, 0, 0);
            break;
        case WM_PAINT:
            // With a crosshair on screen, the whole client area is marked for painting instead of
            // the damaged part alone, because XOR lines vanish on a second pass only where the
            // pixels still hold the first.
            if (crosshairShown) InvalidateRect(GetHandle(), nullptr, TRUE);
            break;
        case WM_NCPAINT:
        case WM_NCMOUSEMOVE:
            // Once the pointer moves over the window's border or caption, or the border is
            // repainted, the crosshair is taken off, since the client area gets no mouse moves to
            // update it.
            EraseCrosshair(0);
            break;
        case WM_CONTEXTMENU: {
            bool handled = false;
            // The casts keep the sign: screen coordinates are negative on a monitor to the left of
            // or above the main one, and LOWORD alone would turn -10 into 65526.
            POINT p{static_cast<int16_t>(LOWORD(message.LParam)), static_cast<int16_t>(HIWORD(message.LParam))};
            // A value of -1 means that the menu was asked for from the keyboard and no position
            // came with the message, so the cursor's place is used.
            if (message.LParam == -1) GetCursorPos(&p);
            FormContextPopup(this, TPoint(p.x, p.y), handled);
            message.Result = 0;
            return;
        }
        case WM_CHART_PANEL_RESIZED:
            // A hidden panel or a grid without height has no rows to scroll to. In browse mode the
            // deal list keeps its place instead of jumping to the newest deal.
            if (Panel1->GetVisible() && StringGrid1->GetHeight() >= 1) {
                if (!browseMode) ScrollDealsToNewest();
                if (StringGrid2->GetRowCount() > 1) RescrollRelatedGrid();
            }
            message.Result = 0;
            return;
        case WM_DROP_STOCK:
            ReceiveDrop(static_cast<uint32_t>(message.WParam));
            message.Result = 0;
            return;
        default:
            break;
    }
    TChildView::WndProc(message);
}

// The message carries only a number; the market folder and the code are fetched with it. If the
// handover, the market or the code is not found, the view keeps its contract. Otherwise the change
// goes out as a ShowContract command, which this class's own ViewCommand merely answers with 1.
void TDrawView::ReceiveDrop(uint32_t number) {
    Activate();
    std::string folder, code;
    if (!ReadDropHandover(number, folder, code)) return;
    TMarketData* market = FindMarketByName(folder.c_str());
    NAMEITEM* item = market ? market->FindByCode(code.c_str()) : nullptr;
    if (!item) return;
    STKPTR contract(item->market, item->variety, item->ownIndex);
    ViewCommand(ViewCommand::ShowContract, contract, BlockFindByInstrument(contract), 0);
}

// Only QuoteChanged gets past the switch; the other codes are carried out or just acknowledged
// there. The rest of the method decides which parts of the side panel a quote touches: the option
// box, the related list and the quote panel.
int32_t TDrawView::ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        case ViewCommand::QuoteChanged:
            break;
        case ViewCommand::ReloadData:
            ReloadData();
            return 1;
        case ViewCommand::ShowSubPage:
            ShowSubPage(uint8_t(a));
            return 1;
        case ViewCommand::ToggleInfoWindow:
            N5Click(N5);
            return 1;
        case ViewCommand::AddToUserBlock:
            AddCurrentStockToBlock(a);
            return 1;
        default:
            return 1;
    }
    const STKPTR own = attr.contract.Get();
    // Market and index are enough to identify the contract; the variety is not compared.
    const bool same = contract.market == own.market && contract.index == own.index;
    OptionsCalculator* options = Options();
    bool toRelated = false;
    if (options && options->IsOption(contract) && same && (b & 0x10000)) {
        PaintBox1Paint(PaintBox1);
        toRelated = true;
    }
    // A quote that has already painted PaintBox1 as the view's own option skips this test, so one
    // command paints the box at most once.
    if (!toRelated && options && options->IsUnderlying(contract) && (b & 1)) {
        const NAMEITEM* underlying = options->GetUnderlyingNameItem(own);
        if (underlying && underlying->market == contract.market && underlying->ownIndex == contract.index)
            PaintBox1Paint(PaintBox1);
    }
    if (StringGrid2->GetVisible()) {
        // The list is sorted again before the search, whichever contract the quote belongs to.
        ResortRelatedList();
        for (const STKPTR& related : relatedContracts) {
            if (related.ToInt() == contract.ToInt() && (b & 0x801) != 0) {
                // One invalidation covers the whole grid, so the search can stop at the first
                // match.
                StringGrid2->Invalidate();
                break;
            }
        }
    }
    // Every quote of the view's own contract reaches the quote panel, book changes included; the panel paints at the
    // next frame however many quotes arrive before it.
    if (same) MsgPage->Invalidate();
    return 1;
}

// Adds the related contracts and the underlying of the view's contract to the caller's list. A
// null list, or one that already has 256 entries on entry, is left as it is.
void TDrawView::CollectStocks(EArray<STKMS>* list) {
    if (!list || list->GetCount() >= 256) return;
    ChartServices* services = GetChartServices();
    auto append = [&](const STKPTR& p) {
        const STKMS entry(p);
        // Searches what other views may have put in the list as well, so a contract shared by
        // several views is entered once.
        for (int i = list->GetCount() - 1; i >= 0; --i)
            if (list->GetAt(i) == entry) return;
        list->Add(entry);
    };
    // Contracts without market rights are left out. When no services are registered there is
    // nobody to ask, and all of them pass.
    for (const STKPTR& related : relatedContracts)
        if (!services || services->HasMarketRight(related.market, related.variety)) append(related);
    OptionsCalculator* options = Options();
    const NAMEITEM* underlying = options ? options->GetUnderlyingNameItem(attr.contract.Get()) : nullptr;
    if (underlying) {
        const STKPTR p(underlying->market, underlying->variety, underlying->ownIndex);
        if (!services || services->HasMarketRight(p.market, p.variety)) append(p);
    }
}

namespace {

// Finds the newest quote board record by walking back from the end. The result points into the
// array itself, so writing through it changes the history, and it must not be kept once the array
// changes.
VIEW_ATTR_15* LastBoardRecord(EArray<VIEW_ATTR_15>* records) {
    if (!records) return nullptr;
    for (int i = records->GetCount() - 1; i >= 0; --i)
        if (records->GetItems()[i].kind == ViewKind::QuoteBoard) return &records->GetItems()[i];
    return nullptr;
}

}  // namespace

// Turns the board's block ids into names, because AfterMarketReload looks the blocks up by name
// and takes whatever ids they have then. Without a quote board record in the history there is
// nothing to keep.
void TDrawView::BeforeMarketReload() {
    VIEW_ATTR_15* board = LastBoardRecord(history);
    if (!board) return;
    keptBlockNames.clear();
    // The stored count is not relied on: the clamp keeps the loop inside the blockIds array.
    const int count = std::clamp(board->blockCount, 0, kMaxTabBlocks);
    for (int i = 0; i < count; ++i) {
        const BlockRecord* block = BlockFindById(static_cast<int16_t>(board->blockIds[i]));
        if (!block) continue;
        // The length is bounded because a name may fill its array without a terminating zero.
        keptBlockNames.emplace_back(block->name, strnlen(block->name, sizeof block->name));
        if (board->blockIds[i] == board->blockShown) keptCurrentBlockName = keptBlockNames.back();
    }
}

// Writes the new ids to the board record, to the view's attributes and, if present, to the cell
// data; the three must agree. Blocks that are gone close the gap: with names A, B, C and B
// missing, A and C take places 0 and 1 and the count becomes 2.
void TDrawView::AfterMarketReload() {
    VIEW_ATTR_15* board = LastBoardRecord(history);
    if (!board) return;
    int j = 0;
    for (const std::string& name : keptBlockNames) {
        if (j >= kMaxTabBlocks) break;
        const BlockRecord* block = BlockFindByName(name.c_str());
        // The name found is compared again, so that only an equal one is accepted, within the size
        // of the record's field.
        if (!block || strncmp(block->name, name.c_str(), sizeof block->name) != 0) continue;
        const uint16_t id = static_cast<uint16_t>(block->blockId);
        board->blockIds[j] = id;
        attr.blockIds[j] = id;
        if (data) data->blockIds[j] = id;
        if (name == keptCurrentBlockName) {
            board->blockShown = id;
            attr.blockShown = id;
            if (data) data->blockShown = id;
        }
        ++j;
    }
    // When none of the names is found, the previous ids and count stay untouched.
    if (j >= 1) {
        board->blockCount = j;
        attr.blockCount = j;
        if (data) data->blockCount = j;
    }
}

// Draws in XOR mode, where a second pass over the same pixels restores them; drawing and erasing
// are therefore the same operation. With keepOld false, the lines at crosshairPos are removed
// before the new ones are drawn.
void TDrawView::DrawCrosshair(int, int x, int y, bool keepOld) {
    HDC dc = GetDC(GetHandle());
    {
        // The inner block ends the pen's life before the device context is released.
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorCrosshair));
        const int oldMode = SetROP2(dc, R2_XORPEN);
        auto draw = [&](int cx, int cy) {
            MoveToEx(dc, chartRect.left, cy, nullptr);
            LineTo(dc, chartRect.right, cy);
            MoveToEx(dc, cx, chartRect.top, nullptr);
            LineTo(dc, cx, chartRect.bottom);
        };
        auto inside = [&](int px, int py) {
            return px >= chartRect.left && px <= chartRect.right && py >= chartRect.top && py <= chartRect.bottom;
        };
        // Must come before chartRect is refreshed: the old lines cancel only if they are retraced
        // at the length they were drawn with.
        if (!keepOld && inside(crosshairPos.x, crosshairPos.y)) draw(crosshairPos.x, crosshairPos.y);
        if (chartRectFromPointer && chartRectPointer) chartRect = *chartRectPointer;
        if (inside(x, y)) draw(x, y);
        // Stored even when the point lies outside the chart and nothing was drawn; the inside test
        // then skips the removal next time as well.
        crosshairPos = POINT{x, y};
        SetROP2(dc, oldMode);
    }
    ReleaseDC(GetHandle(), dc);
}

void TDrawView::FormMouseMove(TObject*, TShiftState, int x, int y) {
    // Recorded even while the crosshair is off, since EraseCrosshair takes its position from here.
    cursorPos = POINT{x, y};
    if (!crosshairEnabled || !crosshairArmed) return;
    // Windows can send mouse moves without any movement; redrawing the same lines would only make
    // them flicker.
    if (x == crosshairPos.x && y == crosshairPos.y) return;
    if (crosshairShown) {
        DrawCrosshair(0, x, y, false);
    } else {
        // No lines are on screen yet, so the old position must not be drawn: in XOR mode that
        // would leave a stray cross instead of removing one.
        DrawCrosshair(0, x, y, true);
        crosshairShown = true;
    }
}

void TDrawView::EraseCrosshair(int) {
    if (!crosshairShown) return;
    // Passing keepOld as true leaves a single XOR pass at the last recorded pointer position,
    // which takes away the lines drawn there.
    DrawCrosshair(0, cursorPos.x, cursorPos.y, true);
    crosshairShown = false;
}

// Confines the cursor to a rectangle given in the control's client coordinates. A null control or
// rectangle lifts the limit. ClipCursor acts on the whole system, so whoever sets a limit has to
// lift it again.
void ClipCursorToControlRect(TControl* control, const RECT* rect) {
    if (!control || !rect) {
        ClipCursor(nullptr);
        return;
    }
    // ClipCursor expects screen coordinates, so both corners are converted.
    const TPoint a = control->ClientToScreen(TPoint(rect->left, rect->top));
    const TPoint b = control->ClientToScreen(TPoint(rect->right, rect->bottom));
    RECT screen{a.x, a.y, b.x, b.y};
    ClipCursor(&screen);
}

void ClipCursorToControl(TControl* control, int left, int top, int right, int bottom) {
    RECT rect{left, top, right, bottom};
    ClipCursorToControlRect(control, &rect);
}

void TDrawView::LoadDealSettings() {
    LoadPositionMarks();
    // The factor and unit texts are reset first, so that a contract without an entry does not go
    // on with those of the contract shown before.
    conversionFactor = 1.0;
    memset(firstUnit, 0, sizeof firstUnit);
    memset(secondUnit, 0, sizeof secondUnit);
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    // A conversion is looked up only for contracts of foreign futures markets, by the contract's
    // code.
    if (item && MarketKindOf(contract) == kMarketForeignFutures) {
        const PriceConversion entry = ReadPriceConversion(item->code);
        if (entry.found) {
            conversionFactor = entry.factor;
            conversionDecimals = entry.decimals;
            memcpy(firstUnit, entry.firstUnit, sizeof firstUnit);
            memcpy(secondUnit, entry.secondUnit, sizeof secondUnit);
        }
    }
    ConfigureMgr* settings = ConfigureMgr::Instance();
    bigOrderFactor = 0;
    if (settings->GetInt(CFG_DEFUI, "UI", "BVEnabled", 0) != 0)
        bigOrderFactor = settings->GetInt(CFG_DEFUI, "UI", "BigVol", 0);
}

// The marks are cleared before the checks, so each early return leaves the view without marks
// rather than with those of another contract.
void TDrawView::LoadPositionMarks() {
    memset(positionMarks, 0, sizeof positionMarks);
    memset(orderMarks, 0, sizeof orderMarks);
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!market || !market->IsTradableVariety(item->variety) || !market->extraCodes) return;
    char tradeCode[22] = {};
    // At most 21 characters go into 22 zeroed bytes, so the code is terminated even when the
    // source fills its field.
    memcpy(tradeCode, market->extraCodes[contract.index], 21);
    if (!tradeCode[0]) return;
    char secondCode[22] = {};
    // In these two markets a six-character code also gets a form without its third character:
    // AB1234 gives AB234. In other cases the second code stays empty.
    if ((market->marketId == kMarketIdShortYearCodes || market->marketId == kMarketIdShortYearCodesPair) &&
        strlen(tradeCode) == 6) {
        secondCode[0] = tradeCode[0];
        secondCode[1] = tradeCode[1];
        memcpy(secondCode + 2, tradeCode + 3, 3);
    }
    // The rooms of 4 limit how many positions and orders the service may fill in. Without
    // registered services both arrays stay zero.
    if (ChartServices* services = GetChartServices())
        services->GetContractPositionsAndOrders("", tradeCode, secondCode, positionMarks, 4, orderMarks, 4, contract);
}

// Gives back what the view holds outside its own controls. FormClose and the destructor both call
// it, and closed_ makes the second call do nothing, so no reference is released twice.
void TDrawView::ReleaseChartResources() {
    if (closed_) return;
    closed_ = true;
    if (dropTarget) {
        // Asking for the handle could create a new window when none exists, so HandleAllocated is
        // tested first.
        if (HandleAllocated()) RevokeDragDrop(GetHandle());
        dropTarget->Release();
        dropTarget = nullptr;
    }
    if (stepListId) ReleaseStepList(stepListId);
    stepListId = 0;
    stepListIndex = 0;
    // The attributes carry the list's id as well; clearing it keeps the released id from being
    // used through them.
    attr.SetStepList(0, 0);
    for (int* agent : {&trendAgent, &recentDealsAgent, &dealsAgent}) {
        // An agent of -1 was never requested or has been given back. The window handle identifies
        // the requester, so the release has to happen while the window still exists.
        if (*agent != -1 && HandleAllocated()) DataAgentRelease(*agent, reinterpret_cast<intptr_t>(GetHandle()), 0);
        *agent = -1;
    }
    bigOrderCapacity = 0;
    if (bigOrderRows) GuardedFree(bigOrderRows);
    // Together with the zero capacity above, this leaves no freed row within reach of a later use.
    bigOrderRows = nullptr;
    delete drawCmdBox;
    drawCmdBox = nullptr;
    priceConversionOn = false;
}

void TDrawView::FormClose(TObject* sender, TCloseAction& action) {
    // The drop target goes before the base class starts closing, so no further drop reaches the
    // view. Clearing the pointer makes ReleaseChartResources pass over it.
    if (dropTarget && HandleAllocated()) {
        RevokeDragDrop(GetHandle());
        dropTarget->Release();
        dropTarget = nullptr;
    }
    TChildView::FormClose(sender, action);
    ReleaseChartResources();
    // Set last so that it holds whatever the base class has chosen: a closed chart view is freed,
    // not hidden.
    action = caFree;
}
