// The toolbar's and the menus' commands on the active cell: the switch to a candlestick or trend chart with the
// cell's contract and its list to step through, zoom, step back, the cell messages, data reload, the analysis menu's
// state and its indicator menus, history recall and the indicator manager.
#include <cstring>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/view_handover.h"
#include "core/dialog_hold.h"
#include "core/string_helpers.h"
#include "formula/index_manager.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/menus.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

constexpr uint32_t kSwitchPumpMs = 500;

ViewKind KindOf(const TMultiViewChild* cell) {
    return cell ? cell->Kind() : ViewKind::Blank;
}

// The active cell's contract to a chart of the target kind, a linked one of that kind reused.
void SwitchToChart(CommandFrame& frame, ViewKind target) {
    TMultiViewChild* cell = ActiveCellOf(frame);
    const ViewKind kind = KindOf(cell);
    const ViewKind other = target == ViewKind::KLine ? ViewKind::Trend : ViewKind::KLine;
    if (kind != other && kind != ViewKind::QuoteBoard && kind != ViewKind::F10Text && kind != ViewKind::OptionTBoard)
        return;
    VIEW_ATTR_15 attrs;
    InitViewAttr(target, attrs);
    attrs.contract = cell->attr.contract;
    attrs.blockShown = cell->attr.blockShown;
    if (target == ViewKind::Trend && frame.TickFirst()) attrs.modeBits |= 8;
    TakeStepListOf(*cell, attrs);
    const uint32_t list = attrs.StepListId();
    TMultiViewMain* page = frame.PageView();
    const bool reused = page && page->FindView(target, false) != nullptr;
    TMultiViewChild* shown = ShowOrCreateView(frame, target, false, attrs, true);
    // A new list that no view took (the page refused the view) is let go again.
    if (const ContractStepList* l = list && !shown ? FindContractStepList(list) : nullptr)
        if (l->RefCount == 0) ReleaseStepList(list);
    if (target == ViewKind::Trend) ApplyTickChartRule(frame, shown, reused);
}

// An indicator's place in the store, as GetIndexAt counts it; -1 when the store has none of that name.
int32_t IndicatorPlace(const char* name) {
    CVxIndexManager* store = CVxIndexManager::Instance();
    const CVxIndex* wanted = store->FindIndex(name);
    int32_t base = 0;
    for (CVxIndexGroup* group = store->firstGroup; wanted && group; group = group->next) {
        int32_t i = 0;
        for (CVxIndex* index = group->first; index; index = index->next, ++i)
            if (index == wanted) return base + i;
        base += int32_t(group->count);
    }
    return -1;
}

}  // namespace

bool Commands::ActiveIs(ViewKind kind) {
    return KindOf(ActiveCellOf(frame_)) == kind;
}

int32_t Commands::TellActiveView(ViewKind kind, ViewCommand code, int32_t a) {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    return KindOf(cell) == kind ? TellView(cell, code, a) : 0;
}

void Commands::ShowKLineChart() {
    if (KindOf(ActiveCellOf(frame_)) == ViewKind::KLine) return;
    SwitchToChart(frame_, ViewKind::KLine);
}

void Commands::ShowTrendChart() {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    if (KindOf(cell) == ViewKind::Trend) {
        // Only a tick chart goes back to the minute trend.
        if (cell->ShowsTickChart()) cell->ToggleTickChart();
        return;
    }
    SwitchToChart(frame_, ViewKind::Trend);
}

void Commands::ZoomActiveView(bool in) {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    if (!cell) return;
    if (cell->Kind() == ViewKind::Trend) {
        // The trend chart zooms by its own arrow keys; one key-down, as a held key would start.
        keybd_event(in ? VK_UP : VK_DOWN, 0, KEYEVENTF_EXTENDEDKEY, 0);
        return;
    }
    cell->ViewCommand(ViewCommand::ZoomStep, STKPTR(), in ? 1 : -1, 0);
}

void Commands::StepBack() {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    if (!cell) return;
    TWinControl* focused = cell->ActiveControl;
    HWND target = focused && focused->HandleAllocated() ? focused->GetHandle()
                  : cell->HandleAllocated()             ? cell->GetHandle()
                                                        : nullptr;
    if (target) PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0);
}

