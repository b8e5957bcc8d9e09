// The running terminal under a quote feed: the shown main frame with a page of a board, a trend chart and a
// candlestick chart on the market's contracts, both clients logged in to the quote simulator over loopback and the
// contracts subscribed. A flood of 20,000 records is read and applied through the frame's quote path while a key
// posted behind it waits its turn; and feeds of 200 to 100,000 records a second, paced by the wall clock, with how
// much was read, the wait of a key, the process's CPU time per second and its memory.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/application_main.h"
#include "bench/cpu_time.h"
#include "bench/frame_fixtures.h"
#include "bench/record_frames.h"
#include "board/report_form.h"
#include "charts/tech_form.h"
#include "charts/trend_form.h"
#include "core/user_path.h"
#include "mainframe/frame_page.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/real_clnt.h"
#include "net/request_queue.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/ole2.h"
#include "win32/win32.h"

namespace {

using quotesim::Channel;
using Clock = std::chrono::steady_clock;

constexpr int kFloodRecords = 20000;

// When the key posted behind the flood was handled.
Clock::time_point keyHandled;
bool keyDone = false;

LRESULT CALLBACK KeyProbeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_KEYDOWN) {
        keyHandled = Clock::now();
        keyDone = true;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

HWND MakeKeyProbe() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = KeyProbeProc;
    wc.lpszClassName = "VxBenchKeyProbe";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The view classes the page opens, registered before the frame is made.
struct RegisteredViews {
    RegisteredViews() {
        OleInitialize(nullptr);
        RegisterQuoteBoard();
        RegisterTrendChart();
        RegisterTechChart();
    }
    ~RegisteredViews() {
        RegisterViewClass(ViewKind::QuoteBoard, nullptr);
        RegisterViewClass(ViewKind::Trend, nullptr);
        RegisterViewClass(ViewKind::KLine, nullptr);
        OleUninitialize();
    }
};

void PumpOnce() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

using bench::ProcessCpuSeconds;
using bench::ThreadCpuSeconds;

// The process's threads by id.
std::vector<int> Tasks() {
    std::vector<int> tasks;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') tasks.push_back(atoi(e->d_name));
        closedir(dir);
    }
    return tasks;
}

