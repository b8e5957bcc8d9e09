// A seeded random walk of one instrument's price in whole ticks, bounded by the day's limits.
#pragma once

#include <cstdint>

#include "tools/marketgen/seeded_random.h"

namespace marketgen {

class PriceWalk {
  public:
    // Prices are integers in the instrument's price scale; the walk stays within limitPercent of the start. Steps
    // are -3..3 ticks, or, with stepsPerDay set, sized so that that many steps move the price about dayPercent of
    // the start (one standard deviation), as an exchange's day does; the limits are then reached only on rare days.
    PriceWalk(uint64_t seed, int32_t start, int32_t tick, int limitPercent, int stepsPerDay = 0, double dayPercent = 0);

    int32_t Next();
    int32_t Current() const { return current_; }
    int32_t Upper() const { return upper_; }
    int32_t Lower() const { return lower_; }

  private:
    SeededRandom random_;
    int32_t current_;
    int32_t tick_;
    int32_t upper_;
    int32_t lower_;
    // With a day's move set: each step moves stepTicks_ ticks either way with the chance stepChance_ in 2^32.
    int32_t stepTicks_ = 0;
    uint64_t stepChance_ = 0;
};

}  // namespace marketgen
