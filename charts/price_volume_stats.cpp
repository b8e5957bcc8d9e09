// The price-volume statistics: deals counted by price and side within the size and time window, deal natures of
// domestic futures by the open-interest change, and the side averages.
#include "charts/price_volume_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Sums the volume of deals per price for the buy side, the sell side and both together, within a
// size limit and a time window. BuildPriceVolumeStatistics clamps the settings, fixes the window
// and walks the deals once, adding to the maps through AddTo and, for futures, sorting each
// counted deal into a nature by its open-interest change. DealTime and ClockAtMinute put deals and
// window ends on one extended-hour scale so that they compare across midnight. Shares and averages
// are worked out after the walk, and NearestCountedPrice searches a finished map.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return std::min(std::max(value, low), high);
}

DateTimeParts DealTime(const TickRecord& deal, const PriceVolumeMarket& market) {
    DateTimeParts parts(TickTime::FromValue(deal.time));
    // The year comes from the market clock, as it does for the range ends made by ClockAtMinute,
    // so the two can be compared.
    parts.year = market.clock.year;
    DateTimeParts extended;
    DateTimeParts::ToExtendedHour(extended, parts, market.fridayEx, market.nightSession ? 1 : 0, market.closeMinute);
    return extended;
}

DateTimeParts ClockAtMinute(const DateTimeParts& clock, int32_t minutes) {
    DateTimeParts t = clock;
    // The hour may pass 23 on purpose: 1590 becomes 26:30 of the clock's day, matching the
    // extended hours of DealTime.
    t.hour = minutes / 60;
    t.minute = minutes % 60;
    return t;
}

// Adds to an int entry as the count keeps it: truncated after each addition.
int32_t AddTo(std::map<int32_t, int32_t>& side, int32_t price, double volume) {
    auto [it, fresh] = side.try_emplace(price, 0);
    // Adding 2.6 twice gives 2 and then 4, not 5, because the fraction is lost each time.
    it->second = static_cast<int32_t>(fresh ? volume : it->second + volume);
    return it->second;
}

}  // namespace

PriceVolumeSettings ClampPriceVolumeSettings(const PriceVolumeSettings& s) {
    PriceVolumeSettings out;
    out.volLimit = Clamp(s.volLimit, 0, 32767);
    out.timeMode = s.timeMode >= 0 && s.timeMode <= 2 ? s.timeMode : 0;
    // The limit depends on the mode already corrected in out, so the mode must be set first: 2000
    // minutes become 1440 in mode 1 but stay 2000 in mode 2.
    out.timeParam1 = Clamp(s.timeParam1, 0, out.timeMode == 1 ? 1440 : 2879);
    out.timeParam2 = Clamp(s.timeParam2, 0, 2879);
    return out;
}

