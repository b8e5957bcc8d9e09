// A page of nine cells (three columns of three) in a 1600 x 900 host: laying every cell out again, as a resize or
// the end of a splitter drag does, and painting the page with its borders and every cell's hint and command box.
#include <benchmark/benchmark.h>

#include "bench/application_main.h"
#include "vcl/form.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

class Services : public ViewServices {
  public:
    explicit Services(HWND host) : host_(host) {}
    HWND MainWindow() override { return host_; }

  private:
    HWND host_;
};

void RunPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct NineCellPage {
    NineCellPage() : host(nullptr) {
        host.SetBorderStyle(bsNone);
        host.SetBounds(0, 0, 1600, 900);
        host.Show();
        services = new Services(host.GetHandle());
        SetViewServices(services);
        page = new TMultiViewMain(&host, 1, nullptr);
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
        RunPending();
    }
    ~NineCellPage() {
        delete page;
        delete TranspWnd;
        SetViewServices(nullptr);
        delete services;
    }
    TForm host;
    Services* services;
    TMultiViewMain* page;
};

void BM_PageLayoutNineCells(benchmark::State& state) {
    NineCellPage fixture;
    if (fixture.page->CellCount() != 9) state.SkipWithError("the page does not hold nine cells");
    for (auto _ : state) {
        fixture.page->LayoutAll();
        benchmark::DoNotOptimize(fixture.page->Root);
    }
    RunPending();
}
BENCHMARK(BM_PageLayoutNineCells);

void BM_PagePaintNineCells(benchmark::State& state) {
    NineCellPage fixture;
    HWND page = fixture.page->GetHandle();
    for (auto _ : state) {
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    RunPending();
}
BENCHMARK(BM_PagePaintNineCells);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
