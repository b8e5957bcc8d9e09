// Quotes by second from each instrument's seeded walk.
#include "tools/marketgen/quote_book.h"

#include "tools/marketgen/seeded_random.h"
#include "tools/marketgen/trading_day.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <cmath>
#include <vector>

namespace marketgen {

namespace {

// Counts calendar days, weekends included, between two yyyymmdd dates, and turns negative once the
// second lies before the first; MonthShare reads that as an expired contract.
int64_t DaysBetween(int from, int to) {
    using namespace std::chrono;
    const auto days = [](int d) {
        return sys_days{year_month_day{year{d / 10000}, month{unsigned(d / 100 % 100)}, day{unsigned(d % 100)}}};
    };
    return (days(to) - days(from)).count();
}

// The lots a product's main month holds: fewer the more one lot is worth.
double ProductInterest(const VarietyDef& variety) {
    // One lot's worth is the price in currency times the contract unit; the floors of 1 keep a
    // zero scale or price from dividing by zero here and below.
    const double lot = double(std::max(variety.referencePrice, 1)) / std::max(variety.priceScale, 1) *
                       std::max<int>(variety.contractUnit, 1);
    // A lot worth 1,000,000 gives 50,000 lots; below 500,000 the upper bound holds, above
    // 6,250,000 the lower.
    return std::clamp(5e10 / lot, 8000.0, 100000.0);
}

// The share of its product's main-month interest a contract holds that many calendar days before its last trading
// day: a hump at the main month, falling away into the expiring month's last days.
double MonthShare(const VarietyDef& variety, int64_t daysLeft) {
    if (daysLeft < 0) return 0;
    const bool index = variety.code == "IF";
    const double peak = index ? 12 : 50, width = index ? 25 : 45;
    const double t = double(daysLeft);
    // The hump reaches 1.04 at its peak, which is why MonthVolumeShare divides by 1.04 to bring
    // the main month to 1.
    double share = 0.04 + std::exp(-((t - peak) / width) * ((t - peak) / width));
    // The factor climbs from 0.25 on the last day to 1 at 15 days, so the curve has no jump where
    // the damping starts.
    if (t < 15) share *= 0.25 + 0.05 * t;
    return share;
}

// A futures contract's last trading day from its code's last four digits (yymm); 0 for another kind.
int LastTradingDayOf(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument) {
    if (variety.kind == kVarietySpot || instrument.code.size() < 4) return 0;
    const std::string yymm = instrument.code.substr(instrument.code.size() - 4);
    // Letting through nothing but digits keeps std::stoi from throwing; a code ending in 2605 then
    // becomes the month 202605.
    if (!std::all_of(yymm.begin(), yymm.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return FuturesLastTradingDay(marketId, variety, 200000 + std::stoi(yymm));
}

// How much of its product's trading a futures month does on a date: all of it in the main month, a few percent
// far out; 1 for every other kind.
double MonthVolumeShare(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int date) {
    if (variety.kind != kVarietyFutures && variety.kind != kVarietyTreasuryFutures) return 1;
    const int last = LastTradingDayOf(marketId, variety, instrument);
    if (last == 0) return 1;
    // The floor of 0.04 also covers a date past the last trading day, where MonthShare gives 0:
    // volume shrinks to a trickle while open interest drops to nothing.
    return std::clamp(MonthShare(variety, DaysBetween(date, last)) / 1.04, 0.04, 1.0);
}

// About normal, deviation 1: four 16-bit uniforms summed.
double Normal(uint64_t draw) {
    const double sum =
        double(draw & 0xFFFF) + double(draw >> 16 & 0xFFFF) + double(draw >> 32 & 0xFFFF) + double(draw >> 48);
    // Four uniforms of 0 to 1 sum to a mean of 2 and a variance of 4/12; multiplying by the square
    // root of 3 makes the deviation 1. No draw goes beyond about 3.46 either way.
    return (sum / 65536.0 - 2.0) * 1.7320508075688772;
}

bool IsOptionKind(const VarietyDef& variety) {
    return variety.kind == kVarietyFuturesOption || variety.kind == kVarietyIndexOption ||
           variety.kind == kVarietyStockOption;
}

}  // namespace

// The same contract, date and step give the same seed, so a repeated request sees the same order
// book. Adding 1 keeps step 0 from cancelling the multiplier.
uint64_t BookSeed(const InstrumentDef& instrument, int date, int step) {
    return DaySeed(instrument, date) ^ 0x626F6F6Bull ^ (uint64_t(uint32_t(step)) + 1) * 0x9E3779B97F4A7C15ull;
}

uint32_t BookLevelSize(const VarietyDef& variety, int32_t price, uint64_t seed, int level, bool ask) {
    const double unit = std::max<int>(variety.contractUnit, 1);
    const double money = std::max(double(price), 1.0) / std::max(variety.priceScale, 1) * unit;
    double base;
    if (IsOptionKind(variety))
        base = std::clamp(2e4 / money, 2.0, 60.0);
    else if (variety.volumeUnit == 100)
        base = std::clamp(6000 / money, 5.0, 5000.0);  // lots of a hundred shares
    else
        base = std::clamp(5e6 / money, 2.0, 400.0);
    // Depth grows away from the price: the best level averages the base, the fifth 3.4 times it.
    const double mean = base * (1 + 0.6 * level);
    // The level and side make a number from 1 to 10 over five levels, so the sizes are drawn apart
    // and stay the same in whatever order they are asked for.
    const double draw =
        Normal(SeededRandom(seed ^ uint64_t(2 * level + (ask ? 1 : 0) + 1) * 0xD6E8FEB86659FD93ull).Next());
    // A side is never thinner than a third of its kind's usual best level.
    return uint32_t(std::max<int64_t>(int64_t(std::ceil(base / 3)), std::llround(mean * std::exp(0.8 * draw))));
}

// Moves the open interest from the day's opening figure to its closing one in step with the volume
// dealt: from 1000 to 900, with 50 of 200 lots dealt, it stands at 975. Without any volume in the
// day it stays at the opening figure.
uint32_t InterestAfter(uint32_t open, uint32_t close, double volume, double dayVolume) {
    if (dayVolume <= 0) return open;
    // Widened to signed before subtracting, since a falling interest would wrap around in unsigned
    // arithmetic.
    const double change = double(int64_t(close) - int64_t(open));
    return uint32_t(int64_t(open) + std::llround(change * std::min(volume, dayVolume) / dayVolume));
}

// The interest a contract starts the date with. DayOf takes the next trading day's figure as the
// date's close, so one day's end meets the next day's start; the result must therefore depend on
// nothing but the arguments.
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
        // A strike of 35000 at an option scale of 100 is 3500 at an underlying scale of 10.
        const double strike = double(terms.strike) * std::max(under.priceScale, 1) / std::max(variety.priceScale, 1);
        // Distance is counted in units of 6% of the level, so a strike 6% away keeps about 37% of
        // the interest of one at the money.
        const double away = (strike - level) / (0.06 * level);
        // The added 20 days move the hump to 30 days before expiry for an underlying other than
        // IF, and keep the count above the 15 days where MonthShare starts its damping.
        const double share = 0.06 * MonthShare(under, DaysBetween(date, expiry) + 20) * std::exp(-away * away);
        return uint32_t(std::lround(10 + ProductInterest(under) * share * wobble));
    }
    double share = 1;
    if (const int last = LastTradingDayOf(marketId, variety, instrument); last != 0)
        share = MonthShare(variety, DaysBetween(date, last));
    // An expired contract must leave here, or the 50 lots added below would give it interest after
    // its last day.
    if (share <= 0) return 0;
    return uint32_t(std::lround(50 + ProductInterest(variety) * share * wobble));
}

// A date of 0 stands for the market's own trading date; the overloads without a date pass it on.
int QuoteBook::TradingDayAt(int date, int second) const {
    return date == 0 ? market_.TradingDate() : TradingDayOf(date, second % 86400);
}

int QuoteBook::DateShown(const VarietyDef& variety, int second) const {
    return DateShown(variety, 0, second);
}

int QuoteBook::DateShown(const VarietyDef& variety, int date, int second) const {
    // Session times are written as hhmm, so 1800 here and 18 * 3600 below are the same moment in
    // two units.
    const bool night = std::any_of(variety.sessions.begin(), variety.sessions.end(),
                                   [](const auto& session) { return session.first >= 1800; });
    const int today = TradingDayAt(date, second);
    // From 18:00 the trading day may already be the next one; a variety without a night session
    // goes on showing the day it has finished.
    return !night && second % 86400 >= 18 * 3600 ? PreviousTradingDay(today) : today;
}

Book QuoteBook::At(uint16_t marketId, int instrument, int second) {
    return At(marketId, instrument, 0, second);
}

int QuoteBook::StepAt(const VarietyDef& variety, int date, int second) const {
    const int shown = DateShown(variety, date, second);
    // An earlier date shown means that day is over, so it is read at its last step.
    if (shown != TradingDayAt(date, second)) return TradingSecondsADay(variety);
    // A night not held: the day stands before its first deal until the day session opens.
    const int step = TradingSecondsBefore(variety, second);
    // Steps go on counting the idle night seconds: with 9000 of them, step 9000 reads as 0 and the
    // next one as 9001, not 1. DayVolumes numbers its minutes the same way.
    return step <= UntradedNightSeconds(variety, shown) ? 0 : step;
}

Book QuoteBook::At(uint16_t marketId, int instrument, int date, int second) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return {};
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    return AtStep(marketId, instrument, DateShown(variety, date, second), StepAt(variety, date, second));
}

