// GDI on memory DCs: Win32's pixel rules for lines, fills and frames, mix modes a second pass undoes, blits,
// DIB section layout, clipping and saved states, text layout and fonts, gradients and bitmaps from files.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "tests/shared/memory_surface.h"
#include "win32/layer.h"
#include "win32/win32.h"

namespace {

using vxtest::MemorySurface;

// The x values of the pixels that are not white along a row of the surface.
std::vector<int> RowInk(const MemorySurface& m, int y) {
    // Columns are visited left to right, so the result is ascending and one comparison with Range
    // catches missing, extra and shifted pixels alike. Ink means anything other than white, so a
    // row must start white, and a blank row gives an empty vector.
    std::vector<int> xs;
    for (int x = 0; x < m.width; ++x)
        if (m.At(x, y) != RGB(255, 255, 255)) xs.push_back(x);
    return xs;
}

// Half-open like GDI's own extents: Range(6, 16) is 6 to 15, and from equal to to gives an empty
// vector.
std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

}  // namespace

// Each stroke goes on a row or column the others leave alone, so that RowInk sees one stroke at a
// time.
TEST(GdiPixels, LineLeavesOutItsEndPoint) {
    MemorySurface m(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(m.dc, pen);
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 10, 0);
    EXPECT_EQ(RowInk(m, 0), Range(0, 10));
    MoveToEx(m.dc, 15, 2, nullptr);
    LineTo(m.dc, 5, 2);  // drawn leftwards: the end point at x = 5 is the one left out
    EXPECT_EQ(RowInk(m, 2), Range(6, 16));
    MoveToEx(m.dc, 3, 5, nullptr);
    LineTo(m.dc, 3, 9);  // vertical: rows 5..8
    // Rows 4 and 9 are in the loop as the blank neighbours of the line. Comparing two truth values
    // checks ink and absence of ink with one line, and black compares as 0 because RGB(0, 0, 0) is
    // 0.
    for (int y = 4; y <= 9; ++y) EXPECT_EQ(GetPixel(m.dc, 3, y) == 0, y >= 5 && y <= 8) << y;
    POINT pts[3] = {{0, 12}, {5, 12}, {5, 17}};
    Polyline(m.dc, pts, 3);
    // The first segment covers x = 0 to 4 and leaves out its end, then the second starts at (5,
    // 12) and supplies that joint, which makes 0 to 5.
    EXPECT_EQ(RowInk(m, 12), Range(0, 6));  // the joint is drawn once, the last point is left out
    EXPECT_EQ(GetPixel(m.dc, 5, 17), RGB(255, 255, 255));
    // The pen has to leave the DC before it is deleted, because a DC must not be left holding a
    // deleted object.
    SelectObject(m.dc, old);
    DeleteObject(pen);
}

// The fill of {2, 3, 6, 8} covers columns 2 to 5 and rows 3 to 7, so row 7 is the last red one and
// row 8 the first untouched one.
TEST(GdiPixels, FillRectExcludesRightAndBottomAndFrameRectDrawsInside) {
    MemorySurface m(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{2, 3, 6, 8};
    FillRect(m.dc, &r, red);
    EXPECT_EQ(RowInk(m, 3), Range(2, 6));
    EXPECT_EQ(GetPixel(m.dc, 2, 7), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 2, 8), RGB(255, 255, 255));
    RECT f{10, 10, 15, 14};
    FrameRect(m.dc, &f, red);
    EXPECT_EQ(RowInk(m, 10), Range(10, 15));
    // The frame of {10, 10, 15, 14} lies on columns 10 and 14 and rows 10 and 13. Row 11 therefore
    // shows just the two sides, row 13 is the full bottom edge, and row 14 is already outside.
    std::vector<int> sides{10, 14};
    EXPECT_EQ(RowInk(m, 11), sides);
    EXPECT_EQ(RowInk(m, 13), Range(10, 15));
    EXPECT_EQ(RowInk(m, 14), std::vector<int>{});
    // A hollow brush fills nothing; a system colour index + 1 works as a brush.
    FillRect(m.dc, &f, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetPixel(m.dc, 12, 12), RGB(255, 255, 255));
    // FillRect accepts a small integer in place of a brush handle. The added 1 keeps colour index
    // 0 from looking like a null handle.
    FillRect(m.dc, &f, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetPixel(m.dc, 12, 12), GetSysColor(COLOR_BTNFACE));
    DeleteObject(red);
}

// The outline comes from the pen a new DC starts with, the black stock pen. Right and bottom are
// exclusive here too, so (9, 4) is the corner of a rectangle given as 0, 0, 10, 5.
TEST(GdiPixels, RectangleOutlinesWithThePenAndFillsInside) {
    MemorySurface m(20, 20);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(m.dc, blue);
    Rectangle(m.dc, 0, 0, 10, 5);
    EXPECT_EQ(GetPixel(m.dc, 9, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 10, 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 255));
    // Without a pen the filled area is a pixel smaller each way.
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    // With the null pen the fill covers columns 0 to 8 and rows 10 to 13, which makes (8, 13) the
    // last blue pixel and (9, 13) the first white one.
    Rectangle(m.dc, 0, 10, 10, 15);
    EXPECT_EQ(GetPixel(m.dc, 8, 13), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 9, 13), RGB(255, 255, 255));
    // A stock brush takes the place of the blue one so that the blue one is no longer selected
    // when it is deleted.
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

