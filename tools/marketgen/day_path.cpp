#include "tools/marketgen/day_path.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace marketgen {

namespace {

// Levels are walked from here; a date before it opens at the contract's drawn level.
constexpr int kLevelEpoch = 20230102;

std::chrono::sys_days DaysOf(int date) {
    using namespace std::chrono;
    return sys_days{year_month_day{year{date / 10000}, month{unsigned(date / 100 % 100)}, day{unsigned(date % 100)}}};
}

// Weekdays from the epoch up to the date, the date not counted.
int WeekdaysBefore(int date) {
    const auto from = DaysOf(kLevelEpoch), to = DaysOf(date);
    const int weeks = int((to - from).count() / 7);
    int weekdays = weeks * 5;
    for (auto d = from + std::chrono::days{weeks * 7}; d < to; d += std::chrono::days{1}) {
        const std::chrono::weekday w{d};
        weekdays += w != std::chrono::Saturday && w != std::chrono::Sunday;
    }
    return weekdays;
}

bool IsOption(const VarietyDef& variety) {
    return variety.kind == kVarietyFuturesOption || variety.kind == kVarietyIndexOption ||
           variety.kind == kVarietyStockOption;
}

// Seconds of a night session, traded first in the day's order.
int NightSeconds(const VarietyDef& variety) {
    int night = 0;
    for (auto [start, end] : variety.sessions)
        if (start >= 1800) night += (end / 100 * 3600 + end % 100 * 60) - (start / 100 * 3600 + start % 100 * 60);
    return night;
}

}  // namespace

bool SettlesDaily(const VarietyDef& variety) {
    return variety.kind >= kVarietyFutures;
}

int32_t DayLevel(const VarietyDef& variety, const InstrumentDef& instrument, int date) {
    const int32_t anchor = instrument.anchorPrice > 0 ? instrument.anchorPrice : instrument.basePrice;
    if (IsOption(variety)) {
        // A premium follows its underlying's level on the date.
        const OptionTerms& terms = instrument.option;
        if (!terms.underlyingVariety || !terms.underlyingContract) return anchor;
        return OptionPremium(variety, instrument, DayLevel(*terms.underlyingVariety, *terms.underlyingContract, date),
                             date);
    }
    // The months of one futures product move together, as the market moves them: the product's own walk from its
    // reference price, each month kept a small fixed spread from it (an eighth of its drawn distance, a calendar
    // spread of a couple of percent at most). A stock walks on its own.
    const bool months = variety.kind == kVarietyFutures || variety.kind == kVarietyTreasuryFutures;
    const int32_t tick = std::max(variety.tick, 1);
    const int32_t spread = months ? (anchor - variety.referencePrice) / 8 / tick * tick : 0;
    const int32_t start = months ? variety.referencePrice : anchor;
    uint64_t seed = instrument.walkSeed;
    if (months) {
        seed = 1469598103934665603ull;  // FNV-1a over the product's code: the same walk for each of its months
        for (unsigned char c : variety.code) seed = (seed ^ c) * 1099511628211ull;
    }
    int64_t level = start;
    // A bond future trades a few tenths of a percent a day and keeps near its par-based reference over the years.
    const bool bond = variety.kind == kVarietyTreasuryFutures;
    if (date > kLevelEpoch) {
        // Each weekday moves the level by its own draw, about normal with a deviation of a third of the limit band
        // at most (1.2 % of the start), so no two days need move alike; reflected within 30 % of the start. A bond
        // future's draw is 0.2 % and each day pulls it a fiftieth of the way back to its start, within 5 %.
        const double dayPercent = bond ? 0.2 : std::min(1.2, variety.limitPercent / 4.0);
        const double dayTicks = double(start) * dayPercent / 100 / tick;
        int64_t band = int64_t(start) * (bond ? 5 : 30) / 100;
        band -= band % tick;
        const int64_t upper = start + band, lower = std::max<int64_t>(start - band, tick);
        SeededRandom random(seed ^ 0x6C6576656Cull);
        for (int days = WeekdaysBefore(date); days > 0; --days) {
            // Four 16-bit uniforms summed: mean 2, variance 1/3.
            const uint64_t draw = random.Next();
            const double sum =
                double(draw & 0xFFFF) + double(draw >> 16 & 0xFFFF) + double(draw >> 32 & 0xFFFF) + double(draw >> 48);
            const double normal = (sum / 65536.0 - 2.0) * 1.7320508075688772;
            level += std::llround(normal * dayTicks) * tick;
            if (bond) level -= std::llround(double(level - start) / 50 / tick) * tick;
            if (level > upper) level = upper - (level - upper);
            if (level < lower) level = lower + (lower - level);
        }
    }
    return int32_t(std::max<int64_t>(level + spread, tick));
}

