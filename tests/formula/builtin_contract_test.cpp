// Contract, bond and expiry functions written as formulas, over a market table in a temporary runtime tree.
#include <cstring>

#include "builtin_fixture.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/table_fixture.h"

using vxtest::BarSeries;
using vxtest::BuiltinTest;

namespace {

// Takes the varieties by value and moves them into the setup, so a braced list at the call is
// built once and not copied again here.
vxtest::MarketSetup Market(int16_t id, uint8_t kind, const std::string& folder,
                           std::vector<vxtest::VarietySetup> varieties) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.varieties = std::move(varieties);
    return m;
}

// Futures (SHFE rules) at position 0, a stock market with bonds at 1, treasury futures (CFFEX rules) at 2.
class BuiltinContract : public BuiltinTest {
  protected:
    BuiltinContract()
        : tree({Market(2000, 1, "shfe", {{100, "CU", {{900, 1500}}}}),
                Market(1000, 0, "sh", {{1, "A", {{930, 1500}}}, {2, "B", {{930, 1500}}}}),
                Market(2300, 1, "cffex", {{'f', "TF", {{915, 1515}}}})}) {}
    // The order matters: the base class empties the evaluation state first, the name tables and
    // the holiday file are written before Init, and the records below are filled in after it. A
    // row's place in its name table is the instrument number the tests pass to Series: in shfe,
    // CU2405 is 0, CU09 is 1 and CU is 2; in sh, the bond 010107 is 1.
    void SetUp() override {
        BuiltinTest::SetUp();
        tree.NameTable("shfe", {{"CU2405", "铜2405"}, {"CU09", "铜09"}, {"CU", "铜"}, {"CUX1", "铜X"}});
        tree.NameTable("sh", {{"600000", "浦发银行"}, {"010107", "国债0107", 1}});
        tree.NameTable("cffex", {{"TF2406", "五债2406"}});
        tree.Tree().WriteFile("vexa/cfg/holiday.ini", "");
        ASSERT_TRUE(tree.Init());
        // The count of 4 matches the four shfe names above, so each extra code stands at the same
        // index as its name. The stock market gets none, which the expiry test relies on for its
        // result of 0.
        for (int i = 0; i < 4; ++i) std::strcpy(GetMarket(0)->extraCodes[i], GetMarket(0)->nameTable[i].code);
        std::strcpy(GetMarket(2)->extraCodes[0], "TF2406");

        // Index 1 is the bond's row in the sh name table; the bond info and bond values are looked
        // up by the same row. Row 0, the stock 600000, is left without a record on purpose.
        BondInfoRecord& bond = GetMarket(1)->bondInfo[1];
        std::memset(&bond, 0, sizeof bond);
        std::strcpy(bond.code, "010107");
        bond.issueDate = 20010601;
        bond.valueDate = 20010601;
        bond.maturityDate = 20310601;
        bond.faceValue = 100;
        bond.couponRate = 4.26f;
        bond.paymentKind = kBondPeriodic;
        bond.couponsPerYear = 1;
        bond.daysToMaturity = 2600;
        bond.accruedInterest = 1.5;
        bond.parPrice = 0.07;
        BondValueRecord& values = GetMarket(1)->bondValues[1];
        const float figure = 2.5f;
        // Offset 31 is not a multiple of 4, so the float is copied bytewise and not written
        // through a float pointer. BONDSINFO(33) is expected to give this 2.5.
        std::memcpy(reinterpret_cast<uint8_t*>(&values) + 31, &figure, 4);
        // The factor is stored times 1,000,000: 1023400 is expected back from BONDSINFO(40) as
        // 1.0234.
        values.conversionFactors[0] = 1023400;
    }
    // A one-bar series of the contract at a position of a market, closing at close on the given day.
    BarSeries Series(int market, int instrument, double close, PackedDateTime day = PackedDateTime::Make(2024, 3, 12)) {
        // A reference into the live market table, not a copy. Its divisor scales the bar's prices,
        // so the close given here comes back from a formula unscaled.
        NAMEITEM& item = GetMarket(market)->nameTable[instrument];
        BarSeries s = BarSeries::Closes({close}, item.divisor);
        s.Bars()[0].time = day.Value();
        s.Bars()[0].settlement = s.Bars()[0].close;
        // Replaces the series' own blank contract with the table's entry, which also stays valid
        // when the series is returned by value. The code is a separate field of the context and
        // has to be set as well.
        s.Context().contract = &item;
        std::strcpy(s.Context().code, item.code);
        return s;
    }

    // GoogleTest makes a new fixture object for each test and SetUp fills the extra codes again,
    // so a test may overwrite them.
    vxtest::MarketTree tree;
};

}  // namespace