// Takes a copy of all pixels, draws the same figures twice under XOR and then a line twice under
// R2_NOT, and compares the whole surface at the end. The part-way checks prove that the passes did
// draw something.
TEST(GdiPixels, XorPenTwiceRestoresTheImage) {
    MemorySurface m(40, 40);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    RECT r{5, 5, 30, 30};
    FillRect(m.dc, &r, green);
    std::vector<COLORREF> before;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) before.push_back(GetPixel(m.dc, x, y));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 128, 0));
    SelectObject(m.dc, pen);
    // With the hollow brush Rectangle contributes its outline alone, so the XOR passes touch lines
    // and not the area inside.
    SelectObject(m.dc, GetStockObject(NULL_BRUSH));
    SetROP2(m.dc, R2_XORPEN);
    for (int pass = 0; pass < 2; ++pass) {
        POINT cross[4] = {{0, 20}, {39, 20}, {20, 39}, {20, 0}};
        Polyline(m.dc, cross, 4);
        Rectangle(m.dc, 2, 2, 35, 35);
        if (pass == 0) {
            // Guards against a pen that draws nothing, which would also leave the image unchanged.
            // The pixel lies on the first leg of the cross: green (0, 200, 0) XOR (255, 128, 0)
            // gives (255, 72, 0).
            EXPECT_NE(GetPixel(m.dc, 10, 20), before[20 * 40 + 10]);
        }
    }
    // R2_NOT inverts what is there and ignores the pen colour. Row 1 lies above both the green
    // square and the rectangle's outline, so it is white; one pass makes it black and the second
    // restores it.
    SetROP2(m.dc, R2_NOT);
    MoveToEx(m.dc, 0, 1, nullptr);
    LineTo(m.dc, 39, 1);
    EXPECT_EQ(GetPixel(m.dc, 3, 1), RGB(0, 0, 0));
    MoveToEx(m.dc, 0, 1, nullptr);
    LineTo(m.dc, 39, 1);
    std::vector<COLORREF> after;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) after.push_back(GetPixel(m.dc, x, y));
    EXPECT_EQ(before, after);
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(green);
}

TEST(GdiPixels, DashedPenLeavesGapsAndFocusRectUndoesItself) {
    MemorySurface m(60, 10);
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(m.dc, dot);
    // In opaque mode the gaps of a styled pen are painted with the background colour; transparent
    // mode leaves them as they were.
    SetBkMode(m.dc, TRANSPARENT);
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 60, 0);
    auto ink = RowInk(m, 0);
    // The line spans 60 pixels. The two bounds demand both dashes and gaps without fixing the
    // exact dash pattern.
    EXPECT_GT(ink.size(), 10u);
    EXPECT_LT(ink.size(), 50u);
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    DeleteObject(dot);
    RECT r{2, 3, 40, 9};
    DrawFocusRect(m.dc, &r);
    EXPECT_FALSE(RowInk(m, 3).empty());
    EXPECT_EQ(GetPixel(m.dc, 10, 5), RGB(255, 255, 255));  // the inside is untouched
    // The focus rectangle is drawn by XOR, so the second call must get exactly the same rectangle
    // to erase the first.
    DrawFocusRect(m.dc, &r);
    EXPECT_TRUE(RowInk(m, 3).empty());
}

TEST(GdiBlits, BitBltCopiesAndRasterOpsCombine) {
    MemorySurface src(10, 10), dst(20, 20);
    SetPixel(src.dc, 1, 2, RGB(10, 20, 30));
    SetPixel(src.dc, 3, 4, RGB(0xF0, 0x0F, 0xFF));
    // The destination starts at (5, 5), so source pixel (1, 2) arrives at (6, 7), while (4, 4)
    // lies just outside the copied block.
    ASSERT_TRUE(BitBlt(dst.dc, 5, 5, 10, 10, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 6, 7), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dst.dc, 4, 4), RGB(255, 255, 255));
    struct Case {
        DWORD rop;
        COLORREF dst, src, expected;
    };
    // The operands give each operator a result that a plain copy would not. SRCINVERT, for
    // example, works out channel by channel as FF^0F = F0, 00^F0 = F0 and 0F^FF = F0.
    for (auto c : std::vector<Case>{{SRCINVERT, RGB(0xFF, 0, 0x0F), RGB(0x0F, 0xF0, 0xFF), RGB(0xF0, 0xF0, 0xF0)},
                                    {SRCAND, RGB(0xFF, 0x0F, 0x33), RGB(0x0F, 0xFF, 0x11), RGB(0x0F, 0x0F, 0x11)},
                                    {SRCPAINT, RGB(0xF0, 0x00, 0x01), RGB(0x0F, 0x00, 0x02), RGB(0xFF, 0x00, 0x03)}}) {
        SetPixel(dst.dc, 0, 0, c.dst);
        SetPixel(src.dc, 0, 0, c.src);
        // A single pixel is combined at (0, 0). It has to be set again for each case, as the blit
        // overwrites the destination operand.
        BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop);
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), c.expected) << std::hex << c.rop;
    }
    // Doubling with StretchBlt repeats each source pixel.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 20, 20, src.dc, 0, 0, 10, 10, SRCCOPY));
    // At twice the size source pixel (1, 2) covers columns 2 and 3 and rows 4 and 5. The two
    // checks take opposite corners of that block.
    EXPECT_EQ(GetPixel(dst.dc, 2, 4), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dst.dc, 3, 5), RGB(10, 20, 30));
}

