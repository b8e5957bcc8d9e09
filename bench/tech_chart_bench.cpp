// The candlestick chart kept live: the newest one-minute bar changed (WM_DATA_AGENT 0) on a chart of 15,000 and of
// 140,000 bars with K and MA, VOL and MACD (bar copy, time axis, pane 0) and the one-second deferred pass that
// follows it, rendering excluded, beside bursts of whole messages with the picture that follows them; and the forward
// ex-rights adjustment of 15,000 bars by 40 events.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/tech_chart_page.h"
#include "charts/tech_exrights.h"
#include "charts/tech_form.h"
#include "core/window_messages.h"
#include "marketdata/data_agent.h"

namespace {

// A one-minute chart of 1600 x 900 with K and MA, VOL and MACD over n bars; skips the benchmark with what the
// chart lacks.
TTechForm* LiveChart(benchmark::State& state, bench::TechChartPage& page) {
    TTechForm* chart = page.Open(0, {"VOL", "MACD"});
    const std::string missing = page.Missing();
    if (missing.empty()) return chart;
    state.SkipWithError(missing.c_str());
    return nullptr;
}

// The newest bar moves with each deal and the chart is told through tell.
void MoveLastBar(benchmark::State& state, void (*tell)(TTechForm*)) {
    bench::TechChartPage page(static_cast<int>(state.range(0)), 1600, 900);
    TTechForm* chart = LiveChart(state, page);
    if (!chart) return;
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    auto* bars = static_cast<BarRecord*>(agent->records);
    int step = 0;
    for (auto _ : state) {
        bars[agent->count - 1].close += (++step % 2) ? 20 : -20;
        tell(chart);
    }
    benchmark::DoNotOptimize(chart->panes[0]->computedCount);
    benchmark::DoNotOptimize(chart->renderCount);
}

// The agent tells the chart with code 0. The data path the message runs (bar copy, time axis, pane 0), without the
// render and composition that follow it.
void LiveBar(benchmark::State& state) {
    MoveLastBar(state, [](TTechForm* chart) { chart->TakeBars(chart->barAgent, true); });
}
BENCHMARK(LiveBar)->Arg(140000)->Arg(15000)->Unit(benchmark::kMicrosecond);

// A burst of deal messages as the window takes them in one turn of the message queue (a packet of the feed, or a
// backlog), then the queue turns: the data path of each, the render and composition of the picture. A burst of one
// is the whole single message.
void LiveBurst(benchmark::State& state) {
    bench::TechChartPage page(15000, 1600, 900);
    TTechForm* chart = LiveChart(state, page);
    if (!chart) return;
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    auto* bars = static_cast<BarRecord*>(agent->records);
    int step = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            bars[agent->count - 1].close += (++step % 2) ? 20 : -20;
            SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
        }
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    benchmark::DoNotOptimize(chart->renderCount);
    // The share of the renders that redrew the newest bar alone.
    state.counters["newest_bar_share"] =
        chart->renderCount ? static_cast<double>(chart->lastBarRenders) / chart->renderCount : 0.0;
}
BENCHMARK(LiveBurst)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// The one-second pass after a live bar: the chain behind pane 0 and the sub panes, incrementally, without the
// render it asks for. Both columns are the pass alone: the live bar's change and the bars taken in are paused out.
void DeferredPass(benchmark::State& state) {
    bench::TechChartPage page(static_cast<int>(state.range(0)), 1600, 900);
    TTechForm* chart = LiveChart(state, page);
    if (!chart) return;
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    auto* bars = static_cast<BarRecord*>(agent->records);
    // The time is the steady clock read either side of the pass, which leaves out the pause's own clock reads.
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bars[agent->count - 1].close += (++step % 2) ? 20 : -20;
        chart->TakeBars(chart->barAgent, true);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(chart->DeferredCalc());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(chart->panes[2]->computedCount);
}
BENCHMARK(DeferredPass)->Arg(140000)->Arg(15000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every event after every bar: the worst case of the forward adjustment.
void ForwardAdjustment(benchmark::State& state) {
    std::string file = bench::MinuteBars(15000);
    std::vector<BarRecord> series(15000);
    memcpy(series.data(), file.data(), file.size());
    std::vector<WeightRecord> events(40);
    PackedDateTime day = PackedDateTime::Make(2021, 1, 4);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i] = WeightRecord{};
        events[i].date = day.Value();
        events[i].bonus = 1000 + static_cast<uint32_t>(i);
        events[i].dividend = 50;
        for (int d = 0; d < 30; ++d) NextDay(day);
    }
    std::vector<BarRecord> bars(series.size());
    for (auto _ : state) {
        state.PauseTiming();
        bars = series;
        state.ResumeTiming();
        ApplyForwardAdjustment(bars.data(), static_cast<uint32_t>(bars.size()), events.data(),
                               static_cast<uint32_t>(events.size()));
        benchmark::DoNotOptimize(bars.data());
    }
}
BENCHMARK(ForwardAdjustment)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
