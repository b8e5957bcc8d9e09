// Exchange time zones: the list of reference zones and its stored selection, the shifts between a market's zone,
// zone 0 and the selected zone, the markets' daylight rules and the Friday night rule of the parts conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/refer_mgr.h"
#include "core/user_path.h"
#include "core/workday_mgr.h"
#include "win32/profile_reads.h"
#include "market_fixture.h"
#include "testing/harness.h"

namespace {

using vxtest::FakeMarkets;

PackedDateTime P(int y, int mo, int d, int h, int mi) {
    return PackedDateTime::Make(y, mo, d, h, mi);
}

std::string Text(PackedDateTime t) {
    char buf[40];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u", t.year, t.month, t.day, t.hour, t.minute);
    return buf;
}

std::string Text(const DateTimeParts& p) {
    char buf[60];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return buf;
}

const char kTwoZones[] =
    "[Parameter]\nTotalNum=3\n[Refer1]\nTimeZone=8\nName=北京时间\n[Refer2]\nTimeZone=0\n"
    "[Refer3]\nTimeZone=0\nName=格林尼治\nbegin=20240101\nend=20250101\nbias=60\n";

class TimeZones : public ::testing::Test {
  protected:
    // Market 0 in zone 9, 1 in zone -5 with a daylight rule, 2 without a zone, 3 a night market in zone 9.
    TimeZones()
        : markets({{"TKY", 1, 900, 9, DateTimeParts(2024, 6, 3)},
                   {"NYM", 2, 900, -5, DateTimeParts(2024, 6, 3)},
                   {"NONE", 3, 900, -24, DateTimeParts(2024, 6, 3)},
                   {"NIGHT", 4, 1590, 9, DateTimeParts(2024, 6, 3)}}) {
        strcpy(saved, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        tree.WriteFile("vexa/cfg/TimeZone.ini", std::string(kTwoZones) + "[NYM]\nName=纽约\n");
        tree.WriteFile("vexa/cfg/daylight.ini",
                       "[nym]\nbegin=20240310\nend=20241103\nbias=60\n"
                       "[TKY]\nbegin=20240101\nend=20250101\nbias=30\n");
        tree.WriteFile("vexa/cfg/FridayEx.ini", "[NIGHT]\nFlag=1\nValue=230\n[TKY]\nFlag=1\nValue=100\n");
        WorkdayMgr().Load("..\\cfg\\holiday.ini", "..\\cfg\\exwkday.ini", "..\\cfg\\FridayEx.ini");
    }
    ~TimeZones() override {
        WorkdayMgr().Load("..\\cfg\\none.ini", "..\\cfg\\none.ini", "..\\cfg\\none.ini");
        strcpy(UserPath, saved);
    }
    // Loads with entry 1 (zone 8) selected.
    void LoadWithBeijing() {
        zones.Load();
        zones.SetCurrent(1);
    }

    char saved[260];
    vxtest::RuntimeTree tree;
    FakeMarkets markets;
    CReferMgr zones;
};

}  // namespace

TEST_F(TimeZones, ListSkipsNamelessSections) {
    zones.Load();
    EXPECT_EQ(zones.GetCount(), 3);
    EXPECT_EQ(zones.GetName(0), "交易所");
    EXPECT_EQ(zones.GetName(1), "北京时间");
    EXPECT_EQ(zones.GetName(2), "格林尼治");
    EXPECT_EQ(zones.GetName(7), "交易所");
    EXPECT_EQ(zones.GetCurrent(), 0);
}

TEST_F(TimeZones, WildTotalNumIsBoundedByTheFile) {
    tree.WriteFile("vexa/cfg/TimeZone.ini", "[Parameter]\nTotalNum=2000000000\n[Refer1]\nTimeZone=8\nName=A\n");
    zones.Load();
    EXPECT_EQ(zones.GetCount(), 2);
}

TEST_F(TimeZones, SelectionIsStoredAndCheckedOnLoad) {
    zones.Load();
    zones.SetCurrent(2);
    EXPECT_EQ(zones.GetCurrent(), 2);
    CReferMgr reloaded;
    reloaded.Load();
    EXPECT_EQ(reloaded.GetCurrent(), 2);

    for (int wrong : {-1, 7, 3}) {
        zones.SetCurrent(wrong);
        EXPECT_EQ(zones.GetCurrent(), 0) << wrong;
    }
    tree.WriteFile("VexaUser/Setting.ini", "[Parameter]\nTimeZone=5\n");
    reloaded.Load();
    EXPECT_EQ(reloaded.GetCurrent(), 0);
}

TEST_F(TimeZones, MarketZoneToSelectedZone) {
    LoadWithBeijing();
    struct Case {
        PackedDateTime in;
        const char* display;
    };
    for (auto c : std::vector<Case>{{P(2024, 3, 1, 0, 30), "2024-02-29 23:30"},
                                    {P(2024, 3, 1, 10, 15), "2024-03-01 09:15"},
                                    {P(2024, 1, 1, 0, 0), "2023-12-31 23:00"}})
        EXPECT_EQ(Text(zones.MarketToDisplay(0, c.in)), c.display) << Text(c.in);
    EXPECT_EQ(Text(zones.MarketToLocal(0, P(2024, 3, 1, 8, 59))), "2024-02-29 23:59");
    EXPECT_EQ(Text(zones.LocalToMarket(0, P(2024, 2, 29, 23, 59))), "2024-03-01 08:59");
    EXPECT_EQ(Text(zones.LocalToDisplay(P(2024, 12, 31, 20, 0))), "2025-01-01 04:00");
    EXPECT_EQ(zones.MarketHourToDisplay(0, 0), 23);
}

TEST_F(TimeZones, DaylightRuleAppliesInsideItsDatesOnly) {
    LoadWithBeijing();
    struct Case {
        PackedDateTime market;
        const char* display;
    };
    for (auto c : std::vector<Case>{{P(2024, 6, 3, 9, 30), "2024-06-03 21:30"},   // back one hour, then +13
                                    {P(2024, 3, 10, 9, 30), "2024-03-10 21:30"},  // the first day counts
                                    {P(2024, 11, 3, 9, 30), "2024-11-03 22:30"},  // the end date does not
                                    {P(2024, 2, 1, 9, 30), "2024-02-01 22:30"}})
        EXPECT_EQ(Text(zones.MarketToDisplay(1, c.market)), c.display) << Text(c.market);
    // Forward into the market's zone: zone 0 12:30 is 07:30 standard time, 08:30 with the daylight hour.
    EXPECT_EQ(Text(zones.LocalToMarket(1, P(2024, 6, 3, 12, 30))), "2024-06-03 08:30");
    // A bias other than 60 never moves a time.
    EXPECT_EQ(Text(zones.MarketToDisplay(0, P(2024, 6, 3, 9, 30))), "2024-06-03 08:30");
}

TEST_F(TimeZones, SelectedEntrysOwnRuleShiftsLocalTimes) {
    zones.Load();
    zones.SetCurrent(2);  // zone 0 with a daylight hour through 2024
    EXPECT_EQ(Text(zones.LocalToDisplay(P(2024, 6, 3, 23, 30))), "2024-06-04 00:30");
    EXPECT_EQ(Text(zones.LocalToDisplay(P(2025, 6, 3, 23, 30))), "2025-06-03 23:30");
}

TEST_F(TimeZones, NoZoneMeansNoConversion) {
    zones.Load();  // entry 0 selected
    EXPECT_EQ(Text(zones.MarketToDisplay(0, P(2024, 3, 1, 0, 30))), "2024-03-01 00:30");
    EXPECT_EQ(Text(zones.MarketToDisplay(1, P(2024, 6, 3, 9, 30))), "2024-06-03 09:30");  // no daylight step
    zones.SetCurrent(1);
    EXPECT_EQ(Text(zones.MarketToDisplay(2, P(2024, 3, 1, 0, 30))), "2024-03-01 00:30");  // market without zone
    EXPECT_EQ(Text(zones.MarketToDisplay(4, P(2024, 3, 1, 0, 30))), "2024-03-01 00:30");  // out of range
    EXPECT_EQ(zones.MarketHourToDisplay(4, 5), 5);
}

TEST_F(TimeZones, PartsConversionsNormalizeNightHoursFirst) {
    LoadWithBeijing();
    // 2024-03-15 is a Friday; the night market's Friday session ends at 02:30.
    EXPECT_EQ(Text(zones.MarketToDisplayParts(3, DateTimeParts(2024, 3, 15, 26, 40, 0))), "2024-03-18 01:40");
    EXPECT_EQ(Text(zones.MarketToDisplayParts(3, DateTimeParts(2024, 3, 15, 25, 30, 0))), "2024-03-16 00:30");
    EXPECT_EQ(Text(zones.DisplayToMarketParts(3, DateTimeParts(2024, 3, 16, 23, 30, 0))), "2024-03-17 00:30");
    EXPECT_EQ(Text(zones.LocalToMarketParts(1, DateTimeParts(2024, 6, 3, 23, 30, 0))), "2024-06-03 19:30");
    // A market out of range is only normalized, with the first market's FridayEx minute (01:00 on Saturday).
    EXPECT_EQ(Text(zones.MarketToDisplayParts(9, DateTimeParts(2024, 3, 15, 25, 30, 0))), "2024-03-18 01:30");
    EXPECT_EQ(Text(zones.DisplayToMarketParts(9, DateTimeParts(2024, 3, 15, 25, 30, 0))), "2024-03-15 25:30");
}

TEST_F(TimeZones, TickHoursFoldAndShiftAlone) {
    LoadWithBeijing();
    TickTime t = DateTimeParts(0, 6, 3, 26, 15, 40).ToTickTime();
    TickTime shown = zones.MarketTickToDisplay(0, t);
    EXPECT_EQ(shown.hour, 1u);  // 26 folds to 2, zone 9 to zone 8
    EXPECT_EQ(shown.day, 3u);
    EXPECT_EQ(shown.month, 6u);
    EXPECT_EQ(shown.minute, 15u);
    EXPECT_EQ(shown.second, 40u);
    EXPECT_EQ(zones.MarketTickToDisplay(1, DateTimeParts(0, 1, 1, 0, 0, 0).ToTickTime()).hour,
              12u);                                       // DST by trading day
    EXPECT_EQ(zones.MarketTickToDisplay(9, t).hour, 2u);  // out of range: folded only
}

TEST_F(TimeZones, MarketZoneNames) {
    zones.Load();
    char name[32];
    EXPECT_EQ(zones.GetMarketZoneName(1, name, sizeof name), 4);
    EXPECT_STREQ(name, "纽约");
    EXPECT_EQ(zones.GetMarketZoneName(0, name, sizeof name), 6);
    EXPECT_STREQ(name, "交易所");
    EXPECT_EQ(zones.GetMarketZoneName(0, nullptr, 0), 1);
    EXPECT_EQ(zones.GetMarketZoneName(4, name, sizeof name), 0);
    EXPECT_EQ(zones.GetMarketZoneName(1, name, 3), 2);  // cut to the buffer
    EXPECT_STREQ(name, "纽");
    ASSERT_NE(zones.GetMarketDaylight(1), nullptr);  // found without regard to case
    EXPECT_EQ(zones.GetMarketDaylight(1)->begin, 20240310);
    EXPECT_EQ(zones.GetMarketDaylight(2), nullptr);
}

// The deal lists ask for the name in every paint: it is kept from the last load, and a load sees a changed file.
TEST_F(TimeZones, MarketZoneNamesAreKeptFromTheLoad) {
    zones.Load();
    char name[32];
    const uint64_t before = VxProfileReadCount();
    for (int i = 0; i < 3; ++i) zones.GetMarketZoneName(uint8_t(i), name, sizeof name);
    EXPECT_EQ(VxProfileReadCount(), before);
    tree.WriteFile("vexa/cfg/TimeZone.ini", std::string(kTwoZones) + "[nym]\nName=芝加哥\n[TKY]\n");
    EXPECT_EQ(zones.GetMarketZoneName(1, name, sizeof name), 4);
    EXPECT_STREQ(name, "纽约");
    zones.Load();
    EXPECT_EQ(zones.GetMarketZoneName(1, name, sizeof name), 6);
    EXPECT_STREQ(name, "芝加哥");  // the section found without regard to case
    EXPECT_EQ(zones.GetMarketZoneName(0, name, sizeof name), 6);
    EXPECT_STREQ(name, "交易所");  // a section without a name
}
