// What a drawing statement keeps per bar after an evaluation: the buffers each kind owns.
#pragma once

#include <cstdint>

#include "formula/draw_statement_parser.h"

// Whether the kind keeps per-bar condition bits.
bool DrawKindHasMask(int32_t kind);
// Bit k set when the kind keeps series S(k + 1).
uint32_t DrawKindSeries(int32_t kind);

inline bool DrawMaskBit(const uint8_t* mask, uint32_t bar) {
    return (mask[bar / 8] >> (bar % 8)) & 1;
}
