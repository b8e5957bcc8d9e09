// Drawing helpers of the indicator painters.
#include "formula/paint_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "win32/wingdi.h"

// Gives the indicator painters two ways to draw: PaintLine clips a segment and hands it to GDI,
// while the pixel routines write 24-bit pixels straight into the bitmap. Frames and one-pixel runs
// come down to FillPixels, which, like InvertPixels, passes its rectangle through Writable before
// it touches a byte. Colours and fonts come from the shared ColorScheme.
COLORREF InvertedBackground() {
    return static_cast<COLORREF>(ColorScheme.colors[kColorBackground]) ^ 0x00FFFFFFu;
}

int SaturatedPixels(double value) {
    if (std::isnan(value)) return 0;
    // The clamp comes before the cast, because converting a double outside the range of int is
    // undefined; NaN would pass through the clamp, so it is sorted out first.
    return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

void PaintLine(const EDibBitmap& dib, HDC dc, int x0, int y0, int x1, int y1, int margin) {
    // Liang-Barsky against the bitmap grown by the margin; the pixels inside keep their places.
    const double left = -margin, top = -margin, right = dib.width + margin, bottom = dib.height + margin;
    // Subtracted as doubles, since the difference of two distant ints can overflow.
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    // A negative p enters across that edge and raises t0, a positive one leaves and lowers t1.
    // With width 100 and margin 8, a level line from x -1000 to 1000 gets t0 0.496 and t1 0.554,
    // so x runs from -8 to 108.
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            // The line runs parallel to this edge and lies outside it, so no part can show.
            if (q[k] < 0) return;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return;
    }
    // An end that was not cut keeps its own integers.
    const int ax = t0 > 0 ? static_cast<int>(std::lround(x0 + t0 * dx)) : x0;
    const int ay = t0 > 0 ? static_cast<int>(std::lround(y0 + t0 * dy)) : y0;
    const int bx = t1 < 1 ? static_cast<int>(std::lround(x0 + t1 * dx)) : x1;
    const int by = t1 < 1 ? static_cast<int>(std::lround(y0 + t1 * dy)) : y1;
    MoveToEx(dc, ax, ay, nullptr);
    LineTo(dc, bx, by);
}

namespace {

BYTE* Row(EDibBitmap& dib, int y) {
    // Rows are stored bottom-up: in a bitmap 100 high, y 0 is stored row 99.
    return dib.bits + static_cast<int64_t>(dib.height - 1 - y) * dib.stride;
}

}  // namespace

void FillPixels(EDibBitmap& dib, int left, int top, int right, int bottom, COLORREF colour) {
    if (!dib.Writable(left, top, right, bottom)) return;
    // A COLORREF has red in its low byte, while the bitmap stores blue first.
    const BYTE b = static_cast<BYTE>(colour >> 16), g = static_cast<BYTE>(colour >> 8), r = static_cast<BYTE>(colour);
    for (int y = top; y < bottom; ++y) {
        BYTE* p = Row(dib, y) + left * 3;
        for (int x = left; x < right; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

void FramePixels(EDibBitmap& dib, int left, int top, int right, int bottom, COLORREF colour) {
    // Without this test an empty rectangle would still get its one-pixel edges.
    if (right <= left || bottom <= top) return;
    FillPixels(dib, left, top, right, top + 1, colour);
    FillPixels(dib, left, bottom - 1, right, bottom, colour);
    FillPixels(dib, left, top, left + 1, bottom, colour);
    FillPixels(dib, right - 1, top, right, bottom, colour);
}

void VerticalPixels(EDibBitmap& dib, int x, int y0, int y1, COLORREF colour) {
    if (y0 > y1) std::swap(y0, y1);
    // The included end becomes an excluded edge by adding 1, except at the largest int, where that
    // would overflow.
    FillPixels(dib, x, y0, x + 1, y1 == 2147483647 ? y1 : y1 + 1, colour);
}

void HorizontalPixels(EDibBitmap& dib, int x0, int x1, int y, COLORREF colour) {
    if (x0 > x1) std::swap(x0, x1);
    FillPixels(dib, x0, y, x1 == 2147483647 ? x1 : x1 + 1, y + 1, colour);
}

void InvertPixels(EDibBitmap& dib, int left, int top, int right, int bottom) {
    if (!dib.Writable(left, top, right, bottom)) return;
    for (int y = top; y < bottom; ++y) {
        BYTE* p = Row(dib, y) + left * 3;
        for (int x = left; x < right; ++x, p += 3) {
            p[0] = static_cast<BYTE>(~p[0]);
            p[1] = static_cast<BYTE>(~p[1]);
            p[2] = static_cast<BYTE>(~p[2]);
        }
    }
}

HFONT SchemeFont(int slot) {
    const FontSetting& f = ColorScheme.fonts[slot];
    LOGFONTA lf{};
    // A negative height asks GDI for character height instead of cell height.
    lf.lfHeight = -f.height;
    lf.lfWeight = (f.style & 1) ? FW_BOLD : 400;
    lf.lfItalic = (f.style & 2) ? 1 : 0;
    lf.lfUnderline = (f.style & 4) ? 1 : 0;
    lf.lfStrikeOut = (f.style & 8) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The precision stops the read at the end of the field even if the face name has no
    // terminator.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%.*s", static_cast<int>(sizeof f.face), f.face);
    return CreateFontIndirectA(&lf);
}
