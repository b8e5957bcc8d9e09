// Past days of the trend chart: the history file's points converted, completed and made per minute in a day.
#include "charts/history_day.h"

#include <cmath>
#include <cstring>

#include "charts/trend_day.h"
#include "core/guarded_heap.h"
#include "marketdata/data_loaders.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// Fills one past day of the chart, either the main series or an overlay slot, from the stored
// history. LoadHistoryDay and LoadHistoryOverlayDay share LoadDayPoints, which reads the points,
// widens them with HistPointsToTrendPoints, closes gaps with FillTrendGaps and only then calls
// TrendPointsToIncrements; the order matters because gap filling compares running totals, not
// increments. Negative counts carry failures up to the two loaders, which store a count in the day
// and report failure as -1. StepBackToTradingDay works apart from these and only searches dates.
constexpr int kStepBackLimit = 400;

void ShowRecallMemoryError() {
    MessageBoxA(nullptr, "内存不足，无法显示更多历史回忆。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// An unknown contract or variety gives false, so FillTrendGaps then starts an empty first minute
// from the previous close.
bool UsesSettlementFirst(const STKPTR& c) {
    const NAMEITEM* item = GetNameItem(c);
    if (!item) return false;
    const VARIETYINFO* v = GetMarket(c.market)->GetVariety(item);
    return v && v->kind >= 100 && v->kind <= 199 && v->kind != 130;
}

// The day's points of one contract into destination (room for a day); the count, -1 when not read.
int LoadDayPoints(_TickData& day, const STKPTR& viewContract, const STKPTR& contract, int tag, TrendPoint* destination,
                  int& basePrice) {
    const NAMEITEM* item = GetNameItem(contract);
    if (!destination) return -1;
    auto* history = static_cast<HistTrendPoint*>(GuardedAlloc(kMaxHistTrendPoints * sizeof(HistTrendPoint)));
    if (!history) {
        ShowRecallMemoryError();
        return -1;
    }
    int count = -1;
    basePrice = 0;
    DateTimeParts key(0, 0, 0);
    if (item) {
        TMarketData* market = GetMarket(contract.market);
        // ReadTrendHeader below uses this same key, so the points and the header values that
        // complete them belong to one day.
        key = market->PrevTradingDayOf(day.date);
        int read = 0;
        int32_t base = 0;
        if (LoadHistTrend(contract, key, history, read, base, tag, nullptr)) {
            // The count is capped at the buffer's capacity because the conversion loops below use
            // it as their only bound.
            count = read < static_cast<int>(kMaxHistTrendPoints) ? read : static_cast<int>(kMaxHistTrendPoints);
            basePrice = base;
        }
    }
    // Past this exit item is known to be non-null: count rises above -1 only in the branch that
    // checked it.
    if (count <= 0) {
        GuardedFree(history);
        return count;
    }
    auto* points = static_cast<TrendPoint*>(GuardedAlloc(kMaxHistTrendPoints * sizeof(TrendPoint)));
    if (!points) {
        GuardedFree(history);
        ShowRecallMemoryError();
        // -2 means points were read but not converted; the loaders then store 0 points and return
        // -1.
        return -2;
    }
    HistPointsToTrendPoints(history, count, points);
    GuardedFree(history);
    TrendFileHeader header;
    if (!ReadTrendHeader(contract.market, item->code, key, &header)) header = TrendFileHeader{};
    FillTrendGaps(viewContract, points, count, header);
    TrendPointsToIncrements(points, count, destination);
    GuardedFree(points);
    return count;
}

}  // namespace

void HistPointsToTrendPoints(const HistTrendPoint* source, int count, TrendPoint* destination) {
    for (int i = 0; i < count; ++i) {
        const HistTrendPoint& h = source[i];
        TrendPoint& p = destination[i];
        memset(&p, 0, sizeof p);
        p.price = h.price;
        p.volume = h.volume;
        p.openInterest = h.openInterest;
        p.amount = h.amount;
        p.indexCount2 = h.indexCount2;
        p.indexCount3 = h.indexCount3;
        p.indexCount1 = h.indexCount1;
        p.averagePrice = h.averagePrice;
    }
}

int FillTrendGaps(const STKPTR& viewContract, TrendPoint* points, int count, const TrendFileHeader& header) {
    const bool settlementFirst = UsesSettlementFirst(viewContract);
    // The walk must run forward: a gap copies the point before it, which is already complete, so a
    // run of empty minutes repeats the last real one.
    for (int i = 0; i < count; ++i) {
        TrendPoint& p = points[i];
        if (p.price == 0) {
            if (i > 0) {
                const TrendPoint& before = points[i - 1];
                p.price = before.price;
                p.volume = before.volume;
                p.amount = before.amount;
                p.openInterest = before.openInterest;
                p.indexCount2 = before.indexCount2;
                p.indexCount3 = before.indexCount3;
                p.indexCount1 = before.indexCount1;
                p.averagePrice = before.averagePrice;
            } else {
                p.price = settlementFirst && header.prevSettlement != 0 ? header.prevSettlement : header.prevClose;
                p.volume = p.amount = 0;
                p.indexCount2 = p.indexCount3 = 0;
                p.indexCount1 = p.averagePrice = 0;
                p.openInterest = header.prevOpenInterest;
            }
        }
        // Volumes 10, 30, 20 become 10, 30, 30.
        if (i > 0 && p.volume < points[i - 1].volume) p.volume = points[i - 1].volume;
        // The finite test comes first because a comparison with NaN is false and would let it
        // through.
        if (!std::isfinite(p.amount))
            p.amount = i > 0 ? points[i - 1].amount : 0;
        else if (i > 0 && p.amount < points[i - 1].amount)
            p.amount = points[i - 1].amount;
        if (p.averagePrice == 0) p.averagePrice = i > 0 ? points[i - 1].averagePrice : p.price;
    }
    return count;
}

int LoadHistoryDay(_TickData& day, const STKPTR& contract, int requestTag) {
    int base = 0;
    int count = LoadDayPoints(day, contract, contract, requestTag, day.PointsToWrite(), base);
    // A buffer the heap refused leaves the day without points; the reader's failure is the count -1.
    day.SetPointCount(count == -2 ? 0 : count);
    // The base price changes only with real points; a failed or empty load keeps the earlier one.
    if (count > 0) day.historyBasePrice = base;
    return count < -1 ? -1 : count;
}

int LoadHistoryOverlayDay(_TickData& day, const STKPTR& viewContract, int requestTag, const STKPTR& overlay, int slot) {
    if (slot < 0 || slot >= kTrendOverlaySlots) return -1;
    int base = 0;
    int count = LoadDayPoints(day, viewContract, overlay, requestTag, day.OverlayPointsToWrite(slot), base);
    day.SetOverlayPointCount(slot, count == -2 ? 0 : count);
    // The slot takes the overlay contract even when the load failed.
    day.overlayContracts[slot] = overlay;
    return count < -1 ? -1 : count;
}

bool StepBackToTradingDay(const TMarketData& market, DateTimeParts& date, bool testGiven) {
    DateTimeParts d = date;
    auto sound = [&market](const DateTimeParts& t) {
        return market.IsTradingDay(t) && !market.IsWeekendBreak(market.PrevTradingDayOf(t));
    };
    if (testGiven && sound(d)) return true;
    // date is written only on success, so the search runs on the copy d.
    for (int step = 0; step < kStepBackLimit; ++step) {
        d.PrevDay();
        if (sound(d)) {
            date = d;
            return true;
        }
    }
    return false;
}
