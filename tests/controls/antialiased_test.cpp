// Antialiased drawing: Wu's lines on a DC and on a DIB (one pixel for a point, full colour along the axes and
// diagonals, the same line either way round, the blend of dark on light), and plain GDI text without the library.
#include "controls/antialiased.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/dib_bitmap.h"
#include "pack_fixtures.h"

using packtest::MemorySurface;

namespace {

constexpr int kSide = 24;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// One surface of each kind, both white, read back as a grid of COLORREFs.
struct Surfaces {
    MemorySurface dc{kSide, kSide};
    EDibBitmap dib;
    Surfaces() {
        dib.Create(nullptr, kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) dib.SetPixel(x, y, kWhite);
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c) {
        DrawLineAntialiased(dc.dc, x0, y0, x1, y1, c);
        DrawLineAntialiasedDib(dib, x0, y0, x1, y1, c);
    }
    std::vector<COLORREF> DcPixels() const {
        std::vector<COLORREF> v;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) v.push_back(dc.At(x, y));
        return v;
    }
    std::vector<COLORREF> DibPixels() const {
        std::vector<COLORREF> v;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                BYTE r, g, b;
                dib.GetPixel(x, y, &r, &g, &b);
                v.push_back(RGB(r, g, b));
            }
        return v;
    }
};

struct LineCase {
    int x0, y0, x1, y1;
};

}  // namespace

TEST(AntialiasedLine, AxisAndDiagonalLinesAndPointsWriteOnlyFullColourPixelsEndsIncluded) {
    constexpr COLORREF red = RGB(200, 10, 30);
    for (auto c : std::vector<LineCase>{{5, 5, 5, 5},
                                        {2, 3, 12, 3},
                                        {12, 4, 2, 4},
                                        {7, 1, 7, 20},
                                        {7, 20, 7, 1},
                                        {1, 1, 11, 11},
                                        {15, 2, 4, 13}}) {
        Surfaces s;
        s.Line(c.x0, c.y0, c.x1, c.y1, red);
        int dx = c.x1 > c.x0 ? 1 : (c.x1 < c.x0 ? -1 : 0), dy = c.y1 > c.y0 ? 1 : (c.y1 < c.y0 ? -1 : 0);
        std::vector<COLORREF> expected(kSide * kSide, kWhite);
        for (int x = c.x0, y = c.y0;; x += dx, y += dy) {
            expected[static_cast<size_t>(y * kSide + x)] = red;
            if (x == c.x1 && y == c.y1) break;
        }
        EXPECT_EQ(s.DcPixels(), expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(s.DibPixels(), expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(AntialiasedLine, BottomUpDrawsAsTopDownAndTheDibMatchesTheDc) {
    for (auto c : std::vector<LineCase>{{2, 2, 20, 9}, {3, 1, 9, 22}, {20, 3, 1, 10}, {18, 2, 12, 21}}) {
        for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 0), RGB(40, 120, 200)}) {
            Surfaces down, up;
            down.Line(c.x0, c.y0, c.x1, c.y1, colour);
            up.Line(c.x1, c.y1, c.x0, c.y0, colour);
            EXPECT_EQ(down.DcPixels(), up.DcPixels()) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
            EXPECT_EQ(down.DcPixels(), down.DibPixels()) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
            EXPECT_EQ(down.DcPixels()[static_cast<size_t>(c.y1 * kSide + c.x1)], colour) << "end point";
        }
    }
}

TEST(AntialiasedLine, BlackOnWhiteWeight255StaysWhiteAndWeight0BecomesBlack) {
    // A slope of 255/256 makes the first step's weight 255 on the upper pixel and 0 on the lower one.
    MemorySurface m(260, 260);
    DrawLineAntialiased(m.dc, 0, 0, 256, 255, RGB(0, 0, 0));
    EXPECT_EQ(m.At(1, 0), kWhite);
    EXPECT_EQ(m.At(1, 1), RGB(0, 0, 0));
    // At a slope of one half every column shares full black between its two pixels.
    MemorySurface half(260, 260);
    DrawLineAntialiased(half.dc, 0, 100, 200, 200, RGB(0, 0, 0));
    for (int x : {1, 2, 101, 150}) {
        int darkness = 0;
        for (int y = 95; y < 205; ++y) darkness += 255 - GetRValue(half.At(x, y));
        EXPECT_NEAR(darkness, 255, 1) << x;
    }
}

TEST(AntialiasedText, WithoutTheLibraryTextIsPlainTextOutAndConversionFails) {
    vxtest::RuntimeTree tree;
    // The library file alone is not enough: GDI+ is not there either.
    tree.WriteFile("vexa/program/aawrap.dll", "");
    MemorySurface a(120, 30), b(120, 30);
    EXPECT_TRUE(TextOutAntialiased(a.dc, 4, 4, "衡舟 Abc", 8));
    TextOutA(b.dc, 4, 4, "衡舟 Abc", 8);
    std::vector<COLORREF> pa, pb;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            pa.push_back(a.At(x, y));
            pb.push_back(b.At(x, y));
        }
    EXPECT_EQ(pa, pb);
    EXPECT_FALSE(ConvertBitmapFile("shot.bmp", "shot.png"));
    EXPECT_FALSE(IsAntialiasingBound());
}
