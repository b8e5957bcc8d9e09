// A page of nine cells (three columns of three) in a 1600 x 900 host: laying every cell out again, as a resize or
// the end of a splitter drag does, and painting the page with its borders and every cell's hint and command box.
#include <benchmark/benchmark.h>

#include "bench/application_main.h"
#include "bench/view_page.h"
#include "views/mv_child.h"
#include "views/mv_main.h"

namespace {

struct NineCellPage {
    NineCellPage() : host(1600, 900), page(host.page) {
        VIEW_ATTR_15 blank;
        blank.kind = ViewKind::Blank;
        TMultiViewChild* left = page->Cells->GetAt(0);
        TMultiViewChild* right = page->SplitCell(left->node, blank, 2.0f / 3.0f, 2);
        page->SplitCell(right->node, blank, 0.5f, 2);
        for (int column = 0; column < 3; ++column) {
            TMultiViewChild* cell = page->Cells->GetAt(column);
            TMultiViewChild* lower = page->SplitCell(cell->node, blank, 2.0f / 3.0f, 1);
            page->SplitCell(lower->node, blank, 0.5f, 1);
        }
        page->LayoutAll();
        bench::RunPending();
    }
    ~NineCellPage() {
        delete page;
        host.page = nullptr;
        delete TranspWnd;
    }
    bench::ViewPage host;
    TMultiViewMain* page;
};

void BM_PageLayoutNineCells(benchmark::State& state) {
    NineCellPage fixture;
    if (fixture.page->CellCount() != 9) state.SkipWithError("the page does not hold nine cells");
    for (auto _ : state) {
        fixture.page->LayoutAll();
        benchmark::DoNotOptimize(fixture.page->Root);
    }
    bench::RunPending();
}
BENCHMARK(BM_PageLayoutNineCells);

void BM_PagePaintNineCells(benchmark::State& state) {
    NineCellPage fixture;
    HWND page = fixture.page->GetHandle();
    for (auto _ : state) {
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    bench::RunPending();
}
BENCHMARK(BM_PagePaintNineCells);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
