// The market object: its arrays, the name table and quote snapshots, the new-day reset and the base prices.
#include "marketdata/market_data.h"

#include <gtest/gtest.h>

#include "core/calc_center.h"
#include "core/common_calculator.h"
#include "marketdata/base_price.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Without varieties the default ones of MarketSetup stay in place. The capacity of 8 is larger
// than the number of instruments in these tests, which makes visible whether an array or file is
// sized by capacity or by count.
MarketSetup MakeSetup(int16_t id, uint8_t kind, const std::string& folder, std::vector<VarietySetup> varieties = {}) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 8;
    if (!varieties.empty()) m.varieties = varieties;
    return m;
}

// Gives the records' raw memory, which is the layout of real.vx, so a test can both write a
// snapshot and compare one byte by byte.
std::string QuoteBytes(const std::vector<QuoteRecord>& quotes) {
    return std::string(reinterpret_cast<const char*>(quotes.data()), quotes.size() * sizeof(QuoteRecord));
}

TEST(MarketObject, AllocationFailureGivesAnEmptyUsableMarket) {
    MarketTree tree({MakeSetup(2000, 0, "a"), MakeSetup(2001, 0, "b")});
    tree.NameTable("a", {{"X1", "n"}, {"X2", "n"}});
    tree.NameTable("b", {{"Y1", "n"}});
    ScriptedClient::Log log;
    auto* client = new ScriptedClient(&log);
    client->onHeads = [] { GetMarket(1)->nameTableRefresh = 0; };  // b's local table is current
    SetInfoClient(client);
    // Market a allocates its name table, then its quotes: the quotes fail.
    ScopedFault fault(VxFault::Allocation, 2);
    ASSERT_TRUE(tree.Init());
    // Market b needs no table because its refresh flag was cleared, so an empty log shows that the
    // failed market a sends no request either.
    EXPECT_TRUE(log.nameTables.empty());
    TMarketData* a = GetMarket(0);
    EXPECT_EQ(a->errorCode, kMarketAllocationFailed);
    EXPECT_EQ(a->instrumentCount, 0);
    // The name table had been allocated before the quotes failed, yet it is given up too: a market
    // has its arrays together or counts as empty. The calls that follow have to cope with the
    // missing arrays and return null, -1 or 0.
    EXPECT_EQ(a->nameTable, nullptr);
    EXPECT_EQ(GetNameItem(STKPTR(0, 0, 0)), nullptr);
    EXPECT_EQ(a->FindCodeIndex("X1"), -1);
    a->ResetForNewDay(true);
    EXPECT_EQ(CommonCalculator().GetLastPrice(STKPTR(0, 0, 0)), 0);
    // The fault hits one allocation, so market b, built after a, must come up complete with its
    // one instrument.
    EXPECT_EQ(GetMarket(1)->errorCode, 0);
    EXPECT_EQ(GetMarket(1)->instrumentCount, 1);
}

TEST(MarketObject, NameTableEntriesAreTrimmedTerminatedAndBoundedByCapacity) {
    MarketSetup setup = MakeSetup(2000, 1, "fut");
    setup.capacity = 3;
    MarketTree tree({setup});
    // Four whole entries are written for a capacity of 3, so the last has to be dropped, as does
    // the incomplete tail appended further down. The padding spaces test trimming, and variety 200
    // lies outside the market's list.
    std::string bytes =
        NameTableBytes({{"IF2403   ", "沪深   "}, {"IF2406", "x", 200}, {"IF2409", "y"}, {"IF2412", "z"}});
    memset(&bytes[sizeof(NAMEITEM) + 23], 'N', 21);  // an unterminated name
    bytes += "partial";
    tree.DataFile("fut/nametbl.vx", bytes);
    // The codes are fixed fields of 21 bytes without a separator. All but the first are filled to
    // the end with no zero byte, so the loader has to set the terminator itself, which leaves 20
    // characters.
    std::string extra(3 * 21, 'T');
    memcpy(&extra[0], "if2403\0", 7);
    tree.DataFile("fut/nametble.vx", extra);
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    ASSERT_EQ(m->instrumentCount, 3);
    EXPECT_STREQ(m->nameTable[0].code, "IF2403");
    EXPECT_STREQ(m->nameTable[0].name, "沪深");
    EXPECT_EQ(strlen(m->nameTable[1].name), 20u);
    EXPECT_STREQ(m->nameTable[1].code, "IF2406");
    // The unary plus hands EXPECT_EQ a promoted copy of the value instead of a reference to the
    // record's field.
    EXPECT_EQ(+m->nameTable[1].variety, 0);  // a variety the market does not define
    EXPECT_EQ(+STKPTR(0, 0, 1).variety, 0);
    EXPECT_EQ(+m->nameTable[2].ownIndex, 2);
    EXPECT_EQ(+m->nameTable[2].market, 0);
    ASSERT_NE(m->extraCodes, nullptr);
    EXPECT_STREQ(m->extraCodes[0], "if2403");
    EXPECT_EQ(strlen(m->extraCodes[1]), 20u);
    // The search ignores case: the entry was stored as IF2409, and its extra code is just a row of
    // T, so the match comes from the name table.
    EXPECT_EQ(m->FindCodeIndex("if2409"), 2);
    EXPECT_EQ(m->nameTableRefresh, 0);
}

