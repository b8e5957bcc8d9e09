// TTechForm: periods, the bar copy and its time axis, forced reloads, the data subscription and the contracts the
// chart needs in the real-time subscription.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/tech_form.h"
#include "charts/tech_host.h"
#include "charts/tech_period.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_param_file.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "formula/input_text_dlg.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Keeps the chart's bars in step with its contract and period. SubscribeData requests or reloads
// data agents, BuildBarSeries copies the bar agent's records into the chart's own buffer, adjusts
// them and merges the time axis, and CalcIndicators then works from that copy. SetPeriod,
// ReloadData, ReloadAll and AfterMarketReload run these steps in that order and finish by noting
// the picture dirty, because each step reads what the one before it left. The agent handles,
// attr.period and the overlay list are the state they share. CollectStocks separately lists the
// contracts the chart shows.
uint32_t HistoryLimit() {
    return MaxDataRecords > 0 ? static_cast<uint32_t>(MaxDataRecords) : 15000u;
}

// Returns the agent's own buffer, not a copy. A negative count becomes 0 while the pointer may
// still be non-null, so callers must test the count as well as the pointer.
const BarRecord* AgentBars(int agent, int& count) {
    count = 0;
    CDataAgent* a = GetDataAgent(agent);
    if (!a || agent < 0) return nullptr;
    void* buffer = nullptr;
    a->GetData(&buffer, &count);
    if (!buffer || count < 0) count = 0;
    return static_cast<const BarRecord*>(buffer);
}

// Leading decimal digits; anything else reads 0.
int LeadingDigits(const std::string& text) {
    // "12abc" gives 12 and "-5" gives 0. The wide accumulator is capped as soon as it passes
    // 0x7FFFFFFF, so a long run of digits cannot overflow it or the returned int.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

}  // namespace

void TTechForm::AgentTypeOf(int8_t& type, int& period) const {
    DataAgentType t = 0;
    ChartPeriodToAgentType(static_cast<char>(attr.period), attr.firstRow, t, period);
    type = t;
}

int TTechForm::PeriodSlot() const {
    return static_cast<int8_t>(attr.period);
}

// The two global flags are restored to their earlier values instead of being cleared, so a dialog
// opened while another is up does not unblock the outer one's hot keys.
bool TTechForm::RunModal(TForm* form) {
    const uint8_t hotKeys = HotKeysBlocked, modal = ModalDialogActive;
    HotKeysBlocked = 1;
    ModalDialogActive = 1;
    const bool ok = form->ShowModal() == mrOk;
    HotKeysBlocked = hotKeys;
    ModalDialogActive = modal;
    return ok;
}

