// CSkinMenu: the look of every popup menu of the UI thread — a window 5 pixels wider on the left, a flat frame in
// MenuDarkColor and a gradient stripe from MenuDarkColor to MenuLightColor down the left edge. It paints at the
// layer's popup-menu hook point; the items stay the layer's (double-buffered, a selection repainting its items).
#pragma once

#include "win32/wingdi.h"

// Written by the skin loader from skin.ini [Color] MenuDark and MenuLight.
extern COLORREF MenuDarkColor;
extern COLORREF MenuLightColor;

class CSkinMenu {
  public:
    static constexpr int kWidenLeft = 5;
    // Registers the skin at the hook point; 1.
    static int InstallHook();
    // The frame of a menu window on its window DC: window is the window rectangle at the origin, client the
    // client rectangle in window coordinates, which is left untouched.
    static void DrawFrame(HDC dc, const RECT& window, const RECT& client);
    // The stripe: a vertical gradient, or solid MenuDarkColor when the colours are equal or the gradient fails.
    static void DrawMenuStripe(HDC dc, const RECT& stripe);
    static bool GradientRect(HDC dc, const RECT& r, COLORREF c1, COLORREF c2, bool horizontal);

    // The gradient entry the stripe uses (GradientFill); tests replace it.
    using GradientFillEntry = BOOL (*)(HDC, TRIVERTEX*, ULONG, void*, ULONG, ULONG);
    static GradientFillEntry gradientFill;
};
