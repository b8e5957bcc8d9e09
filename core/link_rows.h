// The rows of the local link port's tables, laid out as they travel: a position row is the body of POS|, an order
// row the body of ODR|, a subscription row one entry of SSB|. The charts mark the same rows, filled from the link or
// from the terminal's own trading stores.
#pragma once

#include <cstdint>

#include "core/order_codes.h"

#pragma pack(push, 1)
struct LinkPositionRow {
    uint16_t count;  // rows of the table being sent
    uint16_t index;  // of this row, 0 first
    char unused1[12];
    char code[32];
    uint8_t direction;     // kDirectionBuy long, kDirectionSell short
    uint8_t positionKind;  // 0 mixed, 1 yesterday's, 2 today's
    char unused2[2];
    int32_t volume;        // trading units; a row of 0 or less ends the marks
    int32_t averagePrice;  // price x 1000
    int32_t multiple;      // contract multiple
};

struct LinkOrderRow {
    uint16_t count;
    uint16_t index;
    char exchangeId[8];
    char unused1[4];
    char code[32];
    int32_t orderNumber;  // the decimal value of the order reference
    uint8_t direction;    // kDirectionBuy, kDirectionSell
    uint8_t offset;       // kOffsetOpen, kOffsetClose, kOffsetCloseToday
    char unused2[2];
    int32_t volume;  // trading units; a row of 0 or less ends the marks
    int32_t tradedVolume;
    int32_t limitPrice;  // price x 1000
};

struct LinkSubscribeRow {
    char code[44];  // a five-character code may leave out the decade digit of the year
};
#pragma pack(pop)
static_assert(sizeof(LinkPositionRow) == 64);
static_assert(sizeof(LinkOrderRow) == 68);
static_assert(sizeof(LinkSubscribeRow) == 44);
