// The chart period order: the 15 chart periods in the order the period keys cycle through them, each shown or
// hidden, kept in Setting.ini [Parameter] CycleOrder as "<flag><code>" entries ("0" hidden).
#pragma once

#include <cstdint>

constexpr int kChartPeriodCount = 15;
extern const char* const kCycleOrderDefault;

// The GUI thread's.
extern uint8_t CycleOrderIds[kChartPeriodCount];
extern bool CycleOrderShown[kChartPeriodCount];

// Parses the setting; unknown and repeated entries are dropped and the missing periods appended hidden, so every
// period is there exactly once.
void LoadCycleOrder();
void SaveCycleOrder();
