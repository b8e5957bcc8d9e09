// The option T-board: construction, the two lists and the row model, sorts and ranking replies, the view commands,
// the change flashes and the selection.
#include "options/tboard_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analytics/options_calculator.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_combo_box.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "options/tboard_geometry.h"
#include "options/tboard_selection.h"
#include "vcl/formbuilder.h"
#include "views/mv_main.h"
#include "views/scroll_gesture.h"
#include "views/view_factory.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Runs the option T-board on screen, tying two combo boxes, three grids and the scroll bars to the
// chain, sorter and layout objects that hold the data. Showing the view or picking an expiry
// copies the layout's sort into the sorter, builds the chain, lays out the grids and sorts, in
// that order. A sort either reaches ApplyRowOrder at once or sends a ranking request, whose reply
// arrives as WM_SORT_RESULT and ends there too. Sorter.RebuildCause tells that last step why the
// sort was made. Quote updates and a timer repaint single rows for the change flash.
TMultiViewChild* MakeTBoard(TMultiViewMain* owner, uint8_t, const VIEW_ATTR_15* attributes, MVCDATA_16* cellData,
                            EArray<VIEW_ATTR_15>* history, PageNode* node) {
    return new TReportTStl(owner, attributes, cellData, history, node);
}

}  // namespace

void RegisterOptionTBoard() {
    RegisterViewClass(ViewKind::OptionTBoard, MakeTBoard);
}

