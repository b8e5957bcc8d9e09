// One pushed quote record through the main frame's fan-out: ten data agents on the instrument, each with a window,
// the three status-bar rows compared, the later areas' stages empty; the mean cost of one quote event and the
// allocations it makes. The agents either keep their series (ticks, detail ticks, trend and seven bar periods built
// from the trend) or only notify their window, which leaves the cost of the fan-out itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/market_fixtures.h"
#include "core/current_packed_time.h"
#include "core/window_messages.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/quote_record.h"
#include "net/real_records.h"
#include "win32/win32.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// Every allocation of the process is counted in the measured build; the sanitizer build keeps its own operators.
#ifndef __SANITIZE_ADDRESS__
// The replaced operators hand the blocks to malloc and free, which the compiler cannot pair up with the
// new-expressions it sees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    ++allocations;
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
#endif

namespace {

constexpr int kInstruments = 64;
constexpr int kQuoted = 7;

// The fan-out measured alone: the frame's panels and strip take nothing.
class Frame : public ShellFrame {
  public:
    HWND Handle() const override { return nullptr; }
    ShellPage* Page() override { return nullptr; }
    void InvalidateClock() override {}
    void InvalidateStatusStocks() override {}
    int32_t IndicatorTag() const override { return 0; }
    void SetIndicatorTag(int32_t) override {}
    void SetIndicatorHint(const char*) override {}
    void RepaintIndicator() override {}
    int TickerPanelWidth() const override { return 0; }
    void RepaintTicker() override {}
    bool QuoteStripVisible() const override { return false; }
    void QuoteStripUpdate(const STKPTR&) override {}
    int32_t StripBlockId() const override { return -1; }
    void ResizeQuoteStrip(bool) override {}
    void InvalidateQuoteStrip() override {}
    bool TickFirst() const override { return false; }
    void SetReconnectWatchdog(bool) override {}
    void CloseForm() override {}
    void UpdateSubscription(bool) override {}
    void StartLocalLink() override {}
    void WriteTradeLog(int, const char*) override {}
    void ResetAlarmDay() override {}
};

class FanOutMarket {
  public:
    explicit FanOutMarket(bool series) : tree_({bench::IndexFutures(kInstruments)}) {
        // Three status-bar rows on other instruments of the market: each quote compares against all three.
        bench::WriteBytes(
            tree_.Root() / "vexa/cfg/Setting.ini",
            "[StatusBar]\r\nStock1=a,2000,IF0001,0\r\nStock2=b,2000,IF0002,0\r\nStock3=c,2000,IF0003,0\r\n");
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
        ok_ = InitMarkets(1, nullptr);
        if (!ok_) return;
        SetInfoClient(new bench::NoRequests);
        GetDataCenter()->Reload(nullptr);
        market_ = GetMarket(0);
        market_->marketState = kMarketRunning;
        market_->SetServerTime(DateTimeParts(2024, 3, 12, 14, 50, 0));
        market_->ComputeTradeDate();
        QuoteRecord& q = market_->quotes[kQuoted];
        q.prevClose = q.prevSettlement = 3500000;
        q.open = q.high = q.low = q.last = 3500000;

        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = bench::ViewProc;
        wc.lpszClassName = "VxBenchFanOutView";
        RegisterClassExA(&wc);
        if (!series) {
            for (int i = 0; i < 10; ++i) {
                CDataAgent agent;
                agent.stock = STKPTR(0, 0, kQuoted).ToInt();
                agent.windows[0] = MakeView();
                agent.windowCount = 1;
                agents_.push_back(DataAgentTable().Add(agent));
            }
            return;
        }
        Subscribe(kAgentTicks, 0);
        Subscribe(kAgentTickDetail, 0);
        Subscribe(kAgentTrend, 0);
        for (int minutes : {1, 5, 15, 30, 60}) Subscribe(kAgentMinuteBars, minutes);
        Subscribe(kAgentDayBars, 1);
        Subscribe(kAgentWeekBars, 1);
    }
    ~FanOutMarket() {
        for (size_t i = 0; i < subscribed_.size(); ++i)
            DataAgentRelease(subscribed_[i], reinterpret_cast<intptr_t>(windows_[i]), 0);
        for (HWND w : windows_) DestroyWindow(w);
        DataAgentTable().Clear();
        DataCenter::FreeInstance();
        DestroyInfoClient();
    }
    bool Ok() const { return ok_ && agents_.size() == 10 && std::count(agents_.begin(), agents_.end(), -1) == 0; }

    // The real-time client's part: a deal written into the quote, then the event sent with the ring entry.
    void Push(ShellState& shell) {
        QuoteRecord& q = market_->quotes[kQuoted];
        ++sequence_;
        const int step = static_cast<int>(sequence_ * 2654435761u >> 29) % 3 - 1;
        const int32_t last = std::max<int32_t>(1000, q.last + step * 200);
        const int32_t high = q.high, low = q.low;
        q.last = last;
        q.high = std::max(high, last);
        q.low = std::min(low, last);
        const float lots = static_cast<float>(1 + sequence_ % 7);
        q.currentVolume = lots;
        q.totalVolume += lots;
        q.amount += lots * q.last * 300.0 / 1000;
        QuoteEventSlot& slot = QuoteEventRing.slots[sequence_ % kQuoteEventRingSize];
        slot.stock = STKPTR(0, 0, kQuoted);
        slot.flags = kChangedLast | kChangedTotalVolume | kTradeHappened | kTradeAtAsk;
        shell.OnQuoteEvent(QuoteEventParam(kQuoteKindRecord, kQuoteEventRecord), reinterpret_cast<LPARAM>(&slot));
    }

  private:
    HWND MakeView() {
        HWND w = CreateWindowExA(0, "VxBenchFanOutView", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        windows_.push_back(w);
        return w;
    }
    void Subscribe(DataAgentType type, int period) {
        HWND w = MakeView();
        subscribed_.push_back(
            DataAgentRequest({STKPTR(0, 0, kQuoted), type, period, reinterpret_cast<intptr_t>(w), 0}));
        agents_.push_back(subscribed_.back());
    }

    bench::Tree tree_;
    bool ok_ = false;
    TMarketData* market_ = nullptr;
    std::vector<HWND> windows_;
    std::vector<int> agents_, subscribed_;
    uint32_t sequence_ = 0;
};

void BM_QuoteFanOut(benchmark::State& state) {
    FanOutMarket market(state.range(0) != 0);
    if (!market.Ok()) return state.SkipWithError("market or agents not set up");
    Frame frame;
    ShellState shell(frame);
    // The agents' buffers settle on the first quotes.
    for (int i = 0; i < 100; ++i) market.Push(shell);
    const uint64_t before = allocations.load();
    for (auto _ : state) market.Push(shell);
    state.counters["allocations"] =
        benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QuoteFanOut)->Arg(0)->Arg(1)->ArgName("series")->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
