// Page cells: construction with their default cell data, activation, the first showing, the blank cell's hint and
// the cell popup menu.
#include "views/mv_child.h"

#include <cstring>
#include <string>

#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/string_helpers.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

// Builds the cells of a page and handles what they have in common. The constructor makes the popup
// menu, takes a range of request ids, allocates history and cell data when none are passed, joins
// the owner's cell list and adds a command box. Menu picks are posted to the page window with the
// cell's pointer, while a left press goes through Activate, which informs the page and the main
// frame's tools. WM_CELL_FIRST_SHOW repaints the neighbours and then runs OnViewShown, once per
// cell.
const char kBlankCellHint[] = "点击鼠标右键，在弹出的菜单中指定窗口内容。";

int32_t TMultiViewChild::NextRequestId = 1;

// A client width of 400 gives a right edge of 150 and a width of 100 gives 70; at 180 both rules
// meet at 150.
RECT BlankHintRect(int clientWidth) {
    return RECT{15, 15, clientWidth > 180 ? 150 : clientWidth - 30, 40};
}

namespace {

// The cell whose left press is being handled: the press has made it the active cell, so the view's own mouse-down
// handler, which activates it as well, does not link its contract to the order panel (and tell the companion
// program) a second time for the one click.
TMultiViewChild* gPressedCell = nullptr;

// The cell data of a cell made without any: the quote-board blocks and columns, the candlestick graphs, and the
// overlay indicators named after the first entry of MainGraph.
void FillDefaultCellData(MVCDATA_16& data) {
    VIEW_ATTR_15 board;
    InitViewAttr(ViewKind::QuoteBoard, board);
    data.blockCount = board.blockCount;
    memcpy(data.blockIds, board.blockIds, sizeof data.blockIds);
    data.blockShown = 0;
    data.columnCount = board.columnCount;
    memcpy(data.columnIds, board.columnIds, sizeof data.columnIds);
    data.fixedColumns = board.fixedColumns;
    data.sortColumn = 0;
    data.trendPanes = 2;
    VIEW_ATTR_15 chart;
    InitViewAttr(ViewKind::KLine, chart);
    data.graphCount = chart.graphCount;
    memcpy(data.graphNames, chart.graphNames, sizeof data.graphNames);
    data.property = chart.property;
    data.linked = 0;
    ConfigureMgr* settings = ConfigureMgr::Instance();
    data.infoVisible = settings->GetInt(CFG_DEFUI, "UI", "InfoVisible", 1) != 0 ? 1 : 0;
    std::string names = settings->GetString(CFG_DEFUI, "UI", "MainGraph", "K,MA");
    // The scan starts at the first comma, so the entry before it is not looked up as an overlay:
    // "K,MA" yields MA, and a value without a comma yields nothing.
    size_t start = names.find(',');
    int taken = 0;
    while (start != std::string::npos && taken < kMaxOverlays) {
        ++start;
        size_t comma = names.find(',', start);
        char name[kNameSize] = {};
        std::string part = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        CopyTextToBuffer(part.c_str(), name);
        TrimSpaces(name);
        CVxIndex* index = name[0] ? CVxIndexManager::Instance()->FindIndex(name) : nullptr;
        // A name that is unknown or has other placement bits is passed over without advancing
        // taken, so the accepted names stay packed from slot 0.
        if (index && (index->flags & kIndexPlacementMask) == 1) {
            memset(data.overlayNames[taken], 0, kNameSize);
            CopyTextToBuffer(name, data.overlayNames[taken]);
            ++taken;
        }
        // After the last part comma is npos, which ends the loop.
        start = comma;
    }
}

bool KindIn(ViewKind kind, std::initializer_list<ViewKind> kinds) {
    for (ViewKind k : kinds)
        if (k == kind) return true;
    return false;
}

}  // namespace

