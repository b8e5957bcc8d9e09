// The interval statistics of a range of 15,000 one-minute bars of a future: the range found in the bars, the sums
// and extremes over it and every figure written into the dialog's fields.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "charts/zone_stat.h"
#include "core/current_packed_time.h"
#include "core/refer_mgr.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/data_io.h"

namespace {

// Times repeated calls of TZoneStatDlg::Compute over minute bars made up in memory. The market
// tree is made, the clock is set and the markets are loaded first, since the contract and the time
// conversions refer to market 0. The dialog then gets the times of the first and last bar as its
// range, and only Compute runs inside the timed loop. Teardown deletes the dialog before the
// markets.
bench::Market Futures() {
    bench::Market m;
    m.id = 2000;
    m.folder = "shfe";
    m.varieties = {{"au", 100, {{900, 1130}, {1330, 1500}}}};
    NAMEITEM item = bench::NameItem("au2406");
    item.multiplier = 1000;
    item.volumeUnit = 1;
    bench::AppendRecord(m.names, item);
    return m;
}

// Bars of 09:00-14:59, 360 a day, from 2020-01-02 on.
std::vector<BarRecord> MinuteBars(int n) {
    std::vector<BarRecord> bars(static_cast<size_t>(n));
    PackedDateTime day = PackedDateTime::Make(2020, 1, 2);
    for (int i = 0; i < n; ++i) {
        const int minute = i % 360;
        // Bar 0 stays on the first day and bar 360 is the first to move on, so 15,000 bars fill 41
        // days and 240 minutes of a 42nd.
        if (i > 0 && minute == 0) NextDay(day);
        PackedDateTime t = day;
        t.hour = 9 + minute / 60;
        t.minute = minute % 60;
        BarRecord& b = bars[static_cast<size_t>(i)];
        b = BarRecord{};
        b.time = t.Value();
        // The remainders vary the price without random numbers, so each run sees the same bars: i
        // = 100 gives 450000 + 3 * 20 - 9 * 35 = 449745.
        b.close = 450000 + (i % 97) * 20 - (i % 13) * 35;
        b.open = b.close - 10;
        b.high = b.close + 40;
        b.low = b.close - 40;
        b.volume = 100 + i % 50;
        b.amount = static_cast<float>(b.volume * b.close);
        b.openInterest = 20000 + static_cast<uint32_t>(i % 300);
    }
    return bars;
}

void IntervalStatistics(benchmark::State& state) {
    bench::Tree tree({Futures()});
    CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 6, 59);
    if (!tree.Made() || !InitMarkets(1, nullptr)) {
        state.SkipWithError("no market");
        return;
    }
    const std::vector<BarRecord> bars = MinuteBars(static_cast<int>(state.range(0)));
    const uint32_t count = static_cast<uint32_t>(bars.size());
    STKPTR contract(0, 0, 0);
    contract.Validate();
    const PackedDateTime start = ReferMgr().MarketToDisplay(0, PackedDateTime::FromValue(bars.front().time));
    const PackedDateTime end = ReferMgr().MarketToDisplay(0, PackedDateTime::FromValue(bars.back().time));
    auto* dialog = new TZoneStatDlg(nullptr, nullptr, contract, kAgentMinuteBars, bars.data(), count, start, end);
    // Both indexes are inclusive, hence the + 1. After SkipWithError the timed loop makes no pass,
    // but the cleanup below it still runs.
    if (dialog->lastBar - dialog->firstBar + 1 != static_cast<int32_t>(count)) state.SkipWithError("range not found");
    for (auto _ : state) {
        dialog->Compute();
        benchmark::DoNotOptimize(dialog->lastBar);
    }
    delete dialog;
    DestroyMarkets();
}
BENCHMARK(IntervalStatistics)->Arg(15000)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
