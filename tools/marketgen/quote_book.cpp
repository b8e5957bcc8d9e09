// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marketgen {

namespace {

constexpr int kWalkStart = 9 * 3600;

}  // namespace

Book QuoteBook::At(uint16_t marketId, int instrument, int second) {
    Book book;
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return book;
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const int32_t tick = market->varieties[def.variety].tick;
    const int step = second > kWalkStart ? second - kWalkStart : 0;
    auto key = std::make_pair(marketId, instrument);
    auto it = walks_.find(key);
    if (it == walks_.end() || it->second.step > step)
        it = walks_.insert_or_assign(key, Walked{market_.SecondWalkOf(*market, def), 0}).first;
    Walked& w = it->second;
    while (w.step < step) {
        w.walk.Next();
        ++w.step;
    }
    book.last = w.walk.Current();
    book.upper = w.walk.Upper();
    book.lower = w.walk.Lower();
    for (int i = 0; i < 5; ++i) {
        book.bids[size_t(i)] = {book.last - tick * (i + 1), uint32_t(5 + (second + i) % 40)};
        book.asks[size_t(i)] = {book.last + tick * (i + 1), uint32_t(5 + (second + 2 * i) % 40)};
    }
    return book;
}

int32_t QuoteBook::Settlement(uint16_t marketId, int instrument) const {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return 0;
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const int32_t tick = std::max(market->varieties[def.variety].tick, 1);
    std::vector<std::pair<int, int>> day;
    for (auto [start, end] : market->varieties[def.variety].sessions)
        if (start >= 600 && start < 1800 && end <= 2400)
            day.emplace_back(start / 100 * 3600 + start % 100 * 60, end / 100 * 3600 + end % 100 * 60);
    std::sort(day.begin(), day.end());
    PriceWalk walk = market_.SecondWalkOf(*market, def);
    int step = 0;
    double sum = 0;
    long count = 0;
    for (auto [from, to] : day)
        for (int second = from; second < to; ++second) {
            for (const int target = std::max(second - kWalkStart, 0); step < target; ++step) walk.Next();
            sum += walk.Current();
            ++count;
        }
    if (count == 0) return walk.Current();
    return int32_t(std::lround(sum / double(count) / tick)) * tick;
}

}  // namespace marketgen
