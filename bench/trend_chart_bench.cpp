// The trend chart view repainted whole at 1920 x 1080: one round-the-clock day with its price and volume panes, ten
// days with seven overlaid contracts (the past days from the history files), and a 2,000-deal window of a
// 100,000-deal tick chart built from the deals and painted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/view_page.h"
#include "charts/trend_form.h"
#include "core/current_packed_time.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/hist_trend.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

constexpr int kContracts = 8;
constexpr int kDayPoints = 1441;
constexpr int kTicks = 100000;

using bench::RunPending;

// Running totals of a day of minutes as the trend file holds them; shift sets the contracts and days apart.
std::vector<TrendPoint> Day(int shift) {
    std::vector<TrendPoint> points(kDayPoints);
    double volume = 0, amount = 0;
    for (int i = 0; i < kDayPoints; ++i) {
        TrendPoint p{};
        p.price = 3500000 + ((i * 37 + shift * 11) % 200 - 100) * 500;
        volume += 10 + (i + shift) % 13;
        amount += (10 + (i + shift) % 13) * p.price / 1000.0 * 10;
        p.volume = volume;
        p.amount = amount;
        p.openInterest = 100000 + static_cast<uint32_t>((i + shift) % 300);
        p.averagePrice = p.price;
        points[i] = p;
    }
    return points;
}

// A round-the-clock futures market of eight contracts at 23:59 of Tuesday 12 March 2024: today's trend of each,
// three weeks of history days, and 100,000 deals of the first, shown in a trend chart of 1920 x 1080.
class TrendDay {
  public:
    TrendDay() : tree_({Definition()}) {
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 15, 59);
        ok_ = tree_.Made() && InitMarkets(1, nullptr);
        if (!ok_) return;
        TMarketData* market = GetMarket(0);
        const DateTimeParts now(2024, 3, 12, 23, 59, 0);
        market->marketState = kMarketRunning;
        market->SetServerTime(now);
        market->ComputeTradeDate();
        // Written once the market has settled its trading day, which clears the folders of a day gone by.
        for (int c = 0; c < kContracts; ++c) {
            const std::string code = Code(c);
            TrendFileHeader header{};
            header.clock = now;
            header.prevClose = header.prevSettlement = 3500000;
            std::string trend(reinterpret_cast<const char*>(&header), sizeof header);
            const std::vector<TrendPoint> day = Day(c);
            trend.append(reinterpret_cast<const char*>(day.data()), day.size() * sizeof(TrendPoint));
            bench::WriteBytes(tree_.DataFolder("shfe") / "trend" / (code + ".tr4"), trend);
            bench::WriteBytes(tree_.DataFolder("shfe") / "htrend" / (code + ".ot4"), History(c));
            QuoteRecord& q = market->quotes[c];
            q.prevClose = q.prevSettlement = 3500000;
            q.open = q.last = 3500000;
            q.high = 3600000;
            q.low = 3400000;
            q.prevOpenInterest = 100000;
            q.totalVolume = static_cast<float>(day.back().volume);
            q.amount = day.back().amount;
        }
        bench::WriteBytes(tree_.DataFolder("shfe") / "tick" / "cu2401.tk1", Ticks(now));

