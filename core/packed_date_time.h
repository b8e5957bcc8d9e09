// Packed market times: PackedDateTime (to the minute, with year) and TickTime (to the second, without year), the
// calendar rule they share, and the day steps, weekday and grouping tests the bar and tick code run on them.
#pragma once

#include <cstdint>
#include <cstring>

// Days of months 1..12 in a common year; February gains a day in leap years.
extern const int MonthLengths[12];

bool IsLeapYear(int year);
// Length of the month in the given year; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// A market time without seconds. The year sits in the top bits and the minute in the bottom ones, so the unsigned
// word orders chronologically; 0 means no date. Written little-endian to files and frames.
struct PackedDateTime {
    uint32_t minute : 6;
    uint32_t hour : 5;
    uint32_t day : 5;
    uint32_t month : 4;
    uint32_t year : 12;

    uint32_t Value() const {
        uint32_t v;
        memcpy(&v, this, sizeof v);
        return v;
    }
    static PackedDateTime FromValue(uint32_t v) {
        PackedDateTime t;
        memcpy(&t, &v, sizeof t);
        return t;
    }
    static PackedDateTime Make(int year, int month, int day, int hour = 0, int minute = 0) {
        PackedDateTime t = FromValue(0);
        t.year = static_cast<uint32_t>(year);
        t.month = static_cast<uint32_t>(month);
        t.day = static_cast<uint32_t>(day);
        t.hour = static_cast<uint32_t>(hour);
        t.minute = static_cast<uint32_t>(minute);
        return t;
    }
    bool operator==(const PackedDateTime& other) const { return Value() == other.Value(); }

    static int DayOfWeek(PackedDateTime t);             // 0 Sunday .. 6 Saturday
    static PackedDateTime EndOfWeek(PackedDateTime t);  // the Sunday that closes its Monday-Sunday week
    static bool IsSameWeek(PackedDateTime a, PackedDateTime b);
    static bool IsSameMonth(PackedDateTime a, PackedDateTime b);
    static bool IsSameQuarter(PackedDateTime a, PackedDateTime b);
};
static_assert(sizeof(PackedDateTime) == 4);

// A tick's time stamp; the hour may be an extended hour 24..47 of a night session.
struct TickTime {
    uint32_t second : 6;
    uint32_t minute : 6;
    uint32_t hour : 6;
    uint32_t day : 5;
    uint32_t month : 4;
    uint32_t unused : 5;

    uint32_t Value() const {
        uint32_t v;
        memcpy(&v, this, sizeof v);
        return v;
    }
    static TickTime FromValue(uint32_t v) {
        TickTime t;
        memcpy(&t, &v, sizeof t);
        return t;
    }
};
static_assert(sizeof(TickTime) == 4);

// Calendar steps; a value that is not a valid minute time is left unchanged.
void NextDay(PackedDateTime& t);
void PrevDay(PackedDateTime& t);
void NextMonth(PackedDateTime& t);
bool IsValidDay(PackedDateTime t);
// One day later by value, without a validity check.
PackedDateTime NextDayOf(PackedDateTime t);

int ComparePackedTime(uint32_t a, uint32_t b);
int ComparePackedDate(PackedDateTime a, PackedDateTime b);  // by the date alone
PackedDateTime TickTimeToPacked(TickTime t);

// Weekday of a calendar date, 0 Sunday .. 6 Saturday.
int WeekdayOf(int year, int month, int day);
