// The price-volume distribution: each deal into its price level, split by side, and classified by its side and its
// change of open interest into the trade-nature totals.
#include "charts/distribute_price.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/trend_day.h"
#include "core/guarded_heap.h"
#include "formula/chart_geometry.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

// A volume as the unsigned integer the painters read: truncated, and held within the type for a damaged file.
uint32_t Truncated(double v) {
    // Zero, negative values and values that are not numbers fail the first test and give 0; 7.9
    // gives 7.
    return v > 0 ? (v >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v)) : 0;
}

// Sums are kept as the unsigned integers the painters read; each addition truncates.
void Add(uint32_t& total, double v) {
    // Because the fraction is lost each time, adding 2.5 twice to 0 gives 2 and then 4, not 5.
    total = Truncated(total + v);
}

}  // namespace

CDistributePrice::~CDistributePrice() {
    GuardedFree(ticks);
}

// Keeps a private copy of the records, because MakeOpenInterestChanges later overwrites their open
// interest. A null source or a negative count loads as an empty list. False means that memory ran
// out, and the ticks loaded before are gone then.
bool CDistributePrice::LoadTicks(const TickRecord* source, int count, const STKPTR& contract) {
    if (const NAMEITEM* item = GetNameItem(contract)) {
        decimals = item->decimals;
        priceScale = static_cast<float>(item->divisor ? item->divisor : 1000);
    }
    if (count < 0 || !source) count = 0;
    if (!ticks || GuardedSize(ticks) < static_cast<size_t>(count) * sizeof(TickRecord)) {
        GuardedFree(ticks);
        tickCount = 0;
        // A third more room than asked, and at least 120 records, so that a growing day does not
        // allocate at every load: 1000 records get room for 1330, 50 get room for 120.
        size_t room = static_cast<size_t>(count * 133 / 100 > 120 ? count * 133 / 100 : 120);
        ticks = static_cast<TickRecord*>(GuardedAlloc(room * sizeof(TickRecord)));
        if (!ticks) {
            ShowChartMemoryError("内存不足，图形无法显示。", "错误");
            return false;
        }
    }
    if (count > 0) memcpy(ticks, source, static_cast<size_t>(count) * sizeof(TickRecord));
    tickCount = count;
    // The fresh copy holds running totals again, so the next Build has to turn them into changes.
    changesMade = false;
    return true;
}

void CDistributePrice::MakeOpenInterestChanges(const STKPTR& contract) {
    if (changesMade || tickCount < 1) return;
    // Walked backwards so that each record still finds its predecessor's total: 100, 130, 120 turn
    // into 100, 30, -10. The field is unsigned, so -10 is stored wrapped and Build casts it back
    // to signed.
    for (int i = tickCount - 1; i >= 1; --i) ticks[i].openInterest -= ticks[i - 1].openInterest;
    const NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    // Without quotes for the market, the first deal's change is measured from 0.
    uint32_t previous = market && market->quotes ? market->quotes[contract.index].prevOpenInterest : 0;
    ticks[0].openInterest -= previous;
    changesMade = true;
}

// Adds the deal to its price level, making the level if needed, and returns the truncated volume
// for Build's total. A side other than 1 or 2 gives half to each side. The base price matters only
// when a level is made.
uint32_t CDistributePrice::AddTick(const TickRecord& tick, int base) {
    const double v = tick.volume;
    auto addTo = [&](PriceBar& bar) {
        if (tick.side == 1)
            Add(bar.buyVolume, v);
        else if (tick.side == 2)
            Add(bar.sellVolume, v);
        else
            Add(bar.buyVolume, v / 2), Add(bar.sellVolume, v / 2);
    };
    // The levels run strictly from the highest price down, so the last level at or above the tick's price is
    // found by halving: the one the search from the lowest level up would stop at.
    size_t low = 0, high = bars.size();
    // With levels 105, 103, 100, a price of 103 ends at low = 2 and finds bars[1]; 104 ends at low
    // = 1, where its new level belongs.
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (bars[middle].price >= tick.price)
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && bars[low - 1].price == tick.price) {
        addTo(bars[low - 1]);
        return Truncated(v);
    }
    const size_t at = low;
    PriceBar bar{tick.price, 0, 0, static_cast<uint8_t>(tick.price > base ? 1 : tick.price == base ? 2 : 3)};
    addTo(bar);
    // Inserting at this index keeps the strictly falling order that the search above depends on.
    bars.insert(bars.begin() + static_cast<std::ptrdiff_t>(at), bar);
    return Truncated(v);
}

