// NTP time values: calendar conversions, wire order, differences and moving a time by seconds.
#include "startup/ntp_timestamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The weekday stays 0 from the initializer, so a weekday found after a round trip was worked out
// by the conversion.
SYSTEMTIME Utc(int y, int mo, int d, int h, int mi, int s, int ms) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

TEST(NtpTimestamp, FromSystemTimeCountsFrom1900) {
    struct Case {
        SYSTEMTIME time;
        uint32_t seconds, fraction;
    };
    // 1900 was no leap year: 1 March is day 31 + 28 = 59, and 2000 begins after 36500 + 24 = 36524
    // days, or 3155673600 seconds. The fraction is in units of 1/2^32 second, rounded to the
    // nearest: 1 ms is 4294967.296 and gives 4294967, 999 ms is 4290672328.704 and gives
    // 4290672329.
    for (const Case& c : std::vector<Case>{{Utc(1900, 1, 1, 0, 0, 0, 0), 0, 0},
                                           {Utc(2000, 1, 1, 0, 0, 0, 500), 3155673600u, 2147483648u},
                                           {Utc(1900, 3, 1, 0, 0, 1, 1), 59 * 86400 + 1, 4294967},
                                           {Utc(2024, 2, 29, 23, 59, 59, 999), 3918239999u, 4290672329u}}) {
        NtpTimestamp t = NtpTimestamp::FromSystemTime(c.time);
        EXPECT_EQ(t.Seconds(), c.seconds) << c.time.wYear;
        EXPECT_EQ(t.Fraction(), c.fraction) << c.time.wYear;
    }
}

TEST(NtpTimestamp, ToSystemTimeIsTheInverseWithWeekday) {
    for (SYSTEMTIME in : {Utc(1900, 1, 1, 0, 0, 0, 0), Utc(2000, 1, 1, 0, 0, 0, 500), Utc(2024, 2, 29, 23, 59, 59, 999),
                          Utc(2026, 12, 12, 17, 30, 1, 250)}) {
        SYSTEMTIME out = NtpTimestamp::FromSystemTime(in).ToSystemTime();
        EXPECT_EQ(out.wYear, in.wYear);
        EXPECT_EQ(out.wMonth, in.wMonth);
        EXPECT_EQ(out.wDay, in.wDay);
        EXPECT_EQ(out.wHour, in.wHour);
        EXPECT_EQ(out.wMinute, in.wMinute);
        EXPECT_EQ(out.wSecond, in.wSecond);
        EXPECT_EQ(out.wMilliseconds, in.wMilliseconds) << in.wYear;
    }
    EXPECT_EQ(NtpTimestamp::FromSystemTime(Utc(1900, 1, 1, 0, 0, 0, 0)).ToSystemTime().wDayOfWeek, 1);  // Monday
    EXPECT_EQ(NtpTimestamp::FromSystemTime(Utc(2000, 1, 1, 0, 0, 0, 0)).ToSystemTime().wDayOfWeek, 6);  // Saturday
}

// This fraction is about 999.9999998 ms. Rounding it up would give 1000, which a SYSTEMTIME can't
// hold, so the conversion has to cut it off.
TEST(NtpTimestamp, FractionNearTheNextSecondStaysAValidMillisecond) {
    NtpTimestamp t;
    t.seconds = 100;
    t.fraction = 0xFFFFFFFFu;
    EXPECT_EQ(t.ToSystemTime().wMilliseconds, 999);
}

TEST(NtpTimestamp, WireOrderIsSecondsFirstBigEndian) {
    NtpTimestamp t;
    // All eight bytes differ, so any swap within a field or between the two fields shows.
    t.seconds = 0x01020304;
    t.fraction = 0xA0B0C0D0;
    uint8_t bytes[8];
    t.ToNetwork(bytes);
    const uint8_t expected[8] = {1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0};
    EXPECT_EQ(memcmp(bytes, expected, 8), 0);
    EXPECT_TRUE(NtpTimestamp::FromNetwork(bytes) == t);
}

TEST(NtpTimestamp, DiffIsSignedSeconds) {
    NtpTimestamp a = NtpTimestamp::FromSystemTime(Utc(2000, 1, 1, 0, 0, 0, 500));
    NtpTimestamp b = NtpTimestamp::FromSystemTime(Utc(2000, 1, 1, 0, 5, 0, 0));
    // The result is the first argument minus the second: 300 s less the half second a already has.
    // The reversed call must come out negative although the stored seconds are unsigned.
    EXPECT_NEAR(NtpTimestamp::Diff(b, a), 299.5, 1e-6);
    EXPECT_NEAR(NtpTimestamp::Diff(a, b), -299.5, 1e-6);
}

TEST(NtpTimestamp, AddSecondsMovesSecondsAndFractionAsOneNumber) {
    NtpTimestamp t;
    t.seconds = 1000;
    t.fraction = 0;
    NtpTimestamp earlier = NtpTimestamp::AddSeconds(t, -0.25);
    EXPECT_EQ(earlier.Seconds(), 999u);
    // 1000 - 0.25 borrows from the seconds and leaves 999.75. The expected fraction is one unit
    // above 0.75 * 2^32 = 3221225472.
    EXPECT_EQ(earlier.Fraction(), 3221225473u);
    // 999.75 + 300.75 = 1300.5, so here the fractions carry into the seconds. The last check
    // allows a tolerance because a unit of the fraction is far below a microsecond.
    NtpTimestamp later = NtpTimestamp::AddSeconds(earlier, 300.75);
    EXPECT_EQ(later.Seconds(), 1300u);
    EXPECT_NEAR(NtpTimestamp::Diff(later, t), 300.5, 1e-6);
}

}  // namespace
