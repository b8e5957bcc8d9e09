// The trading stores: the merge copy of order replies, the trade and position copies of library records and the
// position store's deletion.
#include <gtest/gtest.h>

#include <cstring>

#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "trading/trade_stores.h"

namespace {

// Puts hand-made records through the store functions and reads them back from the array, checking
// which fields are taken over, which are reset and what an unusable contract reference becomes.
// The inputs carry values that would show if wrongly kept: leftovers of an earlier order, texts
// without a terminator, a variety no longer loaded. Each test builds its own arrays, while the
// futures market table lies outside them.
CVexaOrderField Order(const char* ref, double price, char priceType, const char* exchange) {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    strcpy(o.orderRef, ref);
    strcpy(o.code, "cu2602");
    strcpy(o.exchangeId, exchange);
    strcpy(o.insertTime, "09:31:02");
    o.price = price;
    o.priceType = priceType;
    o.volume = 3;
    o.orderStatus = '3';
    o.remainingAfterFill = 2;
    return o;
}

TEST(OrderStore, MergeCopyTakesPriceAndTypeOnlyForAPriceOrAMarketOrder) {
    struct Case {
        double price;
        char priceType;
        double storedPrice;
        char storedType;
    };
    // A price above 0 is stored with its type, and type 1 is stored even at price 0. For 0 and -5
    // with type 2 both fields stay 0.
    for (const Case& c :
         {Case{71230, '2', 71230, '2'}, Case{0, '1', 0, '1'}, Case{0, '2', 0, 0}, Case{-5, '2', 0, 0}}) {
        EArray<CVexaOrderField> orders(128);
        ASSERT_EQ(AddOrderMerged(orders, Order("7", c.price, c.priceType, "SHFE")), 0);
        const CVexaOrderField& o = orders.GetItems()[0];
        EXPECT_EQ(o.price, c.storedPrice) << c.price << c.priceType;
        EXPECT_EQ(o.priceType, c.storedType) << c.price << c.priceType;
        // The reply says 2, but the merge copy does not take this field over, while volume and
        // insert time are taken.
        EXPECT_EQ(o.remainingAfterFill, 0);
        EXPECT_EQ(o.volume, 3);
        EXPECT_STREQ(o.insertTime, "09:31:02");
    }
}

// A slot freed by Clear still holds the former order's bytes; a reply without exchange id or price must not take
// them over, or the list would show an order at a price and on an exchange it never had.
TEST(OrderStore, AReusedSlotActsAsANewOne) {
    EArray<CVexaOrderField> orders(128);
    AddOrderMerged(orders, Order("1", 71230, '2', "SHFE"));
    orders.Clear();
    // Price 0 with type 2 is a case whose price the merge copy does not store, so the 71230 left
    // in the slot would show here unless it is reset.
    ASSERT_EQ(AddOrderMerged(orders, Order("2", 0, '2', "")), 0);
    const CVexaOrderField& o = orders.GetItems()[0];
    EXPECT_STREQ(o.orderRef, "2");
    EXPECT_STREQ(o.exchangeId, "");
    EXPECT_EQ(o.price, 0);
    EXPECT_EQ(o.priceType, 0);
}

TEST(TradeCopies, PackedTradeIsReadUpToItsTextsEnds) {
    PackedTradeRecord p;
    memset(&p, 'Z', sizeof p);  // no terminators: each text ends at its field's width
    // Seven bytes are the six characters and a terminator; the Z bytes behind it stay and would
    // show in a copy that ran on.
    memcpy(p.code, "cu2602\0", 7);
    memcpy(p.orderRef, "12", 3);
    p.direction = '0';
    p.offsetFlag = '3';
    p.hedgeFlag = '1';
    p.price = 71240;
    p.volume = 2;
    memcpy(p.tradeTime, "09:31:05", 9);
    Trade_Lite t = MakeTradeLite(WidenPackedTrade(p));
    EXPECT_STREQ(t.code, "cu2602");
    EXPECT_STREQ(t.orderRef, "12");
    EXPECT_EQ(strlen(t.tradeId), 21u) << "a text filling its packed field is cut at the field";
    EXPECT_EQ(strlen(t.orderSysId), 21u);
    EXPECT_EQ(t.offsetFlag, '3');
    EXPECT_EQ(t.price, 71240);
    EXPECT_EQ(t.volume, 2);
    EXPECT_STREQ(t.tradeTime, "09:31:05");
    EXPECT_EQ(t.closeProfit, 0);
}

TEST(PositionStore, AContractNoFuturesMarketMapsIsStoredWithTheInvalidReference) {
    // With no market loaded, the code cannot be mapped to a contract.
    ClearFuturesMarkets();
    TradeLibPositionRecord r;
    memset(&r, 0, sizeof r);
    memset(r.code, 'x', sizeof r.code);  // unterminated
    r.direction = '2';
    r.hedgeFlag = '1';
    r.volume = 4;
    r.openAvgPrice = 100;
    r.positionAvgPrice = 101;
    r.plFactor = 1.5;
    EArray<InvestorPosition_Lite> positions(16);
    InvestorPosition_Lite p = MakePositionLite(r);
    ASSERT_EQ(AddPosition(positions, p), 0);
    const InvestorPosition_Lite& s = positions.GetItems()[0];
    // The invalid reference has all 32 bits set: market 255, variety 255, index 65535.
    EXPECT_EQ(s.stkptr & 0xFF, 255u);
    EXPECT_EQ((s.stkptr >> 8) & 0xFF, 255u);
    EXPECT_EQ(s.stkptr >> 16, 0xFFFFu);
    EXPECT_EQ(s.code[31], 0);
    EXPECT_EQ(s.baseOpenAvgPrice, 100);
    EXPECT_EQ(s.basePositionAvgPrice, 101);
    EXPECT_EQ(s.plFactor, 1.5);
    EXPECT_EQ(s.stopList, nullptr);
}

TEST(PositionStore, AddingReadsTheVarietyFromTheMarketTableAsItStands) {
    InvestorPosition_Lite p{};
    p.stkptr = STKPTR(0, 7, 5).ToInt();  // a variety of a market table since replaced (here: none loaded)
    EArray<InvestorPosition_Lite> positions(16);
    ASSERT_EQ(AddPosition(positions, p), 0);
    // Variety 7 is not kept from the record but becomes 255, while index 5 stays.
    EXPECT_EQ((positions.GetItems()[0].stkptr >> 8) & 0xFF, 255u);
    EXPECT_EQ(positions.GetItems()[0].stkptr >> 16, 5u);
}

TEST(PositionStore, DeleteMovesTheTailDownAndCutsAtTheEnd) {
    struct Case {
        int index, n, left;
    };
    // Of six lines, index 5 with n 3 removes just the last one; index 6 lies past the end and
    // removes nothing.
    for (const Case& c : {Case{5, 3, 5}, Case{1, 2, 4}, Case{0, 0, 6}, Case{6, 1, 6}}) {
        EArray<InvestorPosition_Lite> positions(16);
        for (int i = 0; i < 6; ++i) {
            InvestorPosition_Lite p{};
            p.volume = i;
            positions.Add(p);
        }
        positions.Delete(c.index, c.n);
        EXPECT_EQ(positions.GetCount(), c.left) << c.index << "," << c.n;
    }
    EArray<InvestorPosition_Lite> positions(16);
    for (int i = 0; i < 6; ++i) {
        InvestorPosition_Lite p{};
        p.volume = i;
        positions.Add(p);
    }
    positions.Delete(1, 2);
    EXPECT_EQ(positions.GetItems()[1].volume, 3);
}

}  // namespace
