// Market definitions: the table file, its time conversion, the checks on what it holds, and the variety lookup.
#include "marketdata/market_info.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/shared/market_fixture.h"

namespace {

using vxtest::LoadTable;
using vxtest::MakeTableFile;
using vxtest::MarketSetup;

TEST(MarketDefinitions, TimesBecomeMinutesAndNightCloseRunsPastMidnight) {
    MarketSetup night;
    night.close = 2630;
    night.varieties = {{100, "cu", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    MarketSetup day;
    day.id = 2000;
    ASSERT_TRUE(LoadTable(MakeTableFile({night, day})));
    ASSERT_EQ(MarketCount, 2);
    EXPECT_EQ(+MarketDefinitions[0].closeMinute, 1590);
    EXPECT_GE(+MarketDefinitions[0].closeMinute, 1440);
    EXPECT_EQ(+MarketDefinitions[1].closeMinute, 900);
    EXPECT_EQ(+MarketDefinitions[1].openMinute, 540);
    const VARIETYINFO& cu = MarketDefinitions[0].varieties[0];
    EXPECT_EQ(+cu.sessionStart[0], 1260);
    EXPECT_EQ(+cu.sessionEnd[0], 1590);
    EXPECT_EQ(+(cu.sessionEnd[1] - cu.sessionStart[1]), 75);  // 0900-1015
    EXPECT_EQ(+cu.sessionCount, 4);
}

TEST(MarketDefinitions, RecordsBeyondTheCountAreLoadedButNotConverted) {
    MarketSetup a, b;
    b.id = 3000;
    ASSERT_TRUE(LoadTable(MakeTableFile({a, b}, 1)));
    EXPECT_EQ(MarketCount, 1);
    EXPECT_EQ(+MarketDefinitions[1].id, 3000);
    EXPECT_EQ(+MarketDefinitions[1].closeMinute, 1500);
}

TEST(MarketDefinitions, ShortFileIsRefusedAndTheTableKept) {
    MarketSetup a;
    a.id = 4242;
    ASSERT_TRUE(LoadTable(MakeTableFile({a})));
    std::string shortFile = MakeTableFile({MarketSetup{}, MarketSetup{}});
    shortFile.resize(kMarketTableFileSize - 1);
    EXPECT_FALSE(LoadTable(shortFile));
    EXPECT_FALSE(LoadTable(std::string()));
    EXPECT_EQ(MarketCount, 1);
    EXPECT_EQ(+MarketDefinitions[0].id, 4242);
    EXPECT_EQ(+MarketDefinitions[0].closeMinute, 900);
}

TEST(MarketDefinitions, CountsAreClamped) {
    std::string bytes = MakeTableFile({MarketSetup{}}, 200);
    // Variety count 40 and a session count of 9 in the first market's first variety.
    uint16_t varieties = 40;
    memcpy(&bytes[kMarketTableHeader + 37], &varieties, 2);
    bytes[kMarketTableHeader + 43 + 31] = 9;
    ASSERT_TRUE(LoadTable(bytes));
    EXPECT_EQ(MarketCount, 128);
    EXPECT_EQ(+MarketDefinitions[0].varietyCount, 32);
    EXPECT_LE(+MarketDefinitions[0].varieties[0].sessionCount, 4);
}

TEST(MarketDefinitions, SessionsMustRunForwardAndLastAtMostADay) {
    struct Case {
        std::vector<vxtest::SessionSetup> sessions;
        int kept;
    };
    std::vector<Case> cases = {
        {{{900, 1130}, {1300, 1500}}, 2}, {{{2100, 2630}, {900, 1500}}, 2},  // a night session past midnight
        {{{1500, 900}, {1300, 1500}}, 0},                                    // backwards
        {{{900, 1130}, {1300, 1300}}, 1},                                    // empty
        {{{900, 1130}, {100, 2630}}, 1},                                     // longer than a day
        {{{900, 1130}, {4730, 4830}}, 1},                                    // beyond the extended day
    };
    for (const Case& c : cases) {
        MarketSetup m;
        m.varieties = {{100, "IF", c.sessions}};
        ASSERT_TRUE(LoadTable(MakeTableFile({m})));
        EXPECT_EQ(+MarketDefinitions[0].varieties[0].sessionCount, c.kept) << c.sessions[1].start;
    }
}

TEST(MarketDefinitions, TextFieldsAreTerminated) {
    std::string bytes = MakeTableFile({MarketSetup{}});
    size_t record = kMarketTableHeader;
    memset(&bytes[record + 3], 'N', 21);       // name
    memset(&bytes[record + 24], 'F', 9);       // folder
    memset(&bytes[record + 43 + 22], 'C', 9);  // first variety's code
    memset(&bytes[record + 1739], 'e', 4);     // extension
    ASSERT_TRUE(LoadTable(bytes));
    const MKTINFO& m = MarketDefinitions[0];
    EXPECT_EQ(strlen(m.name), 20u);
    EXPECT_EQ(strlen(m.folder), 8u);
    EXPECT_EQ(strlen(m.varieties[0].code), 8u);
    EXPECT_EQ(strlen(m.extension), 3u);
}

TEST(MarketDefinitions, VarietyLookupIgnoresLetterCase) {
    MarketSetup m;
    m.varieties = {{100, "IF", {{930, 1130}}}, {100, "cu", {{900, 1500}}}};
    ASSERT_TRUE(LoadTable(MakeTableFile({m})));
    EXPECT_EQ(FindVarietyByCode(0, "CU"), 1);
    EXPECT_EQ(FindVarietyByCode(0, "if"), 0);
    EXPECT_EQ(FindVarietyByCode(0, "IH"), -1);
    EXPECT_EQ(FindVarietyByCode(1, "IF"), -1);  // no such market
    EXPECT_EQ(FindVarietyByCode(-1, "IF"), -1);
}

TEST(MarketDefinitions, KindLabels) {
    EXPECT_STREQ(MarketKindLabel(1), "国内期货");
    EXPECT_STREQ(MarketKindLabel(8), "债券");
    EXPECT_STREQ(MarketKindLabel(9), "未知");
}

}  // namespace