// Finds or builds the cached day, null for an unknown market or instrument. AtStep holds the
// pointer while Settlement may add another day, so days_ has to be a container that leaves its
// elements in place when it grows.
QuoteBook::Day* QuoteBook::DayOf(uint16_t marketId, int instrument, int date) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return nullptr;
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const VarietyDef& variety = market->varieties[def.variety];
    auto it = days_.find({marketId, instrument, date});
    if (it == days_.end()) {
        it = days_
                 .emplace(
                     std::make_tuple(marketId, instrument, date),
                     Day{DayPath(variety, def, date), DayVolumes(marketId, variety, def, date), -1, 0, 0, {}, {}, {}})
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
    const InstrumentDef& def = market->instruments[size_t(instrument)];
    const int32_t tick = market->varieties[def.variety].tick;
    DayPath& path = day->path;
    // The walk must reach the step before the high, low and open are read, because those follow
    // the walk's position. An earlier step than the last one starts the walk again.
    book.last = path.At(step);
    book.upper = path.Upper();
    book.lower = path.Lower();
    book.open = path.Open();
    book.prevClose = path.Level();
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    // Settlement walks the previous day by itself and does not come back through AtStep, so the
    // look back ends after one day.
    book.prevSettlement =
        SettlesDaily(variety) ? Settlement(marketId, instrument, PreviousTradingDay(date)) : book.prevClose;
    book.high = path.High();
    book.low = path.Low();
    book.volume = day->volumes.Before(step);
    book.lastVolume = day->volumes.LastDealBefore(step);
    book.prevOpenInterest = day->interestOpen;
    // Measured against the whole day's volume, so the interest arrives at the next day's opening
    // figure with the last deal.
    book.openInterest = InterestAfter(day->interestOpen, day->interestClose, book.volume,
                                      day->volumes.Before(TradingSecondsADay(variety)));
    const uint64_t seed = BookSeed(def, date, step);
    // With a last price of 3500 and a tick of 1, the bids run 3499 to 3495 and the asks 3501 to
    // 3505.
    for (int i = 0; i < 5; ++i) {
        book.bids[size_t(i)] = {book.last - tick * (i + 1), BookLevelSize(variety, book.last, seed, i, false)};
        book.asks[size_t(i)] = {book.last + tick * (i + 1), BookLevelSize(variety, book.last, seed, i, true)};
    }
    return book;
}

