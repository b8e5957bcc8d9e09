// The shown main frame's own messages: one pushed quote through its window procedure with the quote strip showing
// three columns of ten cards (the fan-out and the one card repainted at once), and the painting of its three border
// frames. A runtime tree with one index futures market, the shipped settings and the generated skins.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "analytics/data_center.h"
#include "bench/application_main.h"
#include "bench/paint_fixtures.h"
#include "bench/frame_fixtures.h"
#include "bench/market_fixtures.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "net/real_records.h"
#include "vcl/application.h"
#include "win32/win32.h"

namespace {

using bench::FrameMarket;
using bench::kCards;
using bench::ShownFrame;

// The real-time client's part: a deal written into the quote of the last card (the longest search for its card),
// then the event sent with the ring entry, and the paint of the strip's marked card that the event leaves.
void BM_QuoteEventWithStrip(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    if (!frame.StripHoldsEveryCard()) return state.SkipWithError("the strip does not show 3 x 10 cards");
    HWND hwnd = frame->Handle;
    HWND strip = frame->DrawGrid1->Handle;
    QuoteRecord& q = GetMarket(0)->quotes[kCards - 1];
    uint32_t sequence = 0;
    const uint64_t paints = VxPaintCount(strip);
    for (auto _ : state) {
        ++sequence;
        q.last = 3500000 + int32_t(sequence % 50) * 200;
        q.high = std::max(q.high, q.last);
        q.totalVolume += 1;
        QuoteEventSlot& slot = QuoteEventRing.slots[sequence % kQuoteEventRingSize];
        slot.stock = STKPTR(0, 0, kCards - 1);
        slot.flags = kChangedLast | kChangedTotalVolume | kTradeHappened;
        SendMessageA(hwnd, WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindRecord, kQuoteEventRecord),
                     reinterpret_cast<LPARAM>(&slot));
        UpdateWindow(strip);
    }
    bench::ReportPaints(state, strip, paints);
}
BENCHMARK(BM_QuoteEventWithStrip)->Unit(benchmark::kMicrosecond);

void BM_FrameBorderPaint(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    ShownFrame frame(market.Block());
    HWND hwnd = frame->Handle;
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(hwnd, WM_NCPAINT, 1, 0));
}
BENCHMARK(BM_FrameBorderPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
