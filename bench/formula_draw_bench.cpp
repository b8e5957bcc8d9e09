// Painting of indicators into a chart's 1920x1080 bitmap with 2,000 visible bars: candlesticks with four moving
// averages in a 1920x400 main pane, a volume and a MACD pane, a DRAWTEXT on every bar, and the trade marks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/application_main.h"
#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "core/link_rows.h"
#include "formula/formula_compiler.h"
#include "formula/index_calc.h"
#include "formula/index_draw.h"
#include "formula/index_range.h"
#include "formula/index_record.h"
#include "tests/shared/index_fixture.h"
#include "win32/wingdi.h"

namespace {

// Each benchmark hands one formula and one pane rectangle to Run, which builds a DrawBench,
// prepares the indicator with Add and then times Paint alone. Compiling, calculating and finding
// the value range happen once, outside the clock. The pictures go into an off-screen bitmap, pass
// over pass, with the range Add stored.
constexpr uint32_t kBars = 2000;
constexpr int kWidth = 1920, kHeight = 1080;
const RECT kMain{0, 0, kWidth, 400}, kVolume{0, 400, kWidth, 640}, kMacd{0, 640, kWidth, 880},
    kText{0, 880, kWidth, 1080};

// Owns the memory DC, the bitmap selected into it and the prepared panes. The bars and times stay
// unchanged after construction, so each Paint draws from the same input.
class DrawBench {
  public:
    DrawBench() : bars_(vxtest::MarketBars(kBars)), times_(kBars) {
        // A grey ramp repeating every 16 slots: slot 1 is 0x101010, slot 15 is 0xF0F0F0, slot 17
        // is 0x101010 again.
        for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = 0x101010 * (i % 16);
        ColorScheme.colors[0] = 0;
        for (FontSetting& f : ColorScheme.fonts) {
            std::strcpy(f.face, "Tahoma");
            f.height = 12;
        }
        for (uint32_t i = 0; i < kBars; ++i) times_[i] = bars_[i].time;
        dc_ = CreateCompatibleDC(nullptr);
        dib_.Create(dc_, kWidth, kHeight);
        previous_ = dib_.Select(dc_);
    }
    ~DrawBench() {
        // The DC gets its earlier object back before it is deleted, so the bitmap is no longer
        // selected when dib_ is destroyed after this body.
        dib_.Deselect(previous_);
        DeleteDC(dc_);
    }

    // Compiles and computes the formula; false when it does not compile.
    bool Add(const char* formula, const RECT& pane) {
        auto index = std::make_unique<CVxIndex>();
        if (!CompileFormulaText(index.get(), formula, true)) return false;
        CalcIndex(index.get(), nullptr, contract_.code, 7, 1, &contract_, bars_.data(), kBars, false, false);
        AssignLineColors(index.get(), 3);
        Pane p{std::move(index), pane, 0, 0};
        // The range is taken from the calculated lines, so this follows CalcIndex. An indicator
        // without a range also makes Add return false; p then frees it and panes_ is left as it
        // was.
        if (!CalcIndexRange(p.index.get(), pane, 0, kBars, times_.data(), kBars, bars_.data(), kBars, &p.min, &p.max, 0,
                            1))
            return false;
        panes_.push_back(std::move(p));
        return true;
    }

    // pane is the place in order of successful Add calls and is not checked. A row pointer that is
    // not null must lead to at least four rows, since the count passed is fixed at 4.
    void Paint(size_t pane, const LinkPositionRow* positions = nullptr, const LinkOrderRow* orders = nullptr) {
        Pane& p = panes_[pane];
        DrawIndex(p.index.get(), &dib_, p.rect, 0, kBars, times_.data(), kBars, bars_.data(), kBars, 0.6, 0.35, p.min,
                  p.max, 0, 1, 1, 1, positions, positions ? 4 : 0, orders, orders ? 4 : 0, LastPrice(), 1);
    }

    double LastPrice() const { return bars_.back().close / 1000.0; }

