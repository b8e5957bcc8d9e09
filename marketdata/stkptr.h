// Instrument references: STKPTR (market, variety and instrument position, checked against the market table),
// STKMS (the subscription pair) and NAMEITEM, the name-table entry a reference leads to.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct NAMEITEM {
    uint8_t variety;      // position of the variety in the market definition
    uint8_t decimals;     // price decimals shown
    char code[21];        // NUL-terminated, trailing blanks cut on load
    char name[21];        // GBK, NUL-terminated, trailing blanks cut on load
    uint32_t divisor;     // price = stored integer / divisor; a reader that finds 0 uses 1000
    uint16_t multiplier;  // contract multiplier
    uint16_t volumeUnit;  // displayed volume = volume / unit
    uint8_t market;       // set on load
    uint16_t ownIndex;    // set on load
};
#pragma pack(pop)
static_assert(sizeof(NAMEITEM) == 55);
// The part of an entry the server sends; the market and own index are filled locally.
constexpr int kServerNameItemSize = 52;

class TMarketData;

#pragma pack(push, 1)
class STKPTR {
  public:
    uint8_t market;   // position in the market table, never the market id
    uint8_t variety;  // 255: market or instrument out of range
    uint16_t index;   // position in the market's name table

    // Left as it is: arrays of references are filled after construction.
    STKPTR() {}
    STKPTR(const STKPTR& other);
    explicit STKPTR(uint32_t packed);
    STKPTR(uint8_t marketIndex, uint8_t varietyIndex, uint16_t instrumentIndex);
    // Taken from the entry as it stands, without a check; a null entry leaves the object as it is.
    explicit STKPTR(const NAMEITEM* item);
    STKPTR& operator=(const STKPTR& other);

    uint32_t ToInt() const {
        return market | (static_cast<uint32_t>(variety) << 8) | (static_cast<uint32_t>(index) << 16);
    }
    bool operator==(const STKPTR& other) const { return ToInt() == other.ToInt(); }
    bool operator!=(const STKPTR& other) const { return ToInt() != other.ToInt(); }
    bool operator<(const STKPTR& other) const { return ToInt() < other.ToInt(); }

    // Re-derives the variety byte from the current market table.
    void Validate();
};
#pragma pack(pop)
static_assert(sizeof(STKPTR) == 4);

// Copies market and instrument from source, then validates; returns the target.
STKPTR& StkPtrAssign(STKPTR& target, const STKPTR& source);

#pragma pack(push, 1)
struct STKMS {
    uint16_t market;
    uint16_t index;

    STKMS() {}
    STKMS(uint16_t marketIndex, uint16_t instrumentIndex) : market(marketIndex), index(instrumentIndex) {}
    explicit STKMS(const STKPTR& p) : market(p.market), index(p.index) {}
    bool operator==(const STKMS& other) const { return market == other.market && index == other.index; }
};
#pragma pack(pop)
static_assert(sizeof(STKMS) == 4);

// The instrument's entry in its market's name table, or null when the reference leads nowhere.
NAMEITEM* GetNameItem(const STKPTR& p);
// The next / previous instrument of the same market, wrapping around; the reference unchanged (validated) when it
// belongs to another market or the market is empty.
STKPTR NextInstrument(const TMarketData* market, const STKPTR& p);
STKPTR PrevInstrument(const TMarketData* market, const STKPTR& p);
