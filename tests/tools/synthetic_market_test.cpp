// The synthetic market the simulator serves: the same seed gives the same market and the same prices, and its
// option markets list calls and puts over strike ladders in each exchange's code form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "tools/marketgen/day_path.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/marketgen/trading_day.h"
#include "testing/harness.h"

TEST(SyntheticMarket, SameSeedSameMarketAndPrices) {
    marketgen::SyntheticMarket a(42, 20260105);
    marketgen::SyntheticMarket b(42, 20260105);
    marketgen::SyntheticMarket other(43, 20260105);
    ASSERT_EQ(a.Markets().size(), b.Markets().size());
    bool anyDifferent = false;
    for (size_t m = 0; m < a.Markets().size(); ++m) {
        const auto& ma = a.Markets()[m];
        const auto& mb = b.Markets()[m];
        ASSERT_EQ(ma.instruments.size(), mb.instruments.size());
        std::set<std::string> codes;
        for (size_t i = 0; i < ma.instruments.size(); ++i) {
            const auto& ia = ma.instruments[i];
            EXPECT_EQ(ia.code, mb.instruments[i].code);
            EXPECT_EQ(ia.basePrice, mb.instruments[i].basePrice);
            EXPECT_TRUE(codes.insert(ia.code).second) << ia.code;
            EXPECT_EQ(ia.basePrice % ma.varieties[ia.variety].tick, 0) << ia.code;
            anyDifferent |= ia.basePrice != other.Markets()[m].instruments[i].basePrice;
            auto wa = a.WalkOf(ma, ia);
            auto wb = b.WalkOf(mb, mb.instruments[i]);
            for (int step = 0; step < 50; ++step) {
                int32_t price = wa.Next();
                ASSERT_EQ(price, wb.Next());
                ASSERT_GE(price, wa.Lower());
                ASSERT_LE(price, wa.Upper());
            }
        }
    }
    EXPECT_TRUE(anyDifferent);
    const auto* copper = a.FindInstrument(2100, "cu2601");
    ASSERT_NE(copper, nullptr);
    EXPECT_EQ(copper->name, "沪铜2601");
    EXPECT_NE(a.FindInstrument(2100, "cu2606"), nullptr);  // six months from the trading date
    EXPECT_EQ(a.FindInstrument(2100, "cu2607"), nullptr);
    EXPECT_EQ(a.FindInstrument(9999, "cu2601"), nullptr);
}

namespace {

enum class Form { Dashed, SideInfix, SideFirst, Index, Numbered };

struct Parsed {
    std::string underlying;
    char side = 0;
    std::string strike;
};

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Reads an option code back the way the terminal's code rules take it apart.
Parsed Parse(Form form, const std::string& code) {
    Parsed p;
    if (form == Form::Dashed || form == Form::Index) {
        size_t a = code.find('-'), b = code.find('-', a + 1);
        if (a == std::string::npos || b != a + 2 || code.find('-', b + 1) != std::string::npos) return {};
        p = {code.substr(0, a), code[a + 1], code.substr(b + 1)};
    } else if (form == Form::SideInfix) {
        for (size_t at = 2; at + 1 < code.size(); ++at)
            if (isdigit(uint8_t(code[at - 1])) && (code[at] == 'C' || code[at] == 'P') &&
                isdigit(uint8_t(code[at + 1]))) {
                p = {code.substr(0, at), code[at], code.substr(at + 1)};
                break;
            }
    } else if (form == Form::SideFirst) {
        size_t end = code.find_first_not_of("0123456789", 1);
        if (end != std::string::npos) p = {code.substr(end), code[0], code.substr(1, end - 1)};
    }
    return p;
}

}  // namespace