TEST_F(BuiltinContract, ContractTestsMatchTheCodeExactly) {
    struct Case {
        const char* code;
        const char* formula;
        double value;
    };
    // The name must be followed by digits or by nothing: CU1009 and CU match 'CU', CUX1 does not.
    // An empty name takes a code of digits alone, so 1009 matches and CU1009 does not. A number in
    // place of the name gives 0.
    for (const Case& c : std::vector<Case>{{"CU1009", "ISCONTRACT('CU')", 1},
                                           {"CU", "ISCONTRACT('CU')", 1},
                                           {"CUX1", "ISCONTRACT('CU')", 0},
                                           {"if1009", "ISSTOCK('IF')", 0},
                                           {"1009", "ISCONTRACT('')", 1},
                                           {"CU1009", "ISCONTRACT('')", 0},
                                           {"CU1009", "ISCONTRACT(1)", 0}}) {
        BarSeries s = BarSeries::Closes({1});
        std::strcpy(s.Context().code, c.code);
        EXPECT_EQ(s.At(c.formula, 0), c.value) << c.code << " " << c.formula;
    }
}

TEST_F(BuiltinContract, DataPeriodAndMarketType) {
    struct Period {
        uint8_t kind;
        int32_t param;
        double value;
    };
    // The result depends on kind and parameter together: kind 7 gives 6 with parameter 1 but 10
    // with parameter 3, the same as kind 10. Kinds 0, 4 and 200 share the fallback value 50.
    for (const Period& p : std::vector<Period>{{6, 1, 1},
                                               {6, 15, 3},
                                               {6, 60, 5},
                                               {6, 120, 11},
                                               {7, 1, 6},
                                               {7, 3, 10},
                                               {8, 1, 7},
                                               {9, 1, 8},
                                               {10, 1, 10},
                                               {11, 1, 9},
                                               {5, 30, 16},
                                               {5, 2, 17},
                                               {3, 1, 12},
                                               {1, 1, 0},
                                               {0, 1, 50},
                                               {4, 1, 50},
                                               {200, 1, 50}}) {
        BarSeries s = BarSeries::Closes({1});
        // Set after construction, because the BarSeries constructor puts in kind 7 and parameter
        // 1.
        s.Context().periodKind = p.kind;
        s.Context().periodParam = p.param;
        EXPECT_EQ(s.At("DATAPERIOD", 0), p.value) << int(p.kind) << "/" << p.param;
    }
    struct Type {
        uint8_t market;
        uint8_t variety;
        double value;
    };
    for (const Type& t : std::vector<Type>{{0, 0, 0}, {1, 2, 1}, {3, 0, 7}, {4, 0, 6}, {9, 0, 5}}) {
        BarSeries s = BarSeries::Closes({1});
        // This contract is the series' own zeroed item, not a market table entry as in Series, so
        // writing to it leaves the tables unchanged.
        s.Context().contract->market = t.market;
        s.Context().contract->variety = t.variety;
        EXPECT_EQ(s.At("STKTYPE", 0), t.value) << int(t.market);
    }
}

TEST_F(BuiltinContract, AmountIsTheOpenInterestInFuturesMarkets) {
    BarSeries futures = Series(0, 0, 70000);
    // Both fields get different values in both series, so the result shows which one was read;
    // only the market differs.
    futures.Bars()[0].openInterest = 123456;
    futures.Bars()[0].amount = 9.5e8f;
    EXPECT_EQ(futures.At("AMOUNT", 0), 123456);
    BarSeries stock = Series(1, 0, 10);
    stock.Bars()[0].openInterest = 123456;
    stock.Bars()[0].amount = 9.5e8f;
    // Exact equality holds because 9.5e8 is 7421875 times 128, which a float stores without
    // rounding.
    EXPECT_EQ(stock.At("AMOUNT", 0), 9.5e8);
}

TEST_F(BuiltinContract, ExpiryOfTheContractToday) {
    // The series' bar lies on 12 March 2024, yet the days are counted from this clock: on 13 May
    // the 13th, 14th and 15th make 3.
    vxtest::TestClock clock(2024, 5, 15, 10, 0);
    BarSeries cu = Series(0, 0, 70000);
    EXPECT_EQ(cu.At("EXPIREDATE('')", 0), 20240515);
    // The last trading day itself counts.
    EXPECT_EQ(cu.At("DAYSTOEXPIRED('')", 0), 1);
    clock.SetLocal(2024, 5, 13, 10, 0);
    EXPECT_EQ(cu.At("DAYSTOEXPIRED('')", 0), 3);
    // Another contract by its code, from any market.
    BarSeries bond = Series(1, 1, 101);
    EXPECT_EQ(bond.At("DAYSTOEXPIRED('CU2405')", 0), 3);
    // The second Friday of June 2024: the rules of the named contract's market apply, not those of
    // the copper series asking.
    EXPECT_EQ(cu.At("EXPIREDATE('TF2406')", 0), 20240614);
    EXPECT_EQ(cu.At("EXPIREDATE('NOSUCH')", 0), 0);
    // A code without a contract month has no last trading day.
    EXPECT_EQ(Series(0, 2, 70000).At("DAYSTOEXPIRED('')", 0), 0);
    // A market without extra codes has none either.
    EXPECT_EQ(Series(1, 0, 10).At("EXPIREDATE('')", 0), 0);
}