TEST(GdiBlits, TransparentBltSkipsTheKeyAndAlphaBlendMixes) {
    MemorySurface src(4, 1), dst(4, 1);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 255));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
    // Pixel 0 holds the key colour, so the white below it survives; pixel 1 is black, differs from
    // the key and is copied.
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 4, 1, RGB(255, 0, 255)));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 0));
    // The fields are operation, flags, constant alpha and alpha format. A format of 0 means the
    // source carries no alpha of its own, so 128 of 255 applies evenly to all its pixels.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 4, 1, half));
    COLORREF mixed = GetPixel(dst.dc, 1, 0);
    EXPECT_NEAR(GetRValue(mixed), 0, 1);
    COLORREF onWhite = GetPixel(dst.dc, 2, 0);  // white source over white
    EXPECT_EQ(onWhite, RGB(255, 255, 255));
    MemorySurface grey(2, 1);
    // WHITENESS uses no source, so it clears all four destination pixels although the source DC
    // given is only two pixels wide.
    BitBlt(dst.dc, 0, 0, 4, 1, grey.dc, 0, 0, WHITENESS);
    SetPixel(src.dc, 3, 0, RGB(0, 0, 0));
    AlphaBlend(dst.dc, 3, 0, 1, 1, src.dc, 3, 0, 1, 1, half);
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127; the tolerance of 1
    // allows for different rounding.
    EXPECT_NEAR(GetRValue(GetPixel(dst.dc, 3, 0)), 127, 1);
}

TEST(GdiDib, TwentyFourBitSectionIsBottomUpWithPaddedRows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 5;
    // A positive height asks for bottom-up rows; a negative one would put the top row first in
    // memory and turn round the offsets checked below.
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    // For a section GetObject can fill a whole DIBSECTION and returns the number of bytes written,
    // so the equality also shows that the handle is known as a section and not as a plain bitmap.
    ASSERT_EQ(GetObjectA(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);  // 15 bytes padded to 4
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));  // top row: last in memory
    SetPixel(dc, 4, 2, RGB(7, 8, 9));  // bottom row: first in memory
    auto* b = static_cast<unsigned char*>(bits);
    // The top row starts at byte 2 * 16 = 32. Pixels are stored blue, green, red, so RGB(1, 2, 3)
    // reads 3, 2, 1 in memory.
    EXPECT_EQ(b[2 * 16 + 0], 3);
    EXPECT_EQ(b[2 * 16 + 1], 2);
    EXPECT_EQ(b[2 * 16 + 2], 1);
    // Column 4 starts at byte 4 * 3 = 12 of the first stored row; blue 9 comes first and red 7 two
    // bytes later.
    EXPECT_EQ(b[4 * 3 + 0], 9);
    EXPECT_EQ(b[4 * 3 + 2], 7);
    // Bytes written straight into memory are what GDI reads and copies.
    b[16 + 3 * 0] = 0x40;
    // The middle row starts at byte 16 whichever way the rows run. Bytes 0x40, 0x50, 0x60 are
    // blue, green and red, hence the reversed order in the RGB expected below.
    b[16 + 1] = 0x50;
    b[16 + 2] = 0x60;
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x60, 0x50, 0x40));
    // A line drawn through GDI lands in the same memory, bottom-up.
    MoveToEx(dc, 0, 2, nullptr);
    LineTo(dc, 3, 2);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[3 * 2], 0);
    // The section must be selected out first: a bitmap still held by a DC is not deleted, and the
    // last check expects the deletion to succeed.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(dib));
}

