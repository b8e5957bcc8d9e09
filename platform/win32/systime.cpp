// Time on the layer's clock: local time through the process's TZ, tick counts that follow the test clock while
// it is set and stay monotonic across its changes, the zone as Win32 describes it, and refused clock changes.
#include "win32/systime.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "win32/calendar_internal.h"
#include "win32/layer.h"

namespace vxcalendar {

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool ValidSystemTime(const SYSTEMTIME* st) {
    return st && st->wYear >= 1601 && st->wYear <= 30827 && st->wMonth >= 1 && st->wMonth <= 12 && st->wDay >= 1 &&
           st->wDay <= DaysInMonth(st->wYear, st->wMonth) && st->wHour < 24 && st->wMinute < 60 && st->wSecond < 60 &&
           st->wMilliseconds < 1000;
}

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

}  // namespace vxcalendar

namespace {

using vxcalendar::DaysInMonth;
using vxcalendar::UtcSeconds;
using vxcalendar::ValidSystemTime;

int64_t SteadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

SYSTEMTIME FromTm(const std::tm& tm, int millis) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    st.wMilliseconds = static_cast<WORD>(millis);
    return st;
}

SYSTEMTIME UtcBreakdown(int64_t seconds, int millis) {
    time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return FromTm(tm, millis);
}

std::tm LocalTm(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The process zone's rules in one year: its standard and daylight UTC offsets and, when it keeps daylight time,
// the moments (UTC seconds) the clocks change.
struct ZoneYear {
    long standardOffset = 0;  // seconds east of UTC
    long daylightOffset = 0;
    bool hasDaylight = false;
    int64_t toDaylight = 0;
    int64_t toStandard = 0;
};

int64_t FindChange(int64_t lo, int64_t hi, int loDst) {
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        if ((LocalTm(mid).tm_isdst > 0) == (loDst > 0))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

ZoneYear ZoneRulesFor(int year, int64_t nowSeconds) {
    tzset();
    ZoneYear z;
    std::tm now = LocalTm(nowSeconds);
    bool haveStandard = now.tm_isdst <= 0;
    if (haveStandard) z.standardOffset = now.tm_gmtoff;
    int64_t start = UtcSeconds(year, 1, 1, 0, 0, 0);
    int64_t end = UtcSeconds(year + 1, 1, 1, 0, 0, 0);
    int prevDst = LocalTm(start).tm_isdst;
    for (int64_t t = start; t < end; t += 86400) {
        int64_t next = std::min(t + 86400, end);
        std::tm tm = LocalTm(next);
        if (tm.tm_isdst > 0) {
            z.hasDaylight = true;
            z.daylightOffset = tm.tm_gmtoff;
        } else if (!haveStandard) {
            haveStandard = true;
            z.standardOffset = tm.tm_gmtoff;
        }
        if ((tm.tm_isdst > 0) != (prevDst > 0)) {
            int64_t change = FindChange(t, next, prevDst);
            if (tm.tm_isdst > 0)
                z.toDaylight = change;
            else
                z.toStandard = change;
        }
        prevDst = tm.tm_isdst;
    }
    if (!haveStandard) z.standardOffset = now.tm_gmtoff;
    return z;
}

// A change moment as Win32's yearly rule: month, weekday, week of the month (5 = the last) and the wall time
// the clocks show just before the change.
SYSTEMTIME RuleOf(int64_t changeUtc, long offsetBefore) {
    SYSTEMTIME wall = UtcBreakdown(changeUtc + offsetBefore, 0);
    SYSTEMTIME rule{};
    rule.wMonth = wall.wMonth;
    rule.wDayOfWeek = wall.wDayOfWeek;
    rule.wDay = static_cast<WORD>(wall.wDay + 7 > DaysInMonth(wall.wYear, wall.wMonth) ? 5 : (wall.wDay - 1) / 7 + 1);
    rule.wHour = wall.wHour;
    rule.wMinute = wall.wMinute;
    rule.wSecond = wall.wSecond;
    return rule;
}

// The local wall time (as UTC-read seconds) a yearly or absolute rule names in the given year.
int64_t RuleWallSeconds(int year, const SYSTEMTIME& rule) {
    if (rule.wYear != 0) return UtcSeconds(rule.wYear, rule.wMonth, rule.wDay, rule.wHour, rule.wMinute, rule.wSecond);
    int firstWeekday = UtcBreakdown(UtcSeconds(year, rule.wMonth, 1, 0, 0, 0), 0).wDayOfWeek;
    int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7 + 7 * (std::max<int>(rule.wDay, 1) - 1);
    while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
    return UtcSeconds(year, rule.wMonth, day, rule.wHour, rule.wMinute, rule.wSecond);
}

void CopyName(WCHAR* out, const char* name) {
    size_t i = 0;
    for (; name && name[i] && i < 31; ++i) out[i] = static_cast<WCHAR>(static_cast<unsigned char>(name[i]));
    out[i] = 0;
}

// Ticks run from the machine's uptime; while the clock is overridden they follow it. A switch between the two,
// or an overridden clock set back, re-anchors so the count never runs backwards.
struct TickState {
    std::mutex mutex;
    bool started = false;
    bool overridden = false;
    int64_t sourceAnchor = 0;
    uint64_t tickAnchor = 0;
    uint64_t last = 0;
};
TickState gTicks;

uint64_t Ticks() {
    std::optional<int64_t> ov = VxClockOverride();
    int64_t source = ov ? *ov : SteadyMillis();
    std::lock_guard lock(gTicks.mutex);
    if (!gTicks.started) {
        gTicks.started = true;
        gTicks.overridden = ov.has_value();
        gTicks.tickAnchor = static_cast<uint64_t>(SteadyMillis());
        gTicks.sourceAnchor = source;
        gTicks.last = gTicks.tickAnchor;
    }
    int64_t delta = source - gTicks.sourceAnchor;
    uint64_t ticks = gTicks.tickAnchor + static_cast<uint64_t>(delta);
    if (gTicks.overridden != ov.has_value() || delta < 0 || ticks < gTicks.last) {
        gTicks.overridden = ov.has_value();
        gTicks.tickAnchor = gTicks.last;
        gTicks.sourceAnchor = source;
        ticks = gTicks.last;
    }
    gTicks.last = ticks;
    return ticks;
}

}  // namespace

void VxSetTickCount(uint64_t ticks) {
    std::optional<int64_t> ov = VxClockOverride();
    std::lock_guard lock(gTicks.mutex);
    gTicks.started = true;
    gTicks.overridden = ov.has_value();
    gTicks.sourceAnchor = ov ? *ov : SteadyMillis();
    gTicks.tickAnchor = ticks;
    gTicks.last = ticks;
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (!time) return;
    int64_t ms = VxNowUtcMillis();
    int64_t seconds = FloorDiv(ms, 1000);
    *time = UtcBreakdown(seconds, static_cast<int>(ms - seconds * 1000));
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    int64_t ms = VxNowUtcMillis();
    int64_t seconds = FloorDiv(ms, 1000);
    tzset();
    *time = FromTm(LocalTm(seconds), static_cast<int>(ms - seconds * 1000));
}

// A desktop user lacks the right to change the clock or the zone; the layer refuses even as root.
BOOL SetLocalTime(const SYSTEMTIME*) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}

