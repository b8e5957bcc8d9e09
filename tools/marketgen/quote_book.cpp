// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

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

}  // namespace marketgen
