// Popup-menu skin: stripe, flat frame and widening, drawn at the layer's hook point.
#include "controls/skin_menu.h"

#include "win32/vxgui.h"
#include "win32/winuser.h"

// Paints the part of a popup menu outside its client area. InstallHook hands the menu layer an
// extra left width and a callback; the callback moves the window rectangle to the origin and
// passes it to DrawFrame, which composes stripe, white ground and border in a memory bitmap and
// copies the result around the client. The two colours are globals read at paint time, so a new
// value shows at the next paint without installing again.
COLORREF MenuDarkColor = 0x0088600D;
COLORREF MenuLightColor = 0x00D0C09F;

CSkinMenu::GradientFillEntry CSkinMenu::gradientFill = &::GradientFill;

namespace {

void FillSolidRect(HDC dc, const RECT& r, COLORREF colour) {
    // An opaque ExtTextOut with no text fills the rectangle in the background colour, so no brush
    // has to be created; the DC keeps that background colour afterwards.
    SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void FillSolidBox(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    RECT r{x, y, x + w, y + h};
    FillSolidRect(dc, r, colour);
}

void DrawBoxFrame(HDC dc, int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight) {
    // Top and left stop one pixel short, which gives the upper right and lower left corners to
    // bottomRight.
    FillSolidBox(dc, x, y, w - 1, 1, topLeft);
    FillSolidBox(dc, x, y, 1, h - 1, topLeft);
    FillSolidBox(dc, x + w - 1, y, 1, h, bottomRight);
    FillSolidBox(dc, x, y + h - 1, w, 1, bottomRight);
}

}  // namespace

bool CSkinMenu::GradientRect(HDC dc, const RECT& r, COLORREF c1, COLORREF c2, bool horizontal) {
    if (!gradientFill) return false;
    // Vertex channels are 16 bits wide, so each 8-bit channel moves to the high byte: 0x88 becomes
    // 0x8800.
    TRIVERTEX v[2] = {
        {r.left, r.top, static_cast<COLOR16>(GetRValue(c1) << 8), static_cast<COLOR16>(GetGValue(c1) << 8),
         static_cast<COLOR16>(GetBValue(c1) << 8), 0},
        {r.right, r.bottom, static_cast<COLOR16>(GetRValue(c2) << 8), static_cast<COLOR16>(GetGValue(c2) << 8),
         static_cast<COLOR16>(GetBValue(c2) << 8), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    return gradientFill(dc, v, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V) != FALSE;
}

void CSkinMenu::DrawMenuStripe(HDC dc, const RECT& stripe) {
    if (IsRectEmpty(&stripe)) return;
    if (MenuDarkColor == MenuLightColor || !GradientRect(dc, stripe, MenuDarkColor, MenuLightColor, false))
        FillSolidRect(dc, stripe, MenuDarkColor);
}

void CSkinMenu::DrawFrame(HDC dc, const RECT& window, const RECT& client) {
    int w = window.right - window.left, h = window.bottom - window.top;
    if (w <= 0 || h <= 0) return;
    HDC screen = ::GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // Made compatible with dc, not mem: a new memory DC holds a monochrome bitmap, and one
    // matching it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT stripe{3, 3, 3 + kWidenLeft, h - 3};
    DrawMenuStripe(mem, stripe);
    // Clipping the finished stripe out lets the white fill cover the whole bitmap without erasing
    // it.
    if (!IsRectEmpty(&stripe)) ExcludeClipRect(mem, stripe.left, stripe.top, stripe.right, stripe.bottom);
    FillSolidBox(mem, 0, 0, w, h, RGB(255, 255, 255));
    DrawBoxFrame(mem, 0, 0, w, h, MenuDarkColor, MenuDarkColor);
    int saved = SaveDC(dc);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
}

int CSkinMenu::InstallHook() {
    VxMenuSkin skin;
    skin.widenLeft = kWidenLeft;
    skin.paintFrame = [](HWND, HMENU, HDC dc, const RECT& window, const RECT& client) {
        RECT origin{0, 0, window.right - window.left, window.bottom - window.top};
        DrawFrame(dc, origin, client);
    };
    VxSetMenuSkin(&skin);
    return 1;
}
