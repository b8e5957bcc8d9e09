/*
 * Pins down how EDibBitmap lays out its memory and bounds its writes, mostly by setting pixels and
 * reading them back through Read. Each bitmap is created with a null first argument, so no window
 * is needed. New pixels read black, and RGB(0, 0, 0) therefore stands for a pixel nobody has
 * written. Create has to come before the pixel calls, and a failed one leaves the object usable
 * but without a bitmap. GDI and the pixel calls share one memory, and a write limit stays in force
 * until it is lifted.
 */
#include "controls/dib_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "win32/wingdi.h"

namespace {

COLORREF Read(const EDibBitmap& dib, int x, int y) {
    // Starting at 1 tells a GetPixel that writes zeros from one that writes nothing: the latter
    // would come back as RGB(1, 1, 1) and fail the checks for black.
    BYTE r = 1, g = 1, b = 1;
    dib.GetPixel(x, y, &r, &g, &b);
    return RGB(r, g, b);
}

}  // namespace

TEST(EDibBitmap, CreateClampsSizeAndPadsRowsToFourBytes) {
    struct Case {
        int width, height, stride;
    };
    // Three bytes per pixel are rounded up to a multiple of four: 1 pixel takes 3 and gets 4, 4
    // pixels take exactly 12, 5 take 15 and get 16.
    for (auto c : std::vector<Case>{{0, -5, 4}, {1, 1, 4}, {4, 2, 12}, {5, 3, 16}}) {
        EDibBitmap dib;
        dib.Create(nullptr, c.width, c.height);
        ASSERT_NE(dib.bitmap, nullptr) << c.width;
        EXPECT_EQ(dib.width, c.width < 1 ? 1 : c.width);
        EXPECT_EQ(dib.height, c.height < 1 ? 1 : c.height);
        EXPECT_EQ(dib.stride, c.stride) << c.width;
        EXPECT_EQ(dib.size, dib.height * c.stride);
    }
}

TEST(EDibBitmap, SameSizeKeepsTheBitmapAndANewSizeReplacesIt) {
    EDibBitmap dib;
    dib.Create(nullptr, 8, 8);
    // This pixel marks the first bitmap, so a second Create that kept the handle but cleared the
    // memory would still be caught.
    dib.SetPixel(1, 1, RGB(9, 8, 7));
    HBITMAP first = dib.bitmap;
    dib.Create(nullptr, 8, 8);
    EXPECT_EQ(dib.bitmap, first);
    EXPECT_EQ(Read(dib, 1, 1), RGB(9, 8, 7));
    dib.Create(nullptr, 9, 8);
    EXPECT_EQ(dib.width, 9);
    EXPECT_EQ(Read(dib, 1, 1), RGB(0, 0, 0));
}

TEST(EDibBitmap, PixelsLieBottomUpInBlueGreenRedOrder) {
    EDibBitmap dib;
    dib.Create(nullptr, 3, 4);
    dib.SetPixel(0, 0, RGB(0x11, 0x22, 0x33));
    dib.SetPixel(0, 3, RGB(0x44, 0x55, 0x66));
    // The top row is the last row in memory, the bottom row the first.
    const BYTE* last = dib.bits + 3 * dib.stride;
    EXPECT_EQ(last[0], 0x33);
    EXPECT_EQ(last[1], 0x22);
    EXPECT_EQ(last[2], 0x11);
    EXPECT_EQ(dib.bits[0], 0x66);
    EXPECT_EQ(dib.bits[2], 0x44);
    EXPECT_EQ(Read(dib, 0, 0), RGB(0x11, 0x22, 0x33));
}

TEST(EDibBitmap, WritesOutsideThePixelMemoryAreIgnoredAndReadBlack) {
    EDibBitmap dib;
    dib.Create(nullptr, 2, 2);
    // The buffer is 16 bytes with a stride of 8, so these points fall at offsets 16, -8, -3, 3008
    // and 800008, all outside it.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, -1}, {0, 2}, {-1, 1}, {1000, 0}, {0, -100000}}) {
        dib.SetPixel(x, y, RGB(255, 255, 255));
        EXPECT_EQ(Read(dib, x, y), RGB(0, 0, 0)) << x << "," << y;
    }
    // Only the offset is bounded: x 2 of the bottom row runs through its padding into the next memory row.
    dib.SetPixel(2, 1, RGB(1, 2, 3));
    EXPECT_EQ(Read(dib, 2, 1), RGB(1, 2, 3));
    // The write covered bytes 6 to 8: blue 3 and green 2 fell in the padding, and red 1 became the
    // blue of pixel (0, 0).
    EXPECT_EQ(Read(dib, 0, 0), RGB(0, 0, 1));
}

