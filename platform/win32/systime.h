// Time: the wall clock (local and UTC), tick counts, the performance counter, Sleep and the time zone. The clock
// and ticks follow the layer's settable clock; setting the clock or the zone is refused.
#pragma once

#include "win32/wintypes.h"

struct TIME_ZONE_INFORMATION {
    LONG Bias;  // minutes: UTC = local + Bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID 0xFFFFFFFF

WINAPI_EXPORT void GetLocalTime(LPSYSTEMTIME time);
WINAPI_EXPORT void GetSystemTime(LPSYSTEMTIME time);
WINAPI_EXPORT BOOL SetLocalTime(const SYSTEMTIME* time);
WINAPI_EXPORT BOOL SetSystemTime(const SYSTEMTIME* time);
WINAPI_EXPORT DWORD GetTickCount();
WINAPI_EXPORT ULONGLONG GetTickCount64();
WINAPI_EXPORT BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
WINAPI_EXPORT BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
WINAPI_EXPORT void Sleep(DWORD milliseconds);
WINAPI_EXPORT DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone);
WINAPI_EXPORT BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone);
WINAPI_EXPORT BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                                   LPSYSTEMTIME local);
