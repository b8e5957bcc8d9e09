// The trading calendar: holidays and extra workdays per market and year, FridayEx minutes, the trading date of a
// night market, the shipped 2025 holiday list, and the quoted splitting of day lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/holiday_tables.h"
#include "core/split_quoted.h"
#include "core/workday_mgr.h"
#include "market_fixture.h"
#include "testing/harness.h"

namespace {

using vxtest::FakeMarket;
using vxtest::FakeMarkets;

// Seconds are left out, so two times in the same minute give the same text. Five ints of at most
// 11 characters, four separators and the final zero make exactly 60 bytes.
std::string Text(const DateTimeParts& p) {
    char buf[60];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return buf;
}

// Tests pass a market's index, 0 to 3, while the ini files use its name or its id: index 0 is
// "SHFE" with id 2000. The closing minute counts from midnight of the session day, so 1590 is
// 26:30, that is 02:30 of the next day, and 900 is 15:00.
class Calendar : public ::testing::Test {
  protected:
    // Market 0 trades by day, 1 and 2 have night sessions (close 02:30 of the next day); 2 has a FridayEx entry.
    Calendar()
        : markets({{"SHFE", 2000, 1590, 8, {}},
                   {"DCE", 200, 1590, 8, {}},
                   {"NIGHT", 2100, 1590, 8, {}},
                   {"DAY", 1000, 900, 8, {}}}) {}

    // Replaces the whole file. The holiday, workday and FridayEx files count from the next Load
    // on, whereas usersetting.ini is read when a trading date is asked for.
    void WriteCfg(const std::string& name, const std::string& content) { tree.WriteFile("vexa/cfg/" + name, content); }
    void Load() { calendar.Load("..\\cfg\\holiday.ini", "..\\cfg\\exwkday.ini", "..\\cfg\\FridayEx.ini"); }

    vxtest::RuntimeTree tree;
    FakeMarkets markets;
    CWorkdayMgr calendar;
};

}  // namespace

// A section is named by market and year, a key is the month and its value the list of days. Days
// with and without a leading zero mean the same, as the two markets show for May.
TEST_F(Calendar, HolidayBlocksTheDateForItsMarketAndYearOnly) {
    WriteCfg("holiday.ini", "[shfe-2024]\n01=1\n05=1,2\n[DCE-2024]\n05=01,02\n");
    Load();
    EXPECT_FALSE(calendar.IsTradingDay(0, DateTimeParts(2024, 1, 1)));  // folder matched in any case
    EXPECT_TRUE(calendar.IsHoliday(0, DateTimeParts(2024, 1, 1)));
    EXPECT_TRUE(calendar.IsTradingDay(1, DateTimeParts(2024, 1, 1)));  // another market
    EXPECT_TRUE(calendar.IsTradingDay(0, DateTimeParts(2029, 1, 1)));  // another year (a Monday)
    for (uint8_t market : {0, 1}) {
        EXPECT_TRUE(calendar.IsHoliday(market, DateTimeParts(2024, 5, 1))) << int(market);
        EXPECT_TRUE(calendar.IsHoliday(market, DateTimeParts(2024, 5, 2))) << int(market);
        EXPECT_FALSE(calendar.IsHoliday(market, DateTimeParts(2024, 5, 3))) << int(market);
    }
}

// An extra workday opens a Saturday that would otherwise be closed. Where a date is in both files
// the holiday wins: 4 February 2024 stays closed.
TEST_F(Calendar, WeekendsAndExtraWorkdays) {
    WriteCfg("holiday.ini", "[SHFE-2024]\n02=4,10\n");
    WriteCfg("exwkday.ini", "[SHFE-2024]\n02=4\n03=2\n");
    Load();
    struct Case {
        DateTimeParts date;
        bool trades;
    };
    for (auto c : std::vector<Case>{{DateTimeParts(2024, 3, 2), true},    // Saturday listed as a workday
                                    {DateTimeParts(2024, 3, 9), false},   // plain Saturday
                                    {DateTimeParts(2024, 3, 10), false},  // plain Sunday
                                    {DateTimeParts(2024, 2, 4), false},   // Sunday both holiday and workday
                                    {DateTimeParts(2024, 3, 4), true}})
        EXPECT_EQ(calendar.IsTradingDay(0, c.date), c.trades) << Text(c.date);
}