TReportTStl::TReportTStl(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                         EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TChildView(pageOwner, initial, cellData, cellHistory, cellNode) {
    if (initial) {
        const STKPTR contract = initial->contract.Get();
        attr = *initial;
        attr.contract.Set(contract);
    } else {
        InitViewAttr(ViewKind::OptionTBoard, attr);
    }
    // Set after both branches, because copied attributes may carry another kind.
    attr.kind = ViewKind::OptionTBoard;

    // clang-format off
    BuildComponents(this, {
        {XPComboBox2, "XPComboBox2", 0, 8, 90, 24},
        {XPComboBox1, "XPComboBox1", 100, 8, 110, 24},
        {DrawGrid1, "DrawGrid1", 0, 40, 200, 200},
        {DrawMidGrid1, "DrawMidGrid1", 200, 40, 80, 200},
        {DrawGrid2, "DrawGrid2", 280, 40, 200, 200},
        {ScrollBar1, "ScrollBar1", 0, 240, 480, 17},
        {Panel1, "Panel1", 480, 40, 17, 217},
        {ScrollBar2, "ScrollBar2", 0, 0, 17, 200, nullptr, "Panel1"},
        {Panel2, "Panel2", 0, 200, 17, 17, nullptr, "Panel1"},
        {Timer1, "Timer1"},
    });
    // clang-format on
    for (TXPComboBox* list : {XPComboBox2, XPComboBox1}) {
        list->Style = csDropDownList;
        list->DropDownCount = 16;
        list->OnExit = [this](TObject* s) { XPComboBoxExit(s); };
    }
    XPComboBox2->GetFont()->SetName("Tahoma");
    XPComboBox2->GetFont()->SetHeight(-12);
    XPComboBox2->OnChange = [this](TObject* s) { XPComboBox2Change(s); };
    XPComboBox1->OnChange = [this](TObject* s) { XPComboBox1Change(s); };
    ScrollBar1->Kind = sbHorizontal;
    ScrollBar1->OnScroll = [this](TObject* s, TScrollCode code, int& at) { ScrollBar1Scroll(s, code, at); };
    Panel1->BevelOuter = bvNone;
    Panel2->BevelOuter = bvNone;
    ScrollBar2->Kind = sbVertical;
    ScrollBar2->PageSize = 10;
    ScrollBar2->LargeChange = 100;
    ScrollBar2->OnScroll = [this](TObject* s, TScrollCode code, int& at) { ScrollBar2Scroll(s, code, at); };
    for (TBoardGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) {
        grid->DefaultDrawing = false;
        grid->ScrollBars = ssNone;
        grid->BorderStyle = bsNone;
        grid->FixedCols = 0;
        grid->FixedRows = 0;
        // Columns can be sized and dragged in the two side grids; the strike grid gets no options
        // at all.
        grid->Options = grid == DrawMidGrid1 ? TGridOptions(0) : TGridOptions(goColSizing | goColMoving);
        grid->OnKeyDown2 = [this](TObject* s, int key, bool& handled) { DrawGrid1KeyDown(s, key, handled); };
        grid->OnTopLeftChanged = [this, grid](TObject*) { GridScrolled(grid); };
        grid->OnLButtonDown = [this](TObject* s, int x, int y, bool& handled) {
            DrawGrid1LButtonDown(s, x, y, handled);
        };
    }
    DrawGrid1->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState st) {
        DrawSideCell(DrawGrid1, c, r, rect, st);
    };
    DrawGrid2->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState st) {
        DrawSideCell(DrawGrid2, c, r, rect, st);
    };
    DrawMidGrid1->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        DrawMidGrid1DrawCell(s, c, r, rect, st);
    };
    DrawGrid1->OnPainted = [this](TObject* s) { DrawGrid1Painted(s); };
    DrawGrid1->OnDblClick = [this](TObject*) { OnGridDblClick(kCallSide); };
    DrawGrid2->OnDblClick = [this](TObject*) { OnGridDblClick(kPutSide); };
    DrawMidGrid1->OnDblClick = [this](TObject*) { OnGridDblClick(kStrikeSide); };
    // A column dragged in either grid moves in both.
    DrawGrid1->OnColumnMoved = [this](TObject*, int from, int to) { MoveColumn(from, to); };
    DrawGrid2->OnColumnMoved = [this](TObject*, int from, int to) { MoveColumn(from, to); };
    DrawGrid1->OnColWidthsChanged = [this](TObject* s) { DrawGrid1ColWidthsChanged(s); };
    DrawGrid2->OnColWidthsChanged = [this](TObject* s) { DrawGrid1ColWidthsChanged(s); };
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
    OnDblClick = [this](TObject*) { FormDblClick(); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnPaint = [this](TObject*) { DrawHeader(); };
    // TBoardFlash counts these ticks and not time, so the interval sets the flash length: 16 ticks
    // of 100 ms are about 1.6 seconds.
    Timer1->Interval = 100;
    Timer1->OnTimer = [this](TObject*) { Timer1Timer(); };

    PopupMenu1 = new TPopupMenu(this);
    BuildPopupMenu();
    for (TMsgDrawGrid* grid : {DrawGrid1, DrawGrid2, DrawMidGrid1}) grid->SetPopupMenu(PopupMenu1);
    SetPopupMenu(PopupMenu1);

    // Paired with UnwatchScrollGesture in FormClose, which must get the same window handle.
    WatchScrollGesture(ScrollBar2->GetHandle());

    LoadOptionTableDefs(Layout);
    ConfigureMgr* settings = ConfigureMgr::Instance();
    GridLines = settings->GetInt(CFG_SETTING, "Parameter", "ReportGridding", 0) != 0 ? 1 : 0;
    InvertDisplay = settings->GetInt(CFG_SETTING, "Parameter", "InvertDisplay", 0);
    ApplyStyle();
    UpdateHotkeyCaptions();
}

TReportTStl::~TReportTStl() {
    // Run here as well, so a view destroyed without being closed still gives up its fonts and
    // gesture watch. A view that was closed first passes through FormClose twice, so whatever is
    // added there must bear repeating.
    TCloseAction action = caFree;
    FormClose(this, action);
}

void TReportTStl::FormClose(TObject*, TCloseAction& action) {
    DeleteFonts();
    // HandleAllocated comes first because GetHandle would create a window just to unwatch it.
    if (ScrollBar2 && ScrollBar2->HandleAllocated()) UnwatchScrollGesture(ScrollBar2->GetHandle());
    action = caFree;
}