void Commands::PostCellMessage(UINT message, WPARAM wParam) {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    TMultiViewMain* page = cell ? cell->owner : nullptr;
    if (page && page->HandleAllocated())
        PostMessageA(page->GetHandle(), message, wParam, reinterpret_cast<LPARAM>(cell));
}

void Commands::ReloadChart() {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    const ViewKind kind = KindOf(cell);
    if (kind != ViewKind::Trend && kind != ViewKind::KLine) return;
    TellView(cell, ViewCommand::ReloadData);
}

void Commands::EditBoardColumns() {
    TMultiViewChild* cell = ActiveCellOf(frame_);
    if (KindOf(cell) != ViewKind::QuoteBoard) return;
    TellView(cell, ViewCommand::EditColumns);
}

AnalysisMenuState Commands::AnalysisMenu() {
    AnalysisMenuState state;
    TMultiViewChild* chart = ActiveCellOf(frame_);
    if (KindOf(chart) != ViewKind::KLine) return state;
    const TMarketData* market = GetMarket(chart->attr.contract.Get().market);
    state.exRightsShown = market && market->info.kind == 0;
    const int32_t bits = TellView(chart, ViewCommand::AnalysisState);
    state.exRightsMode = bits & kAnalysisExRightsMask;
    state.overlayAxisShown = (bits & kAnalysisOverlayAxis) != 0;
    state.overlayRelative = (bits & kAnalysisOverlayRelative) != 0;
    state.percentAxisShown = (bits & kAnalysisPercentAxis) != 0;
    state.reverseAxisOn = (bits & kAnalysisReverseAxis) != 0;
    return state;
}

void Commands::BuildIndicatorMenu(TMenuItem* menu, TComponent* owner, const std::function<void(TObject*)>& onClick) {
    if (!menu) return;
    menu->Clear();
    char caption[160];
    for (CVxIndexGroup* group = CVxIndexManager::Instance()->firstGroup; group; group = group->next) {
        auto* entry = new TMenuItem(owner);
        entry->Caption = group->name;
        // A group without indicators has nothing to choose: greyed, not an item that runs nothing.
        entry->Enabled = group->first != nullptr;
        menu->Add(entry);
        for (CVxIndex* index = group->first; index; index = index->next) {
            IndicatorMenuCaption(index, caption);
            auto* item = new TMenuItem(owner);
            item->Caption = caption;
            item->OnClick = onClick;
            entry->Add(item);
        }
    }
}

bool Commands::PumpAfterSwitch() {
    if (pumping_) return false;
    pumping_ = true;
    const uint32_t start = GetTickCount();
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The loop that owns the queue still has to see it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (TicksElapsed(start, GetTickCount(), kSwitchPumpMs)) break;
        Sleep(1);
    }
    pumping_ = false;
    return true;
}

void Commands::ChooseIndicator(const char* caption) {
    // Started from inside a running pump (the queue it runs), the choice would switch the cell under the first.
    if (pumping_ || !caption || !ActiveCellOf(frame_)) return;
    if (!ActiveIs(ViewKind::KLine)) {
        ShowKLineChart();
        if (!PumpAfterSwitch()) return;
    }
    char name[16];
    IndicatorNameOfCaption(caption, name);
    ApplyIndicator(name);
}

void Commands::ApplyIndicator(const char* name) {
    if (!ActiveIs(ViewKind::KLine)) return;
    const int32_t place = IndicatorPlace(name);
    if (place >= 0) TellActiveView(ViewKind::KLine, ViewCommand::ApplyIndicator, place);
}

void Commands::RecallHistory(TObject* item) {
    if (pumping_ || !ActiveCellOf(frame_)) return;
    if (!ActiveIs(ViewKind::Trend)) {
        ShowTrendChart();
        if (!PumpAfterSwitch()) return;
    }
    if (auto* recall = dynamic_cast<TComponent*>(item))
        TellActiveView(ViewKind::Trend, ViewCommand::RecallHistory, int32_t(recall->Tag));
}

void Commands::RunIndicatorManager() {
    DialogHold hold;
    RunIndexManager(frame_.DialogOwner());
}
