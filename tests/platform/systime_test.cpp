// Time: the test clock drives local and UTC time and the tick count, ticks wrap at 32 bits and never run
// backwards, the zone is described as Win32 does, and clock changes are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// Joins all eight fields into one string, so a single comparison checks the whole time, weekday
// included. It converts and validates nothing, which lets the zone tests use it on transition
// rules whose year is 0.
std::string Stamp(const SYSTEMTIME& t) {
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return buf;
}

using vxtest::ScopedTz;

}  // namespace

// 07:30 at UTC+8 is 23:30 the day before in UTC. As 2024 is a leap year, that day is 29 February,
// and the weekday drops from 5 to 4.
TEST(Clock, TestClockDrivesLocalTimeInChinaTimeAndSystemTimeInUtc) {
    vxtest::TestClock clock(2024, 3, 1, 7, 30, 15);  // a Friday morning in Beijing
    clock.Advance(250);
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(Stamp(local), "2024-03-01 07:30:15.250 w5");
    EXPECT_EQ(Stamp(utc), "2024-02-29 23:30:15.250 w4");
    // SetLocal takes no milliseconds, and the 250 added earlier must not survive it.
    clock.SetLocal(2025, 1, 1, 0, 0, 0);
    GetLocalTime(&local);
    EXPECT_EQ(Stamp(local), "2025-01-01 00:00:00.000 w3");
}

TEST(Clock, TickCountFollowsTheTestClockAndWrapsAt32Bits) {
    vxtest::TestClock clock(2024, 3, 1, 9, 0, 0);
    // Starts 99 ticks below the 32-bit maximum: advancing 99 lands exactly on it, and 101 more
    // give 2^32 + 100. The 32-bit count then reads 100, while the 64-bit one keeps the carry.
    VxSetTickCount(0xFFFFFFFFull - 99);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 99);
    clock.Advance(99);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    clock.Advance(101);
    EXPECT_EQ(GetTickCount(), 100u);
    EXPECT_EQ(GetTickCount64(), 0x100000000ull + 100);
    // Unsigned differences across the wrap still measure the elapsed time, as callers compute them.
    DWORD before = GetTickCount();
    clock.Advance(5000);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - before), 5000u);
}

TEST(Clock, TickCountNeverRunsBackwards) {
    vxtest::TestClock clock(2024, 3, 1, 9, 0, 0);
    ULONGLONG start = GetTickCount64();
    clock.Advance(1000);
    EXPECT_EQ(GetTickCount64(), start + 1000);
    // The count holds its value when the clock is set back, and the next 10 ms are added to that
    // held value.
    clock.SetLocal(2024, 3, 1, 8, 0, 0);  // an hour back
    EXPECT_EQ(GetTickCount64(), start + 1000);
    clock.Advance(10);
    EXPECT_EQ(GetTickCount64(), start + 1010);
    // Dropping the override returns to real time while the count must still not fall. The checks
    // are lower bounds because real time moves on between the calls.
    VxSetClockOverride(std::nullopt);
    ULONGLONG real = GetTickCount64();
    EXPECT_GE(real, start + 1010);
    EXPECT_GE(GetTickCount64(), real);
}

TEST(Clock, PerformanceCounterRunsOnRealTime) {
    LARGE_INTEGER freq{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    // Ten million counts a second make one count 100 ns, so the 2 ms sleep below is worth 20000
    // counts. Sleep may overrun, hence only a lower bound.
    EXPECT_EQ(freq.QuadPart, 10000000);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    Sleep(2);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_GE(b.QuadPart - a.QuadPart, 20000);  // at least the 2 ms slept
}

TEST(Clock, SettingTheClockOrZoneIsRefused) {
    // The weekday comes third in SYSTEMTIME, before the day: this is Friday, 1 March, 9:00.
    SYSTEMTIME t{2024, 3, 5, 1, 9, 0, 0, 0};
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -480;
    // Cleared before each call, so that the error read afterwards cannot be left over from an
    // earlier refusal.
    SetLastError(0);
    EXPECT_FALSE(SetLocalTime(&t));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    SetLastError(0);
    EXPECT_FALSE(SetSystemTime(&t));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    SetLastError(0);
    EXPECT_FALSE(SetTimeZoneInformation(&zone));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
}

TEST(TimeZone, ChinaIsUtcPlusEightWithoutDaylightTime) {
    vxtest::TestClock clock(2024, 7, 1, 12, 0, 0);
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
    // Bias is in minutes and is added to local time to get UTC, so eight hours ahead is -480.
    // Month 0 in both dates means the zone has no transitions, so the -60 below is never applied.
    EXPECT_EQ(zone.Bias, -480);
    EXPECT_EQ(zone.StandardBias, 0);
    EXPECT_EQ(zone.DaylightBias, -60);
    EXPECT_EQ(zone.DaylightDate.wMonth, 0);
    EXPECT_EQ(zone.StandardDate.wMonth, 0);
}

TEST(TimeZone, DaylightZoneGivesItsStandardBiasAndRules) {
    ScopedTz tz("America/New_York");
    vxtest::TestClock clock(2024, 7, 1, 12, 0, 0);
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
    // The standard offset is reported even in July; the offset in force is 300 - 60 = 240 minutes.
    EXPECT_EQ(zone.Bias, 300);
    EXPECT_EQ(zone.DaylightBias, -60);
    // Second Sunday of March at 2:00, first Sunday of November at 2:00.
    EXPECT_EQ(Stamp(zone.DaylightDate), "0000-03-02 02:00:00.000 w0");
    // With year 0, wDay counts which occurrence of the weekday is meant, so "11-01 w0" is the
    // first Sunday and not 1 November.
    EXPECT_EQ(Stamp(zone.StandardDate), "0000-11-01 02:00:00.000 w0");

    // The zone's rules are applied to the date passed in, not to the clock, which stays in July:
    // 16:00 UTC becomes 12:00 in July (-4 h) and 11:00 in December (-5 h).
    SYSTEMTIME utc{2024, 7, 0, 4, 16, 0, 0, 0}, local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &utc, &local));
    EXPECT_EQ(local.wHour, 12);
    utc = SYSTEMTIME{2024, 12, 0, 4, 16, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &utc, &local));
    EXPECT_EQ(local.wHour, 11);
    clock.SetLocal(2024, 12, 1, 12, 0, 0);
    EXPECT_EQ(GetTimeZoneInformation(&zone), static_cast<DWORD>(TIME_ZONE_ID_STANDARD));
}

TEST(TimeZone, UtcToLocalThroughTheProcessZone) {
    // A null zone stands for the process's own. Adding eight hours crosses into the new year, and
    // the weekday is worked out afresh: 0 goes in, 3 (Wednesday) comes out.
    SYSTEMTIME utc{2024, 12, 0, 31, 20, 5, 6, 7}, local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    EXPECT_EQ(Stamp(local), "2025-01-01 04:05:06.007 w3");
    // 30 February does not exist even in a leap year, so the conversion fails.
    SYSTEMTIME bad{2024, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &bad, &local));
}