        page_ = std::make_unique<bench::ViewPage>(1920, 1080);
        RegisterTrendChart();
        VIEW_ATTR_15 attributes;
        InitViewAttr(ViewKind::Trend, attributes);
        attributes.contract.Set(STKPTR(0, 0, 0));
        chart_ = dynamic_cast<TRendForm*>(page_->Open(attributes));
        for (int i = 0; i < 100 && chart_ && !chart_->shown; ++i) RunPending();
        if (!chart_ || !chart_->shown) return;
        if (chart_->Panel1->GetVisible()) chart_->N5Click(nullptr);
        chart_->Timer1->SetEnabled(false);
        RunPending();
    }
    bool Ok() const { return ok_ && chart_ && chart_->shown && chart_->MultiTrend.GetDayCount() == 1; }
    TRendForm* Chart() const { return chart_; }

  private:
    static std::string Code(int c) { return "cu24" + std::string(c < 9 ? "0" : "") + std::to_string(c + 1); }

    // One block a calendar day from 19 February to 11 March, whatever key the reader takes for a day.
    static std::string History(int contract) {
        const uint32_t n = kDayPoints;
        std::string bytes(reinterpret_cast<const char*>(&n), 4);
        DateTimeParts date(2024, 2, 19);
        for (int d = 0; d < 22; ++d, date.NextDay()) {
            TrendFileHeader header{};
            header.clock = date;
            header.prevClose = header.prevSettlement = 3500000;
            bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
            for (const TrendPoint& t : Day(contract * 31 + d)) {
                HistTrendPoint p{};
                p.price = t.price;
                p.averagePrice = t.price;
                p.openInterest = t.openInterest;
                p.volume = t.volume;
                p.amount = t.amount;
                bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
            }
        }
        return bytes;
    }

    static std::string Ticks(const DateTimeParts& now) {
        TickFileHeader header{};
        header.clock = now;
        header.dayTotal = kTicks;
        std::string file(reinterpret_cast<const char*>(&header), sizeof header);
        double volume = 0;
        uint32_t interest = 100000;
        for (int i = 0; i < kTicks; ++i) {
            TickRecord t{};
            const int second = static_cast<int>(static_cast<int64_t>(i) * 86340 / kTicks);
            const DateTimeParts at(2024, 3, 12, second / 3600, second / 60 % 60, second % 60);
            t.time = at.ToTickTime().Value();
            t.side = static_cast<uint8_t>(1 + i % 3);
            t.price = 3500000 + ((i * 7919) % 120 - 60) * 500;
            volume += 1 + (i * 7) % 23;  // cumulative, as the server writes them
            t.volume = volume;
            interest += static_cast<uint32_t>(i % 5) - 2;
            t.openInterest = interest;
            bench::AppendRecord(file, t);
        }
        return file;
    }

    static bench::Market Definition() {
        bench::Market m;
        m.id = 2000;
        m.folder = "shfe";
        m.openMinute = 0;
        m.closeMinute = 2400;
        m.varieties = {{"cu", 100, {{0, 1200}, {1200, 2400}}}};
        for (int c = 0; c < kContracts; ++c) {
            NAMEITEM item = bench::NameItem(Code(c));
            item.decimals = 0;
            item.multiplier = 10;
            item.volumeUnit = 1;
            bench::AppendRecord(m.names, item);
        }
        return m;
    }

    bench::Tree tree_;
    bool ok_ = false;
    std::unique_ptr<bench::ViewPage> page_;
    TRendForm* chart_ = nullptr;
};

void BM_TrendDayRepaint(benchmark::State& state) {
    TrendDay day;
    if (!day.Ok()) return state.SkipWithError("the trend day could not be set up");
    TRendForm* chart = day.Chart();
    if (chart->MultiTrend.GetDay(0)->GetPointCount() != kDayPoints)
        return state.SkipWithError("the day's trend was not loaded");
    for (auto _ : state) benchmark::DoNotOptimize(chart->LayoutAndPaint(true));
}
BENCHMARK(BM_TrendDayRepaint)->Unit(benchmark::kMillisecond);

