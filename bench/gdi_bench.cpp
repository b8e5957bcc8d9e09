// GDI speed on a full-screen memory DC: a candlestick chart's worth of fills, lines and labels, and pixel writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "bench/application_main.h"
#include "win32/win32.h"

namespace {

// Times GDI drawing into a memory DC in two ways: a whole chart picture per iteration, and 100,000
// single pixel writes per iteration. Both draw on a Canvas, which owns the DC and its selected
// bitmap for the whole run, so creating and releasing them stays out of the timed loop. The chart
// goes down as background, then candles, then labels, and that order decides what ends up on top.
// Each benchmark also reads a pixel back, so the drawing has a used result.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Canvas() {
        // A bitmap must not be deleted while a DC has it selected, so the DC's first bitmap goes
        // back in before the two deletions.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// 2,000 candles (a body and a shadow fill, the wick above and below) and 200 price labels.
void BM_CandleChart(benchmark::State& state) {
    Canvas c;
    HBRUSH up = CreateSolidBrush(RGB(255, 60, 60));
    HBRUSH down = CreateSolidBrush(RGB(0, 200, 200));
    HBRUSH back = CreateSolidBrush(RGB(0, 0, 0));
    HPEN upPen = CreatePen(PS_SOLID, 1, RGB(255, 60, 60));
    HPEN downPen = CreatePen(PS_SOLID, 1, RGB(0, 200, 200));
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 255, 0));
    char label[32];
    for (auto _ : state) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(c.dc, &all, back);
        for (int i = 0; i < 2000; ++i) {
            // 7919 leaves 2 when divided by 3, so the candle falls when i is a multiple of 3 and
            // rises otherwise.
            bool rising = (i * 7919) % 3 != 0;
            int x = (i * kWidth) / 2000;
            int open = 200 + (i * 37) % 600, close = open + (rising ? 1 : -1) * ((i * 13) % 80 + 2);
            int high = std::min(open, close) - (i % 40), low = std::max(open, close) + (i % 30);
            RECT body{x, std::min(open, close), x + 7, std::max(open, close)};
            // The smallest body is 2 pixels high and leaves this empty: i = 0 has a body from 198
            // to 200 and an inner part from 199 to 199.
            RECT inner{x + 1, body.top + 1, x + 6, body.bottom - 1};
            FillRect(c.dc, &body, rising ? up : down);
            FillRect(c.dc, &inner, rising ? back : down);
            SelectObject(c.dc, rising ? upPen : downPen);
            MoveToEx(c.dc, x + 3, high, nullptr);
            LineTo(c.dc, x + 3, body.top);
            MoveToEx(c.dc, x + 3, body.bottom, nullptr);
            LineTo(c.dc, x + 3, low);
        }
        for (int i = 0; i < 200; ++i) {
            int n = snprintf(label, sizeof label, "%d.%02d 成交", 3000 + i * 7, i % 100);
            TextOutA(c.dc, (i % 10) * 190, (i / 10) * 52, label, n);
        }
        benchmark::DoNotOptimize(GetPixel(c.dc, 10, 10));
    }
    // The font and the last pen are still selected here and have to leave the DC before they are
    // deleted. The brushes were only passed to FillRect.
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(up), static_cast<HGDIOBJ>(down), static_cast<HGDIOBJ>(back),
                      static_cast<HGDIOBJ>(upPen), static_cast<HGDIOBJ>(downPen), static_cast<HGDIOBJ>(font)})
        DeleteObject(o);
}
BENCHMARK(BM_CandleChart)->Unit(benchmark::kMillisecond);

void BM_SetPixel100k(benchmark::State& state) {
    Canvas c;
    for (auto _ : state) {
        // Rows lie 7 apart and end at 364, below kHeight: i = 2000 lands on (80, 7) with red 208.
        for (int i = 0; i < 100000; ++i) SetPixel(c.dc, i % kWidth, (i / kWidth) * 7 % kHeight, RGB(i & 255, 0, 0));
    }
    benchmark::DoNotOptimize(GetPixel(c.dc, 0, 0));
}
BENCHMARK(BM_SetPixel100k)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts need the application object.
VX_BENCHMARK_APPLICATION_MAIN()
