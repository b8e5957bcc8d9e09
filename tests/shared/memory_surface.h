// A memory surface of the screen's format, white until drawn on, for painting code that takes a DC.
#pragma once

#include "win32/win32.h"

namespace vxtest {

class MemorySurface {
  public:
    static constexpr COLORREF kPaper = 0xFFFFFF;
    MemorySurface(int w, int h) : width(w), height(h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(kPaper);
        FillRect(dc, &r, white);
        DeleteObject(white);
    }
    ~MemorySurface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;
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
