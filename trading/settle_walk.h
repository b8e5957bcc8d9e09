// The days a settlement report asks for: the range by the dialog's mode, and the walk through its trading days
// that ends before today's trading day.
#pragma once

#include <ctime>
#include <functional>

struct StatementRange {
    char StartDate[16] = {};
    char EndDate[16] = {};
    int DayCount = 0;
};

// 最近一周 (2) and 最近一月 (3): the days before today's local date; false for any other mode.
bool RecentRange(int rangeMode, time_t now, StatementRange& range);
// 从 ... 到 (4) from two dates as yyyymmdd; false when the first is after the last.
bool ExplicitRange(int first, int last, StatementRange& range);
// "YYYY-MM-DD" (any one separator, or none) of a real date as yyyymmdd; 0 when it is none.
int ParseDateText(const char* text);

struct StatementWalk {
    StatementRange Range;
    int StatementWalkIndex = 0;
    int TodayTradingDay = 0;                       // yyyymmdd; only earlier days are asked
    std::function<bool(int yyyymmdd)> TradingDay;  // the trading calendar

    // Replaces the date by the next trading day of the range, or empties it.
    void NextStatementDate(char (&date)[16]);
};
