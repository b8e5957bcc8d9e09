// The candlestick chart's picture at 1920 x 1080: render and composition of 2,000 visible bars with K and MA and
// three indicator panes; opening a chart on 140,000 one-minute bars through its first composition, the file load
// measured beside it; and the time axis merged from 15,000 bars and eight overlays of 15,000 disjoint times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "charts/tech_form.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "core/util_globals.h"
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

class FrameServices : public ViewServices {
  public:
    explicit FrameServices(HWND frame) : frame_(frame) {}
    HWND MainWindow() override { return frame_; }

  private:
    HWND frame_;
};

void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string Shipped(const char* name) {
    std::ifstream in(std::string(VX_PROJECT_ROOT) + "/dist/cfg/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One-minute bars of 09:00-11:29 and 13:30-14:59 (240 a day) from 2019-01-02 plus skipDays, every day a trading
// day.
std::string Minutes(int n, int skipDays = 0) {
    std::string bytes;
    PackedDateTime day = PackedDateTime::Make(2019, 1, 2);
    for (int i = 0; i < skipDays; ++i) NextDay(day);
    for (int i = 0; i < n; ++i) {
        const int m = i % 240;
        if (i > 0 && m == 0) NextDay(day);
        const int clock = m < 150 ? 9 * 60 + m : 13 * 60 + 30 + (m - 150);
        PackedDateTime t = day;
        t.hour = static_cast<uint32_t>(clock / 60);
        t.minute = static_cast<uint32_t>(clock % 60);
        BarRecord b{};
        b.time = t.Value();
        b.close = 380000 + (i % 89) * 30 - (i % 17) * 55;
        b.open = b.close + ((i % 3) - 1) * 25;
        b.high = std::max(b.open, b.close) + 45;
        b.low = std::min(b.open, b.close) - 45;
        b.volume = 50 + i % 70;
        b.openInterest = 20000 + static_cast<uint32_t>(i % 300);
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    return bytes;
}

bench::Market Futures() {
    bench::Market m;
    m.id = 2000;
    m.folder = "shfe";
    m.varieties = {{"cu", 100, {{900, 1130}, {1330, 1500}}}};
    for (int i = 0; i < 9; ++i) {
        NAMEITEM item = bench::NameItem("cu24" + std::to_string(9 + i));
        m.names.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    return m;
}

// A page of one cell filling 1920 x 1080, its chart opened on n one-minute bars with K (and MA) and the given
// sub panes.
class ChartPage {
  public:
    ChartPage(int n, const std::vector<const char*>& subPanes) : tree_({Futures()}), host_(nullptr), n_(n) {
        // The eight other contracts trade on days of their own, so every time they bring is new to the axis.
        for (int i = 0; i < 9; ++i)
            bench::WriteBytes(tree_.DataFolder("shfe") / "min1" / ("cu24" + std::to_string(9 + i) + ".m12"),
                              Minutes(n, i * (n / 240 + 1)));
        bench::WriteBytes(tree_.Root() / "vexa/cfg/usersetting.ini", Shipped("usersetting.ini"));
        bench::WriteBytes(tree_.Root() / "vexa/cfg/VxIndexS.dat", Shipped("VxIndexS.dat"));
        std::filesystem::create_directories(tree_.Root() / "VexaUser");
        strcpy(UserPath, "..\\..\\VexaUser\\");
        MaxDataRecords = n;
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 6, 59);
        ok_ = tree_.Made() && InitMarkets(1, nullptr);
        if (!ok_) return;
        CVxIndexManager::Instance()->Clear();
        CVxIndexManager::Instance()->LoadFiles();
        host_.SetBorderStyle(bsNone);
        host_.SetBounds(0, 0, 1920, 1080);
        host_.Show();
        services_ = new FrameServices(host_.GetHandle());
        SetViewServices(services_);
        RegisterTechChart();
        page_ = new TMultiViewMain(&host_, 1, nullptr);
        Drain();
        MVCDATA_16& record = *page_->Cells->GetAt(0)->data;
        record.graphCount = static_cast<int32_t>(subPanes.size() + 1);
        strcpy(record.graphNames[0], "K");
        for (size_t i = 0; i < subPanes.size(); ++i) strcpy(record.graphNames[i + 1], subPanes[i]);
    }
    ~ChartPage() {
        delete page_;
        RegisterViewClass(ViewKind::KLine, nullptr);
        SetViewServices(nullptr);
        delete services_;
        CVxIndexManager::Instance()->Clear();
        MaxDataRecords = 15000;
    }
    // Builds the chart and runs its first show: bars, indicators, layout, render and composition.
    TTechForm* Open() {
        VIEW_ATTR_15 attributes;
        InitViewAttr(ViewKind::KLine, attributes);
        attributes.contract.Set(STKPTR(0, 0, 0));
        attributes.period = 1;
        chart_ = dynamic_cast<TTechForm*>(page_->CreateView(page_->Cells->GetAt(0)->node, attributes, false, 1, false));
        for (int i = 0; i < 10 && chart_ && !chart_->shown; ++i) Drain();
        return chart_;
    }
    bool Built() const { return ok_ && chart_ && chart_->barCount == static_cast<uint32_t>(n_) && chart_->offscreen; }
    bool Ok() const { return ok_; }

  private:
    bench::Tree tree_;
    TForm host_;
    FrameServices* services_ = nullptr;
    TMultiViewMain* page_ = nullptr;
    TTechForm* chart_ = nullptr;
    bool ok_ = false;
    int n_;
};

// 2,000 bars fill the plot at zoom level 6; the side panel is put away so the bars have the whole width.
void RenderAndCompose(benchmark::State& state) {
    ChartPage page(2000, {"VOL", "MACD", "KDJ"});
    TTechForm* chart = page.Open();
    if (!page.Built()) {
        state.SkipWithError("chart not built");
        return;
    }
    if (chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
    chart->FormResize(chart);
    chart->SetZoomLevel(6);
    chart->fixedFirstBar = 0;
    if (chart->GetVisibleBarCount() != 2000) {
        state.SkipWithError("2,000 bars not visible");
        return;
    }
    for (auto _ : state) {
        chart->RenderChart();
        chart->RedrawChart(true);
    }
    state.counters["visible"] = chart->GetVisibleBarCount();
}
BENCHMARK(RenderAndCompose)->Unit(benchmark::kMillisecond);

// The chart's first show on 140,000 bars; every round opens the same page cell anew.
void OpenLargeChart(benchmark::State& state) {
    ChartPage page(140000, {"VOL", "MACD"});
    if (!page.Ok()) {
        state.SkipWithError("no tree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.Open());
        state.PauseTiming();
        if (!page.Built()) {
            state.SkipWithError("chart not built");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(OpenLargeChart)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the file load alone takes: the one-minute file read into a bar agent's records.
void LoadLargeFile(benchmark::State& state) {
    ChartPage page(140000, {"VOL", "MACD"});
    TTechForm* chart = page.Open();
    if (!page.Built()) {
        state.SkipWithError("chart not built");
        return;
    }
    for (auto _ : state) {
        DataAgentReload(chart->barAgent);
        Drain();
    }
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    state.counters["records"] = agent ? agent->count : 0;
}
BENCHMARK(LoadLargeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The axis of 15,000 bars merged with eight overlays of 15,000 times each, none shared.
void MergeOverlayAxis(benchmark::State& state) {
    ChartPage page(15000, {"VOL"});
    TTechForm* chart = page.Open();
    if (!page.Built()) {
        state.SkipWithError("chart not built");
        return;
    }
    for (int i = 1; i <= 8; ++i) chart->AddOverlay(STKPTR(0, 0, static_cast<uint16_t>(i)), false, i == 8);
    Drain();
    if (chart->axisCount != 9u * 15000u) {
        state.SkipWithError("overlays not merged");
        return;
    }
    for (auto _ : state) chart->MergeTimeAxis();
    state.counters["axis"] = chart->axisCount;
}
BENCHMARK(MergeOverlayAxis)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
