// Antialiased drawing.
#include "controls/antialiased.h"

#include <algorithm>
#include <cstdlib>

#include "controls/dib_bitmap.h"
#include "win32/fileapi.h"
#include "win32/process.h"
#include "win32/sysinfo.h"
#include "win32/wingdi.h"

namespace {

// Draws text and lines with smoothed edges and converts bitmap files. Text and conversion try to
// bind an optional library first and reach it through file-wide function pointers; without it text
// falls back to plain GDI and conversion reports failure. Lines do not depend on the library: one
// rasterizer template works on a surface offering Read and Write, and two small adapters supply a
// device context or an off-screen bitmap.
typedef BOOL (*DrawLineAntialiasingProc)(HDC, int, int, int, int, COLORREF);
typedef BOOL (*TextOutAntialiasingProc)(HDC, int, int, const char*, int);
typedef BOOL (*ConvertBitmapProc)(const char*, const char*);

// Written once when the library binds, then only read.
DrawLineAntialiasingProc gDrawLineAntialiasing = nullptr;
TextOutAntialiasingProc gTextOutAntialiasing = nullptr;
ConvertBitmapProc gConvertBitmap = nullptr;

// The weights add up to 1000 and the sum is not scaled back, so white gives 255000. That is enough
// because results are only compared with each other.
int Luminance(COLORREF c) {
    return GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114;
}

// Each channel moves from the smaller of line and background (weight 0) to the larger (weight 255).
COLORREF Blend(COLORREF line, COLORREF background, int weight) {
    auto channel = [weight](int l, int b) { return std::min(l, b) + weight * std::abs(l - b) / 255; };
    return RGB(channel(GetRValue(line), GetRValue(background)), channel(GetGValue(line), GetGValue(background)),
               channel(GetBValue(line), GetBValue(background)));
}

template <class Surface>
void WuLine(Surface& s, int x0, int y0, int x1, int y1, COLORREF colour) {
    // After the swap y never decreases, so only x needs a direction.
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    s.Write(x0, y0, colour);
    int dx = std::abs(x1 - x0);
    int xdir = x1 < x0 ? -1 : 1;
    int dy = y1 - y0;
    int x = x0, y = y0;
    if (dy == 0) {
        // Horizontal, vertical and exact diagonal lines pass through pixel centres and are written
        // unblended. Equal end points also come here: dx is 0, the loop does not run and the
        // single pixel is already drawn.
        for (int i = 0; i < dx; ++i) s.Write(x += xdir, y0, colour);
        return;
    }
    if (dx == 0) {
        for (int i = 0; i < dy; ++i) s.Write(x0, ++y, colour);
        return;
    }
    if (dx == dy) {
        for (int i = 0; i < dy; ++i) s.Write(x += xdir, ++y, colour);
        return;
    }
    int lineLuminance = Luminance(colour);
    // A line darker than its background is drawn by the first weight rule, a lighter one by its complement.
    auto blendPair = [&](int ax, int ay, int bx, int by, int w) {
        COLORREF first = s.Read(ax, ay);
        s.Write(ax, ay, Blend(colour, first, lineLuminance < Luminance(first) ? w : 255 - w));
        COLORREF second = s.Read(bx, by);
        s.Write(bx, by, Blend(colour, second, lineLuminance < Luminance(second) ? 255 - w : w));
    };
    uint16_t acc = 0;
    if (dy > dx) {
        // The minor-axis step per row as a 16-bit fraction. From (0,0) to (2,4) it is 2 * 65536 /
        // 4 = 32768, half a pixel per row. dx is smaller than dy here, so the quotient stays below
        // 65536.
        auto adj = static_cast<uint16_t>((static_cast<uint32_t>(dx) << 16) / static_cast<uint32_t>(dy));
        for (int i = 0; i < dy - 1; ++i) {
            uint16_t old = acc;
            acc = static_cast<uint16_t>(acc + adj);
            // A sum that wrapped past 65535 has gained a whole pixel, so x moves on. In the (0,0)
            // to (2,4) example acc runs 32768, 0, 32768 and x runs 0, 1, 1.
            if (acc <= old) x += xdir;
            ++y;
            // The high byte is the distance from the first pixel towards its neighbour: 0 gives
            // the first pixel the full line colour and leaves the second as background, 128 shares
            // the line about evenly.
            blendPair(x, y, x + xdir, y, acc >> 8);
        }
    } else {
        auto adj = static_cast<uint16_t>((static_cast<uint32_t>(dy) << 16) / static_cast<uint32_t>(dx));
        for (int i = 0; i < dx - 1; ++i) {
            uint16_t old = acc;
            acc = static_cast<uint16_t>(acc + adj);
            if (acc <= old) ++y;
            x += xdir;
            blendPair(x, y, x, y + 1, acc >> 8);
        }
    }
    // The loops stop one step short, so the end pixel gets the plain colour without a blended
    // neighbour.
    s.Write(x1, y1, colour);
}

// Borrows the DC for one line. Blending reads pixels back, so the device has to support GetPixel.
struct DcSurface {
    HDC dc;
    COLORREF Read(int x, int y) const { return GetPixel(dc, x, y); }
    void Write(int x, int y, COLORREF c) const { SetPixel(dc, x, y, c); }
};

struct DibSurface {
    EDibBitmap& dib;
    COLORREF Read(int x, int y) const {
        BYTE r = 0, g = 0, b = 0;
        dib.GetPixel(x, y, &r, &g, &b);
        return RGB(r, g, b);
    }
    void Write(int x, int y, COLORREF c) const { dib.SetPixel(x, y, c); }
};

}  // namespace

