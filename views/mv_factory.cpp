// The view factory and the page-wide view services: a view made by kind into a cell, the cell switched to another
// kind of view or back to the one before, a view found by kind, a contract told to the linked charts.
#include <cstring>

#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "views/news_url_form.h"
#include "views/view_factory.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// CreateView trims before it appends: at 20 entries the oldest five go and the new one makes
// sixteen, so the next trim is several switches away.
constexpr int kHistoryLimit = 20;
constexpr int kHistoryDrop = 5;

// The two boards are where going back ends. CreateView keeps such an entry at position 0 even when
// it would be a duplicate, and ShowPreviousView returns the cell unchanged when a board has no
// history left.
bool IsHomeKind(ViewKind kind) {
    return kind == ViewKind::QuoteBoard || kind == ViewKind::OptionTBoard;
}

// The kind is tested before the id is read, because a view that does not step can use the same
// storage for its block ids; 0 means there is no list to count or release.
uint32_t HeldStepList(const VIEW_ATTR_15& entry) {
    return KindSteps(entry.kind) ? entry.StepListId() : 0;
}

HWND MainWindow() {
    ViewServices* services = GetViewServices();
    return services ? services->MainWindow() : nullptr;
}

}  // namespace

// Takes entries out of a history and gives back the step list reference each one held. A count
// that runs past the end is cut: from 15 with count 10 in a history of 18 drops three. A start
// that is negative or past the end drops nothing, so a caller may pass GetCount() - 1 for an empty
// history.
void DropHistoryEntries(EArray<VIEW_ATTR_15>* history, int from, int count) {
    if (!history || count <= 0 || from < 0 || from >= history->GetCount()) return;
    if (count > history->GetCount() - from) count = history->GetCount() - from;
    // The ids are read from the entries, so the references must be released before Delete removes
    // them.
    for (int i = from; i < from + count; ++i) ReleaseStepList(HeldStepList(history->GetItems()[i]));
    history->Delete(from, count);
}

// Releases the references and then the array itself. The caller's own pointer is left as it was
// and has to be cleared there, as DestroyTree and CloseCell do.
void FreeAttributeHistory(EArray<VIEW_ATTR_15>* history) {
    if (!history) return;
    DropHistoryEntries(history, 0, history->GetCount());
    delete history;
}

// Fills a node that has no view yet; whatever node->Cell held is overwritten without being freed.
// A kind without a constructor gets a TBareCell. If that kind has a class of its own, the bare
// cell still keeps its settings and data, so they are not lost; otherwise the data is deleted
// here. Either way the caller gives cellData up.
TMultiViewChild* TMultiViewMain::MakeCell(PageNode* node, const VIEW_ATTR_15& attributes, MVCDATA_16* cellData,
                                          uint8_t newsList) {
    TMultiViewChild* cell = nullptr;
    if (ViewConstructor make = ViewClassOf(attributes.kind))
        cell = make(this, newsList, &attributes, cellData, nullptr, node);
    if (!cell) {
        const bool keep = KindHasOwnClass(attributes.kind);
        // The cell takes the settings' display bits into its cell data; a kept cell keeps the ones it was read with.
        const uint32_t storedProperty = cellData ? cellData->property : 0;
        cell = new TBareCell(this, keep ? cellData : nullptr, nullptr, node);
        if (keep) {
            // Assigning attr as a whole would also replace the property the new cell already has,
            // so it is saved first and put back when there is no cell data.
            const uint32_t property = cell->attr.property;
            cell->attr = attributes;
            if (cellData)
                cellData->property = storedProperty;
            else
                cell->attr.property = property;
        } else {
            // The bare cell was given null in this case, so nothing else would free the data.
            delete cellData;
        }
    }
    node->Cell = cell;
    return cell;
}

void TMultiViewMain::CaptureCellData(TMultiViewChild* cell) {
    if (!cell) return;
    cell->CaptureViewState();
    if (cell->data) cell->data->linked = cell->linked;
}

