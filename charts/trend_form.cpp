// The trend chart view: construction and registration, the first show, the window procedure, the view commands,
// resizing, the pane count, the switch between minute trend and tick chart, sub-pages, popup and close.
#include "charts/trend_form.h"

#include <algorithm>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/menu_item.h"
#include "controls/owner_draw_panel.h"
#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/detail_kind.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/contract_step_list.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Passes everything but the unnamed byte to the constructor. The attribute record may be null, in
// which case the constructor builds and loads its own attributes.
TMultiViewChild* MakeTrendForm(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                               EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new TRendForm(page, a, d, h, n);
}

// Only market and index decide identity here; other fields of the key, such as variety, are not
// compared.
bool SameContract(const STKPTR& a, const STKPTR& b) {
    return a.market == b.market && a.index == b.index;
}

}  // namespace

void RegisterTrendChart() {
    RegisterViewClass(ViewKind::Trend, MakeTrendForm);
}

// The child controls are built first, then the stored state from attr and data is applied to them,
// then the colours. FormCreate runs last and takes the form's events off again, so input and paint
// handlers arrive only with OnViewShown.
TRendForm::TRendForm(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                     EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TDrawView(pageOwner, initial, cellData, cellHistory, cellNode) {
    // The comma puts both calls under the condition: without an initial record the attributes are
    // set up for the trend kind and then the stored property is loaded. A record given by the
    // caller is kept as it is.
    if (!initial) InitViewAttr(ViewKind::Trend, attr), attr.LoadProperty();

    // These three come before ApplyPaneCount and ApplyStyle, which check menu items and colour the
    // panels and grids without testing them for null.
    CreateChartPages();
    CreateCursorBoxLabels();
    CreatePopupItems();

    Timer1 = new TTimer(this);
    // Milliseconds, so four ticks a second. Live pushes set RepaintPending and are gathered by
    // this timer's repaint.
    Timer1->SetInterval(250);
    Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });

    // Construction proper.
    Busy = 0;
    MultiTrend.SetOwner(this);
    memset(StockCode, 0, sizeof StockCode);
    CursorIndex = 0;
    // CursorIndex picks from this table: 0 arrow, 1 vertical sizing, 2 horizontal sizing, 3 hand.
    // These are shared system cursors, so nothing destroys them.
    Cursors[0] = LoadCursorA(nullptr, IDC_ARROW);
    Cursors[1] = LoadCursorA(nullptr, IDC_SIZENS);
    Cursors[2] = LoadCursorA(nullptr, IDC_SIZEWE);
    Cursors[3] = LoadCursorA(nullptr, IDC_HAND);
    WatchPage->GetFont()->SetColor(SchemeColor(kColorPanelText));
    WatchPage->SetWidth(kCursorBoxWidth);

    // Without a cell record the view opens with two panes.
    ApplyPaneCount(data ? data->trendPanes : 2);

    // An index contract has just the plain minute trend. Clearing the bits before the next two
    // tests keeps a stored tick chart or deal page from being restored for it.
    if (IsIndexContract()) attr.modeBits = 0;
    // A stored tick chart is not entered during construction. Its bit is exchanged for a marker
    // that OnViewShown turns into a posted message, so until then the view counts as a minute
    // trend.
    if (attr.modeBits & kTrendTickChart) attr.modeBits = (attr.modeBits & ~kTrendTickChart) | kTrendTickAtFirstShow;
    if (attr.modeBits & kTrendDealPage) {
        Panel2->SetVisible(true);
        // In the VCL, SetFocus on a control that is hidden or disabled raises an exception, hence
        // the CanFocus test here and in ShowSubPage.
        if (OwnerDrawPanel1->CanFocus()) OwnerDrawPanel1->SetFocus();
    }
    // The property bit is a negative one: when it is set, the average is hidden.
    Tick.showAverage = (attr.property & kPropertyNoTickAverage) ? 0 : 1;

    ApplyStyle();
    OwnerDrawPanel1->SetColor(SchemeColor(kColorBackground));
    DrawGrid2->SetColor(SchemeColor(kColorBackground));
    DrawGrid3->SetColor(SchemeColor(kColorBackground));
    DrawGrid2->SetFixedColor(SchemeColor(kColorTitleRow));
    DrawGrid3->SetFixedColor(SchemeColor(kColorTitleRow));
    UpdateHotkeyCaptions();
    // Has to stay last: it detaches the form's events after everything above has run.
    FormCreate(this);
}

