// The facts box's rows: a bond's terms with the treasury-future deliveries' conversion factors, a treasury future's
// without them, dates and payment kinds as words, missing values empty; an option's terms with "-" for figures the
// calculator cannot give.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "charts/facts_box.h"
#include "marketdata/bond_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/charts/bond_terms.h"
#include "tests/shared/options_fixture.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Writes bond and option fields into markets built in memory, asks for the facts rows at a given
// conversion rate and compares labels with texts. Bond tests share the BondFacts fixture and
// option tests build on OptionTable; both assert that setup succeeded before asking for rows. This
// helper drops order and font, so those are checked on the row vector itself. An absent label
// looked up in the map yields an empty string, so an expected empty text does not prove that the
// row exists.
std::map<std::string, std::string> ByLabel(const std::vector<FactRow>& rows) {
    std::map<std::string, std::string> out;
    for (const FactRow& row : rows) out[row.label] = row.value;
    return out;
}

class BondFacts : public ::testing::Test {
  protected:
    // Names are entered before Init. A constructor cannot hold a fatal assertion, so the result
    // goes into ready, which each bond test asserts first.
    BondFacts() : markets(Setups()) {
        markets.NameTable("sh", {{"019547", "国债1547", 0}, {"019548", "国债1548", 0}});
        markets.NameTable("cffex", {{"T2503", "十债2503", 0}});
        ready = markets.Init();
    }
    static std::vector<MarketSetup> Setups() {
        MarketSetup bonds;
        bonds.id = 1000, bonds.kind = 0, bonds.folder = "sh", bonds.open = 930;
        bonds.varieties = {{202, "BD", {{930, 1130}, {1300, 1500}}}};
        MarketSetup futures;
        futures.id = 2300, futures.kind = 1, futures.folder = "cffex";
        futures.varieties = {{102, "T", {{930, 1130}, {1300, 1515}}}};
        return {bonds, futures};
    }
    // The market argument is a position in the list from Setups, 0 for sh and 1 for cffex, not an
    // id such as 1000.
    static STKPTR Ref(int market, int index) {
        STKPTR p(static_cast<uint8_t>(market), 0, static_cast<uint16_t>(index));
        p.Validate();
        return p;
    }
    // Returns the live record, so a test can change a single field after the terms are filled in.
    static BondInfoRecord& Bond(const STKPTR& p) { return SetTenYearBondTerms(GetMarket(p.market)->bondInfo[p.index]); }
    MarketTree markets;
    bool ready = false;
};

TEST_F(BondFacts, ABondReadsItsTermsAndTheFourDeliveriesConversionFactors) {
    ASSERT_TRUE(ready);
    const STKPTR bond = Ref(0, 0);
    Bond(bond);
    BondValueRecord& value = GetMarket(0)->bondValues[0];
    // The factor is held in millionths: 1012345 reads as 1.012345, while the zero below reads as
    // an empty text.
    value.conversionFactors[0] = 1012345;
    value.conversionFactors[1] = 0;
    GetMarket(0)->quotes[0].last = 101000;
    const std::vector<FactRow> rows = BondFactRows(bond, 2.0);
    auto facts = ByLabel(rows);
    EXPECT_EQ(facts["到期日"], "2025-12-31");
    EXPECT_EQ(facts["发行日"], "2015-06-01");
    EXPECT_EQ(facts["起息日"], "");
    EXPECT_EQ(facts["付息方式"], "每年付息 2 次");
    EXPECT_EQ(facts["期限"], "10年");
    EXPECT_EQ(facts["发行价"], "200.00");  // money follows the conversion
    EXPECT_EQ(facts["票面利率"], "3.50");  // a rate does not
    EXPECT_EQ(facts["利息"], "2.50");
    EXPECT_EQ(facts["到期天数"], "");
    EXPECT_EQ(facts["TF03转换因子"], "1.012345");
    EXPECT_EQ(facts["TF06转换因子"], "");
    // Twelve rows of terms plus four of conversion factors. The check is fatal so that rows[5]
    // below stays within the vector.
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.back().label, "TF12转换因子");
    EXPECT_FALSE(rows[5].figureFont);  // 期限 in words
}

TEST_F(BondFacts, PaymentKindsReadAsWordsAndAnEmptyRecordGivesNoRows) {
    ASSERT_TRUE(ready);
    const STKPTR bond = Ref(0, 0);
    const struct {
        uint8_t kind;
        const char* text;
    } cases[] = {{0, "贴现"}, {1, "到期还本付息"}, {2, "每年付息 2 次"}, {3, ""}};
    for (const auto& c : cases) {
        Bond(bond).paymentKind = c.kind;
        // The kind is cast to int because a uint8_t would be printed as a character.
        EXPECT_EQ(ByLabel(BondFactRows(bond, 1.0))["付息方式"], c.text) << int(c.kind);
    }
    EXPECT_TRUE(BondFactRows(Ref(0, 1), 1.0).empty());  // no bond record
}

TEST_F(BondFacts, ATreasuryFutureHasNoConversionFactorRows) {
    ASSERT_TRUE(ready);
    const STKPTR future = Ref(1, 0);
    Bond(future);
    // A factor is set so that the rows are missing because of the contract, not because the value
    // is zero.
    GetMarket(1)->bondValues[0].conversionFactors[0] = 1000000;
    const std::vector<FactRow> rows = BondFactRows(future, 1.0);
    ASSERT_EQ(rows.size(), 12u);
    for (const FactRow& row : rows) EXPECT_EQ(row.label.find("TF"), std::string::npos) << row.label;
}

class OptionFacts : public OptionTable {};

TEST_F(OptionFacts, AnOptionReadsItsKindSideAndStrikeWithDashesForMissingFigures) {
    ASSERT_TRUE(Build());
    Index()->Init(nullptr);
    const struct {
        const char* code;
        const char* side;
    } cases[] = {{"SR707C6000", "认购"}, {"CU1712P47000", "认沽"}};
    // The expected side matches the letter before the strike: C for a call, P for a put.
    for (const auto& c : cases) {
        auto facts = ByLabel(OptionFactRows(Ref(4, c.code), 1.0, 2017, 3, 1));
        EXPECT_EQ(facts["类型"], "期货期权") << c.code;
        EXPECT_EQ(facts["期权种类"], c.side) << c.code;
        EXPECT_EQ(facts["内在价值"], "-") << c.code;  // no prices yet
        EXPECT_EQ(facts["杠杆比率"], "-") << c.code;
    }
    EXPECT_EQ(ByLabel(OptionFactRows(Ref(4, "SR707C6000"), 1.0, 2017, 3, 1))["行权价格"], "6000.00");
    EXPECT_TRUE(OptionFactRows(Ref(4, "SR1707"), 1.0, 2017, 3, 1).empty());  // the underlying has no option record
}

}  // namespace
