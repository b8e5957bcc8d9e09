// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

#include "tools/marketgen/seeded_random.h"
#include "tools/marketgen/trading_day.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <cmath>
#include <vector>

namespace marketgen {

namespace {

int64_t DaysBetween(int from, int to) {
    using namespace std::chrono;
    const auto days = [](int d) {
        return sys_days{year_month_day{year{d / 10000}, month{unsigned(d / 100 % 100)}, day{unsigned(d % 100)}}};
    };
    return (days(to) - days(from)).count();
}

// The lots a product's main month holds: fewer the more one lot is worth.
double ProductInterest(const VarietyDef& variety) {
    const double lot = double(std::max(variety.referencePrice, 1)) / std::max(variety.priceScale, 1) *
                       std::max<int>(variety.contractUnit, 1);
    return std::clamp(5e10 / lot, 8000.0, 100000.0);
}

// The share of its product's main-month interest a contract holds that many calendar days before its last trading
// day: a hump at the main month, falling away into the expiring month's last days.
double MonthShare(const VarietyDef& variety, int64_t daysLeft) {
    if (daysLeft < 0) return 0;
    const bool index = variety.code == "IF";
    const double peak = index ? 12 : 50, width = index ? 25 : 45;
    const double t = double(daysLeft);
    double share = 0.04 + std::exp(-((t - peak) / width) * ((t - peak) / width));
    if (t < 15) share *= 0.25 + 0.05 * t;
    return share;
}

}  // namespace

uint32_t InterestAfter(uint32_t open, uint32_t close, double volume, double dayVolume) {
    if (dayVolume <= 0) return open;
    const double change = double(int64_t(close) - int64_t(open));
    return uint32_t(int64_t(open) + std::llround(change * std::min(volume, dayVolume) / dayVolume));
}

uint32_t DayOpenInterest(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int date) {
    if (!SettlesDaily(variety)) return 0;
    // A day's own few percent, the same for the contract and date on every run.
    const double wobble =
        1 + 0.02 * (double(SeededRandom(DaySeed(instrument, date) ^ 0x6F69ull).Below(2001)) / 1000.0 - 1.0);
    const OptionTerms& terms = instrument.option;
    if (terms.underlyingVariety && terms.underlyingContract) {
        const int expiry = OptionExpiryDate(variety, instrument);
        if (expiry == 0 || expiry < date) return 0;
        const VarietyDef& under = *terms.underlyingVariety;
        // The strike against the underlying's level that day, both in the underlying's scale.
        const double level = std::max(DayLevel(under, *terms.underlyingContract, date), 1);
        const double strike = double(terms.strike) * std::max(under.priceScale, 1) / std::max(variety.priceScale, 1);
        const double away = (strike - level) / (0.06 * level);
        const double share = 0.06 * MonthShare(under, DaysBetween(date, expiry) + 20) * std::exp(-away * away);
        return uint32_t(std::lround(10 + ProductInterest(under) * share * wobble));
    }
    double share = 1;
    if (variety.kind != kVarietySpot && instrument.code.size() >= 4) {
        // The contract's month from its code's last four digits, yymm.
        const std::string yymm = instrument.code.substr(instrument.code.size() - 4);
        if (std::all_of(yymm.begin(), yymm.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int month = 200000 + std::stoi(yymm);
            const int last = FuturesLastTradingDay(marketId, variety, month);
            if (last != 0) share = MonthShare(variety, DaysBetween(date, last));
        }
    }
    if (share <= 0) return 0;
    return uint32_t(std::lround(50 + ProductInterest(variety) * share * wobble));
}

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
    return !night && second % 86400 >= 18 * 3600 ? PreviousTradingDay(today) : today;
}

Book QuoteBook::At(uint16_t marketId, int instrument, int second) {
    return At(marketId, instrument, 0, second);
}

int QuoteBook::StepAt(const VarietyDef& variety, int date, int second) const {
    const int shown = DateShown(variety, date, second);
    if (shown != TradingDayAt(date, second)) return TradingSecondsADay(variety);
    // A night not held: the day stands before its first deal until the day session opens.
    const int step = TradingSecondsBefore(variety, second);
    return step <= UntradedNightSeconds(variety, shown) ? 0 : step;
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
    if (it == days_.end()) {
        it = days_
                 .emplace(std::make_tuple(marketId, instrument, date),
                          Day{DayPath(variety, def, date), DayVolumes(variety, def, date)})
                 .first;
        it->second.interestOpen = DayOpenInterest(marketId, variety, def, date);
        it->second.interestClose = DayOpenInterest(marketId, variety, def, NextTradingDay(date));
    }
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
        SettlesDaily(variety) ? Settlement(marketId, instrument, PreviousTradingDay(date)) : book.prevClose;
    book.high = path.High();
    book.low = path.Low();
    book.volume = day->volumes.Before(step);
    book.prevOpenInterest = day->interestOpen;
    book.openInterest = InterestAfter(day->interestOpen, day->interestClose, book.volume,
                                      day->volumes.Before(TradingSecondsADay(variety)));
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
