// The exchanges and products of the synthetic market, and the instruments drawn from them.
#include "tools/marketgen/synthetic_market.h"
#include "tools/marketgen/trading_day.h"

#include "tools/marketgen/day_path.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace marketgen {

namespace {

// Stock boards list their instruments by count, futures varieties run one contract per month, indexes and funds
// are a fixed list.
enum class Listing { Numbered, Months, Fixed };

struct Listed {
    const char* code;
    const char* name;
    int32_t reference;
};

struct VarietySetup {
    VarietyDef def;
    Listing listing;
    std::vector<Listed> fixed = {};
    // Numbered boards: instrument n + 1's code is the prefix and n + 1 in codeDigits digits; its name the name
    // prefix and n + 1 in two digits. Monthly contracts: the name prefix, when set, stands before yymm in place of
    // the variety's name, so the contract's name fits a board's name column.
    const char* codePrefix = "";
    int codeDigits = 0;
    const char* namePrefix = "";
};

struct ExchangeSetup {
    uint16_t id;
    const char* name;
    const char* folder;
    const char* extension;
    MarketKind kind;
    std::vector<VarietySetup> varieties;
    uint16_t open = 900;
    uint16_t close = 1500;
};

// Each exchange writes its option codes in its own form.
enum class CodeForm {
    Dashed,     // cu2601-C-72000
    SideInfix,  // m2601C3100
    SideFirst,  // C6200SR2601
    Index,      // IO2601-C-3800
    Numbered    // 10000001
};

struct OptionVarietySetup {
    VarietyDef def;
    uint16_t underlyingMarket;
    // The listed underlyings with options for this and the next month; none: the first contracts of the futures
    // variety of the same code.
    std::vector<std::string> underlyings;
    int32_t strikeStep;  // in the underlying's price scale
    CodeForm form;
    int firstNumber = 0;  // numbered codes
    int strikes = 5;      // the ladder's strikes, centred on the underlying's base price (one more above when even)
    int months = 2;       // the underlyings' months with options
    // The lowest strike lists a put alone and the highest a call alone, as a chain whose ends were listed late.
    bool oneSidedEnds = false;
};

struct OptionMarketSetup {
    uint16_t id;
    const char* name;
    const char* folder;
    const char* extension;
    MarketKind kind;
    std::vector<OptionVarietySetup> varieties;
};

constexpr int kStocksPerBoard = 12;
constexpr int kContractMonths = 6;

std::vector<ExchangeSetup> Exchanges() {
    // Stocks, funds and indexes count shares, shown in hands of a hundred.
    const VarietyDef board{"A", "", 1, 100, 2, 1, 0, 10, kVarietyStock, kDaySessions, 100};
    const VarietyDef index{"ZS", "指数", 1, 100, 2, 1, 0, 10, kVarietyIndex, kDaySessions, 100};
    const VarietyDef fund{"ETF", "基金", 1, 1000, 3, 1, 0, 10, kVarietyStock, kDaySessions, 100};
    auto boardOf = [&](const char* code, const char* name, int32_t reference) {
        VarietyDef v = board;
        v.code = code;
        v.name = name;
        v.referencePrice = reference;
        return v;
    };
    // Government bonds around a price of 100 in thousandths, traded in lots of ten.
    auto bonds = [&](const char* code, const char* name) {
        VarietyDef v = board;
        v.code = code;
        v.name = name;
        v.priceScale = 1000;
        v.decimals = 3;
        v.volumeUnit = 10;
        v.referencePrice = 100000;
        return v;
    };
    auto futures = [](const char* code, const char* name, int32_t tick, int32_t scale, uint8_t decimals, uint16_t unit,
                      int32_t reference, int limit, uint8_t kind = kVarietyFutures,
                      std::vector<std::pair<uint16_t, uint16_t>> sessions = {{900, 1130}, {1300, 1500}}) {
        return VarietySetup{{code, name, tick, scale, decimals, unit, reference, limit, kind, sessions},
                            Listing::Months};
    };
    // A night session from 21:00 to the given end, then the day's.
    const auto night = [](uint16_t end) {
        return std::vector<std::pair<uint16_t, uint16_t>>{{2100, end}, {900, 1130}, {1300, 1500}};
    };
    auto shortNamed = [](VarietySetup v, const char* prefix) {
        v.namePrefix = prefix;
        return v;
    };
    return {
        {1000,
         "上海证券交易所",
         "SHSE",
         "sh",
         MarketKind::DomesticStock,
         {{boardOf("SHSE2", "上证A股", 1200), Listing::Numbered, {}, "6", 5, "沪样本"},
          {index,
           Listing::Fixed,
           {{"000001", "上证指数", 330000}, {"000016", "上证50", 270000}, {"000300", "沪深300", 380000}}},
          {fund, Listing::Fixed, {{"510050", "50ETF", 2800}, {"510300", "300ETF", 3900}}},
          // The category boards the ranking board and its commands name.
          {boardOf("SHSE3", "上证B股", 500), Listing::Numbered, {}, "9", 5, "沪B样本"},
          {bonds("SHSE8", "上证国债"), Listing::Numbered, {}, "019", 3, "沪国债"}}},
        {1001,
         "深圳证券交易所",
         "SZSE",
         "sz",
         MarketKind::DomesticStock,
         {{boardOf("SZSE2", "深证A股", 1500), Listing::Numbered, {}, "00", 4, "深样本"},
          {index, Listing::Fixed, {{"399001", "深证成指", 1050000}}},
          {fund, Listing::Fixed, {{"159919", "300ETF", 3900}}},
          {boardOf("SZSE3", "深证B股", 800), Listing::Numbered, {}, "20", 4, "深B样本"},
          {bonds("SZSE10", "深证国债"), Listing::Numbered, {}, "1019", 2, "深国债"}}},
        // The commodity exchanges trade a night session before each day's, on the evening before: base metals to
        // 01:00, precious metals to 02:30, the others to 23:00 (written past 24:00 on the evening's clock).
        {2100,
         "上海期货交易所",
         "SQS",
         "sf",
         MarketKind::DomesticFutures,
         {futures("cu", "沪铜", 10, 1, 0, 5, 72000, 8, kVarietyFutures, night(2500)),
          futures("al", "沪铝", 5, 1, 0, 5, 19500, 7, kVarietyFutures, night(2500)),
          futures("au", "沪金", 2, 100, 2, 1000, 56000, 8, kVarietyFutures, night(2630)),
          futures("rb", "螺纹钢", 1, 1, 0, 10, 3600, 7, kVarietyFutures, night(2300)),
          // A commodity with the mid-morning break from 10:15 to 10:30 and the afternoon from 13:30.
          futures("ru", "橡胶", 5, 1, 0, 10, 14000, 7, kVarietyFutures,
                  {{2100, 2300}, {900, 1015}, {1030, 1130}, {1330, 1500}})},
         2100,
         3900},
        {2200,
         "大连商品交易所",
         "DSS",
         "dc",
         MarketKind::DomesticFutures,
         {futures("m", "豆粕", 1, 1, 0, 10, 3100, 7, kVarietyFutures, night(2300)),
          futures("i", "铁矿石", 5, 10, 1, 100, 8000, 11, kVarietyFutures, night(2300))},
         2100,
         3900},
        {2000,
         "郑州商品交易所",
         "ZSS",
         "zc",
         MarketKind::DomesticFutures,
         {futures("SR", "白糖", 1, 1, 0, 10, 6200, 7, kVarietyFutures, night(2300)),
          futures("CF", "棉花", 5, 1, 0, 5, 15000, 7, kVarietyFutures, night(2300))},
         2100,
         3900},
        {2300,
         "中国金融期货交易所",
         "ZJS",
         "cf",
         MarketKind::DomesticFutures,
         {shortNamed(futures("IF", "沪深300", 2, 10, 1, 300, 38000, 10), "沪深"),
          shortNamed(futures("T", "十年国债", 5, 1000, 3, 10000, 101000, 2, kVarietyTreasuryFutures), "国债")}},
        // A night market: crude oil trades from 21:00 to 02:30 past midnight, then the next day's sessions.
        {2400,
         "上海国际能源交易中心",
         "INE",
         "ne",
         MarketKind::DomesticFutures,
         {futures("sc", "原油", 1, 10, 1, 1000, 5200, 8, kVarietyFutures,
                  {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}})},
         2100,
         3900},
        // Foreign futures, priced in dollars; the charts convert them through ..\cfg\forfur.ini and forex.ini.
        {4000,
         "纽约商品交易所",
         "COMEX",
         "cx",
         MarketKind::ForeignFutures,
         {futures("GC", "纽约金", 1, 10, 1, 100, 20000, 10)}},
        // A spot electronic market: deferred-delivery silver, its open interest the orders standing.
        {5000,
         "现货电子交易中心",
         "XHJY",
         "xh",
         MarketKind::Spot,
         {shortNamed(futures("ag", "白银现货", 1, 1, 0, 15, 5000, 10, kVarietySpot), "白银")}},
    };
}

