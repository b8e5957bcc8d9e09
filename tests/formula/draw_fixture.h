// A chart pane to paint indicators into offscreen: a fixed colour scheme, a bar series, a DIB selected into a
// memory DC and compiled, computed indicators; pixels read back as COLORREF.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "core/link_rows.h"
#include "formula/chart_geometry.h"
#include "formula/formula_compiler.h"
#include "formula/index_calc.h"
#include "formula/index_draw.h"
#include "formula/index_record.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"
#include "win32/wingdi.h"

namespace drawtest {

// COLORREF keeps red in its lowest byte, so 0x0000FF is pure red and 0x00C000 is a green. The
// constants all differ from one another, so counting the pixels of one cannot pick up those of
// another.
constexpr COLORREF kBackground = 0x000000;
constexpr COLORREF kFalling = 0x00C000;
constexpr COLORREF kRising = 0x0000FF;
constexpr COLORREF kHistogram = 0xA06000;
constexpr COLORREF kMarkArrow = 0xC0C0C0;
constexpr COLORREF kPriceLine = 0x00FFFF;
constexpr COLORREF kMarkText = 0xFFFF00;
constexpr COLORREF kOrder = 0xFF8000;
constexpr COLORREF kPosition = 0x00A0FF;

// Overwrites the global scheme and does not restore it. Slots not assigned here stay 0, the same
// black as kBackground, so anything painted from such a slot is invisible on a cleared pane.
inline void UseTestScheme() {
    std::memset(&ColorScheme, 0, sizeof ColorScheme);
    ColorScheme.colors[0] = kBackground;
    ColorScheme.colors[1] = kFalling;
    ColorScheme.colors[2] = kRising;
    ColorScheme.colors[3] = 0xFFFFFF;
    ColorScheme.colors[4] = kHistogram;
    // Gives near greys that differ only in the red byte, 0x404045 for slot 5 up to 0x40404A for
    // slot 10, so a pixel tells which slot it came from.
    for (int i = 5; i <= 10; ++i) ColorScheme.colors[i] = 0x404040 + i;
    ColorScheme.colors[12] = kMarkArrow;
    ColorScheme.colors[37] = kPriceLine;
    ColorScheme.colors[42] = kMarkText;
    ColorScheme.colors[43] = kOrder;
    ColorScheme.colors[44] = kPosition;
    for (FontSetting& f : ColorScheme.fonts) {
        std::strcpy(f.face, "Tahoma");
        f.height = 12;
    }
}

struct Ohlc {
    double open, high, low, close;
    // The default lets a row be written as four prices; a fifth value sets the volume.
    double volume = 100;
};

// Bars stamped 1..n, prices in thousandths.
inline std::vector<BarRecord> MakeOhlcBars(const std::vector<Ohlc>& rows) {
    std::vector<BarRecord> bars(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        BarRecord& b = bars[i];
        b = BarRecord{};
        b.time = static_cast<uint32_t>(i + 1);
        // The cast drops what is left after the third decimal: 10.5 is stored as 10500. The
        // contract's divisor of 1000 in Chart matches this scale.
        b.open = static_cast<int32_t>(rows[i].open * 1000);
        b.high = static_cast<int32_t>(rows[i].high * 1000);
        b.low = static_cast<int32_t>(rows[i].low * 1000);
        b.close = static_cast<int32_t>(rows[i].close * 1000);
        b.volume = rows[i].volume;
    }
    return bars;
}

// One pane of a chart: pane rectangle (plot height = bottom - top - 17), bar slots of width + gap.
class Chart {
  public:
    // Resets the global scheme, KLineMode and AntiAlias, so a test that wants other values must
    // set them after building its chart. The DIB is created against the DC, then selected into it,
    // then cleared.
    Chart(int width, int height, RECT pane) : pane(pane) {
        UseTestScheme();
        KLineMode = 0;
        AntiAlias = 0;
        dc = CreateCompatibleDC(nullptr);
        dib.Create(dc, width, height);
        previous = dib.Select(dc);
        Clear();
        contract.divisor = 1000;
        contract.decimals = 1;
        std::strcpy(contract.code, "cu2501");
    }
    // The bitmap has to leave the DC first: GDI does not delete a bitmap that is still selected,
    // and the dib member is destroyed only after this body has run.
    ~Chart() {
        dib.Deselect(previous);
        DeleteDC(dc);
    }
    // A copy would hold the same DC and release it a second time.
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    void Clear(COLORREF colour = kBackground) {
        for (int y = 0; y < dib.height; ++y)
            for (int x = 0; x < dib.width; ++x) dib.SetPixel(x, y, colour);
    }
    // Keeps times parallel to bars. The visible count is filled in only while it is 0, so a window
    // chosen earlier survives: after 5 bars, setting 8 bars still shows 5.
    void SetBars(std::vector<BarRecord> b) {
        bars = std::move(b);
        times.resize(bars.size());
        for (size_t i = 0; i < bars.size(); ++i) times[i] = bars[i].time;
        if (visible == 0) visible = static_cast<uint32_t>(bars.size());
    }
    // Compiles and computes the formula over the bars; false with the compiler's error.
    bool Compile(CVxIndex& index, const char* formula) {
        if (!CompileFormulaText(&index, formula, true)) {
            char text[64];
            int32_t position = 0, length = 0;
            index.GetError(text, &position, &length);
            // Records the failure without ending the test, so the caller has to check the result
            // before drawing.
            ADD_FAILURE() << "compile failed at " << position << ": " << formula;
            return false;
        }
        CalcIndex(&index, nullptr, "cu2501", 7, 1, &contract, bars.data(), static_cast<uint32_t>(bars.size()), false,
                  false);
        AssignLineColors(&index, 3);
        return index.computedCount == bars.size();
    }
    // Passes the fields as they stand now, so a test can change first, visible, min, max or
    // reverse between calls without compiling again.
    void Draw(CVxIndex& index, const LinkPositionRow* positions = nullptr, int positionCount = 0,
              const LinkOrderRow* orders = nullptr, int orderCount = 0, double lastPrice = 0, bool priceLine = false,
              bool antialiasAllowed = true) {
        DrawIndex(&index, &dib, pane, first, visible, times.data(), static_cast<uint32_t>(times.size()), bars.data(),
                  static_cast<uint32_t>(bars.size()), width, gap, min, max, reverse, 1, 1, antialiasAllowed, positions,
                  positionCount, orders, orderCount, lastPrice, priceLine);
    }
    // Paints through the DC rather than the DIB object, and takes no bar width, gap or value
    // range.
    void DrawBackground(CVxIndex& index) {
        DrawIndexStatements(&index, dc, "cu2501", 7, 1, &contract, pane, first, visible, times.data(),
                            static_cast<uint32_t>(times.size()), bars.data(), static_cast<uint32_t>(bars.size()),
                            reverse, 1);
    }
    // Points into times and bars, so a frame is valid only until SetBars replaces them.
    IndexPaneFrame Frame() const {
        IndexPaneFrame f;
        f.pane = pane;
        f.first = first;
        f.visible = visible;
        f.times = times.data();
        f.timeCount = static_cast<uint32_t>(times.size());
        f.bars = bars.data();
        f.barCount = static_cast<uint32_t>(bars.size());
        f.barWidth = width;
        f.gap = gap;
        f.min = min;
        f.max = max;
        f.reverse = reverse != 0;
        return f;
    }
    int Y(double v) const {
        const IndexPaneFrame f = Frame();
        return f.Y(v, f.Scale());
    }
    int Centre(uint32_t i) const { return Frame().Centre(i); }
    int Left(uint32_t i) const { return Frame().Left(i); }
    int Right(uint32_t i) const { return Frame().Right(i); }
    // Packs the separate channels back into a COLORREF, comparable with the constants above.
    COLORREF At(int x, int y) const {
        BYTE r, g, b;
        dib.GetPixel(x, y, &r, &g, &b);
        return RGB(r, g, b);
    }
    // Pixels of the colour inside the rectangle (right and bottom excluded).
    int Count(COLORREF colour, RECT area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += At(x, y) == colour;
        return n;
    }
    // Area minus matches: a 10 by 5 rectangle with 3 matching pixels gives 47.
    int CountNot(COLORREF colour, RECT area) const {
        return (area.right - area.left) * (area.bottom - area.top) - Count(colour, area);
    }
    std::vector<BYTE> Snapshot() const { return std::vector<BYTE>(dib.bits, dib.bits + dib.size); }
    // Every pixel of the DIB as COLORREF, rows top down, for the PNG writer.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < dib.height; ++y)
            for (int x = 0; x < dib.width; ++x) out.push_back(At(x, y));
        return out;
    }

    HDC dc = nullptr;
    EDibBitmap dib;
    HGDIOBJ previous = nullptr;
    RECT pane;
    NAMEITEM contract{};
    std::vector<BarRecord> bars;
    std::vector<uint32_t> times;
    // A visible count of 0 means not chosen yet; SetBars then shows the whole series.
    uint32_t first = 0, visible = 0;
    // By default a bar slot takes 8 pixels, and a pane 117 high has a plot height of 100, about
    // one pixel per unit of value.
    double width = 6, gap = 2, min = 0, max = 100;
    uint8_t reverse = 0;
};

}  // namespace drawtest
