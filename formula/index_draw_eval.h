// What a drawing statement keeps per bar after an evaluation: the buffers each kind owns, and the kinds.
#pragma once

#include <cstdint>

enum DrawKind : int32_t {
    kDrawText = 1, kDrawIcon = 2, kDrawBmp = 3, kDrawBkBmp = 4, kDrawGbk = 5, kDrawNumber = 7, kDrawFillRgn = 8,
    kDrawStickLine = 9, kDrawKLine = 10, kDrawPartLine = 12, kDrawPolyLine = 13, kDrawBarLine = 14,
    kDrawLine = 15, kDrawSl = 16, kDrawVertLine = 17,
};

// Whether the kind keeps per-bar condition bits.
bool DrawKindHasMask(int32_t kind);
// Bit k set when the kind keeps series S(k + 1).
uint32_t DrawKindSeries(int32_t kind);

inline bool DrawMaskBit(const uint8_t* mask, uint32_t bar)
{
    return (mask[bar / 8] >> (bar % 8)) & 1;
}
