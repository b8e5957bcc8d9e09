// The shown main frame's own painting: the quote strip's 3 x 10 cards repainted whole and one card after a quote,
// the double-buffered news ticker with 20 titles, and the page bar with 14 buttons in either layout.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "bench/application_main.h"
#include "bench/paint_fixtures.h"
#include "bench/frame_fixtures.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "vcl/application.h"
#include "win32/win32.h"

namespace {

using bench::FrameMarket;
using bench::kCards;
using bench::ShownFrame;

// The window painted at once through its own WM_PAINT, as the grid's, the ticker's and the bar's repaints come.
void Repaint(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void BM_StripFullRepaint(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    LoadStyleSettings();
    ShownFrame frame(market.Block());
    if (!frame.StripHoldsEveryCard()) return state.SkipWithError("the strip does not show 3 x 10 cards");
    HWND grid = frame->DrawGrid1->Handle;
    for (auto _ : state) Repaint(grid);
}
BENCHMARK(BM_StripFullRepaint)->Unit(benchmark::kMicrosecond);

// The strip's own step of a quote: the last card found and marked, then the grid's paint of what was marked.
void BM_StripCardAfterQuote(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    LoadStyleSettings();
    ShownFrame frame(market.Block());
    if (!frame.StripHoldsEveryCard()) return state.SkipWithError("the strip does not show 3 x 10 cards");
    QuoteRecord& q = GetMarket(0)->quotes[kCards - 1];
    const int packed = 0 | ((kCards - 1) << 16);
    HWND grid = frame->DrawGrid1->Handle;
    int32_t step = 0;
    const uint64_t paints = VxPaintCount(grid);
    for (auto _ : state) {
        q.last = 3500000 + (++step % 50) * 200;
        frame->RedrawQuoteStripCell(packed);
        UpdateWindow(grid);
    }
    bench::ReportPaints(state, grid, paints);
}
BENCHMARK(BM_StripCardAfterQuote)->Unit(benchmark::kMicrosecond);

// Twenty titles in the ticker, the first entering at the right edge a quarter of the way in.
void BM_TickerRepaint(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    LoadStyleSettings();
    ShownFrame frame(market.Block());
    ShellState& shell = *frame->Shell;
    TickerItem** tail = &shell.NewsTicker;
    while (*tail) tail = &(*tail)->next;
    for (int i = 0; i < 20; ++i) {
        char title[64];
        snprintf(title, sizeof title, "快讯%02d：沪深300股指期货主力合约午后震荡走高", i);
        auto* item = static_cast<TickerItem*>(GuardedAlloc(offsetof(TickerItem, title) + strlen(title) + 1));
        if (!item) return state.SkipWithError("no memory for the ticker");
        item->next = nullptr;
        item->width = 300;
        strcpy(item->title, title);
        *tail = item;
        tail = &item->next;
    }
    shell.TickerOffset = frame->Panel1->Width / 4;
    HWND ticker = frame->Panel1->Handle;
    for (auto _ : state) Repaint(ticker);
}
BENCHMARK(BM_TickerRepaint)->Unit(benchmark::kMicrosecond);

// Thirteen system page buttons and PageOther, one of them down; layout 1 has the tall tabs (flood fill and
// antialiased edge), layout 0 the wide gradient buttons.
void BM_PageBarRepaint(benchmark::State& state) {
    const int32_t savedLayout = SkinLayout;
    {
        FrameMarket market;
        if (!market.Ok()) {
            SkinLayout = savedLayout;
            return state.SkipWithError("market tree not made");
        }
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Layout", int(state.range(0)));
        LoadStyleSettings();
        ShownFrame frame(market.Block());
        if (SkinLayout != state.range(0)) {
            SkinLayout = savedLayout;
            return state.SkipWithError("the layout was not taken");
        }
        TToolButton* buttons[] = {frame->Page1,  frame->Page2,  frame->Page3, frame->Page4, frame->Page5,
                                  frame->Page6,  frame->Page7,  frame->Page8, frame->Page9, frame->Page10,
                                  frame->Page11, frame->Page12, frame->Page13};
        for (int i = 0; i < 13; ++i) {
            char caption[16];
            snprintf(caption, sizeof caption, "页面%d", i + 1);
            buttons[i]->Caption = caption;
            buttons[i]->Tag = i + 1;
            buttons[i]->Down = i == 2;
            buttons[i]->Visible = true;
        }
        frame->PageOther->Caption = "我的页面";
        Application->ProcessMessages();
        HWND bar = frame->PageBar->Handle;
        for (auto _ : state) Repaint(bar);
    }
    SkinLayout = savedLayout;
}
BENCHMARK(BM_PageBarRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
