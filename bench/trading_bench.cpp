// The trading core's hot paths: one matching second of the paper exchange with 1,000 working orders on 256
// contracts (under 1 ms), and one trade-log record through the logging library (under 20 µs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "tools/simtrader/sim_exchange.h"
#include "trading/trade_log.h"

namespace {

void BM_PaperMatchingSecond(benchmark::State& state) {
    simtrader::Exchange exchange(20260105, 20260105, 1e12);
    exchange.WidenContracts(256);
    std::vector<simtrader::Event> out;
    int second = 10 * 3600;
    // Buys at each contract's lower limit: below every ask, so all 1,000 stay working and are looked at each second.
    for (int i = 0; i < 1000; ++i) {
        const int contract = i % 256;
        const auto& c = exchange.Contracts()[size_t(contract)];
        const double lower = exchange.PriceOf(contract, exchange.BookOf(contract, second).lower);
        std::string ref, message;
        exchange.Insert(c.code, c.exchange, lower, 1, '0', '0', '1', '2', second, ref, message, out);
    }
    if (exchange.WorkingCount() != 1000) state.SkipWithError("orders did not all stay working");
    for (auto _ : state) {
        out.clear();
        exchange.MatchSecond(++second, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["working"] = exchange.WorkingCount();
}
BENCHMARK(BM_PaperMatchingSecond)->Unit(benchmark::kMicrosecond);

void BM_TradeLogRecord(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() /
        ("vx_trade_log_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    snprintf(UserPath, sizeof UserPath, "%s/", folder.c_str());
    if (!LoadLoggerLibrary()) {
        state.SkipWithError("dizidere.so is not beside the benchmark");
        return;
    }
    TradeLog log;
    if (log.Open("8001", 20260105) != 1) {
        state.SkipWithError("the log did not open");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(log.Write(3011, "cu2601|SHFE|71230|1|0|0|1|2"));
    log.Close();
    fs::remove_all(folder);
}
BENCHMARK(BM_TradeLogRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
