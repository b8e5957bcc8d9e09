// A page holding a small test chart derived from TDrawView over markets of every kind the side panel tells apart
// (domestic futures, spot, foreign futures, stocks with an index, the treasury-future exchange), with fixed text
// metrics, distinct colours and recording fakes of the main frame's services.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/shared/chart_services_fake.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/page_fixture.h"
#include "tests/shared/quiet_chart.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/ole2.h"

namespace vxtest {

// Sets up an application-like surrounding in which side panel and chart tests can open one chart
// at a time and look at what it does. The ChartTest constructor loads the markets, replaces the
// global colours, text measure, services and view factories, and only then makes the page. Open
// fills a view attribute, has the page build the view through MakeTestChart and returns it once
// shown. The destructor deletes the page first and then puts the globals back. The constants are
// positions in the list ChartMarketSetups returns, so the two must change together.
constexpr int kFutures = 0, kSpot = 1, kForeign = 2, kStocks = 3, kTreasury = 4;

inline std::vector<MarketSetup> ChartMarketSetups() {
    MarketSetup futures;
    futures.id = 2000, futures.kind = 1, futures.folder = "shfe";
    futures.varieties = {{100, "cu", {{900, 1130}, {1330, 1500}}}, {110, "cuo", {{900, 1130}, {1330, 1500}}}};
    MarketSetup spot;
    spot.id = 5000, spot.kind = 5, spot.folder = "spot";
    spot.varieties = {{204, "sp", {{900, 1130}, {1330, 1500}}}};
    MarketSetup foreign;
    foreign.id = 4000, foreign.kind = 4, foreign.folder = "cme";
    foreign.varieties = {{100, "GC", {{900, 1130}, {1330, 1500}}}};
    MarketSetup stocks;
    stocks.id = 1000, stocks.kind = 0, stocks.folder = "sh";
    // Overrides MarketSetup's default of 900, so that the market opens with its first session at
    // 930.
    stocks.open = 930;
    stocks.varieties = {{1, "A", {{930, 1130}, {1300, 1500}}}, {10, "idx", {{930, 1130}, {1300, 1500}}}};
    MarketSetup treasury;
    treasury.id = 2300, treasury.kind = 1, treasury.folder = "cffex";
    treasury.varieties = {{100, "TF", {{930, 1130}, {1300, 1500}}}};
    return {futures, spot, foreign, stocks, treasury};
}

// "0" is 7 pixels wide, a Chinese character 12, every text 14 high.
inline SIZE FixedMeasure(HDC, HFONT, const char* text) {
    int width = 0;
    // Read as unsigned, because a signed char above 0x7F is negative and would fail the lead byte
    // test.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // A lead byte and its trail byte count as one character, so two letters and one Chinese
        // character measure 7 + 7 + 12 = 26. The p[1] check keeps the extra step from passing the
        // terminator; a lone lead byte counts 7.
        if (*p >= 0x81 && p[1]) {
            width += 12;
            ++p;
        } else {
            width += 7;
        }
    }
    return SIZE{width, 14};
}

class TestChart : public QuietChart<> {
  public:
    using QuietChart<>::QuietChart;
    // Names TDrawView in the final call, so an override in QuietChart would be bypassed. Commands
    // other than ShowContract go straight through unrecorded.
    int32_t ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        if (code == ViewCommand::ShowContract) {
            told.push_back(contract.ToInt());
            toldBlocks.push_back(a);
            // Stored before the two calls below, which get no argument naming the new contract.
            attr.contract.Set(contract);
            LoadDealSettings();
            ResetSidePanel();
        }
        return TDrawView::ViewCommand(code, contract, a, b);
    }
    // Grows together with toldBlocks: entry i of both comes from the same command.
    std::vector<uint32_t> told;
    std::vector<int32_t> toldBlocks;  // the block given with each contract
};

inline TMultiViewChild* MakeTestChart(TMultiViewMain* page, uint8_t, const VIEW_ATTR_15* a, MVCDATA_16* d,
                                      EArray<VIEW_ATTR_15>* h, PageNode* n) {
    return new TestChart(page, a, d, h, n);
}

class ChartTest : public ::testing::Test {
  protected:
    ChartTest() : markets(ChartMarketSetups()), services(&host) {
        markets.NameTable("shfe", {{"cu2405", "沪铜2405", 0}, {"cu2406", "沪铜2406", 0}, {"cu2405C50000", "铜购", 1}});
        markets.NameTable("spot", {{"SP01", "现货一", 0}});
        markets.NameTable("cme", {{"GC2406", "黄金", 0}});
        markets.NameTable("sh", {{"600000", "浦发银行", 0}, {"000001", "上证指数", 1}});
        markets.NameTable("cffex", {{"040101", "国债", 0}});
        ready = markets.Init();
        savedScheme = ColorScheme;
        // Red carries the slot number, so a drawn pixel can be traced to its slot: slot 5 is
        // RGB(5, 100, 195).
        for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = static_cast<int32_t>(RGB(i, 100, 200 - i));
        ColorScheme.colors[0] = 0;
        SetSidePanelMeasure(FixedMeasure);
        // The process entry initialises OLE before any view registers its drop target.
        OleInitialize(nullptr);
        SetViewServices(&services);
        SetChartServices(&chartServices);
        RegisterViewClass(ViewKind::Trend, MakeTestChart);
        RegisterViewClass(ViewKind::KLine, MakeTestChart);
        host.SetBounds(0, 0, 800, 600);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->shown != 0; }));
    }
    ~ChartTest() override {
        // Goes first, while the services, factories and OLE its views may use are still in place.
        delete page;
        OleUninitialize();
        RegisterViewClass(ViewKind::Trend, nullptr);
        RegisterViewClass(ViewKind::KLine, nullptr);
        SetChartServices(nullptr);
        SetViewServices(nullptr);
        SetSidePanelMeasure(nullptr);
        ColorScheme = savedScheme;
    }
    static STKPTR Ref(int market, int index) {
        STKPTR p(static_cast<uint8_t>(market), 0, static_cast<uint16_t>(index));
        p.Validate();
        return p;
    }
    static QuoteRecord& Quote(const STKPTR& p) { return GetMarket(p.market)->quotes[p.index]; }
    static NAMEITEM* Item(const STKPTR& p) { return GetNameItem(p); }
    // Opens a chart of the contract in the page's cell, shown.
    TestChart* Open(const STKPTR& contract, ViewKind kind = ViewKind::Trend, uint32_t property = 0) {
        VIEW_ATTR_15 a;
        InitViewAttr(kind, a);
        a.contract.Set(contract);
        a.property = property;
        // Written before the view is created, so the configuration and the attribute already agree
        // while the chart is built.
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Property", static_cast<int32_t>(property));
        TMultiViewChild* made = page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false);
        // Null when the factory for this kind makes something other than a TestChart; the test
        // then fails and the caller gets null.
        auto* chart = dynamic_cast<TestChart*>(made);
        EXPECT_NE(chart, nullptr);
        if (!chart) return nullptr;
        EXPECT_TRUE(PumpUntil([&] { return chart->shown != 0; }));
        Drain();
        return chart;
    }
    // Waits until everything queued before now has been handled.
    void Drain() { vxtest::Drain(host.GetHandle()); }

    MarketTree markets;
    bool ready = false;
    COLORSCHEME savedScheme;
    // Must stay declared before services, which is given its address; members are destroyed in
    // reverse order, so host also outlives services.
    HostForm host;
    RecordingViewServices services;
    RecordingChartServices chartServices;
    TMultiViewMain* page = nullptr;
};

}  // namespace vxtest