std::vector<OptionMarketSetup> OptionMarkets() {
    auto option = [](const char* code, const char* name, int32_t tick, int32_t scale, uint8_t decimals, uint16_t unit,
                     uint8_t kind) {
        // Premiums swing widely within a day.
        return VarietyDef{code, name, tick, scale, decimals, unit, 0, 50, kind};
    };
    return {
        {2101,
         "上期所期权",
         "SQSQQ",
         "sq",
         MarketKind::DomesticFutures,
         {{option("cu", "沪铜期权", 1, 1, 0, 5, kVarietyFuturesOption), 2100, {}, 1000, CodeForm::Dashed},
          {option("au", "沪金期权", 2, 100, 2, 1000, kVarietyFuturesOption), 2100, {}, 800, CodeForm::Dashed}}},
        {2201,
         "大商所期权",
         "DSSQQ",
         "dq",
         MarketKind::DomesticFutures,
         {{option("m", "豆粕期权", 1, 1, 0, 10, kVarietyFuturesOption), 2200, {}, 50, CodeForm::SideInfix},
          // One underlying with a chain as long as a T-board shows: forty strikes of the nearest contract, the
          // lowest with a put only and the highest with a call only.
          {option("i", "铁矿石期权", 1, 10, 1, 100, kVarietyFuturesOption),
           2200,
           {},
           100,
           CodeForm::SideInfix,
           0,
           40,
           1,
           true}}},
        {2001,
         "郑商所期权",
         "ZSSQQ",
         "zq",
         MarketKind::DomesticFutures,
         {{option("SR", "白糖期权", 1, 1, 0, 10, kVarietyFuturesOption), 2000, {}, 100, CodeForm::SideFirst}}},
        {2301,
         "中金所期权",
         "ZJSQQ",
         "cq",
         MarketKind::DomesticFutures,
         {{option("IO", "沪深300期权", 2, 10, 1, 100, kVarietyIndexOption), 1000, {"000300"}, 5000, CodeForm::Index}}},
        {1002,
         "上交所期权",
         "SHSEQQ",
         "hq",
         MarketKind::DomesticStock,
         {{option("ETF", "ETF期权", 1, 10000, 4, 10000, kVarietyStockOption),
           1000,
           {"510050", "510300"},
           50,
           CodeForm::Numbered,
           10000001}}},
        {1003,
         "深交所期权",
         "SZSEQQ",
         "eq",
         MarketKind::DomesticStock,
         {{option("ETF", "ETF期权", 1, 10000, 4, 10000, kVarietyStockOption),
           1001,
           {"159919"},
           50,
           CodeForm::Numbered,
           90000001}}},
    };
}

}  // namespace

