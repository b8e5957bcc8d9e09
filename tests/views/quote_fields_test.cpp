// Quote fields: the evaluator over a futures market, a stock market with an index and a bond, and the treasury
// futures market the net basis reads.
#include "views/quote_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "marketdata/bond_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Checks the field evaluator by writing raw records into the market tables and comparing the
// computed value and its validity flag. Prices are stored as integers in thousandths, so 3030000
// reads as 3030.0. Tests reach a record by market position and row through Q, and pass the
// matching name-table entry from C to Eval. Eval presets the result with a marker, which separates
// a field that leaves its output alone from one that writes 0.0 and still reports failure. The
// treasury tests add a bond and a future to the same tables and call the basis functions directly
// with a fixed date.
constexpr int32_t kNoPrice = static_cast<int32_t>(0x80000000u);

// The capacity of 8 leaves spare rows beyond the instruments named; tests only use rows that have
// a name entry.
MarketSetup Market(int16_t id, uint8_t kind, const std::string& folder, std::vector<VarietySetup> varieties) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 8;
    m.varieties = std::move(varieties);
    return m;
}

// Market 0 futures: cu2405; market 1 stocks: index 000001, stock 600000, bond 019547; market 2 (id 2300):
// TF2406.
class QuoteFields : public ::testing::Test {
  protected:
    QuoteFields()
        : tree({Market(3100, 1, "shfe", {{1, "cu", {{900, 1130}, {1330, 1500}}}}),
                Market(1000, 3, "sse", {{10, "idx", {{930, 1130}, {1300, 1500}}}, {1, "stk", {{930, 1130}}}}),
                Market(2300, 1, "cffex", {{102, "TF", {{930, 1515}}}})}) {
        tree.NameTable("shfe", {{"cu2405", "沪铜2405"}});
        tree.NameTable("sse", {{"000001", "上证指数", 0}, {"600000", "浦发银行", 1}, {"019547", "国债", 1}});
        tree.NameTable("cffex", {{"TF2406", "五年国债", 0}});
        EXPECT_TRUE(tree.Init());
        for (int m = 0; m < 3; ++m) {
            TMarketData* market = GetMarket(m);
            // Every quote starts at zero, so a field a test does not set counts as missing and not
            // as leftover data.
            memset(market->quotes, 0, sizeof(QuoteRecord) * market->capacity);
        }
        // The trading code is kept apart from the name table; the treasury functions take the
        // contract month from it.
        strcpy(GetMarket(2)->extraCodes[0], "TF2406");
    }
    // The first argument is the market's position, 0 to 2, and not its id such as 3100.
    static QuoteRecord& Q(int market, int index) { return GetMarket(market)->quotes[index]; }
    static STKPTR C(int market, uint16_t index) { return STKPTR(GetMarket(market)->nameTable + index); }
    // The value after the call, starting from a marker, and whether it was valid.
    static std::pair<int, double> Eval(STKPTR c, int field) {
        double v = -777.0;
        // The result is preset because an invalid field may leave it unwritten; callers have to
        // test the flag before using the value.
        int ok = GetStockFieldValue(c, field, &v);
        return {ok, v};
    }

    MarketTree tree;
};