TEST_F(BuiltinContract, ExpiryOfAMonthContractAtAPastBar) {
    struct Case {
        PackedDateTime bar;
        double date;
        double days;
    };
    // The code CU09 has a month but no year, so the year comes from the bar. Both ends count: 15
    // March to 15 September is 184 days apart and gives 185. From 20 September 2010 the next date
    // is 360 days off and gives 361.
    for (const Case& c : std::vector<Case>{{PackedDateTime::Make(2010, 3, 15), 20100915, 185},
                                           {PackedDateTime::Make(2010, 9, 1), 20100915, 15},
                                           // Past the month's day: next year's contract.
                                           {PackedDateTime::Make(2010, 9, 20), 20110915, 361},
                                           {PackedDateTime::Make(1999, 3, 15), 0, 0}}) {
        // No test clock is set here, since date and days both follow from the bar's own day.
        BarSeries s = Series(0, 1, 70000, c.bar);
        EXPECT_EQ(s.At("HISEXPDATE", 0), c.date) << c.bar.Value();
        EXPECT_EQ(s.At("HISEXPDAYS", 0), c.days) << c.bar.Value();
    }
    // The first digit must stand at position 1 or 2.
    for (const char* code : {"0901", "CUXX09", "CU"}) {
        // Only the extra code changes while the name table keeps CU09, so the zeros show that the
        // month is read from the extra code. The first digit stands at position 0 in 0901, at 4 in
        // CUXX09, and nowhere in CU.
        std::strcpy(GetMarket(0)->extraCodes[1], code);
        BarSeries s = Series(0, 1, 70000, PackedDateTime::Make(2010, 3, 15));
        EXPECT_EQ(s.At("HISEXPDATE", 0), 0) << code;
        EXPECT_EQ(s.At("HISEXPDAYS", 0), 0) << code;
    }
}

TEST_F(BuiltinContract, BondFiguresOfABond) {
    BarSeries bond = Series(1, 1, 101.25);
    const BondInfoRecord& record = GetMarket(1)->bondInfo[1];
    struct Case {
        const char* formula;
        double value;
    };
    // An index is cut to its whole part, so 4.9 reads figure 4. Figure 20 is the price plus
    // accrued interest, 101.25 + 1.5 = 102.75. The remaining days are the record's stored 2600,
    // not a count from today. The coupon is compared with 4.26f because the float differs from
    // 4.26 by about 2e-7, more than the tolerance of 1e-9.
    for (const Case& c : std::vector<Case>{{"BONDSINFO(4)", 20310601},
                                           {"BONDSINFO(4.9)", 20310601},
                                           {"BONDSINFO(8)", 4.26f},
                                           {"BONDSINFO(9)", 2600},
                                           {"BONDSINFO(11)", 1},
                                           {"BONDSINFO(12)", 0},
                                           {"BONDSINFO(21)", 101.25},
                                           {"BONDSINFO(20)", 102.75},
                                           {"BONDSINFO(25)", 0.07},
                                           {"BONDSINFO(33)", 2.5},
                                           {"BONDSINFO(40)", 1.0234},
                                           {"BONDSINFO(41)", 0},
                                           {"BONDSINFO(22)", NotionalBondYield(101.25) * 100},
                                           {"BONDYIELD", BondYieldToMaturity(record, 101.25) * 100},
                                           {"DAYSTOEXPIRED('')", 2600},
                                           {"EXPIREDATE('')", 20310601},
                                           {"BONDSINFO2('010107', 4)", 20310601},
                                           {"BONDSINFO2('', 9)", 2600},
                                           {"BONDSINFO2('NOSUCH', 4)", 0}}) {
        EXPECT_NEAR(bond.At(c.formula, 0), c.value, 1e-9) << c.formula;
    }
    // A contract without a bond record has no figures, whatever the index.
    BarSeries stock = Series(1, 0, 10);
    for (const char* formula : {"BONDSINFO(4)", "BONDSINFO(21)", "BONDYIELD"})
        EXPECT_EQ(stock.At(formula, 0), 0) << formula;
    // The price of a named bond's figures is the current bar of the series being computed.
    EXPECT_NEAR(stock.At("BONDSINFO2('010107', 21)", 0), 10, 1e-9);
}

TEST_F(BuiltinContract, TreasuryFutureYieldIsTheNotionalBondsYield) {
    // The fixture gives this contract no bond record, yet its yield is not the 0 a stock gets: the
    // price 98.5 goes through NotionalBondYield, and the result is in percent.
    BarSeries tf = Series(2, 0, 98.5);
    EXPECT_NEAR(tf.At("BONDYIELD", 0), NotionalBondYield(98.5) * 100, 1e-9);
}
