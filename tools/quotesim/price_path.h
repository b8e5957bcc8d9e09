// A price path a test lays down for one contract: its deals by market time, so that automatic orders and paper
// fills meet prices known in advance instead of the seeded walk.
#pragma once

#include <cstdint>
#include <vector>

namespace quotesim {

struct PathPoint {
    uint32_t time;    // market time HHMMSS from which this deal stands
    int32_t price;    // in the contract's price scale
    uint32_t volume;  // traded in this deal
};

class PricePath {
  public:
    PricePath() = default;
    // Points in any order; they are kept by time, a later one of equal time replacing the earlier.
    explicit PricePath(std::vector<PathPoint> points);
    bool Empty() const { return points_.empty(); }

    // What a quote at that market time shows: the last deal at or before it (before the first, the first deal's
    // price with nothing traded), the day's high and low and the volume traded up to it.
    struct Quote {
        int32_t last = 0, high = 0, low = 0;
        double totalVolume = 0;
        double turnover = 0;
        uint32_t lastVolume = 0;
    };
    Quote At(uint32_t time) const;

  private:
    std::vector<PathPoint> points_;
};

}  // namespace quotesim
