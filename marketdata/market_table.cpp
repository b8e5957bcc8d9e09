// The market table's slots and lookups: the market objects by position, id and folder name, and the futures-market
// list in which trading-system codes are looked up.
#include "marketdata/market_table.h"

#include "core/text_case.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"

namespace {

// Keeps the market objects in fixed slots and, beside them, a list of futures positions in the
// order they were added. An id lookup searches MarketDefinitions and uses the position found there
// as the slot number, so definitions and slots must stay in the same order. Putting an object into
// a slot moves the generation count, which tells holders of earlier lookups to look again. Changes
// to the futures list leave that count alone.
TMarketData* markets[kMaxMarkets];
unsigned futuresCount = 0;
int futuresList[kMaxMarkets];

}  // namespace

// From 1: a count of 0 is what nothing was found under.
uint32_t MarketTableGenerationCount = 1;

TMarketData* MarketInSlot(int position) {
    return position >= 0 && position < kMaxMarkets ? markets[position] : nullptr;
}

void SetMarketInSlot(int position, TMarketData* market) {
    if (position >= 0 && position < kMaxMarkets) markets[position] = market;
    MarketTableChanged();
}

void MarketTableChanged() {
    if (++MarketTableGenerationCount == 0) MarketTableGenerationCount = 1;
}

TMarketData* GetMarket(int position) {
    if (position < 0 || position >= MarketCount) position = 0;
    return markets[position];
}

int16_t GetMarketCode(int position) {
    return position >= 0 && position < MarketCount ? MarketDefinitions[position].id : 0;
}

uint8_t FindMarketByCode(int marketId) {
    for (int i = 0; i < MarketCount; ++i)
        if (MarketDefinitions[i].id == marketId) return static_cast<uint8_t>(i);
    // Positions travel as one byte, so 255 is free to mean none only while no market stands at
    // position 255.
    return 255;
}

TMarketData* GetMarketByCode(int marketId) {
    uint8_t position = FindMarketByCode(marketId);
    return position == 255 ? nullptr : markets[position];
}

TMarketData* FindMarketByName(const char* folder) {
    if (!folder || !*folder) return nullptr;
    for (int i = 0; i < MarketCount; ++i)
        if (markets[i] && EqualsNoCase(markets[i]->info.folder, folder)) return markets[i];
    return nullptr;
}

void ClearFuturesMarkets() {
    futuresCount = 0;
}

int AddFuturesMarket(int position) {
    // A position already listed gives back its old list index, so adding a market twice changes
    // nothing and indexes handed out earlier stay valid.
    for (unsigned i = 0; i < futuresCount; ++i)
        if (futuresList[i] == position) return static_cast<int>(i);
    if (futuresCount >= kMaxMarkets) return -1;
    futuresList[futuresCount] = position;
    return static_cast<int>(futuresCount++);
}

unsigned GetFuturesMarketCount() {
    return futuresCount;
}

int GetFuturesMarketIndex(unsigned i) {
    // The 0 for an index past the end is also a real position, so callers bound i by
    // GetFuturesMarketCount.
    return i < futuresCount ? futuresList[i] : 0;
}

bool IsFuturesMarket(int position) {
    for (unsigned i = 0; i < futuresCount; ++i)
        if (futuresList[i] == position) return true;
    return false;
}