// The deal page and the price-volume page cover the chart area when shown.
void TRendForm::CreateChartPages() {
    // The constructor argument makes the form the owner, which frees the control with itself;
    // SetParent decides where the control appears. The two differ for the nested title panels and
    // grids.
    Panel2 = new TPanel(this);
    Panel2->SetParent(this);
    Panel2->SetVisible(false);
    Panel2->SetBevelOuter(bvNone);
    Panel5 = new TPanel(this);
    Panel5->SetParent(Panel2);
    Panel5->SetAlign(alTop);
    Panel5->SetHeight(18);
    Panel5->SetBevelOuter(bvNone);
    Panel5->SetAlignment(taLeftJustify);
    Panel5->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        Panel5MouseDown(s, b, k, x, y);
    };
    OwnerDrawPanel1 = new TOwnerDrawPanel(this);
    OwnerDrawPanel1->SetParent(Panel2);
    OwnerDrawPanel1->SetAlign(alClient);
    OwnerDrawPanel1->SetBevelOuter(bvNone);
    OwnerDrawPanel1->Tag = -1;
    // A click in the deal list gives the chart its keys back (PageUp, PageDown, Esc), as one on the chart does.
    OwnerDrawPanel1->OnLButtonDown = [this](TObject*, int, int) {
        Activate();
        FocusView();
    };

    // The price-volume page stacks a title at the top and DrawGrid3 at the bottom, and DrawGrid2
    // fills what remains.
    Panel3 = new TPanel(this);
    Panel3->SetParent(this);
    Panel3->SetVisible(false);
    Panel3->SetBevelOuter(bvNone);
    Panel4 = new TPanel(this);
    Panel4->SetParent(Panel3);
    Panel4->SetAlign(alTop);
    Panel4->SetHeight(18);
    Panel4->SetBevelOuter(bvNone);
    Panel4->SetAlignment(taLeftJustify);
    // The pages' titles are Chinese: the chart's 11-pixel Tahoma draws it as broken fragments.
    for (TPanel* title : {Panel4, Panel5}) {
        title->GetFont()->SetName("宋体");
        title->GetFont()->SetHeight(-12);
    }
    DrawGrid3 = new TDrawGrid(this);
    DrawGrid3->SetParent(Panel3);
    DrawGrid3->SetAlign(alBottom);
    DrawGrid3->SetRowCount(8);
    // With default drawing off the grid does not paint its own cells; that is left to the handlers
    // AttachPagePainters attaches at the end.
    DrawGrid3->SetDefaultDrawing(false);
    DrawGrid3->SetBorderStyle(bsNone);
    DrawGrid2 = new TDrawGrid(this);
    DrawGrid2->SetParent(Panel3);
    DrawGrid2->SetAlign(alClient);
    DrawGrid2->SetRowCount(8);
    DrawGrid2->SetDefaultDrawing(false);
    DrawGrid2->SetBorderStyle(bsNone);
    DrawGrid2->SetOptions(goRowSelect);
    AttachPagePainters();
}

// The cursor box's labels: captions on the left, values on the right.
void TRendForm::CreateCursorBoxLabels() {
    auto label = [this](const char* text, int left, int top) {
        auto* l = new TLabel(this);
        l->SetParent(WatchPage);
        l->SetAutoSize(true);
        l->SetTransparent(true);
        l->SetLeft(left);
        l->SetTop(top);
        l->SetText(text);
        return l;
    };
    // Every label sits at left 3, with a value 13 pixels below its caption and the next caption 16
    // below that: 45, 58, 74, 87 and so on. The first group has two value lines, at 16 and 29,
    // which is why the second starts at 45.
    Label1 = label("时间", 3, 3), Label6 = label("99999999", 3, 16), Label13 = label("99999999", 3, 29);
    Label2 = label("价位", 3, 45), Label7 = label("1234.56", 3, 58);
    Label3 = label("涨跌", 3, 74), Label8 = label("+2.38", 3, 87);
    Label16 = label("幅度", 3, 103), Label17 = label("+10.00%", 3, 116);
    Label4 = label("成交", 3, 132), Label9 = label("123456", 3, 145);
    Label5 = label("均价", 3, 161), Label10 = label("1234.00", 3, 174);
    Label11 = label("额/仓", 3, 190), Label12 = label("9999999", 3, 203);
    // The left edge is provisional: LayoutChartRect moves the box to one pixel inside the chart
    // whenever the layout is computed. Top and height stay as set here.
    WatchPage->SetBounds(1, kTrendTitleBand, kCursorBoxWidth, 220);
    WatchPage->SetBevelOuter(bvNone);
    WatchPage->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        WatchPageMouseDown(s, b, k, x, y);
    };
}

