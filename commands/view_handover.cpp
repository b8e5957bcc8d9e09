// The commands' hand-over of contracts and periods to the page's views.
#include "commands/view_handover.h"

#include "core/window_messages.h"
#include "commands/command_frame.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/winuser.h"

// Turns the main window's commands into what the page shows. A request is packed into view
// attributes; a matching view is found and may be handed them, or a new view is made in the active
// cell. During a hand-over the page's Broadcasting pointer gives the view the full attributes, and
// a step list travelling with them is counted by reference. Switching the chart period uses the
// same path after taking over the active cell's list. Without a page these commands change
// nothing.
TMultiViewChild* ActiveCellOf(CommandFrame& frame) {
    TMultiViewMain* page = frame.PageView();
    return page ? page->ActiveCell : nullptr;
}

void ZoomToCell(TMultiViewMain& page, TMultiViewChild* cell) {
    // The zoom is posted, not sent, so it is handled after the running command has returned to the
    // message loop.
    if (cell && page.ZoomedCell && page.ZoomedCell != cell)
        PostMessageA(page.GetHandle(), WM_CELL_ZOOM, 0, reinterpret_cast<LPARAM>(cell));
}

TMultiViewChild* ShowOrCreateView(CommandFrame& frame, ViewKind kind, bool any, const VIEW_ATTR_15& attrs,
                                  bool handOver) {
    TMultiViewMain* page = frame.PageView();
    if (!page) return nullptr;
    if (TMultiViewChild* found = page->FindView(kind, any)) {
        if (handOver) {
            // The view takes its own reference to the list, as a broadcast receiver does.
            const uint32_t list = KindSteps(kind) ? attrs.StepListId() : 0;
            if (list) AddStepListRef(list);
            // The former pointer is put back afterwards because this hand-over can run inside
            // another broadcast. attrs belongs to the caller, so the page must not keep its
            // address once the command has returned.
            const VIEW_ATTR_15* outer = page->Broadcasting;
            page->Broadcasting = &attrs;
            found->ViewCommand(ViewCommand::ShowContract, attrs.contract.Get(), attrs.blockShown, 1);
            page->Broadcasting = outer;
            // The command may have replaced the view, so ownership is checked before found is
            // touched again.
            if (!page->IsOwnCell(found)) return nullptr;
            // A view that kept what it showed (a chart already on the contract) took no list: its reference goes.
            if (list && found->attr.StepListId() != list) ReleaseStepList(list);
        }
        page->SetActiveCell(found);
        ZoomToCell(*page, found);
        return found;
    }
    TMultiViewChild* active = page->ActiveCell;
    return active ? page->CreateView(active->node, attrs, true, 1, true) : nullptr;
}

void ApplyTickChartRule(CommandFrame& frame, TMultiViewChild* trend, bool reused) {
    if (!trend || trend->Kind() != ViewKind::Trend) return;
    const bool tickFirst = frame.TickFirst();
    // A reused view is toggled in either direction to match the preference. A new one is toggled
    // only when it came up as the tick chart and the preference is off.
    if (reused ? tickFirst != trend->ShowsTickChart() : !tickFirst && trend->ShowsTickChart()) trend->ToggleTickChart();
}

void ShowInLinkedView(CommandFrame& frame, const VIEW_ATTR_15& attrs) {
    TMultiViewMain* page = frame.PageView();
    if (!page) return;
    page->BroadcastStock(attrs, page->ZoomedCell != nullptr);
    // Asked before the view is shown: afterwards a newly made view would be found too and pass for
    // a reused one.
    const bool reused = page->FindView(attrs.kind, false) != nullptr;
    ApplyTickChartRule(frame, ShowOrCreateView(frame, attrs.kind, false, attrs, false), reused);
}

int32_t TellView(TMultiViewChild* view, ViewCommand code, int32_t a) {
    return view ? view->ViewCommand(code, STKPTR(uint8_t(255), uint8_t(255), uint16_t(0xFFFF)), a, 0) : 0;
}

void TakeStepListOf(TMultiViewChild& cell, VIEW_ATTR_15& attrs) {
    uint32_t id = 0;
    int32_t index = 0;
    if (cell.Kind() == ViewKind::QuoteBoard) {
        // The board answers with the id of the list it built, 0 for none; the row index is asked
        // for only when there is a list.
        id = uint32_t(TellView(&cell, ViewCommand::NewRowStepList));
        if (id) index = TellView(&cell, ViewCommand::CurrentRowIndex);
    } else if (!cell.HandOverStepList(id, index)) {
        // A refusal may leave a value in id; clearing it keeps the attributes' own list untouched.
        id = 0;
    }
    if (id) attrs.SetStepList(id, index);
}

void SwitchChartPeriod(CommandFrame& frame, int period) {
    TMultiViewMain* page = frame.PageView();
    TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
    if (!cell || period < 0 || period > 14) return;
    const ViewKind kind = cell->Kind();
    if (period == 0) {
        if (kind == ViewKind::Trend) {
            if (!cell->ShowsTickChart()) cell->ToggleTickChart();
        } else {
            PostMessageA(page->GetHandle(), WM_CELL_SHOW_TICK, 0, reinterpret_cast<LPARAM>(cell));
        }
        return;
    }
    if (kind == ViewKind::KLine) {
        // A K-line cell changes its own period, 3 and 12 included, so no attributes are needed.
        TellView(cell, ViewCommand::ShowPeriod, period);
        return;
    }
    const bool asksN = period == 3 || period == 12;
    VIEW_ATTR_15 attrs;
    InitViewAttr(ViewKind::KLine, attrs);
    attrs.contract = cell->attr.contract;
    attrs.blockShown = cell->attr.blockShown;
    // For 3 and 12 the period stays as InitViewAttr left it, and the chart is told once it is up.
    // From a trend view, 5 travels in the attributes, while 12 follows as a separate ShowPeriod
    // command.
    if (!asksN) attrs.period = static_cast<uint8_t>(period);
    if (kind == ViewKind::Trend || kind == ViewKind::F10Text || kind == ViewKind::QuoteBoard ||
        kind == ViewKind::OptionTBoard)
        TakeStepListOf(*cell, attrs);
    const uint32_t list = attrs.StepListId();
    TMultiViewChild* chart = ShowOrCreateView(frame, ViewKind::KLine, false, attrs, true);
    // A new list no view took (the page refused the view) is let go again.
    if (const ContractStepList* l = list && !chart ? FindContractStepList(list) : nullptr)
        if (l->RefCount == 0) ReleaseStepList(list);
    if (asksN && chart && chart->Kind() == ViewKind::KLine) TellView(chart, ViewCommand::ShowPeriod, period);
}
