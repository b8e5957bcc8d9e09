// The quote board's sorts over the largest block, 7168 shuffled rows: by code, by a finance field, and a ranking
// reply of 7168 records loaded into a board with its sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "board/board_sorts.h"
#include "board/report_form.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "views/mv_main.h"

namespace {

// Row numbers are stored as int16_t below, so this has to stay within 32767.
constexpr int kRows = kMaxBlockMembers;

// A stock market of 7168 codes in a shuffled name-table order, so code order differs from position order.
bench::Market Stocks() {
    bench::Market m;
    m.id = 1000;
    m.kind = kMarketStocks;
    m.folder = "sh";
    m.capacity = kRows + 16;
    m.varieties = {{"A", 1, {{930, 1130}, {1300, 1500}}}};
    std::vector<int> codes(kRows);
    for (int i = 0; i < kRows; ++i) codes[size_t(i)] = i;
    // Fixed seeds here and below give every run of the same build the same data, which keeps
    // timings comparable.
    std::shuffle(codes.begin(), codes.end(), std::mt19937(5));
    for (int c : codes) {
        char code[16];
        // Zero-padded to one width, 42 becoming 600042, so text order and numeric order agree.
        snprintf(code, sizeof code, "6%05d", c);
        bench::AppendRecord(m.names, bench::NameItem(code));
    }
    return m;
}

// The tree member is built first and leaves the files and current directory ready for InitMarkets
// in the body. Its destructor also destroys the markets.
struct BoardMarket {
    BoardMarket() : tree({Stocks()}) {
        InitMarkets(1, nullptr);
        rows.resize(kRows);
        for (int i = 0; i < kRows; ++i) {
            rows[size_t(i)] = {};
            rows[size_t(i)].market = 0;
            rows[size_t(i)].index = int16_t(i);
            rows[size_t(i)].position = int16_t(i);
        }
        // index and position were set from the unshuffled order, so each row still names its own
        // instrument after the move.
        std::shuffle(rows.begin(), rows.end(), std::mt19937(9));
        std::mt19937 draw(3);
        // Without finance data the fields stay as loaded. Otherwise the values run from 0.00 to
        // 49.99 in 5000 steps, so 7168 rows are bound to contain ties.
        if (FinanceRecord* finance = GetMarket(0)->finance)
            for (int i = 0; i < kRows; ++i) finance[i].earningsPerShare = float(draw() % 5000) / 100.0f;
    }
    bench::Tree tree;
    std::vector<BLKSTKPTR> rows;
};

void BM_SortByCode(benchmark::State& state) {
    BoardMarket market;
    std::vector<BLKSTKPTR> rows;
    for (auto _ : state) {
        // Each pass needs a fresh shuffled copy, since the sort works in place and would otherwise
        // get sorted rows from the second pass on. The copy is kept out of the timing.
        state.PauseTiming();
        rows = market.rows;
        state.ResumeTiming();
        SortRowsByCode(rows.data(), kRows, true);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_SortByCode)->Unit(benchmark::kMillisecond);

void BM_SortByFinanceField(benchmark::State& state) {
    BoardMarket market;
    std::vector<BLKSTKPTR> rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows = market.rows;
        state.ResumeTiming();
        SortRowsByField(rows.data(), kRows, true, 47);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_SortByFinanceField)->Unit(benchmark::kMillisecond);

// A board on the whole market, sorted by the last price: the reply file of 7168 records read, valued and sorted.
void BM_LoadRankingReply(benchmark::State& state) {
    BoardMarket market;
    BlockClearAll(true);
    const int id = BlockMakeMarket("沪A", 0);
    TForm host(nullptr);
    host.SetBounds(0, 0, 800, 600);
    auto* page = new TMultiViewMain(&host, 1, nullptr);
    MVCDATA_16 cell;
    cell.blockCount = 1;
    cell.blockIds[0] = uint16_t(id);
    cell.blockShown = id;
    EArray<VIEW_ATTR_15> history(20);
    auto* board = new TReport(page, nullptr, &cell, &history, nullptr);
    // SendMessageA returns only after the message is handled, so the first showing is over before
    // the sort column is set.
    SendMessageA(board->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
    board->attr.sortColumn = 6;
    std::string records;
    std::mt19937 draw(1);
    // Eight bytes a record: market id, position in the name table, price. The id is the 1000 given
    // in Stocks(), not the table position 0 that the rows use.
    for (int i = 0; i < kRows; ++i) {
        const int16_t marketId = 1000;
        const uint16_t index = uint16_t(i);
        const int32_t price = int32_t(draw() % 100000);
        records.append(reinterpret_cast<const char*>(&marketId), 2);
        records.append(reinterpret_cast<const char*>(&index), 2);
        records.append(reinterpret_cast<const char*>(&price), 4);
    }
    // Inside the tree, so it is removed together with it.
    const std::string path = (market.tree.Root() / "reply.tmp").string();
    bench::WriteBytes(path, records);
    for (auto _ : state) {
        board->LoadRankingResult(path.c_str());
        benchmark::DoNotOptimize(board->rows);
    }
    state.counters["rows"] = board->rowCount;
    // Deleted by hand from the inside out, the board before its page and the page before the host
    // form, which goes at the end of the scope.
    delete board;
    delete page;
    BlockClearAll(true);
}
BENCHMARK(BM_LoadRankingReply)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