TEST_F(QuoteFields, PriceChangesAgainstTheReference) {
    struct Case {
        const char* what;
        int32_t last, prevSettlement, high, low;
        int field;
        int ok;
        double value;
    };
    // The reference is the previous settlement. Amplitude is the range over that reference:
    // (3100000 - 2900000) / 3000000 * 100 = 20 / 3. It needs no last price, while the change
    // fields do.
    const Case cases[] = {
        {"no last: change invalid, untouched", 0, 3000000, 3100000, 2900000, 10, 0, -777.0},
        {"no last: change % invalid, untouched", 0, 3000000, 3100000, 2900000, 11, 0, -777.0},
        {"no last: amplitude still valid", 0, 3000000, 3100000, 2900000, 12, 1, 20.0 / 3},
        {"invalid marker as last", kNoPrice, 3000000, 3100000, 2900000, 10, 0, -777.0},
        {"no reference: change % 0.0 invalid", 3030000, 0, 3100000, 2900000, 11, 0, 0.0},
        {"no reference: change valid", 3030000, 0, 3100000, 2900000, 10, 1, 3030.0},
        {"no reference: amplitude 0.0 invalid", 3030000, 0, 3100000, 2900000, 12, 0, 0.0},
        {"change", 3030000, 3000000, 3100000, 2900000, 10, 1, 30.0},
        {"change %", 3030000, 3000000, 3100000, 2900000, 11, 1, 1.0},
        {"amplitude without a low", 3030000, 3000000, 3100000, 0, 12, 0, -777.0},
        {"last missing", 0, 3000000, 0, 0, 6, 0, -777.0},
    };
    // All cases share one quote record, so each sets all four prices; one left out would carry
    // over from the case before.
    for (const Case& c : cases) {
        QuoteRecord& q = Q(0, 0);
        q.last = c.last;
        q.prevSettlement = c.prevSettlement;
        q.high = c.high;
        q.low = c.low;
        auto [ok, v] = Eval(C(0, 0), c.field);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_NEAR(v, c.value, 1e-9) << c.what;
    }
}

TEST_F(QuoteFields, VolumeRatioIsOneWithoutABaseForAStockAndNeverForFutures) {
    Q(1, 1).totalVolume = 5000;
    EXPECT_EQ(Eval(C(1, 1), 13), std::make_pair(1, 1.0));
    EXPECT_EQ(Eval(C(0, 0), 13).first, 0);
    // 120 session minutes, the clock at the variety's minute 29: 120 x 5000 / 1000 / 30.
    Q(1, 1).referenceVolume = 1000;
    GetMarket(1)->info.varieties[1].totalMinutes = 120;
    // The position counts from zero, so minute 29 means 30 minutes have passed; dividing by the
    // bare position would fail in the first minute.
    GetMarket(1)->info.varieties[1].currentPosition = 29;
    EXPECT_EQ(Eval(C(1, 1), 13), std::make_pair(1, 20.0));
}

TEST_F(QuoteFields, OrderRatioOverFiveLevels) {
    QuoteRecord& q = Q(1, 1);
    EXPECT_EQ(Eval(C(1, 1), 20).first, 0);  // all volumes 0
    q.bid[0].volume = 100;
    q.bid[4].volume = 200;
    q.bid[5].volume = 9999;  // beyond the five levels
    q.ask[2].volume = 100;
    // Bids add up to 300 and asks to 100, so (300 - 100) / (300 + 100) * 100 = 50. Counting the
    // sixth bid level would push the result well above that.
    EXPECT_EQ(Eval(C(1, 1), 20), std::make_pair(1, 50.0));
    // Read as signed, this volume would be -1, and a 32-bit sum would wrap; either way the bids
    // would come to 199 and the ratio to about 33, below the limit tested.
    q.bid[0].volume = 0xFFFFFFFFu;  // volumes are unsigned
    EXPECT_GT(Eval(C(1, 1), 20).second, 99.0);
    // An index has no order book.
    Q(1, 0).bid[0].volume = 100;
    EXPECT_EQ(Eval(C(1, 0), 20).first, 0);
}

TEST_F(QuoteFields, StrengthAgainstTheMarketsFirstInstrument) {
    Q(1, 0).prevClose = 3000000;
    Q(1, 0).last = 3030000;  // +1 %
    Q(1, 1).prevClose = 10000;
    Q(1, 1).last = 10500;  // +5 %
    // The stock's change less that of the instrument in row 0: 5 % - 1 % = 4.
    auto [ok, v] = Eval(C(1, 1), 14);
    EXPECT_EQ(ok, 1);
    EXPECT_NEAR(v, 4.0, 1e-9);
    Q(0, 0).prevClose = 10000;
    Q(0, 0).last = 10500;
    EXPECT_EQ(Eval(C(0, 0), 14).first, 0);  // not a stock market
    // Without a reference for the index there is nothing to compare with, so the stock's own valid
    // change is not enough.
    Q(1, 0).prevClose = 0;
    EXPECT_EQ(Eval(C(1, 1), 14).first, 0);
}

