// An instrument's prices through one trading day, a step a trading second: the day's seeded walk from the day's
// opening level, drawn so that it closes where the next day opens. A date's path depends on the contract and the
// date alone, so the live quote, the day's history and every later request for that date tell the same day.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/marketgen/price_walk.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/marketgen/trading_day.h"

namespace marketgen {

// The level a contract opens a trading day at (yyyymmdd; the previous day's close), from a slow walk of its own
// over the weekdays; an option's stays at its listed premium.
int32_t DayLevel(const VarietyDef& variety, const InstrumentDef& instrument, int date);

// Whether a kind is settled each day at a settlement price (futures, options, spot), the next day's change counted
// from it; stocks, funds, bonds and indexes count theirs from the previous close.
bool SettlesDaily(const VarietyDef& variety);

class DayPath {
  public:
    DayPath(const VarietyDef& variety, const InstrumentDef& instrument, int date);

    // The whole day's prices, as At(Steps()) leaves them, walked once rather than twice: open, high, low, close,
    // and the settlement price: the mean of the price over every second of the day sessions (a night session's
    // seconds left out), on the nearest tick.
    struct Whole {
        int32_t open, high, low, close, settlement;
    };
    static Whole WholeDay(const VarietyDef& variety, const InstrumentDef& instrument, int date);

    // The price after that many trading seconds of the day (0: before the first deal); steps forward only, starting
    // again for an earlier step.
    int32_t At(int step);
    int32_t High() const { return high_; }
    int32_t Low() const { return low_; }
    int32_t Open() const { return open_; }
    int32_t Level() const { return level_; }  // where the day opens from: the day before's close
    int32_t Upper() const { return upper_; }
    int32_t Lower() const { return lower_; }
    int Steps() const { return steps_; }
    int Date() const { return date_; }

  private:
    PriceWalk Fresh() const;
    static PriceWalk FreshWalk(const VarietyDef& variety, const InstrumentDef& instrument, int date, int steps);

    const VarietyDef* variety_;
    InstrumentDef instrument_;
    int date_;
    int steps_;
    int idle_;           // the night's seconds when the date holds no night session: nothing trades in them
    int64_t drift_ = 0;  // what the walk's own end is short of the next day's level
    PriceWalk walk_;
    int step_ = 0;
    int32_t level_ = 0, price_ = 0, open_ = 0, high_ = 0, low_ = 0;
    int32_t upper_ = 0, lower_ = 0;
    // An option's prices are its premium at its underlying's price of the step (the underlying's own day, the one
    // element here) and the time left; the last premium's underlying price and minute, so it is priced again only
    // when either moves.
    std::vector<DayPath> underlying_;
    int32_t pricedAt_ = -1;
    int pricedMinute_ = -1;
    int daysLeft_ = 0;
    int32_t PremiumAt(int step);
};

}  // namespace marketgen
