// DateTimeParts: a broken-down date and time of six ints, the hour possibly an extended hour 24..47 of a night
// session, with conversions to the packed forms, calendar steps and the extended-hour rules of night markets.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"

struct DateTimeParts {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;
    int32_t month;
    int32_t year;

    DateTimeParts();
    DateTimeParts(int year, int month, int day);
    DateTimeParts(int year, int month, int day, int hour, int minute, int second);
    DateTimeParts(PackedDateTime t);
    DateTimeParts(TickTime t);
    // From a date number yyyymmdd and a time number hhmmss.
    DateTimeParts(unsigned date, unsigned time);
    DateTimeParts(const DateTimeParts&) = default;
    DateTimeParts& operator=(const DateTimeParts&) = default;

    PackedDateTime ToPacked() const;
    TickTime ToTickTime() const;

    bool operator==(const DateTimeParts& o) const;
    bool operator!=(const DateTimeParts& o) const;
    bool operator>(const DateTimeParts& o) const;
    bool operator<(const DateTimeParts& o) const;
    bool operator>=(const DateTimeParts& o) const;
    bool operator<=(const DateTimeParts& o) const;

    void ClearTime();
    bool IsSameDate(const DateTimeParts& o) const;
    // Calendar steps; they act only on month 1..12 and day 1..31.
    void NextDay();
    void PrevDay();
    void PrevMonth();
    int DayOfWeek() const;  // 0 Sunday .. 6 Saturday
    bool IsLeapYear() const;
    bool IsWeekend() const;
    bool IsValid() const;
    // Hour steps in the extended range: IncHour takes 23 to 24 on the same date and 47 to 24 of the next date.
    void IncHour();
    void DecHour();
    void DecMinute();

    // An extended hour becomes the calendar day after; a Friday session past fridayEx continues on Monday.
    static void NormalizeExtendedHour(DateTimeParts& out, const DateTimeParts& in, int fridayEx);
    // The reverse for a night market: a time after midnight but before limit belongs to the session date before.
    static void ToExtendedHour(DateTimeParts& out, const DateTimeParts& in, int fridayEx, int enable, int limit);
};
static_assert(sizeof(DateTimeParts) == 24);