TEST_F(QuoteFields, FinanceFieldsNeedTheStockMarketsRecords) {
    FinanceRecord& f = GetMarket(1)->finance[1];
    f.circulatingShares = 200;  // 2,000,000 shares
    f.expectedEarningsPerShare = 0.5f;
    f.netAssetsPerShare = 0;
    Q(1, 1).totalVolume = 40000;
    // With no last price the previous close stands in for it, so the price-based fields work
    // before the first trade.
    Q(1, 1).prevClose = 10000;  // 10.0, no last yet
    // Volume over circulating shares: 40000 / 2,000,000 is 2 %. The next field is price over
    // earnings, 10.0 / 0.5 = 20.
    EXPECT_EQ(Eval(C(1, 1), 22), std::make_pair(1, 2.0));
    EXPECT_EQ(Eval(C(1, 1), 23), std::make_pair(1, 20.0));
    EXPECT_EQ(Eval(C(1, 1), 54), std::make_pair(1, 10.0 * 200 * 10000));
    EXPECT_EQ(Eval(C(1, 1), 56).first, 0);  // net assets not above 0
    EXPECT_EQ(Eval(C(1, 1), 58).first, 0);  // no weight, no status-bar index row
    for (int field : {22, 23, 46, 51, 54, 57}) EXPECT_EQ(Eval(C(0, 0), field).first, 0) << field;
}

TEST_F(QuoteFields, TimeWritesItsFourBytesOnly) {
    Q(0, 0).time = 0x00102030;
    double v;
    // The fill pattern shows how far the write reaches. The value is a raw 32-bit time in the
    // first four bytes and not a number, so a caller must copy it out as an integer.
    memset(&v, 0xAB, sizeof v);
    EXPECT_EQ(GetStockFieldValue(C(0, 0), 31, &v), 1);
    unsigned char bytes[8];
    memcpy(bytes, &v, 8);
    uint32_t time;
    memcpy(&time, bytes, 4);
    EXPECT_EQ(time, 0x00102030u);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0xAB);
}

TEST_F(QuoteFields, FieldsLeftToTheBoardsAndUnknownIdsAreNeverValid) {
    QuoteRecord& q = Q(1, 1);
    // The quote and five book levels are filled in, so a rejected field fails because of its id
    // and not for lack of data.
    q.last = q.prevClose = q.open = q.high = q.low = 10000;
    for (int i = 0; i < 5; ++i) q.bid[i] = q.ask[i] = {10000, 100};
    for (int field : {0, 1, 9, 15, 16, 17, 18, 19, 32, 33, 41, 42, 43, 44, 76, 77, 78, 79, 80, 88, 89, 90, 1000, -1})
        EXPECT_EQ(Eval(C(1, 1), field), std::make_pair(0, -777.0)) << field;
}

TEST_F(QuoteFields, StrikeOfAContractWithoutOneIsZeroAndInvalid) {
    // Unlike a missing price, this case overwrites the marker with 0.0 while still reporting
    // failure.
    EXPECT_EQ(Eval(C(0, 0), 81), std::make_pair(0, 0.0));
}

TEST_F(QuoteFields, BookFieldsOfAStockIndexAndInterestOfFutures) {
    Q(1, 0).bid[0] = {3000000, 5};
    // The index does have a bid price and volume in its record here; both are refused because of
    // what the instrument is.
    EXPECT_EQ(Eval(C(1, 0), 25).first, 0);
    EXPECT_EQ(Eval(C(1, 0), 28).first, 0);
    Q(1, 1).bid[0] = {10000, 5};
    EXPECT_EQ(Eval(C(1, 1), 25), std::make_pair(1, 10.0));
    EXPECT_EQ(Eval(C(1, 1), 28), std::make_pair(1, 5.0));
    Q(0, 0).openInterest = 100;
    Q(0, 0).prevOpenInterest = 300;
    // The field is today's open interest less the previous one, 100 - 300, so it can be negative.
    EXPECT_EQ(Eval(C(0, 0), 30), std::make_pair(1, -200.0));
    EXPECT_EQ(Eval(C(1, 1), 30).first, 0);
}

