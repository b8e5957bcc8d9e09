// The quote board on screen and the keyboard wizard's search: one pushed quote repainting its row of a 40-row by
// 20-column board over a block of 7168 rows (target under 200 us), a quote of a row out of view, the flash timer's
// tick that ends the flashes of every visible row and the paint that follows, a full repaint of that board (under
// 5 ms), and a search of the wizard over 60,000 instruments (under 20 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "board/report_form.h"
#include "board/smart_kb_search.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/mv_main.h"

namespace {

constexpr int kRows = kMaxBlockMembers;
constexpr int kVisibleRows = 40;
constexpr int kColumns = 20;

// Names of four characters drawn from level-1 characters, so that the pinyin match reads every name whole.
std::string NameOf(int n) {
    static const char kChars[] = "中国平安银行股份钢铁能源科技电子医药化工建设交通运输发展控股集团实业";
    const int count = int(sizeof kChars - 1) / 2;
    std::string name;
    for (int k = 0; k < 4; ++k) {
        const int c = (n / (k == 0 ? 1 : k == 1 ? count : k == 2 ? count * count : count * count * count)) % count;
        name.append(kChars + 2 * c, 2);
    }
    return name;
}

bench::Market Stocks(int16_t id, const char* folder, int count, const char* format) {
    bench::Market m;
    m.id = id;
    m.kind = kMarketStocks;
    m.folder = folder;
    m.capacity = uint16_t(count + 16);
    m.varieties = {{"A", 1, {{930, 1130}, {1300, 1500}}}};
    for (int i = 0; i < count; ++i) {
        char code[16];
        snprintf(code, sizeof code, format, i);
        NAMEITEM item = bench::NameItem(code);
        const std::string name = NameOf(i + id);
        bench::CopyField(item.name, sizeof item.name, name);
        bench::AppendRecord(m.names, item);
    }
    return m;
}

bench::Market Futures(int16_t id, const char* folder, int count) {
    bench::Market m;
    m.id = id;
    m.kind = kMarketFutures;
    m.folder = folder;
    m.capacity = uint16_t(count + 16);
    for (int i = 0; i < count; ++i) {
        char code[16];
        snprintf(code, sizeof code, "%c%c%04d", 'a' + i % 26, 'a' + i / 26 % 26, 2601 + i / 676);
        NAMEITEM item = bench::NameItem(code);
        const std::string name = NameOf(i * 7 + id);
        bench::CopyField(item.name, sizeof item.name, name);
        bench::AppendRecord(m.names, item);
    }
    return m;
}

// A board of 20 columns over a block of 7168 stocks, sized to show 40 rows.
struct BoardOnScreen {
    BoardOnScreen() : tree({Stocks(1000, "sh", kRows, "6%05d")}) {
        InitMarkets(1, nullptr);
        BlockClearAll(true);
        const int id = BlockMakeMarket("沪A", 0);
        host.SetBorderStyle(bsNone);
        host.SetBounds(0, 0, 2000, 1000);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        cell.blockCount = 1;
        cell.blockIds[0] = uint16_t(id);
        cell.blockShown = id;
        cell.columnCount = kColumns;
        for (int i = 0; i < kColumns; ++i) cell.columnIds[i] = uint8_t(i);
        board = new TReport(page, nullptr, &cell, &history, nullptr);
        board->SetBounds(0, 0, 1960, 900);
        SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        // The stock table of twenty columns, ids 0 to 19, all of them on screen.
        const int table = QuoteTableIndex(board->block);
        QuoteTableDefs->count[table] = kColumns;
        for (int j = 0; j < kColumns; ++j) {
            QuoteTableDefs->id[table][j] = j;
            QuoteTableDefs->width[table][j] = 8;
        }
        board->BuildColumns();
        // Shrink until exactly 40 rows show.
        for (int height = 900; height > 100 && board->VisibleRows() > kVisibleRows; height -= 2)
            board->SetBounds(0, 0, 1960, height);
        grid = board->DrawGrid1->GetHandle();
        Pump();
    }
    ~BoardOnScreen() {
        delete board;
        delete page;
        BlockClearAll(true);
    }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    bench::Tree tree;
    TForm host{nullptr};
    TMultiViewMain* page = nullptr;
    MVCDATA_16 cell{};
    EArray<VIEW_ATTR_15> history{20};
    TReport* board = nullptr;
    HWND grid = nullptr;
};

// A quote pushed for the contract of the last visible row: the board finds the row, marks it and paints it.
void BM_PushedQuoteRepaint(benchmark::State& state) {
    BoardOnScreen screen;
    TReport* board = screen.board;
    const int row = board->VisibleRows() - 1;
    const STKPTR contract(uint8_t(board->rows[row].market), board->rows[row].variety, uint16_t(board->rows[row].index));
    uint32_t mask = 1;
    for (auto _ : state) {
        board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, int32_t(mask));
        UpdateWindow(screen.grid);
        mask = mask == 1 ? 2 : 1;
    }
    state.counters["visible rows"] = board->VisibleRows();
    state.counters["columns"] = board->DrawGrid1->GetColCount();
    state.counters["visible columns"] = board->DrawGrid1->GetVisibleColCount() + board->DrawGrid1->GetFixedCols();
}
BENCHMARK(BM_PushedQuoteRepaint)->Unit(benchmark::kMicrosecond);

