// Window pixels for printing.
#include "views/window_pixels.h"

#include <algorithm>
#include <cstdint>

#include "win32/win32.h"

namespace {

// Carries pictures between GDI and COLORREF vectors in three separate steps: copying a window,
// reducing to black and white, and stretching onto a device context. The copy and the stretch
// share one bitmap layout, 32 bits per pixel with a negative height that puts the top row first.
// Pixel (x, y) is therefore at y * width + x on both sides, and no state is kept between calls.
BITMAPINFO TopDownQuads(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

bool CopyWindowPixels(HWND window, int width, int height, std::vector<COLORREF>& pixels) {
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO info = TopDownQuads(width, height);
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool ok = bitmap && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        ok = BitBlt(dc, 0, 0, width, height, screen, 0, 0, SRCCOPY) != FALSE;
        // GDI may batch the blit, so it must be finished before the bitmap memory is read
        // directly.
        GdiFlush();
        if (ok) {
            pixels.resize(size_t(width) * size_t(height));
            const auto* quads = static_cast<const uint8_t*>(bits);
            // Bytes lie blue, green, red, unused: 10 20 30 hex becomes COLORREF 0x102030.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = RGB(quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4]);
        }
        // A bitmap still selected into a DC cannot be deleted.
        SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    ReleaseDC(window, screen);
    return ok;
}

std::vector<COLORREF> BlackAndWhite(const std::vector<COLORREF>& pixels, int width, int height,
                                    const std::vector<COLORREF>& background, bool turned) {
    constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0;
    std::vector<COLORREF> out(pixels.size(), kWhite);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
            const bool white = std::find(background.begin(), background.end(), c) != background.end();
            // Turned, a 3 x 2 picture's pixel (0, 0) goes to index 1, the right end of the first
            // two-pixel row, and (2, 1) goes to 4.
            const size_t at =
                turned ? size_t(x) * size_t(height) + size_t(height - 1 - y) : size_t(y) * size_t(width) + size_t(x);
            out[at] = white ? kWhite : kBlack;
        }
    }
    return out;
}

bool StretchPixels(HDC dc, int x, int y, int width, int height, const std::vector<COLORREF>& image, int imageWidth,
                   int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0 || image.size() < size_t(imageWidth) * size_t(imageHeight)) return false;
    std::vector<uint32_t> quads(image.size());
    // COLORREF keeps red in the low byte and the bitmap blue, so 0x102030 becomes 0x302010.
    for (size_t i = 0; i < image.size(); ++i)
        quads[i] = (uint32_t(GetRValue(image[i])) << 16) | (uint32_t(GetGValue(image[i])) << 8) | GetBValue(image[i]);
    BITMAPINFO info = TopDownQuads(imageWidth, imageHeight);
    // Shrinking drops rows and columns without blending, so black and white stay pure.
    SetStretchBltMode(dc, COLORONCOLOR);
    return StretchDIBits(dc, x, y, width, height, 0, 0, imageWidth, imageHeight, quads.data(), &info, DIB_RGB_COLORS,
                         SRCCOPY) != 0;
}