TEST(SyntheticMarket, OptionMarketsListCallsAndPutsOverAStrikeLadderInTheirExchangesCodeForms) {
    const marketgen::SyntheticMarket market(7, 20260105);
    struct Case {
        uint16_t id;
        uint16_t underlyingMarket;
        Form form;
        uint8_t kind;
        const char* someUnderlying;
        std::set<int> months;  // with series trading on the date
    };
    // January's futures options stopped trading in December; the index and fund options run into January.
    const Case cases[] = {
        {2101, 2100, Form::Dashed, marketgen::kVarietyFuturesOption, "cu2602", {202602, 202603}},
        {2201, 2200, Form::SideInfix, marketgen::kVarietyFuturesOption, "m2602", {202602, 202603}},
        {2001, 2000, Form::SideFirst, marketgen::kVarietyFuturesOption, "SR2602", {202602, 202603}},
        {2301, 1000, Form::Index, marketgen::kVarietyIndexOption, "000300", {202601, 202602}},
        {1002, 1000, Form::Numbered, marketgen::kVarietyStockOption, "510300", {202601, 202602}},
        {1003, 1001, Form::Numbered, marketgen::kVarietyStockOption, "159919", {202601, 202602}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const marketgen::MarketDef* options = market.FindMarket(c.id);
        ASSERT_NE(options, nullptr);
        // (underlying, month) -> strike -> sides seen
        std::map<std::pair<std::string, int>, std::map<int32_t, std::set<bool>>> ladders;
        std::map<std::string, int32_t> scales;  // option price scale by underlying
        for (const auto& o : options->instruments) {
            SCOPED_TRACE(o.code);
            const auto& variety = options->varieties[o.variety];
            EXPECT_EQ(variety.kind, c.kind);
            EXPECT_EQ(o.option.underlyingMarket, c.underlyingMarket);
            const marketgen::InstrumentDef* underlying = market.FindInstrument(c.underlyingMarket, o.option.underlying);
            ASSERT_NE(underlying, nullptr);
            EXPECT_NE(o.name.find(o.option.call ? "购" : "沽"), std::string::npos) << o.name;
            if (c.form == Form::Numbered) {
                EXPECT_TRUE(AllDigits(o.code) && o.code.size() == 8);
            } else {
                const Parsed p = Parse(c.form, o.code);
                EXPECT_EQ(p.side, o.option.call ? 'C' : 'P');
                ASSERT_TRUE(AllDigits(p.strike));
                // The terminal takes the strike as the code's number times the option's price scale.
                EXPECT_EQ(int64_t(std::stoll(p.strike)) * variety.priceScale, o.option.strike);
                if (c.form == Form::Index) {
                    char head[16];
                    snprintf(head, sizeof head, "IO%04d", o.option.expiryMonth % 10000);
                    EXPECT_EQ(p.underlying, head);
                } else {
                    EXPECT_EQ(p.underlying, o.option.underlying);
                }
            }
            ladders[{o.option.underlying, o.option.expiryMonth}][o.option.strike].insert(o.option.call);
            scales[o.option.underlying] = variety.priceScale;
        }
        EXPECT_TRUE(ladders.count({c.someUnderlying, *c.months.begin()}) ||
                    ladders.count({c.someUnderlying, *c.months.rbegin()}));
        std::set<int> months;
        for (const auto& [series, strikes] : ladders) {
            months.insert(series.second);
            ASSERT_GE(strikes.size(), 3u);
            // Both sides at every strike, but at the ends of the forty-strike chain, which list one side each.
            for (const auto& [strike, sides] : strikes) {
                const bool end =
                    strikes.size() == 40 && (strike == strikes.begin()->first || strike == strikes.rbegin()->first);
                EXPECT_EQ(sides.size(), end ? 1u : 2u) << strike;
            }
            // The ladder brackets the underlying's price, in the option's price scale.
            const auto* underlying = market.FindInstrument(c.underlyingMarket, series.first);
            const auto* under = market.FindMarket(c.underlyingMarket);
            const double spot =
                double(underlying->basePrice) / under->varieties[underlying->variety].priceScale * scales[series.first];
            EXPECT_LT(strikes.begin()->first, spot);
            EXPECT_GT(strikes.rbegin()->first, spot);
        }
        // Iron ore's options cover the nearest month alone.
        if (c.id != 2201) {
            EXPECT_EQ(months, c.months);
        }
    }
    // Index options stand on the index their code rule looks up.
    EXPECT_NE(market.FindInstrument(1000, "000300"), nullptr);
    EXPECT_NE(market.FindInstrument(1000, "000016"), nullptr);
}

// Along every series a call costs no more than the call of the strike below and a put no less than the put below,
// and both ends differ: the ladder is priced as a chain of one underlying.
TEST(SyntheticMarket, CallsFallAndPutsRiseWithTheStrike) {
    const marketgen::SyntheticMarket market(7, 20260105);
    for (uint16_t id : {2101, 2201, 2001, 2301, 1002, 1003}) {
        SCOPED_TRACE(id);
        // (underlying, month, call) -> strike -> base price
        std::map<std::tuple<std::string, int, bool>, std::map<int32_t, int32_t>> series;
        for (const auto& o : market.FindMarket(id)->instruments)
            series[{o.option.underlying, o.option.expiryMonth, o.option.call}][o.option.strike] = o.basePrice;
        for (const auto& [key, prices] : series) {
            const bool call = std::get<2>(key);
            SCOPED_TRACE(std::get<0>(key) + (call ? " call " : " put ") + std::to_string(std::get<1>(key)));
            int32_t previous = prices.begin()->second;
            for (const auto& [strike, price] : prices) {
                if (call)
                    EXPECT_LE(price, previous) << strike;
                else
                    EXPECT_GE(price, previous) << strike;
                previous = price;
            }
            EXPECT_NE(prices.begin()->second, prices.rbegin()->second);
        }
    }
}

// Each series ends on its own month's last trading day, by the custom of its kind.
TEST(SyntheticMarket, OptionSeriesExpireByTheirMonth) {
    const marketgen::SyntheticMarket market(7, 20260105);
    struct Case {
        uint16_t market;
        int month, expiry;
    };
    // January 2026: third Friday the 16th, fourth Wednesday the 28th; February's third Friday, the 20th, falls in
    // the Spring Festival (16th to 23rd closed), which passes it to the 24th and makes the 13th February's fifth
    // trading day from its end.
    for (const Case& c : {Case{2301, 202601, 20260116}, Case{2301, 202602, 20260224}, Case{1002, 202601, 20260128},
                          Case{2101, 202602, 20260126}, Case{2101, 202603, 20260213}}) {
        const marketgen::MarketDef* m = market.FindMarket(c.market);
        ASSERT_NE(m, nullptr);
        int found = 0;
        for (const auto& o : m->instruments)
            if (o.option.expiryMonth == c.month) {
                EXPECT_EQ(marketgen::OptionExpiryDate(m->varieties[o.variety], o), c.expiry) << o.code;
                ++found;
            }
        EXPECT_GT(found, 0) << c.market << " " << c.month;
    }
    const marketgen::MarketDef* futures = market.FindMarket(2100);
    ASSERT_NE(futures, nullptr);
    EXPECT_EQ(marketgen::OptionExpiryDate(futures->varieties[0], futures->instruments[0]), 0) << "not an option";
}

TEST(SyntheticMarket, OptionMonthsFollowTheTradingDateAcrossTheYearEnd) {
    const marketgen::SyntheticMarket market(7, 20261215);
    std::set<int> months;
    for (const auto& o : market.FindMarket(2301)->instruments) months.insert(o.option.expiryMonth);
    EXPECT_EQ(months, (std::set<int>{202612, 202701}));
    bool janCopper = false;
    for (const auto& o : market.FindMarket(2101)->instruments) janCopper |= o.option.underlying == "cu2701";
    EXPECT_TRUE(janCopper);
}

// The stock exchanges hold the six categories the ranking board and its commands name, each with stocks of its
// own.
TEST(SyntheticMarket, StockExchangesHoldTheRankingCategories) {
    const marketgen::SyntheticMarket market(5, 20260105);
    const std::pair<uint16_t, const char*> categories[] = {{1000, "SHSE2"}, {1000, "SHSE3"}, {1000, "SHSE8"},
                                                           {1001, "SZSE2"}, {1001, "SZSE3"}, {1001, "SZSE10"}};
    for (const auto& [id, code] : categories) {
        const marketgen::MarketDef* def = market.FindMarket(id);
        ASSERT_NE(def, nullptr);
        int variety = -1;
        for (size_t v = 0; v < def->varieties.size(); ++v)
            if (def->varieties[v].code == code) variety = int(v);
        ASSERT_GE(variety, 0) << code;
        int stocks = 0;
        for (const marketgen::InstrumentDef& i : def->instruments) stocks += i.variety == variety;
        EXPECT_GT(stocks, 0) << code;
    }
}

// A board's name column is as wide as the longest commodity contract's name (螺纹钢2601); a longer name shows as
// "***" there.
TEST(SyntheticMarket, FuturesAndSpotContractNamesFitTheNameColumn) {
    marketgen::SyntheticMarket market(42, 20260105);
    const std::map<std::pair<int, std::string>, std::string> expected = {
        {{2300, "IF2601"}, "沪深2601"}, {{5000, "ag2601"}, "白银2601"}, {{2100, "rb2601"}, "螺纹钢2601"}};
    for (const auto& [key, name] : expected) {
        const auto* contract = market.FindInstrument(key.first, key.second);
        ASSERT_NE(contract, nullptr) << key.second;
        EXPECT_EQ(contract->name, name);
    }
    for (const auto& m : market.Markets()) {
        if (m.kind != marketgen::MarketKind::DomesticFutures && m.kind != marketgen::MarketKind::Spot) continue;
        for (const auto& i : m.instruments) {
            const uint8_t kind = m.varieties[i.variety].kind;
            if (kind == marketgen::kVarietyFutures || kind == marketgen::kVarietySpot) {
                EXPECT_LE(i.name.size(), 10u) << i.code;  // GBK bytes
            }
        }
    }
}

// The stock boards' name column holds twelve GBK bytes, so a fund option's name (its fund, side, month and strike)
// fits it in every month, and no two options of a market share a name.
TEST(SyntheticMarket, FundOptionNamesFitTheStockBoardsNameColumn) {
    for (int date : {20260105, 20261216}) {
        marketgen::SyntheticMarket market(42, date);
        int options = 0;
        for (const auto& m : market.Markets()) {
            std::set<std::string> names;
            for (const auto& i : m.instruments) {
                if (m.varieties[i.variety].kind != marketgen::kVarietyStockOption) continue;
                ++options;
                EXPECT_LE(i.name.size(), 12u) << i.code << " " << i.name;
                EXPECT_TRUE(names.insert(i.name).second) << i.name;
            }
        }
        EXPECT_GT(options, 0) << date;
    }
    // 50ETF's call of December at 2.800 as the name column shows it.
    marketgen::SyntheticMarket market(42, 20261216);
    const marketgen::MarketDef* sse = market.FindMarket(1002);
    ASSERT_NE(sse, nullptr);
    bool found = false;
    for (const auto& i : sse->instruments) {
        if (i.option.underlying != "510050" || !i.option.call || i.option.expiryMonth != 202612) continue;
        char expected[32];
        snprintf(expected, sizeof expected, "50购12-%d", i.option.strike / 10);
        if (i.name == expected) found = true;
    }
    EXPECT_TRUE(found);
}

// A day of the quote book, its night included, moves as an exchange's day does: a contract's or a stock's range
// from high to low stays within about 1-3 % of its open (the limit band only on rare days), an option premium's
// as its leverage on the underlying has it; nothing runs far in its first hour, nor more than a few steps in its first
// minute.
TEST(SyntheticMarket, ADayOfQuotesKeepsAnExchangesTypicalRange) {
    marketgen::SyntheticMarket market(20260105, 20261216);
    marketgen::QuoteBook books(market);
    std::vector<double> contracts, options, stocks;
    int limited = 0;
    double worstFirstHour = 0, worstFirstMinute = 0;
    for (const auto& m : market.Markets()) {
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            const marketgen::VarietyDef& variety = m.varieties[m.instruments[i].variety];
            const uint8_t kind = variety.kind;
            const bool option = kind == marketgen::kVarietyFuturesOption || kind == marketgen::kVarietyIndexOption ||
                                kind == marketgen::kVarietyStockOption;
            const int32_t open = books.AtStep(m.id, int(i), market.TradingDate(), 1).last;
            if (open <= 0) continue;
            int32_t high = open, low = open;
            const int steps = marketgen::TradingSecondsADay(variety);
            for (int step = 1; step <= steps; ++step) {
                const marketgen::Book b = books.AtStep(m.id, int(i), market.TradingDate(), step);
                high = std::max(high, b.last);
                low = std::min(low, b.last);
                // An option's lower limit is its least premium, a tick, where a far one rests.
                limited += b.last >= b.upper || (b.last <= b.lower && b.lower > variety.tick) ? 1 : 0;
                if (option) continue;
                if (step == 60) worstFirstMinute = std::max(worstFirstMinute, double(high - low) / open);
                if (step == 3600) worstFirstHour = std::max(worstFirstHour, double(high - low) / open);
            }
            // A premium of a few ticks moves by whole ticks: its range says nothing of the walk.
            if (option && open < 20 * variety.tick) continue;
            (option                                           ? options
             : m.kind == marketgen::MarketKind::DomesticStock ? stocks
                                                              : contracts)
                .push_back(double(high - low) / open);
        }
    }
    ASSERT_GT(contracts.size(), 20u);
    ASSERT_GT(options.size(), 20u);
    ASSERT_GT(stocks.size(), 20u);
    for (auto* ranges : {&contracts, &stocks}) {
        std::sort(ranges->begin(), ranges->end());
        const double median = (*ranges)[ranges->size() / 2];
        EXPECT_GT(median, 0.005);
        EXPECT_LT(median, 0.03);
        EXPECT_LT((*ranges)[ranges->size() * 9 / 10], 0.045) << "nine in ten days within 4.5 %";
    }
    std::sort(options.begin(), options.end());
    EXPECT_LT(worstFirstHour, 0.05);
    EXPECT_LT(worstFirstMinute, 0.01) << "never percents within the first minute";
    // A premium moves with its underlying, several times its percents as its leverage has it.
    EXPECT_LT(options[options.size() / 2], 0.6);
    EXPECT_LT(limited, 6 * 3600) << "the limit band is rare";
}