TEST(MarketObject, OfflineStartReadsWholeQuoteRecordsOnly) {
    MarketTree tree({MakeSetup(2000, 0, "a"), MakeSetup(2001, 0, "b"), MakeSetup(1000, 0, "sh")});
    for (const char* f : {"a", "b", "sh"}) tree.NameTable(f, {{"C1", "n"}, {"C2", "n"}});
    std::vector<QuoteRecord> quotes(3);
    memset(quotes.data(), 0, quotes.size() * sizeof(QuoteRecord));
    for (int i = 0; i < 3; ++i) quotes[i].last = 100 + i;
    tree.DataFile("a/real.vx", QuoteBytes(quotes));  // one more record than instruments
    // One extra byte makes the size no multiple of the record size. The file is then ignored as a
    // whole, although its first records are complete, and the quotes stay zero.
    tree.DataFile("b/real.vx", QuoteBytes(quotes) + "x");
    std::vector<FinanceRecord> finance(2);
    finance[1].earningsPerShare = 1.5f;
    tree.DataFile("sh/Finance.vx", std::string(reinterpret_cast<const char*>(finance.data()), 72));
    ASSERT_TRUE(tree.Init());
    EXPECT_EQ(+GetMarket(0)->quotes[1].last, 101);
    EXPECT_EQ(+GetMarket(0)->quotes[2].last, 0);  // beyond the instruments
    EXPECT_EQ(+GetMarket(1)->quotes[0].last, 0);  // not whole records
    ASSERT_NE(GetMarket(2)->finance, nullptr);
    EXPECT_EQ(GetMarket(0)->finance, nullptr);
    EXPECT_FLOAT_EQ(+GetMarket(2)->finance[1].earningsPerShare, 1.5f);

    // Closing the table writes back what the instruments hold.
    GetMarket(1)->quotes[1].last = 777;
    // The old file held three records and a stray byte; the one written at closing holds exactly
    // one record for each of the two instruments, which is why the size is compared as well as the
    // content.
    DestroyMarkets();
    std::string written = tree.ReadData("b/real.vx");
    ASSERT_EQ(written.size(), 2 * sizeof(QuoteRecord));
    QuoteRecord second;
    // The bytes are copied into a real record because a position inside a string's buffer isn't
    // guaranteed to be aligned for QuoteRecord.
    memcpy(&second, written.data() + sizeof(QuoteRecord), sizeof second);
    EXPECT_EQ(+second.last, 777);
    EXPECT_EQ(tree.ReadData("sh/Finance.vx").size(), 72u);
}

