// The market clock and the trading sessions of a variety.
#include <gtest/gtest.h>

#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// 2024-03-11 is a Monday.
MarketSetup DayMarket() {
    MarketSetup m;
    m.folder = "day";
    m.zone = 0;
    // Market hours and session bounds are HHMM numbers, so 900 is 9:00. The three sessions below
    // last 75, 60 and 90 minutes, 225 in all, and the expected positions in the day-market tests
    // are counted from these lengths.
    m.open = 900;
    m.close = 1500;
    m.varieties = {{100, "IF", {{900, 1015}, {1030, 1130}, {1330, 1500}}}};
    return m;
}

// The trading day starts in the evening and ends the next afternoon, so closing at 15:00 is
// written as 39:00. The night session stands first in the list because positions follow list
// order; the morning sessions after it keep their calendar times, and the market has to shift them
// by 24 hours itself.
MarketSetup NightMarket() {
    MarketSetup m;
    m.id = 2100;
    m.folder = "night";
    m.zone = 0;
    m.open = 2100;
    m.close = 3900;  // 39:00 of the extended clock
    m.varieties = {{100, "cu", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    return m;
}

// Prints the hour as it is stored, so an extended clock shows values such as 34:00:00 next to the
// date of the evening it began on. The year is left out, so a comparison of these strings can't
// notice a wrong year.
std::string Clock(const TMarketData* m) {
    const DateTimeParts& c = m->marketClock;
    char text[32];
    snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", c.month, c.day, c.hour, c.minute, c.second);
    return text;
}

TEST(MarketSessions, MinutesToPositionsOverThreeSessions) {
    MarketTree tree({DayMarket()});
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    EXPECT_EQ(m->info.varieties[0].totalMinutes, 225);
    EXPECT_EQ(m->longestVariety, 225);
    struct Case {
        int minute, position;
    };
    // Positions count trading minutes only. Times before the open give 0 and times from the close
    // on give the last position, 224. A minute inside a break goes to the nearer session: the
    // break from 615 to 630 has its whole-number middle at 622, which already gives 75, the first
    // position after it. In the break from 690 to 810 the middle is 750, so 740 gives 134 and 760
    // gives 135.
    for (Case c : std::vector<Case>{{480, 0},
                                    {540, 0},
                                    {614, 74},
                                    {615, 74},
                                    {622, 75},
                                    {623, 75},
                                    {630, 75},
                                    {689, 134},
                                    {740, 134},
                                    {760, 135},
                                    {900, 224},
                                    {1200, 224}})
        EXPECT_EQ(m->MinuteToIndex(c.minute, 0), c.position) << c.minute;
    // The way back yields the minute at which a position starts: 75 is the first minute of the
    // second session, 630, and 135 = 75 + 60 is the first of the third, 810. A position past the
    // end is held at the last trading minute, 899.
    for (Case c : std::vector<Case>{{540, 0}, {614, 74}, {630, 75}, {810, 135}, {899, 224}, {899, 500}})
        EXPECT_EQ(m->IndexToMinute(c.position, 0), c.minute) << c.position;
}

TEST(MarketSessions, ANightVarietysMinutesRunOnFromTheEveningIntoTheMorning) {
    MarketSetup setup = NightMarket();
    setup.varieties.push_back({101, "jd", {{900, 1015}, {1030, 1130}, {1330, 1500}}});  // no night session
    MarketTree tree({setup});
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    ASSERT_EQ(m->info.varieties[0].totalMinutes, 555);
    // Minutes on the market clock, the hours after midnight counted on from 24; the tables' morning times too.
    struct Case {
        int minute, night, day;
    };
    // The night session supplies 330 positions, so the morning's first minute is 330 for the night
    // variety and 0 for the other one. The night break runs from 26:30 to 33:00 with its middle at
    // 29:45, where the position passes from 329 to 330. For 34:14 the night variety gives 330 + 74
    // = 404, and the variety without a night session stays at 0 throughout the evening.
    for (Case c : std::vector<Case>{{21 * 60, 0, 0},
                                    {21 * 60 + 40, 40, 0},
                                    {23 * 60 + 59, 179, 0},
                                    {24 * 60, 180, 0},
                                    {26 * 60 + 29, 329, 0},
                                    {26 * 60 + 30, 329, 0},  // the first half of the break
                                    {29 * 60 + 45, 330, 0},  // the second half
                                    {33 * 60, 330, 0},
                                    {9 * 60, 330, 0},  // the same minute at its calendar time
                                    {34 * 60 + 14, 404, 74},
                                    {10 * 60 + 14, 404, 74},
                                    {34 * 60 + 30, 405, 75},
                                    {38 * 60 + 59, 554, 224},
                                    {39 * 60, 554, 224}}) {
        EXPECT_EQ(m->MinuteToIndex(c.minute, 0), c.night) << c.minute;
        EXPECT_EQ(m->MinuteToIndex(c.minute, 1), c.day) << c.minute;
    }
    // Every trading minute has its own position, in order.
    for (int k = 0; k < 555; ++k) EXPECT_EQ(m->MinuteToIndex(m->IndexToMinute(k, 0), 0), k) << k;
    for (int k = 0; k < 225; ++k) EXPECT_EQ(m->MinuteToIndex(m->IndexToMinute(k, 1), 1), k) << k;

    // The morning sessions are sessions on the market clock.
    m->SetServerTime(DateTimeParts(2024, 3, 11, 33, 30, 0));
    EXPECT_TRUE(m->IsInVarietySession(0));
    EXPECT_TRUE(m->IsInVarietySession(1));
    // SetServerTime also refreshes the current position of the varieties: 33:30 is 30 minutes into
    // the morning, after the 330 night minutes, hence 360.
    EXPECT_EQ(m->info.varieties[0].currentPosition, 360);
    m->SetServerTime(DateTimeParts(2024, 3, 11, 22, 0, 0));
    EXPECT_TRUE(m->IsInVarietySession(0));
    EXPECT_FALSE(m->IsInVarietySession(1));
    EXPECT_TRUE(m->IsBeforeFirstSession(1));
    // 27:00 lies in the break after the night session. The first variety is out of session, yet
    // not before its first session, because that one ended at 26:30.
    m->SetServerTime(DateTimeParts(2024, 3, 11, 27, 0, 0));
    EXPECT_FALSE(m->IsInVarietySession(0));
    EXPECT_FALSE(m->IsBeforeFirstSession(0));
}

TEST(MarketClock, NightHoursCountOnFromTheEveningBefore) {
    MarketTree tree({NightMarket()});
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    struct Case {
        int day, hour, minute;
        const char* clock;
    };
    // Hours before the 21:00 open belong to the evening before, so 10:00 on the 12th becomes hour
    // 34 of the 11th. Even 20:00 still counts as hour 44; the date changes at the open, which is
    // why 22:00 stands on the 12th itself.
    for (Case c : std::vector<Case>{{12, 10, 0, "03-11 34:00:00"},
                                    {12, 20, 0, "03-11 44:00:00"},
                                    {12, 22, 0, "03-12 22:00:00"},
                                    {13, 1, 30, "03-12 25:30:00"}}) {
        CurrentPackedTime = PackedDateTime::Make(2024, 3, c.day, c.hour, c.minute);
        m->SetClockFromReference();
        EXPECT_EQ(Clock(m), c.clock) << c.day << " " << c.hour;
        // The minute of the day is kept on the extended clock too and isn't reduced to 24 hours:
        // 34:00 has to give 2040, not 600.
        EXPECT_EQ(m->currentMinute, m->marketClock.hour * 60 + m->marketClock.minute);
    }
}

TEST(MarketClock, FridayNightSessionHoldsTheClockOverTheWeekend) {
    MarketTree tree({NightMarket()});
    // The section is the market's folder name, and the file has to exist before Init, after which
    // the test expects the setting to be in force. The value 230 means 2:30 in the night after
    // Friday, which is 26:30 on the extended clock, or 26 * 60 + 30 = 1590 minutes.
    tree.Tree().WriteFile("vexa/cfg/FridayEx.ini", "[night]\nFlag=1\nValue=230\n");
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    ASSERT_EQ(m->GetFridayExMinute(), 1590);
    struct Case {
        int day, hour, minute;
        const char* clock;
    };
    // 2024-03-15 is a Friday.
    for (Case c : std::vector<Case>{{16, 2, 0, "03-15 26:00:00"},
                                    {16, 9, 0, "03-15 26:30:00"},
                                    {17, 23, 0, "03-15 26:30:00"},
                                    {15, 22, 0, "03-15 22:00:00"}}) {
        CurrentPackedTime = PackedDateTime::Make(2024, 3, c.day, c.hour, c.minute);
        // Up to 26:30 the clock runs on as usual, so Saturday 02:00 reads Friday 26:00. Later
        // weekend times are held at Friday 26:30, even Sunday 23:00, although that is past the
        // usual evening open and would otherwise start a new date.
        m->SetClockFromReference();
        EXPECT_EQ(Clock(m), c.clock) << c.day << " " << c.hour;
    }
    EXPECT_TRUE(m->IsWeekendBreak(DateTimeParts(2024, 3, 16, 12, 0, 0)));
    // The break ends at the same minute of the night at which it began: Sunday 26:00 is still
    // inside it, Sunday 26:30 is not.
    EXPECT_TRUE(m->IsWeekendBreak(DateTimeParts(2024, 3, 17, 26, 0, 0)));
    EXPECT_FALSE(m->IsWeekendBreak(DateTimeParts(2024, 3, 17, 26, 30, 0)));
    EXPECT_FALSE(m->IsWeekendBreak(DateTimeParts(2024, 3, 15, 22, 0, 0)));
}

TEST(MarketClock, StartUpClockIsInTheMarketsZone) {
    MarketSetup setup = DayMarket();
    setup.zone = 8;
    MarketTree tree({setup});
    // The reference time has to be set before Init, because Init derives the clock from it. With
    // zone 8, 01:30 becomes 09:30, which is 30 minutes after the open and so position 30.
    CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 1, 30);  // UTC
    ASSERT_TRUE(tree.Init());
    EXPECT_EQ(Clock(GetMarket(0)), "03-12 09:30:00");
    EXPECT_EQ(GetMarket(0)->info.varieties[0].currentPosition, 30);
}

TEST(MarketClock, AdvanceAddsTheWholeElapsedTimeAndNeverGoesBack) {
    MarketTree tree({DayMarket()});
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    TestClock clock(2024, 3, 12, 10, 0, 0);
    m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 58));
    m->AdvanceClock(0);  // not running: nothing moves
    // Calls made while the market isn't running must not use up the elapsed time. The 65 seconds
    // are still due at the first call in the running state, which adds them all: 10:00:58 becomes
    // 10:02:03, minute 602 and position 602 - 540 = 62.
    clock.Advance(65000);
    m->AdvanceClock(0);
    EXPECT_EQ(Clock(m), "03-12 10:00:58");
    m->marketState = kMarketRunning;
    m->AdvanceClock(0);
    EXPECT_EQ(Clock(m), "03-12 10:02:03");
    EXPECT_EQ(m->currentMinute, 602);
    EXPECT_EQ(m->info.varieties[0].currentPosition, 62);
    // A nonzero argument is a time of day written as HHMMSS, so 93015 is 9:30:15, whereas 0 asks
    // for the elapsed time to be added.
    m->AdvanceClock(93015);  // earlier: the clock stays
    EXPECT_EQ(Clock(m), "03-12 10:02:03");
    m->AdvanceClock(106000);  // no such minute
    m->AdvanceClock(4900000);
    EXPECT_EQ(Clock(m), "03-12 10:02:03");
    m->AdvanceClock(103015);
    EXPECT_EQ(Clock(m), "03-12 10:30:15");
    // Past the extended day the date moves on.
    m->SetServerTime(DateTimeParts(2024, 3, 12, 47, 59, 30));
    // 47:59:30 plus 45 seconds passes hour 48. The clock then moves to the next date and takes 24
    // off the hour, so 48:00:15 on the 12th becomes 24:00:15 on the 13th, the same moment.
    clock.Advance(45000);
    m->AdvanceClock(0);
    EXPECT_EQ(Clock(m), "03-13 24:00:15");
}

