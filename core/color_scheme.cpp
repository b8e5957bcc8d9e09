// Loading the colour and font scheme of a theme through the configuration store.
#include "core/color_scheme.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/gui_thread.h"
#include "core/common_calculator.h"
#include "core/config_manager.h"

// Fills the global table of colours and fonts for a theme number and answers colour lookups from
// it. Both loaders assert the GUI thread, build section and key names from theme and slot, and
// write every slot, so nothing of the former theme stays. UpDownColorIndex chooses a slot by
// comparing two values, and UpDownColor reads that slot's colour.
COLORSCHEME ColorScheme;

namespace {

const char kDefaultFont[] = "0,12,宋体";

// "%d,%d,%s": the face is the first blank-free word after the second comma, cut to 14 characters. A text that
// does not follow the pattern keeps the default font in the slot.
bool ParseFontText(const char* text, FontSetting& font) {
    int style = 0, height = 0;
    char face[40] = "";
    if (sscanf(text, "%d,%d,%39s", &style, &height, face) != 3) return false;
    font.style = static_cast<uint8_t>(style & 0xFF);
    font.height = height;
    // At most 14 bytes go into the zeroed 15, so the face stays null-terminated.
    memset(font.face, 0, sizeof font.face);
    memcpy(font.face, face, strnlen(face, sizeof font.face - 1));
    return true;
}

}  // namespace

void LoadColorScheme(int theme) {
    AssertGuiThread();
    char section[32];
    snprintf(section, sizeof section, "Color%d", theme);
    ConfigureMgr* config = ConfigureMgr::Instance();
    for (int slot = 0; slot < kColorSlots; ++slot) {
        char key[32];
        // Keys count from 1: slot 0 reads COLOR01 and slot 67 reads COLOR68.
        snprintf(key, sizeof key, "COLOR%02d", slot + 1);
        ColorScheme.colors[slot] = config->GetInt(CFG_CLRFONT, section, key, 0, false);
    }
}

void LoadFontScheme(int theme) {
    AssertGuiThread();
    char section[32];
    snprintf(section, sizeof section, "Font%d", theme);
    ConfigureMgr* config = ConfigureMgr::Instance();
    for (int slot = 0; slot < kFontSlots; ++slot) {
        char key[32];
        snprintf(key, sizeof key, "FONT%02d", slot + 1);
        char text[40];
        config->CopyToBuffer(text, sizeof text, config->GetString(CFG_CLRFONT, section, key, kDefaultFont, false));
        FontSetting& font = ColorScheme.fonts[slot];
        // A failed parse leaves the slot untouched, so the default is parsed into it; otherwise
        // the former theme's font would remain.
        if (!ParseFontText(text, font)) ParseFontText(kDefaultFont, font);
    }
}

// A zero value is tested before the comparison, so 0 against 100 counts as unchanged, not down;
// 105 against 100 gives 20 and 95 gives 18.
int UpDownColorIndex(int32_t value, int32_t reference) {
    static const CommonCalculator calculator;
    value = calculator.ValueOrZero(value);
    reference = calculator.ValueOrZero(reference);
    if (value == 0 || value == reference) return kColorUnchanged;
    return value > reference ? kColorUp : kColorDown;
}

COLORREF UpDownColor(int32_t value, int32_t reference) {
    return static_cast<COLORREF>(ColorScheme.colors[UpDownColorIndex(value, reference)]);
}

COLORREF SchemeColor(int slot) {
    if (slot < 0 || slot >= kColorSlots) return 0;
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}
