// The position book and the trading stores' sort orders at a busy account's size: one trade applied to a book of
// 500 lines with 5,000 trades of the day (under 50 µs a trade), 10,000 orders sorted by number (under 3 ms) and
// 10,000 trades by time with the night session first (under 10 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <random>
#include <unistd.h>
#include <vector>

#include "core/user_path.h"
#include "core/util_globals.h"
#include "trading/position_book.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trade_sort.h"
#include "trading/trader_api.h"
#include "win32/win32.h"

namespace {

// One number gives the trade its order reference, its trade id and its time, counted in seconds
// from 21:00:00 and wrapping at midnight: 0 gives 21:00:00, 5000 gives 22:23:20 and 10800 gives
// 00:00:00. It must not be negative, as the cast to unsigned would turn it into a huge second
// count.
Trade_Lite MakeTrade(int contract, char direction, char offset, int volume, double price, int number) {
    Trade_Lite t;
    memset(&t, 0, sizeof t);
    snprintf(t.code, sizeof t.code, "c%04d", contract);
    t.direction = direction;
    t.offsetFlag = offset;
    t.hedgeFlag = '1';
    snprintf(t.orderRef, sizeof t.orderRef, "%d", number);
    snprintf(t.tradeId, sizeof t.tradeId, "%d", number);
    const unsigned seconds = static_cast<unsigned>(number);
    snprintf(t.tradeTime, sizeof t.tradeTime, "%02u:%02u:%02u", (seconds / 3600 + 21) % 24, seconds / 60 % 60,
             seconds % 60);
    t.price = price;
    t.volume = volume;
    return t;
}

void BM_UpdatePositionBook(benchmark::State& state) {
    // Each trade looks for its order script's stops in the account's scriptorder.ini, as in a session.
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("vx_position_book_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "8001");
    std::string script = "[Order]\r\n";
    // The keys run from 900000 to 900099, clear of the seeded trades' order references, which are
    // 0 to 4999.
    for (int i = 0; i < 100; ++i) script += std::to_string(900000 + i) + "=2990.000,0.000,3020.000\r\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the first update.
    std::ofstream(folder / "8001" / "scriptorder.ini") << script;
    snprintf(UserPath, sizeof UserPath, "%s/", folder.c_str());
    // The id handed out has to equal the name of the folder made above.
    TraderApi.GetInvestor = [](char*, char* id, void*) {
        strcpy(id, "8001");
        return 0;
    };
    // The area is built on the frame, so the frame is declared first and destroyed last.
    vxtest::TradeFrameStandIn frame;
    TradeArea area(frame, ProgramStopDialog());
    TradeStores& stores = area.Stores();
    constexpr int kLines = 500, kTrades = 5000;
    for (int c = 0; c < kLines; ++c) {
        CContractInfo contract;
        memset(&contract, 0, sizeof contract);
        snprintf(contract.code, sizeof contract.code, "c%04d", c);
        contract.contractMultiple = 10;
        contract.priceTick = 1;
        contract.stkptr = kInvalidStkPtr;
        stores.contracts.Add(contract);
        InvestorPosition_Lite line;
        memset(&line, 0, sizeof line);
        // The copy takes the size of the line's code, so the contract's code must be at least that
        // long.
        memcpy(line.code, contract.code, sizeof line.code);
        line.direction = '2';
        // The same hedge flag as MakeTrade writes, so lines and trades agree on it.
        line.hedgeFlag = '1';
        line.volume = 1000;
        line.openAvgPrice = line.positionAvgPrice = line.baseOpenAvgPrice = line.basePositionAvgPrice = 3000;
        line.stkptr = kInvalidStkPtr;
        stores.positions.Add(line);
    }
    // Ten trades fall on each line, at prices from 3000 to 3006.
    for (int i = 0; i < kTrades; ++i) stores.trades.Add(MakeTrade(i % kLines, '0', '0', 1, 3000 + i % 7, i));
    int next = 0;
    for (auto _ : state) {
        // An open and a close of one lot on the next line: the book's volume stays where it was.
        const int contract = next++ % kLines;
        // The counter has already moved on, so the first turn trades contract 0 under number 1,
        // and the open and the close share that number. Building both trades is part of the
        // measured time.
        area.Book().Update(MakeTrade(contract, '0', '0', 1, 3001, next));
        area.Book().Update(MakeTrade(contract, '1', '1', 1, 3002, next));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    if (stores.positions.GetCount() != kLines) state.SkipWithError("a line came or went");
    TraderApi = {};
    fs::remove_all(folder);
}
BENCHMARK(BM_UpdatePositionBook)->Unit(benchmark::kMicrosecond);

void BM_SortOrdersByNumber(benchmark::State& state) {
    std::vector<CVexaOrderField> orders(10000);
    // A fixed seed gives the same orders in every run, so timings can be compared.
    std::mt19937 random(7);
    for (size_t i = 0; i < orders.size(); ++i) {
        memset(&orders[i], 0, sizeof orders[i]);
        snprintf(orders[i].orderRef, sizeof orders[i].orderRef, "%u", unsigned(random() % 100000000));
    }
    std::vector<CVexaOrderField> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        // Each turn sorts a fresh copy of the shuffled orders; without it, every turn after the
        // first would measure sorting a sorted array. The copy is made with the clock stopped.
        sorted = orders;
        state.ResumeTiming();
        qsort(sorted.data(), sorted.size(), sizeof(CVexaOrderField), CompareOrderNumber);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortOrdersByNumber)->Unit(benchmark::kMillisecond);

void BM_SortTradesByTime(benchmark::State& state) {
    // A qsort comparator receives only the two elements, so these settings are globals and are set
    // before sorting.
    ResortTrade = true;
    BeginMinute = 1200;
    std::vector<Trade_Lite> trades;
    std::mt19937 random(11);
    // The numbers cover a whole day, from 21:00:00 for 0 round to 20:59:59 for 86399. Numbers can
    // repeat, and qsort promises no order between elements that compare equal.
    for (int i = 0; i < 10000; ++i) trades.push_back(MakeTrade(i % 500, '0', '0', 1, 3000, int(random() % 86400)));
    std::vector<Trade_Lite> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        sorted = trades;
        state.ResumeTiming();
        qsort(sorted.data(), sorted.size(), sizeof(Trade_Lite), CompareTradesByTime);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortTradesByTime)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
