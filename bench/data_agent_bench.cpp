// The quote path through the data agents: 256 instruments of a running futures market, 40 agents (10 tick, 10
// trend, 20 bar agents of 5 and 60 minutes and days over history bars), each with a subscribed window; the mean
// cost of one quote update, of one rebuild of a minute agent's today layer from the trend, and of one whole
// rebuild of a bar agent (history read and normalised, today's layer added) over 1,500 to 150,000 bars.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/market_fixtures.h"
#include "core/current_packed_time.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_change_flags.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "win32/layer.h"
#include "win32/win32.h"

namespace {

namespace fs = std::filesystem;

constexpr int kInstruments = 256;
constexpr int kHistoryBars = 15000;  // the shipped bar limit
constexpr int kTickAgents = 10;
constexpr int kTrendAgents = 10;  // instruments 10..19, each also the source of two bar agents

// History bars ascending: perDay bars a day, each day starting at 09:00 and stepping by step minutes.
std::string BarFile(int bars, int perDay, int step) {
    std::string bytes;
    bytes.reserve(sizeof(BarRecord) * size_t(bars));
    PackedDateTime day = PackedDateTime::Make(1990, 1, 1);
    for (int i = 0; i < bars; ++i) {
        if (i > 0 && i % perDay == 0) NextDay(day);
        int minute = 9 * 60 + (perDay > 1 ? (i % perDay + 1) * step : 0);
        BarRecord b{};
        b.time = PackedDateTime::Make(day.year, day.month, day.day, perDay > 1 ? minute / 60 : 0,
                                      perDay > 1 ? minute % 60 : 0)
                     .Value();
        b.open = b.high = b.low = b.close = 3500000 + i % 1000;
        b.volume = 100;
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    return bytes;
}

class AgentMarket {
  public:
    // The agents hold up to historyBars bars, and each bar file holds that many.
    explicit AgentMarket(int historyBars = kHistoryBars) : tree_({bench::IndexFutures(kInstruments)}) {
        savedMaxRecords_ = MaxDataRecords;
        MaxDataRecords = historyBars;
        // The shared read buffer is sized by the limit when first used: a new limit needs a new one.
        FreeBarScratchBuffer();
        fs::path folder = tree_.DataFolder("cffex");
        std::string min5 = BarFile(historyBars, 54, 5), min60 = BarFile(historyBars, 4, 60),
                    day = BarFile(historyBars, 1, 0);
        for (int k = kTickAgents; k < kTickAgents + kTrendAgents; ++k) {
            std::string code = "IF" + std::string(4 - std::to_string(k).size(), '0') + std::to_string(k);
            bench::WriteBytes(folder / "min5" / (code + ".mi2"), min5);
            bench::WriteBytes(folder / "min60" / (code + ".hr2"), min60);
            bench::WriteBytes(folder / "day" / (code + ".da2"), day);
        }
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
        ok_ = InitMarkets(1, nullptr);
        if (!ok_) return;
        market_ = GetMarket(0);
        market_->marketState = kMarketRunning;
        // Late in the afternoon: a full trend behind every update.
        market_->SetServerTime(DateTimeParts(2024, 3, 12, 14, 50, 0));
        market_->ComputeTradeDate();
        for (int k = 0; k < kInstruments; ++k) {
            QuoteRecord& q = market_->quotes[k];
            q.prevClose = q.prevSettlement = 3500000;
            q.open = q.high = q.low = q.last = 3500000;
        }

        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = bench::ViewProc;
        wc.lpszClassName = "VxBenchAgentView";
        RegisterClassExA(&wc);
        for (int k = 0; k < kTickAgents; ++k) Subscribe(k, kAgentTicks, 0);
        const int barPeriods[3][2] = {{kAgentMinuteBars, 5}, {kAgentMinuteBars, 60}, {kAgentDayBars, 1}};
        for (int k = kTickAgents, j = 0; k < kTickAgents + kTrendAgents; ++k) {
            Subscribe(k, kAgentTrend, 0);
            for (int b = 0; b < 2; ++b, ++j) {
                int index = Subscribe(k, static_cast<DataAgentType>(barPeriods[j % 3][0]), barPeriods[j % 3][1]);
                if (barPeriods[j % 3][0] == kAgentMinuteBars && barPeriods[j % 3][1] == 5) minuteBarAgent_ = index;
                if (barPeriods[j % 3][0] == kAgentDayBars) dayBarAgent_ = index;
            }
        }
        // A trend from the open to now behind each trend agent.
        for (int k = kTickAgents; k < kTickAgents + kTrendAgents; ++k) Update(k);
    }
    ~AgentMarket() {
        for (size_t i = 0; i < agents_.size(); ++i)
            DataAgentRelease(agents_[i], reinterpret_cast<intptr_t>(windows_[i]), 0);
        for (HWND w : windows_) DestroyWindow(w);
        MaxDataRecords = savedMaxRecords_;
        FreeBarScratchBuffer();
    }
    bool Ok() const { return ok_ && minuteBarAgent_ >= 0 && dayBarAgent_ >= 0; }
    int MinuteBarAgent() const { return minuteBarAgent_; }
    int DayBarAgent() const { return dayBarAgent_; }

    // One pushed quote: a deal of a few lots a tick away from the last price, as the real-time client leaves it.
    void Update(int instrument) {
        QuoteRecord& q = market_->quotes[instrument];
        ++sequence_;
        int step = static_cast<int>(sequence_ * 2654435761u >> 29) % 3 - 1;
        // Packed record fields are copied out: std::max would bind references to misaligned members.
        int32_t last = std::max<int32_t>(1000, q.last + step * 200);
        int32_t high = q.high, low = q.low;
        q.last = last;
        q.high = std::max(high, last);
        q.low = std::min(low, last);
        float lots = static_cast<float>(1 + sequence_ % 7);
        q.currentVolume = lots;
        q.totalVolume += lots;
        q.amount += lots * q.last * 300.0 / 1000;
        q.openInterest += sequence_ % 3;
        int side = sequence_ % 3 == 0 ? int(kTradeAtAsk) : sequence_ % 3 == 1 ? int(kTradeAtBid) : 0;
        DataAgentNotify(STKPTR(0, 0, static_cast<uint16_t>(instrument)).ToInt(), q, kTradeHappened | side);
    }

  private:
    int Subscribe(int instrument, DataAgentType type, int period) {
        HWND w = CreateWindowExA(0, "VxBenchAgentView", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        int index = DataAgentRequest(
            {STKPTR(0, 0, static_cast<uint16_t>(instrument)), type, period, reinterpret_cast<intptr_t>(w), 0});
        windows_.push_back(w);
        agents_.push_back(index);
        return index;
    }

    bench::Tree tree_;
    bool ok_ = false;
    TMarketData* market_ = nullptr;
    std::vector<HWND> windows_;
    std::vector<int> agents_;
    int minuteBarAgent_ = -1, dayBarAgent_ = -1;
    uint32_t sequence_ = 0;
    int savedMaxRecords_ = 0;
};

// Updates spread over all 256 instruments, as a full subscription receives them; most have no agent.
void BM_QuoteUpdate(benchmark::State& state) {
    AgentMarket market;
    if (!market.Ok()) return state.SkipWithError("market or agents not set up");
    uint32_t i = 0;
    for (auto _ : state) market.Update(static_cast<int>((i++ * 97) % kInstruments));
}
BENCHMARK(BM_QuoteUpdate)->Unit(benchmark::kMicrosecond);

// Updates only to the 20 instruments with agents: a tick agent, or a trend agent with two bar agents on it.
void BM_QuoteUpdateOfSubscribedInstruments(benchmark::State& state) {
    AgentMarket market;
    if (!market.Ok()) return state.SkipWithError("market or agents not set up");
    uint32_t i = 0;
    for (auto _ : state) market.Update(static_cast<int>(i++ % (kTickAgents + kTrendAgents)));
}
BENCHMARK(BM_QuoteUpdateOfSubscribedInstruments)->Unit(benchmark::kMicrosecond);

// What every update of the source trend runs for a 5-minute agent: today's bars rebuilt from the trend behind
// the 15,000 history bars it keeps.
void BM_TodayLayerRebuild(benchmark::State& state) {
    AgentMarket market;
    if (!market.Ok()) return state.SkipWithError("market or agents not set up");
    CDataAgent* a = GetDataAgent(market.MinuteBarAgent());
    for (auto _ : state) {
        a->BuildBars(false, false, false);
        benchmark::DoNotOptimize(a->records);
        benchmark::DoNotOptimize(a->count);
    }
    state.counters["bars"] = a->count;
}
BENCHMARK(BM_TodayLayerRebuild)->Unit(benchmark::kMicrosecond);

// A whole rebuild of a 5-minute (period 0) or day (period 1) agent: its history read from the bar file and
// normalised, then today's layer added; the bar count grows a decade at a time.
void BM_BarAgentRebuild(benchmark::State& state) {
    AgentMarket market(static_cast<int>(state.range(1)));
    if (!market.Ok()) return state.SkipWithError("market or agents not set up");
    CDataAgent* a = GetDataAgent(state.range(0) == 0 ? market.MinuteBarAgent() : market.DayBarAgent());
    for (auto _ : state) {
        if (!a->BuildBars(true, false, false)) return state.SkipWithError("rebuild failed");
        benchmark::DoNotOptimize(a->records);
        benchmark::DoNotOptimize(a->count);
    }
    state.counters["bars"] = a->count;
    state.SetItemsProcessed(state.iterations() * a->count);
}
BENCHMARK(BM_BarAgentRebuild)
    ->ArgsProduct({{0, 1}, {1500, 15000, 150000}})
    ->ArgNames({"day", "bars"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
