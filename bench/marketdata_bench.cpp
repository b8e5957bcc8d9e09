// The market table built offline at start-up: 40 markets and 30,000 instruments read from mkinfo.cfg, their
// name tables and quote snapshots, with every market's clock and trading day set.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "core/current_packed_time.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"

namespace {

constexpr int kMarkets = 40;
constexpr int kInstrumentsPerMarket = 750;

// 40 markets with a night session each second market.
std::vector<bench::Market> Markets() {
    std::vector<bench::Market> markets;
    for (int i = 0; i < kMarkets; ++i) {
        bench::Market& m = markets.emplace_back();
        m.id = static_cast<int16_t>(2000 + i);
        m.kind = i % 3 == 0 ? 1 : 0;
        m.folder = "mkt" + std::to_string(i);
        m.openMinute = i % 2 ? 2100 : 900;
        m.closeMinute = i % 2 ? 3900 : 1500;
        m.varieties.clear();
        for (int v = 0; v < 8; ++v)
            m.varieties.push_back({"V" + std::to_string(v), 100, {{900, 1015}, {1030, 1130}, {1330, 1500}}});
        for (int k = 0; k < kInstrumentsPerMarket; ++k) {
            NAMEITEM item = bench::NameItem("C" + std::to_string(i * 10000 + k) + "  ");
            item.variety = static_cast<uint8_t>(k % 8);
            bench::CopyField(item.name, sizeof item.name, "合约" + std::to_string(k));
            bench::AppendRecord(m.names, item);
            QuoteRecord q;
            memset(&q, 0, sizeof q);
            q.last = 1000 + k;
            bench::AppendRecord(m.quotes, q);
        }
    }
    return markets;
}

void BM_InitMarketsOffline(benchmark::State& state) {
    bench::Tree tree(Markets());
    CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
    for (auto _ : state) {
        if (!InitMarkets(1, nullptr)) state.SkipWithError("InitMarkets failed");
        state.PauseTiming();
        int instruments = 0;
        for (int i = 0; i < kMarkets; ++i) instruments += GetMarket(i)->instrumentCount;
        if (instruments != kMarkets * kInstrumentsPerMarket) state.SkipWithError("instruments missing");
        DestroyMarkets();  // writes the quote files back, as shutdown does
        state.ResumeTiming();
    }
    state.counters["instruments"] = kMarkets * kInstrumentsPerMarket;
}
BENCHMARK(BM_InitMarketsOffline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
