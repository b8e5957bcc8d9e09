// The market table's lookups: the market objects by position, id and folder name, and the futures-market list in
// which trading-system codes are looked up. The loader (marketdata/data_io.h) fills the slots.
#pragma once

#include <cstdint>

class TMarketData;

// The market at a position; market 0 for a position not below the count (null when there is no market at all).
TMarketData* GetMarket(int position);
int16_t GetMarketCode(int position);
uint8_t FindMarketByCode(int marketId);  // 255 when none
TMarketData* GetMarketByCode(int marketId);
TMarketData* FindMarketByName(const char* folder);

void ClearFuturesMarkets();
int AddFuturesMarket(int position);
unsigned GetFuturesMarketCount();
bool IsFuturesMarket(int position);
int GetFuturesMarketIndex(unsigned i);

// The loader's hold on the slots: the object at a position below the table's capacity (null when empty), and a new
// one put there; whoever replaces an object deletes it.
TMarketData* MarketInSlot(int position);
void SetMarketInSlot(int position, TMarketData* market);

// A count that moves whenever a market object, a market's definition or a market's name table changes: what was
// found by code under one count may be kept until it moves.
// Inline: every pushed quote asks it.
extern uint32_t MarketTableGenerationCount;
inline uint32_t MarketTableGeneration() {
    return MarketTableGenerationCount;
}
void MarketTableChanged();
