// ColorScheme: the global style table every painter reads by slot: 68 colours and 17 fonts of the current theme,
// loaded from clrfont.ini, and the rule that picks the down, unchanged or up colour of a value.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct FontSetting {
    uint8_t style;   // bit 0 bold (weight 700), bit 1 italic, bit 2 underline, bit 3 strike-out
    char face[15];   // at most 14 characters
    int32_t height;  // character height in pixels; fonts are created with its negative
};
static_assert(sizeof(FontSetting) == 20);

constexpr int kColorSlots = 68;
constexpr int kFontSlots = 17;

struct COLORSCHEME {
    int32_t colors[kColorSlots];  // 0x00BBGGRR
    FontSetting fonts[kFontSlots];
};

// The GUI thread's: loaded at start-up and changed by the scheme dialogs; painting reads it.
extern COLORSCHEME ColorScheme;

// Colour slots picked by a comparison.
constexpr int kColorDown = 18;
constexpr int kColorUnchanged = 19;
constexpr int kColorUp = 20;

// Section "Color<theme>", keys COLOR01..COLOR68 (missing: black).
void LoadColorScheme(int theme);
// Section "Font<theme>", keys FONT01..FONT17 as "style,height,face" (missing: "0,12,宋体").
void LoadFontScheme(int theme);
// 19 when the value is missing, 0 or equal to the reference, 20 above it, 18 below.
int UpDownColorIndex(int32_t value, int32_t reference);
// The colour of that slot, for the quote board.
COLORREF UpDownColor(int32_t value, int32_t reference);