// A deal's money in every kind the market lists, as the quotes, bars, trends and rankings carry it: the volume as
// sent (a stock's in shares, a hundred to the lot; a bond's in sheets) x the price in yuan x the contract unit.
TEST(SyntheticMarket, TurnoverIsVolumeTimesPriceTimesContractUnitInEveryKind) {
    const marketgen::SyntheticMarket market(42, 20260105);
    auto variety = [&](uint16_t marketId, const std::string& code) -> const marketgen::VarietyDef* {
        const marketgen::MarketDef* m = market.FindMarket(marketId);
        if (!m) return nullptr;
        for (const auto& instrument : m->instruments)
            if (instrument.code == code) return &m->varieties[instrument.variety];
        for (const auto& v : m->varieties)
            if (v.code == code) return &v;
        return nullptr;
    };
    struct Case {
        const char* kind;
        uint16_t marketId;
        const char* code;  // an instrument's or its variety's
        double volume;
        int32_t price;  // in the price scale
        uint16_t unit;
        double amount;
    };
    for (const Case& c : std::vector<Case>{
             {"stock, 73 lots at 11.70", 1000, "600001", 7300, 1170, 1, 85410},
             {"fund, 20 lots at 2.800", 1000, "510050", 2000, 2800, 1, 5600},
             {"copper future, 10 lots at 72000", 2100, "cu", 10, 72000, 5, 3600000},
             {"gold future, 2 lots at 560.00", 2100, "au", 2, 56000, 1000, 1120000},
             {"crude oil, 3 lots at 520.0", 2400, "sc", 3, 5200, 1000, 1560000},
             {"copper option, 14741 lots at 1612", 2101, "cu", 14741, 1612, 5, 118812460},
             {"index option, 20 lots at 123.4", 2301, "IO", 20, 1234, 100, 246800},
             {"fund option, 30 lots at 0.1500", 1002, "ETF", 30, 1500, 10000, 45000},
             // A bond lot is ten sheets of 100 face, priced per sheet: 5 lots at 100.250 are 50 x 100.25.
             {"Shanghai bond, 5 lots at 100.250", 1000, "019001", 50, 100250, 1, 5012.5},
             {"Shenzhen bond, 12 lots at 99.800", 1001, "101901", 120, 99800, 1, 11976},
             {"bond future, 2 lots at 101.000", 2300, "T", 2, 101000, 10000, 2020000},
         }) {
        const marketgen::VarietyDef* v = variety(c.marketId, c.code);
        ASSERT_NE(v, nullptr) << c.kind;
        EXPECT_EQ(v->contractUnit, c.unit) << c.kind;
        EXPECT_NEAR(marketgen::TurnoverOf(*v, c.volume, c.price), c.amount, 0.01) << c.kind;
        EXPECT_EQ(marketgen::AveragePriceOf(*v, c.volume, c.amount), c.price) << c.kind;
    }
}

