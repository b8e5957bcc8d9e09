// Calendar rule, day steps, weekday and week/month/quarter grouping of packed market times.
#include "core/packed_date_time.h"

#include "core/minute_step.h"

// Does calendar arithmetic on packed market times. NextDay, PrevDay, NextMonth and NextMinute
// change their argument in place and leave it alone when a field is out of range, while NextDayOf
// returns a new value without that check. The week grouping rests on WeekdayOf and NextDayOf, and
// the comparisons on the year sitting in the word's top bits.
const int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return MonthLengths[month - 1];
}

int WeekdayOf(int year, int month, int day) {
    int m = month, y = year;
    // Counts the year from March, so the leap day falls at its end: January and February become
    // months 11 and 12 of the year before.
    if (m >= 3) {
        m -= 2;
    } else {
        m += 10;
        y -= 1;
    }
    int c = y / 100;
    int r = y % 100;
    // For 15 March 2024, m = 1, c = 20 and r = 24: 15 + 2 + 24 + 6 + 5 - 40 = 12, and 12 % 7 = 5,
    // a Friday.
    int w = (day + (13 * m - 1) / 5 + r + r / 4 + c / 4 - 2 * c) % 7;
    // The century term can make the sum negative, and the remainder keeps that sign.
    if (w < 0) w += 7;
    return w;
}

namespace {

bool IsSteppable(PackedDateTime t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 && t.minute <= 59;
}

}  // namespace

void NextDay(PackedDateTime& t) {
    if (!IsSteppable(t)) return;
    // 30 February passes the check above but is not below the month's length, so it steps to 1
    // March.
    if (static_cast<int>(t.day) < DaysInMonth(t.year, t.month)) {
        t.day = t.day + 1;
        return;
    }
    t.day = 1;
    if (t.month == 12) {
        t.month = 1;
        t.year = t.year + 1;
    } else {
        t.month = t.month + 1;
    }
}

void NextMinute(PackedDateTime& t) {
    if (!IsSteppable(t)) return;
    if (t.minute < 59) {
        t.minute = t.minute + 1;
    } else if (t.hour < 23) {
        t.minute = 0;
        t.hour = t.hour + 1;
    } else {
        t.minute = 0;
        t.hour = 0;
        NextDay(t);
    }
}

uint32_t NextMinuteValue(uint32_t time) {
    PackedDateTime t = PackedDateTime::FromValue(time);
    NextMinute(t);
    return t.Value();
}

void PrevDay(PackedDateTime& t) {
    if (!IsSteppable(t)) return;
    if (t.day > 1) {
        t.day = t.day - 1;
        return;
    }
    if (t.month == 1) {
        t.month = 12;
        t.year = t.year - 1;
        t.day = 31;
        return;
    }
    t.month = t.month - 1;
    t.day = static_cast<uint32_t>(DaysInMonth(t.year, t.month));
}

void NextMonth(PackedDateTime& t) {
    if (!IsSteppable(t)) return;
    if (t.month == 12) {
        t.month = 1;
        t.year = t.year + 1;
    } else {
        t.month = t.month + 1;
    }
    int length = DaysInMonth(t.year, t.month);
    // 31 January becomes 28 or 29 February; a further step keeps that shorter day.
    if (static_cast<int>(t.day) > length) t.day = static_cast<uint32_t>(length);
}

bool IsValidDay(PackedDateTime t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && static_cast<int>(t.day) <= DaysInMonth(t.year, t.month) &&
           t.hour <= 23 && t.minute <= 59;
}

PackedDateTime NextDayOf(PackedDateTime t) {
    int day = static_cast<int>(t.day) + 1;
    int month = static_cast<int>(t.month);
    int year = static_cast<int>(t.year);
    // An out-of-range month has no length of its own; it counts as 31 days so the step still ends.
    int length = (month >= 1 && month <= 12) ? DaysInMonth(year, month) : 31;
    if (day > length) {
        day = 1;
        month += 1;
        if (month > 12) {
            month = 1;
            year += 1;
        }
    }
    t.day = static_cast<uint32_t>(day);
    t.month = static_cast<uint32_t>(month);
    t.year = static_cast<uint32_t>(year);
    return t;
}

int PackedDateTime::DayOfWeek(PackedDateTime t) {
    return WeekdayOf(t.year, t.month, t.day);
}

PackedDateTime PackedDateTime::EndOfWeek(PackedDateTime t) {
    int w = DayOfWeek(t);
    // Sunday counts as 7 because it ends the week; a Wednesday (3) then takes four steps.
    if (w == 0) w = 7;
    for (int i = 0; i < 7 - w; ++i) t = NextDayOf(t);
    return t;
}

bool PackedDateTime::IsSameWeek(PackedDateTime a, PackedDateTime b) {
    // Comparing the closing Sundays works across a year's end: 30 December 2024 and 2 January 2025
    // both give 5 January 2025.
    PackedDateTime ea = EndOfWeek(a), eb = EndOfWeek(b);
    return ea.year == eb.year && ea.month == eb.month && ea.day == eb.day;
}

bool PackedDateTime::IsSameMonth(PackedDateTime a, PackedDateTime b) {
    return a.year == b.year && a.month == b.month;
}

bool PackedDateTime::IsSameQuarter(PackedDateTime a, PackedDateTime b) {
    // Months 1 to 3 give 1, and months 10 to 12 give 4.
    return a.year == b.year && (a.month + 2) / 3 == (b.month + 2) / 3;
}

int ComparePackedTime(uint32_t a, uint32_t b) {
    if (a == b) return 0;
    return a < b ? -1 : 1;
}

int ComparePackedDate(PackedDateTime a, PackedDateTime b) {
    // Minute and hour fill the low 11 bits; a borrows b's, so the date alone decides.
    const uint32_t timeBits = 0x7FF;
    uint32_t av = (a.Value() & ~timeBits) | (b.Value() & timeBits);
    return ComparePackedTime(av, b.Value());
}

PackedDateTime TickTimeToPacked(TickTime t) {
    PackedDateTime p = PackedDateTime::FromValue(0);
    p.minute = t.minute;
    // Hour 25 becomes 1 while the day stays as stamped; the year stays 0, since a tick carries
    // none.
    p.hour = t.hour >= 24 ? t.hour - 24 : t.hour;
    p.day = t.day;
    p.month = t.month;
    return p;
}
