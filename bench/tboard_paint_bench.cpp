// The option T-board's repaints on a priced 40-strike series with both sides at 11 columns: a quote of the
// underlying whose last price changed repaints the whole view, the two side grids, the strikes and the header band
// (goal: under 2 ms); a quote of one visible option repaints its row (goal: under 200 us). Each pass is the view's
// update and the paint of what it invalidated.
#include <benchmark/benchmark.h>

#include "bench/application_main.h"
#include "bench/tboard_screen.h"
#include "marketdata/quote_record.h"

namespace {

using tboardbench::kStrikes;
using tboardbench::TBoardOnScreen;

// The underlying at 3000, every option priced and traded, so each cell has a figure to draw.
void PriceSeries() {
    const NAMEITEM* underlying = FindInstrument("m1707", 1);
    if (!underlying) return;
    TMarketData* market = GetMarket(STKPTR(underlying).market);
    auto price = [&](const char* code, int32_t last) {
        const NAMEITEM* item = FindInstrument(code, 1);
        if (!item) return;
        QuoteRecord& q = market->quotes[STKPTR(item).index];
        q.last = q.high = q.low = q.open = last;
        q.prevClose = q.prevSettlement = last - 1500;
        q.totalVolume = 1200;
        q.openInterest = 3400;
        q.currentVolume = 6;
        q.bid[0] = {last - 500, 10};
        q.ask[0] = {last + 500, 12};
    };
    price("m1707", 3000000);
    for (int k = 0; k < kStrikes; ++k)
        for (char side : {'C', 'P'}) {
            char code[32];
            snprintf(code, sizeof code, "m1707-%c-%d", side, 2000 + 50 * k);
            price(code, 20000 + 1500 * k);
        }
}

// Paints what is invalid in the three grids and the view (the header band).
void Paint(TReportTStl* view) {
    for (TMsgDrawGrid* grid : {view->DrawGrid1, view->DrawGrid2, view->DrawMidGrid1}) UpdateWindow(grid->GetHandle());
    UpdateWindow(view->GetHandle());
}

bool EveryStrikeShows(benchmark::State& state, TReportTStl* view) {
    if (!view) {
        state.SkipWithError("the T-board was not made");
        return false;
    }
    const int rows = int(view->Chain.RowOrder.size());
    if (rows != kStrikes || view->DrawGrid1->TopRow + view->DrawGrid1->VisibleRowCount - 1 < rows) {
        state.SkipWithError("not every one of the 40 strikes is on screen");
        return false;
    }
    return true;
}

void BM_TBoardUnderlyingQuoteRepaint(benchmark::State& state) {
    TBoardOnScreen screen;
    TReportTStl* view = screen.view;
    if (!EveryStrikeShows(state, view)) return;
    PriceSeries();
    const STKPTR underlying(FindInstrument("m1707", 1));
    Paint(view);
    for (auto _ : state) {
        view->ViewCommand(ViewCommand::QuoteChanged, underlying, 0, 0x01);
        Paint(view);
    }
    state.counters["strikes"] = double(view->Chain.RowOrder.size());
    state.counters["columns"] = view->DrawGrid1->GetColCount();
}
BENCHMARK(BM_TBoardUnderlyingQuoteRepaint)->Unit(benchmark::kMicrosecond);

// An option of a middle strike: its flash recorded, its row invalidated and painted.
void BM_TBoardOptionQuoteRepaint(benchmark::State& state) {
    TBoardOnScreen screen;
    TReportTStl* view = screen.view;
    if (!EveryStrikeShows(state, view)) return;
    PriceSeries();
    const STKPTR option(FindInstrument("m1707-C-3000", 1));
    Paint(view);
    int32_t mask = 1;
    for (auto _ : state) {
        view->ViewCommand(ViewCommand::QuoteChanged, option, 0, mask);
        Paint(view);
        mask = mask == 1 ? 2 : 1;
    }
    state.counters["columns"] = view->DrawGrid1->GetColCount();
}
BENCHMARK(BM_TBoardOptionQuoteRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
