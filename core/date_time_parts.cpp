// Conversions, comparisons, calendar steps and the extended-hour rules of DateTimeParts.
#include "core/date_time_parts.h"

#include <tuple>

// Converts, compares and steps a date and time held as six plain numbers. Constructors store what
// they are given without checking it, so the calendar steps test month and day first and leave an
// unusable date, such as this all-zero one, unchanged. The hour and minute steps borrow from the
// day steps when they cross midnight. The two static functions build on the same day steps to move
// a time between its calendar date and its session date.
DateTimeParts::DateTimeParts() : second(0), minute(0), hour(0), day(0), month(0), year(0) {}

DateTimeParts::DateTimeParts(int y, int mo, int d) : second(0), minute(0), hour(0), day(d), month(mo), year(y) {}

DateTimeParts::DateTimeParts(int y, int mo, int d, int h, int mi, int s)
    : second(s), minute(mi), hour(h), day(d), month(mo), year(y) {}

DateTimeParts::DateTimeParts(PackedDateTime t)
    : second(0), minute(t.minute), hour(t.hour), day(t.day), month(t.month), year(t.year) {}

// The year stays 0 here, so against a value with a real year the comparisons are decided by the
// year alone.
DateTimeParts::DateTimeParts(TickTime t)
    : second(t.second), minute(t.minute), hour(t.hour), day(t.day), month(t.month), year(0) {}

// 20240315 and 93005 become 2024-03-15 09:30:05; a time of 253000 keeps its extended hour 25.
DateTimeParts::DateTimeParts(unsigned date, unsigned time)
    : second(static_cast<int32_t>(time % 100)),
      minute(static_cast<int32_t>(time % 10000 / 100)),
      hour(static_cast<int32_t>(time / 10000)),
      day(static_cast<int32_t>(date % 100)),
      month(static_cast<int32_t>(date % 10000 / 100)),
      year(static_cast<int32_t>(date / 10000)) {}

PackedDateTime DateTimeParts::ToPacked() const {
    return PackedDateTime::Make(year, month, day, hour, minute);
}

TickTime DateTimeParts::ToTickTime() const {
    TickTime t = TickTime::FromValue(0);
    t.second = static_cast<uint32_t>(second);
    t.minute = static_cast<uint32_t>(minute);
    t.hour = static_cast<uint32_t>(hour);
    t.day = static_cast<uint32_t>(day);
    t.month = static_cast<uint32_t>(month);
    return t;
}

namespace {

// Tuples compare from the left, so the year must come first and the second last. Extended hours
// are not normalized: Friday 25:00 sorts before Saturday 00:00 and does not equal Saturday 01:00.
auto Key(const DateTimeParts& p) {
    return std::make_tuple(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

}  // namespace

bool DateTimeParts::operator==(const DateTimeParts& o) const {
    return Key(*this) == Key(o);
}
bool DateTimeParts::operator!=(const DateTimeParts& o) const {
    return !(*this == o);
}
bool DateTimeParts::operator>(const DateTimeParts& o) const {
    return Key(*this) > Key(o);
}
bool DateTimeParts::operator<(const DateTimeParts& o) const {
    return Key(*this) < Key(o);
}
bool DateTimeParts::operator>=(const DateTimeParts& o) const {
    return Key(*this) >= Key(o);
}
bool DateTimeParts::operator<=(const DateTimeParts& o) const {
    return Key(*this) <= Key(o);
}

void DateTimeParts::ClearTime() {
    hour = minute = second = 0;
}

bool DateTimeParts::IsSameDate(const DateTimeParts& o) const {
    return year == o.year && month == o.month && day == o.day;
}

namespace {

// Keeps months outside 1..12 away from DaysInMonth. The month's real length is not tested, so 31
// April passes and NextDay takes it to 1 May.
bool IsSteppable(const DateTimeParts& p) {
    return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31;
}

}  // namespace

void DateTimeParts::NextDay() {
    if (!IsSteppable(*this)) return;
    if (day < DaysInMonth(year, month)) {
        ++day;
        return;
    }
    day = 1;
    if (month == 12) {
        month = 1;
        ++year;
    } else {
        ++month;
    }
}

void DateTimeParts::PrevDay() {
    if (!IsSteppable(*this)) return;
    if (day > 1) {
        --day;
        return;
    }
    if (month == 1) {
        month = 12;
        --year;
        day = 31;
        return;
    }
    --month;
    day = DaysInMonth(year, month);
}

void DateTimeParts::PrevMonth() {
    if (!IsSteppable(*this)) return;
    if (month == 1) {
        month = 12;
        --year;
    } else {
        --month;
    }
    // The day is cut to the shorter month: 31 March 2023 becomes 28 February.
    int length = DaysInMonth(year, month);
    if (day > length) day = length;
}

int DateTimeParts::DayOfWeek() const {
    return WeekdayOf(year, month, day);
}

bool DateTimeParts::IsLeapYear() const {
    // The leading :: picks the global function; without it the name would find this member, which
    // takes no argument.
    return ::IsLeapYear(year);
}

bool DateTimeParts::IsWeekend() const {
    int w = DayOfWeek();
    return w == 0 || w == 6;
}

bool DateTimeParts::IsValid() const {
    // Extended hours 24..47 fail here, so such a time has to be normalized first.
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) && hour <= 23 && minute <= 59;
}

void DateTimeParts::IncHour() {
    if (!IsSteppable(*this)) return;
    if (hour == 47) {
        NextDay();
        hour = 24;
    } else {
        ++hour;
    }
}

void DateTimeParts::DecHour() {
    if (!IsSteppable(*this)) return;
    if (hour != 0) {
        --hour;
    } else {
        PrevDay();
        hour = 23;
    }
}

void DateTimeParts::DecMinute() {
    if (!IsSteppable(*this) || hour < 0 || hour > 47) return;
    if (minute != 0) {
        --minute;
    } else {
        // 00:00 becomes 23:59 of the day before, as DecHour does the date borrow.
        DecHour();
        minute = 59;
    }
}

// fridayEx counts minutes from Friday's midnight. With 1500, Friday 25:30 is 1530 and lands on
// Monday 01:30, while Friday 25:00 stays on Saturday 01:00. The input is read again after out has
// changed, so the two must be different objects.
void DateTimeParts::NormalizeExtendedHour(DateTimeParts& out, const DateTimeParts& in, int fridayEx) {
    out = in;
    if (in.hour < 24) return;
    out.NextDay();
    out.hour -= 24;
    // A Friday night session that runs past its end belongs to Monday's trading.
    if (fridayEx > 0 && in.DayOfWeek() == 5 && in.hour * 60 + in.minute > fridayEx) {
        out.NextDay();
        out.NextDay();
    }
}

void DateTimeParts::ToExtendedHour(DateTimeParts& out, const DateTimeParts& in, int fridayEx, int enable, int limit) {
    out = in;
    // The time is put on the session date's minute scale, the one limit and fridayEx use: 01:30 is
    // 90 + 1440 = 1530. With a limit of 1590, Tuesday 01:30 becomes Monday 25:30.
    int extended = in.hour * 60 + in.minute + 1440;
    if (in.hour >= 24 || enable == 0 || extended >= limit) return;
    out.PrevDay();
    out.hour += 24;
    // Monday's small hours past the Friday session's end are counted on Friday's session date.
    if (fridayEx > 0 && in.DayOfWeek() == 1 && extended > fridayEx) {
        // One step back has already reached Sunday; two more reach Friday.
        out.PrevDay();
        out.PrevDay();
    }
}
