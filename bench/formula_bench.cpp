// The formula engine over 140,000 day bars: MACD written in the formula language, and the windowed built-ins at
// N = 5, 20 and 500, each a full evaluation through the compiler's output and the indicator evaluator, next to a
// plain C loop doing the same arithmetic over the same doubles (no technical-analysis C library is packaged for the
// target system, so the loop is the reference): running sums for the averages and the spread, a queue of
// candidates for the extremes, a walk of the window for the mean absolute deviation; and the floor every formula
// over CLOSE pays, the closes converted out of the bar records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "formula/eval_state.h"
#include "formula/formula_compiler.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "marketdata/data_records.h"
#include "marketdata/stkptr.h"

namespace {

constexpr uint32_t kBars = 140000;

std::vector<BarRecord> MakeBars() {
    std::vector<BarRecord> bars(kBars);
    uint32_t seed = 7;
    int32_t price = 50000;
    for (BarRecord& b : bars) {
        seed = seed * 1103515245u + 12345u;
        price += static_cast<int32_t>((seed >> 16) % 41) - 20;
        if (price < 1000) price = 1000;
        b = BarRecord{};
        b.close = price;
        b.open = price - 5;
        b.high = price + 10;
        b.low = price - 10;
        b.volume = 100;
    }
    return bars;
}

const std::vector<BarRecord>& Bars() {
    static const std::vector<BarRecord> bars = MakeBars();
    return bars;
}

NAMEITEM Contract() {
    NAMEITEM item;
    std::memset(&item, 0, sizeof item);
    std::strcpy(item.code, "CU2501");
    item.divisor = 1000;
    return item;
}

void FormulaEvaluation(benchmark::State& state, const char* formula) {
    CVxIndex index;
    if (!CompileFormulaText(&index, formula, true)) {
        state.SkipWithError("the formula did not compile");
        return;
    }
    std::vector<BarRecord> bars = Bars();
    NAMEITEM contract = Contract();
    for (auto _ : state) {
        CalcIndex(&index, nullptr, contract.code, 7, 1, &contract, bars.data(), kBars, false, false);
        benchmark::DoNotOptimize(index.GetVariable(0)->GetValue(kBars - 1));
    }
    state.counters["bars"] = kBars;
}

void BM_FormulaMacd(benchmark::State& state) {
    FormulaEvaluation(state, "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;");
}
BENCHMARK(BM_FormulaMacd)->Unit(benchmark::kMillisecond);

// One windowed built-in over the closes, N from the benchmark's argument: the whole evaluation of X:F(CLOSE,N);
// as a chart runs it, which reads the closes out of the bar records and divides them by the divisor before the
// window's own arithmetic. The plain loops below start from closes converted once, so they are spared that part
// (BM_PlainCloses times it alone).
void BM_FormulaWindow(benchmark::State& state, const char* function) {
    const std::string formula = std::string("X:") + function + "(CLOSE," + std::to_string(state.range(0)) + ");";
    FormulaEvaluation(state, formula.c_str());
}
#define VX_WINDOW_BENCHMARK(name) \
    BENCHMARK_CAPTURE(BM_FormulaWindow, name, #name)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond)
VX_WINDOW_BENCHMARK(MA);
VX_WINDOW_BENCHMARK(SUM);
VX_WINDOW_BENCHMARK(COUNT);
VX_WINDOW_BENCHMARK(WMA);
VX_WINDOW_BENCHMARK(HHV);
VX_WINDOW_BENCHMARK(LLV);
VX_WINDOW_BENCHMARK(STD);
VX_WINDOW_BENCHMARK(VAR);
VX_WINDOW_BENCHMARK(DEVSQ);
// AVEDEV also over windows either side of the length from which it keeps its values in order instead of walking.
VX_WINDOW_BENCHMARK(AVEDEV)->Arg(2048)->Arg(8192);

// The floor of every formula over CLOSE: the line of the closes alone, against BM_PlainCloses.
void BM_FormulaCloses(benchmark::State& state) {
    FormulaEvaluation(state, "X:CLOSE;");
}
BENCHMARK(BM_FormulaCloses)->Unit(benchmark::kMillisecond);

// The moving averages of the standard MA indicator: four windows over the one column of closes, read once for
// them all, against four plain loops over closes converted beforehand (BM_PlainFourMas).
void BM_FormulaFourMas(benchmark::State& state) {
    FormulaEvaluation(state, "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);");
}
BENCHMARK(BM_FormulaFourMas)->Unit(benchmark::kMillisecond);

// The same built-ins where a line goes bar by bar (a condition around them keeps it from whole series), up to a
// window longer than the rings the steps keep their values in.
void BM_FormulaWindowBarByBar(benchmark::State& state, const char* function) {
    const std::string formula =
        std::string("X:IF(C>0,") + function + "(CLOSE," + std::to_string(state.range(0)) + "),0);";
    FormulaEvaluation(state, formula.c_str());
}
#define VX_STEPPED_BENCHMARK(name)                           \
    BENCHMARK_CAPTURE(BM_FormulaWindowBarByBar, name, #name) \
        ->Arg(5)                                             \
        ->Arg(20)                                            \
        ->Arg(500)                                           \
        ->Arg(10000)                                         \
        ->Unit(benchmark::kMillisecond)
VX_STEPPED_BENCHMARK(MA);
VX_STEPPED_BENCHMARK(HHV);
VX_STEPPED_BENCHMARK(WMA);
VX_STEPPED_BENCHMARK(STD);

// The parabolic stops, which go bar by bar: the extremes of their look-back and extreme-point windows at every bar.
void BM_FormulaParabola(benchmark::State& state, const char* function) {
    const std::string formula = std::string("X:") + function + "(" + std::to_string(state.range(0)) + ",2,20);";
    FormulaEvaluation(state, formula.c_str());
}
BENCHMARK_CAPTURE(BM_FormulaParabola, SAR, "SAR")->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormulaParabola, SAR_VEXA, "SAR_VEXA")->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// The crossings, which go bar by bar: a step reads its current bar and the bar that decides, whatever the length.
void BM_FormulaLongCross(benchmark::State& state) {
    const std::string formula = "X:LONGCROSS(CLOSE,REF(CLOSE,1)," + std::to_string(state.range(0)) + ");";
    FormulaEvaluation(state, formula.c_str());
}
BENCHMARK(BM_FormulaLongCross)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// The same arithmetic as the formula: the recursive averages from bar 0 with the language's weights.
void BM_PlainMacd(benchmark::State& state) {
    const std::vector<BarRecord>& bars = Bars();
    std::vector<double> dif(kBars), dea(kBars), macd(kBars);
    for (auto _ : state) {
        double fast = bars[0].close / 1000.0;
        double slow = fast;
        dif[0] = 0;
        dea[0] = 0;
        for (uint32_t i = 1; i < kBars; ++i) {
            const double close = bars[i].close / 1000.0;
            fast = (2 * close + 11 * fast) / 13;
            slow = (2 * close + 25 * slow) / 27;
            dif[i] = fast - slow;
            dea[i] = (2 * dif[i] + 8 * dea[i - 1]) / 10;
        }
        for (uint32_t i = 0; i < kBars; ++i) macd[i] = (dif[i] - dea[i]) * 2;
        benchmark::DoNotOptimize(macd.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainMacd)->Unit(benchmark::kMillisecond);

// The closes as the formula reads them, converted once.
const std::vector<double>& Closes() {
    static const std::vector<double> closes = [] {
        std::vector<double> c(kBars);
        for (uint32_t i = 0; i < kBars; ++i) c[i] = Bars()[i].close / 1000.0;
        return c;
    }();
    return closes;
}

void BM_PlainMa(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            sum += x[i];
            if (i >= n) sum -= x[i - n];
            out[i] = sum / (i < n ? i + 1 : n);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainMa)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_PlainFourMas(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    std::vector<double> out(4 * size_t(kBars));
    for (auto _ : state) {
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t n = k == 0 ? 5 : k == 1 ? 10 : k == 2 ? 20 : 60;
            double* line = out.data() + size_t(k) * kBars;
            double sum = 0;
            for (uint32_t i = 0; i < kBars; ++i) {
                sum += x[i];
                if (i >= n) sum -= x[i - n];
                line[i] = sum / (i < n ? i + 1 : n);
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainFourMas)->Unit(benchmark::kMillisecond);

// What every formula over CLOSE pays before its own arithmetic: the closes read out of the bar records (48 bytes
// each, so 6.7 MB for 140,000 bars, beyond the second-level cache) and divided by the contract's divisor.
void BM_PlainCloses(benchmark::State& state) {
    const std::vector<BarRecord>& bars = Bars();
    std::vector<double> out(kBars);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kBars; ++i) out[i] = bars[i].close / 1000.0;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainCloses)->Unit(benchmark::kMillisecond);

void BM_PlainSum(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            sum += x[i];
            if (i >= n) sum -= x[i - n];
            out[i] = sum;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainSum)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// COUNT(CLOSE, N): the closes that are not zero.
void BM_PlainCount(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    for (auto _ : state) {
        uint32_t count = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            count += x[i] != 0;
            if (i >= n) count -= x[i - n] != 0;
            out[i] = count;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainCount)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// The weighted average with weights 1 … k: a full window's weights all drop by one as it moves.
void BM_PlainWma(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    for (auto _ : state) {
        double plain = 0, weighted = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            const double k = i < n ? i + 1 : n;
            if (i >= n) {
                weighted -= plain;
                plain -= x[i - n];
            }
            plain += x[i];
            weighted += k * x[i];
            out[i] = weighted / (k * (k + 1) / 2);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainWma)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// The mean absolute deviation about each window's mean, the mean from a running sum and the deviations walked:
// the mean moves with every bar, so no running sum gives them.
void BM_PlainAvedev(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            sum += x[i];
            if (i >= n) sum -= x[i - n];
            const uint32_t first = i < n ? 0 : i - n + 1;
            const double mean = sum / (i - first + 1);
            double deviations = 0;
            for (uint32_t u = first; u <= i; ++u) deviations += std::fabs(x[u] - mean);
            out[i] = deviations / (i - first + 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainAvedev)->Arg(5)->Arg(20)->Arg(500)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

template <bool high>
void PlainExtreme(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    std::vector<uint32_t> queue(kBars);
    for (auto _ : state) {
        size_t front = 0, back = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            while (back > front && (high ? x[i] > x[queue[back - 1]] : x[i] < x[queue[back - 1]])) --back;
            queue[back++] = i;
            if (queue[front] + n <= i) ++front;
            out[i] = x[queue[front]];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
void BM_PlainHhv(benchmark::State& state) {
    PlainExtreme<true>(state);
}
BENCHMARK(BM_PlainHhv)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);
void BM_PlainLlv(benchmark::State& state) {
    PlainExtreme<false>(state);
}
BENCHMARK(BM_PlainLlv)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// The sample standard deviation from running sums of the values and their squares.
void BM_PlainStd(benchmark::State& state) {
    const std::vector<double>& x = Closes();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> out(kBars);
    for (auto _ : state) {
        double sum = 0, squares = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            sum += x[i];
            squares += x[i] * x[i];
            if (i >= n) {
                sum -= x[i - n];
                squares -= x[i - n] * x[i - n];
            }
            const double k = i < n ? i + 1 : n;
            out[i] = k < 2 ? 0 : std::sqrt(std::fmax(0, (k * squares - sum * sum) / (k * (k - 1))));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainStd)->Arg(5)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
