// Instrument lookup by code and the mapping of trading-system codes to quote instruments.
#include "marketdata/instrument_lookup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "core/config_manager.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Sets only what tells the markets apart and leaves the rest, varieties included, at the setup's
// defaults.
MarketSetup Market(int16_t id, uint8_t kind, const std::string& folder) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    return m;
}

// Builds a market's trading-code file: one 21-byte field for each code, filled up with zeros and
// without separators. A longer code is cut to 21 bytes and then has no closing zero.
std::string ExtraCodes(const std::vector<std::string>& codes) {
    std::string bytes;
    for (const std::string& c : codes) {
        std::string field(21, '\0');
        memcpy(&field[0], c.data(), c.size() < 21 ? c.size() : 21);
        bytes += field;
    }
    return bytes;
}

// Positions: 0 sse (stocks, no extra codes), 1 szse, 2 shfe (2000), 3 zce (2200), 4 dce (2100), 5 ine (2001).
// ConfigureMgr keeps the code-mapping values and the quote-code list for the run, so every test writes the same
// Trading.ini.
class Lookup : public ::testing::Test {
  protected:
    // All files are written before Init, which loads them. The order of the list fixes the market
    // positions the tests use, which differ from the market ids that the settings use.
    Lookup()
        : tree({Market(1000, 0, "sse"), Market(1001, 0, "szse"), Market(2000, 1, "shfe"), Market(2200, 1, "zce"),
                Market(2100, 1, "dce"), Market(2001, 1, "ine")}) {
        tree.Tree().WriteFile("vexa/cfg/Trading.ini",
                              "[MarketCodeMapRule]\n2001=2\n[Option]\nContractMapByVXCode=2100\n"
                              "[CodeMapping]\nMYSR=SR709\n");
        // "ab1" and "AB1" differ in case only, and 000001 and AB1 stand in both stock markets, so
        // a lookup that ignores order or market finds the wrong entry.
        tree.NameTable("sse", {{"000001", "上证指数"}, {"600000", "浦发银行"}, {"ab1", "甲"}, {"AB1", "乙"}});
        tree.NameTable("szse", {{"399001", "深证成指"}, {"000001", "平安银行"}, {"AB1", "丙"}});
        // Four markets share one list of quote codes, and three of them share the trading codes
        // too, so different answers there come from each market's rules.
        std::vector<InstrumentSetup> futures = {{"SR1707", "白糖1707"}, {"SR1709", "白糖1709"}, {"cu2405", "铜"}};
        for (const char* folder : {"shfe", "zce", "dce", "ine"}) tree.NameTable(folder, futures);
        for (const char* folder : {"shfe", "zce", "ine"}) Extra(folder, {"SR1707", "SR709", "CU-2405"});
        // These trading codes resemble no quote code, so when a quote code maps in this market it
        // can only be through ContractMapByVXCode.
        Extra("dce", {"X1", "X2", "X3"});
        EXPECT_TRUE(tree.Init());
    }
    // The fields carry no quote code: the i-th one belongs to the i-th instrument of the name
    // table, so both lists must be kept in the same order.
    void Extra(const std::string& folder, const std::vector<std::string>& codes) {
        tree.Tree().WriteFile("vexa/data/" + folder + "/nametble.vx", ExtraCodes(codes));
    }
    // Turns a missing instrument into -1, so that one table can list hits and misses alike.
    static int Position(const NAMEITEM* item) { return item ? item->ownIndex : -1; }
    MarketTree tree;
};

// Besides case and order, the table covers an empty code, a code of another market, and market
// positions just outside the valid range of 0 to 5, which must give null.
TEST_F(Lookup, CodeFindsTheFirstEntryOfItsMarketIgnoringCase) {
    struct Case {
        const char* code;
        int market, position;
    };
    for (auto c : std::vector<Case>{{"600000", 0, 1},
                                    {"AB1", 0, 2},  // "ab1" stands first
                                    {"Ab1", 0, 2},
                                    {"000001", 1, 1},
                                    {"SR1709", 3, 1},
                                    {"sr1709", 3, 1},
                                    {"600000", 1, -1},
                                    {"", 0, -1},
                                    {"600000", 6, -1},
                                    {"600000", -1, -1}}) {
        NAMEITEM* item = FindInstrument(c.code, c.market);
        EXPECT_EQ(Position(item), c.position) << c.code << " in " << c.market;
        // The entry itself must name the market it was found in, as callers get no other hint from
        // this function.
        if (item) {
            EXPECT_EQ(+item->market, c.market);
        }
    }
    EXPECT_EQ(FindInstrument(nullptr, 0), nullptr);
    EXPECT_EQ(GetMarket(0)->FindCodeIndex("600000"), 1);
    EXPECT_EQ(GetMarket(0)->FindCodeIndex("999999"), -1);
}

