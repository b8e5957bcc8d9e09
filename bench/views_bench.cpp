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

// Each pass moves the splitter between the first column and the other two, as the end of a drag does, so every cell
// is placed anew.
void BM_PageLayoutNineCells(benchmark::State& state) {
    NineCellPage fixture;
    if (fixture.page->CellCount() != 9) return state.SkipWithError("the page does not hold nine cells");
    PageNode* split = fixture.page->Root;
    while (split && !(split->First && split->Second)) split = split->First ? split->First : split->Second;
    if (!split) return state.SkipWithError("the page has no split");
    PageNode* first = split->First;
    PageNode* second = split->Second;
    TMultiViewChild* moved = fixture.page->Cells->GetAt(8);
    RECT before{}, after{};
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        first->Share = flip ? 0.30f : 0.36f;
        second->Share = 1.0f - first->Share;
        fixture.page->LayoutAll();
        benchmark::DoNotOptimize(fixture.page->Root);
    }
    GetWindowRect(moved->GetHandle(), &before);
    first->Share = 0.5f;
    second->Share = 0.5f;
    fixture.page->LayoutAll();
    GetWindowRect(moved->GetHandle(), &after);
    if (EqualRect(&before, &after)) state.SkipWithError("a splitter move did not move the cells");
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