// A history or cell data passed in is used in place, not copied, so changes made through the cell
// reach the caller's record.
TMultiViewChild::TMultiViewChild(TMultiViewMain* pageOwner, MVCDATA_16* cellData, EArray<VIEW_ATTR_15>* cellHistory,
                                 PageNode* cellNode)
    : TForm(pageOwner), node(cellNode), owner(pageOwner), history(cellHistory), data(cellData) {
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    GetFont()->SetName("Tahoma");
    GetFont()->SetHeight(-11);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnResize = [this](TObject* s) { FormResize(s); };

    MVCPM1 = new TPopupMenu(this);
    MVCPM1->SetAutoPopup(true);
    MVCPM1->OnPopup = [this](TObject* s) { MVCPM1Popup(s); };
    // Message 0 leaves an item without a click handler: the separators, the submenu heads and the
    // zoom item, which gets its own handler below.
    auto item = [this](TMenuItem* parent, const char* caption, UINT message) {
        auto* it = new TMenuItem(this);
        it->SetCaption(caption);
        if (message) it->OnClick = [this, message](TObject*) { PostToPage(message); };
        parent->Add(it);
        return it;
    };
    TMenuItem* root = MVCPM1->GetItems();
    NMVCShift = item(root, "变换画面(&P)", 0);
    NMVCReport = item(NMVCShift, "报价画面(&P)", WM_CELL_SHOW_BOARD);
    N1TStlReport = item(NMVCShift, "期权报价(&O)", WM_CELL_SHOW_TBOARD);
    NS1 = item(NMVCShift, "-", 0);
    NMVCTick = item(NMVCShift, "闪电图(&T)", WM_CELL_SHOW_TICK);
    NMVCMin = item(NMVCShift, "分时图(&M)", WM_CELL_SHOW_TREND);
    NMVCDay = item(NMVCShift, "K线图(&K)", WM_CELL_SHOW_KLINE);
    NS2 = item(NMVCShift, "-", 0);
    NMVCBG = item(NMVCShift, "背景资料(&B)", WM_CELL_SHOW_F10);
    NMVCNEWS = item(NMVCShift, "新闻画面(&N)", WM_CELL_SHOW_NEWS);
    NMVCWeb = item(NMVCShift, "Web页面(&W)", WM_CELL_SHOW_WEB);
    NMVCS1 = item(root, "-", 0);
    NMVCZoom = item(root, "放大          F7", 0);
    // The message is chosen at the click, not here, so one item serves both directions as zoomed
    // changes.
    NMVCZoom->OnClick = [this](TObject*) { PostToPage(zoomed ? WM_CELL_RESTORE : WM_CELL_ZOOM); };
    NMVCZoom->SetVisible(false);
    NMVCSplit = item(root, "切分窗口(&D)", 0);
    NHMVCSplit = item(NMVCSplit, "横切(&H)", WM_CELL_SPLIT_H);
    NVMVCSplit = item(NMVCSplit, "竖切(&V)", WM_CELL_SPLIT_V);
    NMVCClose = item(root, "关闭窗口      Ctrl+F4", WM_CELL_CLOSE);
    SetPopupMenu(MVCPM1);

    SetBounds(0, 0, 0, 0);
    if (!history) history = new EArray<VIEW_ATTR_15>(20);
    // With the counter at 1 this cell takes ids 1 to 16 and the next one starts at 17.
    requestBase = NextRequestId;
    NextRequestId += 16;
    if (!data) {
        data = new MVCDATA_16;
        FillDefaultCellData(*data);
    }
    linked = data->linked;
    attr.LoadProperty();
    // The property just loaded also replaces the one in cell data that the caller passed.
    data->property = attr.property;
    attr.kind = ViewKind::Blank;
    if (owner) owner->Cells->Add(this);
    SetVisible(true);
    // The box copies the codes, so a local variable is enough.
    const int32_t zoom = kBoxZoom;
    cmdBox = new TMVCmdBox(this, &zoom, 1);
    cmdBox->UpdateColors();
    cmdBox->Refresh();
}

// FormClose may have deleted the box already; it clears the pointer, so this delete then does
// nothing.
TMultiViewChild::~TMultiViewChild() {
    delete cmdBox;
    cmdBox = nullptr;
    if (owner) owner->ForgetCell(this);
}