uint64_t DaySeed(const InstrumentDef& instrument, int tradingDate) {
    return SeededRandom(instrument.walkSeed ^ (uint64_t(uint32_t(tradingDate)) * 0x9E3779B97F4A7C15ull)).Next();
}

namespace {

bool IsOptionKind(uint8_t kind) {
    return kind == kVarietyFuturesOption || kind == kVarietyIndexOption || kind == kVarietyStockOption;
}

// A listed contract's own stream: its code and market, never its place in the list, so a contract keeps its
// prices from the day it is listed to the day it expires, whatever rolls in before it.
SeededRandom ContractRandom(const SeededRandom& root, uint16_t marketId, const std::string& code) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : code) hash = (hash ^ c) * 0x100000001B3ull;
    return root.Fork(uint64_t(marketId) << 48 ^ hash);
}

// Base prices spread 10% around the reference, on the price step.
int32_t DrawBase(SeededRandom& random, int32_t reference, int32_t tick) {
    int32_t spread = reference / 10;
    int32_t base = reference + random.Between(-spread, spread);
    base -= base % tick;
    return base > tick ? base : tick;
}

// The contract month of a futures code ending in yymm.
int ContractMonth(const std::string& code) {
    if (code.size() < 4) return 0;
    return 200000 + std::stoi(code.substr(code.size() - 4));
}