// The sessions each product trades, by its exchange's rule: the commodity exchanges' nights before the day, the
// financial exchange's day alone; a futures option trades its underlying's sessions.
TEST(SyntheticMarket, EachProductTradesItsExchangesSessionsNightIncluded) {
    using Sessions = std::vector<std::pair<uint16_t, uint16_t>>;
    const Sessions day = {{900, 1130}, {1300, 1500}};
    const auto night = [&](uint16_t end) {
        Sessions s = {{2100, end}};
        s.insert(s.end(), day.begin(), day.end());
        return s;
    };
    struct Case {
        uint16_t market;
        const char* product;
        Sessions sessions;
    };
    const marketgen::SyntheticMarket market(3, 20261216);
    for (const Case& c : std::vector<Case>{
             {2100, "cu", night(2500)},
             {2100, "al", night(2500)},
             {2100, "au", night(2630)},
             {2100, "rb", night(2300)},
             {2100, "ru", {{2100, 2300}, {900, 1015}, {1030, 1130}, {1330, 1500}}},
             {2200, "i", night(2300)},
             {2200, "m", night(2300)},
             {2000, "SR", night(2300)},
             {2000, "CF", night(2300)},
             {2300, "IF", day},
             {2300, "T", day},
             {2400, "sc", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}},
             {2101, "cu", night(2500)},
             {2101, "au", night(2630)},
             {2201, "i", night(2300)},
             {2001, "SR", night(2300)},
             {2301, "IO", day},
             {1002, "ETF", day},
         }) {
        const marketgen::MarketDef* m = market.FindMarket(c.market);
        ASSERT_NE(m, nullptr) << c.market;
        const auto v = std::find_if(m->varieties.begin(), m->varieties.end(),
                                    [&](const marketgen::VarietyDef& d) { return d.code == c.product; });
        ASSERT_NE(v, m->varieties.end()) << c.market << " " << c.product;
        EXPECT_EQ(v->sessions, c.sessions) << c.market << " " << c.product;
        // A market with a night opens at 21:00 and closes at 15:00 on the extended clock.
        const bool hasNight = c.sessions.front().first == 2100;
        if (hasNight) {
            EXPECT_EQ(m->open, 2100) << c.market;
            EXPECT_EQ(m->close, 3900) << c.market;
        } else if (c.market == 2300 || c.market == 1002) {
            EXPECT_EQ(m->open, 900) << c.market;
            EXPECT_EQ(m->close, 1500) << c.market;
        }
    }
}

// The book steps through a day's sessions alone, night first: nothing moves in a break or before the night, and a
// variety's small hours may be written from 0 or past 24:00.
TEST(SyntheticMarket, TradingSecondsCountTheSessionsInTheDaysOrder) {
    const marketgen::SyntheticMarket market(3, 20261216);
    const marketgen::VarietyDef& copper = market.FindMarket(2100)->varieties[0];
    const marketgen::VarietyDef& index = market.FindMarket(2300)->varieties[0];
    struct Case {
        const marketgen::VarietyDef* variety;
        int second;
        int elapsed;
    };
    const int night = 4 * 3600;
    for (const Case& c : std::vector<Case>{{&copper, 20 * 3600, 0},
                                           {&copper, 21 * 3600 + 5, 5},
                                           {&copper, 30 * 60, 3 * 3600 + 1800},
                                           {&copper, 24 * 3600 + 30 * 60, 3 * 3600 + 1800},
                                           {&copper, 3 * 3600, night},
                                           {&copper, 9 * 3600 + 10, night + 10},
                                           {&copper, 12 * 3600, night + 9000},
                                           {&copper, 16 * 3600, night + 16200},
                                           {&index, 8 * 3600, 0},
                                           {&index, 12 * 3600, 9000},
                                           {&index, 13 * 3600 + 60, 9060},
                                           {&index, 21 * 3600, 16200}}) {
        EXPECT_EQ(marketgen::TradingSecondsBefore(*c.variety, c.second), c.elapsed)
            << c.variety->code << " " << c.second;
    }
    EXPECT_EQ(marketgen::TradingSecondsADay(copper), night + 16200);
}

namespace {

// A name's width in pixels in the board's name font as the fallback fonts draw it: a full-width character 16, a
// digit or letter 10 (wider than half of one).
int NameWidth(const std::string& gbk) {
    int width = 0;
    for (size_t i = 0; i < gbk.size(); ++i) {
        const bool wide = static_cast<unsigned char>(gbk[i]) >= 0x80;
        width += wide ? 16 : 10;
        i += wide ? 1 : 0;
    }
    return width;
}

}  // namespace

// Every kind's names fit the name column of the board table that kind is shown in (12 half-width characters for
// stocks, funds, bonds and futures, 24 for options), so no board shows "***" in their place.
TEST(SyntheticMarket, EveryKindsNamesFitItsBoardsNameColumn) {
    struct Case {
        uint8_t kind;
        int columnChars;
    };
    const std::vector<Case> cases = {{marketgen::kVarietyStock, 12},       {marketgen::kVarietyIndex, 12},
                                     {marketgen::kVarietyFutures, 12},     {marketgen::kVarietyTreasuryFutures, 12},
                                     {marketgen::kVarietySpot, 12},        {marketgen::kVarietyFuturesOption, 24},
                                     {marketgen::kVarietyIndexOption, 24}, {marketgen::kVarietyStockOption, 24}};
    std::set<uint8_t> seen;
    for (int date : {20261216, 20270104}) {
        const marketgen::SyntheticMarket market(5, date);
        for (const auto& m : market.Markets()) {
            for (const auto& i : m.instruments) {
                const uint8_t kind = m.varieties[i.variety].kind;
                const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.kind == kind; });
                ASSERT_NE(c, cases.end()) << int(kind);
                seen.insert(kind);
                EXPECT_LE(NameWidth(i.name), (c->columnChars + 1) / 2 * 16) << m.folder << " " << i.code;
            }
        }
    }
    EXPECT_EQ(seen.size(), cases.size());
}

