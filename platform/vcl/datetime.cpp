// Dates and times of the VCL.
#include "vcl/datetime.h"

#include <cmath>

#include "win32/systime.h"

namespace {

// Converts between calendar fields and a count of days, with the time of day as the fraction.
// DayNumber holds the calendar arithmetic: encoding subtracts kEpoch from it, and decoding adds
// kEpoch back and searches for the year and month. DayNumber indexes its month table unchecked, so
// TryEncodeDate tests the ranges first.
bool Leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days from 0001-01-01 to the date (proleptic Gregorian), and the same for 1899-12-30.
int64_t DayNumber(int y, int m, int d) {
    static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int64_t yy = y - 1;
    // For 2000-03-01, yy is 1999: 729635 + 499 - 19 + 4 + 59 + 0 = 730178, and the leap day below
    // makes it 730179.
    int64_t n = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kBefore[m - 1] + d - 1;
    if (m > 2 && Leap(y)) ++n;
    return n;
}
// This is day 0 of a TDateTime, so 1899-12-31 encodes as 1 and earlier dates are negative.
const int64_t kEpoch = DayNumber(1899, 12, 30);

// Milliseconds of the day in the fraction, rounded, as the VCL decodes.
int64_t MillisOfDay(double value) {
    // The sign belongs to the day alone: -1.25 is day -1 at 06:00, not six hours before it.
    double frac = std::fabs(value - std::trunc(value));
    // A fraction just under 1 can round up to 86400000; the remainder turns that into 0, so
    // DecodeTime never yields hour 24.
    return std::llround(frac * 86400000.0) % 86400000;
}

}  // namespace

int DaysInAMonth(WORD year, WORD month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && Leap(year) ? 1 : 0);
}

bool TryEncodeDate(WORD year, WORD month, WORD day, TDateTime& value) {
    value = 0;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    value = static_cast<double>(DayNumber(year, month, day) - kEpoch);
    return true;
}

bool TryEncodeTime(WORD hour, WORD minute, WORD second, WORD msec, TDateTime& value) {
    value = 0;
    if (hour > 23 || minute > 59 || second > 59 || msec > 999) return false;
    value = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    return true;
}

TDateTime EncodeDate(WORD year, WORD month, WORD day) {
    // Fields that name no real date give 0, which reads as 1899-12-30; call TryEncodeDate to tell
    // the two apart.
    TDateTime v;
    TryEncodeDate(year, month, day, v);
    return v;
}

TDateTime EncodeTime(WORD hour, WORD minute, WORD second, WORD msec) {
    TDateTime v;
    TryEncodeTime(hour, minute, second, msec, v);
    return v;
}

void DecodeDate(TDateTime value, WORD& year, WORD& month, WORD& day) {
    int64_t n = static_cast<int64_t>(std::trunc(value.Val())) + kEpoch;
    // No year is longer than 366 days, so this guess is never too late and the loop only has to
    // climb. For 730179 it starts at 1996 and steps up to 2000.
    int y = static_cast<int>(n / 366) + 1;
    while (DayNumber(y + 1, 1, 1) <= n) ++y;
    int m = 1;
    while (m < 12 && DayNumber(y, m + 1, 1) <= n) ++m;
    year = static_cast<WORD>(y);
    month = static_cast<WORD>(m);
    day = static_cast<WORD>(n - DayNumber(y, m, 1) + 1);
}

void DecodeTime(TDateTime value, WORD& hour, WORD& minute, WORD& second, WORD& msec) {
    int64_t ms = MillisOfDay(value.Val());
    hour = static_cast<WORD>(ms / 3600000);
    minute = static_cast<WORD>(ms / 60000 % 60);
    second = static_cast<WORD>(ms / 1000 % 60);
    msec = static_cast<WORD>(ms % 1000);
}

TDateTime Date() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return EncodeDate(t.wYear, t.wMonth, t.wDay);
}

TDateTime Time() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return EncodeTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

TDateTime Now() {
    return Date().Val() + Time().Val();
}
