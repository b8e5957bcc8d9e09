// Instrument references and the steps from them to name-table entries.
#include "marketdata/stkptr.h"

#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

// Makes, copies and steps four-byte instrument references and leads them to name-table entries.
// Market and index are taken from the source, while Validate derives the variety from the current
// table; only the constructor from a NAMEITEM skips this. Stepping works on a copy, moves its
// index and validates again, so the variety fits the new instrument.
STKPTR::STKPTR(const STKPTR& other) : market(other.market), index(other.index) {
    Validate();
}

// The low byte is the market and the high 16 bits are the index; the byte between them is dropped.
// 0x00050102 gives market 2 and index 5, and the 01 gives way to the variety Validate finds.
STKPTR::STKPTR(uint32_t packed) : market(static_cast<uint8_t>(packed)), index(static_cast<uint16_t>(packed >> 16)) {
    Validate();
}

STKPTR::STKPTR(uint8_t marketIndex, uint8_t, uint16_t instrumentIndex) : market(marketIndex), index(instrumentIndex) {
    Validate();
}

STKPTR::STKPTR(const NAMEITEM* item) {
    if (!item) return;
    market = item->market;
    variety = item->variety;
    index = item->ownIndex;
}

STKPTR& STKPTR::operator=(const STKPTR& other) {
    return StkPtrAssign(*this, other);
}

STKPTR& StkPtrAssign(STKPTR& target, const STKPTR& source) {
    target.market = source.market;
    target.index = source.index;
    target.Validate();
    return target;
}

// The variety byte is never trusted from its source: a name table downloaded again may have moved or dropped the
// instrument, so it is looked up afresh on every copy.
void STKPTR::Validate() {
    // Set first, so both early returns leave the out-of-range mark.
    variety = 255;
    if (market >= MarketCount) return;
    const TMarketData* m = GetMarket(market);
    if (!m || index >= m->instrumentCount) return;
    if (m->nameTable)
        variety = m->nameTable[index].variety;
    else
        variety = static_cast<uint8_t>(m->info.varietyCount - 1);
}

NAMEITEM* GetNameItem(const STKPTR& p) {
    if (p.market >= MarketCount) return nullptr;
    TMarketData* m = GetMarket(p.market);
    if (!m || !m->nameTable || p.index >= m->instrumentCount) return nullptr;
    return &m->nameTable[p.index];
}

namespace {

STKPTR Step(const TMarketData* market, const STKPTR& p, int delta) {
    // The copy constructor validates, so even the early return below hands back a fresh variety.
    STKPTR result(p);
    if (!market || p.market != market->marketIndex || market->instrumentCount == 0) return result;
    int count = market->instrumentCount;
    int next = p.index + delta;
    // With 3 instruments, stepping on from index 2 gives 0 and stepping back from 0 gives 2.
    if (delta > 0 && next >= count) next = 0;
    if (delta < 0 && next < 0) next = count - 1;
    result.index = static_cast<uint16_t>(next);
    result.Validate();
    return result;
}

}  // namespace

STKPTR NextInstrument(const TMarketData* market, const STKPTR& p) {
    return Step(market, p, 1);
}

STKPTR PrevInstrument(const TMarketData* market, const STKPTR& p) {
    return Step(market, p, -1);
}
