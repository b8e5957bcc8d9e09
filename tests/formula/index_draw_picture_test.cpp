// A fixed 120-bar chart drawn as candlesticks with moving averages, a volume pane and a MACD pane, held against a
// stored reference picture; the mark texts are masked, their glyphs being the installed fonts'.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/index_range.h"
#include "tests/shared/png_grab.h"
#include "tests/formula/draw_fixture.h"

using namespace drawtest;

namespace {

// The panes take 217, 100 and 100 rows, so the last three rows of the picture lie in no pane but
// are still compared.
constexpr int kWidth = 480, kHeight = 420;
const RECT kMain{0, 0, kWidth, 217}, kVolume{0, 217, kWidth, 317}, kMacd{0, 317, kWidth, 417};

// A linear congruential generator makes the series the same on every run; its unsigned product
// wraps at 32 bits by definition. Each next() call moves the seed, so adding, dropping or
// reordering calls changes all later bars and the stored picture no longer fits.
std::vector<BarRecord> FixedSeries() {
    std::vector<Ohlc> rows;
    uint32_t seed = 20240611;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
    };
    double close = 3500;
    for (int i = 0; i < 120; ++i) {
        // next() lies in 0 to 1: the open is within 5 of the previous close, and the close moves
        // by -14.4 to +15.6, a slight upward drift.
        const double open = close + (next() - 0.5) * 10;
        close = open + (next() - 0.48) * 30;
        const double high = std::max(open, close) + next() * 12, low = std::min(open, close) - next() * 12;
        rows.push_back({open, high, low, close, 1000 + next() * 4000});
    }
    return MakeOhlcBars(rows);
}

struct Pane {
    const char* formula;
    RECT rect;
};

const Pane kPanes[] = {
    {"KL:C,KSTICK;MA5:MA(C,5);MA10:MA(C,10);MA20:MA(C,20);MA60:MA(C,60);", kMain},
    {"VOLUME:VOL,VOLSTICK;MA5:MA(VOL,5);MA10:MA(VOL,10);", kVolume},
    {"DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);MACD:2*(DIF-DEA),COLORSTICK;", kMacd},
};

}  // namespace

TEST(IndexDrawPicture, CandlesWithAveragesVolumeAndMacdMatchTheReference) {
    Chart chart(kWidth, kHeight, kMain);
    chart.width = 3;
    chart.gap = 1;
    chart.SetBars(FixedSeries());
    std::vector<RECT> masks;
    for (const Pane& p : kPanes) {
        chart.pane = p.rect;
        CVxIndex index;
        ASSERT_TRUE(chart.Compile(index, p.formula));
        // Each pane overwrites chart.min and chart.max, so the range must be set before Draw, and
        // the mark rows below must be computed before the next pane replaces it.
        ASSERT_TRUE(CalcIndexRange(&index, p.rect, 0, 120, chart.times.data(), 120, chart.bars.data(), 120, &chart.min,
                                   &chart.max, 0, 1));
        chart.Draw(index);
        if (p.rect.top != kMain.top) continue;
        // The high and low mark texts: beyond the arrows on either side of their bars.
        int high = 0, low = 0;
        // The strict comparisons keep the leftmost bar on a tie.
        for (int i = 1; i < 120; ++i) {
            if (chart.bars[i].high > chart.bars[high].high) high = i;
            if (chart.bars[i].low < chart.bars[low].low) low = i;
        }
        for (int bar : {high, low}) {
            const int mid = (chart.Left(bar) + chart.Right(bar)) / 2;
            const int y = chart.Y((bar == high ? chart.bars[bar].high : chart.bars[bar].low) / 1000.0);
            // Both sides are masked because a mark can flip to the right. The 24 columns round the
            // bar's middle stay compared, arrows included.
            masks.push_back(RECT{mid - 140, y - 12, mid - 12, y + 12});
            masks.push_back(RECT{mid + 12, y - 12, mid + 140, y + 12});
        }
    }
    const std::vector<COLORREF> pixels = chart.Pixels();
    // Saved before the reference is read, so the drawn picture exists even if an assertion below
    // ends the test.
    packgrab::SavePng("formula_k_ma_vol_macd", pixels, kWidth, kHeight);

    const std::string reference = std::string(VX_SOURCE_DIR) + "/tests/formula/reference/k_ma_vol_macd.png";
    std::vector<COLORREF> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(packgrab::ReadPng(reference, &expected, &w, &h)) << reference;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    int differences = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool masked = false;
            for (const RECT& m : masks) masked |= x >= m.left && x < m.right && y >= m.top && y < m.bottom;
            const size_t at = static_cast<size_t>(y) * kWidth + x;
            // Masked pixels are not counted. The first five differences are reported singly, the
            // rest only in the total.
            if (!masked && pixels[at] != expected[at] && ++differences <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs from the reference";
        }
    EXPECT_EQ(differences, 0);
}
