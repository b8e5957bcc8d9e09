// The XP look shared by the page control and the tab control: a white display area in a grey frame with a
// two-line shadow, inactive tabs with a grey-blue rounded border, the tab under the pointer and the active tab with
// an orange top edge. Colours are mixed from the parent's colour.
#pragma once

#include "win32/wintypes.h"

class TCustomTabControl;

// One channel moved toward a target: at or below it by num/den of the way, above it to num/den of the distance
// from the target.
int MixChannel(int value, int target, int num, int den);
COLORREF MixColour(COLORREF parent, COLORREF target, int num, int den);

enum class XPTabLook {
    Page,  // white inactive tabs, captions drawn from their left edge in the font colour
    Tab,   // light grey inactive tabs, grey centred captions
};

// Paints the whole control on dc, tab by tab, with the pointer position read now for the hot tab.
void PaintXPTabs(TCustomTabControl& control, HDC dc, XPTabLook look);
