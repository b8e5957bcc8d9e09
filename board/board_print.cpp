// The quote board's print: placement, the black-and-white picture and the page.
#include "board/board_print.h"

#include <algorithm>
#include <cstdint>

#include "core/color_scheme.h"
#include "vcl/printers.h"
#include "win32/win32.h"

// Prints a window's picture on one page in black and white inside a thin frame. PrintBoardPicture
// opens the document, has PlaceBoardPrint fix the turn and the scale, copies the window into a
// top-down pixel array, reduces it with BoardBlackAndWhite and stretches the result into the
// frame. The turned flag must reach BoardBlackAndWhite and the bitmap's dimensions alike, since
// turning swaps width and height. Once the document is open the code runs on to EndDoc, even when
// the window could not be copied.
BoardPrintPlacement PlaceBoardPrint(int W, int H, int PW, int PH) {
    BoardPrintPlacement p;
    p.marginX = PW / 20;
    p.marginY = PH / 20;
    const int w = PW - 2 * p.marginX, h = PH - 2 * p.marginY;
    // Turned only when neither is square and one is wide while the other is tall.
    p.turned = w != h && W != H && ((w > h) != (W > H));
    // Leaves width and height at 0 and keeps a zero divisor out of the ratios below.
    if (W <= 0 || H <= 0) return p;
    float s;
    if (p.turned) {
        // The smaller ratio makes both sides fit. A 900 x 400 board on a 2000 x 4000 page has 1800
        // x 3600 between the margins and is turned: s is min(3600/900, 1800/400) = 4, so the
        // picture is 1599 wide and 3599 high.
        s = std::min(float(h) / float(W), float(w) / float(H));
        p.width = int(float(H) * s) - 1;
        p.height = int(float(W) * s) - 1;
    } else {
        s = std::min(float(w) / float(W), float(h) / float(H));
        p.width = int(float(W) * s) - 1;
        p.height = int(float(H) * s) - 1;
    }
    return p;
}

std::vector<COLORREF> BoardBlackAndWhite(const std::vector<COLORREF>& pixels, int W, int H, bool turned) {
    std::vector<COLORREF> white;
    for (int slot : {16, 33, 62, 63}) white.push_back(COLORREF(ColorScheme.colors[slot]) & 0xFFFFFF);
    if (turned) white.push_back(GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    std::vector<COLORREF> out(pixels.size(), 0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const COLORREF c = pixels[size_t(y) * W + x] & 0xFFFFFF;
            const COLORREF bw = std::find(white.begin(), white.end(), c) != white.end() ? 0xFFFFFF : 0;
            // Column x becomes row x and the bottom row becomes the left column: with W = 3 and H
            // = 2, pixel (0, 0) goes to index 1 and pixel (2, 1) to index 4.
            if (turned)
                out[size_t(x) * H + (H - 1 - y)] = bw;
            else
                out[size_t(y) * W + x] = bw;
        }
    }
    return out;
}

namespace {

bool CopyWindowPixels(HWND window, int width, int height, std::vector<COLORREF>& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top down, so the pixels can be copied in order without
    // flipping.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool ok = bitmap && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        ok = BitBlt(dc, 0, 0, width, height, screen, 0, 0, SRCCOPY) != FALSE;
        // GDI may still hold the copy in its batch; the bits are read directly below, so it must
        // be finished first.
        GdiFlush();
        if (ok) {
            pixels.resize(size_t(width) * height);
            const auto* quads = static_cast<const uint8_t*>(bits);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = RGB(quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4]);
        }
        SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    ReleaseDC(window, screen);
    return ok;
}

}  // namespace

bool PrintBoardPicture(HWND window, int W, int H) {
    TPrinter* printer = Printer();
    if (W <= 0 || H <= 0 || !printer->BeginDoc()) return false;
    HDC dc = printer->GetCanvas()->GetHandle();
    const BoardPrintPlacement place = PlaceBoardPrint(W, H, printer->GetPageWidth(), printer->GetPageHeight());
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Drawn before the picture because Rectangle also fills its inside with the current brush.
    Rectangle(dc, place.marginX - 1, place.marginY - 1, place.marginX + place.width + 2,
              place.marginY + place.height + 2);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    bool copied = false;
    std::vector<COLORREF> pixels;
    if (CopyWindowPixels(window, W, H, pixels)) {
        const std::vector<COLORREF> image = BoardBlackAndWhite(pixels, W, H, place.turned);
        const int iw = place.turned ? H : W, ih = place.turned ? W : H;
        std::vector<uint32_t> quads(image.size());
        // COLORREF keeps red in the low byte and a 32-bit DIB keeps blue there, so the two change
        // places.
        for (size_t i = 0; i < image.size(); ++i)
            quads[i] = (GetRValue(image[i]) << 16) | (GetGValue(image[i]) << 8) | GetBValue(image[i]);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = iw;
        info.bmiHeader.biHeight = -ih;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, COLORONCOLOR);
        copied = StretchDIBits(dc, place.marginX, place.marginY, place.width, place.height, 0, 0, iw, ih, quads.data(),
                               &info, DIB_RGB_COLORS, SRCCOPY) != 0;
    }
    printer->EndDoc();
    return copied;
}