// Puts a new view into a node and retires the one that was there. The new view is built on the old
// one's data and history, takes over its link, request number, activity and zoom, and only then is
// the old view closed, recorded in the history and deleted. After the call a pointer to the old
// view is dead; callers go on with the returned one. Null comes back only for a null node.
TMultiViewChild* TMultiViewMain::CreateView(PageNode* node, const VIEW_ATTR_15& attributes, bool activateMain,
                                            uint8_t newsList, bool captureOld) {
    if (!node) return nullptr;
    TMultiViewChild* old = node->Cell;
    // A copy, because the property bits change below and the caller's settings must stay as they
    // were.
    VIEW_ATTR_15 attrs = attributes;
    if (old && captureOld) CaptureCellData(old);
    if (KindSteps(attrs.kind) && attrs.StepListId()) AddStepListRef(attrs.StepListId());
    // Records whether the view was reached from the quote board. The active cell decides, not the
    // one being replaced: a quote board sets the bit, an option board clears it, and another view
    // passes its own bit on. A chart opened from a board and then switched to another chart
    // therefore keeps the mark.
    if (ActiveCell && !IsHomeKind(attrs.kind)) {
        attrs.LoadProperty();
        if (ActiveCell->Kind() == ViewKind::QuoteBoard)
            attrs.property |= kPropertyFromBoard;
        else if (ActiveCell->Kind() == ViewKind::OptionTBoard)
            attrs.property &= ~kPropertyFromBoard;
        else
            attrs.property = (attrs.property & ~kPropertyFromBoard) | (ActiveCell->attr.property & kPropertyFromBoard);
        attrs.SaveProperty();
    }

    MVCDATA_16* data = old ? old->data : nullptr;
    EArray<VIEW_ATTR_15>* history = old ? old->history : nullptr;
    // A kind not built yet shows its contract on a board; the blank kind, exchange information and unknown codes
    // give the default board; without a board class the cell stays blank.
    TMultiViewChild* made = nullptr;
    ViewConstructor make = ViewClassOf(attrs.kind);
    ViewConstructor board = ViewClassOf(ViewKind::QuoteBoard);
    if (make) {
        made = make(this, newsList, &attrs, data, history, node);
    } else if (board && KindHasOwnClass(attrs.kind)) {
        // Only the contract is carried into fresh board settings, since the rest of attrs belongs
        // to a different kind. The block is looked up only when the contract has a name item, and
        // a result of 0 leaves the block InitViewAttr chose.
        VIEW_ATTR_15 onContract;
        InitViewAttr(ViewKind::QuoteBoard, onContract);
        onContract.contract = attrs.contract;
        if (GetNameItem(attrs.contract.Get())) {
            const int block = BlockFindByInstrument(attrs.contract.Get());
            if (block) onContract.blockShown = block;
        }
        made = board(this, newsList, &onContract, data, history, node);
    } else if (board) {
        made = board(this, newsList, nullptr, data, history, node);
    }
    if (!made) made = new TBareCell(this, data, history, node);
    if (!old) {
        node->Cell = made;
        LayoutNode(node, true, true);
        // Copied by hand after construction, so the url arrives on each path, including the
        // default board, which was given no settings at all.
        memcpy(made->attr.url, attrs.url, sizeof made->attr.url);
        return made;
    }

    made->linked = old->linked;
    // FindCellWindow looks cells up by this number, so a lookup with the old view's number now
    // reaches the new view.
    made->requestBase = old->requestBase;
    node->Cell = made;
    // Done while the old view still exists, because a change of active cell calls OnDeactivated on
    // the previous one and redraws its frame.
    if (old == ActiveCell) made->Activate();
    // The zoom passes to the new view as a flag, the page's pointer and the first button together.
    // LayoutNode moves no windows while a cell is zoomed, so LayoutAll is needed here to place it.
    if (old == ZoomedCell) {
        old->zoomed = 0;
        made->zoomed = 1;
        ZoomedCell = made;
        SwapBoxButton(made, kBoxZoom, kBoxRestore);
        LayoutAll();
    } else {
        LayoutNode(node, true, true);
    }
    // The new view holds both objects now; clearing the pointers before the close and the delete
    // leaves them with one holder.
    old->data = nullptr;
    old->history = nullptr;
    if (old->HandleAllocated()) SendMessageA(old->GetHandle(), WM_CLOSE, 0, 0);

    if (history) {
        const ViewKind oldKind = old->Kind();
        // Searches from the newest entry and drops at most one of the old view's kind, so the view
        // being left moves to the end instead of appearing twice. Leaving the K-line with board,
        // K-line, trend in the history gives board, trend, K-line.
        for (int i = history->GetCount() - 1; i >= 0; --i) {
            const VIEW_ATTR_15& entry = history->GetItems()[i];
            if (entry.kind != oldKind) continue;
            if (i == 0 && IsHomeKind(oldKind)) continue;
            // Bit 8 tells tick mode from trend mode, so the two are remembered as separate
            // entries.
            if (oldKind == ViewKind::Trend && ((entry.modeBits ^ old->attr.modeBits) & 8) != 0) continue;
            DropHistoryEntries(history, i, 1);
            break;
        }
        if (history->GetCount() >= kHistoryLimit) DropHistoryEntries(history, 0, kHistoryDrop);
        const uint32_t held = HeldStepList(old->attr);
        // The history entry needs a reference of its own, counted only if Add really stored it.
        if (history->Add(old->attr) >= 0 && held) AddStepListRef(held);
    }
    old->node = nullptr;
    delete old;
    if (activateMain)
        if (HWND main = MainWindow()) SetActiveWindow(main);
    memcpy(made->attr.url, attrs.url, sizeof made->attr.url);
    return made;
}

