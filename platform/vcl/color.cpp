// Colours of the form framework.
#include "vcl/color.h"

// The Windows XP colour scheme, which the program's flat controls were drawn against.
COLORREF VclSysColor(int index) {
    static const COLORREF kScheme[31] = {
        RGB(212, 208, 200),  // scroll bar
        RGB(0, 78, 152),     // background
        RGB(0, 84, 227),     // active caption
        RGB(122, 150, 223),  // inactive caption
        RGB(255, 255, 255),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(212, 208, 200),  // active border
        RGB(212, 208, 200),  // inactive border
        RGB(128, 128, 128),  // app workspace
        RGB(49, 106, 197),   // highlight
        RGB(255, 255, 255),  // highlight text
        RGB(236, 233, 216),  // button face
        RGB(172, 168, 153),  // button shadow
        RGB(172, 168, 153),  // gray text
        RGB(0, 0, 0),        // button text
        RGB(216, 228, 248),  // inactive caption text
        RGB(255, 255, 255),  // button highlight
        RGB(113, 111, 100),  // 3D dark shadow
        RGB(241, 239, 226),  // 3D light
        RGB(0, 0, 0),        // info text
        RGB(255, 255, 225),  // info background
        RGB(181, 181, 181),  // (unused slot)
        RGB(0, 0, 128),      // hot light
        RGB(61, 149, 255),   // gradient active caption
        RGB(157, 185, 235),  // gradient inactive caption
        RGB(49, 106, 197),   // menu highlight
        RGB(236, 233, 216),  // menu bar
    };
    if (index < 0 || index > 30) return 0;
    return kScheme[index];
}

COLORREF ColorToRGB(TColor color) {
    if (color < 0) return VclSysColor(color & 0xFF);
    if (color == clNone || color == clDefault) return 0;
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}