// Options series trade to their last trading day and are gone the day after, the next month's listed in their
// place: on 2026-12-16 the copper and iron ore options on December's contracts (last traded 2026-11-24) are
// delisted; the index options on December run to its third Friday, the 18th, the fund options to its fourth
// Wednesday, the 23rd.
TEST(SyntheticMarket, ExpiredOptionSeriesAreDelistedAndTheNextListed) {
    struct Case {
        int date;
        uint16_t market;
        const char* product;
        std::set<int> months;
    };
    for (const Case& c : std::vector<Case>{{20261216, 2101, "cu", {202701, 202702}},
                                           {20261216, 2201, "i", {202701}},
                                           {20261216, 2001, "SR", {202701, 202702}},
                                           {20261216, 2301, "IO", {202612, 202701}},
                                           {20261218, 2301, "IO", {202612, 202701}},
                                           {20261221, 2301, "IO", {202701, 202702}},
                                           {20261223, 1002, "ETF", {202612, 202701}},
                                           {20261224, 1002, "ETF", {202701, 202702}},
                                           {20261224, 1003, "ETF", {202701, 202702}}}) {
        const marketgen::SyntheticMarket market(11, c.date);
        const marketgen::MarketDef* m = market.FindMarket(c.market);
        ASSERT_NE(m, nullptr);
        std::set<int> months;
        for (const auto& o : m->instruments) {
            const marketgen::VarietyDef& v = m->varieties[o.variety];
            if (v.code != c.product) continue;
            months.insert(o.option.expiryMonth);
            EXPECT_GE(marketgen::OptionExpiryDate(v, o), c.date) << o.code << " on " << c.date;
        }
        EXPECT_EQ(months, c.months) << c.product << " on " << c.date;
    }
}

// A futures month trades to its exchange's last trading day; the day after, the list starts at the next month and
// still runs six months.
TEST(SyntheticMarket, ExpiredFuturesAreDelistedOnTheirExchangesLastTradingDay) {
    struct Case {
        uint16_t market;
        const char* product;
        int lastDay;  // the December 2026 contract's
    };
    for (const Case& c : std::vector<Case>{{2100, "cu", 20261215},
                                           {2100, "au", 20261215},
                                           {2200, "i", 20261214},
                                           {2000, "SR", 20261214},
                                           {2300, "IF", 20261218},
                                           {2300, "T", 20261211},
                                           {2400, "sc", 20261130},
                                           {4000, "GC", 20261229}}) {
        const std::string product = c.product;
        const std::string december = product + "2612", june = product + "2706";
        const marketgen::SyntheticMarket last(5, c.lastDay), after(5, marketgen::NextTradingDay(c.lastDay));
        const marketgen::MarketDef* m = last.FindMarket(c.market);
        ASSERT_NE(m, nullptr);
        for (const auto& v : m->varieties) {
            if (v.code == product) {
                EXPECT_EQ(marketgen::FuturesLastTradingDay(c.market, v, 202612), c.lastDay);
            }
        }
        EXPECT_NE(last.FindInstrument(c.market, december), nullptr) << december << " on its last day";
        EXPECT_EQ(after.FindInstrument(c.market, december), nullptr) << december << " after its last day";
        EXPECT_NE(after.FindInstrument(c.market, june), nullptr) << june << " listed in its place";
        const marketgen::InstrumentDef* kept = last.FindInstrument(c.market, product + "2701");
        const marketgen::InstrumentDef* rolled = after.FindInstrument(c.market, product + "2701");
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(rolled, nullptr);
        EXPECT_EQ(rolled->walkSeed, kept->walkSeed) << "the next month keeps its own path";
    }
    // Spot has no month that ends.
    const marketgen::SyntheticMarket spot(5, 20261230);
    EXPECT_NE(spot.FindInstrument(5000, "ag2612"), nullptr);
}

// A whole day walked at once gives what stepping its path second by second does, in every kind of day.
TEST(SyntheticMarket, AWholeDayWalkedOnceIsThePathsDay) {
    const marketgen::SyntheticMarket market(20260105, 20261216);
    for (const auto& [id, code] : std::vector<std::pair<uint16_t, std::string>>{
             {2100, "cu2701"}, {2400, "sc2702"}, {2300, "T2703"}, {1000, "600001"}, {2101, "cu2701-C-"}}) {
        const marketgen::MarketDef* m = market.FindMarket(id);
        ASSERT_NE(m, nullptr);
        const marketgen::InstrumentDef* instrument = nullptr;
        for (const auto& i : m->instruments)
            if (i.code.compare(0, code.size(), code) == 0) instrument = &i;
        ASSERT_NE(instrument, nullptr) << code;
        const marketgen::VarietyDef& variety = m->varieties[instrument->variety];
        for (int date : {20230102, 20250704, 20261216}) {
            marketgen::DayPath path(variety, *instrument, date);
            int32_t open = 0, high = 0, low = 0;
            for (int step = 1; step <= path.Steps(); ++step) {
                const int32_t price = path.At(step);
                if (step == 1) open = high = low = price;
                high = std::max(high, price);
                low = std::min(low, price);
            }
            const marketgen::DayPath::Whole whole = marketgen::DayPath::WholeDay(variety, *instrument, date);
            EXPECT_EQ(whole.open, open) << code << " " << date;
            EXPECT_EQ(whole.high, high) << code << " " << date;
            EXPECT_EQ(whole.low, low) << code << " " << date;
            EXPECT_EQ(whole.close, path.At(path.Steps())) << code << " " << date;
        }
    }
}

