// TTechForm: overlaid contracts and the arbitrage leg in one chain, the spread of the main contract against the
// leg, and the time axis all panes share.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "charts/tech_form.h"
#include "charts/tech_render.h"
#include "charts/tech_host.h"
#include "charts/tech_node_bars.h"
#include "charts/tech_period.h"
#include "charts/tech_settings.h"
#include "core/guarded_heap.h"
#include "core/string_helpers.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/chart_geometry.h"
#include "formula/formula_compiler.h"
#include "formula/index_calc.h"
#include "formula/index_param_file.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/bar_files.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

const char kArbitrageName[] = "套利分析";

// Extra trading code when the name table has one, else the name-table code; upper case, always ended.
void NodeCode(const STKPTR& contract, const NAMEITEM* item, char (&code)[21]) {
    // item must not be null, because its code is read when there is no extra one; both callers
    // test it first.
    const char* ext = GetExtCode(contract);
    const char* shown = ext && *ext ? ext : item->code;
    memset(code, 0, sizeof code);
    // Stops after 20 characters, so the last of the 21 zeroed bytes ends the text. The cast keeps
    // toupper from getting a negative value.
    for (size_t i = 0; i + 1 < sizeof code && shown[i]; ++i)
        code[i] = static_cast<char>(toupper(static_cast<unsigned char>(shown[i])));
}

// Any field other than 0, 1 or 2 reads the close.
int32_t PriceOf(const BarRecord& bar, uint32_t field) {
    switch (field) {
        case 0:
            return bar.open;
        case 1:
            return bar.high;
        case 2:
            return bar.low;
        default:
            return bar.close;
    }
}

// n counts drawn variables only, from 0: the others are passed over without using up a number.
// Null when there are fewer, or no index.
CVxIndexVariable* Output(CVxIndex* index, int n) {
    for (CVxIndexVariable* v = index ? index->variables : nullptr; v; v = v->next)
        if ((v->flags & kVariableDrawn) && n-- == 0) return v;
    return nullptr;
}

void ClearSelected(CVxIndex* index) {
    for (; index; index = index->next) index->selected = 0;
}

HWND MainFrame() {
    ViewServices* services = GetViewServices();
    return services ? services->MainWindow() : nullptr;
}

}  // namespace

// The spread is stored by the leg's bars, not by the axis, so the time is looked up in the leg's
// records. On false, value is left untouched.
bool TTechForm::ArbitrageValueAt(uint32_t time, double& value) const {
    uint32_t count = 0;
    const BarRecord* legBars = InArbitrage() ? NodeBars(overlays, count) : nullptr;
    CVxIndexVariable* spread = legBars ? Output(panes[0], 0) : nullptr;
    const int at = spread ? FindBarByTime(legBars, static_cast<int>(count), time) : -1;
    if (at < 0 || static_cast<uint32_t>(at) >= panes[0]->computedCount) return false;
    value = spread->GetValue(static_cast<uint32_t>(at));
    return true;
}

// Taken before the axis is rebuilt and handed to KeepFirstShownTime afterwards, since bar indexes
// shift when times are added or removed. 0 when the axis is empty.
uint32_t TTechForm::FirstShownTime() const {
    return axisCount ? timeAxis[std::min(GetFirstVisibleBar(), axisCount - 1)] : 0;
}

void TTechForm::KeepFirstShownTime(uint32_t time) {
    const int found = FindTimeIndex(timeAxis, static_cast<int>(axisCount), time);
    BarStrip automatic = Strip();
    // A copy of the strip with the pin removed tells where the view would start by itself. If that
    // is bar 850, a time found at 900 lets the chart follow the newest bar, while one found at 400
    // pins it there. A time no longer on the axis also unpins.
    automatic.fixedFirst = -1;
    fixedFirstBar = found == -1 || static_cast<uint32_t>(found) >= automatic.FirstVisible() ? -1 : found;
}

// Pane 0 takes back its own indicator by the pane's name, keeping the indicators chained behind it.
void TTechForm::RestorePaneZero(bool compute) {
    if (!panes[0]) return;
    CVxIndex* rest = panes[0]->next;
    // The indicators behind are unhooked while the first is overwritten, and hung on again
    // afterwards. If the copy fails they are deleted, as nothing points to them any more.
    panes[0]->next = nullptr;
    if (!attr.graphNames[0][0]) CopyTextToBuffer("K", attr.graphNames[0]);
    if (CVxIndexManager::Instance()->CopyIndex(attr.graphNames[0], panes[0])) {
        LoadIndexParams(panes[0], PeriodSlot());
        panes[0]->next = rest;
        AssignChainLineColors(panes[0]);
        if (compute) ComputeIndex(panes[0], true, false);
        return;
    }
    delete rest;
}

