// Bond reference data loaded into the market objects at the end of the market initialisation.
#include "marketdata/bond_reference.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/user_path.h"
#include "marketdata/bond_records.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Fills in the id, kind and folder; the other settings keep the defaults of MarketSetup.
MarketSetup Market(int16_t id, uint8_t kind, const std::string& folder) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    return m;
}

// Returns the bytes of one file record, cut at kBondInfoFileRecordSize and not at the size of the
// struct. A code of 21 characters leaves no room for a terminator, and the unread bytes are filled
// with 'x' so that they do not pass for zeros.
std::string InfoRecord(int16_t marketId, const std::string& code, int32_t valueDate, int32_t maturity) {
    BondInfoRecord b;
    memset(&b, 0, sizeof b);
    b.marketId = marketId;
    memcpy(b.code, code.data(), code.size() < 21 ? code.size() : 21);
    memset(b.unread, 'x', sizeof b.unread);
    b.valueDate = valueDate;
    b.maturityDate = maturity;
    b.faceValue = 100;
    b.couponRate = 3.5f;
    b.paymentKind = kBondPeriodic;
    b.couponsPerYear = 2;
    return std::string(reinterpret_cast<const char*>(&b), kBondInfoFileRecordSize);
}

// The four factors count up from first, so a value read back later tells which record it came
// from. The code must fit its field.
std::string ValueRecord(int16_t marketId, const std::string& code, int32_t first) {
    BondValueRecord v;
    memset(&v, 0, sizeof v);
    v.marketId = marketId;
    memcpy(v.code, code.data(), code.size());
    for (int i = 0; i < 4; ++i) v.conversionFactors[i] = first + i;
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Positions: 0 szse (1001), 1 cffex (2300, with extra codes). The local date is 2024-03-12.
class BondFiles : public ::testing::Test {
  protected:
    // Members are initialised in the order of their declaration, so the clock is fixed before the
    // tree is built. UserPath is a global, which is why it is saved here and put back in the
    // destructor.
    BondFiles() : clock(2024, 3, 12, 10), tree({Market(1001, 0, "szse"), Market(2300, 1, "cffex")}) {
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        tree.NameTable("szse", {{"101901", "国债"}, {std::string(20, 'A'), "长代码"}});
        tree.NameTable(
            "cffex", {{"040203", "TF03"}, {"040206", "TF06"}, {"040209", "TF09"}, {"040212", "TF12"}, {"T2406", "T"}});
        std::string extra;
        // One zero-padded field of 21 bytes for each cffex instrument, in the order of the name
        // table above: TF2403 stands beside 040203.
        for (const char* code : {"TF2403", "TF2406", "TF2409", "TF2412", "T2406"}) {
            std::string field(21, '\0');
            memcpy(&field[0], code, strlen(code));
            extra += field;
        }
        tree.Tree().WriteFile("vexa/data/cffex/nametble.vx", extra);
    }
    ~BondFiles() override { strcpy(UserPath, savedUserPath); }
    void Cfg(const std::string& file, const std::string& bytes) { tree.Tree().WriteFile("vexa/cfg/" + file, bytes); }
    // To be used after tree.Init(), which loads the records; index is the position in the market's
    // name table.
    static const BondInfoRecord& Info(int market, int index) { return GetMarket(market)->bondInfo[index]; }

    char savedUserPath[260];
    TestClock clock;
    MarketTree tree;
};

// Without the file even the notional bonds are left out, though the flexibility codes still get
// their defaults. An empty BondsInfo.dat is enough to have them built, as the user copy test
// shows.
TEST_F(BondFiles, WithoutBondsInfoNoBondIsBuilt) {
    ASSERT_TRUE(tree.Init());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Info(1, i).code[0], '\0') << i;
    EXPECT_STREQ(GetFlexibilityCode(1), "040206");
    EXPECT_EQ(GetFlexibilityCode(4), nullptr);
}

