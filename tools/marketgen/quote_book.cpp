// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

#include "tools/marketgen/trading_day.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marketgen {

int QuoteBook::TradingDayAt(int date, int second) const {
    return date == 0 ? market_.TradingDate() : TradingDayOf(date, second % 86400);
}

int QuoteBook::DateShown(const VarietyDef& variety, int second) const {
    return DateShown(variety, 0, second);
}

int QuoteBook::DateShown(const VarietyDef& variety, int date, int second) const {
    const bool night = std::any_of(variety.sessions.begin(), variety.sessions.end(),
                                   [](const auto& session) { return session.first >= 1800; });
    const int today = TradingDayAt(date, second);
    return !night && second % 86400 >= 18 * 3600 ? PreviousWeekday(today) : today;
}

Book QuoteBook::At(uint16_t marketId, int instrument, int second) {
    return At(marketId, instrument, 0, second);
}

int QuoteBook::StepAt(const VarietyDef& variety, int date, int second) const {
    return DateShown(variety, date, second) == TradingDayAt(date, second) ? TradingSecondsBefore(variety, second)
                                                                          : TradingSecondsADay(variety);
}

Book QuoteBook::At(uint16_t marketId, int instrument, int date, int second) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return {};
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    Book book = AtStep(marketId, instrument, DateShown(variety, date, second), StepAt(variety, date, second));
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
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    book.prevSettlement =
        SettlesDaily(variety) ? Settlement(marketId, instrument, PreviousWeekday(date)) : book.prevClose;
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
    return TurnoverAt(marketId, instrument, 0, second);
}

double QuoteBook::TurnoverAt(uint16_t marketId, int instrument, int date, int second) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return 0;
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    const int shown = DateShown(variety, date, second);
    const int step =
        shown == TradingDayAt(date, second) ? TradingSecondsBefore(variety, second) : TradingSecondsADay(variety);
    Day* day = DayOf(marketId, instrument, shown);
    double amount = 0, before = 0;
    for (int s = std::min(60, step); s > 0; s = s == step ? 0 : std::min(s + 60, step)) {
        const double volume = day->volumes.Before(s);
        amount += TurnoverOf(variety, volume - before, day->path.At(s));
        before = volume;
    }
    return amount;
}

int32_t QuoteBook::Settlement(uint16_t marketId, int instrument) {
    return Settlement(marketId, instrument, market_.TradingDate());
}

int32_t QuoteBook::Settlement(uint16_t marketId, int instrument, int date) {
    Day* day = DayOf(marketId, instrument, date);
    if (!day) return 0;
    if (day->settlement < 0) {
        const MarketDef* market = market_.FindMarket(marketId);
        const InstrumentDef& def = market->instruments[size_t(instrument)];
        day->settlement = DayPath::WholeDay(market->varieties[def.variety], def, date).settlement;
    }
    return day->settlement;
}

bool QuoteBook::DayClosed(uint16_t marketId, int instrument, int second) const {
    return DayClosed(marketId, instrument, 0, second);
}

bool QuoteBook::DayClosed(uint16_t marketId, int instrument, int date, int second) const {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return false;
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    return DateShown(variety, date, second) != TradingDayAt(date, second) ||
           TradingSecondsBefore(variety, second) >= TradingSecondsADay(variety);
}

}  // namespace marketgen
