// Colours of the form framework.
#include "vcl/color.h"

#include "win32/winuser.h"

// Converts a TColor to a COLORREF, looking up negative values as system colours.
COLORREF ColorToRGB(TColor color) {
    // The low byte is the index: 0x80000005 asks for system colour 5.
    if (color < 0) return GetSysColor(color & 0xFF);
    if (color == clNone || color == clDefault) return 0;
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}
