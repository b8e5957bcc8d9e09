// The candlestick chart under a moving pointer with the crosshair on: 2,000 bars, three panes and twenty drawn
// lines; each move redraws the axis tags, the XOR crosshair lines, the legends of the bar under the pointer and the
// information box, and renders nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/application_main.h"
#include "bench/tech_chart_page.h"
#include "charts/line_object.h"
#include "charts/tech_form.h"

namespace {

// Twenty lines of several kinds across the three panes, each over bars of its own.
void PlaceLines(TTechForm* chart) {
    const unsigned kinds[] = {LTK_DDLINE, LTK_DOT_DOT, LTK_HORIZONTAL, LTK_VERTICAL, LTK_GOLDLINE, LTK_RECTANGLE};
    for (int i = 0; i < 20; ++i) {
        TLine* line = CreateLineObject(kinds[i % 6]);
        const int pane = i % 3;
        const double low = chart->paneRanges[pane][0], high = chart->paneRanges[pane][1];
        for (uint16_t k = 0; k < line->anchorCount; ++k) {
            line->anchors[k].time = chart->timeAxis[100 + 90 * i + 40 * k];
            line->anchors[k].price = static_cast<float>(low + (high - low) * (0.2 + 0.03 * i + 0.1 * k));
            line->anchors[k].flag = 1;
        }
        line->context.paneIndex = pane;
        line->state = LINE_PLACED;
        chart->lines[chart->lineCount++] = line;
    }
    chart->UpdateLineContexts();
    chart->Invalidate(ChartDirty::Picture);
    chart->RenderNow();
}

// The pointer steps a bar at a time across pane 0 and back, so every move changes the bar under it.
void IdleMouseMove(benchmark::State& state) {
    bench::TechChartPage page(2000, 1920, 1080);
    TTechForm* chart = page.Open(0, {"VOL", "MACD"});
    const std::string missing = page.Missing();
    if (!missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    chart->SetZoomLevel(6);
    chart->fixedFirstBar = 0;
    // The lines are placed by the value ranges of the picture now shown.
    chart->Invalidate(ChartDirty::Picture);
    chart->RenderNow();
    PlaceLines(chart);
    const BarStrip strip = chart->Strip();
    const uint32_t first = strip.FirstVisible();
    const int count = strip.VisibleCount();
    const int y = (chart->paneRects[0].top + chart->paneRects[0].bottom) / 2;
    // A double click in pane 0 shows the crosshair and the information box.
    chart->OnDoubleClick(0, MAKELPARAM(strip.SlotCentre(first), y));
    const uint32_t renders = chart->renderCount;
    int step = 0;
    for (auto _ : state) {
        const int at =
            step % (2 * count - 2) < count - 1 ? step % (2 * count - 2) : 2 * count - 2 - step % (2 * count - 2);
        ++step;
        const int x = strip.SlotCentre(first + static_cast<uint32_t>(at));
        SendMessageA(chart->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y + (step % 7)));
    }
    state.counters["visible"] = count;
    state.counters["lines"] = chart->lineCount;
    state.counters["renders"] = chart->renderCount - renders;
    state.counters["infoPanel"] = chart->Panel2->GetVisible();
}
BENCHMARK(IdleMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