// The CPU time a thread of the process has used, at the kernel's tick.
double TaskCpuSeconds(int task) {
    char path[64], line[1024] = {};
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", task);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    const size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    line[n] = 0;
    const char* after = strrchr(line, ')');
    unsigned long user = 0, system = 0;
    // The fields after the name: state, then ten others, then user and system time.
    if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

class FeedPage {
  public:
    FeedPage() : frame_(market_.Block()) {
        if (!market_.Ok() || !frame_.StripHoldsEveryCard()) return;
        if (!OpenViews() || !LogIn()) return;
        probe_ = MakeKeyProbe();
        ok_ = probe_ != nullptr;
    }
    ~FeedPage() {
        if (probe_) DestroyWindow(probe_);
        vxtest::LogOutOfSimulator();
        sim_.Stop();
    }
    FeedPage(const FeedPage&) = delete;
    FeedPage& operator=(const FeedPage&) = delete;

    bool Ok() const { return ok_; }
    HWND Probe() const { return probe_; }
    quotesim::QuoteSim& Sim() { return sim_; }
    // The CPU time of the simulator's own thread: the server's part of the process, not the terminal's.
    double SimulatorCpuSeconds() const {
        double seconds = 0;
        for (int task : simTasks_) seconds += TaskCpuSeconds(task);
        return seconds;
    }
    bool ClientOpen() const { return GetRealClient() && GetRealClient()->GetSocket() != INVALID_SOCKET; }

    // One quote record of a contract: a deal at the price.
    static std::string Record(int contract, int32_t price, uint32_t volume) {
        quotesim::QuoteFields q;
        q.marketId = 2000;
        q.code = GetMarket(0)->nameTable[contract].code;
        q.time = 100000;
        q.last = price;
        q.high = 3600000;
        q.low = 3400000;
        q.totalVolume = volume;
        q.currentVolume = 1;
        return quotesim::QuoteRecordBytes(1, q);
    }

  private:
    // A board of the strip's contracts on the left, the first contract's trend chart and candlestick chart on the
    // right, one above the other.
    bool OpenViews() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return false;
        std::vector<STKPTR> members;
        for (int i = 0; i < bench::kCards; ++i) members.push_back(STKPTR(GetMarket(0)->nameTable + i));
        const int block = BlockMakeList("flood", members.data(), int(members.size()));
        VIEW_ATTR_15 blank;
        blank.kind = ViewKind::Blank;
        TMultiViewChild* left = page->Cells->GetAt(0);
        TMultiViewChild* right = page->SplitCell(left->node, blank, 0.5f, 2);
        TMultiViewChild* lower = right ? page->SplitCell(right->node, blank, 0.5f, 1) : nullptr;
        if (!lower) return false;
        MVCDATA_16* data = left->data;
        data->blockCount = 1;
        data->blockIds[0] = uint16_t(block);
        data->blockShown = block;
        VIEW_ATTR_15 board;
        InitViewAttr(ViewKind::QuoteBoard, board);
        board.contract.Set(members[0]);
        board.blockShown = block;
        VIEW_ATTR_15 trend;
        InitViewAttr(ViewKind::Trend, trend);
        trend.contract.Set(members[0]);
        VIEW_ATTR_15 candles;
        InitViewAttr(ViewKind::KLine, candles);
        candles.contract.Set(members[0]);
        const bool opened = page->CreateView(left->node, board, true, 1, false) &&
                            page->CreateView(right->node, trend, false, 1, false) &&
                            page->CreateView(lower->node, candles, false, 1, false);
        for (int i = 0; i < 200; ++i) PumpOnce();
        return opened && page->CellCount() == 3;
    }
    bool LogIn() {
        const std::vector<int> before = Tasks();
        if (!sim_.Start()) return false;
        for (int task : Tasks())
            if (std::find(before.begin(), before.end(), task) == before.end()) simTasks_.push_back(task);
        if (!vxtest::LogInToSimulator(sim_)) return false;
        auto* list = new EArray<STKMS>();
        for (int i = 0; i < bench::kCards; ++i) list->Add(STKMS{0, uint16_t(i)});
        return GetRealClient()->Subscribe(list, uint16_t(bench::kCards)) == 0;
    }

    RegisteredViews views_;
    bench::FrameMarket market_;
    bench::ShownFrame frame_;
    quotesim::QuoteSim sim_;
    std::vector<int> simTasks_;
    HWND probe_ = nullptr;
    bool ok_ = false;
};