// Adds one contract to the chain with its own copy of pane 0's indicator. Out of arbitrage, a
// contract already overlaid is ignored; in arbitrage, the leg's node is used again for the
// contract passed in.
void TTechForm::AddOverlay(const STKPTR& contract, bool relative, bool refresh) {
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    const intptr_t window = HandleAllocated() ? reinterpret_cast<intptr_t>(GetHandle()) : 0;
    COverlappedStock* node = nullptr;
    if (InArbitrage()) {
        // The leg becomes the first overlay and pane 0 shows its own indicator again.
        node = overlays;
        // Emptying the chain here lets the code below hang the node in again as the first overlay.
        overlays = nullptr;
        node->flag = 1;
        if (node->agent1 != -1 && window) DataAgentRelease(node->agent1, window, 0);
        // The old agent id is cleared once it is released; the request further down gives the node
        // an agent for the new contract.
        node->agent1 = -1;
        node->agent2 = -1;
        RestorePaneZero(refresh);
    } else {
        for (COverlappedStock* n = overlays; n; n = n->next)
            if (n->contract.market == contract.market && n->contract.index == contract.index) return;
        node = new (std::nothrow) COverlappedStock;
        if (!node) return;
    }
    node->index = new (std::nothrow) CVxIndex;
    if (!node->index) {
        delete node;
        return;
    }
    NAMEITEM* item = GetNameItem(contract);
    node->nameEntry = item;
    if (item) NodeCode(contract, item, node->code);
    node->contract = contract;
    // Without a window there is no agent, and NodeBars then gives no records for this node.
    node->agent1 = window ? DataAgentRequest(DataAgentRequestInfo{contract, type, period, window, 0}) : -1;
    node->flag = relative ? 1 : 0;
    if (panes[0] && CVxIndexManager::Instance()->CopyIndex(attr.graphNames[0], node->index)) {
        LoadIndexParams(node->index, PeriodSlot());
        node->index->refLineCount = 0;
        // The overlay takes pane 0's current parameters so that both are calculated alike. The
        // loop is bounded by both counts.
        for (uint32_t i = 0; i < panes[0]->paramCount && i < node->index->paramCount; ++i)
            node->index->SetParam(i, panes[0]->params[i]);
    }
    if (!overlays) {
        overlays = node;
    } else {
        COverlappedStock* tail = overlays;
        for (;; tail = tail->next) {
            // Relative or absolute holds for the chain as a whole, so the walk to the tail also
            // gives the earlier nodes the new flag.
            tail->flag = node->flag;
            if (!tail->next) break;
        }
        tail->next = node;
    }
    overlayRelative = node->flag;

    const uint32_t shown = FirstShownTime();
    if (refresh) {
        BuildBarSeries(false, true, 0);
        KeepFirstShownTime(shown);
    }
    // Runs after the series is rebuilt, so the indicators are calculated on the new axis.
    // Selections fall even without a refresh.
    for (int i = 0; i < PaneCount(); ++i) {
        if (refresh && panes[i] && panes[i]->name[0]) ComputeIndex(panes[i], true, false);
        ClearSelected(panes[i]);
    }
    uint32_t colour = 4;
    // The colour number runs on from one overlay to the next, so each continues where the one
    // before it stopped.
    for (COverlappedStock* n = overlays; n; n = n->next) {
        if (!n->index) continue;
        n->index->selected = 0;
        if (refresh) ComputeOverlay(n, true, false);
        colour = AssignOverlayColours(n->index, colour);
    }
    if (refresh) {
        Invalidate(ChartDirty::Picture);
        if (HWND frame = MainFrame()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
    }
}

// Turns pane 0 into the spread against one leg. The first overlay node, if there is one, becomes
// the leg and the rest are deleted; the pane's other indicators stay chained behind the spread.
void TTechForm::SetArbitrage(const STKPTR& leg, uint32_t priceField, uint8_t mode, bool refresh) {
    if (!panes[0]) return;
    const intptr_t window = HandleAllocated() ? reinterpret_cast<intptr_t>(GetHandle()) : 0;
    if (overlays) {
        // Data is released while the chain is still whole; after the deletions the further nodes
        // could not be reached.
        if (window) overlays->ReleaseData(reinterpret_cast<HWND>(window));
        delete overlays->next;
        overlays->next = nullptr;
        delete overlays->index;
        // The leg carries no indicator, as the spread lives in pane 0. The pointer is nulled so
        // that tests of node->index do not follow a deleted object.
        overlays->index = nullptr;
    } else {
        overlays = new (std::nothrow) COverlappedStock;
        if (!overlays) return;
    }
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    NAMEITEM* item = GetNameItem(leg);
    overlays->nameEntry = item;
    if (item) NodeCode(leg, item, overlays->code);
    overlays->contract = leg;
    overlays->agent1 = window ? DataAgentRequest(DataAgentRequestInfo{leg, type, period, window, 0}) : -1;
    overlays->flag = mode;
    arbitragePriceField = priceField;
    arbitrageMode = mode;

    const uint32_t shown = FirstShownTime();
    if (refresh) {
        BuildBarSeries(false, true, 0);
        KeepFirstShownTime(shown);
    }
    for (int i = 0; i < PaneCount(); ++i) ClearSelected(panes[i]);

    // Pane 0 keeps its name in the view attributes, so leaving arbitrage can bring its indicator back.
    CVxIndex* rest = panes[0]->next;
    // Unhooked so that clearing and recompiling act on the first indicator alone.
    panes[0]->next = nullptr;
    panes[0]->Clear();
    CopyTextToBuffer(kArbitrageName, panes[0]->name);
    panes[0]->flags = kIndexSystem | 2;
    // The formula only provides outputs to write into: two for mode 2, difference and ratio, and
    // one otherwise. ComputeArbitrage replaces the zeros.
    CompileFormulaText(panes[0], mode == 2 ? "0;0;" : "0;", true);
    panes[0]->next = rest;
    AssignChainLineColors(panes[0]);
    // A spread has no percent or logarithmic axis: the value item is checked, the frame's with it.
    if (V1) V1->SetChecked(true);
    if (TechChartHost* host = GetTechChartHost()) host->CheckValueAxisMode(0);

    if (!refresh) return;
    ComputeArbitrage();
    for (int i = 1; i < PaneCount(); ++i)
        if (panes[i] && panes[i]->name[0]) ComputeIndex(panes[i], true, false);
    Invalidate(ChartDirty::Picture);
    if (HWND frame = MainFrame()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 0, 0);
}

// Runs the placeholder formula over the leg's bars to size the outputs, then overwrites them bar
// by bar. Mode 0 stores the ratio of main to leg, mode 1 the difference and mode 2 both.
void TTechForm::ComputeArbitrage() {
    if (!panes[0] || !overlays) return;
    const COverlappedStock* leg = overlays;
    uint32_t legCount = 0;
    const BarRecord* legBars = NodeBars(leg, legCount);
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    CalcIndex(panes[0], HandleAllocated() ? GetHandle() : nullptr, contractText, static_cast<uint8_t>(type), period,
              leg->nameEntry, const_cast<BarRecord*>(legBars), legCount, true, false);
    // Keeps the loop within both the calculated outputs and the leg's records.
    const uint32_t computed = std::min(panes[0]->computedCount, legCount);
    CVxIndexVariable* first = Output(panes[0], 0);
    CVxIndexVariable* second = Output(panes[0], 1);
    if (!first || !legBars) return;
    const double mainScale = ChartPriceScale(nameEntry), legScale = ChartPriceScale(leg->nameEntry);
    const uint32_t field = arbitragePriceField;
    const uint8_t mode = leg->flag;
    // References into the member array, so the limits found below outlast the call: difference
    // first, then ratio.
    double& dmin = arbitrageRanges[0];
    double& dmax = arbitrageRanges[1];
    double& rmin = arbitrageRanges[2];
    double& rmax = arbitrageRanges[3];
    for (uint32_t i = 0; i < computed; ++i) {
        // In arbitrage the axis holds the main bars' times alone, so its index is the main bar's.
        const int at = FindTimeIndex(timeAxis, static_cast<int>(axisCount), AxisTimeOf(legBars[i].time, attr.period));
        // A leg bar with no main bar at its time keeps 1 and 1, which gives a ratio of 1 and a
        // difference of 0.
        double a = 1, b = 1;
        if (at >= 0 && static_cast<uint32_t>(at) < barCount) {
            a = PriceOf(bars[at], field) / mainScale;
            b = PriceOf(legBars[i], field) / legScale;
        }
        const double ratio = b != 0 ? a / b : 0;
        const double difference = a - b;
        if (mode == 0) {
            first->SetValue(i, ratio);
        } else if (mode == 1) {
            first->SetValue(i, difference);
        } else {
            first->SetValue(i, difference);
            if (second) second->SetValue(i, ratio);
            // The first bar seeds the limits, so values kept from an earlier calculation play no
            // part.
            if (i == 0) {
                dmin = dmax = difference;
                rmin = rmax = ratio;
            } else {
                dmin = std::min(dmin, difference), dmax = std::max(dmax, difference);
                rmin = std::min(rmin, ratio), rmax = std::max(rmax, ratio);
            }
        }
    }
    if (mode != 2 || !second || computed == 0) return;
    // Both spans are held to at least 0.0001, since a constant ratio would otherwise divide by
    // zero below. With differences from 100 to 300 and ratios from 1.0 to 1.5, a ratio of 1.25 is
    // stored as 200.
    if (dmin + 0.0001 > dmax) dmax = dmin + 0.0001;
    if (rmin + 0.0001 > rmax) rmax = rmin + 0.0001;
    // The ratio is drawn on the difference's scale; rendering reads it back through the kept ranges.
    for (uint32_t i = 0; i < computed; ++i)
        second->SetValue(i, dmin + (second->GetValue(i) - rmin) / (rmax - rmin) * (dmax - dmin));
}

// No merge of the axis is needed, since in arbitrage it holds the main bars' times alone.
void TTechForm::CancelArbitrage() {
    if (overlays) {
        if (HandleAllocated()) overlays->ReleaseData(GetHandle());
        delete overlays;
        overlays = nullptr;
    }
    RestorePaneZero(true);
}

void TTechForm::RemoveOverlays() {
    // Noted before the overlays go. If only an overlay had a bar at this time, it is not found
    // afterwards and the view returns to the newest bar.
    const uint32_t shown = FirstShownTime();
    if (overlays) {
        if (HandleAllocated()) overlays->ReleaseData(GetHandle());
        delete overlays;
        overlays = nullptr;
    }
    MergeTimeAxis();
    fixedFirstBar = -1;
    cursorBar = -1;
    KeepFirstShownTime(shown);
}

// Collects the main bars' times and, outside arbitrage, those of the overlays into one ascending
// axis without repeats. On failure it reports the lack of memory and returns false.
bool TTechForm::MergeTimeAxis() {
    // Zeroed first, so a failed allocation leaves an empty axis and not a count over a missing
    // buffer.
    axisCount = 0;
    const bool merging = !InArbitrage();
    size_t capacity = std::max<size_t>(barCount, MaxDataRecords > 0 ? static_cast<size_t>(MaxDataRecords) : 15000u);
    std::vector<uint32_t> times;
    times.reserve(barCount);
    for (uint32_t i = 0; i < barCount; ++i) times.push_back(bars[i].time);
    bool merged = false;
    for (COverlappedStock* node = merging ? overlays : nullptr; node; node = node->next) {
        uint32_t m = 0;
        const BarRecord* other = NodeBars(node, m);
        capacity = std::max<size_t>(capacity, m);
        for (uint32_t i = 0; other && i < m; ++i) times.push_back(AxisTimeOf(other[i].time, attr.period));
        merged = merged || m > 0;
    }
    // Whole PackedDateTime values: a night bar past midnight carries its new date and sorts after the evening's.
    if (merged) {
        // std::unique removes only neighbours, so sorting must come first. Times 1, 5 and 1, 3
        // become 1, 3, 5.
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
    }
    auto noMemory = [this] {
        cursorBar = -1;
        fixedFirstBar = -1;
        MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, kChartNoMemoryText, kChartErrorTitle,
                    MB_TOPMOST | MB_ICONERROR);
        return false;
    };
    if (!timeAxis) {
        timeAxis = static_cast<uint32_t*>(GuardedAlloc(capacity * sizeof(uint32_t)));
        if (!timeAxis) return noMemory();
    }
    // The room is read from the allocation itself. Space for 15000 entries facing 40000 times
    // doubles to 30000 and then 60000.
    size_t room = GuardedSize(timeAxis) / sizeof(uint32_t);
    if (room < times.size()) {
        // An existing axis keeps its capacity and doubles when the union outgrows it.
        while (room < times.size()) room = room ? room * 2 : times.size();
        // The old contents need no copying, since the whole axis is written again from times.
        GuardedFree(timeAxis);
        timeAxis = static_cast<uint32_t*>(GuardedAlloc(room * sizeof(uint32_t)));
        if (!timeAxis) return noMemory();
    }
    if (!times.empty()) memcpy(timeAxis, times.data(), times.size() * sizeof(uint32_t));
    axisCount = static_cast<uint32_t>(times.size());
    return true;
}
