// The days a report asks for: the recent ranges, an explicit range, and the walk through trading days that stops
// before today's trading day.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "trading/settle_walk.h"

namespace {

// The harness gives milliseconds in UTC and RecentRange takes a time_t, hence the division by
// 1000. Noon keeps the date well away from midnight.
time_t ChinaNoon(int y, int m, int d) {
    return time_t(vxtest::TestClock::ChinaLocalToUtcMillis(y, m, d, 12, 0, 0) / 1000);
}

// Stands in for the trading calendar: Monday to Friday trade, and holidays are not known. 20261214
// splits into year 126 (from 1900), month 11 (from 0) and day 14.
bool Weekday(int yyyymmdd) {
    struct tm t {};
    t.tm_year = yyyymmdd / 10000 - 1900;
    t.tm_mon = yyyymmdd / 100 % 100 - 1;
    t.tm_mday = yyyymmdd % 100;
    t.tm_hour = 12;
    // tm_wday starts at 0, a Sunday, and gets its real value only from mktime; without this call
    // every date would be refused.
    mktime(&t);
    return t.tm_wday != 0 && t.tm_wday != 6;
}

// The walk tells its end by writing an empty date. The cap of 400 days keeps a walk that never
// ends from hanging the test.
std::vector<std::string> WalkAll(StatementWalk& walk) {
    std::vector<std::string> days;
    char date[16] = {};
    for (walk.NextStatementDate(date); date[0] && days.size() < 400; walk.NextStatementDate(date)) days.push_back(date);
    return days;
}

TEST(StatementWalk, LastWeekAsksOnlyItsTradingDays) {
    vxtest::ScopedTz tz("Asia/Shanghai");
    StatementWalk walk;
    // Wednesday 2026-12-16: the seven days before are 12-09 .. 12-15, with a weekend inside.
    ASSERT_TRUE(RecentRange(2, ChinaNoon(2026, 12, 16), walk.Range));
    EXPECT_STREQ(walk.Range.StartDate, "20261209");
    EXPECT_STREQ(walk.Range.EndDate, "20261215");
    EXPECT_EQ(walk.Range.DayCount, 7);
    walk.TodayTradingDay = 20261216;
    walk.TradingDay = Weekday;
    EXPECT_EQ(WalkAll(walk), (std::vector<std::string>{"20261209", "20261210", "20261211", "20261214", "20261215"}));
    // The index is back at 0 after the empty date, so the same walk can be run again.
    EXPECT_EQ(walk.StatementWalkIndex, 0);

    ASSERT_TRUE(RecentRange(3, ChinaNoon(2026, 12, 16), walk.Range));
    EXPECT_STREQ(walk.Range.StartDate, "20261116");
    EXPECT_EQ(walk.Range.DayCount, 30);
    // Range 2 gives seven days and range 3 thirty, 11-16 to 12-15; 4 is not a recent range and is
    // refused.
    EXPECT_FALSE(RecentRange(4, ChinaNoon(2026, 12, 16), walk.Range));
}

TEST(StatementWalk, TodaysTradingDayEndsTheWalk) {
    vxtest::ScopedTz tz("Asia/Shanghai");
    StatementWalk walk;
    ASSERT_TRUE(ExplicitRange(20261210, 20261218, walk.Range));
    walk.TodayTradingDay = 20261214;
    walk.TradingDay = Weekday;
    // The range runs to 12-18, but 12-12 and 12-13 are a weekend and 12-14 is today's trading day,
    // which is itself left out.
    EXPECT_EQ(WalkAll(walk), (std::vector<std::string>{"20261210", "20261211"}));
    // No trading day known: nothing is ever asked.
    walk.TodayTradingDay = 0;
    EXPECT_TRUE(WalkAll(walk).empty());
}

TEST(StatementWalk, ExplicitRanges) {
    vxtest::ScopedTz tz("Asia/Shanghai");
    StatementRange range;
    // An end before its start is refused, while equal dates make one day because both ends count.
    EXPECT_FALSE(ExplicitRange(20261215, 20261214, range));
    ASSERT_TRUE(ExplicitRange(20261214, 20261214, range));
    EXPECT_EQ(range.DayCount, 1);
    StatementWalk walk;
    walk.Range = range;
    walk.TodayTradingDay = 20270101;
    EXPECT_EQ(WalkAll(walk), (std::vector<std::string>{"20261214"}));
    // Counts must cross month ends: 11-30 and 12-01 are two days, and 02-28 to 03-01 are three in
    // the leap year 2024.
    ASSERT_TRUE(ExplicitRange(20261130, 20261201, range));
    EXPECT_EQ(range.DayCount, 2);
    ASSERT_TRUE(ExplicitRange(20240228, 20240301, range));
    EXPECT_EQ(range.DayCount, 3);
}

TEST(StatementWalk, DateTexts) {
    struct Case {
        const char* text;
        int date;
    };
    // Either separator or none is taken, and single digits too. An impossible day gives 0 instead
    // of rolling over into March, as do missing parts and trailing text.
    for (const Case& c : std::vector<Case>{{"2026-12-14", 20261214},
                                           {"2026/1/5", 20260105},
                                           {"20261214", 20261214},
                                           {"2026-02-30", 0},
                                           {"2026-12", 0},
                                           {"abc", 0},
                                           {"", 0},
                                           {"2026-12-14x", 0}})
        EXPECT_EQ(ParseDateText(c.text), c.date) << c.text;
}

}  // namespace