// A 24-bit section shown through a 32-bit bitmap and read back: every pixel inside the clip crosses whole, the
// rest stays as it was, and a fill of the section touches its rectangle only.
TEST(GdiDib, StraightCopiesAndFillsBetweenTwentyFourAndThirtyTwoBitsKeepEveryPixel) {
    BITMAPINFO info{};
    // Seven pixels take 21 bytes, padded to a stride of 24. Bytes 21 to 23 are therefore padding
    // at the end of the first stored row, which is the bottom one.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 7, 5, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HDC section = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(section, dib);
    // Red depends on x and green on y, so no two pixels share a colour and a copy shifted by a row
    // or a column is noticed. For example (2, 2) is RGB(12, 34, 196).
    auto colour = [](int x, int y) { return RGB(10 + x, 20 + y * 7, 200 - x * y); };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) SetPixel(section, x, y, colour(x, y));

    MemorySurface shown(7, 5);
    // The clip lets through columns 1 to 5 and rows 1 to 3, which leaves a border one pixel wide
    // that the full-size copy must not reach.
    IntersectClipRect(shown.dc, 1, 1, 6, 4);
    ASSERT_TRUE(BitBlt(shown.dc, 0, 0, 7, 5, section, 0, 0, SRCCOPY));
    // The clip has to go before the pixels are read back, as GetPixel returns CLR_INVALID outside
    // it.
    SelectClipRgn(shown.dc, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(GetPixel(shown.dc, x, y), inside ? colour(x, y) : RGB(255, 255, 255)) << x << "," << y;
        }

    // Back into the section one pixel to the right; the row padding stays as it was.
    auto* b = static_cast<unsigned char*>(bits);
    // A marker in the padding: the fills and the copy that follow work on whole rows, and one that
    // ran on to the full stride would overwrite it.
    b[21] = b[22] = b[23] = 0x5A;
    RECT black{0, 0, 7, 5};
    FillRect(section, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Section column x now holds column x - 1 of the 32-bit bitmap. So (3, 2) shows colour(2, 2),
    // (1, 0) shows the white the clip kept at (0, 0), and column 0 keeps the black of the fill.
    ASSERT_TRUE(BitBlt(section, 1, 0, 6, 5, shown.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(section, 0, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(section, 3, 2), colour(2, 2));
    EXPECT_EQ(GetPixel(section, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(b[21], 0x5A);
    EXPECT_EQ(b[23], 0x5A);

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Covers columns 2 to 4 and rows 1 and 2. Pixels (5, 2) and (3, 3) lie just past the right and
    // bottom edges and must keep the copied colours, again taken from one column to the left.
    RECT part{2, 1, 5, 3};
    FillRect(section, &part, red);
    DeleteObject(red);
    EXPECT_EQ(GetPixel(section, 2, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(section, 4, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(section, 5, 2), colour(4, 2));
    EXPECT_EQ(GetPixel(section, 3, 3), colour(2, 3));
    EXPECT_EQ(b[22], 0x5A);
    SelectObject(section, old);
    DeleteDC(section);
    DeleteObject(dib);
}

TEST(GdiDib, TextDrawnIntoABottomUpSectionIsUpright) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 60, 30, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    MemorySurface ref(60, 30);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    RECT all{0, 0, 60, 30};
    // The section needs the same white background as the reference, or the comparison would count
    // every background pixel as different.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    for (HDC target : {dc, ref.dc}) {
        SelectObject(target, font);
        SetBkMode(target, TRANSPARENT);
        TextOutA(target, 2, 2, "Ty", 2);
    }
    // Ink is counted on the reference so that two blank surfaces cannot pass as equal. Text stored
    // upside down or shifted by a row would show up as differing pixels.
    int differing = 0, inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            COLORREF a = GetPixel(dc, x, y), b = GetPixel(ref.dc, x, y);
            if (a != b) ++differing;
            if (b != RGB(255, 255, 255)) ++inked;
        }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(differing, 0);
    SelectObject(ref.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    DeleteObject(font);
}

TEST(GdiClip, ClipRectsRegionsAndSavedStates) {
    MemorySurface m(30, 30);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The level returned is handed to RestoreDC below, which brings back the state saved here and
    // so drops both clip changes at once.
    int saved = SaveDC(m.dc);
    IntersectClipRect(m.dc, 5, 5, 20, 20);
    ExcludeClipRect(m.dc, 10, 10, 15, 15);
    RECT all{0, 0, 30, 30};
    FillRect(m.dc, &all, black);
    EXPECT_EQ(GetPixel(m.dc, 6, 6), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 12, 12), CLR_INVALID);  // outside the clip
    RECT box;
    // The clip is the square from 5 to 20 with a hole from 10 to 15, so it is no single rectangle;
    // the box still spans the outer square.
    EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 20);
    // Only now can (12, 12) be read. Its white shows that the fill respected the hole, where the
    // earlier CLR_INVALID said nothing about the colour.
    RestoreDC(m.dc, saved);
    EXPECT_EQ(GetPixel(m.dc, 12, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(255, 255, 255));
    HRGN rgn = CreateRectRgn(0, 0, 3, 3);
    // The DC takes a copy of the region, so rgn stays the caller's to change and delete later on.
    SelectClipRgn(m.dc, rgn);
    FillRect(m.dc, &all, black);
    EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 0, 0));
    SelectClipRgn(m.dc, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 255, 255));
    HRGN other = CreateRectRgn(2, 2, 6, 6);
    // The region is both a source and the destination. The squares 0 to 3 and 2 to 6 overlap, but
    // their union is not a rectangle. Point (5, 0) lies inside the bounding box of the union yet
    // in neither square, so a test against the box alone would fail here.
    EXPECT_EQ(CombineRgn(rgn, rgn, other, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(rgn, 5, 5));
    EXPECT_FALSE(PtInRegion(rgn, 5, 0));
    DeleteObject(rgn);
    DeleteObject(other);
    // The viewport origin moves drawing, as VCL does for controls painted on their parent.
    SetViewportOrgEx(m.dc, 20, 20, nullptr);
    // Drawn at (1, 1) with the origin at (20, 20), the pixel lands on (21, 21). The origin is
    // reset before the read so that GetPixel takes plain surface coordinates.
    SetPixel(m.dc, 1, 1, RGB(9, 9, 9));
    SetViewportOrgEx(m.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 21, 21), RGB(9, 9, 9));
}

