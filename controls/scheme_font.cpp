// The colour scheme's fonts.
#include "controls/scheme_font.h"

#include <algorithm>
#include <cstring>

#include "core/text_case.h"
#include "win32/win32.h"

// Makes GDI fonts from stored settings: MakeSchemeFont picks one by slot, limits its height and
// leaves the making to MakeSettingFont.
HFONT MakeSettingFont(const FontSetting& setting, int height, FontLook look) {
    // The extra zero byte ends a name that fills the whole field.
    char face[sizeof setting.face + 1] = {};
    memcpy(face, setting.face, sizeof setting.face);
    if (look.scalable && (EqualsNoCase(face, "System") || EqualsNoCase(face, "Fixedsys"))) {
        strcpy(face, "Arial");
        height += 3;
    }
    // A negative height measures the letters without internal leading.
    return CreateFontA(-height, 0, 0, 0, (setting.style & 1) ? 700 : 400, (setting.style & 2) ? 1 : 0,
                       (look.underline || (setting.style & 4)) ? 1 : 0, (setting.style & 8) ? 1 : 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face);
}

HFONT MakeSchemeFont(FontSlot slot, bool underline, int tallest) {
    // A slot out of range takes the nearest valid one.
    const FontSetting& s = ColorScheme.fonts[std::clamp(int(slot), 0, kFontSlots - 1)];
    return MakeSettingFont(s, tallest > 0 ? std::min(s.height, tallest) : s.height, {.underline = underline});
}
