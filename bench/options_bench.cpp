// The option T-board's sorts: a whole 7,168-strike series re-ordered by strike, and the key sort on scattered keys
// as a ranking reply gives them (goal: under 50 ms each).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "options/option_chain.h"
#include "options/tboard_sort.h"
#include "options/tboard_table_defs.h"

namespace {

constexpr int kStrikes = 7168;

void BM_StrikeSortOfALargeSeries(benchmark::State& state) {
    OptionChain chain;
    for (int k = 0; k < kStrikes; ++k) {
        TStlStk row = {};
        row.CallPresent = 1;
        chain.Rows[1000 + k * 5] = row;
    }
    TBoardLayout layout;
    TBoardSorter sorter(chain, layout);
    sorter.NewSortSide = kStrikeSide;
    for (auto _ : state) {
        chain.RowOrder.assign(1, 0);
        sorter.NewSortDescending = !sorter.NewSortDescending;
        benchmark::DoNotOptimize(sorter.SortRows(false, nullptr));
    }
}
BENCHMARK(BM_StrikeSortOfALargeSeries)->Unit(benchmark::kMillisecond);

void BM_KeySortOfScatteredKeys(benchmark::State& state) {
    std::mt19937 random(11);
    std::vector<double> source(kStrikes);
    for (int i = 0; i < kStrikes; ++i) source[i] = i % 13 == 0 ? TBoardSentinel(true) : double(random() % 100000);
    std::vector<int> ids(kStrikes);
    std::vector<double> keys;
    for (auto _ : state) {
        keys = source;
        for (int i = 0; i < kStrikes; ++i) ids[i] = i;
        ShellPass(ids.data(), keys.data(), kStrikes, true);
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_KeySortOfScatteredKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
