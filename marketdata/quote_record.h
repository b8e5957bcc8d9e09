// The per-instrument records a market object keeps: the 254-byte real-time quote, the last five trades and the
// finance figures of the stock exchanges. Prices are integers scaled by the instrument's price divisor.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct QuoteLevel {
    int32_t price;
    uint32_t volume;
};

struct QuoteRecord {
    int32_t prevClose;
    int32_t prevSettlement;  // the previous close when the server sends 0
    uint32_t prevOpenInterest;
    int32_t open;
    int32_t staticWord5;  // not read
    int32_t settlement;
    int32_t limitUp;
    int32_t limitDown;
    int16_t indexCounts[3];  // sent with index quotes, copied into trend points
    int32_t high;
    int32_t low;
    int32_t last;
    double totalVolume;
    uint32_t openInterest;
    double amount;
    float currentVolume;
    float fastChange;
    uint32_t time;  // TickTime: second, minute and hour of the market clock
    QuoteLevel bid[10];
    QuoteLevel ask[10];
    int32_t averagePrice;
    double referenceVolume;  // average daily volume, the base of the volume ratio
};

struct RecentTrades {
    int32_t price[5];  // newest first
    int32_t bid[5];
    int32_t ask[5];
};

struct FinanceRecord {
    float netAssetsPerShare;
    float earningsPerShare;
    float expectedEarningsPerShare;
    float netProfit;          // units of 10,000
    float totalShares;        // units of 10,000
    float circulatingShares;  // units of 10,000
    float totalAssets;        // units of 10,000
    float totalLiabilities;   // units of 10,000
    float indexWeight;
};
#pragma pack(pop)
static_assert(sizeof(QuoteLevel) == 8);
static_assert(sizeof(QuoteRecord) == 254);
static_assert(sizeof(RecentTrades) == 60);
static_assert(sizeof(FinanceRecord) == 36);