TEST(GdiText, ChineseTextInSongTiHasAnExtentAndMetrics) {
    MemorySurface m(200, 50);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = SelectObject(m.dc, font);
    SIZE size{};
    // The length counts bytes. The text is GBK with two bytes to a character, so 4 covers both
    // characters here and 2 covers the single one below.
    ASSERT_TRUE(GetTextExtentPoint32A(m.dc, "行情", 4, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    SIZE one{};
    GetTextExtentPoint32A(m.dc, "行", 2, &one);
    EXPECT_LT(one.cx, size.cx);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(m.dc, &tm));
    EXPECT_EQ(tm.tmHeight, size.cy);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A positive height asks for the cell height.
    HFONT cell = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "黑体");
    SelectObject(m.dc, cell);
    GetTextMetricsA(m.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 2);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SetTextColor(m.dc, RGB(200, 0, 0));
    SetBkColor(m.dc, RGB(0, 0, 200));
    SetBkMode(m.dc, OPAQUE);
    TextOutA(m.dc, 10, 10, "AB", 2);
    EXPECT_EQ(GetPixel(m.dc, 10, 10), RGB(0, 0, 200));  // the opaque cell background starts at the origin
    // The second font is the one selected at this point; the first left the DC when the second
    // went in. Selecting the old font therefore frees both for deletion.
    SelectObject(m.dc, old);
    DeleteObject(font);
    DeleteObject(cell);
}

TEST(GdiText, WideTextDrawsAndMeasuresAsItsAnsiText) {
    MemorySurface ansi(120, 40), wide(120, 40);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    const std::string gbk = "我的页面A";
    const std::u16string utf16 = VxGbkToUtf16(gbk);
    // Four two-byte characters and one single-byte letter are 9 bytes of GBK but 5 UTF-16 units.
    // The ANSI calls below take the byte count and the wide calls the unit count.
    ASSERT_EQ(utf16.size(), 5u);
    for (HDC dc : {ansi.dc, wide.dc}) {
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(200, 0, 0));
    }
    TextOutA(ansi.dc, 5, 8, gbk.c_str(), int(gbk.size()));
    ASSERT_TRUE(TextOutW(wide.dc, 5, 8, utf16.c_str(), int(utf16.size())));
    int inked = 0, differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF a = GetPixel(ansi.dc, x, y), w = GetPixel(wide.dc, x, y);
            inked += a != RGB(255, 255, 255);
            differing += a != w;
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differing, 0);
    SIZE a{}, w{};
    GetTextExtentPoint32A(ansi.dc, gbk.c_str(), int(gbk.size()), &a);
    ASSERT_TRUE(GetTextExtentPoint32W(wide.dc, utf16.c_str(), int(utf16.size()), &w));
    EXPECT_EQ(w.cx, a.cx);
    EXPECT_EQ(w.cy, a.cy);
    // A negative length is refused; an empty text draws nothing and succeeds.
    EXPECT_FALSE(TextOutW(wide.dc, 0, 0, utf16.c_str(), -1));
    EXPECT_TRUE(TextOutW(wide.dc, 0, 0, utf16.c_str(), 0));
    DeleteObject(font);
}