// A quote pushed for the contract of the block's last row, far out of view: the board finds the row and marks it,
// and paints nothing. With the rows indexed by contract no other row is looked at.
void BM_QuoteOfAnUnseenRow(benchmark::State& state) {
    BoardOnScreen screen;
    TReport* board = screen.board;
    const BLKSTKPTR& last = board->rows[board->rowCount - 1];
    const STKPTR contract(uint8_t(last.market), last.variety, uint16_t(last.index));
    uint32_t mask = 1;
    for (auto _ : state) {
        board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, int32_t(mask));
        mask = mask == 1 ? 2 : 1;
    }
    state.counters["rows"] = board->rowCount;
}
BENCHMARK(BM_QuoteOfAnUnseenRow)->Unit(benchmark::kMicrosecond);

// Every visible row flashed its last price and volume; the timed tick ends the flashes and the grid paints what the
// tick left to repaint. The quotes and the ticks while the rows flash are not timed.
void BM_FlashEndRepaint(benchmark::State& state) {
    BoardOnScreen screen;
    TReport* board = screen.board;
    board->Timer1->Enabled = false;
    const int top = board->DrawGrid1->TopRow;
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = top; r < top + board->VisibleRows() && r <= board->rowCount; ++r) {
            const BLKSTKPTR& row = board->rows[r - 1];
            const STKPTR contract(uint8_t(row.market), row.variety, uint16_t(row.index));
            board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, int32_t(1 | 2 | 128));
        }
        UpdateWindow(screen.grid);
        for (int tick = 0; tick < 15; ++tick) board->Timer1Timer();
        state.ResumeTiming();
        board->Timer1Timer();
        UpdateWindow(screen.grid);
    }
    state.counters["visible rows"] = board->VisibleRows();
}
BENCHMARK(BM_FlashEndRepaint)->Unit(benchmark::kMicrosecond);

void BM_BoardFullRepaint(benchmark::State& state) {
    BoardOnScreen screen;
    for (auto _ : state) {
        InvalidateRect(screen.grid, nullptr, FALSE);
        UpdateWindow(screen.grid);
    }
    state.counters["visible rows"] = screen.board->VisibleRows();
}
BENCHMARK(BM_BoardFullRepaint)->Unit(benchmark::kMillisecond);

// 60,000 instruments: three futures exchanges first, then three stock exchanges, 10,000 each. The texts, each of
// which finds instruments: the pinyin initials of 36 names (平源银中), so every name is read; a stock code completed
// to 600519 and 000519; and the first letters and year of 45 futures codes (ab2601 to ab2615 in each exchange).
void BM_WizardSearch(benchmark::State& state) {
    static const char* const kTexts[] = {"PYYZ", "519", "ab26"};
    const char* text = kTexts[state.range(0)];
    bench::Tree tree({Futures(2100, "f1", 10000), Futures(2200, "f2", 10000), Futures(2300, "f3", 10000),
                      Stocks(1000, "sh", 10000, "60%04d"), Stocks(1001, "sz", 10000, "00%04d"),
                      Stocks(1002, "bj", 10000, "83%04d")});
    InitMarkets(1, nullptr);
    static SmartKbSearch search;
    for (auto _ : state) {
        search.Search(text, 2026);
        benchmark::DoNotOptimize(search.resultCount);
    }
    state.SetLabel(text);
    state.counters["hits"] = search.matchCount;
    if (search.matchCount == 0) state.SkipWithError("the text finds no instrument");
}
BENCHMARK(BM_WizardSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