// The lists' items and selections follow Lists, which the row model reads and places.
void TReportTStl::ShowLists() {
    // Rewrites the items when their number or a text differs, and otherwise leaves the box alone.
    // The selection is set last, since an index has no meaning until its item is in the box.
    auto fill = [](TXPComboBox* box, const std::vector<std::string>& items, int selected) {
        TStrings* strings = box->Items;
        bool same = strings->Count == int(items.size());
        for (int i = 0; same && i < int(items.size()); ++i)
            same = std::string(AnsiString(strings->Strings[i]).c_str()) == items[size_t(i)];
        if (!same) {
            strings->Clear();
            for (const std::string& item : items) strings->Add(item.c_str());
        }
        if (box->ItemIndex != selected) box->ItemIndex = selected;
    };
    fill(XPComboBox2, Lists.underlyings, Lists.underlying);
    fill(XPComboBox1, Lists.expiries, Lists.expiry);
    XPComboBox2->Tag = Chain.UnderlyingTag;
    XPComboBox1->Tag = Chain.ExpiryTag;
}

// The opposite direction to ShowLists: a user's pick changes just the box, so this must run before
// the chain reads Lists. An index of -1 means nothing is selected.
void TReportTStl::TakeLists() {
    Lists.underlying = XPComboBox2->ItemIndex;
    Lists.expiry = XPComboBox1->ItemIndex;
}

void TReportTStl::FillUnderlyingCombo() {
    OptionChain::FillUnderlyings(GetOptionsCalculator(), Lists);
    ShowLists();
}

void TReportTStl::BuildChain() {
    TakeLists();
    STKPTR current = attr.contract.Get();
    // The chain may replace current with another contract; it becomes the view's contract only
    // when the build returns true, and otherwise the old one stays.
    if (Chain.BuildChain(GetOptionsCalculator(), Sorter.RebuildCause, current, Lists)) attr.contract.Set(current);
    ShowLists();
}

void TReportTStl::OnViewShown() {
    // Set before the rest because FormResize ignores resizes until the view has been shown.
    Shown = 1;
    Sorter.RebuildCause = 0;
    // The sorter works from its New members, so the layout's saved sort has to be copied in before
    // SortRows.
    Sorter.NewSortSide = Layout.SortSide;
    Sorter.NewSortColumn = Layout.SortColumn;
    Sorter.NewSortDescending = Layout.SortDescending;
    FillUnderlyingCombo();
    BuildChain();
    // Must follow BuildChain: the grids need one row per chain row plus row 0, and CollectStocks
    // returns nothing while the two disagree.
    LayoutGrids();
    SortRows();
}

void TReportTStl::XPComboBox2Change(TObject*) {
    TakeLists();
    if (Lists.underlying < 0) return;
    OptionChain::FillExpiries(GetOptionsCalculator(), Lists);
    ShowLists();
    // A new underlying brings new expiries, so once they are shown the change goes on exactly as
    // an expiry pick would.
    XPComboBox1Change(XPComboBox2);
}

void TReportTStl::XPComboBox1Change(TObject*) {
    Sorter.RebuildCause = 1;
    Sorter.NewSortSide = Layout.SortSide;
    Sorter.NewSortColumn = Layout.SortColumn;
    Sorter.NewSortDescending = Layout.SortDescending;
    // Keeps SelectRow from pulling the keyboard focus into a grid while the user is still in the
    // combo box; XPComboBoxExit turns it on again.
    GridTakesFocus = 0;
    BuildChain();
    LayoutGrids();
    SortRows();
    // Needed even though ApplyRowOrder refreshes too: a sort that was refused, or is waiting for
    // the server's reply, has not got that far, and the new chain must still be painted.
    RefreshAll();
}

void TReportTStl::XPComboBoxExit(TObject*) {
    GridTakesFocus = 1;
}

void TReportTStl::FormResize(TObject*) {
    if (!Shown) return;
    LayoutGrids();
    RefreshAll();
}

void TReportTStl::SortRows() {
    TBoardSortRequest request;
    // Null when there is no info client or it is of another class. The sorter is told so and then
    // does not answer Requested, which is why that case uses client unchecked.
    auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient());
    switch (Sorter.SortRows(client != nullptr, &request)) {
        case TBoardSortResult::Applied:
            ApplyRowOrder();
            return;
        case TBoardSortResult::Requested: {
            // The client owns the block from here.
            const int n = int(request.contracts.size());
            // At least one entry is asked for, so that null here stands for a failed allocation
            // and not for an empty list.
            auto* list = static_cast<STKMS*>(GuardedAlloc(sizeof(STKMS) * size_t(std::max(n, 1))));
            if (!list) return;
            if (n > 0) memcpy(list, request.contracts.data(), sizeof(STKMS) * size_t(n));
            client->RequestSortData(uint32_t(request.requestId), request.column, n, list, uint32_t(requestBase), 0);
            return;
        }
        default:
            return;
    }
}

