// The option T-board's quote path: one pushed quote of an option on a 40-strike series, found among the visible rows,
// its flash recorded and its grid row invalidated (goal: under 10 us). The paint itself is left to the message loop
// and not measured.
#include <benchmark/benchmark.h>

#include "bench/application_main.h"
#include "bench/tboard_screen.h"

namespace {

using tboardbench::kStrikes;
using tboardbench::TBoardOnScreen;

// An option of the last visible strike: the update reads every visible row before it finds its own.
void BM_TBoardOptionQuoteUpdate(benchmark::State& state) {
    TBoardOnScreen screen;
    TReportTStl* view = screen.view;
    if (!view) return state.SkipWithError("the T-board was not made");
    const int rows = int(view->Chain.RowOrder.size());
    const int lastVisible = view->DrawGrid1->TopRow + view->DrawGrid1->VisibleRowCount - 1;
    if (rows != kStrikes) return state.SkipWithError("the series does not hold 40 strikes");
    if (lastVisible < rows) return state.SkipWithError("not every strike is on screen");
    const TStlStk* last = view->Chain.GridRow(rows);
    if (!last) return state.SkipWithError("the last strike has no row");
    const bool put = last->PutPresent != 0;
    const BLKSTKPTR side = put ? last->Put : last->Call;
    const STKPTR contract = SideContract(side);
    int32_t mask = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->ViewCommand(ViewCommand::QuoteChanged, contract, 0, mask));
        mask = mask == 1 ? 2 : 1;
    }
    const BLKSTKPTR flashed = put ? view->Chain.GridRow(rows)->Put : view->Chain.GridRow(rows)->Call;
    if (ChangeMaskOf(flashed) == 0) state.SkipWithError("the update recorded no flash");
    bench::RunPending();
    state.counters["strikes"] = rows;
    state.counters["visible rows"] = view->DrawGrid1->GetVisibleRowCount();
}
BENCHMARK(BM_TBoardOptionQuoteUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
