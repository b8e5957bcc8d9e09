// File times: FILETIME to and from SYSTEMTIME, local file times, and their comparison.
#include <cstdint>
#include <ctime>

#include "win32/files_internal.h"

using namespace vxfiles;

namespace {

// Days since 1970-01-01 to a civil date and back (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 0000-03-01. With years starting in March, the leap day comes last and does
    // not shift the other months.
    z += 719468;
    // Rounds down for negative days too; 146097 is the number of days in 400 years.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. For 1970-01-01 (z = 0), doe is 135080 and
    // yoe 369, giving March-based year 1969.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March hold 153 days. Continuing the example, doy 306 gives mp 10, so day 1
    // of January, and the year steps up to 1970.
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February belong to the previous March-based year: 2024-02-29 counts as day 365
    // of 2023 and gives 19782.
    if (m <= 2) --y;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// 369 years of 365 days plus 89 leap days.
constexpr int64_t kDays1601To1970 = 134774;

// The local zone's current offset from UTC, as Win32 applies it to file times.
int64_t LocalBiasTicks() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime) return Fail(ERROR_INVALID_PARAMETER);
    uint64_t ticks = Ticks(*lpFileTime);
    // Win32 rejects times with the top bit set.
    if (ticks > 0x7FFFFFFFFFFFFFFFull) return Fail(ERROR_INVALID_PARAMETER);
    int64_t days = static_cast<int64_t>(ticks / kTicksPerDay);
    uint64_t rest = ticks % kTicksPerDay;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days - kDays1601To1970, y, m, d);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // Day 0 gives 1, with Sunday as 0.
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    // 10000 ticks make a millisecond; any finer part is dropped.
    st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
    *lpSystemTime = st;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    if (!lpSystemTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
    const SYSTEMTIME& st = *lpSystemTime;
    static const unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The day is checked against its month's length below. wDayOfWeek is ignored, as in Win32.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wHour > 23 ||
        st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return Fail(ERROR_INVALID_PARAMETER);
    bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    unsigned monthDays = kMonthDays[st.wMonth - 1] + (st.wMonth == 2 && leap ? 1 : 0);
    if (st.wDay > monthDays) return Fail(ERROR_INVALID_PARAMETER);
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    int64_t ticks = days * kTicksPerDay + (st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond) * kTicksPerSecond +
                    st.wMilliseconds * 10000LL;
    *lpFileTime = FromTicks(static_cast<uint64_t>(ticks));
    return TRUE;
}

// West of UTC the offset is negative; its unsigned cast wraps, and the addition wraps back to the
// right result.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) return Fail(ERROR_INVALID_PARAMETER);
    *lpLocalFileTime = FromTicks(Ticks(*lpFileTime) + static_cast<uint64_t>(LocalBiasTicks()));
    return TRUE;
}

// Undoes FileTimeToLocalFileTime exactly as long as the zone's offset has not changed between the
// two calls.
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    if (!lpLocalFileTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = FromTicks(Ticks(*lpLocalFileTime) - static_cast<uint64_t>(LocalBiasTicks()));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
    // Compares the joined 64-bit values, so the high half decides before the low one.
    uint64_t a = Ticks(*lpFileTime1), b = Ticks(*lpFileTime2);
    return a < b ? -1 : a > b ? 1 : 0;
}
