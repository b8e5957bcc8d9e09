// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

#include <algorithm>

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

Book QuoteBook::AtStep(uint16_t marketId, int instrument, int date, int step) {
    Book book;
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return book;
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const VarietyDef& variety = market->varieties[def.variety];
    const int32_t tick = variety.tick;
    auto it = days_.find({marketId, instrument, date});
    if (it == days_.end())
        it = days_
                 .emplace(std::make_tuple(marketId, instrument, date),
                          Day{DayPath(variety, def, date), DayVolumes(variety, def, date)})
                 .first;
    DayPath& path = it->second.path;
    book.last = path.At(step);
    book.upper = path.Upper();
    book.lower = path.Lower();
    book.open = path.Open();
    book.prevClose = path.Level();
    book.high = path.High();
    book.low = path.Low();
    book.volume = it->second.volumes.Before(step);
    for (int i = 0; i < 5; ++i) {
        book.bids[size_t(i)] = {book.last - tick * (i + 1), uint32_t(5 + (step + i) % 40)};
        book.asks[size_t(i)] = {book.last + tick * (i + 1), uint32_t(5 + (step + 2 * i) % 40)};
    }
    return book;
}

}  // namespace marketgen