TEST_F(BondFiles, RecordsOfLoadedInstrumentsAndTheNotionalBonds) {
    std::string longCode(21, 'A');  // unterminated: runs into the bytes after the field
    // The first and fourth records have an instrument to go to; 999999 has none, and the third
    // repeats a known code under another market id, so both id and code must match.
    Cfg("BondsInfo.dat", InfoRecord(1001, "101901", 20200315, 20300315) + InfoRecord(1001, "999999", 20200315, 0) +
                             InfoRecord(7777, "101901", 20100101, 0) + InfoRecord(1001, longCode, 20200315, 20300315) +
                             InfoRecord(1001, "101901", 20200315, 20300315).substr(0, 100));
    ASSERT_TRUE(tree.Init());

    const BondInfoRecord& bond = Info(0, 0);
    EXPECT_STREQ(bond.code, "101901");
    EXPECT_EQ(+bond.valueDate, 20200315);  // not the 2010 value date of market 7777's record
    // Seen from 2024-03-12 the coupon of 03-15 is still to come. From there to 2030-03-15 there
    // are two a year for six years and the final one, 13 in all.
    EXPECT_EQ(+bond.lastCoupon, 20230915);
    EXPECT_EQ(+bond.nextCoupon, 20240315);
    EXPECT_EQ(+bond.daysToNextCoupon, 3);
    EXPECT_EQ(+bond.couponCount, 13);
    const BondInfoRecord& cut = Info(0, 1);
    // The code of 21 characters is cut to 20 and so matches the second szse instrument.
    EXPECT_EQ(std::string(cut.code), std::string(20, 'A'));

    // TF06: the second Friday of June 2024, 2024-06-14, is 94 days away; the notional bond counts one more.
    const BondInfoRecord& notional = Info(1, 1);
    EXPECT_STREQ(notional.code, "040206");
    EXPECT_EQ(+notional.marketId, 2300);
    EXPECT_EQ(+notional.maturityDate, 0);
    EXPECT_EQ(+notional.daysToMaturity, 95);
    EXPECT_EQ(+notional.faceValue, 100.0f);
    EXPECT_EQ(+notional.couponRate, 3.0f);
    EXPECT_EQ(+notional.term, 5.0f);
    EXPECT_EQ(+notional.paymentKind, kBondPeriodic);
    EXPECT_EQ(+notional.couponsPerYear, 1);
    EXPECT_EQ(+notional.lastCoupon, 0);
    // A contract already over counts zero days, plus the same extra one.
    EXPECT_EQ(+Info(1, 0).daysToMaturity, 1);  // TF03 ended on 2024-03-08
    EXPECT_EQ(Info(1, 4).code[0], '\0');
}

// The TF06 entry of the user's Setting.ini wins over the one in cfg, and contracts without an
// entry keep their default. The notional bond follows the code: it is stored at T2406, position 4,
// and position 1 stays empty.
TEST_F(BondFiles, FlexibilityCodeFromTheUserCopy) {
    Cfg("Setting.ini", "[Flexibility]\nTF06=040206\n");
    tree.Tree().WriteFile("VexaUser/Setting.ini", "[Flexibility]\nTF06=T2406\n");
    Cfg("BondsInfo.dat", "");
    ASSERT_TRUE(tree.Init());
    EXPECT_STREQ(GetFlexibilityCode(1), "T2406");
    EXPECT_STREQ(GetFlexibilityCode(2), "040209");
    EXPECT_EQ(Info(1, 1).code[0], '\0');
    // T2406 falls on the last day of May, 2024-05-31.
    EXPECT_STREQ(Info(1, 4).code, "T2406");
    // 19 days left in March, 30 in April and 31 in May make 80, plus one.
    EXPECT_EQ(+Info(1, 4).daysToMaturity, 81);
}

TEST_F(BondFiles, ConversionFactorsOfKnownCodesLaterRecordsWin) {
    // T2406 of market 2300 comes twice, with 1 to 4 and then 5 to 8, and the second set stays. The
    // record starting at 20 has the same code under market 1001 and must not replace it.
    Cfg("BondValue.dat", ValueRecord(2300, "T2406", 1) + ValueRecord(2300, "NONE", 10) + ValueRecord(2300, "T2406", 5) +
                             ValueRecord(1001, "T2406", 20) + ValueRecord(2300, "040203", 30).substr(0, 40));
    ASSERT_TRUE(tree.Init());
    const BondValueRecord* values = GetMarket(1)->bondValues;
    EXPECT_EQ(+values[4].conversionFactors[0], 5);
    EXPECT_EQ(+values[4].conversionFactors[3], 8);
    EXPECT_EQ(+values[0].conversionFactors[0], 0);  // the short record is not read
    EXPECT_EQ(+GetMarket(0)->bondValues[0].conversionFactors[0], 0);
}

}  // namespace
