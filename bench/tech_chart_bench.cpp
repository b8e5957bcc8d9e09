// The candlestick chart kept live: one appended one-minute bar (WM_DATA_AGENT 0) on a chart of 15,000 and of
// 140,000 bars with K and MA, VOL and MACD (bar copy, time axis, pane 0), the one-second deferred pass that follows
// it, rendering excluded; and the forward ex-rights adjustment of 15,000 bars by 40 events.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "charts/tech_exrights.h"
#include "charts/tech_form.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "vcl/form.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

class Services : public ViewServices {
  public:
    explicit Services(HWND host) : host_(host) {}
    HWND MainWindow() override { return host_; }

  private:
    HWND host_;
};

void RunPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string ReadShipped(const char* name) {
    std::ifstream in(std::string(VX_PROJECT_ROOT) + "/dist/cfg/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Bars of 09:00-14:59, 360 a day, from 2020-01-02 on.
std::string MinuteBars(int n) {
    std::string bytes;
    PackedDateTime day = PackedDateTime::Make(2020, 1, 2);
    for (int i = 0; i < n; ++i) {
        const int minute = i % 360;
        if (i > 0 && minute == 0) NextDay(day);
        PackedDateTime t = day;
        t.hour = 9 + minute / 60;
        t.minute = minute % 60;
        BarRecord b{};
        b.time = t.Value();
        b.close = 450000 + (i % 97) * 20 - (i % 13) * 35;
        b.open = b.close - 10;
        b.high = b.close + 40;
        b.low = b.close - 40;
        b.volume = 100 + i % 50;
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    return bytes;
}

bench::Market Futures() {
    bench::Market m;
    m.id = 2000;
    m.folder = "shfe";
    m.varieties = {{"au", 100, {{900, 1130}, {1330, 1500}}}};
    // One contract per chart size, each read at the size of its own chart.
    for (const char* code : {"au2406", "au2408"}) {
        NAMEITEM item = bench::NameItem(code);
        m.names.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    return m;
}

// A one-minute chart of 1600 x 900 with K and MA, VOL and MACD over n bars.
class LiveChart {
  public:
    explicit LiveChart(int n) : tree_({Futures()}), host_(nullptr) {
        const int contract = n > 15000 ? 1 : 0;
        bench::WriteBytes(tree_.DataFolder("shfe") / "min1" / (contract ? "au2408.m12" : "au2406.m12"), MinuteBars(n));
        bench::WriteBytes(tree_.Root() / "vexa/cfg/usersetting.ini", ReadShipped("usersetting.ini"));
        bench::WriteBytes(tree_.Root() / "vexa/cfg/VxIndexS.dat", ReadShipped("VxIndexS.dat"));
        std::filesystem::create_directories(tree_.Root() / "VexaUser");
        strcpy(UserPath, "..\\..\\VexaUser\\");
        MaxDataRecords = n;
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 6, 59);
        ok_ = tree_.Made() && InitMarkets(1, nullptr);
        if (!ok_) return;
        CVxIndexManager::Instance()->Clear();
        CVxIndexManager::Instance()->LoadFiles();
        host_.SetBorderStyle(bsNone);
        host_.SetBounds(0, 0, 1600, 900);
        host_.Show();
        services_ = new Services(host_.GetHandle());
        SetViewServices(services_);
        RegisterTechChart();
        page_ = new TMultiViewMain(&host_, 1, nullptr);
        RunPending();
        MVCDATA_16& record = *page_->Cells->GetAt(0)->data;
        record.graphCount = 3;
        strcpy(record.graphNames[0], "K");
        strcpy(record.graphNames[1], "VOL");
        strcpy(record.graphNames[2], "MACD");
        VIEW_ATTR_15 attributes;
        InitViewAttr(ViewKind::KLine, attributes);
        attributes.contract.Set(STKPTR(0, 0, static_cast<uint16_t>(contract)));
        attributes.period = 1;
        chart_ = dynamic_cast<TTechForm*>(page_->CreateView(page_->Cells->GetAt(0)->node, attributes, false, 1, false));
        for (int i = 0; i < 20; ++i) RunPending();
    }
    ~LiveChart() {
        delete page_;
        RegisterViewClass(ViewKind::KLine, nullptr);
        SetViewServices(nullptr);
        delete services_;
        CVxIndexManager::Instance()->Clear();
        MaxDataRecords = 15000;
    }
    // Empty when the chart holds every bar with its indicators computed, else what is missing.
    std::string Missing(int n) const {
        if (!ok_) return "market tree not made";
        if (!chart_) return "no chart";
        // The agent drops a few hundred of the file's bars; the chart holds the rest.
        if (chart_->barCount < static_cast<uint32_t>(n) / 10 * 9) return "bars: " + std::to_string(chart_->barCount);
        if (!chart_->panes[2] || chart_->panes[2]->computedCount != chart_->barCount) return "third pane not computed";
        return "";
    }
    TTechForm* Chart() const { return chart_; }

  private:
    bench::Tree tree_;
    TForm host_;
    Services* services_ = nullptr;
    TMultiViewMain* page_ = nullptr;
    TTechForm* chart_ = nullptr;
    bool ok_ = false;
};

// The newest bar moves with each deal; the agent tells the chart with code 0.
void LiveBar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LiveChart live(n);
    if (const std::string missing = live.Missing(n); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    TTechForm* chart = live.Chart();
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    auto* bars = static_cast<BarRecord*>(agent->records);
    int step = 0;
    for (auto _ : state) {
        bars[agent->count - 1].close += (++step % 2) ? 20 : -20;
        SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    }
    benchmark::DoNotOptimize(chart->panes[0]->computedCount);
}
BENCHMARK(LiveBar)->Arg(140000)->Arg(15000)->Unit(benchmark::kMicrosecond);

// The one-second pass after an appended bar: the chain behind pane 0 and the sub panes, incrementally.
void DeferredPass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LiveChart live(n);
    if (const std::string missing = live.Missing(n); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    TTechForm* chart = live.Chart();
    for (auto _ : state) {
        state.PauseTiming();
        SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
        state.ResumeTiming();
        chart->ViewCommand(8, chart->attr.contract.Get(), 3, 0);
    }
    benchmark::DoNotOptimize(chart->panes[2]->computedCount);
}
BENCHMARK(DeferredPass)->Arg(140000)->Arg(15000)->Unit(benchmark::kMicrosecond);

// Every event after every bar: the worst case of the forward adjustment.
void ForwardAdjustment(benchmark::State& state) {
    std::string file = MinuteBars(15000);
    std::vector<BarRecord> series(15000);
    memcpy(series.data(), file.data(), file.size());
    std::vector<WeightRecord> events(40);
    PackedDateTime day = PackedDateTime::Make(2021, 1, 4);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i] = WeightRecord{};
        events[i].date = day.Value();
        events[i].bonus = 1000 + static_cast<uint32_t>(i);
        events[i].dividend = 50;
        for (int d = 0; d < 30; ++d) NextDay(day);
    }
    std::vector<BarRecord> bars(series.size());
    for (auto _ : state) {
        state.PauseTiming();
        bars = series;
        state.ResumeTiming();
        ApplyForwardAdjustment(bars.data(), static_cast<uint32_t>(bars.size()), events.data(),
                               static_cast<uint32_t>(events.size()));
        benchmark::DoNotOptimize(bars.data());
    }
}
BENCHMARK(ForwardAdjustment)->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