// A month's roll: from one trading date to the next across a month's end (the synthetic calendar trades every
// weekday), every contract listed on both keeps its own path (its seed and level), opens the new day at the close
// the book gave it on the last, and a new month's contract takes nothing over from the list slot it lands in.
TEST(SyntheticMarket, AMonthsRollKeepsEachContractsOwnContinuousPath) {
    const marketgen::SyntheticMarket december(20260105, 20261215), january(20260105, 20261216);
    marketgen::QuoteBook books(december);
    int kept = 0;
    for (const uint16_t id : {2100, 2200, 2000, 2300, 2400, 4000, 5000}) {
        const marketgen::MarketDef* before = december.FindMarket(id);
        const marketgen::MarketDef* after = january.FindMarket(id);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        for (size_t slot = 0; slot < after->instruments.size(); ++slot) {
            const marketgen::InstrumentDef& contract = after->instruments[slot];
            const marketgen::InstrumentDef* old = december.FindInstrument(id, contract.code);
            if (!old) continue;
            ++kept;
            EXPECT_EQ(contract.walkSeed, old->walkSeed) << contract.code;
            const int index = int(old - before->instruments.data());
            const marketgen::VarietyDef& variety = before->varieties[old->variety];
            const marketgen::Book close = books.AtStep(id, index, 20261215, marketgen::TradingSecondsADay(variety));
            EXPECT_EQ(contract.basePrice, close.last) << contract.code << " opens where it closed";
            // It moved on from its slot: the slot's contract in December is another one, at another price.
            if (size_t(index) != slot) {
                EXPECT_NE(before->instruments[slot].code, contract.code);
            }
        }
    }
    EXPECT_GT(kept, 30);
    // cu2612 left the list after its last trading day; cu2701, second on that day, heads the next day's at its own
    // price.
    const marketgen::InstrumentDef* dec2612 = december.FindInstrument(2100, "cu2612");
    const marketgen::InstrumentDef* jan2701 = january.FindInstrument(2100, "cu2701");
    ASSERT_NE(dec2612, nullptr);
    ASSERT_NE(jan2701, nullptr);
    EXPECT_EQ(january.FindMarket(2100)->instruments[0].code, "cu2701");
    EXPECT_EQ(january.FindInstrument(2100, "cu2612"), nullptr);
    EXPECT_NE(jan2701->walkSeed, dec2612->walkSeed);
}

// The months of one futures product trade close together on any day, as a market's calendar spreads do, while each
// month still walks its own day; a stock keeps a walk of its own.
TEST(SyntheticMarket, TheMonthsOfAProductTradeWithinACalendarSpreadOfEachOther) {
    for (const int date : {20260105, 20261216, 20270104, 20271215}) {
        const marketgen::SyntheticMarket market(20260105, date);
        int products = 0;
        for (const uint16_t id : {2000, 2100, 2200, 2300, 2400, 4000}) {
            const marketgen::MarketDef* m = market.FindMarket(id);
            ASSERT_NE(m, nullptr);
            std::map<int, std::pair<int32_t, int32_t>> range;  // by variety: lowest and highest month's level
            for (const marketgen::InstrumentDef& contract : m->instruments) {
                const marketgen::VarietyDef& variety = m->varieties[contract.variety];
                if (variety.kind != marketgen::kVarietyFutures && variety.kind != marketgen::kVarietyTreasuryFutures)
                    continue;
                auto [it, added] = range.try_emplace(contract.variety, contract.basePrice, contract.basePrice);
                it->second.first = std::min(it->second.first, contract.basePrice);
                it->second.second = std::max(it->second.second, contract.basePrice);
            }
            for (const auto& [variety, lowHigh] : range) {
                ++products;
                EXPECT_LE(double(lowHigh.second) / lowHigh.first, 1.05)
                    << m->varieties[size_t(variety)].code << " on " << date << ": " << lowHigh.first << " to "
                    << lowHigh.second;
            }
        }
        EXPECT_GT(products, 10) << date;
    }
}

// Every contract walks every day and each day's move is its own: over a fortnight of trading dates no contract of
// any kind stands at one price all day, and no contract's close-to-close change comes back day after day (as it
// does when a level moves by a few fixed steps a day, or a premium reopens at its listed level each day).
TEST(SyntheticMarket, EveryContractWalksEachDayAndItsDailyChangeIsItsOwn) {
    std::vector<int> dates = {20261203};
    while (dates.size() < 11) dates.push_back(marketgen::NextTradingDay(dates.back()));
    std::vector<marketgen::SyntheticMarket> markets;
    for (int date : dates) markets.emplace_back(20260105, date);
    int checked = 0;
    std::map<std::string, int> flatDays, repeatingContracts;
    for (const marketgen::MarketDef& m : markets.back().Markets()) {
        for (const marketgen::InstrumentDef& contract : m.instruments) {
            const marketgen::VarietyDef& variety = m.varieties[contract.variety];
            const std::string kind = std::to_string(int(variety.kind)) + "/" + std::to_string(m.id);
            std::vector<double> changes;
            int32_t previousClose = 0;
            for (size_t d = 0; d < dates.size(); ++d) {
                const marketgen::InstrumentDef* listed = markets[d].FindInstrument(m.id, contract.code);
                if (!listed) {
                    previousClose = 0;
                    continue;
                }
                const marketgen::DayPath::Whole day = marketgen::DayPath::WholeDay(variety, *listed, dates[d]);
                // A premium far from the money rests at its least, a tick, as a real one does.
                if (day.high <= variety.tick) {
                    previousClose = 0;
                    continue;
                }
                if (d > 0) flatDays[kind] += day.high == day.low ? 1 : 0;
                if (previousClose > 0) changes.push_back(std::round((day.close - previousClose) * 1e4 / previousClose));
                previousClose = day.close;
            }
            if (changes.size() < 8) continue;
            ++checked;
            std::map<double, int> seen;
            int most = 0;
            for (double c : changes) most = std::max(most, ++seen[c]);
            if (most * 3 > int(changes.size())) ++repeatingContracts[kind];
        }
    }
    EXPECT_GT(checked, 300);
    for (const auto& [kind, days] : flatDays) EXPECT_EQ(days, 0) << "kind/market " << kind << ": days flat all day";
    for (const auto& [kind, contracts] : repeatingContracts)
        EXPECT_EQ(contracts, 0) << "kind/market " << kind
                                << ": contracts whose daily change comes back a third of the days";
}

// A bond future keeps to a band around its reference over years of days, as bond prices do, moving a few tenths of a
// percent a day and within the day, never a commodity's percents.
TEST(SyntheticMarket, BondFuturesKeepARealisticBandAroundTheirReferenceOverYears) {
    const marketgen::SyntheticMarket market(20260105, 20261216);
    int bonds = 0;
    for (const auto& m : market.Markets())
        for (const auto& contract : m.instruments) {
            const marketgen::VarietyDef& variety = m.varieties[contract.variety];
            if (variety.kind != marketgen::kVarietyTreasuryFutures) continue;
            ++bonds;
            const double reference = variety.referencePrice;
            int32_t lowest = INT32_MAX, highest = 0;
            int32_t before = marketgen::DayLevel(variety, contract, 20230103);
            for (int date = marketgen::NextTradingDay(20230103); date < 20301231;
                 date = marketgen::NextTradingDay(date)) {
                const int32_t level = marketgen::DayLevel(variety, contract, date);
                lowest = std::min(lowest, level);
                highest = std::max(highest, level);
                // A holiday's gap takes a draw for each weekday it closes.
                const double most = marketgen::NightSessionHeld(date) ? 0.01 : 0.02;
                EXPECT_LT(std::abs(level - before) / reference, most) << contract.code << " " << date;
                before = level;
                if (date % 97 == 0) {
                    const marketgen::DayPath::Whole day = marketgen::DayPath::WholeDay(variety, contract, date);
                    EXPECT_LT(double(day.high - day.low) / day.open, 0.012) << contract.code << " " << date;
                }
            }
            EXPECT_GT(lowest / reference, 0.94) << contract.code;
            EXPECT_LT(highest / reference, 1.06) << contract.code;
        }
    EXPECT_GE(bonds, 1);
}

