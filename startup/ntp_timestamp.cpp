// NTP time values: calendar conversions by Julian day numbers counted from 1900-01-01.
#include "startup/ntp_timestamp.h"

#include <cmath>

#include "win32/systime.h"

namespace {

// Converts time between calendar fields, a pair of 32-bit seconds and fraction, and eight wire
// bytes. Calendar dates pass through a Julian day number, from which the day number of 1900-01-01
// is subtracted on the way in and added back on the way out. Differences are taken in floating
// point, while shifting a time uses 64-bit integers so that carries and borrows cross from
// fraction to seconds.
constexpr int64_t kJulianDay1900 = 2415021;
constexpr double kFractionScale = 4294967295.0;  // 2^32 − 1

// The Julian day number of a Gregorian date, with March as the first month of the computing year.
int64_t JulianDay(int year, int month, int day) {
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // last. For 1900-01-01, a = 1, y = 6699 and m = 10; the month term below gives 306 days and
    // the result is 2415021.
    int64_t a = (14 - month) / 12;
    int64_t y = year + 4800 - a;
    int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

uint32_t ReadBigEndian(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void WriteBigEndian(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

NtpTimestamp NtpTimestamp::Now() {
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    return FromSystemTime(utc);
}

NtpTimestamp NtpTimestamp::FromSystemTime(const SYSTEMTIME& time) {
    NtpTimestamp t;
    uint32_t dayNumber = static_cast<uint32_t>(JulianDay(time.wYear, time.wMonth, time.wDay) - kJulianDay1900);
    t.seconds = ((dayNumber * 24 + time.wHour) * 60 + time.wMinute) * 60 + time.wSecond;
    // round(ms × 2^32 / 1000)
    uint32_t ms = time.wMilliseconds < 1000 ? time.wMilliseconds : 999;
    // The product needs 64 bits; 500 ms gives 2147483648, half of the range.
    t.fraction = static_cast<uint32_t>((static_cast<uint64_t>(ms) * 4294967296ull + 500) / 1000);
    return t;
}

SYSTEMTIME NtpTimestamp::ToSystemTime() const {
    SYSTEMTIME st{};
    st.wSecond = static_cast<WORD>(seconds % 60);
    st.wMinute = static_cast<WORD>(seconds / 60 % 60);
    st.wHour = static_cast<WORD>(seconds / 3600 % 24);
    int64_t jd = seconds / 86400 + kJulianDay1900;
    // Sunday is 0: for 1900-01-01, 2415022 % 7 = 1, a Monday.
    st.wDayOfWeek = static_cast<WORD>((jd + 1) % 7);
    // Inverts JulianDay in integer steps whose truncation matters, so their order must stay. Here
    // n counts centuries, i years within one, and j months with March as 1. Day 2415021 gives n =
    // 67, i = 99, j = 11, hence 1900-01-01; the final l is 1 for January and February and carries
    // them into the next year.
    int64_t l = jd + 68569;
    int64_t n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    int64_t j = 80 * l / 2447;
    st.wDay = static_cast<WORD>(l - 2447 * j / 80);
    l = j / 11;
    st.wMonth = static_cast<WORD>(j + 2 - 12 * l);
    st.wYear = static_cast<WORD>(100 * (n - 49) + i + l);
    int ms = static_cast<int>(fraction * 1000.0 / kFractionScale + 0.5);
    // A fraction within half a millisecond of the next second would round to 1000, which no clock accepts.
    st.wMilliseconds = static_cast<WORD>(ms > 999 ? 999 : ms);
    return st;
}

NtpTimestamp NtpTimestamp::FromNetwork(const uint8_t* bytes) {
    NtpTimestamp t;
    t.seconds = ReadBigEndian(bytes);
    t.fraction = ReadBigEndian(bytes + 4);
    return t;
}

void NtpTimestamp::ToNetwork(uint8_t* bytes) const {
    WriteBigEndian(bytes, seconds);
    WriteBigEndian(bytes + 4, fraction);
}

double NtpTimestamp::Diff(const NtpTimestamp& a, const NtpTimestamp& b) {
    // Converted before subtracting, since unsigned seconds would wrap when a is earlier: 10 − 12
    // must give −2.
    double whole = static_cast<double>(a.seconds) - static_cast<double>(b.seconds);
    return whole + (static_cast<double>(a.fraction) - static_cast<double>(b.fraction)) / kFractionScale;
}

NtpTimestamp NtpTimestamp::AddSeconds(const NtpTimestamp& time, double amount) {
    // The size is split without its sign, because converting a negative double to unsigned is
    // undefined. For −1.5, whole is 1 and part 2147483647; taking that from 10 s borrows from the
    // seconds and leaves 8 s plus about half.
    double magnitude = std::fabs(amount);
    uint64_t whole = static_cast<uint64_t>(magnitude);
    uint64_t part = static_cast<uint64_t>((magnitude - static_cast<double>(whole)) * kFractionScale);
    uint64_t delta = (whole << 32) | (part & 0xFFFFFFFFull);
    uint64_t value = (static_cast<uint64_t>(time.seconds) << 32) | time.fraction;
    value = amount < 0 ? value - delta : value + delta;
    NtpTimestamp t;
    t.seconds = static_cast<uint32_t>(value >> 32);
    t.fraction = static_cast<uint32_t>(value);
    return t;
}