// The trend view's own popup items, and the shared ones it takes over.
void TRendForm::CreatePopupItems() {
    auto item = [this](TMenuItem* parent, const char* caption, std::function<void(TObject*)> click, int tag = 0) {
        return AddMenuItem(this, parent, caption, tag, std::move(click));
    };
    TMenuItem* root = PopupMenu1->GetItems();
    H1 = new TMenuItem(this);
    H1->SetCaption("历史回忆(&H)");
    // N6 is looked up again for each insertion because every new item pushes it down by one.
    // Inserting in front of it each time keeps the order of the calls: H1, N13, N14, N15, then N6.
    root->Insert(root->IndexOf(N6), H1);
    // One handler serves the whole submenu and the item's tag tells the choices apart: 0 is the
    // current day, 1 to 9 are the recent days, 10 is the date choice. The tag is one less than the
    // days in the caption, so tag 1 stands for two days.
    auto recall = [this](TObject* s) { HistoryRecall(s); };
    C1 = item(H1, "当日走势(&1)", recall, 0);
    static const char* const kRecent[9] = {"最近2日(&2)", "最近3日(&3)", "最近4日(&4)", "最近5日(&5)", "最近6日(&6)",
                                           "最近7日(&7)", "最近8日(&8)", "最近9日(&9)", "最近10日(&0)"};
    for (int i = 0; i < 9; ++i) RecentDays[i] = item(H1, kRecent[i], recall, i + 1);
    D1 = item(H1, "选择日期(&D)", recall, 10);
    N13 = new TMenuItem(this);
    N13->SetCaption("商品叠加      Ctrl+O");
    N13->OnClick = [this](TObject* s) { N13Click(s); };
    root->Insert(root->IndexOf(N6), N13);
    N14 = new TMenuItem(this);
    N14->SetCaption("-");
    root->Insert(root->IndexOf(N6), N14);
    N15 = new TMenuItem(this);
    N15->SetCaption("删除叠加商品(&D)");
    N15->OnClick = [this](TObject* s) { N15Click(s); };
    root->Insert(root->IndexOf(N6), N15);
    // N7Click reads these tags: 1 means one pane, anything else two.
    N7->Tag = 1, N8->Tag = 2;
    N7->OnClick = [this](TObject* s) { N7Click(s); };
    N8->OnClick = [this](TObject* s) { N7Click(s); };
    N9->SetVisible(false), N10->SetVisible(false);
    Nanaly->SetVisible(false);
    prt->SetVisible(true);
    // N16Click reads these tags: 0 goes to the tick chart, any other value to the minute trend.
    Tickfm->Tag = 0, Minfm->Tag = 1;
    Tickfm->OnClick = [this](TObject* s) { N16Click(s); };
    Minfm->OnClick = [this](TObject* s) { N16Click(s); };
    N5->OnClick = [this](TObject* s) { N5Click(s); };
    NProperty->OnClick = [this](TObject* s) { NPropertyClick(s); };
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

// Stops the timer before anything is released. FormClose may already have released the same
// things; each release also clears its pointer, so this pass then finds nothing left to free.
TRendForm::~TRendForm() {
    Timer1->SetEnabled(false);
    ReleaseOverlays();
    if (BackBuffer) DeleteObject(BackBuffer), BackBuffer = nullptr;
    for (HBITMAP& b : boxBitmaps)
        if (b) DeleteObject(b), b = nullptr;
}

// Writes the view's settings back to the cell record. The constructor reads trendPanes from such a
// record, so a view built on it later opens with the same number of panes.
void TRendForm::CaptureViewState() {
    if (!data) return;
    data->trendPanes = paneCount;
    data->infoVisible = Panel1 && Panel1->GetVisible() ? 1 : 0;
    data->property = attr.property;
}

// Turns a stored count into one or two panes and sets the ratios and menu marks to match. 0, 2, 3
// and 4 give two panes, 1 gives one. Any other count also gives one pane but returns false.
bool TRendForm::ApplyPaneCount(int count) {
    if (count == 0) count = 2;
    // A candlestick chart's three or four panes open here as two.
    if (count == 3 || count == 4) count = 2;
    paneCount = count == 2 ? 2 : 1;
    if (count == 2) {
        // With two panes the upper one takes 70 percent of the height. The minute trend, the
        // price-volume chart and the tick chart each hold their own ratio, so all of them are
        // told.
        PaneRatio[0] = 0.7, PaneRatio[1] = 0.3;
        N8->SetChecked(true);
        N7->SetChecked(false);
        MultiTrend.SetPaneRatio(0.7f);
        SetPriceVolumeRatio(0.7f);
        Tick.paneRatio = 0.7f;
    } else {
        PaneRatio[0] = 1.0, PaneRatio[1] = 0.0;
        N7->SetChecked(true);
        N8->SetChecked(false);
        if (count == 1) {
            MultiTrend.SetPaneRatio(1.0f);
            SetPriceVolumeRatio(1.0f);
            Tick.paneRatio = 1.0f;
        }
    }
    // Stores the count after conversion, so a 3 or 4 left by another chart becomes 2 in the cell
    // record.
    if (data) data->trendPanes = paneCount;
    return count == 1 || count == 2;
}

// Keeps this view's own copy and passes the value on. The qualified call is needed: an unqualified
// one would call this method again without end.
void TRendForm::SetPriceVolumeRatio(float ratio) {
    priceVolumeRatio = ratio;
    // The side panel's price-volume page draws against the same pane.
    TDrawView::SetPriceVolumeRatio(ratio);
}

// A contract with no name item or no market yet counts as not being an index, so callers that bar
// index contracts let it through.
bool TRendForm::IsIndexContract() const {
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    return market && market->IsIndexVariety(item->variety);
}

// OnViewShown is the counterpart: it puts the handlers back and sets inputAttached.
void TRendForm::FormCreate(TObject*) {
    // Nothing reaches the view before its first show, a double click included.
    DetachFormEvents();
    OnDblClick = nullptr;
    inputAttached = false;
}

// The order matters: the paint handler, then the data, then the first layout and picture, and only
// then the keys and the pointer, whose handlers read that layout.
void TRendForm::OnViewShown() {
    TDrawView::OnViewShown();
    OnPaint = [this](TObject* s) { FormPaint(s); };
    Update();
    SubscribeData(0);
    // ApplyStyle tests this handler to decide whether to lay out again. The explicit call that
    // follows gives the first layout without waiting for a size change.
    OnResize = [this](TObject* s) { FormResize(s); };
    FormResize(this);
    // The first picture before the pointer's readouts are attached; the resize's layout comes with it. A contract
    // whose code table comes in after the page (a start) is painted by the reload, but the keys and the pointer are
    // attached now: nothing attaches them later.
    if (MeasureAxisText()) {
        Invalidate(TrendDirty::Ticks);
        RenderNow();
        PaintQuotePanel();
        PriceVolume->Invalidate();
    }
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyUp(s, k, sh); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };
    inputAttached = true;
    // The marker is cleared before the message goes out, so showing the view again does not ask
    // twice. Posting lets this first show finish before the page handles the switch.
    if (attr.modeBits & kTrendTickAtFirstShow) {
        attr.modeBits &= ~kTrendTickAtFirstShow;
        PostMessageA(PageWindow(), WM_CELL_SHOW_TICK, 0, reinterpret_cast<LPARAM>(this));
    }
}

