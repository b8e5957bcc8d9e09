// A solid fill in a colour of the scheme, for painters that lay out boxes by their edges and colour them by slot.
#pragma once

#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"

// The box in the slot's colour; an empty or inverted box fills nothing.
inline void FillSchemeBox(HDC dc, int left, int top, int right, int bottom, int slot) {
    if (right <= left || bottom <= top) return;
    FillSolid(dc, RECT{left, top, right, bottom}, SchemeColor(slot));
}
