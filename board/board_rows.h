// A quote board's row: a block member record whose spare bytes carry the flash stamp (16 bits at offset 7) and the
// ChangeMask of the contract's last quote update (32 bits at offset 9).
#pragma once

#include <cstdint>
#include <cstring>

#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"

inline uint16_t RowStamp(const BLKSTKPTR& row) {
    uint16_t v;
    memcpy(&v, row.reserved, sizeof v);
    return v;
}
inline void SetRowStamp(BLKSTKPTR& row, uint16_t v) {
    memcpy(row.reserved, &v, sizeof v);
}
inline uint32_t RowMask(const BLKSTKPTR& row) {
    uint32_t v;
    memcpy(&v, row.reserved + 2, sizeof v);
    return v;
}
inline void SetRowMask(BLKSTKPTR& row, uint32_t v) {
    memcpy(row.reserved + 2, &v, sizeof v);
}
inline void ClearRowFlash(BLKSTKPTR& row) {
    memset(row.reserved, 0, sizeof row.reserved);
}
// The contract of a row (through STKPTR's checks: variety 255 when it leads nowhere).
inline STKPTR RowContract(const BLKSTKPTR& row) {
    return STKPTR(uint8_t(row.market), row.variety, uint16_t(row.index));
}
inline bool RowIs(const BLKSTKPTR& row, const STKPTR& p) {
    return uint8_t(row.market) == p.market && uint16_t(row.index) == p.index;
}
