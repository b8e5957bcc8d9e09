// The price-volume statistics of a chart's side panel: the day's deals counted by price and side within a size and
// time window, the deal-nature shares of domestic futures and the averages of the buy and sell sides.
#pragma once

#include <cstdint>
#include <map>

#include "core/date_time_parts.h"
#include "marketdata/data_records.h"

// The window of deals counted, as stored under "PVStatistic".
struct PriceVolumeSettings {
    int32_t volLimit = 0;    // minimum deal size in trading units; 0 counts every deal
    int32_t timeMode = 0;    // 0 all deals, 1 the last timeParam1 minutes, 2 from timeParam1 to timeParam2
    int32_t timeParam1 = 0;  // minutes; in range mode from midnight, 1440 and past for the small hours of a night
    int32_t timeParam2 = 0;
};

// The settings kept to what the dialog can give: a volume of 0-32767, a mode of 0-2 (else 0), minutes of 0-2879 and
// at most 1440 back in recent mode (a larger one would step the window back minute by minute without end).
PriceVolumeSettings ClampPriceVolumeSettings(const PriceVolumeSettings& settings);

// What the count needs of the contract and its market.
struct PriceVolumeMarket {
    double volumeUnit = 1;            // trading-unit size, 0 counting as 1
    double priceScale = 1000;         // raw price over display price
    bool futures = false;             // market kind 1: deal natures are counted
    uint32_t openInterestBefore = 0;  // the quote's open interest before the day's first deal
    DateTimeParts clock{};            // the market clock (its year dates the deals)
    int fridayEx = 0;
    bool nightSession = false;
    int closeMinute = 0;
};

// Indexes of the twelve deal-nature shares.
enum PriceVolumeNature {
    kPvLongSwap,     // 多换
    kPvShortSwap,    // 空换
    kPvDoubleOpen,   // 双开
    kPvDoubleClose,  // 双平
    kPvLongOpen,     // 多开
    kPvShortOpen,    // 空开
    kPvLongClose,    // 多平
    kPvShortClose,   // 空平
    kPvLongOpenPart,
    kPvLongClosePart,
    kPvShortOpenPart,
    kPvShortClosePart,
    kPvNatures
};

struct PriceVolumeStats {
    std::map<int32_t, int32_t> buy, sell, all;
    int32_t largestSide = 0, largestTotal = 0;
    float shares[kPvNatures] = {};
    double buyAverage = 0, sellAverage = 0;  // display units
    double buyVolume = 0, sellVolume = 0;
};

// Counts the deals into stats. With no deals the maps are emptied and false returned: the shares, averages and
// largest volumes keep their previous values.
bool BuildPriceVolumeStatistics(const TickRecord* deals, int count, const PriceVolumeMarket& market,
                                const PriceVolumeSettings& settings, PriceVolumeStats& stats);

// The counted price nearest to target: the lower one on a tie, 0 when none is counted.
int32_t NearestCountedPrice(const std::map<int32_t, int32_t>& all, int32_t target);