std::string OptionCode(const OptionVarietySetup& v, const InstrumentDef& underlying, int month, bool call,
                       int32_t strikeText, int& number) {
    const char side = call ? 'C' : 'P';
    char code[32];
    switch (v.form) {
        case CodeForm::Dashed:
            snprintf(code, sizeof code, "%s-%c-%d", underlying.code.c_str(), side, strikeText);
            break;
        case CodeForm::SideInfix:
            snprintf(code, sizeof code, "%s%c%d", underlying.code.c_str(), side, strikeText);
            break;
        case CodeForm::SideFirst:
            snprintf(code, sizeof code, "%c%d%s", side, strikeText, underlying.code.c_str());
            break;
        case CodeForm::Index:
            snprintf(code, sizeof code, "%s%02d%02d-%c-%d", v.def.code.c_str(), month / 100 % 100, month % 100, side,
                     strikeText);
            break;
        case CodeForm::Numbered:
            snprintf(code, sizeof code, "%08d", number++);
            break;
    }
    return code;
}

std::string OptionName(const OptionVarietySetup& v, const InstrumentDef& underlying, int month, bool call,
                       int32_t strikeText) {
    const char* side = call ? "购" : "沽";
    char name[48];
    switch (v.form) {
        case CodeForm::Index:
            snprintf(name, sizeof name, "%s%s%02d%02d-%d", underlying.name.c_str(), side, month / 100 % 100,
                     month % 100, strikeText);
            break;
        case CodeForm::Numbered: {
            // The fund's name without its "ETF", the month in two digits: twelve bytes at most, what a stock
            // board's name column holds.
            std::string fund = underlying.name;
            if (fund.size() > 3 && fund.compare(fund.size() - 3, 3, "ETF") == 0) fund.resize(fund.size() - 3);
            snprintf(name, sizeof name, "%s%s%02d-%d", fund.c_str(), side, month % 100, strikeText);
            break;
        }
        default:
            snprintf(name, sizeof name, "%s%s%d", underlying.name.c_str(), side, strikeText);
            break;
    }
    return name;
}