// Rebuilds the series from whatever the bar agent holds now. historyMode 1 asks for older records
// of the main contract and the overlays, 0 asks only for overlays that start later than the main
// bars, and other values, such as the 2 the reloads pass, ask for none. Returns false only when
// the bar buffer cannot be allocated.
bool TTechForm::BuildBarSeries(bool loadLines, bool resetScroll, int historyMode) {
    barCount = 0;
    const uint32_t capacity = HistoryLimit();
    // The buffer is allocated once and reused, so a later change of HistoryLimit() does not resize
    // it; the room is therefore measured from the block itself.
    if (!bars) {
        bars = static_cast<BarRecord*>(GuardedAlloc(static_cast<size_t>(capacity) * sizeof(BarRecord)));
        if (!bars) {
            cursorBar = -1;
            fixedFirstBar = -1;
            axisCount = 0;
            MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, kChartNoMemoryText, kChartErrorTitle, MB_ICONERROR);
            return false;
        }
    }
    // The copy never takes more than its buffer, whatever the agent holds.
    const uint32_t room = static_cast<uint32_t>(GuardedSize(bars) / sizeof(BarRecord));
    int n = 0;
    const BarRecord* source = AgentBars(barAgent, n);
    if (source && n > 0) {
        // When the agent holds more than fits, the newest bars are kept: with 20000 records and
        // room for 15000, the copy starts at record 5000.
        barCount = std::min(static_cast<uint32_t>(n), room);
        memcpy(bars, source + (static_cast<uint32_t>(n) - barCount), static_cast<size_t>(barCount) * sizeof(BarRecord));
    }
    if (historyMode == 1)
        if (CDataAgent* a = GetDataAgent(barAgent); a && barAgent >= 0) a->RequestMoreHistory();
    // The adjustment works in place on the fresh copy, so the agent's records stay raw and
    // repeated rebuilds do not adjust twice. N27 wins if both items are checked.
    if (N27->GetChecked())
        ApplyForwardAdjustment(bars, barCount, weights.records, weights.count);
    else if (N28->GetChecked())
        ApplyBackwardAdjustment(bars, barCount, weights.records, weights.count);

    auto askOlder = [&](COverlappedStock* node) {
        CDataAgent* a = GetDataAgent(node->agent1);
        if (!a || node->agent1 < 0) return;
        if (historyMode == 1) {
            a->RequestMoreHistory();
        } else if (historyMode == 0) {
            int m = 0;
            const BarRecord* leg = AgentBars(node->agent1, m);
            if (!leg || m == 0 || barCount == 0) return;
            const uint32_t legFirst = AxisTimeOf(leg[0].time, attr.period);
            if (bars[0].time < legFirst) a->RequestMoreHistory();
        }
    };
    // With arbitrage on, only the first overlay node is the leg and is asked for older bars;
    // askOlder dereferences it, so InArbitrage() must imply a non-empty list.
    if (InArbitrage()) {
        MergeTimeAxis();
        askOlder(overlays);
    } else {
        for (COverlappedStock* node = overlays; node; node = node->next) askOlder(node);
        MergeTimeAxis();
    }
    if (resetScroll) {
        fixedFirstBar = -1;
        cursorBar = -1;
    } else {
        // Both positions index the merged axis, so they can be checked only after MergeTimeAxis
        // has set axisCount. With 500 entries, 499 stays and 500 falls back to -1.
        if (fixedFirstBar >= 0 && static_cast<uint32_t>(fixedFirstBar) >= axisCount) fixedFirstBar = -1;
        if (cursorBar >= 0 && static_cast<uint32_t>(cursorBar) >= axisCount) cursorBar = -1;
    }
    // Callers that change the period or look the contract up again pass true; the plain reloads
    // keep the lines already held.
    if (loadLines) {
        LoadLines();
        LoadRefLines();
    }
    return true;
}

void TTechForm::N12Click(TObject* sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) SetPeriod(static_cast<int>(item->Tag));
}

void TTechForm::SetPeriod(int code) {
    if (code < 1 || code >= kPeriodCount) return;
    // Choosing the current period again does nothing, except for the two free-count periods, which
    // must prompt again because their count may change.
    if (code == static_cast<int8_t>(attr.period) && code != kPeriodAnyMinutes && code != kPeriodAnyDays) return;
    if (code == kPeriodAnyMinutes || code == kPeriodAnyDays) {
        const bool minutes = code == kPeriodAnyMinutes;
        const char* key = minutes ? "LastAnyMin" : "LastAnyDay";
        ConfigureMgr* settings = ConfigureMgr::Instance();
        auto* dialog = new TInputTextDlg(this);
        dialog->Setup(minutes ? "任意分钟技术分析" : "任意天技术分析",
                      minutes ? "请输入分钟数:" : "请输入天数:", nullptr, 0, 10);
        dialog->Edit1->SetText(std::to_string(settings->GetInt(CFG_SETTING, "Parameter", key, 1)).c_str());
        const bool ok = RunModal(dialog);
        const std::string text = dialog->Edit1->GetText().c_str();
        delete dialog;
        const int value = ok && !text.empty() ? LeadingDigits(text) : 0;
        // Cancel, empty text, "abc" and "0" all arrive here as 0. Nothing has been changed yet, so
        // the toolbar is only set back to the period still in force.
        if (value < 1) {
            SyncMainToolbar();
            return;
        }
        // The count travels in attr.firstRow, which AgentTypeOf passes on when the agents are
        // requested, so it must be set before SubscribeData.
        attr.firstRow = value;
        settings->WriteInt(CFG_SETTING, "Parameter", key, value);
    }
    // Set before the loops below, since PeriodSlot() reads it to choose which parameters each
    // indicator loads.
    attr.period = static_cast<uint8_t>(code);
    for (int i = 0; i < PaneCount(); ++i)
        if (panes[i]) LoadIndexParams(panes[i], PeriodSlot());
    for (COverlappedStock* node = overlays; node; node = node->next)
        if (node->index) LoadIndexParams(node->index, PeriodSlot());
    SubscribeData(0, true);
    BuildBarSeries(true, true, 0);
    CalcIndicators(nullptr, false);
    SyncMainToolbar();
    Invalidate(ChartDirty::Picture);
}

