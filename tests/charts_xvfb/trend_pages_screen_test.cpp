// The trend chart's deal-detail and price-distribution pages on a real display, reached by their commands and left
// by Esc: rows of deals and bars in their colours over colour 0 (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <vector>

#include "marketdata/market_data.h"
#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

class TrendPagesOnScreen : public TrendFormTest {
  protected:
    TrendPagesOnScreen() {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
    }
    static int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }
};

TEST_F(TrendPagesOnScreen, DealAndDistributionPagesFillTheChartAreaAndEscReturnsToTheTrend) {
    ASSERT_TRUE(ready);
    TMarketData* m = GetMarket(kFutures);
    m->marketState = kMarketRunning;
    m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
    m->ComputeTradeDate();
    SeedTrendDay(60);
    std::vector<TickSetup> ticks;
    for (int i = 0; i < 300; ++i)
        ticks.push_back({50000000 + (i % 9) * 10000, 2.0 * (i + 1), static_cast<uint8_t>(1 + i % 3),
                         static_cast<uint32_t>(1000 + i % 5), 9, i / 60 % 60, i % 60});
    markets.DataFile("shfe/tick/cu2405.tk1", TickFileBytes(DateTimeParts(2024, 3, 12, 9, 0, 0), ticks));
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    packgrab::ScreenShot trend(chart->GetHandle(), chart->ChartRect.right, chart->ChartRect.bottom);
    ASSERT_TRUE(PumpUntil([&] { return trend.Grab(); }));
    const struct {
        uint8_t command;
        const char* name;
    } pages[] = {{28, "trend_deal_page"}, {30, "trend_distribution_page"}};
    for (const auto& page : pages) {
        chart->ShowSubPage(page.command);
        ASSERT_TRUE(PumpUntil([&] {
            chart->LayoutAndPaint(true);
            return chart->Panel2->GetVisible() || chart->Panel3->GetVisible();
        }));
        // The page covers the trend: most of the chart area changes.
        packgrab::ScreenShot shot(chart->GetHandle(), chart->ChartRect.right, chart->ChartRect.bottom);
        ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Differing(shot.shot, trend.shot) > 2000; }, 5000))
            << page.name;
        shot.Save(page.name);
        PressKey(chart->GetHandle(), VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !chart->Panel2->GetVisible() && !chart->Panel3->GetVisible(); }));
        EXPECT_EQ(chart->attr.modeBits, 0);
    }
}

}  // namespace
