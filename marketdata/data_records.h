// The records of the per-instrument data files: ticks and their file header, minute-trend points and their file
// header, and bars. All are read and written whole, little-endian.
#pragma once

#include <cstdint>

#include "core/date_time_parts.h"

#pragma pack(push, 1)
// Header of .tk1 and .nt2 files.
struct TickFileHeader {
    DateTimeParts clock;  // the market clock when the file was created
    uint32_t dayTotal;    // .tk1: ticks the server reported for the day; .nt2: unused
};

struct TickRecord {
    uint32_t time;  // TickTime
    uint8_t side;   // 1 at the ask (buy), 2 at the bid (sell), 3 neither
    int32_t price;
    double volume;
    uint32_t openInterest;  // a cumulative float for market kinds 0 and 6
};

// Header of .tr4 files.
struct TrendFileHeader {
    DateTimeParts clock;  // the market clock when the file was written
    uint8_t layout;       // 2 for index instruments
    int32_t prevClose;
    int32_t prevSettlement;
    uint32_t prevOpenInterest;
    float innerVolume;
    float outerVolume;
    uint32_t updates;
};

// Point 0 stands before the first trading minute; point k + 1 belongs to session position k.
struct TrendPoint {
    int32_t price;
    double volume;  // total of the day at the end of the minute
    uint32_t openInterest;
    double amount;  // total of the day at the end of the minute
    int32_t open;
    int32_t high;
    int32_t low;
    float restVolume;
    float separateVolume;
    int16_t indexCount2;
    int16_t indexCount3;
    int32_t indexCount1;
    int32_t averagePrice;
};

struct BarRecord {
    uint32_t time;  // PackedDateTime; bars sort and are searched by it
    int32_t close;
    int32_t open;
    int32_t high;
    int32_t low;
    double volume;
    uint32_t openInterest;
    float amount;
    int32_t settlement;
    float separateVolume;
    float restVolume;
};
#pragma pack(pop)
static_assert(sizeof(TickFileHeader) == 28);
static_assert(sizeof(TickRecord) == 21);
static_assert(sizeof(TrendFileHeader) == 49);
static_assert(sizeof(TrendPoint) == 56);
static_assert(sizeof(BarRecord) == 48);