// After the first reload 000001 has moved from position 0 to 3 while the count is still four. An
// index rebuilt only when the count changes would return the old position.
TEST_F(Lookup, ReloadedNameTableIsFoundAtItsNewPositions) {
    // Same count, new order: the index must follow the table, not its size.
    tree.NameTable("sse", {{"AB1", "乙"}, {"ab1", "甲"}, {"600000", "浦发银行"}, {"000001", "上证指数"}});
    GetMarket(0)->LoadNameTable();
    EXPECT_EQ(Position(FindInstrument("000001", 0)), 3);
    EXPECT_EQ(Position(FindInstrument("ab1", 0)), 0);
    // Now the table shrinks to one entry: old codes must vanish, not point past the end.
    tree.NameTable("sse", {{"000002", "A股指数"}});
    GetMarket(0)->LoadNameTable();
    EXPECT_EQ(FindInstrument("000001", 0), nullptr);
    EXPECT_EQ(Position(FindInstrument("000002", 0)), 0);
}

// In these functions the market goes in as the place to start and comes out as the place of the
// hit. A miss leaves it as it was.
TEST_F(Lookup, SearchAcrossMarketsReportsTheMarketOfTheHit) {
    int market = 1;
    EXPECT_EQ(Position(FindInstrumentFrom("AB1", market)), 2);
    EXPECT_EQ(market, 1);
    // FindInstrumentFrom only goes forward: markets 0 and 1 both have AB1, but a search from 2
    // does not turn back to them.
    market = 2;
    EXPECT_EQ(FindInstrumentFrom("AB1", market), nullptr);
    EXPECT_EQ(market, 2);
    market = 0;
    EXPECT_EQ(Position(FindInstrumentFrom("399001", market)), 0);
    EXPECT_EQ(market, 1);

    // The last argument decides whether other markets may be searched. Without it, 399001 is not
    // found from market 0; with it, the hit in market 1 sets both the market and the pointer.
    STKPTR p(0, 0, 0);
    market = 0;
    EXPECT_FALSE(FindStkPtrByCode("399001", market, p, false));
    EXPECT_EQ(market, 0);
    EXPECT_TRUE(FindStkPtrByCode("399001", market, p, true));
    EXPECT_EQ(market, 1);
    EXPECT_EQ(p.ToInt(), STKPTR(1, 0, 0).ToInt());
    market = 4;
    EXPECT_TRUE(FindStkPtrByCode("SR1709", market, p, true));  // its own market first
    EXPECT_EQ(market, 4);
    EXPECT_EQ(p.ToInt(), STKPTR(4, 0, 1).ToInt());
    // There is no market 6, and a wider search does not make up for a bad start: SR1709 exists in
    // four markets and is still not found.
    market = 6;
    EXPECT_FALSE(FindStkPtrByCode("SR1709", market, p, true));
    market = 0;
    EXPECT_FALSE(FindStkPtrByCode(nullptr, market, p, true));

    // From market 2 this search reaches back to market 0, which FindInstrumentFrom would not do.
    // With false it stays in market 2 and finds nothing.
    market = 2;
    NAMEITEM* item = FindInstrumentPreferMarket("600000", market, true);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->code, "600000");
    EXPECT_EQ(market, 0);
    market = 2;
    EXPECT_EQ(FindInstrumentPreferMarket("600000", market, false), nullptr);
}