// A case that returns has dealt with the message completely; one that breaks also hands it to
// TDrawView.
void TRendForm::WndProc(TMessage& message) {
    // The pointer reads the last layout (the points' places, the tick window), so a change noted for the queue's
    // turn is painted first.
    const bool pointer = (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) ||
                         message.Msg == WM_MOUSEHOVER || message.Msg == WM_MOUSELEAVE || message.Msg == WM_CONTEXTMENU;
    if (pointer && render.due) RenderNow();
    switch (message.Msg) {
        case WM_CHART_RENDER:
            render.Arrived();
            RenderNow();
            message.Result = 0;
            return;
        case WM_DATA_AGENT: {
            // WParam carries either one of the two agent codes or, for any other value, the
            // percentage loaded so far. LParam names the request it belongs to.
            const int code = static_cast<int>(message.WParam);
            const int agent = static_cast<int>(message.LParam);
            if (code == kAgentUpdated || code == kAgentLoaded) {
                LoadPercent = 100;
                // A dealsAgent of -1 means the view has made no deal request of its own; until it
                // does, the recent deals' agent feeds the list.
                if (agent == dealsAgent || (dealsAgent == -1 && agent == recentDealsAgent)) {
                    StringGrid1->Invalidate();
                    FillDealGrid(code == kAgentLoaded);
                    PriceVolume->Invalidate();
                }
                // -1 drops the tick window's starting record so that it is placed afresh; a new
                // contract and a resize that follows the newest record do the same.
                if (code == kAgentLoaded) Tick.windowStart = -1;
                // The deals and the quote panel paint at the next frame, not once per record.
                if (agent == trendAgent) {
                    MsgPage->Invalidate();
                    PriceVolume->Invalidate();
                }
                // A whole day loaded (the reply to the chart's request, a reload) is painted when the queue turns;
                // the live pushes wait for the timer's repaint, which gathers them.
                if ((attr.modeBits & kTrendDealPage) || code == kAgentLoaded)
                    Invalidate(TrendDirty::Ticks);
                else
                    RepaintPending = 1;
            } else {
                SetLoadPercent(static_cast<unsigned>(code));
            }
            message.Result = 0;
            return;
        }
        case WM_SETCURSOR:
            // Child windows pass the message up with their own handle in WParam. Those go to
            // TDrawView, so only the chart's surface gets this cursor. A result of 1 tells Windows
            // to look no further.
            if (reinterpret_cast<HWND>(message.WParam) == GetHandle()) {
                ::SetCursor(Cursors[std::clamp(CursorIndex, 0, 3)]);
                message.Result = 1;
                return;
            }
            break;
        case WM_MOUSELEAVE:
            // Windows ends leave tracking once it has sent this message, so the flag must drop for
            // tracking to be requested again.
            MouseTracking = false;
            if (CursorBoxShown) {
                EraseCursorLines();
                DrawCursorBox(0, nullptr, true, false);
            }
            message.Result = 0;
            return;
        case WM_TOGGLE_INFO_PANEL:
            N5Click(nullptr);
            break;
        case WM_OPTIONS_CHANGED:
            ApplyDisplayProperty();
            message.Result = 0;
            return;
        default:
            break;
    }
    TDrawView::WndProc(message);
}

