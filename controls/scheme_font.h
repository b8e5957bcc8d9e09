// Fonts made from the colour scheme's font settings; the caller deletes them.
#pragma once

#include "core/color_scheme.h"
#include "win32/wintypes.h"

struct FontLook {
    bool underline = false;  // on top of the setting's own underline bit
    // The raster faces ("System", "Fixedsys") do not scale: "Arial" stands in, 3 pixels taller.
    bool scalable = false;
};

// The setting's face and style, height pixels tall.
HFONT MakeSettingFont(const FontSetting& setting, int height, FontLook look = {});
// The scheme's font of the slot at its own height, no taller than tallest pixels when that is given.
HFONT MakeSchemeFont(FontSlot slot, bool underline = false, int tallest = 0);