DayPath::DayPath(const VarietyDef& variety, const InstrumentDef& instrument, int date)
    : variety_(&variety),
      instrument_(instrument),
      date_(date),
      steps_(TradingSecondsADay(variety)),
      idle_(UntradedNightSeconds(variety, date)),
      walk_(Fresh()) {
    upper_ = walk_.Upper();
    lower_ = walk_.Lower();
    const OptionTerms& terms = instrument.option;
    if (IsOption(variety) && terms.underlyingVariety && terms.underlyingContract) {
        underlying_.emplace_back(*terms.underlyingVariety, *terms.underlyingContract, date);
        daysLeft_ = OptionTradingDaysLeft(variety, instrument, date);
        level_ = open_ = price_ = high_ = low_ = DayLevel(variety, instrument, date);
        // The exchange's limits: the underlying's limit band either side of the day's opening premium.
        const VarietyDef& uv = *terms.underlyingVariety;
        const int32_t tick = std::max(variety.tick, 1);
        const int64_t band = int64_t(std::ceil(double(underlying_[0].Level()) * uv.limitPercent / 100 *
                                               variety.priceScale / std::max(uv.priceScale, 1) / tick)) *
                             tick;
        upper_ = int32_t(std::min<int64_t>(level_ + band, INT32_MAX / 2));
        lower_ = int32_t(std::max<int64_t>(level_ - band, tick));
        return;
    }
    // The walk's own end, then the drift that takes it to the next day's opening level by the close.
    PriceWalk end = walk_;
    for (int i = idle_; i < steps_; ++i) end.Next();
    drift_ = int64_t(DayLevel(variety, instrument, NextTradingDay(date))) - end.Current();
    level_ = open_ = price_ = high_ = low_ = walk_.Current();
}

PriceWalk DayPath::Fresh() const {
    return FreshWalk(*variety_, instrument_, date_, steps_);
}

PriceWalk DayPath::FreshWalk(const VarietyDef& variety, const InstrumentDef& instrument, int date, int steps) {
    const int32_t level = DayLevel(variety, instrument, date);
    // A premium swings a few times a contract's percent, and a low one at least a few ticks a day, within the
    // limits its exchange sets from the underlying's: the underlying's limit band, in the premium's scale.
    const bool option = IsOption(variety);
    const double ticks = double(std::max(variety.tick, 1)) / std::max(level, 1);
    const double dayPercent = option                                    ? std::max(5.0, 300.0 * ticks)
                              : variety.kind == kVarietyTreasuryFutures ? 0.3
                                                                        : 1.0;
    int limitPercent = variety.limitPercent;
    if (option && instrument.option.underlyingVariety && instrument.option.underlyingContract) {
        const VarietyDef& uv = *instrument.option.underlyingVariety;
        const double band = double(DayLevel(uv, *instrument.option.underlyingContract, date)) * uv.limitPercent / 100 *
                            variety.priceScale / std::max(uv.priceScale, 1);
        limitPercent = std::max(limitPercent, int(std::ceil(100 * band / std::max(level, 1))));
    }
    return PriceWalk(DaySeed(instrument, date), level, variety.tick, limitPercent, steps, dayPercent);
}

