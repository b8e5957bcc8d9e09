// One chart pane with a fixed mapping for the drawing tools: bars stamped 1..n, plot (100, 50)-(500, 350) with one
// pixel per price unit from 0 to 300, bars 6 wide with a 2-pixel gap (bar centre of slot n: 105 + 8n), and a
// 640 x 400 DIB on a black background selected into a memory DC.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "charts/line_object.h"
#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "marketdata/data_records.h"
#include "win32/wingdi.h"

namespace linetest {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kFalling = 0x00C000;
constexpr COLORREF kRising = 0x0000FF;
constexpr COLORREF kLineColour = 0x00FFFF;
constexpr RECT kPlot{100, 50, 500, 350};

inline int Centre(int slot) {
    return 105 + 8 * slot;
}
// The row of a price on the fixed pane.
inline int Row(double price) {
    return 350 - static_cast<int>(price + 0.5);
}

class Pane {
  public:
    explicit Pane(int barCount = 50, COLORREF background = kBlack) {
        std::memset(&ColorScheme, 0, sizeof ColorScheme);
        ColorScheme.colors[0] = static_cast<int32_t>(background);
        ColorScheme.colors[1] = kFalling;
        ColorScheme.colors[2] = kRising;
        ColorScheme.colors[34] = kLineColour;
        bars.resize(barCount);
        times.resize(barCount);
        for (int i = 0; i < barCount; ++i) {
            BarRecord& b = bars[i];
            b = BarRecord{};
            b.time = times[i] = static_cast<uint32_t>(10 * (i + 1));
            // Prices in thousandths: a gentle rise, each bar 20 units high.
            b.close = (100 + i) * 1000;
            b.open = b.close;
            b.high = b.close + 10000;
            b.low = b.close - 10000;
        }
        dc = CreateCompatibleDC(nullptr);
        dib.Create(dc, 640, 400);
        previous = dib.Select(dc);
        Clear();
    }
    ~Pane() {
        dib.Deselect(previous);
        DeleteDC(dc);
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    CLineContext Context() const {
        CLineContext c;
        c.Init(0, STKPTR(0, 255, 0), times.data(), static_cast<int32_t>(times.size()), bars.data(),
               static_cast<uint32_t>(bars.size()), 0, static_cast<int32_t>(times.size()), &kPlot, 0, 300, 6, 2);
        return c;
    }
    // A new object of the kind on this pane, or null.
    std::unique_ptr<TLine> Make(unsigned kind) const {
        std::unique_ptr<TLine> line(CreateLineObject(kind));
        if (line) line->context = Context();
        return line;
    }
    // Places the anchors at the pixel points by clicks, as the chart does while drawing.
    std::unique_ptr<TLine> Place(unsigned kind, std::vector<POINT> clicks) {
        auto line = Make(kind);
        for (POINT p : clicks) line->MouseDown(p.x, p.y, dc);
        return line;
    }
    void Clear(COLORREF colour = kBlack) {
        for (int y = 0; y < dib.height; ++y)
            for (int x = 0; x < dib.width; ++x) dib.SetPixel(x, y, colour);
    }
    COLORREF Pixel(int x, int y) const {
        BYTE r = 0, g = 0, b = 0;
        dib.GetPixel(x, y, &r, &g, &b);
        return RGB(r, g, b);
    }
    std::vector<BYTE> Bits() const { return std::vector<BYTE>(dib.bits, dib.bits + dib.size); }
    // How many pixels of the rectangle differ from the background.
    int Lit(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Pixel(x, y) != kBlack;
        return n;
    }

    std::vector<BarRecord> bars;
    std::vector<uint32_t> times;
    HDC dc = nullptr;
    EDibBitmap dib;
    HGDIOBJ previous = nullptr;
};

}  // namespace linetest
