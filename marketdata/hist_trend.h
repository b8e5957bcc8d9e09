// History trend: htrend\<code>.ot4 keeps, after the points-per-day count N, one block per past trading day in date
// order: the day's 49-byte header (the trend file header's layout, its update count 0) and N 52-byte points. The
// info client downloads a day into htrend\<code><n>.ot4, which is merged in.
#pragma once

#include <cstdint>

#include "core/date_time_parts.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

#pragma pack(push, 1)
struct HistTrendPoint {
    int32_t price;
    int32_t averagePrice;
    uint32_t openInterest;
    double volume;
    double amount;
    int32_t indexCount1;  // index instruments; 0 for the rest
    int16_t indexCount2;
    int16_t indexCount3;
    double restVolume;      // volume minus separateVolume
    double separateVolume;  // the part the server reports separately
};
#pragma pack(pop)
static_assert(sizeof(HistTrendPoint) == 52);

// A trading day has at most 1440 minutes; the charts read a day into a buffer of this many points.
constexpr uint32_t kMaxHistTrendPoints = 1441;

// Reads the day into points (room for kMaxHistTrendPoints) and header when given; without the day and with a tag,
// asks the info client for it.
bool LoadHistTrend(const STKPTR& p, const DateTimeParts& date, HistTrendPoint* points, int& count, int32_t& basePrice,
                   int tag, TrendFileHeader* header);
// Merges the downloaded day; true when the history-trend file holds days afterwards.
bool UpdateHistTrendFiles(const STKPTR& p, const DateTimeParts& date);