void TReportTStl::ApplyRowOrder() {
    const int cause = Sorter.RebuildCause;
    // Cause 0 comes from OnViewShown, and the saved left column is restored for it alone; other
    // sorts leave the horizontal scroll where the user put it.
    if (cause == 0) {
        const int candidate = RightmostLeftColumn(ColumnWidthsOf(DrawGrid1), DrawGrid1->FixedCols, DrawGrid1->Width);
        // Raised to the fixed columns first, then limited by the candidate. With 2 fixed columns
        // and a candidate of 5, a saved 0 gives 2 and a saved 9 gives 5.
        if (Layout.LeftColumn < Layout.FixedColumns) Layout.LeftColumn = Layout.FixedColumns;
        SetLeftColumn(std::min(candidate, int(Layout.LeftColumn)));
        SyncHorzScrollBar();
    }
    if (!Chain.RowOrder.empty()) {
        const RowChoice choice = ReselectAfterSort(Chain, cause, Sorter.NewSortSide, attr.contract.Get());
        if (choice.row > 0) {
            TMsgDrawGrid* grid = choice.grid == kPutSide ? DrawGrid2 : DrawGrid1;
            // Causes 0 (view shown) and 3 (periodic ranking) do not come from a user's pick, so
            // the reselection must not take the keyboard focus. The old flag is put back, not set
            // to 1, because a combo box change may have cleared it.
            const bool quiet = cause == 0 || cause == 3;
            const int32_t takesFocus = GridTakesFocus;
            if (quiet) GridTakesFocus = 0;
            SelectRow(choice.row, grid, choice.scroll);
            if (quiet) GridTakesFocus = takesFocus;
        }
    }
    // A new order brings other contracts into the visible rows, so the subscription has to be
    // worked out again.
    RequestSubscriptionUpdate();
    RefreshAll();
}

void TReportTStl::WndProc(TMessage& message) {
    if (message.Msg == WM_OPTIONS_CHANGED) {
        ReloadProperty();
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_SORT_RESULT) {
        char path[300];
        // The low 16 bits of WParam number the file: 42 gives 42.tmp directly after TempFolder,
        // which must therefore end in a separator. LParam carries the request id that is compared
        // with the latest one.
        snprintf(path, sizeof path, "%s%d.tmp", TempFolder, int(message.WParam & 0xFFFF));
        // A stale reply, or anything but a file at the path, is deleted unread.
        const DWORD attributes = GetFileAttributesA(path);
        const bool file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (file && int32_t(message.LParam) == Sorter.RequestId && Sorter.ApplySortResult(path)) ApplyRowOrder();
        if (file) DeleteFileA(path);
        message.Result = 0;
        return;
    }
    TChildView::WndProc(message);
}

