#pragma once
// The candlestick chart benchmarks' market and page: nine copper futures whose one-minute files hold the same number
// of bars, each contract on days of its own, and a page cell that opens a one-minute chart of one of them with K
// (and MA) and the given sub panes, the shipped settings and indicator store in place.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_tree.h"
#include "bench/view_page.h"
#include "charts/tech_form.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"

namespace bench {

// One-minute bars of 09:00-11:29 and 13:30-14:59 (240 a day) from 2019-01-02 plus skipDays, every day a trading
// day.
inline std::string MinuteBars(int n, int skipDays = 0) {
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
        AppendRecord(bytes, b);
    }
    return bytes;
}

class TechChartPage {
  public:
    static constexpr int kContracts = 9;

    TechChartPage(int bars, int width, int height) : tree_({Futures()}), page_(nullptr), bars_(bars) {
        // The later contracts trade on days of their own, so every time they bring is new to a merged axis.
        for (int i = 0; i < kContracts; ++i)
            WriteBytes(tree_.DataFolder("shfe") / "min1" / (Code(i) + ".m12"), MinuteBars(bars, i * (bars / 240 + 1)));
        WriteBytes(tree_.Root() / "vexa/cfg/usersetting.ini", Shipped("usersetting.ini"));
        WriteBytes(tree_.Root() / "vexa/cfg/VxIndexS.dat", Shipped("VxIndexS.dat"));
        std::filesystem::create_directories(tree_.Root() / "VexaUser");
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // A bar agent reads the file short of room for the current day's bars (twice the longest session and 16),
        // so the limit leaves that room and the chart holds every bar of the file. The shared read buffer is sized
        // by the limit when first taken, so it is taken anew.
        MaxDataRecords = bars + 2 * 240 + 16;
        FreeBarScratchBuffer();
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 6, 59);
        made_ = tree_.Made() && InitMarkets(1, nullptr);
        if (!made_) return;
        CVxIndexManager::Instance()->Clear();
        CVxIndexManager::Instance()->LoadFiles();
        page_ = std::make_unique<ViewPage>(width, height);
        RegisterTechChart();
    }
    ~TechChartPage() {
        page_.reset();
        CVxIndexManager::Instance()->Clear();
        FreeBarScratchBuffer();
        MaxDataRecords = 15000;
    }
    TechChartPage(const TechChartPage&) = delete;
    TechChartPage& operator=(const TechChartPage&) = delete;

    // The chart of the contract through its first show (bars, indicators, layout, render and composition); a
    // chart opened before in the cell goes. Null when the page made none.
    TTechForm* Open(int contract, const std::vector<const char*>& subPanes) {
        if (!page_) return nullptr;
        MVCDATA_16& record = *page_->page->Cells->GetAt(0)->data;
        record.graphCount = static_cast<int32_t>(subPanes.size() + 1);
        strcpy(record.graphNames[0], "K");
        for (size_t i = 0; i < subPanes.size(); ++i) strcpy(record.graphNames[i + 1], subPanes[i]);
        VIEW_ATTR_15 attributes;
        InitViewAttr(ViewKind::KLine, attributes);
        attributes.contract.Set(STKPTR(0, 0, static_cast<uint16_t>(contract)));
        attributes.period = 1;
        chart_ = dynamic_cast<TTechForm*>(page_->Open(attributes));
        for (int i = 0; i < 20 && chart_ && !chart_->shown; ++i) RunPending();
        return chart_;
    }

    // A blank view in the cell in place of the chart, so the chart and the data only it held go.
    void Close() {
        if (!page_) return;
        VIEW_ATTR_15 blank;
        blank.kind = ViewKind::Blank;
        page_->page->CreateView(page_->page->Cells->GetAt(0)->node, blank, false, 1, false);
        chart_ = nullptr;
        RunPending();
    }

    // Empty when the chart shows every bar of its file with every pane computed, else what is missing.
    std::string Missing() const {
        if (!made_) return "market tree not made";
        if (!chart_ || !chart_->shown || !chart_->offscreen) return "chart not shown";
        if (chart_->barCount != static_cast<uint32_t>(bars_)) return "bars held: " + std::to_string(chart_->barCount);
        for (int p = 0; p < chart_->PaneCount(); ++p)
            if (!chart_->panes[p] || chart_->panes[p]->computedCount != chart_->barCount)
                return "pane " + std::to_string(p) + " not computed";
        return "";
    }
    bool Made() const { return made_; }

  private:
    static std::string Code(int i) { return "cu24" + std::to_string(9 + i); }

    static std::string Shipped(const char* name) {
        std::ifstream in(std::string(VX_PROJECT_ROOT) + "/dist/cfg/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static Market Futures() {
        Market m;
        m.id = 2000;
        m.folder = "shfe";
        m.varieties = {{"cu", 100, {{900, 1130}, {1330, 1500}}}};
        for (int i = 0; i < kContracts; ++i) AppendRecord(m.names, NameItem(Code(i)));
        return m;
    }

    Tree tree_;
    std::unique_ptr<ViewPage> page_;
    TTechForm* chart_ = nullptr;
    bool made_ = false;
    int bars_;
};

}  // namespace bench