// Each contract holds an open interest of its own: a futures product's main month the most, its far months little,
// an option a small share of its underlying's, a stock none; a day's change in it is at most what the day traded (a
// deal opens or closes no more lots than it has), and it runs on from one day's close to the next day's open.
TEST(SyntheticMarket, EachContractHoldsAnOpenInterestOfItsOwnByProductAndMonth) {
    for (const int date : {20261216, 20270104, 20270315}) {
        const marketgen::SyntheticMarket market(20260105, date);
        marketgen::QuoteBook books(market);
        std::map<std::pair<uint16_t, int>, std::vector<uint32_t>> months;  // a futures product's, in listed order
        std::map<std::string, uint32_t> mostOfUnderlying;                  // by underlying contract
        std::set<uint32_t> distinct;
        for (const auto& m : market.Markets())
            for (size_t i = 0; i < m.instruments.size(); ++i) {
                const marketgen::InstrumentDef& def = m.instruments[i];
                const marketgen::VarietyDef& variety = m.varieties[def.variety];
                const marketgen::Book open = books.AtStep(m.id, int(i), date, 0);
                const marketgen::Book close = books.AtStep(m.id, int(i), date, marketgen::TradingSecondsADay(variety));
                const std::string what = def.code + " " + std::to_string(date);
                EXPECT_EQ(open.openInterest, open.prevOpenInterest) << what;
                if (!marketgen::SettlesDaily(variety)) {
                    EXPECT_EQ(close.openInterest, 0u) << what;
                    continue;
                }
                EXPECT_GT(open.openInterest, 0u) << what;
                EXPECT_LE(std::abs(double(close.openInterest) - double(open.openInterest)), close.volume) << what;
                EXPECT_EQ(close.openInterest,
                          books.AtStep(m.id, int(i), marketgen::NextTradingDay(date), 0).prevOpenInterest)
                    << what;
                distinct.insert(close.openInterest);
                if (!def.option.underlying.empty()) {
                    const marketgen::InstrumentDef* under =
                        market.FindInstrument(def.option.underlyingMarket, def.option.underlying);
                    if (!under) continue;
                    const auto* um = market.FindMarket(def.option.underlyingMarket);
                    if (um->kind != marketgen::MarketKind::DomesticFutures) continue;
                    const uint32_t underInterest =
                        books.AtStep(um->id, int(under - um->instruments.data()), date, 0).openInterest;
                    EXPECT_LT(open.openInterest, underInterest / 4) << what << " against " << under->code;
                } else if (variety.kind == marketgen::kVarietyFutures ||
                           variety.kind == marketgen::kVarietyTreasuryFutures) {
                    months[{m.id, def.variety}].push_back(open.openInterest);
                }
            }
        EXPECT_GT(distinct.size(), 100u) << date;
        for (const auto& [product, interests] : months) {
            ASSERT_EQ(interests.size(), 6u);
            const auto most = std::max_element(interests.begin(), interests.end());
            EXPECT_LT(most - interests.begin(), 3)
                << product.first << "/" << product.second << " " << date << ": the main month is a near one";
            EXPECT_LT(interests.back() * 4, *most) << product.first << "/" << product.second << " " << date;
            EXPECT_GT(*most, 10000u) << product.first << "/" << product.second << " " << date;
        }
    }
}