// The extra code is found by position alone: instrument 1 of market 3 gets the second field of the
// file, SR709. A position past the table, a stock market and an unknown market give null.
TEST_F(Lookup, ExtraCodesBelongToFuturesMarketsOnly) {
    EXPECT_STREQ(GetExtCode(STKPTR(3, 0, 1)), "SR709");
    EXPECT_STREQ(GetExtCode(STKPTR(4, 0, 2)), "X3");
    EXPECT_EQ(GetExtCode(STKPTR(3, 0, 3)), nullptr);  // past the instrument count
    EXPECT_EQ(GetExtCode(STKPTR(0, 0, 0)), nullptr);  // a stock market has none
    EXPECT_EQ(GetExtCode(STKPTR(9, 0, 0)), nullptr);
}

// The same code gives different answers because each market has its own rule list. SR707 matches
// the trading code SR1707 in market 3, where rule 1 drops the 1, but not in market 2, where only
// whole codes count.
TEST_F(Lookup, TradingCodesMapUnderEachMarketsRules) {
    struct Case {
        const char* tradeCode;
        int market;
        int position;
    };
    for (auto c : std::vector<Case>{{"SR707", 3, 0},  // 2200 defaults to "0,1": the decade digit dropped
                                    {"sr707", 3, 0},
                                    {"SR709", 3, 1},   // and exact matches
                                    {"SR707", 2, -1},  // 2000 defaults to "0"
                                    {"SR709", 2, 1},
                                    {"SR1707", 2, 0},
                                    {"CU-2405", 2, 2},
                                    {"MYSR", 2, 1},     // [CodeMapping] MYSR=SR709
                                    {"cu2405", 4, 2},   // 2100 is listed in ContractMapByVXCode: quote codes match too
                                    {"cu2405", 2, -1},  // 2000 is not
                                    {"X2", 4, 1},
                                    {"SR07", 5, 0},     // 2001 is configured to "2": the month alone
                                    {"SR1707", 5, -1},  // and not to "0"
                                    {"600000", 0, -1},  // no extra codes, no mapping
                                    {"", 3, -1},
                                    {"SR707", 6, -1}}) {
        EXPECT_EQ(Position(MapTradeCode(c.tradeCode, c.market)), c.position) << c.tradeCode << " in " << c.market;
    }
    EXPECT_EQ(MapTradeCode(nullptr, 3), nullptr);

    // Markets 0 to 2 have no match for SR707 under their rules, so the first hit comes from market
    // 3.
    NAMEITEM* item = MapTradeCodeAnyMarket("SR707");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(+item->market, 3);
    EXPECT_EQ(MapTradeCodeAnyMarket(""), nullptr);
    EXPECT_EQ(MapTradeCodeAnyMarket(nullptr), nullptr);
}

// The mapping as a scan of the market in name-table order under the rules read at the call: what the trading-code
// index must answer for every code.
int ScannedTradeCode(int market, const std::string& code) {
    TMarketData* m = GetMarket(market);
    ConfigureMgr* config = ConfigureMgr::Instance();
    // Read anew at each call, so the scan follows a Trading.ini changed between calls. The
    // fallback applies when the market has no line of its own: "0,1" for 2200 and "0" for the
    // others.
    std::vector<int32_t> rules = config->GetIntList(CFG_TRADING, "MarketCodeMapRule", std::to_string(m->marketId),
                                                    m->marketId == 2200 ? "0,1" : "0", ",");
    bool byQuoteCode = config->IntListContains(CFG_TRADING, "Option", "ContractMapByVXCode", "", m->marketId, ",");
    for (int i = 0; i < m->instrumentCount; ++i) {
        // Both codes of a row are tried under all rules before the next row, so the earliest row
        // wins even if a later one matches more exactly. [CodeMapping] is not applied here, so a
        // mapped code such as MYSR must not be among the queries.
        if (MatchCodeRules(m->extraCodes[i], code.c_str(), rules)) return i;
        if (byQuoteCode && MatchCodeRules(m->nameTable[i].code, code.c_str(), rules)) return i;
    }
    return -1;
}

