// The trading area on the shown main frame: one layout of the order page docked under the board with both lists
// stacked, run by a change of the area's height as a drag of the splitter above it does, and one paint of the
// floating area's frames, band and title.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/application_main.h"
#include "bench/frame_fixtures.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "core/window_messages.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_layout.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "win32/win32.h"

namespace {

using bench::BindStandInLibrary;
using bench::FrameMarket;
using bench::ShownFrame;

// The area shown on the order page with positions over orders.
bool ShowOrderPage(ShownFrame& frame) {
    BindStandInLibrary();
    TradingOptions = {};
    frame->Trade->ListSettings() = {false, 0, 1, 500000, 500000};
    if (!frame->Panel7->Visible) SendMessageA(frame->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    frame->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame->Panel7->Height = 300;
    frame->Panel7Resize(nullptr);
    Application->ProcessMessages();
    return frame->Panel7->Visible && frame->Panel7->Align == alBottom && frame->OwnerDrawPanel3->Visible &&
           frame->OwnerDrawPanel2->Visible && frame->Panel1012->Visible;
}

void BM_TradeAreaResizeDocked(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowOrderPage(frame)) return state.SkipWithError("the order page is not shown with both lists");
    int step = 0;
    for (auto _ : state) {
        // The new height runs the area's resize handler, as a drag of the splitter above it does.
        frame->Panel7->Height = 300 + (++step & 1);
        state.PauseTiming();
        // The subscription renewal each layout posts, and the repaints, are not the layout's.
        Application->ProcessMessages();
        state.ResumeTiming();
    }
    if (frame->OwnerDrawPanel2->Height != frame->Panel4->Height - frame->Panel4->Height / 2 - 3)
        state.SkipWithError("the lists were not laid out");
    TraderApi = {};
}
BENCHMARK(BM_TradeAreaResizeDocked)->Unit(benchmark::kMicrosecond);

void BM_TradeAreaDrawFloating(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!ShowOrderPage(frame)) return state.SkipWithError("the order page is not shown with both lists");
    frame->OnTradeFloatClick(frame->XPButtonCmdFloat);
    Application->ProcessMessages();
    if (frame->Panel7->Align != alNone) return state.SkipWithError("the area did not float");
    // The link lost: the title is the longest, in red.
    frame->Trade->Events().Session().TradeLinkState = -1;
    HWND area = frame->Panel7->GetHandle();
    // Counted, so a paint that never reaches the area's drawing is not timed as one.
    int64_t draws = 0;
    auto draw = frame->Panel7->OnDraw;
    frame->Panel7->OnDraw = [&](TObject* s, HDC dc, RECT* r) {
        ++draws;
        draw(s, dc, r);
    };
    for (auto _ : state) {
        InvalidateRect(area, nullptr, FALSE);
        UpdateWindow(area);
    }
    frame->Panel7->OnDraw = draw;
    if (draws < int64_t(state.iterations())) state.SkipWithError("the area's drawing did not run at every paint");
    TraderApi = {};
}
BENCHMARK(BM_TradeAreaDrawFloating)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