DayPath::Whole DayPath::WholeDay(const VarietyDef& variety, const InstrumentDef& instrument, int date) {
    const int steps = TradingSecondsADay(variety);
    if (IsOption(variety) && instrument.option.underlyingVariety && instrument.option.underlyingContract) {
        // An option's day is its underlying's, priced step by step.
        DayPath path(variety, instrument, date);
        const int idle = UntradedNightSeconds(variety, date), night = NightSeconds(variety);
        if (steps <= idle) return {path.Level(), path.Level(), path.Level(), path.Level(), path.Level()};
        double sum = 0;
        for (int step = idle + 1; step <= steps; ++step) {
            const int32_t price = path.At(step);
            if (step > night) sum += price;
        }
        const int32_t tick = std::max(variety.tick, 1);
        const int32_t settlement =
            steps > night ? int32_t(std::lround(sum / double(steps - night) / tick)) * tick : path.At(steps);
        return {path.Open(), path.High(), path.Low(), path.At(steps), settlement};
    }
    PriceWalk walk = FreshWalk(variety, instrument, date, steps);
    const int32_t start = walk.Current();
    // A night not held trades nothing: the walk runs over the day's sessions alone.
    const int walked = steps - UntradedNightSeconds(variety, date);
    // The walk's own steps kept, so the drift to the next day's level is laid over them without drawing them again.
    std::vector<int32_t> own(size_t(std::max(walked, 0)));
    for (int32_t& price : own) price = walk.Next();
    if (walked <= 0) return {start, start, start, start, start};
    const int64_t drift = int64_t(DayLevel(variety, instrument, NextTradingDay(date))) - own.back();
    const int32_t tick = variety.tick > 0 ? variety.tick : 1;
    Whole day{};
    const int night = NightSeconds(variety);
    double sum = 0;
    for (int step = 1; step <= walked; ++step) {
        const int64_t pulled = own[size_t(step - 1)] + drift * step / walked / tick * tick;
        const int32_t price = int32_t(std::clamp<int64_t>(pulled, walk.Lower(), walk.Upper()));
        if (step == 1) day.open = day.high = day.low = price;
        day.high = std::max(day.high, price);
        day.low = std::min(day.low, price);
        day.close = price;
        if (step + steps - walked > night) sum += price;
    }
    day.settlement = steps > night ? int32_t(std::lround(sum / double(steps - night) / tick)) * tick : day.close;
    return day;
}

int32_t DayPath::PremiumAt(int step) {
    DayPath& under = underlying_[0];
    // The underlying's step at the same share of the day, should its sessions be other than the option's.
    const int traded = steps_ - idle_;
    const int underStep = under.steps_ == steps_
                              ? step + idle_
                              : under.idle_ + int(int64_t(step) * (under.steps_ - under.idle_) / std::max(traded, 1));
    const int32_t spot = under.At(underStep);
    // The time left moves on by the minute, to its whole day at the close.
    const int minute = step >= traded ? traded : step / 60 * 60;
    if (spot == pricedAt_ && minute == pricedMinute_) return price_;
    pricedAt_ = spot;
    pricedMinute_ = minute;
    const int32_t premium =
        OptionPremiumAt(*variety_, instrument_, spot, daysLeft_, traded > 0 ? double(minute) / traded : 1.0);
    return std::clamp(premium, lower_, upper_);
}

int32_t DayPath::At(int step) {
    // The seconds of a night not held trade nothing: the day opens at the first day session.
    step = std::clamp(step, idle_, steps_) - idle_;
    if (!underlying_.empty()) {
        if (step < step_) {
            step_ = 0;
            open_ = price_ = high_ = low_ = level_;
            pricedAt_ = pricedMinute_ = -1;
        }
        while (step_ < step) {
            price_ = PremiumAt(++step_);
            if (step_ == 1) open_ = high_ = low_ = price_;
            high_ = std::max(high_, price_);
            low_ = std::min(low_, price_);
        }
        return price_;
    }
    if (step < step_) {
        walk_ = Fresh();
        step_ = 0;
        open_ = price_ = high_ = low_ = walk_.Current();
    }
    const int32_t tick = variety_->tick > 0 ? variety_->tick : 1;
    while (step_ < step) {
        walk_.Next();
        ++step_;
        const int64_t pulled = walk_.Current() + drift_ * step_ / (steps_ - idle_) / tick * tick;
        price_ = int32_t(std::clamp<int64_t>(pulled, walk_.Lower(), walk_.Upper()));
        if (step_ == 1) open_ = high_ = low_ = price_;
        high_ = std::max(high_, price_);
        low_ = std::min(low_, price_);
    }
    return price_;
}

}  // namespace marketgen
