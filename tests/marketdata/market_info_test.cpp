// Market definitions: the table file, its time conversion, the checks on what it holds, and the variety lookup.
#include "marketdata/market_info.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/shared/market_fixture.h"

namespace {

using vxtest::LoadTable;
using vxtest::MakeTableFile;
using vxtest::MarketSetup;

// Table times are written as HHMM and loading turns them into minutes after midnight: 2630 is 26 *
// 60 + 30 = 1590, and the default close of 1500 becomes 900. A night close stays above 1440
// instead of wrapping to 150, so a session's end remains larger than its start.
TEST(MarketDefinitions, TimesBecomeMinutesAndNightCloseRunsPastMidnight) {
    MarketSetup night;
    night.close = 2630;
    night.varieties = {{100, "cu", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    MarketSetup day;
    day.id = 2000;
    ASSERT_TRUE(LoadTable(MakeTableFile({night, day})));
    ASSERT_EQ(MarketCount, 2);
    // The plus makes a temporary int of the field, because the macro binds its arguments by
    // reference and the record is packed, with closeMinute at the odd offset 41.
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

// The file holds two records but its header says one. The second is copied as it stands, so its
// closeMinute is still the HHMM value 1500 and not 900 minutes. An index has to be checked against
// MarketCount before its times are used.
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
    // The length must be exact even when few markets are in use: one missing byte at the end is
    // enough for a refusal.
    shortFile.resize(kMarketTableFileSize - 1);
    EXPECT_FALSE(LoadTable(shortFile));
    EXPECT_FALSE(LoadTable(std::string()));
    EXPECT_EQ(MarketCount, 1);
    EXPECT_EQ(+MarketDefinitions[0].id, 4242);
    // 900 also shows that the kept table was not converted a second time, since 900 read as HHMM
    // would have become 540.
    EXPECT_EQ(+MarketDefinitions[0].closeMinute, 900);
}

TEST(MarketDefinitions, AMarketWithADamagedFieldRefusesTheTableAndTheTableIsKept) {
    MarketSetup kept;
    kept.id = 4242;
    ASSERT_TRUE(LoadTable(MakeTableFile({kept})));
    const size_t second = kMarketTableHeader + sizeof(MKTINFO);  // the damage is in the second market
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    };
    // 1275 would mean 75 minutes past twelve, so it fails as a time although it is smaller than
    // many valid ones.
    const uint16_t manyVarieties = 40, badTime = 1275, manyMarkets = 200;
    // Offsets count from the start of the second record. Its first variety begins at 43, and
    // inside that the session count is at 31 and the first session start at 32. Each unterminated
    // text fills its field exactly, such as 21 bytes from offset 3 up to the folder at 24, which
    // leaves no terminating zero.
    const std::vector<Case> cases = {
        {"market count", 8, std::string(reinterpret_cast<const char*>(&manyMarkets), 2)},
        {"variety count", second + 37, std::string(reinterpret_cast<const char*>(&manyVarieties), 2)},
        {"session count", second + 43 + 31, std::string(1, '\x09')},
        {"session time", second + 43 + 32, std::string(reinterpret_cast<const char*>(&badTime), 2)},
        {"opening time", second + 39, std::string(reinterpret_cast<const char*>(&badTime), 2)},
        {"unterminated name", second + 3, std::string(21, 'N')},
        {"control byte in the name", second + 3, "a\x01"},
        {"unterminated folder", second + 24, std::string(9, 'F')},
        {"folder not ASCII", second + 24, "\xb2\xe2"},
        {"variety code not ASCII", second + 43 + 22, "\xb2\xe2"},
        {"unterminated extension", second + 1739, "eeee"},
    };
    for (const Case& c : cases) {
        std::string bytes = MakeTableFile({MarketSetup{}, MarketSetup{}});
        // As many bytes are replaced as are written, so the file keeps its size and the refusal
        // comes from the field, not from the length check.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_FALSE(LoadTable(bytes)) << c.what;
        EXPECT_EQ(MarketCount, 1) << c.what;
        EXPECT_EQ(+MarketDefinitions[0].id, 4242) << c.what;
    }
    // A record beyond the count is not a market: its damage does not matter.
    std::string beyond = MakeTableFile({MarketSetup{}, MarketSetup{}}, 1);
    beyond.replace(second + 3, 21, std::string(21, 'N'));
    EXPECT_TRUE(LoadTable(beyond));
}

TEST(MarketDefinitions, RandomBytesOfTheRightSizeAreRefusedAndLoggedWithoutTheirBytes) {
    MarketSetup kept;
    kept.id = 4242;
    ASSERT_TRUE(LoadTable(MakeTableFile({kept})));
    std::string bytes(kMarketTableFileSize, '\0');
    uint32_t state = 27;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    for (char& b : bytes) b = char((state = state * 1103515245u + 12345u) >> 24);
    // A count of 92 gets past the check of the header, which is why the log below names market 0,
    // the first record.
    bytes[8] = 92;
    bytes[9] = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTable(bytes));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MarketCount, 1);
    EXPECT_NE(log.find("market 0"), std::string::npos) << log;
    for (char c : log) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << log;
}

// A session that breaks a rule does not refuse the table; it ends the list. A bad first session
// therefore leaves 0 even when the second is good. The session 0100 to 2630 runs from minute 60 to
// 1590, which is 1530 minutes and more than the 1440 of a day.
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

// The result is the position in the market's variety list. An unknown code and a market index out
// of range both give -1, so callers have to test it before indexing.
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
    // A kind without a label gets the text for unknown, not a null pointer.
    EXPECT_STREQ(MarketKindLabel(9), "未知");
}

}  // namespace
