// Bars of any chart period built from stored bars: copies, calendar groups of day bars, groups of N bars, and
// groups of G bars that never cross a trading day (a night session's bars belong to the day it began).
#pragma once

#include "marketdata/data_records.h"

// Period types shared with the data agents.
constexpr int kBars1Min = 1;
constexpr int kBars3Min = 2;
constexpr int kBarsNMin = 3;
constexpr int kBars5Min = 4;
constexpr int kBars15Min = 5;
constexpr int kBars30Min = 6;
constexpr int kBars60Min = 7;
constexpr int kBarsDay = 8;
constexpr int kBarsWeek = 9;
constexpr int kBarsMonth = 10;
constexpr int kBarsQuarter = 11;
constexpr int kBarsNDays = 12;
constexpr int kBars120Min = 13;
constexpr int kBars240Min = 14;

// From the stored bars of the type's source file. The target holds at least count bars. complete becomes 0 when
// the last group of N bars is short.
void AggregateBars(int type, int n, const BarRecord* source, int count, BarRecord* target, int& targetCount, int market,
                   int& complete);
// From one-minute bars.
void MergeMinuteBars(int type, int n, const BarRecord* bars, int count, BarRecord* target, int& targetCount,
                     int market);
