// The synthetic market: exchanges, their varieties and instruments with codes and names, the option markets with
// calls and puts over a strike ladder, and a seeded price walk per instrument. The same seed and trading date give
// the same market on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/marketgen/price_walk.h"

namespace marketgen {

enum class MarketKind : uint8_t { DomesticStock = 0, DomesticFutures = 1, ForeignFutures = 4, Spot = 5 };

// Variety kinds as the market definitions carry them.
constexpr uint8_t kVarietyStock = 1;
constexpr uint8_t kVarietyIndex = 10;
constexpr uint8_t kVarietyFutures = 100;
constexpr uint8_t kVarietyTreasuryFutures = 102;
constexpr uint8_t kVarietyFuturesOption = 110;
constexpr uint8_t kVarietyIndexOption = 112;
constexpr uint8_t kVarietyStockOption = 211;
constexpr uint8_t kVarietySpot = 204;

// Most varieties trade 09:00-11:30 and 13:00-15:00 (HHMM start and end).
inline const std::vector<std::pair<uint16_t, uint16_t>> kDaySessions = {{900, 1130}, {1300, 1500}};

struct VarietyDef {
    std::string code;  // futures product code ("cu") or stock board code
    std::string name;  // GBK
    int32_t tick;      // price step in the price scale
    int32_t priceScale;
    uint8_t decimals;
    uint16_t contractUnit;   // what one lot holds (cu 5 tonnes, au 1000 grams): the contract multiplier
    int32_t referencePrice;  // the price around which the instruments' base prices are drawn
    int limitPercent;
    uint8_t kind = kVarietyStock;
    // Trading sessions, HHMM start and end. Copied from one table: an initializer list here trips -O2's
    // maybe-uninitialized check where the struct is built inside a lambda.
    std::vector<std::pair<uint16_t, uint16_t>> sessions = kDaySessions;
    // The volumes sent are in these: 1 where they are lots already, 100 where they are shares traded by the hundred.
    uint16_t volumeUnit = 1;
};

struct InstrumentDef;

// What an option is written on; underlying empty for an instrument that is no option.
struct OptionTerms {
    uint16_t underlyingMarket = 0;
    std::string underlying;  // the underlying's code
    bool call = false;
    int32_t strike = 0;   // in the option's own price scale
    int expiryMonth = 0;  // yyyymm: the underlying contract's month, or the month an index or fund option ends
    // The underlying's variety and contract, whose level on each date the premium follows.
    std::shared_ptr<const VarietyDef> underlyingVariety;
    std::shared_ptr<const InstrumentDef> underlyingContract;
};

struct InstrumentDef {
    std::string code;
    std::string name;   // GBK
    uint8_t variety;    // index into the market's varieties
    int32_t basePrice;  // the trading day's opening level: the previous close
    uint64_t walkSeed;
    int32_t anchorPrice = 0;  // the level drawn for the contract, from which its days walk; 0: the base price
    OptionTerms option;
};

struct MarketDef {
    uint16_t id;
    std::string name;    // GBK
    std::string folder;  // the market's folder in the data tree
    std::string extension;
    MarketKind kind;
    std::vector<VarietyDef> varieties;
    std::vector<InstrumentDef> instruments;
    // Opening and closing time, HHMM; a close past 24:00 is on the next calendar day, a market with a night session.
    uint16_t open = 900;
    uint16_t close = 1500;
};

// An option's last trading day, yyyymmdd, by the custom of its kind for its month: an index option's is the third
// Friday of its month, a fund option's the fourth Wednesday (a holiday passing either to the next trading day), a
// futures option's the fifth trading day before the end of the month before its underlying's; 0 for anything else.
int OptionExpiryDate(const VarietyDef& variety, const InstrumentDef& option);

// An option's premium, in its own price scale, with the underlying at a level (the underlying's price scale) on a
// date with that share of the date's trading done: Black's price with no discounting, at the product's steady
// implied volatility with a small smile, for the trading days left to its last trading day; a tick at least.
int32_t OptionPremium(const VarietyDef& optionVariety, const InstrumentDef& option, int32_t underlyingLevel, int date,
                      double elapsed = 0);
// The same with the trading days left to its last trading day given, the date's own counted.
int32_t OptionPremiumAt(const VarietyDef& optionVariety, const InstrumentDef& option, int32_t underlyingLevel,
                        int daysLeft, double elapsed);
int OptionTradingDaysLeft(const VarietyDef& optionVariety, const InstrumentDef& option, int date);
// The implied volatility an option's product trades at, a year's deviation (0.2: 20 %), before its smile.
double OptionVolatility(const InstrumentDef& option);

// A futures contract's last trading day, yyyymmdd, by its exchange's rule for its month (yyyymm): the 15th on
// the Shanghai futures exchange, the tenth trading day on Dalian and Zhengzhou, the third Friday for an index future
// and the second for a bond future, the last trading day of the month before on the energy exchange, the third
// trading day from the month's end abroad; a day without trading passes to the next trading day. 0 where contracts
// do not expire (spot).
int FuturesLastTradingDay(uint16_t marketId, const VarietyDef& variety, int month);

// The money a volume traded at a price comes to, both as the quotes carry them (a stock's volume in shares): volume
// x price x contract unit, with the price scale divided out.
double TurnoverOf(const VarietyDef& variety, double volume, double price);
// The average price, in the price scale, of a volume traded for that money; 0 for no volume.
int32_t AveragePriceOf(const VarietyDef& variety, double volume, double turnover);
// The seed of an instrument's walk on one trading day.
uint64_t DaySeed(const InstrumentDef& instrument, int tradingDate);

// Seconds of a trading day's sessions before a second of its clock, in the order the day trades them (a night
// session first, its small hours written either from 0 or past 24:00); the whole day's from its last close on.
int TradingSecondsBefore(const VarietyDef& variety, int second);
int TradingSecondsADay(const VarietyDef& variety);
// The seconds of a trading day's night session when that day holds none (the evening before was before a holiday),
// else 0: they stay in the day's order of seconds but nothing trades in them.
int UntradedNightSeconds(const VarietyDef& variety, int tradingDate);
// Lots (or the variety's volume units) traded in the day's sessions up to that many of its trading seconds: each
// minute of the sessions its own volume, drawn from the instrument and the date, dealt in a few deals of its own
// sizes at seconds of their own within it. A futures contract's far months trade less than its main month.
double DayVolumeBefore(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int tradingDate,
                       int tradingSeconds);

// The same volumes, the day's minutes drawn once.
class DayVolumes {
  public:
    DayVolumes(uint16_t marketId, const VarietyDef& variety, const InstrumentDef& instrument, int tradingDate);
    double Before(int tradingSeconds) const;
    // The size of the last deal before that many trading seconds; 0 before the day's first.
    double LastDealBefore(int tradingSeconds) const;

