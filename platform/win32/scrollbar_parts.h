// The scroll bar's look and geometry, shared by the window scroll bars of the non-client area and the
// TScrollBar control: two arrow buttons, the track and a thumb sized by the page.
#pragma once

#include "win32/winuser.h"

enum VxScrollPart { kScrollNone, kScrollLineUp, kScrollPageUp, kScrollThumb, kScrollPageDown, kScrollLineDown };

struct VxScrollBarLook {
    int min = 0, max = 100, page = 0, pos = 0;
    bool disabled = false;
    int pressed = kScrollNone;  // the part held down, drawn pushed in
};

// The thumb's extent along the bar, in the bar's own coordinates; empty (first == last) when there is no room.
void VxScrollBarThumb(const RECT& bar, bool vertical, const VxScrollBarLook& look, int& first, int& last);
// The part under p (in the coordinates of bar).
int VxScrollBarHit(const RECT& bar, bool vertical, const VxScrollBarLook& look, POINT p);
// The position the thumb stands for when its leading edge sits at thumbStart along the bar.
int VxScrollBarPosAt(const RECT& bar, bool vertical, const VxScrollBarLook& look, int thumbStart);
void VxPaintScrollBar(HDC dc, const RECT& bar, bool vertical, const VxScrollBarLook& look);