// A record's time is read on the date the server last set; it moves the clock only past where the clock stands,
// whatever date that is.
TEST(MarketClock, ARecordsTimeMovesTheClockOnlyPastWhereItStands) {
    MarketTree tree({DayMarket()});
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    m->marketState = kMarketRunning;
    struct Case {
        DateTimeParts clock;  // the clock before; the server set 03-12 10:02:03
        uint32_t time;
        const char* after;
    };
    const DateTimeParts base(2024, 3, 12, 10, 2, 3);
    // The rows separate a comparison of whole times from one made field by field: 10:01:59 has
    // more seconds than 10:02:03 but is earlier, and 11:00:00 has fewer minutes but is later. The
    // last three rows need the date compared as well, since the time of day alone would give the
    // wrong answer.
    const std::vector<Case> cases = {
        {base, 100203, "03-12 10:02:03"},                                  // the same second
        {base, 100202, "03-12 10:02:03"},                                  // a second back
        {base, 100159, "03-12 10:02:03"},                                  // a minute back, more seconds
        {base, 95959, "03-12 10:02:03"},                                   // an hour back
        {base, 100204, "03-12 10:02:04"},                                  // a second on
        {base, 100300, "03-12 10:03:00"},                                  // a minute on, fewer seconds
        {base, 110000, "03-12 11:00:00"},                                  // an hour on, fewer minutes
        {base, 100260, "03-12 10:02:03"},                                  // no such second
        {base, 480000, "03-12 10:02:03"},                                  // past the extended day
        {DateTimeParts(2024, 3, 13, 9, 0, 0), 235959, "03-13 09:00:00"},   // the clock a day on
        {DateTimeParts(2024, 3, 11, 15, 0, 0), 90000, "03-12 09:00:00"},   // the clock a day behind
        {DateTimeParts(2024, 2, 12, 10, 2, 3), 100203, "03-12 10:02:03"},  // a month behind, the same time
    };
    for (const Case& c : cases) {
        // SetServerTime fixes the date on which records are read. The clock is then overwritten
        // directly, so that it can stand on another date: 23:59:59 read on the 12th is still
        // behind a clock at 9:00 on the 13th and doesn't move it.
        m->SetServerTime(base);
        m->marketClock = c.clock;
        m->AdvanceClock(c.time);
        EXPECT_EQ(Clock(m), c.after) << c.time << " from " << c.clock.month << "-" << c.clock.day;
    }
}