// Calls and puts of one underlying and month over a ladder of strikes around the underlying's base price.
void AddOptionSeries(MarketDef& market, uint8_t varietyIndex, const OptionVarietySetup& v, const MarketDef& under,
                     const InstrumentDef& underlying, int month, int tradingDate, const SeededRandom& root,
                     int& number) {
    const VarietyDef& uv = under.varieties[underlying.variety];
    const VarietyDef& ov = v.def;
    const int32_t step = v.strikeStep;
    const int32_t center = (underlying.basePrice + step / 2) / step * step;
    const int lowest = -(v.strikes - 1) / 2, highest = v.strikes / 2;
    for (int k = lowest; k <= highest; ++k) {
        const int32_t strike = center + k * step;
        if (strike <= 0) continue;
        // Futures and index options write the strike in price units, stock options in thousandths.
        const int32_t strikeText = v.form == CodeForm::Numbered ? strike : strike / uv.priceScale;
        for (bool call : {true, false}) {
            InstrumentDef option;
            option.variety = varietyIndex;
            option.code = OptionCode(v, underlying, month, call, strikeText, number);
            option.name = OptionName(v, underlying, month, call, strikeText);
            option.option.underlyingMarket = under.id;
            option.option.underlying = underlying.code;
            option.option.call = call;
            option.option.strike = int32_t(int64_t(strike) * ov.priceScale / uv.priceScale);
            option.option.expiryMonth = month;
            option.option.underlyingVariety = std::make_shared<const VarietyDef>(uv);
            option.option.underlyingContract = std::make_shared<const InstrumentDef>(underlying);
            option.basePrice = OptionPremium(ov, option, underlying.basePrice, tradingDate);
            // A series' own stream, by its underlying, month, side and strike: never its place among the listed.
            option.walkSeed = ContractRandom(root, market.id,
                                             underlying.code + "/" + std::to_string(month) + (call ? "C" : "P") +
                                                 std::to_string(strike))
                                  .Next();
            if (v.oneSidedEnds && ((call && k == lowest) || (!call && k == highest))) continue;
            market.instruments.push_back(option);
        }
    }
}

// A month's series trade to their last trading day; the day after, the next month's are listed in their place.
bool SeriesTrades(const VarietyDef& variety, int month, int tradingDate) {
    InstrumentDef probe;
    probe.option.expiryMonth = month;
    return OptionExpiryDate(variety, probe) >= tradingDate;
}

}  // namespace