// The method's name hides the enum inside the class, so the parameter type needs the leading
// colons. The case labels do without them because a name before :: is looked up among types and
// namespaces only.
int32_t TRendForm::ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        case ViewCommand::QuoteChanged:
            TDrawView::ViewCommand(code, contract, a, b);
            return 0;
        case ViewCommand::ShowContract: {
            if (SameContract(contract, attr.contract.Get())) return 0;
            const NAMEITEM* item = GetNameItem(contract);
            const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
            // Index contracts have no tick chart or sub-pages, so the mode is reset before any
            // data is requested for the new contract.
            if (market && market->IsIndexVariety(item->variety) && attr.modeBits != 0) attr.modeBits = 0;
            // A step list survives only while the view is stepping through it. Any other change of
            // contract gives the list back and clears its record in attr.
            if (stepListId && !stepping) {
                ReleaseStepList(stepListId);
                stepListId = 0;
                stepListIndex = 0;
                attr.SetStepList(0, 0);
            }
            // The flag covers a single change: the next one must set it again or it drops the
            // list.
            stepping = false;
            // The opener's record travels as the page's broadcast record; its list reference is already taken.
            const VIEW_ATTR_15* opener = b && owner ? owner->Broadcasting : nullptr;
            if (opener) {
                // The view takes over the opener's reference here and hands it back through
                // ReleaseStepList at a later change of contract.
                stepListId = opener->StepListId();
                stepListIndex = opener->StepIndex();
                attr.SetStepList(stepListId, stepListIndex);
            }
            // Must precede SubscribeData and ReloadOlderDays, which are given no contract of their
            // own.
            attr.contract.Set(contract);
            attr.blockShown = a;
            // Only the active view moves the order panel; otherwise a contract change in a
            // background cell would switch it too.
            if (active)
                if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(contract, 1);
            LoadDetailItemsOf(contract, attr.detailItems, false);
            SubscribeData(0);
            ReloadOlderDays();
            Tick.windowStart = -1;
            Invalidate(TrendDirty::Ticks);
            ResetSidePanel();
            PaintQuotePanel();
            PriceVolume->Invalidate();
            if (ViewServices* services = GetViewServices()) {
                if (HWND frame = services->MainWindow()) {
                    // Sent, so the main window has dealt with the new contract before this command
                    // returns. The subscription update is merely posted, and left out while
                    // scrolling is in progress.
                    SendMessageA(frame, WM_LINKED_STOCK, 0, reinterpret_cast<LPARAM>(this));
                    if (!ScrollingInProgress) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
                }
            }
            return 0;
        }
        case ViewCommand::Periodic:
            if (PeriodicTask(a) == PeriodicTask::NextPage) {
                // Turning the page is posted as a key press, so it takes the same path through the
                // queue as the PageDown key.
                PostMessageA(GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
                PostMessageA(GetHandle(), WM_KEYUP, VK_NEXT, 0);
            }
            return 0;
        case ViewCommand::ZoomStep:
            // A step of 1 acts as the Up key and -1 as the Down key; other values do nothing.
            if (a == 1) PostMessageA(GetHandle(), WM_KEYDOWN, VK_UP, 0);
            if (a == -1) PostMessageA(GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
            return 0;
        case ViewCommand::TrendDayPushed: {
            const TMarketData* market = GetMarket(contract.market);
            if (!market) return 0;
            // The low 11 bits are masked off on both sides, so two packed values that differ only
            // there still match.
            const uint32_t wanted = static_cast<uint32_t>(a) & ~0x7FFu;
            for (int d = 0; d < MultiTrend.GetDayCount(); ++d) {
                _TickData* day = MultiTrend.GetDay(d);
                // The pushed date is matched against the trading day before each shown day, not
                // against the day itself.
                const DateTimeParts previous = market->PrevTradingDayOf(day->date);
                if ((previous.ToPacked().Value() & ~0x7FFu) != wanted) continue;
                // Emptied before the reload, so a load that fails with a negative result leaves an
                // empty day and not the old points.
                day->SetPointCount(0);
                if (day->GetPoints()) {
                    const int n = LoadDayTrend(day, 0);
                    if (n >= 0) day->SetPointCount(n);
                }
                day->SetPointCount(std::max(day->GetPointCount(), 0));
                // A slot number is an overlay's position in the linked list, so list and slots
                // advance together. Overlays beyond kTrendOverlaySlots are not loaded.
                int slot = 0;
                for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot) {
                    day->SetOverlayPointCount(slot, 0);
                    if (day->GetOverlayPoints(slot)) {
                        const int n = LoadOverlayDay(day, 0, o->contract, slot);
                        if (n >= 0) day->SetOverlayPointCount(slot, n);
                    }
                    day->SetOverlayPointCount(slot, std::max(day->GetOverlayPointCount(slot), 0));
                }
                // The new points may change the scale as well, so the whole layout is redone. The
                // loop ends at the first matching day.
                Invalidate(TrendDirty::Layout);
                break;
            }
            return 0;
        }
        case ViewCommand::AddOverlay:
            N13Click(N13);
            return 0;
        case ViewCommand::RecallHistory:
            RecallDays(a);
            return 0;
        default:
            return TDrawView::ViewCommand(code, contract, a, b);
    }
}