TEST(MarketObject, AFailedQuoteWriteLeavesTheOldSnapshot) {
    MarketTree tree({MakeSetup(2000, 0, "a")});
    tree.NameTable("a", {{"C1", "n"}});
    std::vector<QuoteRecord> quotes(1);
    memset(quotes.data(), 0, sizeof(QuoteRecord));
    quotes[0].last = 4321;
    tree.DataFile("a/real.vx", QuoteBytes(quotes));
    ASSERT_TRUE(tree.Init());
    GetMarket(0)->quotes[0].last = 1;
    {
        // The inner scope limits the fault to the write made at closing. New quotes go to
        // real.vx.tmp first, so a failed write must leave the old real.vx byte for byte and remove
        // the temporary file.
        ScopedFault fault(VxFault::FileWrite, 1);
        DestroyMarkets();
    }
    EXPECT_EQ(tree.ReadData("a/real.vx"), QuoteBytes(quotes));
    EXPECT_FALSE(tree.DataExists("a/real.vx.tmp"));
}

TEST(MarketObject, NewDayZeroesQuotesButKeepsOpenInterestOfFuturesAndSpot) {
    MarketTree tree({MakeSetup(2000, 1, "fut"), MakeSetup(2001, 5, "spot"), MakeSetup(2002, 0, "stk")});
    for (const char* f : {"fut", "spot", "stk"}) tree.NameTable(f, {{"C1", "n"}, {"C2", "n"}});
    ASSERT_TRUE(tree.Init());
    // These files are created after Init because Init itself clears the tick folder.
    tree.DataFile("fut/tick/C1.tk1", "t");
    tree.DataFile("fut/trend/C1.tr4", "t");
    for (int i = 0; i < 3; ++i) {
        TMarketData* m = GetMarket(i);
        m->quotes[1].openInterest = 5000;
        m->quotes[1].prevOpenInterest = 4000;
        m->quotes[1].last = 3500;
        m->quotes[1].bid[0] = {3499, 3};
        m->recentTrades[1].price[0] = 3500;
        m->ResetForNewDay(false);
        // The first two markets, of kinds 1 and 5, carry their open interest into the new day,
        // while kind 0 starts from zero. The previous open interest is cleared in all three.
        EXPECT_EQ(+m->quotes[1].openInterest, i < 2 ? 5000u : 0u) << i;
        EXPECT_EQ(+m->quotes[1].prevOpenInterest, 0u);
        EXPECT_EQ(+m->quotes[1].last, 0);
        EXPECT_EQ(+m->quotes[1].bid[0].price, 0);
        EXPECT_EQ(+m->recentTrades[1].price[0], 0);
    }
    // The reset writes the snapshot for the full capacity of 8, not for the two instruments as
    // closing does.
    EXPECT_EQ(tree.ReadData("fut/real.vx").size(), 8 * sizeof(QuoteRecord));
    EXPECT_FALSE(tree.DataExists("fut/tick"));
    EXPECT_TRUE(tree.DataExists("fut/trend/C1.tr4"));
    GetMarket(0)->ResetForNewDayWithTrend();
    EXPECT_FALSE(tree.DataExists("fut/trend"));
}

TEST(MarketObject, TickFilesDoNotSurviveARestart) {
    MarketTree tree({MakeSetup(2000, 1, "fut")});
    tree.DataFile("fut/tick/C1.tk1", "old");
    tree.DataFile("fut/trend/C1.tr4", "kept");
    // The key is the folder name and is found whatever its case, since the folder here is "fut".
    tree.Tree().WriteFile("vexa/cfg/mktcfgEx.ini", "[AVGSET]\nFUT=2\n");
    ASSERT_TRUE(tree.Init());
    EXPECT_FALSE(tree.DataExists("fut/tick"));
    EXPECT_TRUE(tree.DataExists("fut/trend/C1.tr4"));
    EXPECT_EQ(GetMarket(0)->GetAvgSet(), 2);
}

