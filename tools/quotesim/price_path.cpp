// Price paths: the deals a test gives, read back as the quote of any market time.
#include "tools/quotesim/price_path.h"

#include <algorithm>

namespace quotesim {

// Sorts the deals by time once, then builds a quote by walking them from the first up to the asked
// time. The sort is stable, so of deals at one time the one given last is kept.
PricePath::PricePath(std::vector<PathPoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const PathPoint& a, const PathPoint& b) { return a.time < b.time; });
    for (const PathPoint& p : points) {
        if (!points_.empty() && points_.back().time == p.time)
            points_.back() = p;
        else
            points_.push_back(p);
    }
}

PricePath::Quote PricePath::At(uint32_t time) const {
    Quote q;
    if (points_.empty()) return q;
    q.last = q.high = q.low = points_.front().price;
    for (const PathPoint& p : points_) {
        // Ending at the first later deal is right only because the constructor sorted them.
        if (p.time > time) break;
        q.last = p.price;
        q.high = std::max(q.high, p.price);
        q.low = std::min(q.low, p.price);
        q.totalVolume += p.volume;
        q.turnover += double(p.volume) * p.price;
        q.lastVolume = p.volume;
    }
    return q;
}

}  // namespace quotesim
