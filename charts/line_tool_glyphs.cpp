// The drawing tool box's button pictures, cut from the skin's strip.
#include "charts/line_tool_glyphs.h"

#include <cstdio>

#include "charts/line_tool_box.h"
#include "controls/menu_bar.h"
#include "vcl/graphic.h"
#include "win32/profile.h"
#include "win32/wingdi.h"

std::string LineToolStripPath() {
    // Two numbers of up to 11 characters, the fixed text and the terminator make 44 bytes at most,
    // so 48 hold any skin.
    char path[48];
    std::snprintf(path, sizeof path, ".\\skin\\%i\\%i\\linetool.bmp", SkinLayout, SkinNumber);
    return path;
}

TColor LineToolMaskColour() {
    char ini[48];
    std::snprintf(ini, sizeof ini, ".\\skin\\%i\\%i\\skin.ini", SkinLayout, SkinNumber);
    // The mask drops the top byte, leaving a plain colour value whatever the file holds.
    return static_cast<TColor>(GetPrivateProfileIntA("Color", "ToolBarMask", 0xFF00FF, ini) & 0xFFFFFF);
}

int LoadLineToolGlyphs(TLineToolBox& box, const std::string& stripPath, TColor mask) {
    TBitmap strip;
    if (!strip.LoadFromFile(stripPath.c_str())) return 0;
    // Square pictures as high as the strip.
    const int size = strip.GetHeight();
    if (size <= 0) return 0;
    // Whole pictures only: a strip 100 wide and 16 high has 6, and the last 4 columns are ignored.
    const int pictures = strip.GetWidth() / size;
    int given = 0;
    for (int kind = 1; kind <= pictures && kind <= 29; ++kind) {
        TSpeedButton* button = box.ButtonOf(kind);
        if (!button) continue;
        TBitmap glyph;
        glyph.SetSize(size, size);
        // Kind 1 starts at x = 0, so with 16-pixel pictures kind 3 is cut from x = 32.
        BitBlt(glyph.CanvasDc(), 0, 0, size, size, strip.CanvasDc(), (kind - 1) * size, 0, SRCCOPY);
        glyph.SetTransparent(true);
        glyph.SetTransparentColor(mask);
        button->Glyph = &glyph;
        ++given;
    }
    return given;
}
