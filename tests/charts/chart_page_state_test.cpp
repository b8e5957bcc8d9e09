// A chart's live state saved with its page: a candlestick chart's panes, indicators, parameters, overlays, pane
// shares and information panel, and a trend chart's panes and information panel, come back when the page is opened
// again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charts/trend_form.h"
#include "formula/index_record.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "views/page_list.h"

namespace vxtest {
namespace {

// Each test opens a chart in the page's single cell, changes its live state through the calls and
// menu items a user would reach, then saves the page, deletes it and builds a new one from the
// saved file. What the new chart shows can therefore only have come through that file. Chart
// pointers taken before the reopening belong to the old page, so the tests fetch the chart again
// afterwards.
class ChartPageState : public TechTest {
  protected:
    ChartPageState() {
        markets.Tree().WriteFile("VexaUser/.keep", "");
        // The page count is global, so it is zeroed before and after each test to keep one test's
        // saved pages from counting in the next.
        PageCount = 0;
        RegisterTrendChart();
    }
    ~ChartPageState() override {
        RegisterViewClass(ViewKind::Trend, nullptr);
        PageCount = 0;
    }
    // Saves the page under a new name and opens the file again as the page.
    void SaveAndReopen() {
        ASSERT_TRUE(page->SavePageAsNamed("图表"));
        // The path is copied into a string of its own because the page holding it is deleted on
        // the next line.
        const std::string path = page->PagePath;
        delete page;
        page = new TMultiViewMain(&host, 0, path.c_str());
        ASSERT_EQ(page->CellCount(), 1);
        ASSERT_TRUE(PumpUntil([&] { return page->Cells->GetAt(0)->shown != 0; }));
        vxtest::Drain(page->GetHandle());
    }
    // Null when the cell holds another kind of view, which the tests assert against before using
    // it.
    TTechForm* Chart() { return dynamic_cast<TTechForm*>(page->Cells->GetAt(0)); }
};

// Parameter i occupies bytes 8*i to 8*i+7, so parameter 2 starts at byte 16; memcpy avoids reading
// a double through a byte pointer that may not be aligned.
double StoredParam(const uint8_t (&block)[kParamBlockSize], int i) {
    double v;
    memcpy(&v, block + i * 8, 8);
    return v;
}

// The slot after the last parameter is filled with 0xFF. It is compared byte by byte because that
// pattern read as a double is a NaN, which equals nothing, itself included.
bool EndsParams(const uint8_t (&block)[kParamBlockSize], int i) {
    for (int b = 0; b < 8; ++b)
        if (block[i * 8 + b] != 0xFF) return false;
    return true;
}

TEST_F(ChartPageState, CandlestickPanesIndicatorsOverlaysAndPanelComeBack) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "MACD", "VOL"});
    TTechForm* chart = Open(Ref(kNight, 0), 8, &record);
    ASSERT_NE(chart, nullptr);
    // KDJ takes the place of VOL in the third pane, so the saved names must differ from those the
    // record started with.
    chart->ApplyIndicator("KDJ", true);
    ASSERT_EQ(Chain(chart->panes[2]), "KDJ");
    chart->AddOverlay(Ref(kNight, 1), true, true);
    chart->N5->Click();
    chart->paneRatios[0] = 0.5, chart->paneRatios[1] = 0.3, chart->paneRatios[2] = 0.2;
    const uint32_t kdjParams = chart->panes[2]->paramCount;
    ASSERT_GT(kdjParams, 0u);
    ASSERT_LT(kdjParams, 16u);
    const double firstKdj = chart->panes[2]->params[0].value;

    // Capturing into the cell's record first lets the checks below tell a wrong capture from a
    // wrong save or load.
    page->CaptureCellData(chart);
    const MVCDATA_16& saved = *chart->data;
    EXPECT_EQ(saved.graphCount, 3);
    EXPECT_STREQ(saved.graphNames[2], "KDJ");
    EXPECT_EQ(StoredParam(saved.graphParams[2], 0), firstKdj);
    EXPECT_TRUE(EndsParams(saved.graphParams[2], static_cast<int>(kdjParams)));
    // The main pane's chain is "K,MA", but K is left out of the overlay names: MA comes first and
    // an empty name follows it.
    EXPECT_STREQ(saved.overlayNames[0], "MA");
    EXPECT_EQ(saved.overlayNames[1][0], 0);
    EXPECT_EQ(saved.overlayContracts[0].Get().ToInt(), Ref(kNight, 1).ToInt());
    EXPECT_TRUE(saved.overlayContracts[1].EndsList());
    EXPECT_EQ(saved.firstOverlayFlag, 0);
    EXPECT_EQ(saved.firstOverlayOption, 1);
    EXPECT_EQ(saved.infoVisible, 1);

    SaveAndReopen();
    chart = Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->PaneCount(), 3);
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");
    EXPECT_EQ(Chain(chart->panes[1]), "MACD");
    EXPECT_EQ(Chain(chart->panes[2]), "KDJ");
    ASSERT_NE(chart->overlays, nullptr);
    EXPECT_EQ(chart->overlays->contract.ToInt(), Ref(kNight, 1).ToInt());
    EXPECT_TRUE(chart->Panel1->GetVisible());
    EXPECT_NEAR(chart->paneRatios[0], 0.5, 1e-6);
    EXPECT_NEAR(chart->paneRatios[1], 0.3, 1e-6);
}

TEST_F(ChartPageState, AnArbitrageComesBackAsAnArbitrageWithItsPriceField) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(1, {"K"});
    TTechForm* chart = Open(Ref(kNight, 0), 8, &record);
    ASSERT_NE(chart, nullptr);
    // Price field 1 and mode 2 differ, so swapping them on the way through the file would show.
    chart->SetArbitrage(Ref(kNight, 1), 1, 2, true);
    SaveAndReopen();
    chart = Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->InArbitrage());
    EXPECT_EQ(chart->overlays->contract.ToInt(), Ref(kNight, 1).ToInt());
    EXPECT_EQ(chart->arbitragePriceField, 1u);
    EXPECT_EQ(chart->arbitrageMode, 2);
}

TEST_F(ChartPageState, TrendPaneCountAndPanelComeBack) {
    ASSERT_TRUE(ready);
    VIEW_ATTR_15 a;
    InitViewAttr(ViewKind::Trend, a);
    a.contract.Set(Ref(kNight, 0));
    // The record is set before the view is created from it: two panes and a hidden panel, the
    // opposite of what the clicks below leave.
    page->Cells->GetAt(0)->data->trendPanes = 2;
    page->Cells->GetAt(0)->data->infoVisible = 0;
    auto* trend = dynamic_cast<TRendForm*>(page->CreateView(page->Cells->GetAt(0)->node, a, false, 1, false));
    ASSERT_NE(trend, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return trend->shown != 0; }));
    ASSERT_FALSE(trend->Panel1->GetVisible());
    trend->N7->Click();
    trend->N5->Click();
    ASSERT_TRUE(trend->Panel1->GetVisible());
    SaveAndReopen();
    trend = dynamic_cast<TRendForm*>(page->Cells->GetAt(0));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->paneCount, 1);
    EXPECT_TRUE(trend->Panel1->GetVisible())
        << int(trend->data->infoVisible) << " " << trend->N5->GetChecked() << " " << trend->GetClientWidth();
}

}  // namespace
}  // namespace vxtest