TEST_F(Calendar, BadDayTokensListNothingAndHarmNothing) {
    WriteCfg("holiday.ini", "[SHFE-2024]\n03=x,,'4',99999999999999999999, 6\n13=1\n");
    Load();
    EXPECT_TRUE(calendar.IsHoliday(0, DateTimeParts(2024, 3, 4)));  // quoted
    EXPECT_TRUE(calendar.IsHoliday(0, DateTimeParts(2024, 3, 6)));  // leading blank
    int holidays = 0;
    // Counts over the whole month, so a bad token that landed on some real day would push the sum
    // above the two expected.
    for (int day = 1; day <= 31; ++day) holidays += calendar.IsHoliday(0, DateTimeParts(2024, 3, day));
    EXPECT_EQ(holidays, 2);  // "x" lists day 0 and the long number an impossible day: no real date
}

// No file is written before Load. 1 January 2025 is a Wednesday and trades; 4 January is a
// Saturday and does not. A minute of -1 means that no entry applies.
TEST_F(Calendar, MissingFilesTradeEveryWeekday) {
    Load();
    EXPECT_TRUE(calendar.IsTradingDay(0, DateTimeParts(2025, 1, 1)));
    EXPECT_FALSE(calendar.IsTradingDay(0, DateTimeParts(2025, 1, 4)));
    EXPECT_EQ(calendar.GetFridayExMinute(0), -1);
}

TEST_F(Calendar, LoadReplacesWhatWasLoaded) {
    WriteCfg("holiday.ini", "[SHFE-2024]\n01=2\n");
    WriteCfg("FridayEx.ini", "[SHFE]\nFlag=1\nValue=230\n");
    Load();
    EXPECT_FALSE(calendar.IsTradingDay(0, DateTimeParts(2024, 1, 2)));
    // The files are emptied and loaded again: the holiday and the FridayEx entry must both
    // disappear, so Load may not merge into what it read before.
    WriteCfg("holiday.ini", "");
    WriteCfg("FridayEx.ini", "");
    Load();
    EXPECT_TRUE(calendar.IsTradingDay(0, DateTimeParts(2024, 1, 2)));
    EXPECT_EQ(calendar.GetFridayExMinute(0), -1);
}

TEST_F(Calendar, FridayExMinutes) {
    WriteCfg("FridayEx.ini",
             "[night]\nFlag=1\nValue=230\n[SHFE]\nFlag=0\nValue=230\n[DCE]\nFlag=1\nValue=-5\n[DAY]\nFlag=1\n");
    Load();
    // Value is written as hour and minute: 230 is 2:30, or 150 minutes. Counted from the evening
    // before, it becomes 150 + 1440 = 1590. The section "night" is found for "NIGHT" in spite of
    // its case.
    EXPECT_EQ(calendar.GetFridayExMinute(2), 1590);
    EXPECT_EQ(calendar.GetFridayExMinute(0), -1);  // disabled by its flag
    EXPECT_EQ(calendar.GetFridayExMinute(1), -1);  // negative value
    EXPECT_EQ(calendar.GetFridayExMinute(3), -1);  // no value
    // An index past the last market gives 0 and not the -1 of a market without an entry, so
    // callers cannot test for -1 alone.
    EXPECT_EQ(calendar.GetFridayExMinute(4), 0);   // index equal to the market count
}