// Compares MapTradeCode with the plain scan for every query, under seven rule lists and in two
// markets. The expected positions are never written out, so a new row or query needs no answer
// worked out by hand.
TEST_F(Lookup, TheTradingCodeIndexFindsWhatAScanInNameTableOrderFinds) {
    // Quote and trading codes side by side where a later entry matches more exactly than an earlier one, codes
    // differ in case only, a GBK character's trail byte looks like a letter, and codes are too short for a year-month.
    const std::vector<std::pair<std::string, std::string>> rows = {{"SR1707", "SR707"},
                                                                   {"sr2707", "SR1707"},
                                                                   {"SR707", "sr07"},
                                                                   {"AP1710", ""},
                                                                   {"ap710", "AP710"},
                                                                   {"\xD6\xD0"
                                                                    "1707",
                                                                    "\xD6\xD0"
                                                                    "707"},
                                                                   {"\x81"
                                                                    "a1707",
                                                                    "\x81"
                                                                    "a707"},
                                                                   {"IF2406", "IFX406"},
                                                                   {"cu2405", "CU-2405"},
                                                                   {"T2406", "T406"},
                                                                   {"TF06", "1707"},
                                                                   {"X", "707"},
                                                                   {"ab", "AB"},
                                                                   {"SR1707", "SR07"},
                                                                   {"zz99", "ZZ1999"}};
    // The pairs are split into two lists in the same order, because a trading code finds its
    // instrument by position.
    std::vector<InstrumentSetup> quotes;
    std::vector<std::string> trading;
    for (const auto& [quote, trade] : rows) {
        quotes.push_back({quote, "合约"});
        trading.push_back(trade);
    }
    // These are near misses and shortened forms that the rows do not contain themselves, such as a
    // month alone, a code without letters, or a digit too many. The codes of the rows are added
    // below.
    std::vector<std::string> queries = {"SR2707",
                                        "SR0707",
                                        "Sr707",
                                        "SR07",
                                        "707",
                                        "07",
                                        "1707",
                                        "\xD6\xD0"
                                        "07",
                                        "\x81"
                                        "A707",
                                        "\x81"
                                        "a07",
                                        "IF406",
                                        "IFX2406",
                                        "cu24005",
                                        "ZZ199",
                                        "zz9",
                                        "ZZ99",
                                        "A",
                                        "ab",
                                        "X",
                                        "CU-405",
                                        "T06"};
    for (const auto& [quote, trade] : rows)
        for (const std::string& code : {quote, trade}) {
            // One row has no trading code; an empty query is left out here, as the fixture's
            // mapping table checks it already.
            if (code.empty()) continue;
            queries.push_back(code);
            std::string lower = code, upper = code;
            // Works byte by byte, so a GBK trail byte is changed too: 0x81 'a' becomes 0x81 'A', a
            // different character. Such queries are wanted, and the scan decides what they match.
            // The cast is needed because tolower is not defined for negative char values.
            for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
            for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
            queries.push_back(lower);
            queries.push_back(upper);
        }
    // Markets 3 (2200) and 4 (2100, which also matches quote codes) under each rule list.
    for (const char* rules : {"0", "1", "2", "0,1", "2,1,0", "7", ""}) {
        // Only the lines for 2200 and 2100 vary. The [Option] and [CodeMapping] parts repeat the
        // fixture's text because their values are kept for the whole run. Rule 7 and the empty
        // list are there as lists with no usable rule.
        tree.Tree().WriteFile("vexa/cfg/Trading.ini", std::string("[MarketCodeMapRule]\n2001=2\n2200=") + rules +
                                                          "\n2100=" + rules +
                                                          "\n[Option]\nContractMapByVXCode=2100\n"
                                                          "[CodeMapping]\nMYSR=SR709\n");
        for (const char* folder : {"zce", "dce"}) {
            tree.NameTable(folder, quotes);
            Extra(folder, trading);
        }
        for (int market : {3, 4}) {
            // Brings in the tables just written; until then the market still has the rows of the
            // pass before.
            GetMarket(market)->LoadNameTable();
            // Scan and index read the same table, so they would also agree on one that failed to
            // load. The count makes sure that the rows are really there.
            ASSERT_EQ(GetMarket(market)->instrumentCount, rows.size());
            for (const std::string& q : queries)
                EXPECT_EQ(Position(MapTradeCode(q.c_str(), market)), ScannedTradeCode(market, q))
                    << q << " in " << market << " under \"" << rules << "\"";
        }
    }
}

