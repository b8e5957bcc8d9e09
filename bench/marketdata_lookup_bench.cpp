// Instrument lookup by code, as the real-time client runs it for every pushed record: 100,000 lookups in a market
// of 600, 6,000 or 60,000 instruments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "marketdata/data_io.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLookups = 100000;

std::string Code(int i) {
    char code[16];
    snprintf(code, sizeof code, "ab%05d", i);
    return code;
}

bench::Market Futures(int instruments) {
    bench::Market m;
    m.folder = "fut";
    m.zoneHours = 0;
    m.capacity = instruments;
    for (int i = 0; i < instruments; ++i) bench::AppendRecord(m.names, bench::NameItem(Code(i)));
    return m;
}

// A runtime tree with one futures market of that many instruments, built through the market table.
class LookupTree {
  public:
    explicit LookupTree(int instruments) : tree_({Futures(instruments)}) {
        fs::create_directories(tree_.Root() / "VexaUser");
        ok_ = InitMarkets(1, nullptr);
    }
    bool Ok() const { return ok_; }

  private:
    bench::Tree tree_;
    bool ok_ = false;
};

// Codes as pushed records name them, upper-cased as a server may send them, in an order unrelated to the table's.
std::vector<std::string> PushedCodes(int instruments) {
    std::vector<std::string> codes;
    uint32_t seed = 12345;
    for (int i = 0; i < kLookups; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string code = Code(static_cast<int>((seed >> 8) % uint32_t(instruments)));
        code[0] = 'A';
        codes.push_back(code);
    }
    return codes;
}

void BM_FindInstrument100k(benchmark::State& state) {
    const int instruments = static_cast<int>(state.range(0));
    LookupTree tree(instruments);
    if (!tree.Ok()) {
        state.SkipWithError("the market table did not build");
        return;
    }
    std::vector<std::string> codes = PushedCodes(instruments);
    for (auto _ : state) {
        for (const std::string& code : codes) benchmark::DoNotOptimize(FindInstrument(code.c_str(), 0));
    }
    // Items are lookups: the per-item time is the time of one lookup.
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_FindInstrument100k)
    ->Arg(600)
    ->Arg(6000)
    ->Arg(60000)
    ->ArgName("instruments")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
