// The trading calendar of the simulated exchanges and the paper broker: weekdays less China's exchange holidays, and
// the trading day a moment of China time belongs to.
#pragma once

#include <string>
#include <vector>

namespace marketgen {

// Whether the exchanges trade on a date (YYYYMMDD): a weekday that is not one of their holidays.
bool IsTradingDay(int date);
// The trading day after and before a date.
int NextTradingDay(int date);
int PreviousTradingDay(int date);
// Whether a trading day's night session is held on the evening of the trading day before: not when a holiday lies
// between the two, as the exchanges hold no night session before a holiday.
bool NightSessionHeld(int tradingDate);
// The first and last years the holiday table covers; outside them every weekday trades.
constexpr int kFirstCalendarYear = 2025, kLastCalendarYear = 2027;
// The weekdays a month closes on, ascending (month 1..12).
std::vector<int> HolidaysOf(int year, int month);

// The terminal's holiday.ini for these market folders: a section per folder and year of the table, a key per month
// that closes on a weekday, its days separated by commas. GBK text, a line a key.
std::string HolidayIni(const std::vector<std::string>& folders);

// From 18:00 the next trading day's (the night session opens the next day), on a day without trading the next
// trading day's. Dates as YYYYMMDD.
int TradingDayOf(int date, int secondOfDay);

}  // namespace marketgen