BOOL SetSystemTime(const SYSTEMTIME*) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION*) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(Ticks());
}
ULONGLONG GetTickCount64() {
    return Ticks();
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 10000000;  // 100 ns units, as current Windows reports
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() /
        100;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone) {
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    int64_t now = FloorDiv(VxNowUtcMillis(), 1000);
    std::tm nowTm = LocalTm(now);
    ZoneYear z = ZoneRulesFor(nowTm.tm_year + 1900, now);
    std::memset(zone, 0, sizeof *zone);
    zone->Bias = static_cast<LONG>(-z.standardOffset / 60);
    zone->StandardBias = 0;
    CopyName(zone->StandardName, tzname[0]);
    CopyName(zone->DaylightName, tzname[1]);
    if (!z.hasDaylight) {
        // Windows' zone tables carry -60 as the daylight bias even for zones that keep no daylight time.
        zone->DaylightBias = -60;
        return TIME_ZONE_ID_UNKNOWN;
    }
    zone->DaylightBias = static_cast<LONG>(-(z.daylightOffset - z.standardOffset) / 60);
    if (z.toDaylight) zone->DaylightDate = RuleOf(z.toDaylight, z.standardOffset);
    if (z.toStandard) zone->StandardDate = RuleOf(z.toStandard, z.daylightOffset);
    return nowTm.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc, LPSYSTEMTIME local) {
    if (!ValidSystemTime(utc) || !local) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t t = UtcSeconds(utc->wYear, utc->wMonth, utc->wDay, utc->wHour, utc->wMinute, utc->wSecond);
    if (!zone) {
        tzset();
        *local = FromTm(LocalTm(t), utc->wMilliseconds);
        return TRUE;
    }
    LONG bias = zone->Bias + zone->StandardBias;
    if (zone->DaylightDate.wMonth != 0 && zone->StandardDate.wMonth != 0) {
        int year = UtcBreakdown(t - zone->Bias * 60, 0).wYear;
        // The daylight rule names a standard-time wall clock, the standard rule a daylight-time one.
        int64_t start = RuleWallSeconds(year, zone->DaylightDate) + (zone->Bias + zone->StandardBias) * 60;
        int64_t end = RuleWallSeconds(year, zone->StandardDate) + (zone->Bias + zone->DaylightBias) * 60;
        bool daylight = start < end ? (t >= start && t < end) : (t >= start || t < end);
        if (daylight) bias = zone->Bias + zone->DaylightBias;
    }
    *local = UtcBreakdown(t - static_cast<int64_t>(bias) * 60, utc->wMilliseconds);
    return TRUE;
}