void BM_TrendTenDaysSevenOverlaysRepaint(benchmark::State& state) {
    TrendDay day;
    if (!day.Ok()) return state.SkipWithError("the trend day could not be set up");
    TRendForm* chart = day.Chart();
    for (int c = 1; c < kContracts; ++c) chart->AddOverlay(STKPTR(0, 0, static_cast<uint16_t>(c)), true);
    chart->RecentDays[8]->Click();
    RunPending();
    const _TickData* oldest = chart->MultiTrend.GetDay(0);
    if (chart->OverlayCount() != 7 || chart->MultiTrend.GetDayCount() != 10 || !oldest ||
        oldest->GetPointCount() != kDayPoints || oldest->GetOverlayPointCount(6) != kDayPoints)
        return state.SkipWithError("the ten days and their overlays were not loaded");
    const uint64_t stampsBefore = chart->HistoryStampReads();
    for (auto _ : state) benchmark::DoNotOptimize(chart->LayoutAndPaint(true));
    // The overlays' history files' stamps read a paint: one each is enough.
    state.counters["stamps"] = static_cast<double>(chart->HistoryStampReads() - stampsBefore) /
                               static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_TrendTenDaysSevenOverlaysRepaint)->Unit(benchmark::kMillisecond);

// Day keys arriving faster than the chart paints (a held key on a loaded machine): two days added and dropped
// again in one turn of the queue, laid out and painted once at its end; paints counts the layouts of a turn.
void BM_TrendDayKeysInOneTurn(benchmark::State& state) {
    TrendDay day;
    if (!day.Ok()) return state.SkipWithError("the trend day could not be set up");
    TRendForm* chart = day.Chart();
    const HWND window = chart->GetHandle();
    const uint32_t before = chart->paintCount;
    int most = 0;
    for (auto _ : state) {
        for (WPARAM key : {VK_DOWN, VK_DOWN, VK_UP, VK_UP}) PostMessageA(window, WM_KEYDOWN, key, 0);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            most = std::max(most, chart->MultiTrend.GetDayCount());
        }
    }
    if (most != 3) return state.SkipWithError("the keys did not add the days");
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(chart->paintCount - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrendDayKeysInOneTurn)->Unit(benchmark::kMillisecond);

// The pointer stepping a pixel at a time across the day and back with the cursor box shown: each move takes the
// point under it, moves the cross and redraws the box and the readouts, and lays out nothing.
void BM_TrendCrosshairMove(benchmark::State& state) {
    TrendDay day;
    if (!day.Ok()) return state.SkipWithError("the trend day could not be set up");
    TRendForm* chart = day.Chart();
    chart->LayoutAndPaint(true);
    const RECT r = chart->ChartRect;
    const int width = r.right - r.left - 2;
    if (width < 100) return state.SkipWithError("the chart has no room");
    const int y = (r.top + r.bottom) / 2;
    SetCursorPos(r.left + 1, y);
    chart->ShowCursorBoxAtMouse();
    SendMessageA(chart->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 1, y));
    if (!chart->CursorBoxShown) return state.SkipWithError("the cursor box is not shown");
    int step = 0;
    for (auto _ : state) {
        const int at = step % (2 * width) < width ? step % (2 * width) : 2 * width - step % (2 * width);
        ++step;
        SendMessageA(chart->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 1 + at, y + step % 7));
    }
    state.counters["width"] = width;
    state.counters["cursorBox"] = chart->CursorBoxShown;
}
BENCHMARK(BM_TrendCrosshairMove)->Unit(benchmark::kMicrosecond);

void BM_TickWindowBuiltAndPainted(benchmark::State& state) {
    TrendDay day;
    if (!day.Ok()) return state.SkipWithError("the trend day could not be set up");
    TRendForm* chart = day.Chart();
    chart->ToggleTickChart();
    RunPending();
    if (chart->Tick.GetTickCount() != kTicks) return state.SkipWithError("the deals were not loaded");
    int left = 0, right = 0, top = 0, bottom = 0;
    chart->Tick.GetInnerBounds(left, right, top, bottom);
    // The zoom that fits 2,000 deals into the pane.
    chart->Tick.zoom = static_cast<float>(right - left) / 2000.0f;
    chart->LayoutAndPaint(true);
    for (auto _ : state) benchmark::DoNotOptimize(chart->LayoutAndPaint(true));
    state.counters["shown"] = chart->Tick.GetVisibleCount();
}
BENCHMARK(BM_TickWindowBuiltAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN();
