// EDibBitmap: one 24-bit bottom-up DIB section, drawn into through GDI while selected into a DC and written
// pixel by pixel directly.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

class EDibBitmap {
  public:
    EDibBitmap() = default;
    EDibBitmap(const EDibBitmap&) = delete;
    EDibBitmap& operator=(const EDibBitmap&) = delete;
    ~EDibBitmap();

    void Free();
    // Sizes below 1 become 1; the same size as now keeps the bitmap (callers create before every paint).
    void Create(HDC dc, int width, int height);
    HGDIOBJ Select(HDC dc);
    void Deselect(HGDIOBJ previous);
    void SetPixel(int x, int y, COLORREF colour);
    void GetPixel(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const;
    // Every odd x from x0 to x1 - 1.
    void DotHLine(int x0, int x1, int y, COLORREF colour);
    // Direct writes land only inside the rectangle while it is set: a partial repaint keeps the rest of the
    // picture as it was, as the DC's clip does for GDI.
    void LimitWrites(const RECT& rect) {
        limit = rect;
        limited = true;
    }
    void UnlimitWrites() { limited = false; }
    // The rectangle narrowed to the pixels a direct write may touch; false when none is left.
    bool Writable(int& left, int& top, int& right, int& bottom) const;

    HBITMAP bitmap = nullptr;
    BYTE* bits = nullptr;
    HDC selectedDc = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t size = 0;

  private:
    RECT limit{};
    bool limited = false;
    // Byte offset of (x, y) when its three bytes lie in the pixel memory, else -1.
    int64_t Offset(int x, int y) const;
};