// The active cell is preferred, then the order of the list decides. Unless any is set, cells that
// are not linked are passed over.
TMultiViewChild* TMultiViewMain::FindView(ViewKind kind, bool any) {
    if (ActiveCell && ActiveCell->Kind() == kind && (ActiveCell->linked || any)) return ActiveCell;
    for (int i = 0; i < CellCount(); ++i) {
        TMultiViewChild* cell = Cells->GetAt(i);
        if (cell->Kind() == kind && (cell->linked || any)) return cell;
    }
    return nullptr;
}

// Tells each linked stepping view to show the contract. Broadcasting points at the caller's
// settings only during the call, and the outer value is put back so that a nested broadcast leaves
// no pointer to its own settings behind. The result is false when no cell was told or when the
// last one told was the F10 text.
bool TMultiViewMain::BroadcastStock(const VIEW_ATTR_15& attributes, bool zoomFirst) {
    bool zoomPosted = false;
    ViewKind lastKind = ViewKind::Blank;
    bool any = false;
    const VIEW_ATTR_15* outer = Broadcasting;
    Broadcasting = &attributes;
    // The list may change while a view switches its contract; each cell is looked at by position once.
    for (int i = 0; i < CellCount(); ++i) {
        TMultiViewChild* cell = Cells->GetAt(i);
        const ViewKind kind = cell->Kind();
        if (!KindSteps(kind) || !cell->linked) continue;
        const uint32_t list = attributes.StepListId();
        if (list) AddStepListRef(list);
        cell->ViewCommand(ViewCommand::ShowContract, attributes.contract.Get(), attributes.blockShown, 1);
        // A view that kept what it showed (a chart already on the contract) took no list: its reference goes.
        if (list && IsOwnCell(cell) && cell->attr.StepListId() != list) ReleaseStepList(list);
        // At most one zoom is requested, for the first cell told; if that cell is zoomed already,
        // the request counts as done. Posting leaves the layout alone until the loop is over.
        if (zoomFirst && !zoomPosted) {
            if (cell != ZoomedCell) PostMessageA(GetHandle(), WM_CELL_ZOOM, 0, reinterpret_cast<LPARAM>(cell));
            zoomPosted = true;
        }
        lastKind = kind;
        any = true;
    }
    Broadcasting = outer;
    return any && lastKind != ViewKind::F10Text;
}

