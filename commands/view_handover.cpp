// The commands' hand-over of contracts and periods to the page's views.
#include "commands/view_handover.h"

#include <vector>

#include "board/board_rows.h"
#include "board/report_form.h"
#include "charts/tech_form.h"
#include "controls/msg_draw_grid.h"
#include "core/window_messages.h"
#include "commands/command_frame.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/winuser.h"

TMultiViewChild* ActiveCellOf(CommandFrame& frame) {
    TMultiViewMain* page = frame.PageView();
    return page ? page->ActiveCell : nullptr;
}

void ZoomToCell(TMultiViewMain& page, TMultiViewChild* cell) {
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
            const VIEW_ATTR_15* outer = page->Broadcasting;
            page->Broadcasting = &attrs;
            found->ViewCommand(ViewCommand::ShowContract, attrs.contract.Get(), attrs.blockShown, 1);
            page->Broadcasting = outer;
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
    if (reused ? tickFirst != trend->ShowsTickChart() : !tickFirst && trend->ShowsTickChart()) trend->ToggleTickChart();
}

void ShowInLinkedView(CommandFrame& frame, const VIEW_ATTR_15& attrs) {
    TMultiViewMain* page = frame.PageView();
    if (!page) return;
    page->BroadcastStock(attrs, page->ZoomedCell != nullptr);
    const bool reused = page->FindView(attrs.kind, false) != nullptr;
    ApplyTickChartRule(frame, ShowOrCreateView(frame, attrs.kind, false, attrs, false), reused);
}

uint32_t MakeBoardContractList(const TReport& board, int32_t& index) {
    if (!board.rows || board.rowCount <= 0) return 0;
    std::vector<STKPTR> contracts;
    contracts.reserve(size_t(board.rowCount));
    for (int i = 0; i < board.rowCount; ++i) contracts.push_back(RowContract(board.rows[i]));
    index = board.DrawGrid1 ? board.DrawGrid1->Row - 1 : 0;
    return NewContractStepList(contracts.data(), board.rowCount);
}

void TakeStepListOf(TMultiViewChild& cell, VIEW_ATTR_15& attrs) {
    uint32_t id = 0;
    int32_t index = 0;
    if (cell.Kind() == ViewKind::QuoteBoard) {
        if (auto* board = dynamic_cast<TReport*>(&cell)) id = MakeBoardContractList(*board, index);
    } else if (!cell.HandOverStepList(id, index)) {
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
        if (auto* chart = dynamic_cast<TTechForm*>(cell)) chart->SetPeriod(period);
        return;
    }
    const bool asksN = period == 3 || period == 12;
    VIEW_ATTR_15 attrs;
    InitViewAttr(ViewKind::KLine, attrs);
    attrs.contract = cell->attr.contract;
    attrs.blockShown = cell->attr.blockShown;
    if (!asksN) attrs.period = static_cast<uint8_t>(period);
    if (kind == ViewKind::Trend || kind == ViewKind::F10Text || kind == ViewKind::QuoteBoard ||
        kind == ViewKind::OptionTBoard)
        TakeStepListOf(*cell, attrs);
    const uint32_t list = attrs.StepListId();
    TMultiViewChild* chart = ShowOrCreateView(frame, ViewKind::KLine, false, attrs, true);
    // A new list no view took (the page refused the view) is let go again.
    if (const ContractStepList* l = list && !chart ? FindContractStepList(list) : nullptr)
        if (l->RefCount == 0) ReleaseStepList(list);
    if (asksN)
        if (auto* tech = dynamic_cast<TTechForm*>(chart)) tech->SetPeriod(period);
}
