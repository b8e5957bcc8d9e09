// Ex-rights adjustment of the candlestick chart: the weight file of a stock's bonus, rights and dividend events,
// the forward (前复权) and backward (后复权) price formulas over a bar copy, the event range test of the ex-rights
// marks and the text of the ex-rights tip.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/stkptr.h"

struct BarRecord;

#pragma pack(push, 1)
struct WeightRecord {
    uint32_t date;            // PackedDateTime of the ex-rights day
    uint32_t bonus;           // shares per 10 shares x 10000 (送)
    uint32_t rights;          // shares per 10 shares x 10000 (配)
    uint32_t rightsPrice;     // price units of the contract
    uint32_t dividend;        // price units per 10 shares
    uint32_t capitalisation;  // shares per 10 shares x 10000 (转增)
    uint32_t totalShares;     // 10000 shares after the event
    uint32_t floatShares;     // 10000 shares after the event
    uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(WeightRecord) == 36);

// The ex-rights variety kind of a domestic stock market.
constexpr uint8_t kStockVarietyKind = 20;

// The chart's weight records on the guarded heap; the buffer is kept between loads while it is large enough.
class WeightTable {
  public:
    WeightTable() = default;
    ~WeightTable();
    WeightTable(const WeightTable&) = delete;
    WeightTable& operator=(const WeightTable&) = delete;

    // Whole 36-byte records of the bytes, in date order: a record dated before the one it follows ends the list,
    // since the searches and the backward pass rely on the order. False when no buffer could be had (count 0).
    bool Take(const uint8_t* data, size_t size);
    void Clear() { count = 0; }
    void Free();

    WeightRecord* records = nullptr;
    uint32_t count = 0;
};

// Requests the contract's weights from the info client (the answer comes as view command 17) and reads the local
// file; only stocks have weights. False when the contract is not a stock or has no name entry.
bool LoadWeightFile(const STKPTR& contract, WeightTable& table, int requester);

int32_t ExRightsForwardPrice(int32_t price, const WeightRecord& record);
int32_t ExRightsBackwardPrice(int32_t price, const WeightRecord& record);
void AdjustBarForward(BarRecord& bar, const WeightRecord* records, uint32_t count);
// Records n-1 down to 0, newest first.
void AdjustBarBackward(BarRecord& bar, const WeightRecord* records, uint32_t n);
// Bars before an event are brought to the level after it; the ex-rights day's own bar is already there.
void ApplyForwardAdjustment(BarRecord* bars, uint32_t barCount, const WeightRecord* records, uint32_t count);
// Bars on or after an event are brought back to the level before it.
void ApplyBackwardAdjustment(BarRecord* bars, uint32_t barCount, const WeightRecord* records, uint32_t count);

// Whether an event lies in from..to (unsigned PackedDateTime values).
bool HasExRightsInRange(const WeightRecord* records, uint32_t count, uint32_t from, uint32_t to);
// The tip of the events in from..to, at most three, separated by an empty line; prices with the entry's decimals
// and price scale. False when no text results.
bool FormatExRightsText(const WeightRecord* records, uint32_t count, const NAMEITEM* entry, char* buffer, size_t size,
                        uint32_t from, uint32_t to);
