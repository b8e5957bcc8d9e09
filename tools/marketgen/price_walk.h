// A seeded random walk of one instrument's price in whole ticks, bounded by the day's limits.
#pragma once

#include <cstdint>

#include "tools/marketgen/seeded_random.h"

namespace marketgen {

class PriceWalk {
  public:
    // Prices are integers in the instrument's price scale; the walk stays within limitPercent of the start.
    PriceWalk(uint64_t seed, int32_t start, int32_t tick, int limitPercent);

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
};

}  // namespace marketgen
