/*
 * Answers calendar questions from one fixed list of closed weekdays: a date trades when it is
 * neither on a weekend nor in that list. Dates enter and leave as yyyymmdd integers but are
 * stepped as day counts, so month and year ends need no special case. The searches for the nearest
 * trading day repeat that one test, and the night-session and time-of-day rules build on the
 * searches. The list must hold weekdays only, since the night-session rule takes any entry for a
 * holiday.
 */
#include "tools/marketgen/trading_day.h"

#include <chrono>
#include <cstdio>

namespace marketgen {

namespace {

// The weekdays the exchanges close on, by year and month: New Year, the Spring Festival, Qingming, Labour Day, the
// Dragon Boat Festival, Mid-Autumn and National Day, from the 2026 Spring Festival on (the days before it are the
// fixed history the tests stand on, every weekday trading).
struct Closed {
    int year, month;
    std::vector<int> days;
};
const std::vector<Closed>& Table() {
    static const std::vector<Closed> table = {
        {2026, 2, {16, 17, 18, 19, 20, 23}},
        {2026, 4, {6}},
        {2026, 5, {1, 4, 5}},
        {2026, 6, {19}},
        {2026, 9, {25}},
        {2026, 10, {1, 2, 5, 6, 7}},
        {2027, 1, {1}},
        {2027, 2, {5, 8, 9, 10, 11, 12}},
        {2027, 4, {5}},
        {2027, 5, {3, 4, 5}},
        {2027, 6, {9}},
        {2027, 9, {15}},
        {2027, 10, {1, 4, 5, 6, 7}},
    };
    return table;
}

std::chrono::sys_days DaysOf(int date) {
    using namespace std::chrono;
    return sys_days{year_month_day{year{date / 10000}, month{unsigned(date / 100 % 100)}, day{unsigned(date % 100)}}};
}

int DateOf(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

bool Weekend(int date) {
    const std::chrono::weekday w{DaysOf(date)};
    return w == std::chrono::Saturday || w == std::chrono::Sunday;
}

bool Holiday(int date) {
    for (const Closed& c : Table())
        if (c.year == date / 10000 && c.month == date / 100 % 100)
            for (int d : c.days)
                if (d == date % 100) return true;
    return false;
}

}  // namespace

std::vector<int> HolidaysOf(int year, int month) {
    for (const Closed& c : Table())
        if (c.year == year && c.month == month) return c.days;
    return {};
}

bool IsTradingDay(int date) {
    return !Weekend(date) && !Holiday(date);
}

int NextTradingDay(int date) {
    auto d = DaysOf(date);
    // Steps before it tests, so a date that itself trades is not its own answer.
    do d += std::chrono::days{1};
    while (!IsTradingDay(DateOf(d)));
    return DateOf(d);
}

int PreviousTradingDay(int date) {
    auto d = DaysOf(date);
    do d -= std::chrono::days{1};
    while (!IsTradingDay(DateOf(d)));
    return DateOf(d);
}

bool NightSessionHeld(int tradingDate) {
    // Walks only the days strictly between the two trading days. Monday 20260413 has just a
    // weekend before it and gives true; Tuesday 20260407 meets the listed Monday, the 6th, and
    // gives false.
    for (auto d = DaysOf(PreviousTradingDay(tradingDate)) + std::chrono::days{1}; d < DaysOf(tradingDate);
         d += std::chrono::days{1})
        if (Holiday(DateOf(d))) return false;
    return true;
}

std::string HolidayIni(const std::vector<std::string>& folders) {
    // "Trading calendar: the weekdays each market (by folder) closes on, by year; section folder-year, key month."
    std::string text =
        "; \xBD\xBB\xD2\xD7\xC8\xD5\xC0\xFA\xA3\xBA\xB8\xF7\xCA\xD0\xB3\xA1\xB8\xF7\xC4\xEA\xB7\xDD\xB5\xC4\xD0\xDD"
        "\xCA\xD0\xC8\xD5\xA1\xA3\n";
    for (const std::string& folder : folders)
        for (int year = kFirstCalendarYear; year <= kLastCalendarYear; ++year) {
            // Written before the months are looked at, so a year without closures, such as 2025,
            // still gets its section.
            text += "\n[" + folder + "-" + std::to_string(year) + "]\n";
            for (int month = 1; month <= 12; ++month) {
                const std::vector<int> days = HolidaysOf(year, month);
                if (days.empty()) continue;
                char key[16];
                snprintf(key, sizeof key, "%02d=", month);
                text += key;
                for (size_t i = 0; i < days.size(); ++i) text += (i ? "," : "") + std::to_string(days[i]);
                text += "\n";
            }
        }
    return text;
}

int TradingDayOf(int date, int secondOfDay) {
    // Friday 20260410 at 18:00 gives Monday 20260413, and so does 01:00 on the Saturday; 01:00 on
    // a trading Tuesday stays with that Tuesday.
    if (secondOfDay >= 18 * 3600 || !IsTradingDay(date)) return NextTradingDay(date);
    return date;
}

}  // namespace marketgen
