// The nature of a deal (long or short opening, closing or switching) from its open-interest change and its side,
// and the big orders a deal list shows when it lists only deals of a minimum size.
#pragma once

#include <cstdint>

#include "marketdata/data_records.h"

enum class DealNature : uint8_t {
    LongSwitch = 0,
    ShortSwitch = 1,
    BothOpen = 2,
    BothClose = 3,
    LongOpen = 4,
    ShortOpen = 5,
    LongClose = 6,
    ShortClose = 7,
};

// change and volume in whole trading units; side 1 is buy-initiated.
DealNature ClassifyDeal(int side, int change, int volume);
// Futures texts, or the spot market's (订/转 for 开/平).
const char* DealNatureText(DealNature nature, bool spot);
// Open interest after the deal minus that of the record before it in the buffer (the first record against the
// open interest before the day's first deal); both read unsigned, subtracted as doubles.
double OpenInterestChange(const TickRecord* records, int position, uint32_t preOpenInterest);

// The buffer indexes of the deals of at least threshold (raw volume) into rows, a guarded-heap array that doubles
// when full; when it cannot grow, the walk ends at the first big order that does not fit. Returns the number listed.
int CollectBigOrders(const TickRecord* records, int count, double threshold, int*& rows, uint32_t& capacity);