TEST(EDibBitmap, DotHLineSetsOddColumnsOnly) {
    EDibBitmap dib;
    dib.Create(nullptr, 10, 2);
    // The right end is exclusive: column 7 is odd, yet it stays black.
    dib.DotHLine(2, 7, 1, RGB(200, 0, 0));
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Read(dib, x, 1), (x == 3 || x == 5) ? RGB(200, 0, 0) : RGB(0, 0, 0)) << x;
}

TEST(EDibBitmap, FailedCreateLeavesNoBitmapAndPixelsDoNothing) {
    EDibBitmap dib;
    dib.Create(nullptr, 4, 4);
    dib.Create(nullptr, 100000, 4);  // beyond what a DIB section can hold
    EXPECT_EQ(dib.bitmap, nullptr);
    // The size fields survive the failure, so only the null bitmap handle shows that there is
    // nothing to draw on.
    EXPECT_EQ(dib.width, 4);
    dib.SetPixel(0, 0, RGB(1, 1, 1));
    EXPECT_EQ(Read(dib, 0, 0), RGB(0, 0, 0));
    dib.DotHLine(0, 4, 0, RGB(1, 1, 1));
}

TEST(EDibBitmap, GdiDrawsIntoTheSamePixelsWhileSelected) {
    EDibBitmap dib;
    dib.Create(nullptr, 6, 6);
    HDC dc = CreateCompatibleDC(nullptr);
    // Select hands back what the DC held before; Deselect needs it to take the bitmap out again
    // before the DC is deleted.
    HGDIOBJ old = dib.Select(dc);
    EXPECT_EQ(dib.selectedDc, dc);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{1, 1, 3, 3};
    FillRect(dc, &r, brush);
    EXPECT_EQ(Read(dib, 2, 2), RGB(10, 20, 30));
    // FillRect leaves out the right and bottom edges, so the fill ends at pixel (2, 2).
    EXPECT_EQ(Read(dib, 3, 3), RGB(0, 0, 0));
    dib.SetPixel(4, 4, RGB(7, 7, 7));
    EXPECT_EQ(::GetPixel(dc, 4, 4), RGB(7, 7, 7));
    dib.Deselect(old);
    EXPECT_EQ(dib.selectedDc, nullptr);
    DeleteObject(brush);
    DeleteDC(dc);
}

TEST(EDibBitmap, LimitedWritesLandOnlyInsideTheRectangle) {
    EDibBitmap dib;
    dib.Create(nullptr, 8, 6);
    dib.LimitWrites(RECT{2, 1, 5, 4});
    dib.SetPixel(2, 1, RGB(1, 2, 3));
    dib.SetPixel(5, 1, RGB(1, 2, 3));
    dib.SetPixel(4, 4, RGB(1, 2, 3));
    EXPECT_EQ(Read(dib, 2, 1), RGB(1, 2, 3));
    EXPECT_EQ(Read(dib, 5, 1), RGB(0, 0, 0)) << "right of the limit";
    EXPECT_EQ(Read(dib, 4, 4), RGB(0, 0, 0)) << "below the limit";
    struct Case {
        RECT asked, writable;
        bool any;
    };
    // Writable narrows the four values in place to their overlap with the limit: {3, -9, 99, 2}
    // becomes {3, 1, 5, 2}. The last case starts at 5, where the limit ends, so nothing is left
    // and the result is false.
    for (auto c : std::vector<Case>{{{0, 0, 8, 6}, {2, 1, 5, 4}, true},
                                    {{3, -9, 99, 2}, {3, 1, 5, 2}, true},
                                    {{5, 0, 8, 6}, {5, 1, 5, 4}, false}}) {
        int left = c.asked.left, top = c.asked.top, right = c.asked.right, bottom = c.asked.bottom;
        EXPECT_EQ(dib.Writable(left, top, right, bottom), c.any) << c.asked.left;
        if (!c.any) continue;
        EXPECT_EQ(left, c.writable.left);
        EXPECT_EQ(top, c.writable.top);
        EXPECT_EQ(right, c.writable.right);
        EXPECT_EQ(bottom, c.writable.bottom);
    }
    dib.UnlimitWrites();
    dib.SetPixel(7, 5, RGB(4, 5, 6));
    EXPECT_EQ(Read(dib, 7, 5), RGB(4, 5, 6)) << "the whole bitmap again";
}
