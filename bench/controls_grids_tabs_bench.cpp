// Painting the control pack's grids, lists and tabs: a 20 x 8 string grid, a 12-column list header and a page tab
// strip of 40 titles, each on a memory DC.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/application_main.h"
#include "bench/paint_fixtures.h"
#include "controls/vx_page_tab.h"
#include "controls/xp_list_view.h"
#include "controls/xp_string_grid.h"
#include "vcl/form.h"
#include "win32/win32.h"

namespace {

using bench::MemDc;

TForm* DialogForm() {
    return bench::DialogForm(1000, 600);
}

// Eight columns of 20 rows, every cell filled, the current row highlighted.
void BM_XPStringGridPaint20x8(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* grid = new TXPStringGrid(form);
    // Each column takes 70 pixels plus a 1-pixel line and each row 18 plus 1, with 2 more for the
    // border: 570 x 382 shows all the cells without scrolling. Change these together with the
    // counts and default sizes below.
    grid->SetBounds(0, 0, 8 * 71 + 2, 20 * 19 + 2);
    grid->ColCount = 8;
    grid->RowCount = 20;
    grid->DefaultColWidth = 70;
    grid->DefaultRowHeight = 18;
    grid->Options = grid->Options | goRowSelect;
    grid->Parent = form;
    // Cells is indexed by column first. The number r * 8 + c runs from 0 to 159, so no two cells
    // share a text.
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 20; ++r) grid->Cells[c][r] = ("价格" + std::to_string(r * 8 + c)).c_str();
    grid->Row = 3;
    MemDc target(grid->Width, grid->Height);
    // The paint handler is called directly with the memory DC, so no message dispatch or screen
    // output is timed.
    for (auto _ : state) grid->OnPaint(target.dc);
    // The form owns the grid, so deleting it frees both.
    delete form;
}
BENCHMARK(BM_XPStringGridPaint20x8)->Unit(benchmark::kMicrosecond);

void BM_XPListViewHeader12Columns(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* list = new TXPListView(form);
    // The header control belongs to the report view; the LVM_GETHEADER request below depends on
    // it.
    list->ViewStyle = vsReport;
    list->SetBounds(0, 0, 980, 300);
    list->Parent = form;
    for (int i = 0; i < 12; ++i) {
        TListColumn* c = list->Columns->Add();
        c->Caption = ("委托价格" + std::to_string(i)).c_str();
        // Twelve columns of 80 take 960 of the list's 980 pixels, so the header shows them all.
        c->Width = 80;
    }
    HWND header = reinterpret_cast<HWND>(SendMessageA(list->Handle, LVM_GETHEADER, 0, 0));
    RECT r{};
    GetClientRect(header, &r);
    // A client rectangle starts at 0, 0, so right and bottom are the header's width and height.
    MemDc target(r.right, r.bottom);
    for (auto _ : state) {
        // Background first, then the items, the order in which a window gets WM_ERASEBKGND and
        // WM_PAINT; the other way round the erase would cover the items.
        TXPListView::OnHeaderEraseBkgnd(header, target.dc);
        TXPListView::OnHeaderPaint(header, target.dc);
    }
    delete form;
}
BENCHMARK(BM_XPListViewHeader12Columns)->Unit(benchmark::kMicrosecond);

void BM_VXPageTabRepaint40Titles(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* tab = new TVXPageTab(form);
    tab->SetBounds(0, 0, 600, 22);
    tab->Parent = form;
    for (int i = 0; i < 40; ++i) tab->AddTitle(("页面" + std::to_string(i + 1)).c_str());
    // Set after the titles are added, so that item 3 exists when it is made active.
    tab->SetActiveTabItem(3);
    MemDc target(600, 22);
    for (auto _ : state) tab->PaintTo(target.dc);
    delete form;
}
BENCHMARK(BM_VXPageTabRepaint40Titles)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN();