SyntheticMarket::SyntheticMarket(uint64_t seed, int tradingDate) : seed_(seed), tradingDate_(tradingDate) {
    SeededRandom root(seed);
    int year = tradingDate / 10000 % 100;
    int month = tradingDate / 100 % 100;
    for (auto& setup : Exchanges()) {
        MarketDef market{setup.id, setup.name, setup.folder, setup.extension, setup.kind,
                         {},       {},         setup.open,   setup.close};
        for (auto& v : setup.varieties) market.varieties.push_back(v.def);
        SeededRandom random = root.Fork(setup.id);
        for (size_t vi = 0; vi < setup.varieties.size(); ++vi) {
            const VarietySetup& vs = setup.varieties[vi];
            const VarietyDef& variety = vs.def;
            std::vector<Listed> listed = vs.fixed;
            if (vs.listing == Listing::Numbered) {
                for (int n = 0; n < kStocksPerBoard; ++n) listed.push_back({nullptr, nullptr, variety.referencePrice});
            } else if (vs.listing == Listing::Months) {
                listed.assign(kContractMonths, {nullptr, nullptr, variety.referencePrice});
            }
            // A month's contract trades to its last trading day; the next day the list starts at the next month.
            int firstListed = month - 1;
            if (vs.listing == Listing::Months) {
                for (;; ++firstListed) {
                    const int contractMonth = (2000 + year + firstListed / 12) * 100 + firstListed % 12 + 1;
                    const int last = FuturesLastTradingDay(setup.id, variety, contractMonth);
                    if (last == 0 || last >= tradingDate) break;
                }
            }
            for (size_t n = 0; n < listed.size(); ++n) {
                InstrumentDef instrument;
                instrument.variety = static_cast<uint8_t>(vi);
                if (vs.listing == Listing::Numbered) {
                    char code[16];
                    snprintf(code, sizeof code, "%s%0*d", vs.codePrefix, vs.codeDigits, int(n) + 1);
                    instrument.code = code;
                    char name[32];
                    snprintf(name, sizeof name, "%s%02d", vs.namePrefix, int(n) + 1);
                    instrument.name = name;
                } else if (vs.listing == Listing::Months) {
                    int m = firstListed + int(n);
                    int yy = (year + m / 12) % 100;
                    char code[16];
                    char name[48];
                    snprintf(code, sizeof code, "%s%02d%02d", variety.code.c_str(), yy, m % 12 + 1);
                    snprintf(name, sizeof name, "%s%02d%02d", *vs.namePrefix ? vs.namePrefix : variety.name.c_str(), yy,
                             m % 12 + 1);
                    instrument.code = code;
                    instrument.name = name;
                } else {
                    instrument.code = listed[n].code;
                    instrument.name = listed[n].name;
                }
                if (vs.listing == Listing::Months) {
                    SeededRandom own = ContractRandom(root, setup.id, instrument.code);
                    instrument.basePrice = DrawBase(own, listed[n].reference, variety.tick);
                    instrument.walkSeed = own.Next();
                } else {
                    instrument.basePrice = DrawBase(random, listed[n].reference, variety.tick);
                    instrument.walkSeed = random.Next();
                }
                instrument.anchorPrice = instrument.basePrice;
                instrument.basePrice = DayLevel(variety, instrument, tradingDate);
                market.instruments.push_back(instrument);
            }
        }
        markets_.push_back(std::move(market));
    }
    const int firstMonth = (2000 + year) * 100 + month;
    for (auto& setup : OptionMarkets()) {
        MarketDef market{setup.id, setup.name, setup.folder, setup.extension, setup.kind, {}, {}, 900, 1500};
        for (auto& v : setup.varieties) market.varieties.push_back(v.def);
        for (size_t vi = 0; vi < setup.varieties.size(); ++vi) {
            const OptionVarietySetup& v = setup.varieties[vi];
            const MarketDef* under = FindMarket(v.underlyingMarket);
            if (!under) continue;
            int number = v.firstNumber;
            if (v.underlyings.empty()) {
                // A futures option trades in its underlying's sessions, its night included.
                for (const VarietyDef& uv : under->varieties)
                    if (uv.code == v.def.code) market.varieties[vi].sessions = uv.sessions;
                market.open = under->open;
                market.close = under->close;
                int taken = 0;
                for (const auto& contract : under->instruments) {
                    if (under->varieties[contract.variety].code != v.def.code || taken == v.months) continue;
                    if (!SeriesTrades(v.def, ContractMonth(contract.code), tradingDate)) continue;
                    AddOptionSeries(market, uint8_t(vi), v, *under, contract, ContractMonth(contract.code), tradingDate,
                                    root, number);
                    ++taken;
                }
                continue;
            }
            for (const auto& code : v.underlyings) {
                const InstrumentDef* underlying = FindInstrument(v.underlyingMarket, code);
                if (!underlying) continue;
                for (int m = 0, taken = 0; taken < v.months && m < 24; ++m) {
                    const int at = firstMonth % 100 - 1 + m;
                    const int expiry = (firstMonth / 100 + at / 12) * 100 + at % 12 + 1;
                    if (!SeriesTrades(v.def, expiry, tradingDate)) continue;
                    AddOptionSeries(market, uint8_t(vi), v, *under, *underlying, expiry, tradingDate, root, number);
                    ++taken;
                }
            }
        }
        markets_.push_back(std::move(market));
    }
}

double TurnoverOf(const VarietyDef& variety, double volume, double price) {
    const double unit = variety.contractUnit > 0 ? variety.contractUnit : 1;
    const double scale = variety.priceScale > 0 ? variety.priceScale : 1;
    return volume * price * unit / scale;
}

int32_t AveragePriceOf(const VarietyDef& variety, double volume, double turnover) {
    const double unit = variety.contractUnit > 0 ? variety.contractUnit : 1;
    const double scale = variety.priceScale > 0 ? variety.priceScale : 1;
    return volume > 0 ? int32_t(std::lround(turnover * scale / (volume * unit))) : 0;
}