// The form's own styles are replaced outright to make it a plain child of the page window.
// WS_CLIPCHILDREN keeps the cell's painting off the command box that lies on top of it.
void TMultiViewChild::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    params.ExStyle = 0;
    params.WndParent = owner ? owner->GetHandle() : nullptr;
}

HWND TMultiViewChild::PageWindow() const {
    return owner ? owner->GetHandle() : nullptr;
}

// Posting lets the menu handler return before the page acts, which matters when the request is to
// close this very cell. The message carries a bare pointer, so the cell must still exist when the
// page reads it.
void TMultiViewChild::PostToPage(UINT message) {
    PostMessageA(PageWindow(), message, 0, reinterpret_cast<LPARAM>(this));
}

int32_t TMultiViewChild::ViewCommand(::ViewCommand, const STKPTR&, int32_t, int32_t) {
    return 0;
}

void TMultiViewChild::ApplyStyle() {
    if (cmdBox) {
        cmdBox->UpdateColors();
        cmdBox->Refresh();
    }
    Invalidate();
}

// For the three kinds that step through a list, id and index are written even if the answer is
// false because the id is 0; for other kinds both are left untouched.
bool TMultiViewChild::HandOverStepList(uint32_t& id, int32_t& index) {
    const ViewKind kind = attr.kind;
    if (kind != ViewKind::Trend && kind != ViewKind::KLine && kind != ViewKind::F10Text) return false;
    id = attr.StepListId();
    index = attr.StepIndex();
    return id != 0;
}

void TMultiViewChild::LinkToOrderPanel() {
    if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(attr.contract.Get(), 1);
}

void TMultiViewChild::SyncMainToolbar() {
    if (ViewServices* services = GetViewServices()) services->ReleasePeriodButtons();
}

void TMultiViewChild::FocusView() {
    ::SetFocus(GetHandle());
}

// The return for a pressed cell comes first, so the second call within one click changes nothing.
void TMultiViewChild::Activate() {
    if (gPressedCell == this) return;
    const ViewKind kind = attr.kind;
    // On a cell that is already active, a K-line or trend view links its contract again and takes
    // the focus, a rank board takes just the focus, and other kinds do neither.
    if (active) {
        if (KindIn(kind, {ViewKind::KLine, ViewKind::Trend, ViewKind::RankBoard})) {
            if (kind != ViewKind::RankBoard) LinkToOrderPanel();
            FocusView();
        }
    } else {
        if (owner) owner->SetActiveCell(this);
        if (ViewServices* services = GetViewServices()) {
            services->ShowViewTools(kind == ViewKind::KLine, 0);
            services->ShowViewTools(kind == ViewKind::QuoteBoard, 3);
            services->ShowLineTools(kind == ViewKind::KLine);
            services->ShowViewTools(
                KindIn(kind, {ViewKind::QuoteBoard, ViewKind::OptionTBoard, ViewKind::Trend, ViewKind::KLine}), 2);
        }
        SyncMainToolbar();
        if (KindIn(kind, {ViewKind::KLine, ViewKind::Trend, ViewKind::QuoteBoard, ViewKind::OptionTBoard}))
            LinkToOrderPanel();
    }
    HotKeysBlocked = 0;
}