TEST(MarketObject, BasePricesFollowTheInstrumentsKind) {
    MarketTree tree(
        {MakeSetup(2000, 1, "fut", {{100, "IF", {{930, 1500}}}, {130, "X", {{930, 1500}}}, {1, "S", {{930, 1500}}}})});
    tree.NameTable("fut", {{"IF1", "n", 0}, {"X1", "n", 1}, {"S1", "n", 2}});
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    struct Case {
        int instrument;
        int32_t prevClose, prevSettlement, last, base, lastPrice;
    };
    // Kind 100 takes the previous settlement and falls back on the previous close while the
    // settlement is 0. Kind 1 does the reverse: close 3500 wins over settlement 3600, which serves
    // only when the close is 0. The last price is the traded one if there is one, otherwise the
    // base, so 3700 appears only in the third row.
    for (Case c : std::vector<Case>{{0, 3500, 0, 0, 3500, 3500},
                                    {0, 3500, 3600, 0, 3600, 3600},
                                    {0, 3500, 3600, 3700, 3600, 3700},
                                    {1, 3500, 3600, 0, 3500, 3500},  // kind 130 uses the close
                                    {2, 0, 3600, 0, 3600, 3600},
                                    {2, 3500, 3600, 0, 3500, 3500}}) {
        QuoteRecord& q = m->quotes[c.instrument];
        q.prevClose = c.prevClose;
        q.prevSettlement = c.prevSettlement;
        q.last = c.last;
        STKPTR p(0, 0, static_cast<uint16_t>(c.instrument));
        EXPECT_EQ(GetBasePriceOf(p), c.base) << c.instrument << " " << c.prevSettlement;
        EXPECT_EQ(CommonCalculator().GetLastPrice(p), c.lastPrice) << c.instrument << " " << c.last;
        EXPECT_EQ(CommonCalculator().GetLastPrice(GetNameItem(p)), c.lastPrice);
    }
    EXPECT_EQ(GetBasePrice(nullptr), 0);
    EXPECT_EQ(CommonCalculator().GetLastPrice(STKPTR(0, 0, 9)), 0);
    BarRecord bar{};
    bar.close = 10;
    EXPECT_EQ(GetBarBasePrice(bar, &m->nameTable[0]), 10);  // no settlement yet
    // With both prices present the bar follows the same choice by kind: 12 for instrument 0 of
    // kind 100, and 10, the close, for instrument 2 of kind 1.
    bar.settlement = 12;
    EXPECT_EQ(GetBarBasePrice(bar, &m->nameTable[0]), 12);
    EXPECT_EQ(GetBarBasePrice(bar, &m->nameTable[2]), 10);
    EXPECT_EQ(GetBarBasePrice(bar, nullptr), 0);
}

TEST(MarketObject, KindPredicates) {
    // The predicates take a variety's index in this list, not its kind number. Kind 204 appears in
    // two markets because the market's own kind matters: it is tradable in the market of kind 5
    // but not in the one of kind 1.
    MarketTree tree(
        {MakeSetup(2000, 1, "fut", {{10, "I", {}}, {101, "F", {}}, {111, "O", {}}, {202, "B", {}}, {204, "P", {}}}),
         MakeSetup(2001, 5, "spot", {{204, "P", {}}, {200, "Q", {}}}), MakeSetup(1001, 0, "sz", {{1, "S", {}}})});
    ASSERT_TRUE(tree.Init());
    TMarketData* fut = GetMarket(0);
    TMarketData* spot = GetMarket(1);
    EXPECT_TRUE(fut->IsIndexVariety(0));
    EXPECT_TRUE(fut->UpdatesWithoutVolume(0));
    EXPECT_TRUE(fut->IsTradableVariety(1));
    EXPECT_FALSE(fut->IsTradableVariety(4));
    EXPECT_TRUE(spot->IsTradableVariety(0));
    EXPECT_TRUE(fut->IsOptionVariety(2));
    EXPECT_TRUE(fut->IsBondVariety(3));
    EXPECT_TRUE(fut->HasBondVarieties());
    EXPECT_FALSE(spot->HasBondVarieties());
    EXPECT_TRUE(spot->UpdatesWithoutVolume(1));
    EXPECT_FALSE(fut->IsIndexVariety(40));  // no such variety
    EXPECT_TRUE(GetMarket(2)->IsStockMarket());
    EXPECT_FALSE(fut->IsStockMarket());
    EXPECT_STREQ(MarketStateLabel(2), "转码");
    // A state without a label of its own gets the text for unknown instead of a null pointer.
    EXPECT_STREQ(MarketStateLabel(7), "未知");
}

}  // namespace
