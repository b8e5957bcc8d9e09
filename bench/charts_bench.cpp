// The trend chart's data: a live minute reloading a full 24-hour day (1441 points as a trend agent hands them) and
// laying it out at 1920x1080; the common scale and layout of 1 to 10 days; the tick chart built over 100,000 deals;
// the price-volume distribution of 100,000 deals over 300 price levels.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/market_fixtures.h"
#include "charts/distribute_price.h"
#include "charts/multi_trend.h"
#include "charts/tick_chart.h"
#include "core/current_packed_time.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_change_flags.h"
#include "win32/win32.h"

namespace {

constexpr int kDayPoints = 1441;
constexpr int kTicks = 100000;

// A futures market whose variety trades round the clock in two halves: 1440 minutes, 1441 points a day.
class ChartMarket {
  public:
    ChartMarket() : tree_({Definition()}) {
        // The day's trend as the server wrote it, a minute before midnight: every minute of the day but the last
        // is behind it.
        const DateTimeParts now(2024, 3, 12, 23, 59, 0);
        TrendFileHeader header{};
        header.clock = now;
        header.prevClose = header.prevSettlement = 3500000;
        std::string file(reinterpret_cast<const char*>(&header), sizeof header);
        std::vector<TrendPoint> day = Day(0);
        file.append(reinterpret_cast<const char*>(day.data()), day.size() * sizeof(TrendPoint));
        bench::WriteBytes(tree_.DataFolder("shfe") / "trend" / "cu2405.tr4", file);

        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 15, 59);
        ok_ = tree_.Made() && InitMarkets(1, nullptr);
        if (!ok_) return;
        TMarketData* market = GetMarket(0);
        market->marketState = kMarketRunning;
        market->SetServerTime(now);
        market->ComputeTradeDate();
        QuoteRecord& q = market->quotes[0];
        q.prevClose = q.prevSettlement = 3500000;
        q.open = q.last = 3500000;
        q.high = 3600000;
        q.low = 3400000;
        q.prevOpenInterest = 100000;
        q.totalVolume = static_cast<float>(day.back().volume);
        q.amount = day.back().amount;
    }
    ~ChartMarket() {
        if (trendAgent_ >= 0) DataAgentRelease(trendAgent_, reinterpret_cast<intptr_t>(view_), 0);
        if (view_) DestroyWindow(view_);
    }
    bool Ok() const { return ok_; }
    STKPTR Contract() const { return STKPTR(0, 0, 0); }

    // The contract's trend agent, subscribed by a view as the trend chart subscribes it; -1 when none.
    int SubscribeTrend() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = bench::ViewProc;
        wc.lpszClassName = "VxBenchTrendView";
        RegisterClassExA(&wc);
        view_ = CreateWindowExA(0, "VxBenchTrendView", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        trendAgent_ = DataAgentRequest({Contract(), kAgentTrend, 0, reinterpret_cast<intptr_t>(view_), 0});
        return trendAgent_;
    }
    // A deal of one lot in the last minute, pushed to the agents as the real-time client pushes a quote.
    void Deal(int sequence) {
        QuoteRecord& q = GetMarket(0)->quotes[0];
        q.last = 3500000 + (sequence % 20) * 500;
        q.currentVolume = 1;
        q.totalVolume += 1;
        q.amount += q.last * 10.0 / 1000;
        DataAgentNotify(Contract().ToInt(), q, kTradeHappened | kTradeAtAsk);
    }

    // Running totals of a day as the trend agent holds them.
    static std::vector<TrendPoint> Day(int shift) {
        std::vector<TrendPoint> points(kDayPoints);
        double volume = 0, amount = 0;
        for (int i = 0; i < kDayPoints; ++i) {
            TrendPoint p{};
            p.price = 3500000 + ((i * 37 + shift) % 200 - 100) * 500;
            volume += 10 + i % 13;
            amount += (10 + i % 13) * p.price / 1000.0 * 10;
            p.volume = volume;
            p.amount = amount;
            p.openInterest = 100000 + static_cast<uint32_t>(i % 300);
            p.averagePrice = p.price;
            points[i] = p;
        }
        return points;
    }

    static std::vector<TickRecord> Ticks(int levels) {
        std::vector<TickRecord> ticks(kTicks);
        uint32_t interest = 100000;
        for (int i = 0; i < kTicks; ++i) {
            TickRecord t{};
            t.side = static_cast<uint8_t>(1 + i % 3);
            t.price = 3500000 + ((i * 7919) % levels - levels / 2) * 200;
            t.volume = 1 + i % 17;
            interest += static_cast<uint32_t>(i % 5) - 2;
            t.openInterest = interest;
            ticks[i] = t;
        }
        return ticks;
    }