// 20,000 records over the thirty contracts in frames of about 8,000 bytes, all on the socket at once; the last record
// puts the first contract at a price no other record has. Items are records applied; key_ms is how long a key posted
// just after the flood was sent waited until it was handled.
void BM_FloodWithBoardTrendAndCandlesticks(benchmark::State& state) {
    FeedPage page;
    if (!page.Ok()) return state.SkipWithError("the page, the views or the login did not come up");
    const std::string flood = bench::RecordFrames(kFloodRecords, [](int64_t k) {
        const int r = int(k);
        const bool last = r + 1 == kFloodRecords;
        return FeedPage::Record(last ? 0 : r % bench::kCards, last ? 3599990 : 3500000 + (r * 7 % 500) * 100,
                                uint32_t(1000 + r));
    });
    QuoteRecord& first = GetMarket(0)->quotes[0];
    double keyMs = 0, worstKeyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        first.last = 3500000;
        keyDone = false;
        state.ResumeTiming();
        if (!page.Sim().SendBytes(Channel::Realtime, flood)) return state.SkipWithError("the simulator did not send");
        const Clock::time_point posted = Clock::now();
        PostMessageA(page.Probe(), WM_KEYDOWN, VK_DOWN, 0);
        const Clock::time_point limit = posted + std::chrono::seconds(120);
        while (first.last != 3599990 || !keyDone) {
            PumpOnce();
            if (!page.ClientOpen()) return state.SkipWithError("the terminal closed the real-time channel");
            if (Clock::now() > limit) return state.SkipWithError("the flood was not applied in two minutes");
        }
        const double ms = std::chrono::duration<double, std::milli>(keyHandled - posted).count();
        keyMs += ms;
        if (ms > worstKeyMs) worstKeyMs = ms;
    }
    state.SetItemsProcessed(state.iterations() * kFloodRecords);
    state.counters["key_ms"] = benchmark::Counter(keyMs / double(state.iterations()));
    state.counters["worst_key_ms"] = benchmark::Counter(worstKeyMs);
}
BENCHMARK(BM_FloodWithBoardTrendAndCandlesticks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The process's resident memory now, in MiB.
double ResidentMiB() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Keys posted to the probe while a feed runs, each carrying the time it was posted, so a key that waits behind
// later ones is measured from its own posting: the wait of each handled key, in the order they were handled.
std::vector<double> feedKeyWaitsMs;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

LRESULT CALLBACK FeedKeyProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_KEYDOWN) {
        feedKeyWaitsMs.push_back(double(NowNs() - static_cast<int64_t>(l)) / 1e6);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

// The simulator pushing a rate of records a second for three seconds, paced by the wall clock every 5 ms (one record
// at 200/s, 500 in frames of about 8,000 bytes at 100,000/s), the thirty contracts in turn, while the GUI thread waits
// for messages; a key is posted to the GUI thread every 100 ms from another thread. read_per_s: records the terminal
// had applied by the end of the three seconds, a second (each record carries a total volume one above the last, so the
// highest applied volume tells how far it got); behind_s: how many seconds of the feed were still unread then;
// key_ms/worst_key_ms: the average and longest wait of the keys posted during the three seconds, each until it was
// handled, in the three seconds or in the reading of the rest after them (the console prints 1,000 ms and over as
// "1k"); keys: how many were posted; terminal_of_core: CPU time over wall time of the
// process less the simulator's thread and the thread that paces it (the terminal's GUI thread and the platform's pooled
// painting threads), gui_of_core the GUI thread's alone, server_of_core what was left out; rss_mib: the process's
// resident memory after the feed.
void BM_FeedAtRate(benchmark::State& state) {
    const int rate = int(state.range(0));
    FeedPage page;
    if (!page.Ok()) return state.SkipWithError("the page, the views or the login did not come up");
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FeedKeyProc;
    wc.lpszClassName = "VxBenchFeedKey";
    RegisterClassExA(&wc);
    HWND keys = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Wakes the waiting loop to look at the clock.
    SetTimer(keys, 1, 50, nullptr);
    constexpr uint32_t kVolumeBase = 100000000;
    constexpr int kFramesPerSecond = 200;
    const int perFrame = std::max(1, rate / kFramesPerSecond);
    auto applied = [] {
        double highest = 0;
        for (int i = 0; i < bench::kCards; ++i)
            highest = std::max(highest, double(GetMarket(0)->quotes[i].totalVolume));
        return int64_t(highest) - int64_t(kVolumeBase);
    };
    double cpu = 0, gui = 0, server = 0, wall = 0, read = 0, behind = 0;
    int64_t sent = 0;
    std::vector<double> keyWaits;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now(), end = start + std::chrono::seconds(3);
        std::atomic<int64_t> pushed{sent};
        std::atomic<int> keysPosted{0};
        std::atomic<bool> failed{false}, fed{false};
        double feeder = 0;
        feedKeyWaitsMs.clear();
        const double cpu0 = ProcessCpuSeconds(), gui0 = ThreadCpuSeconds(), sim0 = page.SimulatorCpuSeconds();
        std::thread feed([&] {
            Clock::time_point next = start, nextKey = start + std::chrono::milliseconds(100);
            for (int64_t r = pushed; next < end;) {
                const std::string frames = bench::RecordFrames(perFrame, [&](int64_t k) {
                    const int64_t n = r + k;
                    return FeedPage::Record(int(n % bench::kCards), 3500000 + int32_t(n * 7 % 500) * 100,
                                            uint32_t(kVolumeBase + n + 1));
                });
                r += perFrame;
                if (!page.Sim().SendBytes(Channel::Realtime, frames)) {
                    failed = true;
                    break;
                }
                pushed = r;
                if (Clock::now() >= nextKey) {
                    if (PostMessageA(keys, WM_KEYDOWN, VK_DOWN, static_cast<LPARAM>(NowNs()))) ++keysPosted;
                    nextKey += std::chrono::milliseconds(100);
                }
                next += std::chrono::microseconds(1000000 / kFramesPerSecond);
                std::this_thread::sleep_until(next);
            }
            feeder = ThreadCpuSeconds();
            fed = true;
        });
        MSG msg;
        while (Clock::now() < end && GetMessageA(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const int64_t readByEnd = applied() - sent;
        const double cpuEnd = ProcessCpuSeconds(), guiEnd = ThreadCpuSeconds();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The feeder may wait on a full socket for the terminal to read.
        while (!fed) PumpOnce();
        feed.join();
        const int64_t pushedNow = pushed;
        const double serverPart = page.SimulatorCpuSeconds() - sim0 + feeder;
        cpu += cpuEnd - cpu0 - serverPart;
        server += serverPart;
        gui += guiEnd - gui0;
        wall += seconds;
        state.SetIterationTime(seconds);
        read += double(readByEnd);
        behind += double(pushedNow - sent - readByEnd) / double(rate);
        if (failed) return state.SkipWithError("the simulator could not send the feed");
        if (!page.ClientOpen()) return state.SkipWithError("the terminal closed the real-time channel");
        // The rest of the feed is read before the next round, and the keys still waiting are handled, out of the CPU
        // column as out of the time.
        state.PauseTiming();
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
        while ((applied() < pushedNow || int(feedKeyWaitsMs.size()) < keysPosted) && Clock::now() < limit) PumpOnce();
        if (int(feedKeyWaitsMs.size()) != keysPosted) return state.SkipWithError("a key posted was not handled");
        keyWaits.insert(keyWaits.end(), feedKeyWaitsMs.begin(), feedKeyWaitsMs.end());
        sent = pushedNow;
        state.ResumeTiming();
    }
    KillTimer(keys, 1);
    DestroyWindow(keys);
    const double rounds = double(state.iterations());
    state.SetItemsProcessed(int64_t(read));
    state.counters["read_per_s"] = benchmark::Counter(read / wall);
    state.counters["behind_s"] = benchmark::Counter(behind / rounds);
    double keyMs = 0, worstKeyMs = 0;
    for (double ms : keyWaits) {
        keyMs += ms;
        worstKeyMs = std::max(worstKeyMs, ms);
    }
    state.counters["keys"] = benchmark::Counter(double(keyWaits.size()));
    state.counters["key_ms"] = benchmark::Counter(keyWaits.empty() ? 0 : keyMs / double(keyWaits.size()));
    state.counters["worst_key_ms"] = benchmark::Counter(worstKeyMs);
    state.counters["terminal_of_core"] = benchmark::Counter(cpu / wall);
    state.counters["gui_of_core"] = benchmark::Counter(gui / wall);
    state.counters["server_of_core"] = benchmark::Counter(server / wall);
    state.counters["rss_mib"] = benchmark::Counter(ResidentMiB());
}
BENCHMARK(BM_FeedAtRate)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
