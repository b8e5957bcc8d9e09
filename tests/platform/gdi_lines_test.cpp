// Solid one-pixel lines drawn as a polyline and segment by segment: the pixels must agree on every kind of surface
// (32-bit top-down, 32-bit and 24-bit bottom-up sections), with and without clipping, however the path doubles
// back on itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/win32.h"

namespace {

enum class Surface { Compatible, Section32, Section24 };

constexpr int kW = 48, kH = 40;

// A memory DC on a surface of the kind, filled white, with a solid pen of the colour.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr, oldPen = nullptr;
    HPEN pen = nullptr;
    Canvas(Surface kind, COLORREF colour) {
        dc = CreateCompatibleDC(nullptr);
        if (kind == Surface::Compatible) {
            bitmap = CreateCompatibleBitmap(dc, kW, kH);
        } else {
            BITMAPINFO info{};
            info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                              kW,
                                              kH,
                                              1,
                                              static_cast<WORD>(kind == Surface::Section24 ? 24 : 32),
                                              BI_RGB,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0};
            void* bits = nullptr;
            bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        }
        oldBitmap = SelectObject(dc, bitmap);
        RECT all{0, 0, kW, kH};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        pen = CreatePen(PS_SOLID, 1, colour);
        oldPen = SelectObject(dc, pen);
    }
    ~Canvas() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBitmap);
        DeleteObject(pen);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Clip(const std::vector<RECT>& rects) {
        if (rects.empty()) return;
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : rects) {
            HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        SelectClipRgn(dc, region);
        DeleteObject(region);
    }
    std::vector<COLORREF> Pixels() const {
        SelectClipRgn(dc, nullptr);
        std::vector<COLORREF> all;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) all.push_back(GetPixel(dc, x, y));
        return all;
    }
};

struct Path {
    const char* name;
    std::vector<POINT> points;
};

}  // namespace

TEST(GdiLines, SolidPolylineDrawsThePixelsOfItsSegmentsDrawnOneByOne) {
    std::vector<Path> paths = {
        // A chart line of many points a column: up and down within one column, then the next column.
        {"zigzag columns", {{9, 10}, {9, 30}, {9, 12}, {9, 25}, {10, 3}, {10, 35}, {10, 20}, {11, 20}, {11, 2}}},
        {"back and forth along a row", {{2, 8}, {40, 8}, {10, 8}, {30, 8}, {30, 9}, {3, 9}}},
        {"steep and shallow diagonals", {{1, 1}, {4, 38}, {46, 30}, {20, 2}, {21, 39}, {0, 20}}},
        {"repeated points and steps", {{10, 10}, {10, 10}, {10, 20}, {10, 20}, {15, 20}, {15, 5}, {15, 5}, {16, 6}}},
        {"leaving the surface", {{-5, 10}, {60, 10}, {60, -3}, {30, -3}, {30, 50}, {29, 50}, {29, 20}}},
        {"far off the surface", {{-100000, 5}, {100000, 5}, {100000, 7}, {-100000, 39}, {3, -100000}}},
    };
    // Every slope in every direction: out from the middle to each point of the edge and back.
    Path star{"every slope", {{kW / 2, kH / 2}}};
    for (int x = 0; x < kW; x += 3)
        star.points.insert(star.points.end(), {{x, 0}, {kW / 2, kH / 2}, {x, kH - 1}, {kW / 2, kH / 2}});
    for (int y = 0; y < kH; y += 3)
        star.points.insert(star.points.end(), {{0, y}, {kW / 2, kH / 2}, {kW - 1, y}, {kW / 2, kH / 2}});
    paths.push_back(star);
    // A busy chart line over the whole width: several points a column, most rows of every column covered.
    Path busy{"busy across the width", {}};
    for (int x = 0; x < kW; ++x)
        for (int k = 0; k < 3; ++k) busy.points.push_back(POINT{x, (x * 37 + k * 23) % kH});
    paths.push_back(busy);
    const std::vector<std::pair<const char*, std::vector<RECT>>> clips = {
        {"unclipped", {}},
        {"one rectangle", {{8, 6, 37, 33}}},
        {"two rectangles", {{0, 0, 20, kH}, {24, 4, kW, 30}}},
    };
    // Segments one by one through a clip of two rectangles covering the surface: each pixel tested on its own.
    const std::vector<RECT> everywhere = {{0, 0, kW / 2, kH}, {kW / 2, 0, kW, kH}};
    for (Surface kind : {Surface::Compatible, Surface::Section32, Surface::Section24})
        for (const Path& path : paths)
            for (const auto& [clipName, clip] : clips) {
                SCOPED_TRACE(std::string(path.name) + ", " + clipName + ", surface " +
                             std::to_string(static_cast<int>(kind)));
                Canvas whole(kind, RGB(200, 30, 90)), bySegment(kind, RGB(200, 30, 90));
                whole.Clip(clip);
                ASSERT_TRUE(Polyline(whole.dc, path.points.data(), static_cast<int>(path.points.size())));
                bySegment.Clip(clip.empty() ? everywhere : clip);
                for (size_t i = 1; i < path.points.size(); ++i) {
                    MoveToEx(bySegment.dc, path.points[i - 1].x, path.points[i - 1].y, nullptr);
                    LineTo(bySegment.dc, path.points[i].x, path.points[i].y);
                }
                const std::vector<COLORREF> a = whole.Pixels(), b = bySegment.Pixels();
                int ink = 0;
                for (COLORREF c : a) ink += c != RGB(255, 255, 255);
                EXPECT_GT(ink, 0);
                for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(a[i], b[i]) << "pixel " << i % kW << "," << i / kW;
            }
}

// With a mix mode the order and the overlap of the segments matter: a column crossed twice by XOR is crossed twice.
TEST(GdiLines, XorPolylineStillDrawsEverySegment) {
    Canvas c(Surface::Compatible, RGB(255, 255, 255));
    SetROP2(c.dc, R2_XORPEN);
    const POINT path[] = {{4, 5}, {4, 15}, {4, 10}};
    Polyline(c.dc, path, 3);
    // Rows 5..14 once (black), then rows 11..15 again: 11..14 back to white, 15 black.
    for (int y = 0; y < kH; ++y) {
        const bool black = (y >= 5 && y <= 10) || y == 15;
        EXPECT_EQ(GetPixel(c.dc, 4, y), black ? RGB(0, 0, 0) : RGB(255, 255, 255)) << y;
    }
}