// The first lookup matters: it gives the market a chance to build its index before the table
// changes, so an index that is kept too long shows up as position 1 instead of 0.
TEST_F(Lookup, ChangedTradingCodesAreMappedAfresh) {
    EXPECT_EQ(Position(MapTradeCode("SR709", 3)), 1);
    // A renewed table puts another instrument first under the same trading code.
    Extra("zce", {"SR709", "SR1709", "CU-2405"});
    // Row 1 now holds SR1709, which rule 1 would also match with SR709, yet row 0 comes first.
    GetMarket(3)->LoadNameTable();
    EXPECT_EQ(Position(MapTradeCode("SR709", 3)), 0);
    // Trading codes written in place count once their writer says so.
    strcpy(GetMarket(3)->extraCodes[2], "NEW1");
    // A write into the table goes past LoadNameTable, so the index learns of it only through this
    // call. Afterwards the new code must be found, in either case, and the overwritten CU-2405
    // must be gone.
    GetMarket(3)->TradeCodesChanged();
    EXPECT_EQ(Position(MapTradeCode("new1", 3)), 2);
    EXPECT_EQ(MapTradeCode("CU-2405", 3), nullptr);
}

// Asks for the code once before the user's file exists, so a remembered miss would make the later
// lookup fail.
TEST_F(Lookup, AUsersOwnCodeMappingAppliesOnceTheirCopyIsInUse) {
    EXPECT_EQ(MapTradeCode("MINE", 2), nullptr);
    tree.Tree().WriteFile("VexaUser/mine/Trading.ini", "[CodeMapping]\nMINE=SR1707\n");
    // Must stay alive for the checks below, as the user's folder is in use only while this object
    // exists.
    nettest::ScopedUserPath user(tree.Tree().Root() + "/VexaUser/mine");
    // MINE becomes SR1707, which market 2 then finds as a whole code in row 0. The user's file
    // adds to the shipped mapping and does not replace it.
    EXPECT_EQ(Position(MapTradeCode("MINE", 2)), 0);
    EXPECT_EQ(Position(MapTradeCode("MYSR", 2)), 1);  // the shipped mapping still holds
}

// Rule 0 wants the whole code, ignoring case. Rule 1 drops the first of the four year-month
// characters, so SR1707 meets SR707. Rule 2 keeps only the last two, SR07. One matching rule is
// enough; unknown numbers such as 3, 5 or -1 match nothing and do not stop the rules after them,
// and an empty list matches nothing.
TEST(CodeRules, EachRuleMatchesItsOwnShapeOnly) {
    struct Case {
        const char* candidate;
        const char* code;
        std::vector<int32_t> rules;
        bool match;
    };
    for (auto c : std::vector<Case>{{"SR1707", "sr1707", {0}, true},
                                    {"SR1707", "SR707", {0}, false},
                                    {"SR1707", "SR707", {1}, true},
                                    {"SR707", "SR1707", {1}, true},  // either side may be the longer
                                    {"SR1707", "SR07", {1}, false},
                                    {"SR1707", "SR07", {2}, true},
                                    {"SRX707", "SR707", {1}, true},  // the dropped character need not be a digit
                                    {"SR1708", "SR707", {1}, false},
                                    {"SR1707", "SR707", {0, 5, 1}, true},
                                    {"SR1707", "SR707", {3, -1}, false},
                                    {"1707", "707", {1}, true},
                                    {"707", "07", {1}, false},  // no four-character year-month to drop from
                                    {"SR1707", "SR707", {}, false}})
        EXPECT_EQ(MatchCodeRules(c.candidate, c.code, c.rules), c.match) << c.candidate << " " << c.code;
    // A missing candidate is no match, whatever the rules.
    EXPECT_FALSE(MatchCodeRules(nullptr, "A", {0}));
}

// The code alone is not enough: 000001 is an index in market 0 but a stock in market 1. A market
// that does not exist and a null code give false.
TEST_F(Lookup, MajorIndexesAreKnownInTheirOwnExchangeOnly) {
    EXPECT_TRUE(IsMajorStockIndex(0, "000001"));
    EXPECT_FALSE(IsMajorStockIndex(1, "000001"));
    EXPECT_TRUE(IsMajorStockIndex(1, "399001"));
    EXPECT_FALSE(IsMajorStockIndex(0, "399001"));
    EXPECT_FALSE(IsMajorStockIndex(0, "600000"));
    EXPECT_FALSE(IsMajorStockIndex(7, "000001"));
    EXPECT_FALSE(IsMajorStockIndex(0, nullptr));
}

}  // namespace
