// The synthetic market the simulator serves: the same seed gives the same market and the same prices, and its
// option markets list calls and puts over strike ladders in each exchange's code form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/synthetic_market.h"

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
    };
    const Case cases[] = {
        {2101, 2100, Form::Dashed, marketgen::kVarietyFuturesOption, "cu2601"},
        {2201, 2200, Form::SideInfix, marketgen::kVarietyFuturesOption, "m2602"},
        {2001, 2000, Form::SideFirst, marketgen::kVarietyFuturesOption, "SR2601"},
        {2301, 1000, Form::Index, marketgen::kVarietyIndexOption, "000300"},
        {1002, 1000, Form::Numbered, marketgen::kVarietyStockOption, "510300"},
        {1003, 1001, Form::Numbered, marketgen::kVarietyStockOption, "159919"},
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
        EXPECT_TRUE(ladders.count({c.someUnderlying, 202601}) || ladders.count({c.someUnderlying, 202602}));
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
        EXPECT_EQ(months, (std::set<int>{202601, 202602}));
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
    // January 2026: third Friday the 16th, fourth Wednesday the 28th; December 2025 ends on a Wednesday, its fifth
    // weekday from the end is the 25th.
    for (const Case& c : {Case{2301, 202601, 20260116}, Case{2301, 202602, 20260220}, Case{1002, 202601, 20260128},
                          Case{2101, 202601, 20251225}, Case{2101, 202602, 20260126}}) {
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

// A day of the quote book, 09:00 to 15:00, moves as an exchange's day does: a contract's range from high to low
// stays within about 1-3 % of its open (the limit band only on rare days), an option premium's within a few times
// that, and no contract runs far in its first hour.
TEST(SyntheticMarket, ADayOfQuotesKeepsAnExchangesTypicalRange) {
    marketgen::SyntheticMarket market(20260105, 20261216);
    marketgen::QuoteBook books(market);
    std::vector<double> contracts, options;
    int limited = 0;
    double worstFirstHour = 0;
    for (const auto& m : market.Markets()) {
        if (m.kind == marketgen::MarketKind::DomesticStock) continue;
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            const uint8_t kind = m.varieties[m.instruments[i].variety].kind;
            const bool option = kind == marketgen::kVarietyFuturesOption || kind == marketgen::kVarietyIndexOption;
            const marketgen::Book open = books.At(m.id, int(i), 9 * 3600);
            if (open.last <= 0) continue;
            int32_t high = open.last, low = open.last;
            for (int second = 9 * 3600; second <= 15 * 3600; ++second) {
                const marketgen::Book b = books.At(m.id, int(i), second);
                high = std::max(high, b.last);
                low = std::min(low, b.last);
                limited += b.last >= b.upper || b.last <= b.lower ? 1 : 0;
                if (second == 10 * 3600 && !option)
                    worstFirstHour = std::max(worstFirstHour, double(high - low) / open.last);
            }
            (option ? options : contracts).push_back(double(high - low) / open.last);
        }
    }
    ASSERT_GT(contracts.size(), 20u);
    ASSERT_GT(options.size(), 20u);
    std::sort(contracts.begin(), contracts.end());
    std::sort(options.begin(), options.end());
    const double median = contracts[contracts.size() / 2];
    EXPECT_GT(median, 0.005);
    EXPECT_LT(median, 0.03);
    EXPECT_LT(contracts[contracts.size() * 9 / 10], 0.04) << "nine in ten days within 4 %";
    EXPECT_LT(worstFirstHour, 0.05);
    EXPECT_LT(options[options.size() / 2], 0.20);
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
         }) {
        const marketgen::VarietyDef* v = variety(c.marketId, c.code);
        ASSERT_NE(v, nullptr) << c.kind;
        EXPECT_EQ(v->contractUnit, c.unit) << c.kind;
        EXPECT_NEAR(marketgen::TurnoverOf(*v, c.volume, c.price), c.amount, 0.01) << c.kind;
        EXPECT_EQ(marketgen::AveragePriceOf(*v, c.volume, c.amount), c.price) << c.kind;
    }
}
