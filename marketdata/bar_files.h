// Bar files of the data tree (min1\<code>.m12, min5\<code>.mi2, min60\<code>.hr2, day\<code>.da2: 48-byte
// BarRecords ascending by time, no header), the bar loader of the data agents and the day-bar search.
#pragma once

#include <cstdint>

#include "core/packed_date_time.h"
#include "marketdata/data_records.h"

// Index of the bar stamped time in bars sorted ascending by time; -1 when there is none.
int FindBarByTime(const BarRecord* bars, int count, uint32_t time);

// Bars of the period type (N minutes or days for types 3 and 12) from the stored file it is built from, at most
// about wanted of them, into *buffer (allocated when null); with a tag the info client is asked for newer bars.
bool LoadBars(BarRecord** buffer, int market, const char* code, int& count, int type, int n, int wanted,
              int requestOption, int tag, int& complete, int secondRequestOption);

// The day bar of date in twoBars[1] and the bar before it in twoBars[0]; for the file's first bar, twoBars[0]
// gets its close and settlement from the found bar's open.
bool FindDayBar(int market, const char* code, PackedDateTime date, BarRecord* twoBars);
