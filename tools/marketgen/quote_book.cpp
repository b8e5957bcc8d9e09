// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marketgen {

int QuoteBook::DateShown(const VarietyDef& variety, int second) const {
    const bool night = std::any_of(variety.sessions.begin(), variety.sessions.end(),
                                   [](const auto& session) { return session.first >= 1800; });
    return !night && second % 86400 >= 18 * 3600 ? PreviousWeekday(market_.TradingDate()) : market_.TradingDate();
}

Book QuoteBook::At(uint16_t marketId, int instrument, int second) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return {};
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    const int date = DateShown(variety, second);
    const int step =
        date == market_.TradingDate() ? TradingSecondsBefore(variety, second) : TradingSecondsADay(variety);
    Book book = AtStep(marketId, instrument, date, step);
    for (int i = 0; i < 5; ++i) {
        book.bids[size_t(i)].volume = uint32_t(5 + (second + i) % 40);
        book.asks[size_t(i)].volume = uint32_t(5 + (second + 2 * i) % 40);
    }
    return book;
}

QuoteBook::Day* QuoteBook::DayOf(uint16_t marketId, int instrument, int date) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return nullptr;
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const VarietyDef& variety = market->varieties[def.variety];
    auto it = days_.find({marketId, instrument, date});
    if (it == days_.end())
        it = days_
                 .emplace(std::make_tuple(marketId, instrument, date),
                          Day{DayPath(variety, def, date), DayVolumes(variety, def, date)})
                 .first;
    return &it->second;
}

Book QuoteBook::AtStep(uint16_t marketId, int instrument, int date, int step) {
    Book book;
    Day* day = DayOf(marketId, instrument, date);
    if (!day) return book;
    const MarketDef* market = market_.FindMarket(marketId);
    const int32_t tick = market->varieties[market->instruments[size_t(instrument)].variety].tick;
    DayPath& path = day->path;
    book.last = path.At(step);
    book.upper = path.Upper();
    book.lower = path.Lower();
    book.open = path.Open();
    book.prevClose = path.Level();
    book.high = path.High();
    book.low = path.Low();
    book.volume = day->volumes.Before(step);
    for (int i = 0; i < 5; ++i) {
        book.bids[size_t(i)] = {book.last - tick * (i + 1), uint32_t(5 + (step + i) % 40)};
        book.asks[size_t(i)] = {book.last + tick * (i + 1), uint32_t(5 + (step + 2 * i) % 40)};
    }
    return book;
}

double QuoteBook::TurnoverAt(uint16_t marketId, int instrument, int second) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return 0;
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    const int date = DateShown(variety, second);
    const int step =
        date == market_.TradingDate() ? TradingSecondsBefore(variety, second) : TradingSecondsADay(variety);
    Day* day = DayOf(marketId, instrument, date);
    double amount = 0, before = 0;
    for (int s = std::min(60, step); s > 0; s = s == step ? 0 : std::min(s + 60, step)) {
        const double volume = day->volumes.Before(s);
        amount += TurnoverOf(variety, volume - before, day->path.At(s));
        before = volume;
    }
    return amount;
}

int32_t QuoteBook::Settlement(uint16_t marketId, int instrument) const {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return 0;
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const VarietyDef& variety = market->varieties[def.variety];
    const int32_t tick = std::max(variety.tick, 1);
    // The day trades its night first, so the day sessions are the steps after the night's seconds.
    int night = 0;
    for (auto [start, end] : variety.sessions)
        if (start >= 1800) night += (end / 100 * 3600 + end % 100 * 60) - (start / 100 * 3600 + start % 100 * 60);
    const int total = TradingSecondsADay(variety);
    DayPath path(variety, def, market_.TradingDate());
    double sum = 0;
    long count = 0;
    for (int step = night; step < total; ++step) {
        sum += path.At(step);
        ++count;
    }
    if (count == 0) return path.At(total);
    return int32_t(std::lround(sum / double(count) / tick)) * tick;
}

}  // namespace marketgen