// The exchanges' calendar: weekdays less China's exchange holidays, no night session on the evening before a
// holiday, and a moment's trading day the next trading day's from 18:00 or on a closed day.
TEST(TradingCalendar, HolidaysCloseTheExchangesAndTheEveningBeforeHoldsNoNight) {
    struct Case {
        int date;
        bool trades;
        int next;     // the trading day after
        bool night;   // for a trading day: its night session held on the evening before
        int evening;  // the trading day of 20:00 on the date
    };
    const Case cases[] = {
        {20261216, true, 20261217, true, 20261217},    // a plain Wednesday
        {20261218, true, 20261221, true, 20261221},    // a Friday: Monday's night on Friday evening
        {20261231, true, 20270104, true, 20270104},    // New Year's Eve: the next day is after the holiday
        {20270101, false, 20270104, false, 20270104},  // New Year's Day
        {20270104, true, 20270105, false, 20270105},   // no night on the 31st's evening
        {20270105, true, 20270106, true, 20270106},
        {20270204, true, 20270215, true, 20270215},    // the last day before the Spring Festival
        {20270208, false, 20270215, false, 20270215},  // the Spring Festival week
        {20270212, false, 20270215, false, 20270215},
        {20270215, true, 20270216, false, 20270216},   // the first day after it: no night before it
        {20261001, false, 20261008, false, 20261008},  // National Day
        {20261008, true, 20261009, false, 20261009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(marketgen::IsTradingDay(c.date), c.trades);
        EXPECT_EQ(marketgen::NextTradingDay(c.date), c.next);
        if (c.trades) {
            EXPECT_EQ(marketgen::NightSessionHeld(c.date), c.night);
        }
        EXPECT_EQ(marketgen::TradingDayOf(c.date, 20 * 3600), c.evening);
        EXPECT_EQ(marketgen::TradingDayOf(c.date, 10 * 3600), c.trades ? c.date : c.next);
        EXPECT_EQ(marketgen::PreviousTradingDay(c.next), c.trades ? c.date : marketgen::PreviousTradingDay(c.date));
    }
}

// A trading day whose evening before held no night: its history has no night bars and its walk and volume start
// at the first day session; a night the day before a plain weekday trades as usual.
TEST(TradingCalendar, ADayWithoutItsNightTradesNothingBeforeItsDaySessions) {
    const marketgen::SyntheticMarket market(5, 20270104);
    const marketgen::MarketDef* shfe = market.FindMarket(2100);
    ASSERT_NE(shfe, nullptr);
    const marketgen::InstrumentDef& cu = shfe->instruments.at(0);
    const marketgen::VarietyDef& variety = shfe->varieties[cu.variety];
    const int night = marketgen::TradingSecondsBefore(variety, 9 * 3600);
    ASSERT_GT(night, 0);
    for (const int date : {20270104, 20270105}) {
        SCOPED_TRACE(date);
        const bool held = date == 20270105;
        marketgen::DayPath path(variety, cu, date);
        const marketgen::DayVolumes volumes(2100, variety, cu, date);
        bool moved = false;
        for (int step = 0; step <= night; step += 60) moved |= path.At(step) != path.Level();
        EXPECT_EQ(moved, held);
        EXPECT_EQ(volumes.Before(night) > 0, held);
        EXPECT_GT(volumes.Before(marketgen::TradingSecondsADay(variety)), volumes.Before(night));
        // The day's whole walk is the path's, its close the next day's level.
        const marketgen::DayPath::Whole whole = marketgen::DayPath::WholeDay(variety, cu, date);
        EXPECT_EQ(whole.close, path.At(path.Steps()));
        EXPECT_EQ(whole.high, path.High());
        EXPECT_EQ(whole.low, path.Low());
        EXPECT_EQ(whole.close, marketgen::DayLevel(variety, cu, marketgen::NextTradingDay(date)));
    }
}

// The calendar the terminal is shipped and served is the one the simulator trades on, for every market it lists.
TEST(TradingCalendar, TheShippedHolidayFileIsTheSimulatorsCalendar) {
    std::ifstream in(vxtest::ProjectRoot() + "/dist/cfg/holiday.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string shipped = text.str();
    std::vector<std::string> folders;
    for (size_t at = shipped.find('['); at != std::string::npos; at = shipped.find('[', at + 1)) {
        const std::string folder = shipped.substr(at + 1, shipped.find('-', at) - at - 1);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    EXPECT_EQ(shipped, marketgen::HolidayIni(folders));
    const marketgen::SyntheticMarket market(5, 20261216);
    for (const auto& m : market.Markets())
        for (int year = marketgen::kFirstCalendarYear; year <= marketgen::kLastCalendarYear; ++year)
            EXPECT_NE(shipped.find("[" + m.folder + "-" + std::to_string(year) + "]"), std::string::npos)
                << m.folder << " " << year;
}

// An option's premium is its underlying's price and the time left by one model at a steady implied volatility: a
// call and a put of a strike keep their parity within a tick, and while the underlying stands where it closed the
// day before a premium moves by its time value's decay alone, never by percents.
TEST(SyntheticMarket, OptionPremiumsFollowTheirUnderlyingByOneModel) {
    const int date = 20261216;
    const marketgen::SyntheticMarket market(20260105, date);
    marketgen::QuoteBook books(market);
    int flat = 0;
    for (const uint16_t optionMarket : {2101, 2201, 2301}) {
        const marketgen::MarketDef* m = market.FindMarket(optionMarket);
        ASSERT_NE(m, nullptr);
        std::map<std::pair<std::string, int32_t>, std::pair<int, int>> pairs;  // by underlying and strike: call, put
        for (size_t i = 0; i < m->instruments.size(); ++i) {
            const marketgen::OptionTerms& terms = m->instruments[i].option;
            if (terms.underlying.empty()) continue;
            auto& pair = pairs[{terms.underlying, terms.strike}];
            (terms.call ? pair.first : pair.second) = int(i) + 1;
        }
        int parities = 0;
        for (const auto& [key, pair] : pairs) {
            if (!pair.first || !pair.second) continue;
            const marketgen::InstrumentDef& call = m->instruments[size_t(pair.first - 1)];
            const marketgen::VarietyDef& ov = m->varieties[call.variety];
            const marketgen::MarketDef* um = market.FindMarket(call.option.underlyingMarket);
            const marketgen::InstrumentDef* under = market.FindInstrument(um->id, key.first);
            ASSERT_NE(under, nullptr) << key.first;
            const int ui = int(under - um->instruments.data());
            const marketgen::VarietyDef& uv = um->varieties[under->variety];
            int daysLeft = 0;
            for (int d = date; d <= marketgen::OptionExpiryDate(ov, call); d = marketgen::NextTradingDay(d)) ++daysLeft;
            const bool longDated = daysLeft >= 15;
            const int steps = marketgen::TradingSecondsADay(ov);
            for (int step = 1; step <= steps; step += 37) {
                const marketgen::Book c = books.AtStep(m->id, pair.first - 1, date, step);
                const marketgen::Book p = books.AtStep(m->id, pair.second - 1, date, step);
                const marketgen::Book u = books.AtStep(um->id, ui, date, step);
                const std::string what = call.code + " at step " + std::to_string(step);
                if (step % 3700 == 1 && c.last > 2 * ov.tick && p.last > 2 * ov.tick) {
                    const double forward = double(u.last) * ov.priceScale / uv.priceScale;
                    EXPECT_NEAR(double(c.last - p.last), forward - key.second, ov.tick + 1e-9) << what << ": parity";
                    ++parities;
                }
                if (!longDated || u.last != u.prevClose) continue;
                for (const marketgen::Book* b : {&c, &p}) {
                    if (b->prevClose < 20 * ov.tick) continue;
                    EXPECT_LT(std::abs(b->last - b->prevClose), b->prevClose * 0.05)
                        << what << ": the underlying flat at " << u.last << ", the premium from " << b->prevClose
                        << " to " << b->last;
                    ++flat;
                }
            }
        }
        EXPECT_GT(parities, 20) << optionMarket;
    }
    EXPECT_GT(flat, 50) << "moments of a flat underlying were seen";
}

// A futures product's main month trades most and holds the most open interest; its far months trade a small part
// of it.
TEST(SyntheticMarket, TheMainMonthTradesMostAndFarMonthsLittle) {
    const int date = 20261216;
    const marketgen::SyntheticMarket market(20260105, date);
    marketgen::QuoteBook books(market);
    int products = 0;
    for (const auto& m : market.Markets()) {
        if (m.kind != marketgen::MarketKind::DomesticFutures) continue;
        std::map<int, std::vector<std::pair<double, uint32_t>>> months;  // by variety: volume and interest
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            const marketgen::VarietyDef& variety = m.varieties[m.instruments[i].variety];
            if (variety.kind != marketgen::kVarietyFutures) continue;
            const marketgen::Book close = books.AtStep(m.id, int(i), date, marketgen::TradingSecondsADay(variety));
            months[m.instruments[i].variety].push_back({close.volume, close.prevOpenInterest});
        }
        for (const auto& [variety, list] : months) {
            const std::string what = m.varieties[size_t(variety)].code;
            ASSERT_GE(list.size(), 4u) << what;
            const auto most = std::max_element(list.begin(), list.end());
            const auto held = std::max_element(list.begin(), list.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            EXPECT_EQ(most, held) << what << ": the month that holds most trades most";
            EXPECT_LT(list.back().first * 4, most->first) << what << ": the farthest month trades little";
            ++products;
        }
    }
    EXPECT_GT(products, 5);
}
