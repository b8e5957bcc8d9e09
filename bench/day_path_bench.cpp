// The simulator's history of a contract: each date's bar walks that date's day path second by second, so a 500-day
// request the first time walks 500 whole days; stepping the path as the minute bars do, and the whole day at once.
#include <benchmark/benchmark.h>

#include "tools/marketgen/day_path.h"
#include "tools/marketgen/synthetic_market.h"

namespace {

// What a day bar is made of: the path's every step (its high, low and close) and the day's minute volumes.
void BM_DayBarsOf500Dates(benchmark::State& state) {
    const marketgen::SyntheticMarket market(20260105, 20261216);
    const marketgen::MarketDef* copper = market.FindMarket(2100);
    const marketgen::InstrumentDef* contract = market.FindInstrument(2100, "cu2701");
    if (!copper || !contract) {
        state.SkipWithError("no cu2701");
        return;
    }
    const marketgen::VarietyDef& variety = copper->varieties[contract->variety];
    const int steps = marketgen::TradingSecondsADay(variety);
    for (auto _ : state) {
        int date = 20261216;
        int64_t sum = 0;
        for (int d = 0; d < 500; ++d, date = marketgen::PreviousTradingDay(date)) {
            marketgen::DayPath path(variety, *contract, date);
            for (int step = 1; step <= steps; ++step) sum += path.At(step);
            const marketgen::DayVolumes volumes(2100, variety, *contract, date);
            sum += int64_t(volumes.Before(steps)) + path.High() + path.Low();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DayBarsOf500Dates)->Unit(benchmark::kMillisecond);

// The same days as the served day bars make them: each date's path walked once.
void BM_WholeDaysOf500Dates(benchmark::State& state) {
    const marketgen::SyntheticMarket market(20260105, 20261216);
    const marketgen::MarketDef* copper = market.FindMarket(2100);
    const marketgen::InstrumentDef* contract = market.FindInstrument(2100, "cu2701");
    if (!copper || !contract) {
        state.SkipWithError("no cu2701");
        return;
    }
    const marketgen::VarietyDef& variety = copper->varieties[contract->variety];
    const int steps = marketgen::TradingSecondsADay(variety);
    for (auto _ : state) {
        int date = 20261216;
        int64_t sum = 0;
        for (int d = 0; d < 500; ++d, date = marketgen::PreviousTradingDay(date)) {
            const marketgen::DayPath::Whole day = marketgen::DayPath::WholeDay(variety, *contract, date);
            const marketgen::DayVolumes volumes(2100, variety, *contract, date);
            sum += int64_t(volumes.Before(steps)) + day.high + day.low + day.close;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WholeDaysOf500Dates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
