// The price walk: steps of -3..3 ticks, reflected at the limits.
#include "tools/marketgen/price_walk.h"

namespace marketgen {

PriceWalk::PriceWalk(uint64_t seed, int32_t start, int32_t tick, int limitPercent)
    : random_(seed), current_(start), tick_(tick > 0 ? tick : 1) {
    int64_t band = int64_t(start) * limitPercent / 100;
    band -= band % tick_;
    upper_ = static_cast<int32_t>(start + band);
    lower_ = static_cast<int32_t>(start - band > tick_ ? start - band : tick_);
}

int32_t PriceWalk::Next() {
    int32_t next = current_ + random_.Between(-3, 3) * tick_;
    if (next > upper_) next = upper_ - (next - upper_);
    if (next < lower_) next = lower_ + (lower_ - next);
    current_ = next;
    return current_;
}

}  // namespace marketgen
