// The candlestick chart's picture at 1920 x 1080: render and composition of 2,000 visible bars with K and MA and
// three indicator panes; opening a chart on 140,000 one-minute bars through its first composition, the file load
// measured beside it; and the time axis merged from 15,000 bars and eight overlays of 15,000 disjoint times.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/application_main.h"
#include "bench/tech_chart_page.h"
#include "charts/tech_form.h"
#include "marketdata/data_agent.h"

namespace {

// Skips the benchmark with what the chart lacks; true when it is complete.
bool Complete(benchmark::State& state, const bench::TechChartPage& page) {
    const std::string missing = page.Missing();
    if (!missing.empty()) state.SkipWithError(missing.c_str());
    return missing.empty();
}

// 2,000 bars fill the plot at zoom level 6; the side panel is put away so the bars have the whole width.
void RenderAndCompose(benchmark::State& state) {
    bench::TechChartPage page(2000, 1920, 1080);
    TTechForm* chart = page.Open(0, {"VOL", "MACD", "KDJ"});
    if (!Complete(state, page)) return;
    if (chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
    chart->FormResize(chart);
    chart->SetZoomLevel(6);
    chart->fixedFirstBar = 0;
    if (chart->GetVisibleBarCount() != 2000) {
        state.SkipWithError(("visible bars: " + std::to_string(chart->GetVisibleBarCount())).c_str());
        return;
    }
    for (auto _ : state) {
        chart->RenderChart();
        chart->RedrawChart(true);
    }
    state.counters["visible"] = chart->GetVisibleBarCount();
}
BENCHMARK(RenderAndCompose)->Unit(benchmark::kMillisecond);

// The chart's first show on 140,000 bars of a contract no chart has held yet, in a cell whose chart of another
// contract has just gone (the first such chart of the process opened before timing).
void OpenLargeChart(benchmark::State& state) {
    bench::TechChartPage page(140000, 1920, 1080);
    page.Open(bench::TechChartPage::kContracts - 1, {"VOL", "MACD"});
    if (!Complete(state, page)) return;
    int contract = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.Close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(page.Open(contract++, {"VOL", "MACD"}));
        state.PauseTiming();
        const bool complete = Complete(state, page);
        state.ResumeTiming();
        if (!complete) break;
    }
}
BENCHMARK(OpenLargeChart)->Unit(benchmark::kMillisecond)->Iterations(bench::TechChartPage::kContracts - 1);

// What the file load alone takes: the one-minute file read into a bar agent's records.
void LoadLargeFile(benchmark::State& state) {
    bench::TechChartPage page(140000, 1920, 1080);
    TTechForm* chart = page.Open(0, {"VOL", "MACD"});
    if (!Complete(state, page)) return;
    for (auto _ : state) {
        DataAgentReload(chart->barAgent);
        bench::RunPending();
    }
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    state.counters["records"] = agent ? agent->count : 0;
}
BENCHMARK(LoadLargeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The axis of 15,000 bars merged with eight overlays of 15,000 times each, none shared.
void MergeOverlayAxis(benchmark::State& state) {
    bench::TechChartPage page(15000, 1920, 1080);
    TTechForm* chart = page.Open(0, {"VOL"});
    if (!Complete(state, page)) return;
    for (int i = 1; i <= 8; ++i) chart->AddOverlay(STKPTR(0, 0, static_cast<uint16_t>(i)), false, i == 8);
    bench::RunPending();
    if (chart->axisCount != 9u * 15000u) {
        state.SkipWithError(("axis: " + std::to_string(chart->axisCount)).c_str());
        return;
    }
    for (auto _ : state) chart->MergeTimeAxis();
    state.counters["axis"] = chart->axisCount;
}
BENCHMARK(MergeOverlayAxis)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
