// Enter on a quote board's row to the trend chart painted, in the shown main frame: the key through the board
// grid's window procedure, the page record posted to the frame, the trend view made in the board's cell, its first
// layout and paint, and what the queue holds after it (goal: under 100 ms). A runtime tree with one index futures
// market of 30 contracts at 14:59, the shipped settings and the generated skins; no server and no stored minutes,
// so the chart paints an empty day and nothing waits on a reply (points counts the minutes it showed).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/application_main.h"
#include "bench/frame_fixtures.h"
#include "bench/pump_until.h"
#include "bench/view_page.h"
#include "board/report_form.h"
#include "charts/trend_form.h"
#include "controls/msg_draw_grid.h"
#include "mainframe/frame_page.h"
#include "mainframe/page_views.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_attr.h"

namespace {

using bench::FrameMarket;
using bench::kCards;
using bench::ShownFrame;

TMultiViewChild* ActiveCell(TMFrame* frame) {
    TMultiViewMain* page = FramePageView(frame->Page);
    if (!page || page->CellCount() == 0) return nullptr;
    return page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
}

// The active cell made a board of the block, every row loaded and shown, the given row selected.
TReport* ShowBoard(TMFrame* frame, int block, int row) {
    TMultiViewMain* page = FramePageView(frame->Page);
    TMultiViewChild* cell = ActiveCell(frame);
    if (!cell) return nullptr;
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::QuoteBoard, a);
    a.blockCount = 1;
    a.blockIds[0] = uint16_t(block);
    a.blockShown = block;
    a.contract.Set(STKPTR(0, 0, 0));
    auto* board = dynamic_cast<TReport*>(page->CreateView(cell->node, a, true, 1, false));
    if (!board) return nullptr;
    board->Activate();
    if (!bench::PumpUntil([&] { return board->rowCount == kCards && board->shown != 0; })) return nullptr;
    board->DrawGrid1->Row = 1 + row;
    bench::RunPending();
    return board;
}

void BM_BoardEnterToTrendPainted(benchmark::State& state) {
    FrameMarket market;
    if (!market.Ok()) return state.SkipWithError("market tree not made");
    RegisterPageViews();
    {
        ShownFrame frame(market.Block());
        // The day is settled once the frame has started, whose start settles it by the clock of its own.
        const DateTimeParts now(2024, 3, 12, 14, 59, 0);
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 14, 59);
        TMarketData* data = GetMarket(0);
        data->SetServerTime(now);
        data->ComputeTradeDate();
        std::vector<STKPTR> members;
        for (int c = 0; c < kCards; ++c) {
            members.push_back(STKPTR(0, 0, uint16_t(c)));
        }
        // The frame's start reads the user's blocks afresh, so the board's block is made after it.
        const int block = BlockMakeList("IF", members.data(), int(members.size()));
        frame->MenuItem94->Checked = true;  // Enter opens the trend chart first
        int row = 0, painted = 0, points = 0;
        for (auto _ : state) {
            state.PauseTiming();
            TReport* board = ShowBoard(frame.operator->(), block, row);
            if (!board) {
                state.SkipWithError("the board did not show its rows");
                break;
            }
            const HWND grid = board->DrawGrid1->GetHandle();
            state.ResumeTiming();
            PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
            TRendForm* trend = nullptr;
            const bool shown = bench::PumpUntil([&] {
                trend = dynamic_cast<TRendForm*>(ActiveCell(frame.operator->()));
                return trend && trend->paintCount > 0;
            });
            bench::RunPending();
            state.PauseTiming();
            if (!shown) {
                state.SkipWithError("Enter did not paint a trend chart");
                break;
            }
            ++painted;
            if (trend->MultiTrend.GetDayCount() > 0 && trend->MultiTrend.GetDay(0))
                points = trend->MultiTrend.GetDay(0)->GetPointCount();
            row = (row + 7) % kCards;
            state.ResumeTiming();
        }
        state.counters["charts"] = painted;
        state.counters["points"] = points;
    }
    UnregisterPageViews();
}
BENCHMARK(BM_BoardEnterToTrendPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
