// The position and working-order rows of the local link port's tables, shared by the charts' trade marks and
// the trading side that fills them.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct LinkPositionRow {
    char code[32];
    uint8_t direction;     // '0' buy, anything else sell
    uint8_t positionKind;  // the broker's position kind byte
    char reserved[18];
    int32_t volume;        // trading units; a row of 0 or less ends the table
    int32_t averagePrice;  // price x 1000
    int32_t multiple;      // contract multiple
};

struct LinkOrderRow {
    char exchangeId[8];
    char code[32];
    char orderNumber[14];
    uint8_t direction;  // '0' buy, anything else sell
    uint8_t offset;     // '0' open, '1' close, '3' close today
    int32_t volume;     // trading units; a row of 0 or less ends the table
    int32_t tradedVolume;
    int32_t limitPrice;  // price x 1000 plus 0.1, truncated
};
#pragma pack(pop)
static_assert(sizeof(LinkPositionRow) == 64);
static_assert(sizeof(LinkOrderRow) == 68);
