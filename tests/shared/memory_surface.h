// A memory surface of the screen's format, white (or the colour given) until drawn on, for painting code that
// takes a DC.
#pragma once

#include "win32/win32.h"

namespace vxtest {

class MemorySurface {
  public:
    static constexpr COLORREF kPaper = 0xFFFFFF;
    MemorySurface(int w, int h, COLORREF fill = kPaper) : width(w), height(h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    // Moved, not copied: one owner frees the DC and the bitmap.
    MemorySurface(MemorySurface&& other) noexcept
        : width(other.width), height(other.height), dc(other.dc), bitmap(other.bitmap), old(other.old) {
        other.dc = nullptr;
        other.bitmap = nullptr;
        other.old = nullptr;
    }
    ~MemorySurface() {
        if (!dc) return;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // How many pixels of r have the colour.
    int Count(COLORREF colour, const RECT& r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
        return n;
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

}  // namespace vxtest