int FuturesLastTradingDay(uint16_t marketId, const VarietyDef& variety, int month) {
    using namespace std::chrono;
    if (variety.kind == kVarietySpot || IsOptionKind(variety.kind) || month <= 0) return 0;
    const year_month ym{year{month / 100}, std::chrono::month{unsigned(month % 100)}};
    if (!ym.ok()) return 0;
    // A day the exchange does not trade: a weekend or a holiday.
    const auto weekend = [](sys_days d) {
        const year_month_day ymd{d};
        return !IsTradingDay(int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day())));
    };
    sys_days day;
    switch (marketId) {
        case 2100:  // the 15th
            day = sys_days{ym / 15};
            while (weekend(day)) day += days{1};
            break;
        case 2200:
        case 2000:  // the tenth weekday
            day = sys_days{ym / 1};
            for (int weekdays = weekend(day) ? 0 : 1; weekdays < 10;) {
                day += days{1};
                weekdays += !weekend(day);
            }
            break;
        case 2300:  // the third Friday, a bond future's the second
            day = sys_days{ym / Friday[variety.kind == kVarietyTreasuryFutures ? 2 : 3]};
            while (weekend(day)) day += days{1};
            break;
        case 2400:  // the month before's last weekday
            day = sys_days{(ym - months{1}) / last};
            while (weekend(day)) day -= days{1};
            break;
        default:  // the third weekday from the month's end
            day = sys_days{ym / last};
            for (int weekdays = weekend(day) ? 0 : 1; weekdays < 3;) {
                day -= days{1};
                weekdays += !weekend(day);
            }
            break;
    }
    const year_month_day ymd{day};
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

double OptionVolatility(const InstrumentDef& option) {
    // A product's own level, steady from day to day: 16-28 % a year.
    const VarietyDef* uv = option.option.underlyingVariety.get();
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : uv ? uv->code : option.option.underlying) hash = (hash ^ c) * 0x100000001B3ull;
    return 0.16 + 0.12 * double(SeededRandom(hash).Below(1001)) / 1000.0;
}

int OptionTradingDaysLeft(const VarietyDef& optionVariety, const InstrumentDef& option, int date) {
    const int expiry = OptionExpiryDate(optionVariety, option);
    if (expiry <= 0) return 20;
    int left = 0;
    for (int d = date; d <= expiry && left < 800; d = NextTradingDay(d)) left += IsTradingDay(d);
    return left;
}

int32_t OptionPremium(const VarietyDef& optionVariety, const InstrumentDef& option, int32_t underlyingLevel, int date,
                      double elapsed) {
    return OptionPremiumAt(optionVariety, option, underlyingLevel, OptionTradingDaysLeft(optionVariety, option, date),
                           elapsed);
}

int32_t OptionPremiumAt(const VarietyDef& optionVariety, const InstrumentDef& option, int32_t underlyingLevel,
                        int daysLeft, double elapsed) {
    const VarietyDef& ov = optionVariety;
    const int32_t tick = std::max(ov.tick, 1);
    const VarietyDef* uv = option.option.underlyingVariety.get();
    if (!uv || option.option.strike <= 0) return 20 * tick;
    const double forward = double(underlyingLevel) / std::max(uv->priceScale, 1);
    const double strike = double(option.option.strike) / std::max(ov.priceScale, 1);
    const bool call = option.option.call;
    // The year's time left in trading days: the date's own counted until its close.
    const double years = std::max(0.0, double(daysLeft) - std::clamp(elapsed, 0.0, 1.0)) / 245.0;
    double value = call ? std::max(forward - strike, 0.0) : std::max(strike - forward, 0.0);
    if (years > 0 && forward > 0 && strike > 0) {
        // Black's price of an option on a forward, no discounting: calls and puts of a strike keep their parity.
        // A small smile lifts the volatility away from the money.
        const double moneyness = std::log(forward / strike);
        const double volatility = OptionVolatility(option) * (1 + 0.5 * moneyness * moneyness);
        const double deviation = volatility * std::sqrt(years);
        const double d1 = (moneyness + deviation * deviation / 2) / deviation, d2 = d1 - deviation;
        const auto cumulative = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
        value = call ? forward * cumulative(d1) - strike * cumulative(d2)
                     : strike * cumulative(-d2) - forward * cumulative(-d1);
    }
    const int64_t premium = std::max<int64_t>(1, std::llround(value * ov.priceScale / tick)) * tick;
    return int32_t(std::min<int64_t>(premium, INT32_MAX / 2));
}

