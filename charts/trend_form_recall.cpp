// The trend chart's history recall: today alone, the last two to ten trading days, or the trading day of a chosen
// date, each past day filled from the history files of the contract and of every overlay.
#include "charts/chart_services.h"
#include "charts/history_day.h"
#include "charts/trend_form.h"
#include "core/util_globals.h"
#include "formula/index_store.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/menus.h"
#include "views/view_dialogs.h"

namespace {

// Gives the past day buffers for the contract and every overlay slot, and names the overlays in it.
bool PreparePastDay(_TickData& day, const STKPTR& contract, const COverlappedStock* overlays, bool withOverlays) {
    if (!day.LoadHistory(nullptr, 0, contract)) return false;
    int slot = 0;
    // With overlays off the list is not walked, so the slot count stays 0 and the day is marked as
    // having none. Overlays beyond kTrendOverlaySlots are left out.
    if (withOverlays)
        for (const COverlappedStock* o = overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot)
            day.overlayContracts[slot] = o->contract;
    day.hasOverlays = slot > 0;
    day.overlayCount = slot;
    return true;
}

}  // namespace

// Gives a zero date when the contract has no name entry or no market.
DateTimeParts TRendForm::CurrentTradingDay() const {
    const STKPTR contract = attr.contract.Get();
    const TMarketData* market = GetNameItem(contract) ? GetMarket(contract.market) : nullptr;
    return market ? market->TradingDayOf(market->marketClock) : DateTimeParts(0, 0, 0);
}

// The count goes in before the load: RecallDays passes -1 and ShowTrendOfDate passes 0, for the
// contract and its overlays alike.
void TRendForm::FillPastDay(_TickData& day, int countBefore) {
    if (day.GetPoints()) {
        day.SetPointCount(countBefore);
        LoadDayTrend(&day, requestBase);
    }
    int slot = 0;
    // Walks the list exactly as PreparePastDay does, so a slot number means the same overlay in
    // both. A slot without a buffer is skipped but still counted, which keeps the later overlays
    // in their own slots.
    for (COverlappedStock* o = Overlays; o && slot < kTrendOverlaySlots; o = o->next, ++slot) {
        if (!day.GetOverlayPoints(slot)) continue;
        day.SetOverlayPointCount(slot, countBefore);
        LoadOverlayDay(&day, requestBase, o->contract, slot);
    }
}

void TRendForm::MakeCurrentDay(_TickData& day) {
    day.date = CurrentTradingDay();
    day.historyDay = 0;
    // The live points come back from the trend agents at the next layout.
    day.SetPointCount(0);
    for (int s = 0; s < kTrendOverlaySlots; ++s) day.SetOverlayPointCount(s, 0);
}

void TRendForm::HistoryRecall(TObject* sender) {
    if (auto* item = dynamic_cast<TComponent*>(sender)) RecallDays(static_cast<int>(item->Tag));
}

// Tags 0 to 9 ask for one to ten days and tag 10 asks for a date. Nothing happens while a mode bit
// is set.
void TRendForm::RecallDays(int tag) {
    if (attr.modeBits != 0) return;
    if (tag == 10) {
        DatePicker* picker = GetDatePicker();
        if (!picker) return;
        // The previous values are kept and put back, not simply cleared, so a block that was
        // already in force outlives the picker.
        const uint8_t hotKeys = HotKeysBlocked, modal = ModalDialogActive;
        HotKeysBlocked = 1, ModalDialogActive = 1;
        DateTimeParts chosen = CurrentTradingDay();
        const bool ok = picker->PickDate(this, chosen);
        HotKeysBlocked = hotKeys, ModalDialogActive = modal;
        if (ok) ShowTrendOfDate(chosen);
        return;
    }
    if (tag < 0 || tag > 9) return;
    const int wanted = tag + 1;
    const int held = MultiTrend.GetDayCount();
    // One day is held and one wanted: there is work only if that day is a recalled one or its date
    // is no longer the current trading day.
    if (wanted == 1 && held == 1) {
        _TickData* day = MultiTrend.GetDay(0);
        if (!day->historyDay && day->date.IsSameDate(CurrentTradingDay())) return;
        MakeCurrentDay(*day);
        Invalidate(TrendDirty::Ticks);
        return;
    }
    if (held == 0 || held == wanted) return;
    // Shrinking drops from the old end, so going from five days to three keeps the newest three.
    if (wanted < held) {
        while (MultiTrend.GetDayCount() > wanted) MultiTrend.DropOldestDay();
        Invalidate(TrendDirty::Ticks);
        return;
    }
    // A single day recalled by date becomes today again first, so that the steps back below start
    // from the current trading day.
    if (held == 1 && MultiTrend.GetDay(0)->historyDay) MakeCurrentDay(*MultiTrend.GetDay(0));
    const STKPTR contract = attr.contract.Get();
    const TMarketData* market = GetNameItem(contract) ? GetMarket(contract.market) : nullptr;
    if (!market) return;
    int added = 0;
    // Day 0 is the oldest, and every pass steps back from its date. With one day held and three
    // wanted, two passes run. A failure ends the loop but keeps the days already added.
    while (MultiTrend.GetDayCount() < wanted) {
        DateTimeParts date = MultiTrend.GetDay(0)->date;
        if (!StepBackToTradingDay(*market, date, false)) break;
        if (!MultiTrend.AddHistoryDay(nullptr, 0, contract)) break;
        _TickData* day = MultiTrend.GetDay(0);
        if (!PreparePastDay(*day, contract, Overlays, HasOverlays())) {
            // Takes out the day just added, since it has no usable buffers.
            MultiTrend.DropOldestDay();
            break;
        }
        day->date = date;
        FillPastDay(*day, -1);
        ++added;
    }
    if (added == 0) return;
    Invalidate(TrendDirty::Ticks);
}

void TRendForm::ShowTrendOfDate(uint32_t packedDate) {
    if (packedDate == 0) return;
    ShowTrendOfDate(DateTimeParts(PackedDateTime::FromValue(packedDate)));
}

void TRendForm::ShowTrendOfDate(const DateTimeParts& date) {
    const STKPTR contract = attr.contract.Get();
    const TMarketData* market = GetNameItem(contract) ? GetMarket(contract.market) : nullptr;
    if (!market) return;
    const DateTimeParts today = CurrentTradingDay();
    DateTimeParts shown = date;
    shown.ClearTime();
    StepBackToTradingDay(*market, shown, true);
    // A date in the future shows today.
    if (shown > today) shown = today;
    bool changed = false;
    if (MultiTrend.GetDayCount() > 1) {
        // From several days to one the chart must be repainted even if the remaining day already
        // has the wanted date, hence the flag.
        MultiTrend.KeepLastDay();
        changed = true;
    } else if (MultiTrend.GetDayCount() == 0) {
        MultiTrend.SetCurrentDay(nullptr, 0, contract);
        _TickData* made = MultiTrend.GetDay(0);
        if (!made || !PreparePastDay(*made, contract, Overlays, HasOverlays())) {
            if (made) ShowChartMemoryError("内存不足，图形无法显示。", "错误");
            return;
        }
    }
    _TickData* day = MultiTrend.GetDay(0);
    if (day->date.IsSameDate(shown) && !changed) return;
    if (shown.IsSameDate(today)) {
        MakeCurrentDay(*day);
    } else {
        if (!PreparePastDay(*day, contract, Overlays, HasOverlays())) return;
        day->date = shown;
        // This mark lets RecallDays see that the single day is not the live one and turn it back
        // into today.
        day->historyDay = 1;
        FillPastDay(*day, 0);
    }
    Invalidate(TrendDirty::Ticks);
}