class TreasuryBasis : public QuoteFields {
  protected:
    // Row 2 of the stock market is the bond. Its code is copied into the bond record, and only
    // conversion factor 1 is set, leaving the others without a value.
    TreasuryBasis() {
        BondInfoRecord& b = GetMarket(1)->bondInfo[2];
        strcpy(b.code, "019547");
        b.couponRate = 3.65f;
        GetMarket(1)->bondValues[2].conversionFactors[1] = 980000;
        Q(1, 2).last = 101000;  // 101.0
        Q(2, 0).last = 102000;  // 102.0
    }
    double Basis(int32_t factor, PackedDateTime today) {
        // The factor and date are arguments, so these results depend neither on the stored
        // conversion factors nor on the day the test runs.
        return TfNetBasis(GetMarket(1)->nameTable + 2, Q(1, 2), GetMarket(1)->bondInfo[2], "TF2406", factor, today);
    }
    double Carry(int32_t factor, PackedDateTime today) {
        return TfCarryYield(GetMarket(1)->nameTable + 2, Q(1, 2), GetMarket(1)->bondInfo[2], "TF2406", factor, today);
    }
};

TEST_F(TreasuryBasis, NetBasisAndCarryToTheSecondFridayOfTheMonth) {
    // TF2406 expires on Friday 14 June 2024: 14 days from 1 June counting both ends.
    PackedDateTime today = PackedDateTime::Make(2024, 6, 1);
    // A factor of 980000 stands for 0.98, so this is 101.0 - 99.96 - 0.14 = 0.90.
    double expected = 101.0 - 102.0 * 0.98 - 14 * 3.65 / 365;
    EXPECT_NEAR(Basis(980000, today), expected, 1e-4);
    // The basis is turned into a yearly figure with the opposite sign, about -23.46. Scaling by
    // 365 / 14 enlarges rounding errors some 26 times, hence the wider tolerance.
    EXPECT_NEAR(Carry(980000, today), -expected / 14 * 365, 1e-2);
}

TEST_F(TreasuryBasis, NothingWithoutAFactorAFutureOrAnExpiry) {
    PackedDateTime today = PackedDateTime::Make(2024, 6, 1);
    // These functions have no validity flag: 0.0 is their answer for missing input, and by itself
    // looks the same as a true basis of zero.
    EXPECT_EQ(Basis(0, today), 0.0);
    EXPECT_EQ(Carry(0, today), 0.0);
    EXPECT_EQ(TfNetBasis(GetMarket(1)->nameTable + 2, Q(1, 2), GetMarket(1)->bondInfo[2], "TF9999", 980000, today),
              0.0);
    strcpy(GetMarket(2)->extraCodes[0], "TFxx");  // no contract month in the trading code
    EXPECT_EQ(Basis(980000, today), 0.0);
    EXPECT_EQ(Carry(980000, today), 0.0);
}

TEST_F(TreasuryBasis, FieldsNeedABondRecord) {
    // The field reads the local date; only validity is stable here.
    EXPECT_EQ(Eval(C(1, 1), 67).first, 0);  // no bond record
    EXPECT_EQ(Eval(C(1, 2), 66).first, 0);  // factor 0 for TF03
    Q(1, 2).last = 0;
    Q(1, 2).prevClose = 0;
    EXPECT_EQ(Eval(C(1, 2), 64).first, 0);  // neither last nor reference
    GetMarket(1)->bondInfo[2].accruedInterest = 1.25;
    EXPECT_EQ(Eval(C(1, 2), 63), std::make_pair(1, 1.25));
    Q(1, 2).prevClose = 100000;
    // The last price is still 0, so the previous close of 100.0 is used, plus accrued interest of
    // 1.25.
    EXPECT_EQ(Eval(C(1, 2), 64), std::make_pair(1, 101.25));
}

}  // namespace
