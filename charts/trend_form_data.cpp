// The trend chart's data path: the data agents of the contract and its overlays, adding overlays, the past days
// from history, the forced reload with its cache files, and measuring the axes for the layout.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "charts/history_day.h"
#include "charts/trend_form.h"
#include "controls/owner_draw_panel.h"
#include "core/color_scheme.h"
#include "core/string_helpers.h"
#include "core/window_messages.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// One remembered forced reload for all trend views: a second one of the same contract within 2 s is dropped.
STKPTR ReloadContract(255, 255, 0xFFFF);
// The tick count of the last accepted reload. ReloadData sets it together with ReloadContract, and
// a dropped request changes neither, so the 2 s run from the accepted one.
uint32_t ReloadTicks = 0;

}  // namespace

// Both conditions count: the mode flag alone can't show overlays without a list, nor a list
// without the flag.
bool TRendForm::HasOverlays() const {
    return OverlayMode != 0 && Overlays != nullptr;
}

int TRendForm::OverlayCount() const {
    int n = 0;
    for (const COverlappedStock* o = Overlays; o; o = o->next) ++n;
    return n;
}

// A missing day gives -1. Callers keep a negative result apart from 0, which is a day without
// points.
int TRendForm::LoadDayTrend(_TickData* day, int requestTag) {
    return day ? LoadHistoryDay(*day, attr.contract.Get(), requestTag) : -1;
}

// The count goes to overlayDays as it came, a negative one included, and the caller decides what a
// failure means for the day's point count.
int TRendForm::LoadOverlayDay(_TickData* day, int requestTag, const STKPTR& overlay, int slot) {
    if (!day) return -1;
    const int count = LoadHistoryOverlayDay(*day, attr.contract.Get(), requestTag, overlay, slot);
    overlayDays.Keep(*day, attr.contract.Get(), overlay, slot, count);
    return count;
}

// Mode 1 keeps the agents and asks each to reload. Any other value swaps them for new ones on the
// current contract and refills the tick chart and the deal grid. An agent number of -1 means there
// is none.
void TRendForm::SubscribeData(int mode) {
    LoadDealSettings();
    const intptr_t window = reinterpret_cast<intptr_t>(GetHandle());
    if (mode == 1) {
        for (int agent : {trendAgent, recentDealsAgent, dealsAgent})
            if (agent != -1) DataAgentReload(agent);
        for (COverlappedStock* o = Overlays; o; o = o->next)
            if (o->agent1 != -1) DataAgentReload(o->agent1);
        return;
    }
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    // An unknown contract leaves the old agents running and the chart's data untouched.
    if (!item) return;
    memcpy(StockCode, item->code, sizeof StockCode);
    // The agent is taken by reference, so the new number replaces the released one in the form's
    // field or the overlay's node, and a later call can't release the same number twice.
    auto renew = [&](int& agent, const STKPTR& p, DataAgentType type) {
        if (agent != -1) DataAgentRelease(agent, window, 0);
        agent = DataAgentRequest({p, type, 0, window, 0});
    };
    renew(trendAgent, contract, kAgentTrend);
    for (COverlappedStock* o = Overlays; o; o = o->next) renew(o->agent1, o->contract, kAgentTrend);
    renew(recentDealsAgent, contract, kAgentTickDetail);
    if (dealsAgent != -1) DataAgentRelease(dealsAgent, window, 0);
    dealsAgent = -1;
    // The full deal list is requested only where something uses it: a big-order factor above 1,
    // one of the two pages or the tick chart. Otherwise dealsAgent stays at -1.
    if (bigOrderFactor > 1 || (attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage | kTrendTickChart)))
        dealsAgent = DataAgentRequest({contract, kAgentTicks, 0, window, 0});
    Tick.windowStart = -1;
    if (CDataAgent* agent = GetDataAgent(dealsAgent)) {
        void* buffer = nullptr;
        int count = 0;
        agent->GetData(&buffer, &count);
        Tick.LoadTicks(static_cast<const TickRecord*>(buffer), count, contract);
    }
    StringGrid1->Invalidate();
    FillDealGrid(true);
    StringGrid1->Update();
    PriceVolume->Invalidate();
    OwnerDrawPanel1->Tag = -1;
}

