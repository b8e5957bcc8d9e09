// The 24-bit off-screen surface of the charts and the page bar.
#include "controls/dib_bitmap.h"

#include "win32/wingdi.h"

// Keeps a 24-bit bitmap whose pixels can be reached both by GDI, through a selected DC, and
// directly in memory. Create must succeed before anything can be drawn; until then pixel writes
// are dropped and reads give black. Pixel access goes through one offset calculation that turns
// top-down coordinates into the bottom-up memory layout. An optional limit rectangle confines
// writing but not reading.
EDibBitmap::~EDibBitmap() {
    Free();
}

void EDibBitmap::Free() {
    // GDI does not delete a bitmap that is still selected into a DC, so Deselect has to come
    // first.
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
}

void EDibBitmap::Create(HDC dc, int newWidth, int newHeight) {
    if (newWidth < 1) newWidth = 1;
    if (newHeight < 1) newHeight = 1;
    // An unchanged size keeps the bitmap and its old pixels, so callers cannot count on a blank
    // surface.
    if (bitmap && newWidth == width && newHeight == height) return;
    Free();
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = newHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP made = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!made || !pixels) {
        if (made) DeleteObject(made);
        // The old bitmap is already gone and width and height keep their former values. The null
        // bitmap makes the next Create try again even at that size.
        return;
    }
    bitmap = made;
    bits = static_cast<BYTE*>(pixels);
    width = newWidth;
    height = newHeight;
    // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and gets (120 + 31) / 32 * 4 = 16.
    stride = ((newWidth * 24 + 31) / 32) * 4;
    size = newHeight * stride;
}

HGDIOBJ EDibBitmap::Select(HDC dc) {
    selectedDc = dc;
    return SelectObject(dc, bitmap);
}

void EDibBitmap::Deselect(HGDIOBJ previous) {
    if (selectedDc) SelectObject(selectedDc, previous);
    selectedDc = nullptr;
}

int64_t EDibBitmap::Offset(int x, int y) const {
    if (!bitmap || !bits) return -1;
    // Only the offset is bounded: an x past the row end lands in the padding or the next row, never outside.
    const int64_t offset = (static_cast<int64_t>(height) - y - 1) * stride + static_cast<int64_t>(x) * 3;
    // The last valid start is size - 3, as a pixel takes three bytes. With width 5 and height 2,
    // (0, 0) lies at 16 and (4, 1) at 12.
    if (offset < 0 || offset > static_cast<int64_t>(size) - 3) return -1;
    return offset;
}

// Clips the caller's half-open rectangle in place, even when the answer is false. At width 10, -3
// to 20 becomes 0 to 10, and a limit of 2 to 6 narrows it to 2 to 6.
bool EDibBitmap::Writable(int& left, int& top, int& right, int& bottom) const {
    left = left > 0 ? left : 0;
    top = top > 0 ? top : 0;
    right = right < width ? right : width;
    bottom = bottom < height ? bottom : height;
    if (limited) {
        left = left > limit.left ? left : limit.left;
        top = top > limit.top ? top : limit.top;
        right = right < limit.right ? right : limit.right;
        bottom = bottom < limit.bottom ? bottom : limit.bottom;
    }
    return bits && left < right && top < bottom;
}

void EDibBitmap::SetPixel(int x, int y, COLORREF colour) {
    if (limited && (x < limit.left || x >= limit.right || y < limit.top || y >= limit.bottom)) return;
    const int64_t at = Offset(x, y);
    if (at < 0) return;
    // Memory order is blue, green, red, while a COLORREF holds red in its lowest byte.
    bits[at] = static_cast<BYTE>(colour >> 16);
    bits[at + 1] = static_cast<BYTE>(colour >> 8);
    bits[at + 2] = static_cast<BYTE>(colour);
}

void EDibBitmap::GetPixel(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const {
    const int64_t at = Offset(x, y);
    *red = at < 0 ? 0 : bits[at + 2];
    *green = at < 0 ? 0 : bits[at + 1];
    *blue = at < 0 ? 0 : bits[at];
}

void EDibBitmap::DotHLine(int x0, int x1, int y, COLORREF colour) {
    // Starting on an odd x ties the dots to the surface, not to x0, so adjoining pieces keep one
    // pattern. From 4 to 10 it sets 5, 7 and 9.
    for (int x = x0 | 1; x < x1; x += 2) SetPixel(x, y, colour);
}