// An evening belongs to the next trading date. Without a FridayEx entry that is the next calendar
// day, so market 0 goes from Friday to Saturday the 16th. With one, market 2 goes from Friday
// evening to Monday the 18th, and the hour after midnight on Saturday does too. The time of day is
// cleared, except for an index out of range.
TEST_F(Calendar, TradingDateOfANightMarket) {
    WriteCfg("FridayEx.ini", "[NIGHT]\nFlag=1\nValue=230\n");
    Load();
    struct Case {
        uint8_t market;
        DateTimeParts date;
        const char* tradingDate;
    };
    // 2024-03-14 Thursday, 15 Friday, 16 Saturday.
    std::vector<Case> cases = {
        {3, DateTimeParts(2024, 3, 15, 21, 30, 0), "2024-03-15 00:00"},  // no night session
        {0, DateTimeParts(2024, 3, 14, 21, 0, 0), "2024-03-15 00:00"},
        {0, DateTimeParts(2024, 3, 15, 21, 0, 0), "2024-03-16 00:00"},
        {2, DateTimeParts(2024, 3, 14, 21, 0, 0), "2024-03-15 00:00"},
        {2, DateTimeParts(2024, 3, 15, 21, 0, 0), "2024-03-18 00:00"},
        {2, DateTimeParts(2024, 3, 16, 1, 0, 0), "2024-03-18 00:00"},
        {4, DateTimeParts(2024, 3, 15, 21, 30, 0), "2024-03-15 21:30"},  // out of range: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(calendar.TradingDateOf(c.market, c.date)), c.tradingDate)
            << int(c.market) << " " << Text(c.date);
}

TEST_F(Calendar, OpenDayAsTradeDayKeepsTheSessionDate) {
    WriteCfg("FridayEx.ini", "[NIGHT]\nFlag=1\nValue=230\n");
    WriteCfg("usersetting.ini", "[MktID]\nOpenDayAsTradeDay=1000,2100\n");
    Load();
    // With id 2100 in the list the result is one day earlier than usual: Thursday keeps its own
    // date, 14 and not 15.
    EXPECT_EQ(Text(calendar.TradingDateOf(2, DateTimeParts(2024, 3, 14, 21, 0, 0))), "2024-03-14 00:00");
    // The day is taken off after the weekend has been skipped: Monday the 18th becomes Sunday the
    // 17th, not Friday.
    EXPECT_EQ(Text(calendar.TradingDateOf(2, DateTimeParts(2024, 3, 15, 21, 0, 0))), "2024-03-17 00:00");
    // Read on every call: an edit counts at once.
    WriteCfg("usersetting.ini", "[MktID]\nOpenDayAsTradeDay=1000\n");
    EXPECT_EQ(Text(calendar.TradingDateOf(2, DateTimeParts(2024, 3, 14, 21, 0, 0))), "2024-03-15 00:00");
}

// The ids must match as a whole: 200 is not found in "2000,2001", nor 2000 in "12000". Semicolons
// and blanks around an id are accepted. A match shows as the 14th, a miss as the 15th.
TEST_F(Calendar, OpenDayAsTradeDayComparesWholeIds) {
    Load();
    struct Case {
        const char* list;
        uint8_t market;
        const char* tradingDate;  // of Thursday 2024-03-14 evening
    };
    for (auto c : std::vector<Case>{{"2000,2001", 1, "2024-03-15 00:00"},  // id 200 is not in 2000
                                    {"2000,2001", 0, "2024-03-14 00:00"},
                                    {" 200 ; 300", 1, "2024-03-14 00:00"},
                                    {"12000", 0, "2024-03-15 00:00"},
                                    {"", 0, "2024-03-15 00:00"}}) {
        // Load is not repeated for the cases, since this file is read on every call.
        WriteCfg("usersetting.ini", std::string("[MktID]\nOpenDayAsTradeDay=") + c.list + "\n");
        EXPECT_EQ(Text(calendar.TradingDateOf(c.market, DateTimeParts(2024, 3, 14, 21, 0, 0))), c.tradingDate)
            << "list \"" << c.list << "\" market " << int(c.market);
    }
}

// The way back from a trading date to the day its session opened. With a FridayEx entry Monday
// goes back to Friday, without one to Sunday the 17th. A day market keeps its date and loses the
// time.
TEST_F(Calendar, SessionOpenDateMirrorsTheTradingDate) {
    WriteCfg("FridayEx.ini", "[NIGHT]\nFlag=1\nValue=230\n");
    Load();
    EXPECT_EQ(Text(calendar.SessionOpenDateOf(2, DateTimeParts(2024, 3, 18))), "2024-03-15 00:00");  // Monday
    EXPECT_EQ(Text(calendar.SessionOpenDateOf(2, DateTimeParts(2024, 3, 19))), "2024-03-18 00:00");  // Tuesday
    EXPECT_EQ(Text(calendar.SessionOpenDateOf(0, DateTimeParts(2024, 3, 18))), "2024-03-17 00:00");
    EXPECT_EQ(Text(calendar.SessionOpenDateOf(3, DateTimeParts(2024, 3, 18, 10, 0, 0))), "2024-03-18 00:00");
}

// Index 4 equals the number of markets. The holiday of market 0 does not apply to it, but weekends
// still close: 6 January 2024 is a Saturday.
TEST_F(Calendar, OutOfRangeMarketTradesEveryWeekday) {
    WriteCfg("holiday.ini", "[SHFE-2024]\n01=1\n");
    Load();
    EXPECT_TRUE(calendar.IsTradingDay(4, DateTimeParts(2024, 1, 1)));
    EXPECT_FALSE(calendar.IsTradingDay(4, DateTimeParts(2024, 1, 6)));
}

TEST(ShippedHolidays, MainlandClosuresOf2026And2027) {
    vxtest::RuntimeTree tree;
    std::string shipped;
    {
        // Opened in binary mode, so the test tree receives the same bytes as the shipped file,
        // line ends included.
        FILE* f = fopen((vxtest::ProjectRoot() + "/dist/cfg/holiday.ini").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        // fread returns the number of bytes it read, and append uses that count, so a last block
        // shorter than the buffer adds nothing stale.
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) shipped.append(buf, n);
        fclose(f);
    }
    // The shipped list has to be in the tree before Load, which reads it from there like a test's
    // own file.
    tree.WriteFile("vexa/cfg/holiday.ini", shipped);
    FakeMarkets markets({{"SHSE", 1000, 900, 8, {}}, {"ZJS", 2300, 915, 8, {}}, {"SQS", 2000, 1590, 8, {}}});
    CWorkdayMgr calendar;
    calendar.Load("..\\cfg\\holiday.ini", "..\\cfg\\exwkday.ini", "..\\cfg\\FridayEx.ini");

    // Steps forward from the day after d, on a copy, until a day trades. After 30 steps it gives
    // up and returns the last date tried, so a calendar that never opens fails the comparison
    // instead of looping for ever.
    auto nextTradingDay = [&](uint8_t market, DateTimeParts d) {
        for (int i = 0; i < 30; ++i) {
            d.NextDay();
            if (calendar.IsTradingDay(market, d)) break;
        }
        // The first ten characters are the date; the time is of no interest here.
        return Text(d).substr(0, 10);
    };
    struct Case {
        DateTimeParts after;
        const char* next;
    };
    // Each pair is the last day before a closure and the day trading resumes, weekends included:
    // after Friday 13 February 2026 comes Tuesday the 24th. The pair in March has no closure and
    // checks that ordinary weekdays follow one another.
    std::vector<Case> cases = {{DateTimeParts(2026, 2, 13), "2026-02-24"}, {DateTimeParts(2026, 4, 3), "2026-04-07"},
                               {DateTimeParts(2026, 4, 30), "2026-05-06"}, {DateTimeParts(2026, 6, 18), "2026-06-22"},
                               {DateTimeParts(2026, 9, 30), "2026-10-08"}, {DateTimeParts(2026, 12, 31), "2027-01-04"},
                               {DateTimeParts(2027, 2, 4), "2027-02-15"},  {DateTimeParts(2026, 3, 3), "2026-03-04"}};
    for (uint8_t market = 0; market < 3; ++market) {
        EXPECT_FALSE(calendar.IsTradingDay(market, DateTimeParts(2027, 1, 1)));
        EXPECT_TRUE(calendar.IsTradingDay(market, DateTimeParts(2026, 2, 24)));
        for (const Case& c : cases) EXPECT_EQ(nextTradingDay(market, c.after), c.next) << int(market);
    }
}

// Empty tokens are dropped, quotes of either kind protect a comma, and a backslash is removed
// before a quote but kept before another character, so c\d stays as it is. A quote left open makes
// the result false, yet its token is still delivered.
TEST(SplitQuoted, Tokens) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
        bool closed;
    };
    std::vector<Case> cases = {
        {"1,,2,", {"1", "2"}, true},           {"'a,b',c", {"a,b", "c"}, true},       {"\"abc", {"abc"}, false},
        {"a\\'b,c\\d", {"a'b", "c\\d"}, true}, {"\"x\\\"y\",z", {"x\"y", "z"}, true}, {"", {}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        EXPECT_EQ(SplitQuoted(c.text, ",", tokens), c.closed) << c.text;
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

// The keys count from 1 and the arrays from 0. The zero under key 3 ends the holiday list, so the
// date under key 4 is not taken over. In the weekend list the value without a comma ends the
// reading in the same way.
TEST(LegacyHolidays, ListsStopAtTheirEnd) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/hldy.ini", "[JJR]\n1=20250101\n2=20250128\n3=0\n4=20251001\n");
    tree.WriteFile("vexa/cfg/hldyex.ini", "[WKND]\n1=20250126,1\n2=20250208,2\n3=nocomma\n4=20250927,3\n");
    LoadHolidayTables();
    EXPECT_EQ(LegacyHolidays[0], 20250101);
    EXPECT_EQ(LegacyHolidays[1], 20250128);
    EXPECT_EQ(LegacyHolidays[2], 0);
    EXPECT_EQ(LegacyHolidays[3], 0);  // nothing is read after the first 0
    // The stored order is the reverse of the file's: "20250126,1" puts the number after the comma
    // in column 0 and the date in column 1.
    EXPECT_EQ(LegacyWeekendDays[0][0], 1);
    EXPECT_EQ(LegacyWeekendDays[0][1], 20250126);
    EXPECT_EQ(LegacyWeekendDays[1][0], 2);
    EXPECT_EQ(LegacyWeekendDays[2][0], 0);
    EXPECT_EQ(LegacyWeekendDays[3][1], 0);  // reading stopped at the value without a comma
}
