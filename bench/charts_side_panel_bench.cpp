// The chart side panel: the price-volume page's statistics of a day of 70,000 deals over 300 price levels, taken at
// every repaint (every deal counted, and within a time range); the related grid of 400 options sorted again by
// price for one quote, as every quote does while the grid shows.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/market_fixtures.h"
#include "charts/price_volume_stats.h"
#include "charts/related_grid.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

// Two deals fall in each second from 09:00:00 on. The hour is taken modulo 6, so times stay
// between 09:00:00 and 14:59:59: deal 43200 (second 21600) is at 09:00:00 again, and a vector
// longer than that is not in time order throughout.
std::vector<TickRecord> Deals(int count) {
    std::vector<TickRecord> deals(static_cast<size_t>(count));
    uint32_t openInterest = 100000;
    for (int i = 0; i < count; ++i) {
        const int second = i / 2;
        TickRecord& d = deals[static_cast<size_t>(i)];
        d.time = DateTimeParts(2024, 3, 12, 9 + second / 3600 % 6, second / 60 % 60, second % 60).ToTickTime().Value();
        d.side = static_cast<uint8_t>(1 + i % 3);
        // 7919 shares no factor with 300, so each run of 300 deals touches every level once, from
        // 3500000 to 3502990. The int product would overflow at a count of about 271,000.
        d.price = 3500000 + (i * 7919 % 300) * 10;
        d.volume = 1 + i % 17;
        // Unsigned wraparound makes the steps -2, -1, 0, 1, 2 in turn, so the total is back at
        // 100000 after each five deals.
        openInterest += static_cast<uint32_t>(i % 5) - 2;
        d.openInterest = openInterest;
    }
    return deals;
}

void BM_PriceVolumeStatistics(benchmark::State& state) {
    const std::vector<TickRecord> deals = Deals(70000);
    PriceVolumeMarket market;
    market.futures = true;
    market.clock = DateTimeParts(2024, 3, 12, 15, 0, 0);
    market.closeMinute = 900;
    const PriceVolumeSettings settings{0, static_cast<int32_t>(state.range(0)), 600, 840};
    PriceVolumeStats stats;
    for (auto _ : state) {
        BuildPriceVolumeStatistics(deals.data(), static_cast<int>(deals.size()), market, settings, stats);
        benchmark::DoNotOptimize(stats.largestTotal);
    }
}
BENCHMARK(BM_PriceVolumeStatistics)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RelatedGridResort(benchmark::State& state) {
    constexpr int kOptions = 400;
    bench::Tree tree({bench::IndexFutures(kOptions)});
    if (!tree.Made() || !InitMarkets(1, nullptr)) {
        state.SkipWithError("no market");
        return;
    }
    std::vector<STKPTR> options;
    std::vector<std::string> labels;
    for (int i = 0; i < kOptions; ++i) {
        QuoteRecord& q = GetMarket(0)->quotes[i];
        q.prevClose = q.prevSettlement = 100000;
        // Every tenth option has price 0. The others get distinct prices from 50500 to 249500,
        // since 7919 shares no factor with 400, and so lie on both sides of the previous close.
        q.last = i % 10 == 0 ? 0 : 50000 + (i * 7919 % 400) * 500;
        options.push_back(STKPTR(0, 0, static_cast<uint16_t>(i)));
        labels.push_back("C" + std::to_string(3000 + i * 50));
    }
    RelatedSort() = RelatedSortState{1, false};
    // Sorted once before timing, so each timed sort starts from an ordered list in which a single
    // price has moved by 500.
    SortRelatedContracts(options, labels);
    int tick = 0;
    for (auto _ : state) {
        GetMarket(0)->quotes[tick % kOptions].last += (tick & 1) ? 500 : -500;
        ++tick;
        SortRelatedContracts(options, labels);
        benchmark::DoNotOptimize(options.data());
    }
    // The markets are taken down while the tree they were set up over still exists; it goes on
    // return.
    DestroyMarkets();
}
BENCHMARK(BM_RelatedGridResort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
