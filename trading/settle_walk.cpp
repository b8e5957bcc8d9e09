// The settlement report's range and date walk.
#include "trading/settle_walk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a dialog's choice of days into a start date, an end date and a day count, then steps
// through that range one trading day at a time. Dates travel as yyyymmdd, in text or as an
// integer. The range must be filled before the walk, which counts back from the end date by its
// own index and hands an empty date back when it is done.
void LocalDate(time_t t, char (&out)[16]) {
    struct tm local {};
    localtime_r(&t, &local);
    strftime(out, sizeof out, "%Y%m%d", &local);
}

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Months count from March, so the leap day falls at the end of the year and shifts no other
    // month.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool RealDate(int y, int m, int d) {
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap);
}

}  // namespace

bool RecentRange(int rangeMode, time_t now, StatementRange& range) {
    if (rangeMode != 2 && rangeMode != 3) return false;
    const int days = rangeMode == 2 ? 7 : 30;
    LocalDate(now - time_t(days) * 86400, range.StartDate);
    LocalDate(now - 86400, range.EndDate);
    range.DayCount = days;
    return true;
}

bool ExplicitRange(int first, int last, StatementRange& range) {
    const long d = DaysFromCivil(last / 10000, last / 100 % 100, last % 100) -
                   DaysFromCivil(first / 10000, first / 100 % 100, first % 100);
    if (d < 0) return false;
    // Both ends count: 20240228 to 20240301 differ by 2 and give 3 days.
    range.DayCount = int(d + 1);
    snprintf(range.StartDate, sizeof range.StartDate, "%08d", first);
    snprintf(range.EndDate, sizeof range.EndDate, "%08d", last);
    return true;
}

int ParseDateText(const char* text) {
    int y = 0, m = 0, d = 0;
    char s1 = 0, s2 = 0, tail = 0;
    // Anything but blanks after the day fills tail and makes the count 6, so the text is refused.
    if (sscanf(text, "%4d%c%2d%c%2d %c", &y, &s1, &m, &s2, &d, &tail) == 5 && s1 == s2 &&
        (s1 == '-' || s1 == '/' || s1 == '.'))
        return RealDate(y, m, d) ? y * 10000 + m * 100 + d : 0;
    if (strlen(text) == 8 && sscanf(text, "%4d%2d%2d", &y, &m, &d) == 3)
        return RealDate(y, m, d) ? y * 10000 + m * 100 + d : 0;
    return 0;
}

void StatementWalk::NextStatementDate(char (&date)[16]) {
    for (;;) {
        if (strcmp(date, Range.EndDate) == 0 || StatementWalkIndex >= Range.DayCount) {
            StatementWalkIndex = 0;
            date[0] = 0;
            return;
        }
        int y = 0, m = 0, d = 0;
        sscanf(Range.EndDate, "%4d%2d%2d", &y, &m, &d);
        struct tm end {};
        end.tm_year = y - 1900;
        end.tm_mon = m - 1;
        end.tm_mday = d;
        end.tm_sec = 1;
        end.tm_isdst = 0;
        const time_t last = mktime(&end);
        ++StatementWalkIndex;
        // With 7 days, index 1 goes 6 days back, to the start date.
        LocalDate(last - time_t(Range.DayCount - StatementWalkIndex) * 86400, date);
        const int day = atoi(date);
        // TodayTradingDay must be set first: at its default 0 the walk ends at once.
        if (day >= TodayTradingDay) {
            StatementWalkIndex = 0;
            date[0] = 0;
            return;
        }
        if (!TradingDay || TradingDay(day)) return;
    }
}
