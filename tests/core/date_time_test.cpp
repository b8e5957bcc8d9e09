// Packed market times, DateTimeParts and the CTime classes: layouts, calendar steps, weekday, grouping and the
// extended-hour rules of night markets.
#include <gtest/gtest.h>

#include <vector>

#include "core/minute_step.h"
#include "core/ctime32.h"
#include "core/ctime64.h"
#include "core/date_time_parts.h"
#include "core/packed_date_time.h"

namespace {

// Checks calendar arithmetic and conversions between the packed 32-bit times, the plain-integer
// DateTimeParts and the CTime classes. Small helpers build the inputs in one line, and the Text
// overloads turn results into readable dates, so a failed comparison shows the date itself. Many
// tests walk a table: they take an input, apply one step or conversion and compare the outcome.
// The tests share no state, so their order does not matter.
PackedDateTime P(int y, int mo, int d, int h = 0, int mi = 0) {
    return PackedDateTime::Make(y, mo, d, h, mi);
}

// Parts keep a second and also hours such as 47, which the five hour bits of the packed form could
// not hold.
DateTimeParts D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTimeParts(y, mo, d, h, mi, s);
}

// The packed form has no second, so these five fields are its whole content and equal texts mean
// equal values.
std::string Text(PackedDateTime t) {
    char buf[40];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u", t.year, t.month, t.day, t.hour, t.minute);
    return buf;
}

std::string Text(const DateTimeParts& p) {
    char buf[60];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return buf;
}

SYSTEMTIME St(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

}  // namespace

TEST(PackedDateTime, BitLayoutOrdersChronologically) {
    PackedDateTime t = P(2024, 3, 15, 9, 30);
    // From the top: 12 bits of year, 4 of month, 5 of day, 5 of hour and 6 of minute. Larger units
    // sit in higher bits, so comparing the plain integers compares the times.
    EXPECT_EQ(t.Value(), (2024u << 20) | (3u << 16) | (15u << 11) | (9u << 6) | 30u);
    EXPECT_LT(P(2024, 3, 15, 23, 59).Value(), P(2024, 3, 16, 0, 0).Value());
    EXPECT_LT(P(2023, 12, 31, 23, 59).Value(), P(2024, 1, 1).Value());

    TickTime tick = TickTime::FromValue(0);
    tick.second = 5;
    tick.minute = 30;
    tick.hour = 26;
    tick.day = 15;
    tick.month = 3;
    // The tick layout has no year but adds a second, and its hour takes six bits (12 to 17), so an
    // extended hour such as 26 fits unchanged.
    EXPECT_EQ(tick.Value(), (3u << 23) | (15u << 18) | (26u << 12) | (30u << 6) | 5u);
}

TEST(PackedDateTime, DaySteps) {
    struct Case {
        PackedDateTime in;
        // The step functions share one signature and change their argument in place, which lets a
        // single table drive them.
        void (*step)(PackedDateTime&);
        PackedDateTime out;
    };
    // NextMonth cuts the day to the length of the new month: 31 January 2024 becomes 29 February.
    // Day and month steps keep the time of day. NextMinute carries as far as needed, so 23:59 on
    // 31 December 2023 becomes 00:00 on 1 January 2024.
    std::vector<Case> cases = {
        {P(2024, 2, 28), NextDay, P(2024, 2, 29)},
        {P(2023, 2, 28), NextDay, P(2023, 3, 1)},
        {P(2023, 12, 31, 23, 59), NextDay, P(2024, 1, 1, 23, 59)},
        {P(2024, 3, 1, 8, 5), PrevDay, P(2024, 2, 29, 8, 5)},
        {P(2024, 1, 1), PrevDay, P(2023, 12, 31)},
        {P(2024, 1, 31), NextMonth, P(2024, 2, 29)},
        {P(2023, 12, 15, 10, 0), NextMonth, P(2024, 1, 15, 10, 0)},
        {P(2024, 3, 1, 10, 58), NextMinute, P(2024, 3, 1, 10, 59)},
        {P(2024, 3, 1, 10, 59), NextMinute, P(2024, 3, 1, 11, 0)},
        {P(2024, 2, 28, 23, 59), NextMinute, P(2024, 2, 29, 0, 0)},
        {P(2023, 12, 31, 23, 59), NextMinute, P(2024, 1, 1, 0, 0)},
        // Invalid values are left as they are.
        {P(2024, 0, 10), NextDay, P(2024, 0, 10)},
        {P(2024, 5, 10, 24, 0), NextDay, P(2024, 5, 10, 24, 0)},
        {P(2024, 5, 0), PrevDay, P(2024, 5, 0)},
        {P(2024, 13, 5), NextMonth, P(2024, 13, 5)},
        {P(2024, 5, 10, 23, 60), NextMinute, P(2024, 5, 10, 23, 60)},
    };
    for (const Case& c : cases) {
        // The step overwrites its argument, so it runs on a copy and the failure message can still
        // show the input.
        PackedDateTime t = c.in;
        c.step(t);
        EXPECT_EQ(Text(t), Text(c.out)) << "from " << Text(c.in);
    }
}