double QuoteBook::TurnoverAt(uint16_t marketId, int instrument, int second) {
    return TurnoverAt(marketId, instrument, 0, second);
}

// Adds up turnover minute by minute, a minute's lots valued at its closing price, and keeps the
// sums so that a later request continues from them.
double QuoteBook::TurnoverAt(uint16_t marketId, int instrument, int date, int second) {
    const MarketDef* market = market_.FindMarket(marketId);
    if (!market || instrument < 0 || size_t(instrument) >= market->instruments.size()) return 0;
    const VarietyDef& variety = market->varieties[market->instruments[size_t(instrument)].variety];
    const int shown = DateShown(variety, date, second);
    // The raw step will do here without StepAt, since the minutes of a night not held carry no
    // volume.
    const int step =
        shown == TradingDayAt(date, second) ? TradingSecondsBefore(variety, second) : TradingSecondsADay(variety);
    Day* day = DayOf(marketId, instrument, shown);
    const int total = TradingSecondsADay(variety);
    const size_t whole = size_t(std::clamp(step, 0, total) / 60);
    const bool partial = step % 60 != 0 && step < total;
    // Entry 0 stands for the day's start; entry k holds the turnover and price at the end of
    // minute k.
    if (day->amounts.empty()) {
        day->amounts.push_back(0);
        day->closes.push_back(day->path.Level());
        // A second path reads prices ahead to the minute's end. Using the day's own path would
        // push it past the step being quoted and make AtStep walk again from the start.
        day->ahead.emplace_back(variety, market->instruments[size_t(instrument)], shown);
    }
    // Step 150 has two whole minutes and a part, so entries up to 3 are needed; step 120 needs
    // them up to 2.
    while (day->amounts.size() <= whole + (partial ? 1 : 0)) {
        const int minute = int(day->amounts.size());
        const int end = std::min(minute * 60, total);
        const int32_t close = day->ahead[0].At(end);
        day->amounts.push_back(
            day->amounts.back() +
            TurnoverOf(variety, day->volumes.Before(end) - day->volumes.Before((minute - 1) * 60), close));
        day->closes.push_back(close);
    }
    if (!partial) return day->amounts[whole];
    const double dealt = day->volumes.Before(step) - day->volumes.Before(int(whole) * 60);
    // The running minute is valued at the close it will have, so the sum meets the stored entry
    // when the minute ends.
    return day->amounts[whole] + TurnoverOf(variety, dealt, day->closes[whole + 1]);
}