int OptionExpiryDate(const VarietyDef& variety, const InstrumentDef& option) {
    using namespace std::chrono;
    const int month = option.option.expiryMonth;
    if (month <= 0) return 0;
    const year_month ym{year{month / 100}, std::chrono::month{unsigned(month % 100)}};
    if (!ym.ok()) return 0;
    const auto trading = [](sys_days d) {
        const year_month_day ymd{d};
        return IsTradingDay(int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day())));
    };
    sys_days day;
    // A holiday on the day passes it to the next trading day.
    if (variety.kind == kVarietyIndexOption) {
        day = sys_days{ym / Friday[3]};
        while (!trading(day)) day += days{1};
    } else if (variety.kind == kVarietyStockOption) {
        day = sys_days{ym / Wednesday[4]};
        while (!trading(day)) day += days{1};
    } else if (variety.kind == kVarietyFuturesOption) {
        day = sys_days{(ym - months{1}) / last};
        for (int traded = 0;; day -= days{1})
            if (trading(day) && ++traded == 5) break;
    } else {
        return 0;
    }
    const year_month_day ymd{day};
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

const MarketDef* SyntheticMarket::FindMarket(uint16_t id) const {
    for (auto& m : markets_)
        if (m.id == id) return &m;
    return nullptr;
}

const InstrumentDef* SyntheticMarket::FindInstrument(uint16_t marketId, const std::string& code) const {
    const MarketDef* market = FindMarket(marketId);
    if (!market) return nullptr;
    for (auto& i : market->instruments)
        if (i.code == code) return &i;
    return nullptr;
}

PriceWalk SyntheticMarket::WalkOf(const MarketDef& market, const InstrumentDef& instrument) const {
    const VarietyDef& variety = market.varieties[instrument.variety];
    return PriceWalk(instrument.walkSeed, instrument.basePrice, variety.tick, variety.limitPercent);
}

PriceWalk SyntheticMarket::SecondWalkOf(const MarketDef& market, const InstrumentDef& instrument) const {
    const VarietyDef& variety = market.varieties[instrument.variety];
    const bool option = variety.kind == kVarietyFuturesOption || variety.kind == kVarietyIndexOption ||
                        variety.kind == kVarietyStockOption;
    return PriceWalk(DaySeed(instrument, tradingDate_), instrument.basePrice, variety.tick, variety.limitPercent,
                     TradingSecondsADay(variety), option ? 5.0 : 1.0);
}

int TradingSecondsBefore(const VarietyDef& variety, int second) {
    const auto evening = [](uint16_t start) { return start >= 1800 ? 86400 : 0; };
    bool night = false;
    for (const auto& session : variety.sessions) night |= evening(session.first) != 0;
    // The extended clock's small hours and next day are the calendar's.
    if (second >= 86400) second -= 86400;
    const int key = night && second >= 18 * 3600 ? second - 86400 : second;
    int elapsed = 0;
    for (const auto& [start, end] : variety.sessions) {
        const int from = start / 100 * 3600 + start % 100 * 60 - evening(start);
        const int to = end / 100 * 3600 + end % 100 * 60 - evening(start);
        elapsed += std::clamp(key - from, 0, to - from);
    }
    return elapsed;
}

int TradingSecondsADay(const VarietyDef& variety) {
    int total = 0;
    for (const auto& [start, end] : variety.sessions)
        total += (end / 100 * 3600 + end % 100 * 60) - (start / 100 * 3600 + start % 100 * 60);
    return total;
}

int UntradedNightSeconds(const VarietyDef& variety, int tradingDate) {
    if (tradingDate == 0 || NightSessionHeld(tradingDate)) return 0;
    int night = 0;
    for (auto [start, end] : variety.sessions)
        if (start >= 1800) night += (end / 100 * 3600 + end % 100 * 60) - (start / 100 * 3600 + start % 100 * 60);
    return night;
}

}  // namespace marketgen