TEST(PackedDateTime, Validity) {
    struct Case {
        PackedDateTime t;
        bool valid;
    };
    // IsValidDay looks at the time as well: hour 24 and minute 60 fail on a correct date. 1900 is
    // no leap year because it divides by 100 but not by 400; 2000 divides by 400.
    for (const Case& c : std::vector<Case>{{P(1900, 2, 29), false},
                                           {P(2000, 2, 29), true},
                                           {P(2024, 4, 31), false},
                                           {P(2024, 4, 30, 23, 59), true},
                                           {P(2024, 4, 30, 24, 0), false},
                                           {P(2024, 4, 30, 10, 60), false},
                                           {P(2024, 0, 1), false}})
        EXPECT_EQ(IsValidDay(c.t), c.valid) << Text(c.t);
}

TEST(PackedDateTime, NextDayOfRollsMonthAndYear) {
    // NextDayOf returns the new day instead of changing its argument, and the time of day goes
    // with it.
    EXPECT_EQ(Text(NextDayOf(P(2024, 12, 31, 7, 7))), Text(P(2025, 1, 1, 7, 7)));
    EXPECT_EQ(Text(NextDayOf(P(2024, 2, 29))), Text(P(2024, 3, 1)));
}

TEST(PackedDateTime, Weekday) {
    struct Case {
        int y, m, d, weekday;
    };
    // Weekdays count from Sunday as 0: 3 March 2024 is a Sunday and gives 0, the Saturday before
    // it gives 6. Both classes must agree.
    for (auto c : std::vector<Case>{
             {2024, 1, 1, 1}, {2000, 2, 29, 2}, {1999, 12, 31, 5}, {2024, 3, 2, 6}, {2024, 3, 3, 0}, {2025, 2, 5, 3}}) {
        EXPECT_EQ(PackedDateTime::DayOfWeek(P(c.y, c.m, c.d)), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(D(c.y, c.m, c.d).DayOfWeek(), c.weekday);
    }
}

TEST(PackedDateTime, WeekMonthQuarterGrouping) {
    // A week runs from Monday to Sunday, so Monday 1 January 2024 ends on the 7th, and a Sunday is
    // its own end of week.
    EXPECT_EQ(Text(PackedDateTime::EndOfWeek(P(2024, 1, 1))), Text(P(2024, 1, 7)));
    EXPECT_EQ(Text(PackedDateTime::EndOfWeek(P(2024, 1, 7))), Text(P(2024, 1, 7)));
    EXPECT_TRUE(PackedDateTime::IsSameWeek(P(2024, 1, 1), P(2024, 1, 7)));
    EXPECT_FALSE(PackedDateTime::IsSameWeek(P(2023, 12, 31), P(2024, 1, 1)));
    EXPECT_TRUE(PackedDateTime::IsSameWeek(P(2024, 2, 26), P(2024, 3, 1)));  // across a month end
    EXPECT_TRUE(PackedDateTime::IsSameMonth(P(2024, 3, 1), P(2024, 3, 31)));
    // The year counts too: March 2024 and March 2023 are different months.
    EXPECT_FALSE(PackedDateTime::IsSameMonth(P(2024, 3, 1), P(2023, 3, 1)));
    EXPECT_TRUE(PackedDateTime::IsSameQuarter(P(2024, 4, 1), P(2024, 6, 30)));
    EXPECT_FALSE(PackedDateTime::IsSameQuarter(P(2024, 3, 31), P(2024, 4, 1)));
}

TEST(PackedDateTime, Comparisons) {
    EXPECT_EQ(ComparePackedDate(P(2024, 3, 15, 9, 0), P(2024, 3, 15, 15, 0)), 0);
    // Only the date part is compared, and the result is -1, 0 or 1. One hour apart across midnight
    // gives -1, while 9:00 and 15:00 on the same day give 0.
    EXPECT_EQ(ComparePackedDate(P(2024, 3, 15, 23, 0), P(2024, 3, 16, 0, 0)), -1);
    EXPECT_EQ(ComparePackedDate(P(2024, 3, 16), P(2024, 3, 15, 23, 59)), 1);
    EXPECT_EQ(ComparePackedTime(0xFFFFFFFFu, 1u), 1);  // unsigned order
    EXPECT_EQ(ComparePackedTime(5u, 5u), 0);
}

TEST(PackedDateTime, TickTimeFoldsExtendedHour) {
    struct Case {
        int hour, packedHour;
    };
    for (auto c : std::vector<Case>{{24, 0}, {30, 6}, {23, 23}}) {
        TickTime t = D(0, 3, 15, c.hour, 45, 30).ToTickTime();
        // Folding takes 24 off the hour but leaves the date alone: 30:45 on the 15th becomes
        // 06:45, still on the 15th. A caller that needs the real calendar day has to move it on
        // itself.
        PackedDateTime p = TickTimeToPacked(t);
        EXPECT_EQ(static_cast<int>(p.hour), c.packedHour);
        EXPECT_EQ(p.minute, 45u);
        EXPECT_EQ(p.day, 15u);
        EXPECT_EQ(p.month, 3u);
        // A tick time carries no year, so the packed result has year 0.
        EXPECT_EQ(p.year, 0u);
    }
}

TEST(DateTimeParts, Construction) {
    // The two integers are read as decimal yyyymmdd and hhmmss; a morning time has one digit less,
    // so 93005 is 09:30:05.
    EXPECT_EQ(Text(DateTimeParts(20240315u, 93005u)), "2024-03-15 09:30:05");
    EXPECT_EQ(Text(DateTimeParts(P(2024, 3, 15, 21, 7))), "2024-03-15 21:07:00");
    EXPECT_EQ(Text(DateTimeParts()), "0000-00-00 00:00:00");

    DateTimeParts fromTick(D(2024, 3, 15, 26, 40, 12).ToTickTime());
    EXPECT_EQ(Text(fromTick), "0000-03-15 26:40:12");  // the hour is not folded, the year is dropped

    // Packing cuts each field to its width and drops the second.
    PackedDateTime p = D(2024, 3, 15, 9, 30, 59).ToPacked();
    EXPECT_EQ(Text(p), "2024-03-15 09:30");
}

TEST(DateTimeParts, OrderIsYearToSecond) {
    EXPECT_TRUE(D(2024, 3, 15, 9, 30, 1) > D(2024, 3, 15, 9, 30, 0));
    EXPECT_TRUE(D(2023, 12, 31, 23, 59, 59) < D(2024, 1, 1));
    EXPECT_TRUE(D(2024, 1, 1) <= D(2024, 1, 1));
    EXPECT_TRUE(D(2024, 2, 1) >= D(2024, 1, 31, 23));
    EXPECT_TRUE(D(2024, 1, 1, 0, 0, 1) != D(2024, 1, 1));
    // IsSameDate ignores the time of day, whereas for != a single second is enough.
    EXPECT_TRUE(D(2024, 1, 1, 5).IsSameDate(D(2024, 1, 1, 20)));
}

TEST(DateTimeParts, CalendarSteps) {
    DateTimeParts a = D(2023, 3, 31, 10, 11, 12);
    // The day is cut to the length of the earlier month: 31 March 2023 becomes 28 February, and
    // the time stays.
    a.PrevMonth();
    EXPECT_EQ(Text(a), "2023-02-28 10:11:12");
    DateTimeParts b = D(2024, 1, 15);
    b.PrevMonth();
    EXPECT_EQ(Text(b), "2023-12-15 00:00:00");
    DateTimeParts c = D(2024, 2, 28, 5, 6, 7);
    c.NextDay();
    EXPECT_EQ(Text(c), "2024-02-29 05:06:07");
    DateTimeParts d = D(2024, 3, 1);
    d.PrevDay();
    EXPECT_EQ(Text(d), "2024-02-29 00:00:00");
    // Month 13 is invalid, so both steps must leave the value untouched rather than carry it into
    // the next year.
    DateTimeParts bad = D(2024, 13, 1);
    bad.NextDay();
    bad.PrevMonth();
    EXPECT_EQ(Text(bad), "2024-13-01 00:00:00");
}

TEST(DateTimeParts, Validity) {
    EXPECT_TRUE(D(2000, 2, 29, 23, 59).IsValid());
    EXPECT_FALSE(D(1900, 2, 29).IsValid());
    // Hour 24 can be stored as an extended hour, yet it does not count as valid.
    EXPECT_FALSE(D(2024, 5, 1, 24).IsValid());
    EXPECT_TRUE(D(2024, 5, 1, 0, 0, 99).IsValid());  // seconds are not checked
    EXPECT_TRUE(D(2024, 3, 2).IsWeekend());
    EXPECT_FALSE(D(2024, 3, 4).IsWeekend());
    EXPECT_TRUE(D(2000, 1, 1).IsLeapYear());
}

TEST(DateTimeParts, HourAndMinuteSteps) {
    DateTimeParts a = D(2024, 3, 15, 23);
    a.IncHour();
    // Stepping past 23 goes on into the extended hours of the same day, so the date does not
    // change here.
    EXPECT_EQ(Text(a), "2024-03-15 24:00:00");
    DateTimeParts b = D(2024, 3, 31, 47);
    b.IncHour();
    // Only at hour 48 does the date move: 47 + 1 - 24 leaves hour 24 on the next day, and 31 March
    // becomes 1 April.
    EXPECT_EQ(Text(b), "2024-04-01 24:00:00");
    DateTimeParts c = D(2024, 3, 1, 0, 0, 9);
    c.DecMinute();
    // Going back from 00:00 lands at 23:59 of the day before, with the second kept.
    EXPECT_EQ(Text(c), "2024-02-29 23:59:09");
    DateTimeParts d = D(2024, 3, 1, 26, 0);
    d.DecMinute();
    // An extended hour is lowered within its own day: 26:00 becomes 25:59 and the date stays.
    EXPECT_EQ(Text(d), "2024-03-01 25:59:00");
}

TEST(DateTimeParts, NormalizeExtendedHour) {
    struct Case {
        DateTimeParts in;
        // A limit in minutes from midnight: 1590 is 26 * 60 + 30, or 26:30. Later times that would
        // fall on a Saturday move on to Monday: Friday 26:40 is minute 1600 and becomes Monday
        // 02:40. With -1 the weekend is not skipped, and hours below 24 come back unchanged.
        int fx;
        const char* out;
    };
    // 2024-03-15 is a Friday, 2024-03-14 a Thursday.
    std::vector<Case> cases = {
        {D(2024, 3, 15, 25, 30), 1590, "2024-03-16 01:30:00"},
        {D(2024, 3, 15, 26, 30), 1590, "2024-03-16 02:30:00"},  // at the limit, still Saturday
        {D(2024, 3, 15, 26, 40), 1590, "2024-03-18 02:40:00"},
        {D(2024, 3, 14, 26, 40), 1590, "2024-03-15 02:40:00"},
        {D(2024, 3, 15, 26, 40), -1, "2024-03-16 02:40:00"},
        {D(2024, 3, 15, 21, 0), 1590, "2024-03-15 21:00:00"},
        {D(2024, 3, 31, 24, 5), -1, "2024-04-01 00:05:00"},
    };
    for (const Case& c : cases) {
        DateTimeParts out;
        DateTimeParts::NormalizeExtendedHour(out, c.in, c.fx);
        EXPECT_EQ(Text(out), c.out) << Text(c.in) << " fx " << c.fx;
    }
}

TEST(DateTimeParts, ToExtendedHour) {
    struct Case {
        DateTimeParts in;
        // Early hours move to the day before as hour + 24, unless enable is 0 or the result passes
        // limit: Monday 03:00 would be 27:00, minute 1620 against 1590, and stays. On a Monday, fx
        // decides how far back to go: 02:00 is minute 1560, past fx 1530, so it belongs to
        // Friday's night, while fx -1 gives plain Sunday. An hour already extended is left alone.
        int fx, enable, limit;
        const char* out;
    };
    // 2024-03-16 is a Saturday, 2024-03-18 a Monday.
    std::vector<Case> cases = {
        {D(2024, 3, 16, 1, 30), 1590, 1, 1590, "2024-03-15 25:30:00"},
        {D(2024, 3, 18, 2, 0), 1530, 1, 1590, "2024-03-15 26:00:00"},
        {D(2024, 3, 18, 2, 0), -1, 1, 1590, "2024-03-17 26:00:00"},
        {D(2024, 3, 18, 3, 0), 1530, 1, 1590, "2024-03-18 03:00:00"},
        {D(2024, 3, 16, 1, 30), 1590, 0, 1590, "2024-03-16 01:30:00"},
        {D(2024, 3, 15, 25, 0), 1590, 1, 1590, "2024-03-15 25:00:00"},
    };
    for (const Case& c : cases) {
        DateTimeParts out;
        DateTimeParts::ToExtendedHour(out, c.in, c.fx, c.enable, c.limit);
        EXPECT_EQ(Text(out), c.out) << Text(c.in) << " fx " << c.fx << " enable " << c.enable;
    }
}

TEST(CTime32, FromSystemTimeAndSteps) {
    CTime32 t(St(2025, 3, 1, 0, 0, 0, 999));
    // The year is stored as its distance from 2000, since only six bits remain above bit 26. The
    // 999 milliseconds leave no trace in the value.
    EXPECT_EQ(t.year, 25u);
    EXPECT_EQ(t.Value(), (25u << 26) | (3u << 22) | (1u << 17));
    // One minute back from midnight has to borrow through hour, day and month; February 2025 has
    // 28 days.
    t.DecMinute();
    EXPECT_EQ(t.year, 25u);
    EXPECT_EQ(t.month, 2u);
    EXPECT_EQ(t.day, 28u);
    EXPECT_EQ(t.hour, 23u);
    EXPECT_EQ(t.minute, 59u);

    CTime32 leap(St(2024, 3, 1, 10, 0, 0));
    leap.PrevDay();
    EXPECT_EQ(leap.day, 29u);
    CTime32 newYear(St(2025, 1, 1, 0, 0, 30));
    // The borrow reaches the year: 00:00 on 1 January 2025 goes to 23:00 on 31 December 2024.
    newYear.DecHour();
    EXPECT_EQ(newYear.year, 24u);
    EXPECT_EQ(newYear.month, 12u);
    EXPECT_EQ(newYear.day, 31u);
    EXPECT_EQ(newYear.hour, 23u);
    EXPECT_EQ(CTime32().Value(), 0u);
    EXPECT_EQ(CTime32(t).Value(), t.Value());
}

TEST(CTime64, OrdersAsInteger) {
    EXPECT_LT(CTime64(2024, 12, 31), CTime64(2025, 1, 1));
    EXPECT_LT(CTime64(2024, 3, 15), CTime64(St(2024, 3, 15, 0, 0, 1)));
    // The upper 32 bits are laid out like PackedDateTime, which makes the integer order
    // chronological and lets this shift yield the packed time.
    EXPECT_EQ(CTime64(St(2024, 3, 15, 9, 30, 5)).Value() >> 32, P(2024, 3, 15, 9, 30).Value());
    EXPECT_EQ((CTime64(St(2024, 3, 15, 9, 30, 5, 500)).Value() >> 26) & 63, 5u);
    // The second takes bits 26 to 31; the 26 bits below stay zero, so the 500 milliseconds are
    // dropped.
    EXPECT_EQ(CTime64(St(2024, 3, 15, 9, 30, 5, 500)).Value() & 0x3FFFFFF, 0u);

    CTime64 t(2024, 12, 31);
    t.NextDay();
    EXPECT_EQ(t, CTime64(2025, 1, 1));
    CTime64 leap(2024, 2, 28);
    leap.NextDay();
    EXPECT_EQ(leap, CTime64(2024, 2, 29));
}

TEST(CTime48, UpperSixBytesOfCTime64) {
    CTime48 t(P(2024, 3, 15, 9, 30));
    unsigned char bytes[6];
    // The date part starts at byte 2, which is not aligned for a uint32_t, so both reads go
    // through memcpy.
    memcpy(bytes, &t, 6);
    uint32_t date;
    memcpy(&date, bytes + 2, 4);
    // These two bytes are bits 16 to 31 of the 64-bit form, where the second would sit; a packed
    // time has none, so they are zero.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(date, P(2024, 3, 15, 9, 30).Value());
}
