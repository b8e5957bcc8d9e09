// The price walk: steps of -3..3 ticks, or of the size a day's move asks, reflected at the limits.
#include "tools/marketgen/price_walk.h"

#include <algorithm>
#include <cmath>

namespace marketgen {

PriceWalk::PriceWalk(uint64_t seed, int32_t start, int32_t tick, int limitPercent, int stepsPerDay, double dayPercent)
    : random_(seed), current_(start), tick_(tick > 0 ? tick : 1) {
    int64_t band = int64_t(start) * limitPercent / 100;
    band -= band % tick_;
    upper_ = static_cast<int32_t>(start + band);
    lower_ = static_cast<int32_t>(start - band > tick_ ? start - band : tick_);
    upper_ = std::max(upper_, lower_);
    if (stepsPerDay > 0 && dayPercent > 0) {
        // A step's variance in ticks squared: the day's deviation in ticks, squared, shared among its steps. Fine
        // ticks make larger steps; coarse ones mostly stand still.
        const double dayTicks = double(start) * dayPercent / 100 / tick_;
        const double variance = dayTicks * dayTicks / stepsPerDay;
        stepTicks_ = std::max(1, int32_t(std::lround(std::sqrt(variance))));
        const double chance = std::min(1.0, variance / (double(stepTicks_) * stepTicks_));
        stepChance_ = uint64_t(chance * 4294967296.0);
    }
}

int32_t PriceWalk::Next() {
    int32_t move = 0;
    if (stepTicks_ > 0) {
        const uint64_t draw = random_.Next();
        if ((draw & 0xFFFFFFFFull) < stepChance_) move = (draw >> 32 & 1) ? stepTicks_ : -stepTicks_;
    } else {
        move = random_.Between(-3, 3);
    }
    int32_t next = current_ + move * tick_;
    if (next > upper_) next = upper_ - (next - upper_);
    if (next < lower_) next = lower_ + (lower_ - next);
    // A band narrower than a step (a premium of a tick or two) reflects past its other end: it holds there.
    current_ = std::clamp(next, lower_, upper_);
    return current_;
}

}  // namespace marketgen
