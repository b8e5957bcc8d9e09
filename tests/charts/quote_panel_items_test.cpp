// The quote panel's figures: amounts in units, the order ratio, missing prices, the labels of futures, spot and
// delivery-estimate contracts, and converted prices.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/quote_panel_items.h"
#include "core/color_scheme.h"
#include "core/price_text.h"
#include "tests/shared/draw_view_fixture.h"

namespace {

using namespace vxtest;

// Tests write straight into a market's quote records and read back the formatted item, so no feed
// or window takes part.
class Figures : public ::testing::Test {
  protected:
    // The position of a contract in its table is the index that Ref takes. The 1 on 000001 sets it
    // apart as an index, which the test of the missing order book relies on.
    Figures() : markets(ChartMarketSetups()) {
        markets.NameTable("shfe", {{"cu2405", "沪铜2405", 0}});
        markets.NameTable("spot", {{"SP01", "现货一", 0}});
        markets.NameTable("cme", {{"GC2406", "黄金", 0}});
        markets.NameTable("sh", {{"600000", "浦发银行", 0}, {"000001", "上证指数", 1}});
        markets.NameTable("cffex", {{"040101", "国债", 0}, {"T2406", "十年国债", 0}});
        EXPECT_TRUE(markets.Init());
    }
    static STKPTR Ref(int market, int index) {
        STKPTR p(static_cast<uint8_t>(market), 0, static_cast<uint16_t>(index));
        p.Validate();
        return p;
    }
    // Codes count from 1 while the formatter takes a position from 0, hence the subtraction. The
    // colour starts at -1, so an item that left it unset would not pass for one of the expected
    // colours.
    std::string Text(const STKPTR& p, int code, int* colour = nullptr, bool convert = false, double factor = 1.0,
                     int decimals = 0) {
        QuotePanelContext context;
        context.contract = p;
        context.conversionOn = convert;
        context.conversionFactor = factor;
        context.conversionDecimals = decimals;
        char text[kQuoteFieldText];
        int c = -1;
        FormatQuotePanelItem(context, code - 1, text, c);
        if (colour) *colour = c;
        return text;
    }
    MarketTree markets;
};

// The units begin at ten thousand, a hundred million and a million million. The amount of exactly
// 1e8 shows that a threshold belongs to the larger unit, while 9999 stays below the first and
// keeps its plain form.
TEST(AmountInUnits, ShowsWanYiAndWanYiAboveTheirThresholds) {
    const struct {
        double amount;
        const char* text;
    } cases[] = {{123456789, "1.23亿"}, {12345, "1.23万"}, {9999, "9999.00"}, {2e12, "2.00万亿"}, {1e8, "1.00亿"}};
    for (const auto& c : cases) {
        char text[64];
        FormatAmountInUnits(c.amount, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.amount;
    }
}

TEST_F(Figures, OrderRatioComparesTheBidAndAskVolumes) {
    const STKPTR p = Ref(kFutures, 0);
    QuoteRecord& q = GetMarket(p.market)->quotes[p.index];
    int colour = 0;
    // With both sides empty the ratio would divide by zero, so it shows dashes in the neutral
    // colour 19.
    EXPECT_EQ(Text(p, 15, &colour), "---");
    EXPECT_EQ(colour, 19);
    q.bid[0].volume = 100, q.bid[1].volume = 200;
    // The ask stands at the fifth level with the first four empty, which shows that the ratio sums
    // the levels instead of comparing the best ones.
    q.ask[4].volume = 100;
    // The ratio is the difference of the sides over their sum: bids 300 and asks 100 give 200 /
    // 400, and item 16 shows the difference itself. With 900 more asked it is -700 / 1300, or
    // -53.85 percent. Colour 20 marks a surplus of bids and 18 one of asks.
    EXPECT_EQ(Text(p, 15, &colour), "+50.00%");
    EXPECT_EQ(colour, 20);
    EXPECT_EQ(Text(p, 16, &colour), "200");
    q.ask[0].volume = 900;
    EXPECT_EQ(Text(p, 15, &colour), "-53.85%");
    EXPECT_EQ(colour, 18);
}

TEST_F(Figures, ALastPriceOfZeroShowsDashesForLastAverageChangeAndPercent) {
    const STKPTR p = Ref(kFutures, 0);
    QuoteRecord& q = GetMarket(p.market)->quotes[p.index];
    q.prevSettlement = 50000000;
    q.settlement = 50500000;
    q.last = 0;
    // The settlement is filled in, yet the average is dashed too: without a last price the day
    // counts as not traded, and none of the four items may show a figure.
    for (int code : {1, 2, 3, 5}) EXPECT_EQ(Text(p, code), "---") << code;
    q.last = 51000000;
    EXPECT_EQ(Text(p, 1), "51000.00");
    EXPECT_EQ(Text(p, 2), "50500.00");
    int colour = 0;
    // The change is taken from the previous settlement, not from today's: 51000 - 50000 = 1000,
    // which is 2 percent.
    EXPECT_EQ(Text(p, 3, &colour), "1000.00");
    EXPECT_EQ(colour, 20);
    EXPECT_EQ(Text(p, 5), "2.00%");
    // The lowest 32-bit value also stands for a missing price, like 0.
    q.last = static_cast<int32_t>(0x80000000u);
    EXPECT_EQ(Text(p, 1), "---");
}

// Prices at the ends of their range: the change and its percent are taken after widening them, coloured by their
// sign.
TEST_F(Figures, PricesAtTheEndsOfTheirRangeGiveTheWidenedChange) {
    const STKPTR p = Ref(kFutures, 0);
    QuoteRecord& q = GetMarket(p.market)->quotes[p.index];
    const struct {
        // The lowest price used is INT32_MIN + 1, because INT32_MIN itself reads as missing. The
        // first pair differs by 4294967294, which no 32-bit integer holds.
        int32_t last, base;
    } cases[] = {{INT32_MAX, INT32_MIN + 1}, {INT32_MIN + 1, INT32_MAX}, {INT32_MAX, -1}, {-5, INT32_MAX}, {1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " from " + std::to_string(c.base));
        q.last = c.last;
        q.prevSettlement = c.base;
        // A double holds any 32-bit integer exactly, so this difference is exact and can serve as
        // the expected value.
        const double change = double(c.last) - double(c.base);
        char expected[64];
        FormatPriceText(expected, sizeof expected, change / 1000, 2);
        int colour = 0;
        EXPECT_EQ(Text(p, 3, &colour), expected);
        EXPECT_EQ(colour, change > 0 ? 20 : 18);
        snprintf(expected, sizeof expected, "%.2f%%", change * 100 / c.base);
        EXPECT_EQ(Text(p, 5), expected);
    }
}

// A contract of five units a hand: its open interest and the day's change in it read in hands, as the board has them.
TEST_F(Figures, OpenInterestAndItsChangeReadInHands) {
    const STKPTR p = Ref(kFutures, 0);
    GetNameItem(p)->volumeUnit = 5;
    QuoteRecord& q = GetMarket(p.market)->quotes[p.index];
    q.openInterest = 8000;
    q.prevOpenInterest = 7000;
    // 8000 / 5 = 1600, and the change is (8000 - 7000) / 5 = 200. Both items need the division, or
    // they would not agree with each other.
    EXPECT_EQ(Text(p, 11), "1600");
    EXPECT_EQ(Text(p, 12), "200");
}

TEST_F(Figures, LabelsFollowTheMarketAndTheVariety) {
    // The same item means different things by market: item 11 is the open interest of a future,
    // the ordered quantity of a spot contract and the traded amount of a stock. The label must
    // therefore be asked for with the contract.
    const struct {
        int market, index, code;
        const char* label;
    } cases[] = {
        {kFutures, 0, 2, "结算"}, {kFutures, 0, 11, "持仓"}, {kFutures, 0, 12, "仓差"}, {kSpot, 0, 1, "现价"},
        {kSpot, 0, 11, "订货量"}, {kSpot, 0, 4, "前均"},     {kForeign, 0, 11, "持仓"}, {kStocks, 0, 2, "均价"},
        {kStocks, 0, 11, "金额"}, {kStocks, 0, 52, "金额"},  {kStocks, 0, 53, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(QuotePanelItemLabel(Ref(c.market, c.index), c.code - 1), c.label) << c.market << " " << c.code;
}

TEST_F(Figures, ADeliveryEstimateIsLabelledAndShownWithTwoDecimals) {
    const STKPTR bond = Ref(kTreasury, 0), future = Ref(kTreasury, 1);
    // Three decimals make the two cases distinguishable: an estimate is cut to two, while a real
    // settlement keeps the contract's own three.
    GetNameItem(bond)->decimals = 3;
    QuoteRecord& q = GetMarket(bond.market)->quotes[bond.index];
    q.last = 100500;
    q.prevSettlement = 100000;
    q.settlement = 100250;  // not a multiple of 100
    // What decides is the remainder by 100: 100250 leaves 50 and is labelled an estimate, 100200
    // leaves 0 and is a settlement. The label and the number of decimals have to change together.
    EXPECT_STREQ(QuotePanelItemLabel(bond, 1), "交割(估)");
    EXPECT_EQ(Text(bond, 2), "100.25");
    q.settlement = 100200;
    EXPECT_STREQ(QuotePanelItemLabel(bond, 1), "结算");
    EXPECT_EQ(Text(bond, 2), "100.200");
    EXPECT_STREQ(QuotePanelItemLabel(future, 1), "结算");
}

TEST_F(Figures, ConvertedPricesUseTheFactorAndTheConversionDecimals) {
    const STKPTR p = Ref(kForeign, 0);
    QuoteRecord& q = GetMarket(p.market)->quotes[p.index];
    q.prevSettlement = 2000000;
    q.last = 2100000;
    q.open = 1900000;
    EXPECT_EQ(Text(p, 1), "2100.00");
    EXPECT_EQ(Text(p, 1, nullptr, true, 7.0, 1), "14700.0");
    int colour = 0;
    // The open of 1900 becomes 13300.0. Its colour is still that of a fall, since 1900 lies below
    // the previous settlement of 2000 and the factor must not disturb that comparison.
    EXPECT_EQ(Text(p, 6, &colour, true, 7.0, 1), "13300.0");
    EXPECT_EQ(colour, 18);
    // A factor that is not a number converts nothing; decimals beyond nine are cut to nine.
    EXPECT_EQ(Text(p, 1, nullptr, true, NAN, 2), "2100.00");
    EXPECT_EQ(Text(p, 1, nullptr, true, 1.0, 40), "2100.000000000");
}

TEST_F(Figures, AnIndexShowsNoBookAndVolumesReadZeroWhenMissing) {
    const STKPTR index = Ref(kStocks, 1);
    QuoteRecord& q = GetMarket(index.market)->quotes[index.index];
    // A bid is present on purpose: the dashes below then follow from the contract being an index
    // and not from an empty book.
    q.bid[0].price = 3000000;
    q.bid[0].volume = 5;
    int colour = 0;
    EXPECT_EQ(Text(index, 17, &colour), "---");
    EXPECT_EQ(colour, 19);
    EXPECT_EQ(Text(index, 15), "---");
    // A missing volume reads 0 where a missing price reads dashes.
    EXPECT_EQ(Text(index, 7, &colour), "0");
    EXPECT_EQ(colour, 19);
    EXPECT_EQ(Text(index, 13), "0");
    // A code beyond the known items gives dashes instead of reading past them.
    EXPECT_EQ(Text(index, 99), "---");
}

TEST(QuoteFieldCategory, GroupsAsksBidsAveragesAndFigures) {
    const struct {
        int code, group;
    } cases[] = {{27, 1}, {31, 1}, {17, 2}, {21, 2}, {39, 4}, {40, 4}, {1, 3}, {16, 3},
                 {37, 3}, {43, 3}, {52, 3}, {22, 0}, {32, 0}, {41, 0}, {53, 0}};
    // This function takes the code as it is, counted from 1, unlike the formatter and the label
    // lookup. The cases sit on the edges: 27 and 31 for the asks, 17 and 21 for the bids, and 22,
    // 32, 41 and 53 just beyond a group, where the result is 0.
    for (const auto& c : cases) EXPECT_EQ(QuoteFieldCategory(c.code), c.group) << c.code;
}

}  // namespace