int32_t TReportTStl::ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        case ViewCommand::QuoteChanged: {
            // The mask b is handed on so that a visible record starts its flash at the current
            // tick; with a mask of 0 the row is found but no flash is recorded.
            const TBoardQuoteHit hit =
                RecordQuoteUpdate(Chain, contract, b, Flash.FlashTick, DrawGrid1->TopRow, DrawGrid1->VisibleRowCount);
            int row = hit.row, side = hit.side;
            if (SideIs(Chain.Underlying, contract)) {
                if (b & 0x01) {
                    RefreshAll();
                    break;
                }
                // The underlying need not be among the rows. Row 0 with the strike side still
                // passes the test before RepaintRow, so row 0 is repainted on that side.
                if (row == 0) side = kStrikeSide;
            }
            if (b & 0x10000) {
                // The header is redrawn only when the calculator gives a non-zero expiry whose
                // day, month or year differs from the one in HeaderExpiry; a difference in the
                // time of day is ignored.
                PackedDateTime expiry = PackedDateTime::FromValue(0);
                if (const OptionsCalculator* calc = GetOptionsCalculator();
                    calc && calc->GetExpiryDate(contract, expiry) && expiry.Value() != 0 &&
                    (expiry.day != HeaderExpiry.day || expiry.month != HeaderExpiry.month ||
                     expiry.year != HeaderExpiry.year))
                    DrawHeader();
            }
            if (row > 0 || side == kStrikeSide) RepaintRow(row, side);
            break;
        }
        case ViewCommand::Periodic:
            if (PeriodicTask(a) != PeriodicTask::Rerank) break;
            Sorter.RebuildCause = 3;
            // Taken afresh from the layout, so the periodic ranking repeats the sort that was last
            // applied and not one that was asked for but never took effect.
            Sorter.NewSortColumn = Layout.SortColumn;
            Sorter.NewSortSide = Layout.SortSide;
            Sorter.NewSortDescending = Layout.SortDescending;
            SortRows();
            break;
        case ViewCommand::BlocksChanged: {
            // A market's code table was reloaded (a: its index).
            const TMarketData* market = GetMarket(a & 0xFF);
            if (!market || market->info.kind != 1) break;
            TakeLists();
            if (Lists.underlying >= 0 && Lists.expiry >= 0)
                attr.contract.Set(ContractAfterCodeReload(GetOptionsCalculator(), Lists, attr.contract.Get()));
            // Rebuilds lists, chain and order with cause 0. The replacement contract has to be set
            // before this, because BuildChain starts from attr.contract.
            OnViewShown();
            break;
        }
        case ViewCommand::ZoomStep: {
            // Steps stay within 1 to 10. At 10 a further step up leaves the value unchanged, and
            // the break below then spares the new fonts and layout.
            int zoom = attr.fontZoom;
            if (a > 0 && zoom < 10) ++zoom;
            if (a < 0 && zoom > 1) --zoom;
            if (zoom == attr.fontZoom) break;
            attr.fontZoom = zoom;
            CreateFonts();
            LayoutGrids();
            RefreshAll();
            break;
        }
        default:
            break;
    }
    return 1;
}

void TReportTStl::Timer1Timer() {
    // Ticks even when there are no rows, so the count keeps pace with the timer.
    Flash.Tick();
    if (Chain.RowOrder.empty()) return;
    const int top = DrawGrid1->TopRow;
    // Row 0 holds no contracts, so the loop starts at 1 at the lowest: a top row of 0 with 20
    // visible rows checks rows 1 to 19.
    for (int r = std::max(top, 1); r <= top + DrawGrid1->VisibleRowCount - 1; ++r) {
        TStlStk* row = Chain.GridRow(r);
        if (!row) break;
        // IsFlashing clears the change bits of an expired flash. The row is thus repainted once
        // without its flash, and on the next tick its mask is 0 and it is passed over.
        if (ChangeMaskOf(row->Call) != 0 && !Flash.IsFlashing(row->Call)) RepaintRow(r, kCallSide);
        if (ChangeMaskOf(row->Put) != 0 && !Flash.IsFlashing(row->Put)) RepaintRow(r, kPutSide);
    }
}

void TReportTStl::CollectStocks(EArray<STKMS>* list) {
    if (!list || Chain.RowOrder.empty()) return;
    // While another cell is zoomed this view adds nothing to the list.
    if (owner && owner->ZoomedCell && owner->ZoomedCell != this) return;
    // Until the grid has been laid out for the present chain, its top row and visible count do not
    // describe the chain's rows.
    if (DrawGrid1->RowCount != int(Chain.RowOrder.size()) + 1) return;
    std::vector<STKMS> entries;
    // The entries already in the list go in first because the limit of 256 counts them: 250
    // present leave room for six from the rows. Only what was added after them is then copied
    // back.
    for (int i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetAt(i));
    const size_t before = entries.size();
    CollectVisibleStocks(Chain, DrawGrid1->TopRow, DrawGrid1->VisibleRowCount, entries);
    for (size_t i = before; i < entries.size(); ++i) list->Add(entries[i]);
}

bool TReportTStl::HandOverStepList(uint32_t& id, int32_t& index) {
    id = GetContractList(Chain, attr.contract.Get(), index);
    return id != 0;
}

