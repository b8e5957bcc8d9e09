// The quote-change bits: what one real-time record changed in an instrument's quote, as the quote handlers send
// them with each quote event and the data agents, views and alarms read them.
#pragma once

#include <cstdint>

enum QuoteChangeFlags : uint32_t {
    kChangedLast = 0x1,
    kChangedCurrentVolume = 0x2,
    kChangedBidPrice = 0x8,
    kChangedAskPrice = 0x10,
    kChangedBidVolume = 0x20,
    kChangedAskVolume = 0x40,
    kChangedTotalVolume = 0x80,
    kTradeHappened = 0x100,
    kTradeAtAsk = 0x200,
    kTradeAtBid = 0x400,
    kChangedSettlement = 0x800,
    kChangedDeepBidPrice = 0x1000,
    kChangedDeepAskPrice = 0x2000,
    kChangedDeepBidVolume = 0x4000,
    kChangedDeepAskVolume = 0x8000,
    kOptionItemsReceived = 0x10000,
};