  private:
    static bench::Market Definition() {
        bench::Market m;
        m.id = 2000;
        m.folder = "shfe";
        m.openMinute = 0;
        m.closeMinute = 2400;
        m.varieties = {{"cu", 100, {{0, 1200}, {1200, 2400}}}};
        NAMEITEM item = bench::NameItem("cu2405");
        item.decimals = 0;
        item.multiplier = 10;
        item.volumeUnit = 1;
        bench::AppendRecord(m.names, item);
        return m;
    }

    bench::Tree tree_;
    bool ok_ = false;
    HWND view_ = nullptr;
    int trendAgent_ = -1;
};

void BM_TrendLiveMinute(benchmark::State& state) {
    ChartMarket market;
    if (!market.Ok()) return state.SkipWithError("no market");
    const STKPTR c = market.Contract();
    const int agent = market.SubscribeTrend();
    void* records = nullptr;
    int count = 0;
    if (agent >= 0) GetDataAgent(agent)->GetData(&records, &count);
    if (count != kDayPoints) return state.SkipWithError("the trend agent does not hold the whole day");
    CMultiTrend trend;
    trend.SetRect({0, 0, 1920, 1080});
    int tick = 0;
    for (auto _ : state) {
        // A deal moves the last minute (the agent's own cost is the data agents' benchmark's); the chart reloads
        // the agent's whole day and lays it out.
        state.PauseTiming();
        market.Deal(++tick);
        state.ResumeTiming();
        GetDataAgent(agent)->GetData(&records, &count);
        trend.SetCurrentDay(static_cast<const TrendPoint*>(records), count, c);
        bool laid = trend.Layout(c, 0, 60, 50, 8, 40, 16);
        benchmark::DoNotOptimize(laid);
    }
    state.counters["points"] = count;
}
BENCHMARK(BM_TrendLiveMinute)->Unit(benchmark::kMicrosecond);

void BM_TrendDaysLayout(benchmark::State& state) {
    ChartMarket market;
    if (!market.Ok()) return state.SkipWithError("no market");
    const STKPTR c = market.Contract();
    CMultiTrend trend;
    std::vector<TrendPoint> today = ChartMarket::Day(0);
    trend.SetCurrentDay(today.data(), kDayPoints, c);
    for (int d = 1; d < state.range(0); ++d) {
        std::vector<TrendPoint> past = ChartMarket::Day(d * 11);
        std::vector<TrendPoint> minutes(kDayPoints);
        TrendPointsToIncrements(past.data(), kDayPoints, minutes.data());
        trend.AddHistoryDay(minutes.data(), kDayPoints, c);
    }
    trend.SetRect({0, 0, 1920, 1080});
    for (auto _ : state) {
        bool laid = trend.Layout(c, 0, 60, 50, 8, 40, 16);
        benchmark::DoNotOptimize(laid);
    }
    state.counters["days"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TrendDaysLayout)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_TickChartBuild(benchmark::State& state) {
    ChartMarket market;
    if (!market.Ok()) return state.SkipWithError("no market");
    const STKPTR c = market.Contract();
    std::vector<TickRecord> ticks = ChartMarket::Ticks(300);
    _Tick chart;
    chart.zoom = TickZoomOfLevel(static_cast<int>(state.range(0)));
    chart.showAverage = 1;
    chart.LoadTicks(ticks.data(), kTicks, c);
    chart.SetRect({0, 0, 1920, 1080}, 60, 50, 8, 16);
    for (auto _ : state) {
        chart.windowStart = -1;
        bool built = chart.Build(c, 0);
        benchmark::DoNotOptimize(built);
    }
    state.counters["shown"] = chart.GetVisibleCount();
}
BENCHMARK(BM_TickChartBuild)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_PriceDistribution(benchmark::State& state) {
    ChartMarket market;
    if (!market.Ok()) return state.SkipWithError("no market");
    const STKPTR c = market.Contract();
    std::vector<TickRecord> ticks = ChartMarket::Ticks(300);
    CDistributePrice distribution;
    for (auto _ : state) {
        distribution.LoadTicks(ticks.data(), kTicks, c);
        distribution.Build(c);
        benchmark::DoNotOptimize(distribution.largestLevel);
    }
    state.counters["levels"] = static_cast<double>(distribution.bars.size());
}
BENCHMARK(BM_PriceDistribution)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
