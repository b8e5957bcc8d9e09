// A page holding candlestick charts over a futures exchange with a night session, a stock exchange whose shares
// carry ex-rights weights and an index-futures exchange; the shipped system indicators; day bars written to the
// data tree; recording fakes of the main frame's services.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "charts/tech_exrights.h"
#include "charts/tech_form.h"
#include "charts/tech_host.h"
#include "charts/tech_period.h"
#include "charts/tech_settings.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/user_path.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/chart_host_fakes.h"
#include "tests/shared/chart_services_fake.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/page_fixture.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/ole2.h"

namespace vxtest {

// These are positions in the vector TechMarketSetups returns, so the order there must not change;
// a test's further markets go after them.
constexpr int kNight = 0, kStock = 1, kIndexFutures = 2;

inline std::vector<MarketSetup> TechMarketSetups() {
    MarketSetup night;
    night.id = 2100, night.kind = 1, night.folder = "shfe";
    // Hours run on past midnight: 3900 is 15:00 of the next day, and the session end 2630 below is
    // 02:30.
    night.open = 2100, night.close = 3900;
    night.varieties = {{100, "au", {{2100, 2630}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    MarketSetup stocks;
    stocks.id = 1000, stocks.kind = 0, stocks.folder = "sh";
    stocks.open = 930;
    stocks.varieties = {{kStockVarietyKind, "A", {{930, 1130}, {1300, 1500}}}};
    MarketSetup index;
    index.id = 2300, index.kind = 1, index.folder = "cffex";
    index.open = 930;
    index.varieties = {{100, "IF", {{930, 1130}, {1300, 1500}}}};
    return {night, stocks, index};
}

// Read in binary so that no byte is converted. A file that can't be opened gives an empty string,
// not an error.
inline std::string ReadProjectFile(const std::string& relative) {
    std::ifstream in(ProjectRoot() + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The range always encloses the open and the close: a close of 4600 gives open 4590, high 4620 and
// low 4580. Tests overwrite single fields where they need others.
inline BarRecord DayBar(int y, int m, int d, int32_t close) {
    BarRecord b{};
    b.time = PackedDateTime::Make(y, m, d).Value();
    b.open = close - 10;
    b.high = close + 20;
    b.low = close - 20;
    b.close = close;
    b.volume = 1000;
    return b;
}

// n consecutive calendar days from 2023-01-01, closes walking around 10000.
inline std::string DayBars(int n, int32_t base = 10000) {
    std::string bytes;
    PackedDateTime t = PackedDateTime::Make(2023, 1, 1);
    for (int i = 0; i < n; ++i) {
        // The closes stay between base - 28 and base + 160. The last of 300 bars, with i = 299,
        // closes at base + 100 - 28 = base + 72.
        BarRecord b = DayBar(t.year, t.month, t.day, base + (i % 17) * 10 - (i % 5) * 7);
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
        NextDay(t);
    }
    return bytes;
}

// Builds the whole setting in its constructor in a fixed order: files, markets, indicator store,
// services, then the page that uses them. The destructor takes it down from the page backwards and
// puts the process-wide values back.
class TechTest : public ::testing::Test {
  protected:
    TechTest() : TechTest(TechMarketSetups(), nullptr) {}
    // More markets after the three, and name tables or files written over the defaults before the markets load.
    TechTest(std::vector<MarketSetup> setups, const std::function<void(MarketTree&)>& more)
        : markets(std::move(setups)), services(&host) {
        // The order of the names gives the contract index that Ref takes. The second share and the
        // second future get no day file below, so their charts open without bars.
        markets.NameTable("shfe", {{"au2406", "黄金2406", 0}, {"au2408", "黄金2408", 0}});
        markets.NameTable("sh", {{"600000", "浦发银行", 0}, {"600001", "邯郸钢铁", 0}});
        markets.NameTable("cffex", {{"IF2406", "沪深2406", 0}});
        // Runs after the default name tables, so that a test can replace them, and before Init
        // reads them. The default constructor passes null.
        if (more) more(markets);
        markets.Tree().WriteFile("vexa/cfg/usersetting.ini", ReadProjectFile("dist/cfg/usersetting.ini"));
        markets.Tree().WriteFile("vexa/cfg/VxIndexS.dat", ReadProjectFile("dist/cfg/VxIndexS.dat"));
        markets.DataFile("shfe/day/au2406.da2", DayBars(300, 4500));
        markets.DataFile("sh/day/600000.da2", DayBars(300));
        markets.DataFile("cffex/day/IF2406.da2", DayBars(300, 3500));
        // ASSERT macros can't be used in a constructor, so the result is kept and each test
        // asserts it first.
        ready = markets.Init();
        // UserPath is a global; it is saved here for the destructor to restore.
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // The indicator store is shared by the whole process and is emptied first, so nothing an
        // earlier test put into it remains.
        CVxIndexManager::Instance()->Clear();
        CVxIndexManager::Instance()->LoadFiles();
        ChartKLineMode = -1;
        ResetForcedReload();
        savedScheme = ColorScheme;
        // A fixed 7 by 14 pixels per byte of text keeps the side panel's layout independent of the
        // machine's fonts.
        SetSidePanelMeasure([](HDC, HFONT, const char* text) { return SIZE{7 * int(strlen(text)), 14}; });
        OleInitialize(nullptr);
        // The services, the chart host and the chart's registration must all be in place before
        // the page is created.
        SetViewServices(&services);
        SetChartServices(&chartServices);
        SetTechChartHost(&techHost);
        RegisterTechChart();
        host.SetBounds(0, 0, 900, 600);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->shown != 0; }));
    }
    ~TechTest() override {
        // The page goes first, while the services its charts may call are still installed.
        delete page;
        OleUninitialize();
        // A null factory takes the chart's registration back.
        RegisterViewClass(ViewKind::KLine, nullptr);
        SetTechChartHost(nullptr);
        SetChartServices(nullptr);
        SetViewServices(nullptr);
        SetSidePanelMeasure(nullptr);
        ColorScheme = savedScheme;
        CVxIndexManager::Instance()->Clear();
        strcpy(UserPath, savedUserPath);
        InstallDefaultModalFormResponder();
    }
    static STKPTR Ref(int market, int index) {
        STKPTR p(static_cast<uint8_t>(market), 0, static_cast<uint16_t>(index));
        p.Validate();
        return p;
    }
    // A chart of the contract in the page's cell, built from a page record and shown.
    TTechForm* Open(const STKPTR& contract, int period, const MVCDATA_16* record = nullptr, int32_t modeBits = 0) {
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::KLine, a);
        a.modeBits = modeBits;
        a.contract.Set(contract);
        a.period = static_cast<uint8_t>(period);
        PageNode* node = page->Cells->GetAt(0)->node;
        // The record has to be in the cell before CreateView, because the chart is built from it.
        if (record) *page->Cells->GetAt(0)->data = *record;
        TMultiViewChild* made = page->CreateView(node, a, false, 1, false);
        auto* chart = dynamic_cast<TTechForm*>(made);
        EXPECT_NE(chart, nullptr);
        if (!chart) return nullptr;
        // The chart is shown, its messages drained and its posted render done before it is
        // returned, so what a test counts afterwards comes from the test's own actions.
        EXPECT_TRUE(PumpUntil([&] { return chart->shown != 0; }));
        vxtest::Drain(chart->GetHandle());
        EXPECT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
        return chart;
    }
    // The renders so far, with what the chart noted for the queue's turn drawn first: a test reads the picture as
    // the user would see it once the queue turns.
    static uint32_t Renders(TTechForm* chart) {
        chart->RenderNow();
        return chart->renderCount;
    }
    // The pane count is passed on unchecked, so tests can ask for 0 or 9; names after the sixth
    // are ignored.
    static MVCDATA_16 Record(int panes, const std::vector<const char*>& names) {
        MVCDATA_16 d;
        d.graphCount = panes;
        for (size_t i = 0; i < names.size() && i < 6; ++i) strncpy(d.graphNames[i], names[i], 15);
        return d;
    }
    // Joins the names along the next pointers, such as "K,MA"; a null pane gives an empty string.
    static std::string Chain(const CVxIndex* index) {
        std::string s;
        for (; index; index = index->next) s += std::string(s.empty() ? "" : ",") + index->name;
        return s;
    }

    MarketTree markets;
    bool ready = false;
    char savedUserPath[260];
    COLORSCHEME savedScheme;
    // Declared ahead of services, which is given its address, so it is constructed earlier and
    // destroyed later.
    HostForm host;
    RecordingViewServices services;
    RecordingChartServices chartServices;
    RecordingTechHost techHost;
    // Owned by the fixture and deleted in the destructor.
    TMultiViewMain* page = nullptr;
};

}  // namespace vxtest
