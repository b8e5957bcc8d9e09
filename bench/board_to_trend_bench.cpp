// Enter on a quote board's row to the trend chart painted, in the shown main frame: the key through the board
// grid's window procedure, the page record posted to the frame, the trend view made in the board's cell, its first
// layout and paint, the chart's request for the day answered, and the day's line painted (goal: under 100 ms). A
// runtime tree with one index futures market of 30 contracts at 14:59, the shipped settings and the generated skins;
// no stored minutes: a stand-in for the server answers the request for the day's trend as the connection's reply
// does (the file written, the push posted to the frame), so the time includes the chart's wait for the reply's
// paint. points counts the minutes the last chart painted; settings_reads counts the settings files read a chart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/frame_fixtures.h"
#include "bench/pump_until.h"
#include "bench/view_page.h"
#include "board/report_form.h"
#include "charts/trend_form.h"
#include "controls/msg_draw_grid.h"
#include "core/dir_helpers.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "marketdata/data_records.h"
#include "marketdata/info_client.h"
#include "mainframe/frame_page.h"
#include "mainframe/page_views.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "win32/profile_reads.h"

namespace {

using bench::FrameMarket;
using bench::kCards;
using bench::ShownFrame;

// The trend file of the contract, its folder made.
std::string DayFile(int market, int instrument) {
    const std::string folder = GetMarket(market)->MarketFolder() + "trend\\";
    EMakeDirPath(folder.c_str());
    return folder + GetNameItem(STKPTR(uint8_t(market), 0, uint16_t(instrument)))->code + ".tr4";
}

// Answers the request for a contract's day as the connection does: the day's points to 14:59 written to the
// contract's trend file, then the last packet's push posted to the main frame, which hands it to the data agents.
class DayServer : public bench::NoRequests {
  public:
    explicit DayServer(HWND frame) : frame_(frame) {}
    void RequestTrend(int market, int instrument, int) override {
        TMarketData* m = GetMarket(market);
        if (!m || instrument < 0 || instrument >= m->instrumentCount) return;
        std::string image(sizeof(TrendFileHeader), '\0');
        TrendFileHeader header{};
        header.clock = DateTimeParts(2024, 3, 12, 14, 59, 0);
        header.prevClose = header.prevSettlement = 3500000;
        memcpy(image.data(), &header, sizeof header);
        for (int i = 0; i < 271; ++i) {
            TrendPoint p{};
            p.price = p.open = p.high = p.low = p.averagePrice = 3500000 + (i % 40) * 200;
            p.volume = 10.0 * (i + 1);
            p.amount = p.volume * 3500000 * 300 / 10000;
            p.openInterest = 1000u + unsigned(i);
            image.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        ReplaceFileWhole(DayFile(market, instrument), image.data(), image.size());
        PostMessageA(frame_, WM_SERVER_PUSH, MAKEWPARAM(kAgentLoaded, kServerPushTrend),
                     LPARAM(STKPTR(uint8_t(market), 0, uint16_t(instrument)).ToInt()));
    }

  private:
    HWND frame_;
};

// The stored day of a contract, removed so the next open asks for it again.
void ForgetDay(int instrument) {
    DeleteFileA(DayFile(0, instrument).c_str());
}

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
        frame->T1->Checked = false;         // as the minute trend, not the tick chart
        DayServer server(frame->GetHandle());
        SetInfoClient(&server);
        int row = 0, painted = 0, points = 0;
        uint64_t settingsReads = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ForgetDay(row);
            TReport* board = ShowBoard(frame.operator->(), block, row);
            if (!board) {
                state.SkipWithError("the board did not show its rows");
                break;
            }
            const HWND grid = board->DrawGrid1->GetHandle();
            const uint64_t readsBefore = VxProfileFileReadCount();
            state.ResumeTiming();
            PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
            TRendForm* trend = nullptr;
            // The day's line is on the chart once a paint has taken the day's points into its first day.
            const bool shown = bench::PumpUntil([&] {
                trend = dynamic_cast<TRendForm*>(ActiveCell(frame.operator->()));
                const _TickData* day =
                    trend && trend->MultiTrend.GetDayCount() > 0 ? trend->MultiTrend.GetDay(0) : nullptr;
                return day && day->GetPointCount() > 0;
            });
            bench::RunPending();
            state.PauseTiming();
            if (!shown) {
                state.SkipWithError("Enter did not paint a trend chart with its day");
                break;
            }
            ++painted;
            settingsReads += VxProfileFileReadCount() - readsBefore;
            if (trend->MultiTrend.GetDayCount() > 0 && trend->MultiTrend.GetDay(0))
                points = trend->MultiTrend.GetDay(0)->GetPointCount();
            row = (row + 7) % kCards;
            state.ResumeTiming();
        }
        state.counters["charts"] = painted;
        state.counters["points"] = points;
        state.counters["settings_reads"] = painted ? double(settingsReads) / painted : 0;
        SetInfoClient(nullptr);
    }
    UnregisterPageViews();
}
BENCHMARK(BM_BoardEnterToTrendPainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