void TTechForm::SyncMainToolbar() {
    const int code = static_cast<int8_t>(attr.period);
    for (int i = 0; i < N1->GetCount(); ++i)
        if (N1->GetItem(i)->Tag == code) N1->GetItem(i)->SetChecked(true);
    if (TechChartHost* host = GetTechChartHost()) host->ShowChartPeriod(code);
}

void TTechForm::ReloadData() {
    const STKPTR contract = attr.contract.Get();
    // All the checks come before the first deletion, so a refused reload leaves the stored files
    // in place.
    if (!TakeForcedReload(contract, GetTickCount())) return;
    TechChartHost* host = GetTechChartHost();
    if (!host || !(host->ConnectionState() & 1) || !GetNameItem(contract)) return;
    const int code = static_cast<int8_t>(attr.period);
    const BaseFile base = PeriodBaseFile(code, attr.firstRow);
    // Only names the market's folder and the name table give, each a plain name under the data root.
    auto remove = [](const STKPTR& p, const char* folder, const char* extension) {
        TMarketData* market = GetMarket(p.market);
        if (!market) return;
        const std::string path = market->InstrumentFile(folder, p.index, extension);
        if (!path.empty()) DeleteFileA(path.c_str());
    };
    // The main contract loses its trend and tick files whatever the period; overlays lose theirs
    // only on minute periods.
    remove(contract, base.folder, base.extension);
    remove(contract, "trend", "tr4");
    remove(contract, "tick", "nt2");
    for (COverlappedStock* node = overlays; node; node = node->next) {
        remove(node->contract, base.folder, base.extension);
        if (IsMinutePeriod(code)) {
            remove(node->contract, "trend", "tr4");
            remove(node->contract, "tick", "nt2");
        }
    }
    // Mode 0 releases and requests the agents anew once the files are gone.
    SubscribeData(0, true);
    BuildBarSeries(false, true, 2);
    CalcIndicators(nullptr, false);
    Invalidate(ChartDirty::Picture);
    if (ViewServices* services = GetViewServices())
        if (HWND frame = services->MainWindow()) PostMessageA(frame, WM_UPDATE_SUBSCRIPTION, 1, 0);
}