  private:
    struct Deal {
        int second;  // of its minute
        double volume;
    };
    // A minute's deals in the order of their seconds, drawn from the minute's seed; the last minute drawn is kept.
    const std::vector<Deal>& DealsOf(size_t minute) const;

    uint64_t seed_ = 0;
    std::vector<double> minutes_;  // each minute's own
    std::vector<double> before_;   // the whole minutes' before each
    mutable size_t dealtMinute_ = SIZE_MAX;
    mutable std::vector<Deal> dealt_;
};

class SyntheticMarket {
  public:
    // tradingDate as yyyymmdd; futures contracts run for the six months from the first whose last trading day is
    // not past (spot for the six from the date's month on), options for the first
    // two of them whose series still trade over five strikes, and iron ore's options for the first alone over forty
    // strikes; index and fund options for the first two months whose series still trade.
    SyntheticMarket(uint64_t seed, int tradingDate);

    uint64_t Seed() const { return seed_; }
    int TradingDate() const { return tradingDate_; }
    const std::vector<MarketDef>& Markets() const { return markets_; }
    // Null when the market or the code is unknown.
    const MarketDef* FindMarket(uint16_t id) const;
    const InstrumentDef* FindInstrument(uint16_t marketId, const std::string& code) const;
    PriceWalk WalkOf(const MarketDef& market, const InstrumentDef& instrument) const;
    // The walk a trading day's quotes take, a step a trading second, drawn from the instrument and the date: an
    // exchange's typical day, about 1 % for the contracts (the limit band only on rare days) and a few times that
    // for option premiums.
    PriceWalk SecondWalkOf(const MarketDef& market, const InstrumentDef& instrument) const;

  private:
    uint64_t seed_;
    int tradingDate_;
    std::vector<MarketDef> markets_;
};

}  // namespace marketgen