int32_t QuoteBook::Settlement(uint16_t marketId, int instrument) {
    return Settlement(marketId, instrument, market_.TradingDate());
}

int32_t QuoteBook::Settlement(uint16_t marketId, int instrument, int date) {
    Day* day = DayOf(marketId, instrument, date);
    if (!day) return 0;
    // A negative value marks a settlement not yet worked out. It takes a walk over the whole day,
    // so it is done once and leaves the day's own path where it stands.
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
    // The day is closed when an earlier date is shown or when its trading seconds have run out.
    return DateShown(variety, date, second) != TradingDayAt(date, second) ||
           TradingSecondsBefore(variety, second) >= TradingSecondsADay(variety);
}

}  // namespace marketgen

namespace marketgen {

// Draws the whole day's volumes for one answer; for many moments of a day, keeping one DayVolumes
// is cheaper.
double DayVolumeBefore(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int tradingDate,
                       int tradingSeconds) {
    return DayVolumes(marketId, variety, instrument, tradingDate).Before(tradingSeconds);
}

DayVolumes::DayVolumes(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int tradingDate)
    : seed_(DaySeed(instrument, tradingDate) ^ 0x766F6C756D65ull) {
    const int idle = UntradedNightSeconds(variety, tradingDate);
    std::vector<double> drawn;
    double total = 0;
    for (int minute = 0; minute * 60 < TradingSecondsADay(variety); ++minute) {
        // Seeding by minute keeps a minute's draw the same whether or not the night before it is
        // held.
        drawn.push_back(minute * 60 < idle ? 0 : 10 + SeededRandom(seed_ + uint64_t(minute)).Below(64));
        total += drawn.back();
    }
    // A far month trades a share of the main month's, yet never less than its open interest moves by that day.
    double share = MonthVolumeShare(marketId, variety, instrument, tradingDate);
    if (SettlesDaily(variety) && total > 0) {
        const double change =
            std::fabs(double(DayOpenInterest(marketId, variety, instrument, NextTradingDay(tradingDate))) -
                      double(DayOpenInterest(marketId, variety, instrument, tradingDate)));
        // If the raw draws total 10000 and the interest moves by 3000, the share is at least 0.33;
        // rounding up below can only add to it.
        share = std::max(share, change * 1.1 / total);
    }
    double volume = 0;
    for (double raw : drawn) {
        // Rounding up gives whole lots, and at least one in a minute that trades.
        minutes_.push_back(raw > 0 ? std::ceil(raw * share) : 0);
        before_.push_back(volume);
        volume += minutes_.back();
    }
    // One entry more than there are minutes, so that Before can read the total at the day's very
    // end.
    before_.push_back(volume);
}

// Splits a minute's volume into deals in order of time. The reference points to a single buffer
// that a call for another minute overwrites, so finish with it first, and do not share the object
// between threads, const though the method is.
const std::vector<DayVolumes::Deal>& DayVolumes::DealsOf(size_t minute) const {
    if (minute == dealtMinute_) return dealt_;
    dealtMinute_ = minute;
    std::vector<Deal>& deals = dealt_;
    deals.clear();
    const double volume = minute < minutes_.size() ? minutes_[minute] : 0;
    if (volume <= 0) return deals;
    SeededRandom random(seed_ ^ (uint64_t(minute) + 1) * 0x6465616C73ull);
    // A few deals to a score and more, a third of the lots' count or more, each at its own second in its own
    // share of the minute, so a busy contract deals every few seconds; each at least a lot, the rest by weights.
    const uint32_t lots = uint32_t(volume);
    // 30 lots make 10 to 20 deals, 60 lots at most 30, and 2 lots one. Never more deals than lots,
    // so the lot given to each leaves a remainder of zero or more.
    const size_t count = std::clamp<uint32_t>(lots / 3 + random.Below(lots / 3 + 1), 1, std::min<uint32_t>(lots, 30));
    std::vector<int> seconds(count);
    for (size_t i = 0; i < count; ++i) {
        // With at most 30 deals a slot is two seconds or longer and the slots do not overlap, so
        // the seconds rise; LastDealBefore relies on that order.
        const int from = int(60 * i / count), to = int(60 * (i + 1) / count);
        seconds[i] = from + int(random.Below(uint32_t(std::max(to - from, 1))));
    }
    std::vector<double> weights(count);
    double sum = 0;
    for (double& w : weights) sum += (w = 1 + random.Below(9));
    const double rest = volume - double(count);
    double given = 0;
    size_t heaviest = 0;
    for (size_t i = 0; i < count; ++i) {
        deals.push_back({seconds[i], 1 + std::floor(rest * weights[i] / sum)});
        given += deals.back().volume;
        if (weights[i] > weights[heaviest]) heaviest = i;
    }
    // Rounding down loses lots, which the heaviest deal takes back: 11 lots at weights 1, 2 and 4
    // give 2, 3 and 5, and the last becomes 6. Otherwise Before would jump at the minute's end.
    deals[heaviest].volume += volume - given;
    return deals;
}

double DayVolumes::Before(int tradingSeconds) const {
    const int seconds = std::clamp(tradingSeconds, 0, int(minutes_.size()) * 60);
    const size_t minute = size_t(seconds / 60);
    double volume = before_[minute];
    // A deal counts from the second after its own. On a full minute the stored sum is enough,
    // which also keeps the day's end from asking for a minute that does not exist.
    if (seconds % 60 != 0)
        for (const Deal& deal : DealsOf(minute))
            if (deal.second < seconds % 60) volume += deal.volume;
    return volume;
}

double DayVolumes::LastDealBefore(int tradingSeconds) const {
    const int seconds = std::clamp(tradingSeconds, 0, int(minutes_.size()) * 60);
    // Starts at the minute holding the last second passed: 60 seconds give minute 0, 61 give
    // minute 1, and 0 gives -1, which skips the loop.
    for (int minute = (seconds + 59) / 60 - 1; minute >= 0; --minute) {
        // The seconds of this minute before the moment: the whole minute for one before it.
        const int within = std::min(60, seconds - minute * 60);
        double last = 0;
        for (const Deal& deal : DealsOf(size_t(minute)))
            if (deal.second < within) last = deal.volume;
        // Deals are at least one lot, so 0 means none was made in that stretch and the search goes
        // on to the minute before.
        if (last > 0) return last;
    }
    return 0;
}

}  // namespace marketgen