TEST(GdiText, EscapementTurnsTheText) {
    MemorySurface flat(80, 80), turned(80, 80);
    HFONT plain = CreateFontA(-22, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, "Tahoma");
    // Escapement and orientation are in tenths of a degree, so 900 is a quarter turn.
    HFONT rotated = CreateFontA(-22, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, "Tahoma");
    SelectObject(flat.dc, plain);
    SelectObject(turned.dc, rotated);
    for (HDC dc : {flat.dc, turned.dc}) {
        SetBkMode(dc, TRANSPARENT);
        // The origin leaves 50 columns to its right and 60 rows above it, room for the text in
        // either direction on an 80-pixel surface.
        TextOutA(dc, 30, 60, "1111", 4);
    }
    // Turned a quarter counter-clockwise, the text runs upwards from its origin instead of to the right.
    auto inkBounds = [](HDC dc, int& width, int& height) {
        // The bounds start inverted so that the first inked pixel sets all four. A blank surface
        // gives -80 for both width and height, and the strict comparisons below then fail.
        int l = 80, r = -1, t = 80, b = -1;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                }
        width = r - l + 1;
        height = b - t + 1;
    };
    int fw, fh, tw, th;
    inkBounds(flat.dc, fw, fh);
    inkBounds(turned.dc, tw, th);
    EXPECT_GT(fw, fh);
    EXPECT_GT(th, tw);
    SelectObject(flat.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(turned.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(plain);
    DeleteObject(rotated);
}

TEST(GdiText, DrawTextCentresAndEndsWithAnEllipsis) {
    MemorySurface m(300, 60);
    SetBkMode(m.dc, TRANSPARENT);
    RECT box{0, 0, 300, 60};
    // DT_CALCRECT rewrites the rectangle it is given, so it gets a copy and box keeps the full
    // surface for the drawing call.
    RECT calc = box;
    int h = DrawTextA(m.dc, "WWWW", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    int textWidth = calc.right - calc.left;
    EXPECT_GT(h, 0);
    EXPECT_GT(textWidth, 0);
    DrawTextA(m.dc, "WWWW", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int left = 300, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            if (GetPixel(m.dc, x, y) != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    // The middle of the ink is measured, not that of the text cell. The vertical tolerance is
    // wider because capitals leave the space below the baseline empty.
    EXPECT_NEAR((left + right) / 2.0, 150, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 30, 5);
    // An end ellipsis keeps the text inside the rectangle: nothing is drawn past its right edge.
    MemorySurface narrow(200, 20);
    SetBkMode(narrow.dc, TRANSPARENT);
    RECT small{0, 0, 40, 20};
    DrawTextA(narrow.dc, "A long caption that does not fit", -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS);
    bool inkInside = false, inkOutside = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetPixel(narrow.dc, x, y) != RGB(255, 255, 255)) (x < 40 ? inkInside : inkOutside) = true;
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside);
    SIZE dots;
    GetTextExtentPoint32A(narrow.dc, "...", 3, &dots);
    // The dots alone fit into the 40 pixels, so staying within the rectangle is possible for this
    // font at all.
    EXPECT_LE(dots.cx, 40);
    // Word breaks make more lines, each a line's height.
    RECT wrap{0, 0, 60, 0};
    int oneLine = DrawTextA(m.dc, "one", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
    // The measuring call changed the rectangle to fit "one", so the 60-pixel width has to be set
    // again or the longer text would wrap at the wrong place.
    wrap = RECT{0, 0, 60, 0};
    int lines = DrawTextA(m.dc, "one two three four five", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(lines, 2 * oneLine);
    EXPECT_EQ(lines % oneLine, 0);
}

TEST(GdiText, TextBeforeAnyApplicationFailsTheCallsAndKeepsTheProcess) {
    std::string out;
    // The probe runs as a process of its own, so a crash there becomes an exit status here and
    // does not end the test run. Its error output is merged in to appear in the failure message.
    FILE* pipe = popen(VX_TEXT_PROBE " 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // All output is read before this, so the child is not held up by a full pipe. The status is 0
    // only for a normal exit with code 0; death by a signal gives another value.
    EXPECT_EQ(pclose(pipe), 0) << out;
    for (const char* line :
         {"dc 1\n", "GetTextExtentPoint32A 0\n", "TextOutA 0\n", "GetTextMetricsA 0\n", "DrawTextA 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST(GdiShapes, GradientFillRunsFromOneColourToTheOther) {
    MemorySurface m(101, 10);
    // Vertex channels are 16 bits wide with the 8-bit level in the high byte, so 0xFF00 stands for
    // full red. GRADIENT_RECT then names the two corners by their index in this array.
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {101, 10, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GradientFill(m.dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(GetPixel(m.dc, 0, 5), RGB(0, 0, 0));
    // The right edge at 101 is exclusive, so the last column stops just short of full red: 255 *
    // 100 / 101 is about 252. Column 50 likewise comes to about 126.
    EXPECT_NEAR(GetRValue(GetPixel(m.dc, 100, 5)), 252, 3);
    EXPECT_NEAR(GetRValue(GetPixel(m.dc, 50, 5)), 127, 3);
    EXPECT_EQ(GetPixel(m.dc, 50, 0), GetPixel(m.dc, 50, 9));
}

TEST(GdiShapes, EllipseAndPolygonFillTheirInsideOnly) {
    MemorySurface m(40, 40);
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(m.dc, 0, 0, 20, 20);
    EXPECT_EQ(GetPixel(m.dc, 10, 10), RGB(0, 0, 0));
    // Point (1, 1) lies in the bounding box but outside the curve, and (20, 10) is the first
    // column past the exclusive right edge.
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 20, 10), RGB(255, 255, 255));
    POINT tri[3] = {{20, 20}, {39, 20}, {20, 39}};
    Polygon(m.dc, tri, 3);
    EXPECT_EQ(GetPixel(m.dc, 24, 24), RGB(0, 0, 0));
    // The slanted side runs along x + y = 59, so (24, 24) with 48 is inside and (37, 37) with 74
    // is outside, though still within the triangle's bounding box.
    EXPECT_EQ(GetPixel(m.dc, 37, 37), RGB(255, 255, 255));
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
}

TEST(GdiBitmaps, LoadImageReadsABmpFileAndRefusesABrokenOne) {
    vxtest::RuntimeTree tree;
    // A 2x2 24-bit bottom-up BMP: bottom row blue, red; top row green, white.
    std::string bmp;
    // Appends the value's bytes as they lie in memory, which matches the little-endian BMP format
    // on a little-endian host.
    auto put32 = [&](uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { bmp.append(reinterpret_cast<const char*>(&v), 2); };
    bmp += "BM";
    put32(14 + 40 + 16);
    put32(0);
    // The pixel data begins after the 14-byte file header and the 40-byte info header.
    put32(54);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    put32(0);
    put32(16);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    // Each row is two pixels of blue, green, red bytes, 6 in all, padded to 8. The first eight
    // bytes are the bottom row, read back below at y = 1.
    const unsigned char rows[16] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    bmp.append(reinterpret_cast<const char*>(rows), 16);
    tree.WriteFile("vexa/program/skin/t.bmp", bmp);
    tree.WriteFile("vexa/program/skin/broken.bmp", "BM\x10\x00garbage");
    // The file written under vexa/program/skin is opened by a path relative to the program
    // directory and with backslashes, so this also exercises the path translation. Sizes of 0 keep
    // the picture's own dimensions.
    HBITMAP b = static_cast<HBITMAP>(LoadImageA(nullptr, ".\\skin\\t.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(b, nullptr);
    BITMAP info{};
    GetObjectA(b, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    EXPECT_EQ(LoadImageA(nullptr, ".\\skin\\broken.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, ".\\skin\\missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(GdiBitmaps, LoadImageRefusesAPictureLargerThanItsFileOrTheSideLimit) {
    vxtest::RuntimeTree tree;
    // A 24-bit picture's headers with the sides stated, followed by pixelBytes bytes.
    auto picture = [](int32_t width, int32_t height, size_t pixelBytes) {
        std::string bmp;
        auto put32 = [&](uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&](uint16_t v) { bmp.append(reinterpret_cast<const char*>(&v), 2); };
        bmp += "BM";
        put32(uint32_t(54 + pixelBytes));
        put32(0);
        put32(54);
        put32(40);
        put32(uint32_t(width));
        // The cast keeps the bit pattern, so -2 is stored as the negative height that marks
        // top-down rows.
        put32(uint32_t(height));
        put16(1);
        put16(24);
        // The remaining header fields, from compression to the colour counts, are zero. The image
        // size is among them, so the header gives no byte count and the need for pixel data
        // follows from the sides.
        for (int i = 0; i < 6; ++i) put32(0);
        bmp.append(pixelBytes, '\x7f');
        return bmp;
    };
    struct Case {
        const char* what;
        int32_t width, height;
        size_t pixelBytes;
        bool loads;
    };
    // pixelBytes is what is really written, whatever the sides claim. A 2-pixel row takes 8 bytes,
    // so 8 bytes hold one row of two. The wide cases carry their full data, 8193 * 3 = 24579
    // padded to 24580 and 8192 * 3 = 24576, so that the side limit alone decides between them.
    const std::vector<Case> cases = {
        {"whole", 2, 2, 16, true},
        {"top-down rows", 2, -2, 16, true},
        {"a 102-byte file claiming 1.4 million rows", 2, 1400000, 48, false},
        {"rows cut short", 2, 2, 8, false},
        {"wider than the limit", 8193, 1, 24580, false},
        {"at the limit", 8192, 1, 24576, true},
        {"no width", 0, 2, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.WriteFile("vexa/program/skin/p.bmp", picture(c.width, c.height, c.pixelBytes));
        HANDLE h = LoadImageA(nullptr, ".\\skin\\p.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        EXPECT_EQ(h != nullptr, c.loads);
        if (h) DeleteObject(h);
    }
}

TEST(GdiObjects, HandlesAreObjectsThatSelectAndDelete) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    LOGPEN lp{};
    GetObjectA(pen, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    // SelectObject returns what was selected before, and a new DC starts with the black stock pen.
    // Selecting that back returns the pen made here and leaves it free to be deleted.
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    // Type 0 means the handle no longer names an object; the tests with threads below rely on the
    // same answer.
    EXPECT_EQ(GetObjectType(pen), 0u);
    HFONT f = CreateFontA(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    LOGFONTA lf{};
    GetObjectA(f, sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    // A bitmap selected into a DC cannot go until it is selected out.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    EXPECT_FALSE(DeleteObject(bmp));
    SelectObject(dc, oldBmp);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    DeleteObject(f);
    DeleteDC(dc);
}

// A thread keeps the handles it used last; one deleted on another thread must be gone there too.
TEST(GdiObjects, AHandleDeletedOnOneThreadIsGoneOnAThreadThatUsedIt) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(9, 8, 7));
    HDC dc = CreateCompatibleDC(nullptr);
    // The two latches fix the order: the worker uses both handles, this thread deletes them, and
    // only then does the worker try them again.
    std::latch used(1), deleted(1);
    // Each flag starts at the value that fails its check, so a step that did not run cannot pass.
    // The worker writes them and they are read after the join, which needs no further locking.
    bool foundBefore = false, penAfter = true, dcAfter = true, selectAfter = true;
    std::thread worker([&] {
        foundBefore = GetObjectType(pen) == OBJ_PEN && SetTextColor(dc, RGB(1, 1, 1)) != CLR_INVALID &&
                      SelectObject(dc, pen) != nullptr;
        used.count_down();
        deleted.wait();
        penAfter = GetObjectType(pen) != 0;
        dcAfter = SetTextColor(dc, RGB(2, 2, 2)) != CLR_INVALID || GetObjectType(dc) != 0;
        // A fresh DC is used because the old one is gone as well; a refusal here can then be put
        // down to the pen alone.
        HDC other = CreateCompatibleDC(nullptr);
        selectAfter = SelectObject(other, pen) != nullptr;
        DeleteDC(other);
    });
    used.wait();
    // The DC goes first because the worker left the pen selected in it.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(pen));
    deleted.count_down();
    worker.join();
    EXPECT_TRUE(foundBefore);
    EXPECT_FALSE(penAfter);
    EXPECT_FALSE(dcAfter);
    EXPECT_FALSE(selectAfter);
}

// Threads making, selecting, drawing with and deleting their own DCs and objects while all select the same shared
// ones: each sees its own drawing, and no handle is lost or found after its deletion.
TEST(GdiObjects, ThreadsDrawingWithTheirOwnAndSharedObjectsKeepTheirHandlesApart) {
    HBRUSH shared = CreateSolidBrush(RGB(0, 0, 200));
    constexpr int kThreads = 4, kRounds = 300;
    // Each thread counts in its own element, so no lock is needed, and the counts are checked on
    // the main thread after the joins.
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                HDC dc = CreateCompatibleDC(nullptr);
                HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
                HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
                // The colour carries the thread in red and the round in green, so drawing that
                // strays from another thread shows up. Thread 2 in round 205, for instance, uses
                // (80, 5, 7).
                HBRUSH own = CreateSolidBrush(RGB(t * 40, round % 200, 7));
                RECT all{0, 0, 8, 8}, corner{0, 0, 2, 2};
                FillRect(dc, &all, own);
                FillRect(dc, &corner, shared);
                if (GetPixel(dc, 5, 5) != RGB(t * 40, round % 200, 7) || GetPixel(dc, 0, 0) != RGB(0, 0, 200))
                    ++faults[size_t(t)];
                // The bitmap must be out of the DC before it can be deleted. The brushes were
                // passed to FillRect and not selected, so they need no such step.
                SelectObject(dc, oldBitmap);
                if (!DeleteObject(own) || !DeleteObject(bitmap) || !DeleteDC(dc)) ++faults[size_t(t)];
                // Other threads are creating objects at this moment, so a handle value given out
                // again at once would be seen here as a live object and counted as a fault.
                if (GetObjectType(own) != 0 || GetObjectType(bitmap) != 0 || GetObjectType(dc) != 0)
                    ++faults[size_t(t)];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[size_t(t)], 0) << "thread " << t;
    // Made before the threads start and deleted after they end, the shared brush must still be a
    // live object after all their use.
    EXPECT_TRUE(DeleteObject(shared));
}

TEST(MultiByteToWideChar, AnsiTextToWideCharacters) {
    WCHAR wide[8] = {};
    const std::string gbk = "我的页面A";
    // With a destination size of 0 nothing is written and the number of units needed is returned,
    // 5 for these 9 bytes.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), int(gbk.size()), nullptr, 0), 5) << "units needed";
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), int(gbk.size()), wide, 8), 5);
    EXPECT_EQ(std::u16string(wide, 5), u"我的页面A");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "AB", -1, wide, 8), 3) << "with the terminating zero";
    // The earlier conversion left a character in this element, so the zero was written by this
    // call.
    EXPECT_EQ(wide[2], 0);
    // Five units do not fit into four, and the call reports failure with 0 instead of the length
    // of a shortened text.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), int(gbk.size()), wide, 4), 0) << "too small";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8), 0);
}
