// The main window's message hook on the shown frame with the trading area logged in: a key-down that no trading
// rule and no hot key takes, a mouse move over a page of sixteen cells (each other cell told to drop its
// crosshair), and a message the hook passes through untouched. Allocations per message are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/application_main.h"
#include "bench/frame_fixtures.h"
#include "controls/owner_draw_panel.h"
#include "core/window_messages.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/win32.h"

namespace {
std::atomic<long> allocations{0};
}

// Every allocation of the process is counted in the measured build; the sanitizer build keeps its own operators.
#ifndef __SANITIZE_ADDRESS__
// The replaced operators hand the blocks to malloc and free, which the compiler cannot pair up with the
// new-expressions it sees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

using bench::FrameMarket;
using bench::ShownFrame;

// The area shown on its order page after a trading login, keyboard ordering chosen.
bool ShowLoggedInArea(ShownFrame& frame) {
    TraderApi = {};
    TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };
    TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) { return 0; };
    TradingOptions = {};
    TradingOptions.OrderPanelMode = kOrderPanelB;
    if (!frame->Panel7->Visible) SendMessageA(frame->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    frame->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame->SetTradePage(TradingPage::Trade);
    Application->ProcessMessages();
    return frame->Panel7->Visible && frame->AppHook;
}

void Report(benchmark::State& state, long before) {
    state.counters["allocations/msg"] =
        benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_HookKeyDownNoRuleNoHotKey(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowLoggedInArea(frame)) return state.SkipWithError("the trading area is not shown");
    TMultiViewMain* page = FramePageView(frame->Page);
    if (!page || !page->ActiveCell) return state.SkipWithError("no active cell");
    HWND cell = page->ActiveCell->GetHandle();
    SetFocus(cell);
    Application->ProcessMessages();
    MSG msg{};
    msg.hwnd = cell;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'J';  // no hot key by default; typed, it would open the wizard as a character
    msg.lParam = 1;
    bool handled = false;
    const long before = allocations.load();
    for (auto _ : state) {
        handled = false;
        frame->OnAppMessage(msg, handled);
        benchmark::DoNotOptimize(handled);
    }
    Report(state, before);
    if (handled) state.SkipWithError("the key was taken");
    TraderApi = {};
}
BENCHMARK(BM_HookKeyDownNoRuleNoHotKey);

void BM_HookMouseMoveSixteenCells(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowLoggedInArea(frame)) return state.SkipWithError("the trading area is not shown");
    TMultiViewMain* page = FramePageView(frame->Page);
    if (!page) return state.SkipWithError("no page");
    VIEW_ATTR_15 blank;
    blank.kind = ViewKind::Blank;
    // Four columns of four.
    TMultiViewChild* first = page->Cells->GetAt(0);
    TMultiViewChild* second = page->SplitCell(first->node, blank, 0.5f, 2);
    page->SplitCell(first->node, blank, 0.5f, 2);
    page->SplitCell(second->node, blank, 0.5f, 2);
    for (int column = 0; column < 4; ++column) {
        TMultiViewChild* cell = page->Cells->GetAt(column);
        TMultiViewChild* lower = page->SplitCell(cell->node, blank, 0.5f, 1);
        page->SplitCell(cell->node, blank, 0.5f, 1);
        page->SplitCell(lower->node, blank, 0.5f, 1);
    }
    Application->ProcessMessages();
    if (page->CellCount() != 16) return state.SkipWithError("the page does not hold sixteen cells");
    MSG msg{};
    msg.hwnd = page->Cells->GetAt(5)->GetHandle();
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM(20, 20);
    bool handled = false;
    long allocated = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        frame->OnAppMessage(msg, handled);
        allocated += allocations.load() - before;
        state.PauseTiming();
        // The fifteen posted notices are the cells' to handle, not the hook's.
        Application->ProcessMessages();
        state.ResumeTiming();
    }
    state.counters["allocations/msg"] = benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
    TraderApi = {};
}
BENCHMARK(BM_HookMouseMoveSixteenCells);

void BM_HookPassesThrough(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowLoggedInArea(frame)) return state.SkipWithError("the trading area is not shown");
    MSG msg{};
    msg.hwnd = frame->GetHandle();
    msg.message = WM_TIMER;
    bool handled = false;
    const long before = allocations.load();
    for (auto _ : state) {
        frame->OnAppMessage(msg, handled);
        benchmark::DoNotOptimize(handled);
    }
    Report(state, before);
    TraderApi = {};
}
BENCHMARK(BM_HookPassesThrough);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
