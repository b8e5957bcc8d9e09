// Loaders of an instrument's tick, detail-tick and trend files for the data agents: the caller's guarded-heap
// buffer is grown to fit, and with a request tag the info client is asked for what is missing or newer.
#pragma once

#include <cstdint>

#include "core/date_time_parts.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

bool LoadTicks(TickRecord** buffer, const STKPTR& p, int& count, int tag);
bool LoadTickDetail(TickRecord** buffer, const STKPTR& p, int& count, int tag);
bool LoadTrend(TrendPoint** buffer, const STKPTR& p, int& count, TrendFileHeader* header, int tag);
int CountTicksOf(uint32_t packed);
bool ReadTrendHeader(int market, const char* code, const DateTimeParts& date, TrendFileHeader* header);