// Appends an overlay at the end of the list, so the earlier ones keep their slots. The chart's own
// contract, a duplicate and anything beyond kMaxTrendOverlays are dropped silently. A single
// recalled day is then filled from history at once. Any other chart needs apply to renew the
// agents and paint.
void TRendForm::AddOverlay(const STKPTR& contract, bool apply) {
    const STKPTR own = attr.contract.Get();
    if (contract.market == own.market && contract.index == own.index) return;
    int count = 0;
    COverlappedStock* last = nullptr;
    for (COverlappedStock* o = Overlays; o; o = o->next, ++count) {
        if (o->contract.market == contract.market && o->contract.index == contract.index) return;
        last = o;
    }
    if (count >= kMaxTrendOverlays) return;
    NAMEITEM* item = GetNameItem(contract);
    auto* node = new COverlappedStock;
    node->nameEntry = item;
    const char* extra = GetExtCode(contract);
    if (extra && extra[0])
        strncpy(node->code, extra, sizeof node->code - 1);
    else if (item)
        memcpy(node->code, item->code, sizeof node->code);
    // Either copy can fill the array to its last byte, so the terminator is written here before
    // the code is used as text.
    node->code[sizeof node->code - 1] = 0;
    for (char& c : node->code) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    node->contract = contract;
    node->agent1 = DataAgentRequest({contract, kAgentTrend, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
    node->flag = 0;
    (last ? last->next : Overlays) = node;
    OverlayMode = 1;

    _TickData* only = MultiTrend.GetDayCount() == 1 ? MultiTrend.GetDay(0) : nullptr;
    // A lone recalled day is not fed by the live agents, so its overlay points must be loaded from
    // history here and apply makes no difference.
    if (only && only->historyDay && HasOverlays()) {
        int slot = 0;
        for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot)
            only->overlayContracts[slot] = o->contract;
        only->hasOverlays = 1;
        only->overlayCount = slot + 1;
        only->contract = own;
        only->LoadHistory(nullptr, 0, own);
        // The counts drop to 0 before loading, so a series whose buffer is missing shows as empty
        // and not with its old count. The std::max calls below do the same for a failed load that
        // returned -1.
        only->SetPointCount(0);
        for (int s = 0; s < kTrendOverlaySlots; ++s) only->SetOverlayPointCount(s, 0);
        if (only->GetPoints()) only->SetPointCount(std::max(LoadDayTrend(only, requestBase), 0));
        slot = 0;
        for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot)
            if (only->GetOverlayPoints(slot))
                only->SetOverlayPointCount(slot, std::max(LoadOverlayDay(only, requestBase, o->contract, slot), 0));
        Invalidate(TrendDirty::Layout);
        return;
    }
    if (!apply) return;
    SubscribeData(0);
    // Busy and the stopped timer keep Timer1Timer from asking for a repaint while the new layout
    // is tried. If the layout fails, N15Click removes all overlays, not only the new one.
    Busy = 1;
    Timer1->SetEnabled(false);
    if (!LayoutAndPaint(true))
        N15Click(nullptr);
    else
        PostToMainFrame(WM_UPDATE_SUBSCRIPTION, 0);
    Busy = 0;
    Timer1->SetEnabled(true);
}

// Loads the past days again and leaves the live one alone. Days run from the oldest at 0 to the
// newest at n - 1, so with n = 3 the loop loads day 1, then day 0, and never touches day 2. A
// single day is loaded only if it is a recalled one.
void TRendForm::ReloadOlderDays() {
    const int n = MultiTrend.GetDayCount();
    auto loadDay = [&](_TickData* day) {
        if (!day->GetPoints()) return;
        const int got = LoadDayTrend(day, requestBase);
        // A failed load keeps the count set beforehand, which is -1 for a day of several and 0 for
        // a single recalled day.
        if (got >= 0) day->SetPointCount(got);
        int slot = 0;
        for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot) {
            const int k = LoadOverlayDay(day, requestBase, o->contract, slot);
            if (k >= 0) day->SetOverlayPointCount(slot, k);
        }
    };
    if (n > 1) {
        for (int k = n - 1; k >= 1; --k) {
            _TickData* day = MultiTrend.GetDay(k - 1);
            // With a buffer the count starts at -1, which stays if the load fails and so differs
            // from a loaded but empty day. Without a buffer it is 0.
            day->SetPointCount(day->GetPoints() ? -1 : 0);
            for (int s = 0; s < kTrendOverlaySlots; ++s)
                day->SetOverlayPointCount(s, day->GetOverlayPoints(s) ? -1 : 0);
            loadDay(day);
        }
    } else if (n == 1 && MultiTrend.GetDay(0)->historyDay) {
        _TickData* day = MultiTrend.GetDay(0);
        day->SetPointCount(0);
        for (int s = 0; s < kTrendOverlaySlots; ++s) day->SetOverlayPointCount(s, 0);
        // The single day loads only when its own buffer and those of all overlays with a slot
        // exist. If one is missing, every series stays at 0.
        bool buffers = day->GetPoints() != nullptr;
        int slot = 0;
        for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot)
            buffers = buffers && day->GetOverlayPoints(slot);
        if (buffers) loadDay(day);
    }
}

