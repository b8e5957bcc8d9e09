// Colours between two others, as the painters' gradients and blends step them.
#pragma once

#include "win32/wintypes.h"

// Each channel num/den of the way from `from` to `to`, the step truncated toward zero; den <= 0 gives `from`. The
// channels are bytes 0, 8 and 16 whatever their order, so a DIB's 0x00RRGGBB pixel blends as a COLORREF does.
inline COLORREF BlendColour(COLORREF from, COLORREF to, int num, int den) {
    if (den <= 0) return from;
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
        out |= static_cast<COLORREF>((a + (b - a) * num / den) & 0xFF) << shift;
    }
    return out;
}