bool IsAntialiasingBound() {
    return gDrawLineAntialiasing || gTextOutAntialiasing || gConvertBitmap;
}

void BindAntialiasing() {
    // Looked for once: text is drawn through here at every paint, and a missing library stays missing.
    static bool lookedFor = false;
    if (lookedFor || IsAntialiasingBound()) return;
    // Set before the checks, so a failed attempt also counts and later paints do not search the
    // disk again.
    lookedFor = true;
    // Windows 9x (the top bit set) has no GDI+ to render through.
    if (GetVersion() & 0x80000000u) return;
    // Checked before GDI+ is loaded, so a program without the companion library does not load
    // gdiplus.dll for nothing.
    if (_access("aawrap.dll", 0) != 0) return;
    if (!GetModuleHandleA("gdiplus.dll") && !LoadLibraryA("gdiplus.dll")) return;
    HMODULE library = GetModuleHandleA("aawrap.dll");
    if (!library) library = LoadLibraryA("aawrap.dll");
    if (!library) return;
    // Each entry is looked up separately and may be null on its own, so callers test the pointer
    // they use, not just whether the library is bound.
    gDrawLineAntialiasing = reinterpret_cast<DrawLineAntialiasingProc>(GetProcAddress(library, "DrawLineAntialiasing"));
    gTextOutAntialiasing = reinterpret_cast<TextOutAntialiasingProc>(GetProcAddress(library, "TextOutAntialiasing"));
    gConvertBitmap = reinterpret_cast<ConvertBitmapProc>(GetProcAddress(library, "ConvertBitmap"));
}

BOOL TextOutAntialiased(HDC dc, int x, int y, const char* text, int length) {
    BindAntialiasing();
    if (gTextOutAntialiasing) return gTextOutAntialiasing(dc, x, y, text, length);
    return TextOutA(dc, x, y, text, length);
}

bool ConvertBitmapFile(const char* sourceBitmapFile, const char* targetFile) {
    BindAntialiasing();
    if (!gConvertBitmap) return false;
    return gConvertBitmap(sourceBitmapFile, targetFile) != 0;
}

void DrawLineAntialiased(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    DcSurface s{dc};
    WuLine(s, x0, y0, x1, y1, colour);
}

void DrawLineAntialiasedDib(EDibBitmap& bitmap, int x0, int y0, int x1, int y1, COLORREF colour) {
    DibSurface s{bitmap};
    WuLine(s, x0, y0, x1, y1, colour);
}