void TRendForm::ReloadData() {
    const STKPTR contract = attr.contract.Get();
    const uint32_t now = GetTickCount();
    // A second request for the same contract 1500 ms after the first returns here, while one for
    // another contract goes on at once and becomes the remembered one.
    if (contract.market == ReloadContract.market && contract.index == ReloadContract.index &&
        !TicksElapsed(ReloadTicks, now, 2000))
        return;
    ReloadContract = contract;
    ReloadTicks = now;
    if (!GetInfoClient() || !GetNameItem(contract)) return;
    // The paths come from the market's own file naming, which refuses folder and code names that are not plain.
    if (TMarketData* market = GetMarket(contract.market)) {
        static const char* const kCaches[4][2] = {
            {"tick", "tk1"}, {"htrend", "ot4"}, {"trend", "tr4"}, {"tick", "nt2"}};
        for (const auto& cache : kCaches) {
            const std::string path = market->InstrumentFile(cache[0], contract.index, cache[1]);
            // The cache files go before the agents and the past days are loaded again below, so
            // the reload can't pick up the old contents. The result is ignored because a file that
            // was never written is no error.
            if (!path.empty()) DeleteFileA(path.c_str());
        }
    }
    Tick.windowStart = -1;
    SubscribeData(1);
    ReloadOlderDays();
    PostToMainFrame(WM_UPDATE_SUBSCRIPTION, 1);
    Invalidate(TrendDirty::Ticks);
}

// Column widths come from sample texts as wide as the axes are expected to need, not from the
// prices shown, so they don't shift as prices change.
bool TRendForm::MeasureAxisText() {
    HDC dc = GetDC(GetHandle());
    HFONT priceFont = ChartFont(kFontViewBidAsk);
    HFONT timeFont = ChartFont(kFontTrend);
    const SIZE price = MeasureSideText(dc, priceFont, "88888.88");
    const SIZE percent = MeasureSideText(dc, priceFont, "-100.00%");
    const SIZE time = MeasureSideText(dc, timeFont, "88:88");
    ReleaseDC(GetHandle(), dc);
    int priceWidth = price.cx;
    int percentWidth = percent.cx;
    const int chartWidth = ChartRect.right - ChartRect.left;
    // If the two columns would leave 10 pixels or less for the chart, the percent column shrinks
    // to 2. With a width of 120, prices of 60 and percents of 55, 115 is at least 110, so it
    // shrinks. PercentTextWidth below still keeps the measured 55.
    if (priceWidth + percentWidth >= chartWidth - 10) percentWidth = 2;
    // The cursor box must fit in the price column, so the column grows to one pixel more than the
    // box.
    if (WatchPage->GetWidth() >= priceWidth) priceWidth = WatchPage->GetWidth() + 1;
    PercentTextWidth = percent.cx;
    PercentTextHeight = percent.cy;
    MultiTrend.SetRect(ChartRect);
    if (!MultiTrend.Layout(attr.contract.Get(), attr.property, priceWidth, percentWidth, kTrendTitleBand, time.cx,
                           kTrendTimeBand))
        return false;
    // The side panel's price-volume box draws its bars against the chart's price axis.
    pvRangeTop = MultiTrend.GetHighestPrice();
    pvRangeBottom = MultiTrend.GetLowestPrice();
    return true;
}
