// Chart periods of the candlestick chart: the cached base file of each period that a forced reload deletes, the
// period's items in the chart's and the main frame's menus and tool buttons, and the forced-reload throttle.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"

// ChartPeriod codes.
constexpr int kPeriodTick = 0;
constexpr int kPeriodMinute = 1;
constexpr int kPeriodAnyMinutes = 3;
constexpr int kPeriodFiveMinutes = 4;
constexpr int kPeriodDay = 8;
constexpr int kPeriodAnyDays = 12;
constexpr int kPeriodCount = 15;

// Codes 8 to 12 compare bar times by date.
inline bool IsDayPeriod(int code) {
    return code >= 8 && code <= 12;
}
// A bar's place on the time axis: its date alone for the day periods.
inline uint32_t AxisTimeOf(uint32_t time, int code) {
    return IsDayPeriod(code) ? time & ~0x7FFu : time;
}
inline bool IsMinutePeriod(int code) {
    return (code >= 1 && code <= 7) || code == 13 || code == 14;
}

struct BaseFile {
    const char* folder;
    const char* extension;
};

// The cached bar file the period's bars are built from; n is the N of N minutes.
BaseFile PeriodBaseFile(int code, int n);
// The main frame's period tool button of a period ("Cycle6" ...), null for none.
const char* PeriodToolButton(int code);

// A forced reload of one contract is taken at most once per 2000 ms across the process; true when this one is.
bool TakeForcedReload(const STKPTR& contract, uint32_t nowTicks);
void ResetForcedReload();
