// The market table built offline at start-up: 40 markets and 30,000 instruments read from mkinfo.cfg, their
// name tables and quote snapshots, with every market's clock and trading day set; and the user market tree loaded.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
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
#include "marketdata/user_market_tree.h"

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

// A user market tree of n records: folders of 32 merged branches of 32 contracts each, and the deepest chain the
// tree allows; loading it takes time linear in the records.
std::string UserMarketTreeFile(int n) {
    std::string bytes(kUserMarketHeader, 'H');
    int16_t next = 1;
    auto add = [&](int16_t parent, uint8_t type, const char* tail) {
        USERMKTNODE r;
        memset(&r, 0, sizeof r);
        r.id = next++;
        r.parentId = parent;
        bench::CopyField(r.name, sizeof r.name, "节点");
        r.type = type;
        r.marketId = 2000;
        bench::CopyField(r.tail, sizeof r.tail, tail);
        bench::AppendRecord(bytes, r);
        return r.id;
    };
    int16_t parent = -1;
    for (int level = 0; level < kMaxUserMarketDepth; ++level) parent = add(parent, kNodeBranch, "\x01");
    while (int(bytes.size() - kUserMarketHeader) / int(sizeof(USERMKTNODE)) + 34 <= n) {
        const int16_t folder = add(-1, kNodeBranch, "\x01");
        for (int b = 0; b < 32 && int(bytes.size() - kUserMarketHeader) / int(sizeof(USERMKTNODE)) + 33 <= n; ++b) {
            const int16_t branch = add(folder, kNodeBranch, "");
            for (int k = 0; k < 32; ++k) add(branch, kNodeStock, "C0");
        }
    }
    return bytes;
}

void BM_UserMarketTreeLoad(benchmark::State& state) {
    bench::Tree tree({bench::Market{}});
    const int n = int(state.range(0));
    std::ofstream("../cfg/usrmkt.dat", std::ios::binary) << UserMarketTreeFile(n);
    for (auto _ : state)
        if (CUserMarketMgr::Instance()->LoadDefault() != 1) state.SkipWithError("tree refused");
    CUserMarketMgr::FreeInstance();
    state.SetComplexityN(n);
}
BENCHMARK(BM_UserMarketTreeLoad)->RangeMultiplier(4)->Range(1024, 65535)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