void TMultiViewChild::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_MOUSEMOVE:
            // Windows drops a leave request once it has delivered WM_MOUSELEAVE, so the flag is
            // cleared there and the next move asks again.
            if (!tracking) {
                tracking = 1;
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetHandle(), HOVER_DEFAULT};
                TrackMouseEvent(&track);
            }
            break;
        case WM_LBUTTONDOWN: {
            // This must run before gPressedCell is set, or Activate would return at once and the
            // cell would not become active.
            Activate();
            // The previous value is put back afterwards, so a press handled inside another one
            // does not wipe the outer mark.
            TMultiViewChild* outer = gPressedCell;
            gPressedCell = this;
            TForm::WndProc(message);
            gPressedCell = outer;
            return;
        }
        case WM_MOUSELEAVE:
            tracking = 0;
            break;
        case WM_MOVE:
        case WM_SIZE:
            if (cmdBox && HandleAllocated()) {
                RECT client;
                ::GetClientRect(GetHandle(), &client);
                // The box window is one pixel narrower than boxWidth, which leaves a gap at the
                // right: with a client width of 300 and a boxWidth of 17 it covers 283 to 298.
                cmdBox->MoveTo(client.right - cmdBox->boxWidth, client.top + 1);
            }
            break;
        case WM_CELL_FIRST_SHOW: {
            message.Result = 0;
            // A repeated message ends here, so OnViewShown and the subscription update do not run
            // twice.
            if (shown) return;
            shown = 1;
            if (owner) {
                // The page frame and the other cells are painted before OnViewShown, so they do
                // not stay undrawn while the view does its work.
                RedrawWindow(owner->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW);
                for (int i = owner->Cells->GetCount() - 1; i >= 0; --i) {
                    TMultiViewChild* other = owner->Cells->GetAt(i);
                    if (other != this && other->HandleAllocated()) UpdateWindow(other->GetHandle());
                }
            }
            OnViewShown();
            if (ViewServices* services = GetViewServices())
                PostMessageA(services->MainWindow(), WM_UPDATE_SUBSCRIPTION, 0, 0);
            return;
        }
        default:
            break;
    }
    TForm::WndProc(message);
}

void TMultiViewChild::FormPaint(TObject*) {
    if (attr.kind != ViewKind::Blank) return;
    HDC dc = GetCanvas()->GetHandle();
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    const COLORREF background = static_cast<COLORREF>(ColorScheme.colors[kColorBackground]) & 0xFFFFFF;
    FillSolid(dc, client, background);
    // The complement of the background: black gives white text and white gives black. The mask
    // keeps the top byte of the COLORREF zero.
    const COLORREF text = ~background & 0xFFFFFF;
    RECT rect = BlankHintRect(client.right);
    // The cell's 11-pixel Tahoma draws Chinese as broken fragments: the hint is set in a 12-pixel Song face.
    const ScopedFont font(dc, CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体"));
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    // This call draws nothing; it moves the bottom edge to fit the wrapped lines, so the 40 from
    // BlankHintRect is a mere starting value. The next call draws into the measured rectangle.
    DrawTextA(dc, kBlankCellHint, -1, &rect, DT_CALCRECT | DT_WORDBREAK);
    DrawTextA(dc, kBlankCellHint, -1, &rect, DT_WORDBREAK);
    // The frame stands 5 pixels outside the text, so its left and top edges move from 15 to 10.
    InflateRect(&rect, 5, 5);
    FrameSolid(dc, rect, text);
}

void TMultiViewChild::FormResize(TObject*) {
    Invalidate();
}

// The box goes before the form, which caFree releases after the close. The cleared pointer makes
// the WM_SIZE handler skip it.
void TMultiViewChild::FormClose(TObject*, TCloseAction& action) {
    delete cmdBox;
    cmdBox = nullptr;
    action = caFree;
}

void TMultiViewChild::MVCPM1Popup(TObject*) {
    NMVCZoom->SetCaption(zoomed ? "还原" : "放大");
    // The Web entry needs the setting to be exactly 1; with another value, or none, it is both
    // hidden and disabled.
    const bool web = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Option", "EnableCreateWebPage", 0) == 1;
    NMVCWeb->SetVisible(web);
    NMVCWeb->SetEnabled(web);
}

// The base constructor has already built the cell menu, cell data and command box. The initial
// attributes are not read at this level.
TChildView::TChildView(TMultiViewMain* pageOwner, const VIEW_ATTR_15* /*initial*/, MVCDATA_16* cellData,
                       EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TMultiViewChild(pageOwner, cellData, cellHistory, cellNode) {
    textZoom = 1;
    CreateViewFonts();
    // Each view installs its own popup menu.
    SetPopupMenu(nullptr);
}
