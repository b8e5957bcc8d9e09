// The formula engine over 140,000 day bars: MACD written in the formula language and MA(CLOSE,20), each a full
// evaluation through the compiler's output and the indicator evaluator, next to a plain C loop doing the same
// arithmetic (no technical-analysis C library is packaged for the target system, so the loop is the reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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

void BM_FormulaMa20(benchmark::State& state) {
    FormulaEvaluation(state, "MA1:MA(CLOSE,20);");
}
BENCHMARK(BM_FormulaMa20)->Unit(benchmark::kMillisecond);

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

void BM_PlainMa20(benchmark::State& state) {
    const std::vector<BarRecord>& bars = Bars();
    std::vector<double> ma(kBars);
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t i = 0; i < kBars; ++i) {
            sum += bars[i].close / 1000.0;
            if (i >= 20) sum -= bars[i - 20].close / 1000.0;
            ma[i] = sum / (i < 20 ? i + 1 : 20);
        }
        benchmark::DoNotOptimize(ma.data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = kBars;
}
BENCHMARK(BM_PlainMa20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