bool BuildPriceVolumeStatistics(const TickRecord* deals, int count, const PriceVolumeMarket& market,
                                const PriceVolumeSettings& raw, PriceVolumeStats& stats) {
    stats.buy.clear();
    stats.sell.clear();
    stats.all.clear();
    if (!deals || count <= 0) return false;
    const PriceVolumeSettings settings = ClampPriceVolumeSettings(raw);
    stats.largestSide = stats.largestTotal = 0;
    double natures[kPvNatures] = {};
    int32_t counted = 0;
    double buySum = 0, sellSum = 0, buyVolume = 0, sellVolume = 0;

    DateTimeParts start{}, end{};
    if (settings.timeMode == 1) {
        // Recent minutes are counted back from the last deal in the buffer, not from the clock, so
        // the window still holds deals when trading has paused.
        start = DealTime(deals[count - 1], market);
        for (int i = 0; i < settings.timeParam1; ++i) start.DecMinute();
    } else if (settings.timeMode == 2) {
        start = ClockAtMinute(market.clock, settings.timeParam1);
        end = ClockAtMinute(market.clock, settings.timeParam2);
    }
    const double unit = market.volumeUnit > 0 ? market.volumeUnit : 1;
    // The limit is in trading units and deal volumes are not: a limit of 10 with a unit of 5 drops
    // deals below 50.
    const double threshold = settings.volLimit * unit;

    for (int i = 0; i < count; ++i) {
        const TickRecord& deal = deals[i];
        if (deal.volume < threshold) continue;
        if (settings.timeMode != 0) {
            const DateTimeParts t = DealTime(deal, market);
            if (t < start) continue;
            if (settings.timeMode == 2 && t > end) continue;
        }
        if (deal.side == 1) {
            stats.largestSide = std::max(stats.largestSide, AddTo(stats.buy, deal.price, deal.volume));
            buySum += double(deal.price) * deal.volume;
            // Volume is the weight of the average price, so it is summed beside price times
            // volume.
            buyVolume += deal.volume;
        } else {
            stats.largestSide = std::max(stats.largestSide, AddTo(stats.sell, deal.price, deal.volume));
            sellSum += double(deal.price) * deal.volume;
            sellVolume += deal.volume;
        }
        stats.largestTotal = std::max(stats.largestTotal, AddTo(stats.all, deal.price, deal.volume));
        counted = static_cast<int32_t>(counted + deal.volume);
        if (!market.futures) continue;
        // The change against the deal before in the buffer, counted or not.
        const uint32_t before = i == 0 ? market.openInterestBefore : deals[i - 1].openInterest;
        // Both sides become double before subtracting, since a fall from 105 to 100 in unsigned
        // arithmetic would wrap to a huge number instead of -5.
        const double change = double(deal.openInterest) - double(before);
        const double v = deal.volume;
        const bool buy = deal.side == 1;
        int nature, part = -1;
        if (change == 0) {
            nature = buy ? kPvLongSwap : kPvShortSwap;
        } else if (change == v) {
            nature = kPvDoubleOpen;
        } else if (change == -v) {
            nature = kPvDoubleClose;
        } else if (change > 0) {
            nature = buy ? kPvLongOpen : kPvShortOpen;
            part = buy ? kPvLongOpenPart : kPvShortOpenPart;
        } else {
            nature = buy ? kPvShortClose : kPvLongClose;
            part = buy ? kPvShortClosePart : kPvLongClosePart;
        }
        natures[nature] = static_cast<int32_t>(natures[nature] + v);
        if (part >= 0) {
            // The part is the volume that left open interest unchanged: a deal of 10 with a change
            // of 6 or -6 gives 4. A change larger than the deal gives 0.
            const double amount = std::fabs(v) >= std::fabs(change) ? (change > 0 ? v - change : v + change) : 0;
            natures[part] = static_cast<int32_t>(natures[part] + amount);
        }
    }

    // Each part is also inside its own nature's volume, so the twelve shares must not be added up
    // to 100.
    for (int n = 0; n < kPvNatures; ++n)
        stats.shares[n] = market.futures && counted > 0 ? static_cast<float>(natures[n] / counted * 100) : 0.0f;
    stats.buyAverage = buyVolume != 0 ? buySum / buyVolume / market.priceScale : 0;
    stats.sellAverage = sellVolume != 0 ? sellSum / sellVolume / market.priceScale : 0;
    stats.buyVolume = buyVolume;
    stats.sellVolume = sellVolume;
    // True is returned even if the window let no deal through; the maps are then empty and the
    // averages 0.
    return true;
}

int32_t NearestCountedPrice(const std::map<int32_t, int32_t>& all, int32_t target) {
    if (all.empty()) return 0;
    auto above = all.lower_bound(target);
    if (above == all.end()) return std::prev(above)->first;
    if (above == all.begin()) return above->first;
    auto below = std::prev(above);
    // The distance between two 32-bit prices may not fit in 32 bits, so it is taken in 64.
    const int64_t up = int64_t(above->first) - target, down = int64_t(target) - below->first;
    // The strict comparison settles ties downward: for 102 between 100 and 104 the result is 100.
    // An exact match has an up of 0 and wins.
    return up < down ? above->first : below->first;
}