// Computes the chart's area beside the info panel, then the panes, then a new back buffer. With
// keepPaneHeights the panes keep their tops and bottoms and only follow the new left and right
// edges.
void TRendForm::LayoutChartRect(bool keepPaneHeights) {
    const bool panel = Panel1->GetVisible();
    const int panelWidth = panel ? Panel1->GetWidth() : 0;
    const bool left = panel && Panel1->GetAlign() == alLeft;
    ChartRect.left = left ? panelWidth : 0;
    ChartRect.top = 0;
    // In a client area 1000 wide with a 200 wide panel, the chart runs from 200 to 1000 when the
    // panel is on the left and from 0 to 800 when it is on the right.
    ChartRect.right = GetClientWidth() - panelWidth + (left ? panelWidth : 0);
    ChartRect.bottom = GetClientHeight();
    if (keepPaneHeights) {
        for (RECT& r : PaneRects) r.left = ChartRect.left, r.right = ChartRect.right;
    } else {
        int y = ChartRect.top + kTrendTitleBand;
        const int span = ChartRect.bottom - ChartRect.top - kTrendTitleBand - kTrendTimeBand;
        for (int i = 0; i < paneCount; ++i) {
            // The product is cut to whole pixels: a span of 401 at 0.7 gives an upper pane of 280.
            // The last pane is set from the chart's bottom edge instead of its ratio, so it
            // absorbs the remainder and leaves no gap.
            const int bottom = i + 1 < paneCount ? y + static_cast<int>(span * PaneRatio[i]) : ChartRect.bottom - 16;
            PaneRects[i] = RECT{ChartRect.left, y, ChartRect.right, bottom};
            y = bottom;
        }
    }
    // The old bitmap must go first, or each layout would leak a GDI object.
    if (BackBuffer) DeleteObject(BackBuffer), BackBuffer = nullptr;
    // An area without width or height gets no bitmap, so BackBuffer can be null after a layout and
    // users must test it, as FormPaint does.
    if (ChartRect.right > 0 && ChartRect.bottom > 0) {
        HDC dc = GetDC(GetHandle());
        // Sized by the right and bottom edges, not by the width, so chart coordinates hold in the
        // bitmap even when a panel on the left shifts the chart. The window's DC gives it the
        // screen's colour format; a new memory DC would give a monochrome one.
        BackBuffer = CreateCompatibleBitmap(dc, ChartRect.right, ChartRect.bottom);
        ReleaseDC(GetHandle(), dc);
    }
    WatchPage->SetLeft(ChartRect.left + 1);
}

void TRendForm::FormResize(TObject* sender) {
    TDrawView::FormResize(sender);
    // The drawing tools are hidden while a sub-page is open, because that page covers the chart
    // they draw on.
    if (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage))
        if (drawCmdBox && drawCmdBox->hwnd) ShowWindow(drawCmdBox->hwnd, SW_HIDE);
    const int panelWidth = Panel1->GetVisible() ? Panel1->GetWidth() : 0;
    // The rectangles and the bitmap are rebuilt only when the size left for the chart has changed;
    // the repaint below is requested in either case.
    if (ChartRect.right - ChartRect.left != GetClientWidth() - panelWidth ||
        ChartRect.bottom - ChartRect.top != GetClientHeight())
        LayoutChartRect(false);
    if (Tick.followNewest) Tick.windowStart = -1;
    Invalidate(TrendDirty::Layout);
}