// Turns a cell message into a view kind, collects the settings for it and lets CreateView replace
// the cell. The settings come from the newest history entry of that kind or from the defaults,
// then the contract now shown is put over them.
void TMultiViewMain::SwitchCellView(UINT message, TMultiViewChild* cell, WPARAM wParam) {
    if (!IsOwnCell(cell) || !cell->node) return;
    const ViewKind current = cell->Kind();
    uint8_t newsList = 1;
    ViewKind kind;
    switch (message) {
        case WM_CELL_SHOW_BOARD:
            kind = ViewKind::QuoteBoard;
            break;
        case WM_CELL_SHOW_TICK:
        case WM_CELL_SHOW_TREND:
            // Ticks and trend are one kind of view, so a cell already showing it is toggled in
            // place and not rebuilt.
            if (current == ViewKind::Trend) {
                const bool wantTicks = message == WM_CELL_SHOW_TICK;
                if (cell->ShowsTickChart() != wantTicks) cell->ToggleTickChart();
                return;
            }
            kind = ViewKind::Trend;
            break;
        case WM_CELL_SHOW_KLINE:
            kind = ViewKind::KLine;
            break;
        case WM_CELL_SHOW_F10:
            kind = ViewKind::F10Text;
            break;
        case WM_CELL_SHOW_NEWS:
            kind = ViewKind::News;
            break;
        case WM_CELL_SHOW_TBOARD:
            kind = ViewKind::OptionTBoard;
            break;
        case WM_CELL_SHOW_WEB: {
            if (current == ViewKind::News || UrlDialogOpen ||
                ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Option", "EnableCreateWebPage", 0) != 1)
                return;
            kind = ViewKind::News;
            break;
        }
        default:
            return;
    }
    if (current == kind) return;

    VIEW_ATTR_15 attrs;
    if (message == WM_CELL_SHOW_WEB) {
        UrlDialogOpen = 1;
        auto* dialog = new TTSetNewsUrlForm(this);
        int result;
        {
            DialogHold hold(DialogHold::ModalOnly);
            result = dialog->ShowModal();
        }
        if (result == mrOk) {
            memset(cell->attr.url, 0, sizeof cell->attr.url);
            memcpy(cell->attr.url, dialog->Url, sizeof cell->attr.url - 1);
            // Zero marks a url that was entered and has to be copied into attrs below. Cancelling
            // leaves 1, and the switch goes on to the news view as for WM_CELL_SHOW_NEWS.
            newsList = 0;
        }
        delete dialog;
        UrlDialogOpen = 0;
        // The cell may have gone while the dialog ran.
        if (!IsOwnCell(cell) || !cell->node) return;
    }
    bool found = false;
    if (cell->history)
        for (int i = cell->history->GetCount() - 1; i >= 0 && !found; --i)
            if (cell->history->GetItems()[i].kind == kind) {
                attrs = cell->history->GetItems()[i];
                found = true;
            }
    if (!found) InitViewAttr(kind, attrs);
    if (newsList == 0) memcpy(attrs.url, cell->attr.url, sizeof attrs.url);
    // The remembered settings may name an older contract; the one on screen wins. A blank cell has
    // none to give, so the remembered one stands.
    if (current != ViewKind::Blank) {
        attrs.contract = cell->attr.contract;
        attrs.blockShown = cell->attr.blockShown;
    }
    uint32_t listId = 0;
    int32_t listIndex = 0;
    // Only the stepping views read a list; a board would lose the last of its block ids to it.
    if (KindSteps(kind) && cell->HandOverStepList(listId, listIndex)) attrs.SetStepList(listId, listIndex);

    // The old cell is deleted in this call; from here on only made may be used.
    TMultiViewChild* made = CreateView(cell->node, attrs, true, newsList, true);
    if (!made) return;
    if (made->Kind() == ViewKind::Trend) {
        made->attr.modeBits &= ~0x10;
        // The remembered mode can be the opposite of the one asked for. The same message is then
        // posted for the new cell, and on that second pass the trend branch above toggles it.
        if ((message == WM_CELL_SHOW_TREND && made->ShowsTickChart()) ||
            (message == WM_CELL_SHOW_TICK && !made->ShowsTickChart()))
            PostMessageA(GetHandle(), message, 0, reinterpret_cast<LPARAM>(made));
        if (message == WM_CELL_SHOW_TREND && wParam) made->ShowTrendOfDate(static_cast<uint32_t>(wParam));
    }
}

// Goes one step back and returns the view the node then holds, which is the same cell when there
// is nothing to go back to. CreateView adds the view being left to the history, so both paths take
// it out again; otherwise a second step back would return to it.
TMultiViewChild* TMultiViewMain::ShowPreviousView(TMultiViewChild* cell) {
    if (!IsOwnCell(cell) || !cell->node) return cell;
    EArray<VIEW_ATTR_15>* history = cell->history;
    const ViewKind kind = cell->Kind();
    if (!history || history->IsEmpty()) {
        if (IsHomeKind(kind)) return cell;
        VIEW_ATTR_15 board;
        InitViewAttr(ViewKind::QuoteBoard, board);
        board.contract = cell->attr.contract;
        board.blockShown = cell->attr.blockShown;
        TMultiViewChild* made = CreateView(cell->node, board, true, 1, true);
        if (made && made->history) DropHistoryEntries(made->history, made->history->GetCount() - 1, 1);
        return made;
    }
    // A copy, because CreateView changes the array this entry lives in.
    VIEW_ATTR_15 entry = history->GetLast();
    if (history->GetCount() == 1 && entry.kind == kind) return cell;
    if (entry.kind == ViewKind::Blank && IsHomeKind(kind)) {
        DropHistoryEntries(history, history->GetCount() - 1, 1);
        return cell;
    }
    // A board of the same market follows the contract now shown, with its block looked up afresh;
    // a board of another market comes back as it was left.
    if (entry.kind == ViewKind::QuoteBoard && entry.contract.market == cell->attr.contract.market) {
        entry.contract = cell->attr.contract;
        entry.blockShown = BlockFindByInstrument(cell->attr.contract.Get());
    } else if (entry.kind == ViewKind::OptionTBoard) {
        entry.contract = cell->attr.contract;
    } else if (KindSteps(entry.kind) && KindSteps(kind)) {
        uint32_t id = 0;
        int32_t index = 0;
        if (cell->HandOverStepList(id, index)) entry.SetStepList(id, index);
    }
    TMultiViewChild* made = CreateView(cell->node, entry, true, 1, true);
    if (!made || !made->history) return made;
    EArray<VIEW_ATTR_15>* kept = made->history;
    const int count = kept->GetCount();
    // Removes the entry just shown and the view just left. With board, K-line in the history and a
    // trend on screen, CreateView makes it board, K-line, trend, and dropping the last two leaves
    // the board. A board at the start of a history of two stays, so it remains the place where
    // going back ends.
    if ((count == 1 || count == 2) && IsHomeKind(kept->GetAt(0).kind))
        DropHistoryEntries(kept, 1, count - 1);
    else
        DropHistoryEntries(kept, count >= 2 ? count - 2 : 0, count >= 2 ? 2 : count);
    return made;
}