void CDistributePrice::ComputeLargestLevel(uint32_t& out) const {
    out = 0;
    for (const PriceBar& bar : bars) {
        // Summed in 64 bits, since two 32-bit volumes can exceed 32 bits together.
        uint64_t level = static_cast<uint64_t>(bar.sellVolume) + bar.buyVolume;
        if (level > out) out = level > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(level);
    }
}

// Recomputes levels and totals from the ticks LoadTicks copied. Everything is reset first, so it
// can be run again on the same load. Without a tick buffer or a name table entry it returns early
// and earlier results stay.
void CDistributePrice::Build(const STKPTR& contract) {
    if (!ticks) return;
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) return;
    decimals = item->decimals;
    priceScale = static_cast<float>(item->divisor ? item->divisor : 1000);
    const int base = GetBasePriceOf(contract);
    bars.clear();
    totalVolume = 0;
    longSwitch = shortSwitch = doubleOpen = doubleClose = 0;
    longOpen = shortOpen = shortClose = longClose = 0;
    longOpenCovered = shortOpenCovered = shortCloseCovered = longCloseCovered = 0;
    // A volume unit of 0 in the name table counts as 1.
    const int u = item->volumeUnit ? item->volumeUnit : 1;
    MakeOpenInterestChanges(contract);
    for (int i = 0; i < tickCount; ++i) {
        const TickRecord& t = ticks[i];
        const double v = t.volume;
        // The field holds a change by now, and the cast brings back its sign.
        const int64_t c = static_cast<int32_t>(t.openInterest);
        // Added in 64 bits and then capped, so a huge total stops at INT32_MAX instead of turning
        // negative.
        totalVolume = static_cast<int>(std::min<int64_t>(int64_t{totalVolume} + AddTick(t, base), INT32_MAX));
        // Integer division drops part units: with a unit of 10, a change of 9 counts as no change.
        const int64_t d = c / u;
        const int64_t g = PixelOffset(v / u);
        // Compared in raw volume, not in units. It keeps the parts added below from being
        // negative.
        const bool covered = std::fabs(v) >= std::fabs(static_cast<double>(c));
        if (d == 0) {
            if (t.side == 1)
                Add(longSwitch, v);
            else if (t.side == 2)
                Add(shortSwitch, v);
            else
                Add(longSwitch, v / 2), Add(shortSwitch, v / 2);
        } else if (d == g) {
            Add(doubleOpen, v);
        } else if (d == -g) {
            Add(doubleClose, v);
        } else if (d > 0) {
            // The volume beyond the rise in open interest: volume 10 with a change of 4 leaves 6.
            const double part = v - c;
            if (t.side == 1) {
                Add(longOpen, v);
                if (covered) Add(longOpenCovered, part);
            } else if (t.side == 2) {
                Add(shortOpen, v);
                if (covered) Add(shortOpenCovered, part);
            } else {
                Add(longOpen, v / 2), Add(shortOpen, v / 2);
                if (covered) Add(longOpenCovered, part / 2), Add(shortOpenCovered, part / 2);
            }
        } else {
            // The change is negative here, so adding it subtracts its size: volume 10 with a
            // change of -4 also leaves 6.
            const double part = v + c;
            if (t.side == 1) {
                Add(shortClose, v);
                if (covered) Add(shortCloseCovered, part);
            } else if (t.side == 2) {
                Add(longClose, v);
                if (covered) Add(longCloseCovered, part);
            } else {
                Add(shortClose, v / 2), Add(longClose, v / 2);
                if (covered) Add(shortCloseCovered, part / 2), Add(longCloseCovered, part / 2);
            }
        }
    }
    ComputeLargestLevel(largestLevel);
}