void TReportTStl::RequestSubscriptionUpdate() {
    PostToMainFrame(WM_UPDATE_SUBSCRIPTION);
}

// Searches the rows in display order, counted from 1 as in the grids, and gives -1 when none
// matches. The present flags are tested first, so the record of a missing call or put cannot
// match.
int TReportTStl::FindRowOf(const STKPTR& contract) const {
    for (int r = 1; r <= int(Chain.RowOrder.size()); ++r) {
        const TStlStk* row = Chain.GridRow(r);
        if (row &&
            ((row->CallPresent && SideIs(row->Call, contract)) || (row->PutPresent && SideIs(row->Put, contract))))
            return r;
    }
    return -1;
}

void TReportTStl::SelectRow(int row, TObject* control, bool scroll) {
    // RowCount includes row 0, so with 21 grid rows the valid choices are 1 to 20.
    if (DrawGrid1->RowCount <= 1 || row < 1 || row > DrawGrid1->RowCount - 1) return;
    // Kept before FocusRow is overwritten: the old row is still needed to choose a side for a
    // strike click and to get its normal height back.
    const int previous = FocusRow;
    const int top = DrawGrid1->TopRow;
    FocusRow = row;
    std::vector<int> heights = RowHeightsOf(DrawGrid1);
    // The scroll position is worked out on a copy with the heights as they will be, the old focus
    // row back to normal and the new one enlarged, because the grids are resized further down. The
    // bounds check covers an old row beyond the present row count.
    if (previous >= 1 && previous < int(heights.size())) heights[size_t(previous)] = DefaultRowHeight();
    heights[size_t(row)] = FocusHeight();
    const int visible = DrawGrid1->Height - DrawGrid1->RowHeights[0];
    const int wanted = TopRowShowing(row, top, heights, visible);
    if (scroll && wanted != top) SetTopRow(wanted);
    if (control == DrawGrid1 || control == DrawGrid2) {
        SelectSide(static_cast<TMsgDrawGrid*>(control), row, 1);
    } else {
        // A click on the strike names neither call nor put, so the side is chosen from the current
        // contract and the previous focus row.
        const int side = StrikeClickSide(Chain, attr.contract.Get(), previous);
        SelectSide(side == kPutSide ? DrawGrid2 : DrawGrid1, row, 1);
    }
    // Compared with the top row on entry, so a selection that did not scroll asks for no new
    // subscription.
    if (DrawGrid1->TopRow != top) RequestSubscriptionUpdate();
    SetRowHeights(row, FocusHeight());
    if (previous != row) {
        if (previous >= 1 && previous < DrawGrid1->RowCount) {
            SetRowHeights(previous, DefaultRowHeight());
            RedrawRow(previous);
        }
    }
    RedrawRow(row);
}

void TReportTStl::FocusView() {
    // The grids take the board's keys; the cell window itself would drop them.
    TMsgDrawGrid* grid = StrikeClickSide(Chain, attr.contract.Get(), FocusRow) == kPutSide ? DrawGrid2 : DrawGrid1;
    if (grid && grid->HandleAllocated() && grid->Visible)
        ::SetFocus(grid->GetHandle());
    else
        TChildView::FocusView();
}

void TReportTStl::SelectSide(TMsgDrawGrid* grid, int row, int referenceRow) {
    STKPTR chosen;
    int side = kCallSide;
    // The leading :: calls the free function and not this method. It may settle on the other side
    // than the grid asked for, so the focus below follows side. When it returns false, the
    // contract, focus and order panel stay as they were.
    if (!::SelectSide(Chain, grid == DrawGrid2 ? kPutSide : kCallSide, row, referenceRow, chosen, side)) return;
    if (GridTakesFocus) {
        TMsgDrawGrid* target = side == kPutSide ? DrawGrid2 : DrawGrid1;
        // IsWindowVisible also takes the parent windows into account, so a grid inside a hidden
        // parent is not given the focus.
        if (target->HandleAllocated() && IsWindowVisible(target->GetHandle())) target->SetFocus();
    }
    // Set first, so that attr.contract is already the new one when LinkToOrderPanel runs.
    attr.contract.Set(chosen);
    LinkToOrderPanel();
}