// Showing or hiding the panel changes only the width, so the panes keep their heights. Nothing
// happens when the chart already has the right width.
void TRendForm::OnInfoPanelToggled() {
    const int panelWidth = Panel1->GetVisible() ? Panel1->GetWidth() : 0;
    if (ChartRect.right - ChartRect.left == GetClientWidth() - panelWidth) return;
    LayoutChartRect(true);
    Invalidate(TrendDirty::Layout);
}

void TRendForm::FormPaint(TObject*) {
    // A paint before the queue turns shows the chart with what is noted for it.
    if (render.due) RenderNow();
    if (BackBuffer) CopyBackBufferToWindow();
}

void TRendForm::N7Click(TObject* sender) {
    // A sender that is not a menu item leaves this null, and the view then goes to two panes.
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (item) item->SetChecked(true);
    const bool one = item && item->Tag == 1;
    if (item == N7) N8->SetChecked(false);
    if (item == N8) N7->SetChecked(false);
    paneCount = one ? 1 : 2;
    if (data) data->trendPanes = paneCount;
    const float ratio = one ? 1.0f : 0.7f;
    // All three ratios change together, so switching between minute trend and tick chart later
    // keeps the same division.
    MultiTrend.SetPaneRatio(ratio);
    SetPriceVolumeRatio(ratio);
    Tick.paneRatio = ratio;
    Invalidate(TrendDirty::Layout);
}

// A null sender asks N16Click to flip the current state.
void TRendForm::ToggleTickChart() {
    N16Click(nullptr);
}

