// The quote of an instrument at a second of the trading day: last price, five levels a side and the day's limits,
// the same for the same seed, instrument and second, so the broker stand-in fills at the prices a board shows.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/marketgen/day_path.h"
#include "tools/marketgen/synthetic_market.h"

namespace marketgen {

struct BookSide {
    int32_t price = 0;  // in the instrument's price scale
    uint32_t volume = 0;
};

struct Book {
    int32_t last = 0, upper = 0, lower = 0;
    int32_t open = 0, high = 0, low = 0;  // the day's so far: the previous close before its first deal
    int32_t prevClose = 0;                // the close of the day before the date shown
    // The settlement price of the day before, which a settled kind's change counts from; a stock's previous close.
    int32_t prevSettlement = 0;
    double volume = 0;      // the day's volume so far
    double lastVolume = 0;  // the size of the day's last deal so far, which a quote without a new deal still shows
    // Open interest, lots: now, and at the close of the day before (0 for a kind without, as stocks and indexes).
    uint32_t openInterest = 0, prevOpenInterest = 0;
    std::array<BookSide, 5> bids{}, asks{};
};

// A contract's open interest when a trading day (yyyymmdd) opens, lots: the close of the day before's. A futures
// product holds more the more a lot is worth, most in its main month (about fifty days before the last trading day,
// an index future's nearest), little in far months and in the expiring month's last days; an option a small share of
// its underlying product's, most near the money. 0 for a kind that holds none (stocks, funds, bonds, indexes) and
// for a contract past its last trading day.
uint32_t DayOpenInterest(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int date);

// The open interest after that much of a day's volume: the day's change comes with its deals, evenly by volume, from
// the day's opening interest to its closing one (the next day's opening).
uint32_t InterestAfter(uint32_t open, uint32_t close, double volume, double dayVolume);

// The seed of a contract's book at one of a trading date's steps, and the lots resting at one level of a side of
// it (level 0 the best), each side and level its own draw: a stock's in lots of a hundred shares, hundreds at an
// ordinary price, a future's tens of lots for a cheap product and a few for a dear one, an option's a few to tens;
// the deeper levels hold more on the whole.
uint64_t BookSeed(const InstrumentDef& instrument, int date, int step);
uint32_t BookLevelSize(const VarietyDef& variety, int32_t price, uint64_t seed, int level, bool ask);

class QuoteBook {
  public:
    explicit QuoteBook(const SyntheticMarket& market) : market_(market) {}
    // second: a second of the trading day's clock (a night's small hours from 0 or past 24:00); the walk takes a
    // step each second of the variety's sessions, from the first session's open. A variety without a night shows
    // the day before's close from 18:00, when the trading day has moved on to the next.
    Book At(uint16_t marketId, int instrument, int second);
    // The same at a calendar date and second of the clock, whose trading day the clock's own moment decides (a
    // night session's the next weekday's), so a long-running simulator shows what one started then would.
    Book At(uint16_t marketId, int instrument, int date, int second);
    // The day's settlement price: the mean of the last price over every second of the day sessions (a night
    // session's seconds left out), on the nearest tick; 0 for an unknown instrument. Without a date, the market's
    // trading day's.
    int32_t Settlement(uint16_t marketId, int instrument);
    int32_t Settlement(uint16_t marketId, int instrument, int date);
    // Whether the day shown at a second of the clock has traded its last session: its settlement price is out.
    bool DayClosed(uint16_t marketId, int instrument, int second) const;
    bool DayClosed(uint16_t marketId, int instrument, int date, int second) const;
    // The trading seconds the day shown at a calendar date and second has traded: the whole day once it has closed.
    int StepAt(const VarietyDef& variety, int date, int second) const;
    // The book of a trading date after that many of its trading seconds.
    Book AtStep(uint16_t marketId, int instrument, int date, int step);
    // The day's turnover so far at a second of the clock, as the day's trend counts it: each minute's volume at the
    // price it closed on, the minute under way's deals so far at its closing price too, so the turnover only grows
    // with the deals and a running feed's is a fresh one's.
    double TurnoverAt(uint16_t marketId, int instrument, int second);
    double TurnoverAt(uint16_t marketId, int instrument, int date, int second);
    // The trading date a second of the clock shows: the market's, or for a variety without a night the day before
    // from 18:00.
    int DateShown(const VarietyDef& variety, int second) const;
    // At a calendar date and second of the clock (date 0: the market's trading day's clock, as above).
    int DateShown(const VarietyDef& variety, int date, int second) const;

  private:
    // The trading day of the clock's moment; the market's own without a date.
    int TradingDayAt(int date, int second) const;
    struct Day;
    Day* DayOf(uint16_t marketId, int instrument, int date);

    const SyntheticMarket& market_;
    struct Day {
        DayPath path;
        DayVolumes volumes;
        int32_t settlement = -1;  // walked when first asked
        uint32_t interestOpen = 0, interestClose = 0;
        // The day's turnover after each whole minute, each minute's volume at the price it closes on, and those
        // closing prices; walked forward on a path of their own as far as asked.
        std::vector<double> amounts;
        std::vector<int32_t> closes;
        std::vector<DayPath> ahead;
    };
    std::map<std::tuple<uint16_t, int, int>, Day> days_;  // by market, instrument and date
};

}  // namespace marketgen