TEST(MarketClock, TradeDateStepsBackOverClosedDays) {
    MarketTree tree({DayMarket()});
    // The section joins the folder name and the year, and matches the folder "day" whatever the
    // case; the key is the month and the value lists its closed days. At 8:00 on Tuesday the
    // market hasn't opened, so the date steps back past the closed Monday and the weekend to
    // Friday the 8th.
    tree.Tree().WriteFile("vexa/cfg/holiday.ini", "[DAY-2024]\n03=11\n");
    CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 8, 0);  // Tuesday before the open
    ASSERT_TRUE(tree.Init());
    TMarketData* m = GetMarket(0);
    // Monday is a holiday of this market, so the trading day began on Friday.
    EXPECT_EQ(m->sessionDate, DateTimeParts(2024, 3, 8));
    CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 9, 30);
    m->SetClockFromReference();
    m->ComputeTradeDate();
    EXPECT_EQ(m->sessionDate, DateTimeParts(2024, 3, 12));
    EXPECT_TRUE(m->IsOpenNow());
    EXPECT_TRUE(m->IsInSession());
    // Noon falls in the lunch break, so the market counts as open, between its open and close,
    // while no session is running.
    CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 12, 0);
    m->SetClockFromReference();
    EXPECT_TRUE(m->IsOpenNow());
    EXPECT_FALSE(m->IsInSession());
    EXPECT_FALSE(m->IsBeforeFirstSession(0));
    EXPECT_FALSE(m->IsTradingDay(DateTimeParts(2024, 3, 11)));
}

TEST(MarketClock, ACalendarWithoutTradingDaysDoesNotHoldTheStart) {
    MarketTree tree({DayMarket()});
    std::string allClosed = "";
    // Both years are closed completely, so stepping back from 2024 into 2023 meets no trading day
    // either. The search must give up at some point and let Init succeed instead of looping on.
    for (int year : {2023, 2024}) {
        allClosed += "[day-" + std::to_string(year) + "]\n";
        for (int month = 1; month <= 12; ++month) {
            char line[160];
            snprintf(line, sizeof line, "%02d=", month);
            allClosed += line;
            for (int d = 1; d <= 31; ++d) allClosed += std::to_string(d) + (d < 31 ? "," : "\n");
        }
    }
    tree.Tree().WriteFile("vexa/cfg/holiday.ini", allClosed);
    EXPECT_TRUE(tree.Init());
}

}  // namespace
