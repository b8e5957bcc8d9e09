// Evaluation of the chart's standard indicators (MA, VOL, MACD, KDJ, RSI, BOLL) over 140,000 bars: the whole
// evaluation a chart runs when it installs them, beside the one-bar update it runs on every quote.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "formula/formula_compiler.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "tests/shared/index_fixture.h"

namespace {

constexpr size_t kBars = 140000;

struct StandardCharts {
    NAMEITEM contract = vxtest::MakeContract();
    std::vector<BarRecord> bars = vxtest::MarketBars(kBars);
    std::vector<std::unique_ptr<CVxIndex>> indicators;

    StandardCharts() {
        for (const vxtest::StandardIndicator& s : vxtest::kStandardSet) {
            auto index = std::make_unique<CVxIndex>();
            std::strcpy(index->name, s.name);
            if (CompileFormulaText(index.get(), s.formula, true)) indicators.push_back(std::move(index));
        }
    }
    void Calc(bool incremental) {
        for (auto& index : indicators)
            CalcIndex(index.get(), nullptr, contract.code, 6, 1, &contract, bars.data(),
                      static_cast<uint32_t>(bars.size()), false, incremental);
    }
};

void BM_StandardSetWholeEvaluation(benchmark::State& state) {
    StandardCharts charts;
    if (charts.indicators.size() != std::size(vxtest::kStandardSet)) {
        state.SkipWithError("a standard indicator did not compile");
        return;
    }
    for (auto _ : state) charts.Calc(false);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBars));
}
BENCHMARK(BM_StandardSetWholeEvaluation)->Unit(benchmark::kMillisecond);

void BM_StandardSetOneBarUpdate(benchmark::State& state) {
    StandardCharts charts;
    if (charts.indicators.size() != std::size(vxtest::kStandardSet)) {
        state.SkipWithError("a standard indicator did not compile");
        return;
    }
    charts.Calc(false);
    int32_t tick = 1;
    for (auto _ : state) {
        // A live quote moves the last bar's close; the chart recomputes from two bars before the end.
        charts.bars.back().close += tick;
        tick = -tick;
        charts.Calc(true);
    }
}
BENCHMARK(BM_StandardSetOneBarUpdate)->Unit(benchmark::kMicrosecond);

// The same update for one indicator of the set at a time (its place in the set is the argument).
void BM_OneIndicatorOneBarUpdate(benchmark::State& state) {
    StandardCharts charts;
    const size_t which = static_cast<size_t>(state.range(0));
    if (which >= charts.indicators.size()) {
        state.SkipWithError("no such indicator");
        return;
    }
    state.SetLabel(charts.indicators[which]->name);
    CVxIndex* index = charts.indicators[which].get();
    const uint32_t count = static_cast<uint32_t>(charts.bars.size());
    CalcIndex(index, nullptr, charts.contract.code, 6, 1, &charts.contract, charts.bars.data(), count, false, false);
    int32_t tick = 1;
    for (auto _ : state) {
        charts.bars.back().close += tick;
        tick = -tick;
        CalcIndex(index, nullptr, charts.contract.code, 6, 1, &charts.contract, charts.bars.data(), count, false, true);
    }
}
BENCHMARK(BM_OneIndicatorOneBarUpdate)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