// Mode 0 replaces the agents with new requests for the current contract and period; other modes
// reload the agents already held. A contract without a name entry returns early, leaving the held
// agents untouched.
void TTechForm::SubscribeData(int mode, bool withOverlays) {
    LoadDealSettings();
    const STKPTR contract = attr.contract.Get();
    nameEntry = GetNameItem(contract);
    if (!nameEntry) return;
    const char* ext = GetExtCode(contract);
    const char* shown = ext && *ext ? ext : nameEntry->code;
    memset(contractText, 0, sizeof contractText);
    // The bound leaves the last byte zero as terminator. The unsigned char cast is needed because
    // toupper is undefined for negative values other than EOF.
    for (size_t i = 0; i + 1 < sizeof contractText && shown[i]; ++i)
        contractText[i] = static_cast<char>(toupper(static_cast<unsigned char>(shown[i])));
    // Agents are requested and released under the window handle, so without one only the name
    // entry and the contract text are updated.
    if (!HandleAllocated()) return;
    const intptr_t window = reinterpret_cast<intptr_t>(GetHandle());
    int8_t type = 0;
    int period = 0;
    AgentTypeOf(type, period);
    if (mode == 0) {
        // AfterMarketReload uses this code to find the contract again, so it is refreshed whenever
        // the agents are requested anew.
        memset(codeCopy, 0, sizeof codeCopy);
        strncpy(codeCopy, nameEntry->code, sizeof codeCopy - 1);
        if (barAgent != -1) DataAgentRelease(barAgent, window, 0);
        barAgent = -1;
        if (trendAgent != -1) DataAgentRelease(trendAgent, window, 0);
        trendAgent = DataAgentRequest(DataAgentRequestInfo{contract, kAgentTrend, 0, window, 0});
        if (recentDealsAgent != -1) DataAgentRelease(recentDealsAgent, window, 0);
        recentDealsAgent = DataAgentRequest(DataAgentRequestInfo{contract, kAgentTickDetail, 0, window, 0});
        if (dealsAgent != -1) DataAgentRelease(dealsAgent, window, 0);
        dealsAgent = -1;
        // The ticks agent is held only while bigOrderFactor is above 1; otherwise dealsAgent stays
        // -1 and the reload branch skips it.
        if (bigOrderFactor > 1)
            dealsAgent = DataAgentRequest(DataAgentRequestInfo{contract, kAgentTicks, 0, window, 0});
        barAgent = DataAgentRequest(DataAgentRequestInfo{contract, type, period, window, 0});
        StringGrid1->Invalidate();
        FillDealGrid(true);
        StringGrid1->Update();
        if (withOverlays) {
            for (COverlappedStock* node = overlays; node; node = node->next) {
                if (node->agent1 != -1) DataAgentRelease(node->agent1, window, 0);
                node->agent1 = DataAgentRequest(DataAgentRequestInfo{node->contract, type, period, window, 0});
            }
        }
        return;
    }
    if (recentDealsAgent != -1) DataAgentReload(recentDealsAgent);
    if (dealsAgent != -1) DataAgentReload(dealsAgent);
    // The trend agent is reloaded only when there is no bar agent.
    if (barAgent != -1)
        DataAgentReload(barAgent);
    else if (trendAgent != -1)
        DataAgentReload(trendAgent);
    if (withOverlays)
        for (COverlappedStock* node = overlays; node; node = node->next)
            if (node->agent1 != -1) DataAgentReload(node->agent1);
}

void TTechForm::ReloadAll() {
    SubscribeData(1, true);
    BuildBarSeries(false, true, 2);
    CalcIndicators(nullptr, false);
    Invalidate(ChartDirty::Picture | ChartDirty::Info);
}

void TTechForm::AfterMarketReload() {
    TDrawView::AfterMarketReload();
    const STKPTR contract = attr.contract.Get();
    // A contract's index may differ after the reload, so it is looked up by its saved code and
    // stored before SubscribeData reads it. If the code is not found, the old contract stays.
    if (codeCopy[0]) {
        if (NAMEITEM* found = FindInstrument(codeCopy, contract.market)) {
            STKPTR renumbered(contract.market, found->variety, found->ownIndex);
            attr.contract.Set(renumbered);
        }
    }
    SubscribeData(0, true);
    BuildBarSeries(true, true, 0);
    CalcIndicators(nullptr, false);
    Invalidate(ChartDirty::Picture | ChartDirty::Info);
    MsgPagePaint(MsgPage);
}

void TTechForm::CollectStocks(EArray<STKMS>* list) {
    if (!list) return;
    // Entries of variety 255, duplicates and anything beyond 256 are dropped. The main contract
    // goes first, so it takes a place ahead of the overlays when the list is nearly full.
    auto append = [&](const STKPTR& p) {
        if (list->GetCount() >= 256 || p.variety == 255) return;
        const STKMS entry(p);
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetAt(i) == entry) return;
        list->Add(entry);
    };
    append(attr.contract.Get());
    for (COverlappedStock* node = overlays; node; node = node->next) append(node->contract);
    TDrawView::CollectStocks(list);
}