// Called from the two menu items, whose tag names the target, or with a null sender to toggle.
// Index contracts stay in the minute trend.
void TRendForm::N16Click(TObject* sender) {
    if (IsIndexContract()) return;
    MultiTrend.KeepLastDay();
    bool toTick;
    if (sender)
        toTick = static_cast<TComponent*>(sender)->Tag == 0;
    else
        toTick = (attr.modeBits & kTrendTickChart) == 0;
    if (toTick) {
        SetupSideTabs(false);
        // The deals are requested on first need; while dealsAgent holds a request, later switches
        // reuse it.
        if (dealsAgent == -1) {
            dealsAgent =
                DataAgentRequest({attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
            RefreshDealsAndBox();
        }
        // Clearing the low four bits first ends whatever page mode was set; the higher bits are
        // kept.
        attr.modeBits = (attr.modeBits & ~0xF) | kTrendTickChart;
        Tick.windowStart = -1;
    } else {
        SetupSideTabs(true);
        attr.modeBits &= ~0xF;
        // Going back to the minute trend returns the last day to the present: its date becomes the
        // current trading day and its history offset 0. The date is left alone when the market is
        // not found.
        if (_TickData* day = MultiTrend.GetDay(MultiTrend.GetDayCount() - 1)) {
            const STKPTR contract = attr.contract.Get();
            if (const TMarketData* market = GetMarket(contract.market)) day->date = market->TradingDayOfNow();
            day->historyDay = 0;
        }
    }
    TabChooser->SetTabIndex(0);
    // Overlays end with a switch in either direction; their menu items are offered in the minute
    // trend only.
    ReleaseOverlays();
    CursorBoxShown = false;
    Invalidate(TrendDirty::Ticks);
    SyncMainToolbar();
    const bool tick = (attr.modeBits & kTrendTickChart) != 0;
    N13->SetVisible(!tick);
    N14->SetVisible(!tick);
    N15->SetVisible(!tick);
}

void TRendForm::RefreshDealsAndBox() {
    StringGrid1->Invalidate();
    FillDealGrid(true);
    // Invalidate only marks the grid; Update paints it at once, after the fill has given it its
    // rows.
    StringGrid1->Update();
    PriceVolume->Invalidate();
}

// Commands 28 and 29 open the deal page, 30 and 31 the price-volume page, and others are ignored.
// The two mode bits exclude each other. This method hides the opposite page and then asks for a
// new layout.
void TRendForm::ShowSubPage(uint8_t command) {
    if (command == 28 || command == 29) {
        attr.modeBits = (attr.modeBits & ~kTrendPriceVolumePage) | kTrendDealPage;
        OwnerDrawPanel1->Tag = -1;
        Panel3->SetVisible(false);
        if (OwnerDrawPanel1->CanFocus()) OwnerDrawPanel1->SetFocus();
    } else if (command == 30 || command == 31) {
        attr.modeBits = (attr.modeBits & ~kTrendDealPage) | kTrendPriceVolumePage;
        Panel2->SetVisible(false);
        if (DrawGrid2->CanFocus()) DrawGrid2->SetFocus();
    } else {
        return;
    }
    if (IsIndexContract()) return;
    // Both sub-pages are built from the deals, so the request is made here if the tick chart has
    // not made it already.
    if (dealsAgent == -1) {
        dealsAgent =
            DataAgentRequest({attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
        RefreshDealsAndBox();
    }
    WatchPage->SetVisible(false);
    CursorBoxShown = false;
    EraseCursorLines();
    Invalidate(TrendDirty::Layout);
    if (drawCmdBox && drawCmdBox->hwnd) ShowWindow(drawCmdBox->hwnd, SW_HIDE);
}

void TRendForm::CollectStocks(EArray<STKMS>* list) {
    if (!list) return;
    // Adds a contract unless it is already in the list or the list holds 256 entries; both cases
    // are passed over silently.
    auto append = [&](const STKPTR& p) {
        if (list->GetCount() >= 256) return;
        const STKMS entry(p);
        for (int i = list->GetCount() - 1; i >= 0; --i)
            if (list->GetAt(i) == entry) return;
        list->Add(entry);
    };
    // Without chart services there is no rights check and every contract is admitted.
    ChartServices* services = GetChartServices();
    const STKPTR contract = attr.contract.Get();
    // The contract and its overlays come before the related options.
    if (GetNameItem(contract) && (!services || services->HasMarketRight(contract.market, contract.variety)))
        append(contract);
    for (COverlappedStock* o = Overlays; o; o = o->next)
        if (!services || services->HasMarketRight(o->contract.market, o->contract.variety)) append(o->contract);
    TDrawView::CollectStocks(list);
}

void TRendForm::ApplyStyle() {
    TDrawView::ApplyStyle();
    WatchPage->SetColor(SchemeColor(kColorBackground));
    WatchPage->GetFont()->SetColor(SchemeColor(kColorPanelText));
    OwnerDrawPanel1->SetColor(SchemeColor(kColorBackground));
    DrawGrid2->SetColor(SchemeColor(kColorBackground));
    DrawGrid3->SetColor(SchemeColor(kColorBackground));
    Panel2->SetColor(SchemeColor(kColorBackground));
    // Font heights may be negative, as in LOGFONT, hence the absolute value. A height of -12 gives
    // 16.8, cut to rows of 16 pixels.
    const int rowHeight = static_cast<int>(std::abs(ColorScheme.fonts[kFontChartTitle].height) * 1.4);
    for (TDrawGrid* grid : {DrawGrid2, DrawGrid3}) {
        grid->SetFixedColor(SchemeColor(kColorTitleRow));
        // A scheme without a height for this font leaves the rows as they were instead of
        // collapsing them to nothing.
        if (rowHeight > 0) grid->SetDefaultRowHeight(rowHeight);
    }
    Panel5->SetColor(SchemeColor(kColorTitleRow));
    Panel5->GetFont()->SetColor(SchemeColor(kColorColumnTitle));
    // OnViewShown assigns this handler. While there is none, a style change recolours the controls
    // but lays nothing out.
    if (OnResize) FormResize(this);
}

void TRendForm::PopupMenu1Popup(TObject* sender) {
    TDrawView::PopupMenu1Popup(sender);
    // History can be recalled only from the plain minute trend, where no mode bit is set.
    H1->SetVisible(attr.modeBits == 0);
    // From a sub-page either chart is a change, so both are offered; otherwise only the one not
    // showing is.
    if (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) {
        Minfm->SetVisible(true);
        Tickfm->SetVisible(true);
    } else if (attr.modeBits & kTrendTickChart) {
        Tickfm->SetVisible(false);
        Minfm->SetVisible(true);
    } else {
        Minfm->SetVisible(false);
        Tickfm->SetVisible(true);
    }
}

// The box is a child control and receives its own clicks, so the form's mouse handler does not see
// them and the view has to be activated from here.
void TRendForm::WatchPageMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Activate();
}

void TRendForm::Panel5MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Activate();
}

void TRendForm::ReleaseOverlays() {
    if (Overlays) {
        // Asking a VCL control for its handle creates the window if there is none, so the test
        // avoids making one just to release data.
        if (HandleAllocated()) Overlays->ReleaseData(GetHandle());
        delete Overlays;
        Overlays = nullptr;
    }
    OverlayMode = 0;
}

void TRendForm::FormClose(TObject* sender, TCloseAction& action) {
    // The timer stops before the back buffer and overlays go, so no tick works on released state.
    Timer1->SetEnabled(false);
    TDrawView::FormClose(sender, action);
    // Set after the base call so that its choice cannot replace this one; caFree makes the form
    // free itself after closing.
    action = caFree;
    // Released now, while the window still exists, so the overlays' data can be given back with
    // its handle. The destructor repeats these steps for a view that was never closed.
    ReleaseOverlays();
    if (BackBuffer) DeleteObject(BackBuffer), BackBuffer = nullptr;
    for (HBITMAP& b : boxBitmaps)
        if (b) DeleteObject(b), b = nullptr;
}