  private:
    struct Pane {
        std::unique_ptr<CVxIndex> index;
        RECT rect;
        double min, max;
    };
    NAMEITEM contract_ = vxtest::MakeContract();
    std::vector<BarRecord> bars_;
    std::vector<uint32_t> times_;
    HDC dc_ = nullptr;
    EDibBitmap dib_;
    HGDIOBJ previous_ = nullptr;
    std::vector<Pane> panes_;
};

void Run(benchmark::State& state, const char* formula, const RECT& pane, bool marks = false) {
    DrawBench bench;
    if (!bench.Add(formula, pane)) {
        state.SkipWithError("the indicator did not compile or has no range");
        return;
    }
    std::vector<LinkPositionRow> positions(4);
    std::vector<LinkOrderRow> orders(4);
    for (int k = 0; k < 4; ++k) {
        positions[k].direction = k % 2 ? '0' : '1';
        positions[k].volume = 1 + k;
        // Back to thousandths, the reverse of LastPrice: at a last price of 50.0, k = 0 gives (50
        // - 10) * 1000 = 40000 and k = 3 gives 55000. The orders below use steps of 7, so the two
        // sets meet only at k = 2, on the last price itself.
        positions[k].averagePrice = static_cast<int32_t>((bench.LastPrice() + 5 * (k - 2)) * 1000);
        positions[k].multiple = 10;
        orders[k].direction = k % 2 ? '0' : '1';
        orders[k].offset = static_cast<uint8_t>("0130"[k]);
        orders[k].volume = 2 + k;
        orders[k].limitPrice = static_cast<int32_t>((bench.LastPrice() + 7 * (k - 2)) * 1000);
    }
    for (auto _ : state) bench.Paint(0, marks ? positions.data() : nullptr, marks ? orders.data() : nullptr);
    // Items are bars, whatever the number of lines in the formula.
    state.SetItemsProcessed(state.iterations() * kBars);
}

void BM_CandlesWithFourAverages(benchmark::State& state) {
    Run(state, "K:C,KSTICK;MA1:MA(C,5);MA2:MA(C,10);MA3:MA(C,20);MA4:MA(C,60);", kMain);
}
BENCHMARK(BM_CandlesWithFourAverages)->Unit(benchmark::kMillisecond);

void BM_FourAveragesAntialiased(benchmark::State& state) {
    // A global switch, put back after Run so the benchmarks that follow draw without it; Run
    // returns normally even when Add fails, so the reset is reached.
    AntiAlias = 1;
    Run(state, "MA1:MA(C,5);MA2:MA(C,10);MA3:MA(C,20);MA4:MA(C,60);", kMain);
    AntiAlias = 0;
}
BENCHMARK(BM_FourAveragesAntialiased)->Unit(benchmark::kMillisecond);

void BM_VolumePane(benchmark::State& state) {
    Run(state, "VOLUME:VOL,VOLSTICK;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);", kVolume);
}
BENCHMARK(BM_VolumePane)->Unit(benchmark::kMillisecond);

void BM_MacdPane(benchmark::State& state) {
    Run(state, "DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;", kMacd);
}
BENCHMARK(BM_MacdPane)->Unit(benchmark::kMillisecond);

void BM_TextOnEveryBar(benchmark::State& state) {
    Run(state, "A:C,LINETHICK0;DRAWTEXT(C>0,C,'B'),ALIGN1,VALIGN2;", kText);
}
BENCHMARK(BM_TextOnEveryBar)->Unit(benchmark::kMillisecond);

void BM_AveragesWithTradeMarks(benchmark::State& state) {
    // The same four averages as the antialiased benchmark, here with AntiAlias at 0 and the
    // position and order rows passed to DrawIndex.
    Run(state, "MA1:MA(C,5);MA2:MA(C,10);MA3:MA(C,20);MA4:MA(C,60);", kMain, true);
}
BENCHMARK(BM_AveragesWithTradeMarks)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
