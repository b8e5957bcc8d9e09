// The page's ways into the real charts: Enter on a daily bar opens the trend of that bar's day in the cell, the
// cell menu switches between the candlestick and the trend chart of one contract, a chart opened in the shipped start
// page's board cell shows the default panes.
#include <gtest/gtest.h>

#include "charts/trend_form.h"
#include "core/window_messages.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

class ChartPageEntries : public TechTest {
  protected:
    ChartPageEntries() { RegisterTrendChart(); }
    ~ChartPageEntries() override { RegisterViewClass(ViewKind::Trend, nullptr); }
    template <typename View>
    View* CellView() {
        return dynamic_cast<View*>(page->Cells->GetAt(0));
    }
};

TEST_F(ChartPageEntries, EnterOnADailyBarOpensTheTrendOfThatDay) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    // 2023-10-18, a Wednesday, is slot 290 of the bars from 2023-01-01.
    const int slot = 290;
    ASSERT_GE(slot, static_cast<int>(chart->Strip().FirstVisible()));
    DoubleClick(chart->GetHandle(), chart->Strip().SlotCentre(slot), chart->paneRects[0].top + 60);
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn && chart->cursorBar == slot; }));
    PressKey(chart->GetHandle(), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return CellView<TRendForm>() != nullptr; }));
    TRendForm* trend = CellView<TRendForm>();
    ASSERT_TRUE(PumpUntil([&] { return trend->shown != 0; }));
    vxtest::Drain(trend->GetHandle());
    ASSERT_EQ(trend->MultiTrend.GetDayCount(), 1);
    const _TickData* day = trend->MultiTrend.GetDay(0);
    EXPECT_TRUE(day->date.IsSameDate(DateTimeParts(2023, 10, 18)))
        << day->date.year << "-" << day->date.month << "-" << day->date.day;
    EXPECT_EQ(day->historyDay, 1);
}

TEST_F(ChartPageEntries, TheCellMenuSwitchesBetweenTheRealCharts) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    PostMessageA(page->GetHandle(), WM_CELL_SHOW_TREND, 0, reinterpret_cast<LPARAM>(chart));
    ASSERT_TRUE(PumpUntil([&] { return CellView<TRendForm>() != nullptr; }));
    TRendForm* trend = CellView<TRendForm>();
    EXPECT_EQ(trend->attr.contract.Get().ToInt(), Ref(kStock, 0).ToInt());
    ASSERT_TRUE(PumpUntil([&] { return trend->shown != 0; }));
    ASSERT_EQ(trend->MultiTrend.GetDayCount(), 1);
    EXPECT_EQ(trend->MultiTrend.GetDay(0)->historyDay, 0) << "without a date the trend is today's";
    PostMessageA(page->GetHandle(), WM_CELL_SHOW_KLINE, 0, reinterpret_cast<LPARAM>(trend));
    ASSERT_TRUE(PumpUntil([&] { return CellView<TTechForm>() != nullptr; }));
    EXPECT_EQ(CellView<TTechForm>()->attr.contract.Get().ToInt(), Ref(kStock, 0).ToInt());
}

TEST_F(ChartPageEntries, AChartOpenedInTheStartPagesBoardCellShowsTheDefaultPanes) {
    ASSERT_TRUE(ready);
    // The board cell of the shipped start page has never held a chart: its record must still carry the defaults a
    // cell the program makes carries.
    markets.Tree().WriteFile("vexa/cfg/vavuri0.ppg", ReadProjectFile("dist/cfg/vavuri0.ppg"));
    delete page;
    page = new TMultiViewMain(&host, 0, "..\\cfg\\vavuri0.ppg");
    ASSERT_TRUE(PumpUntil([&] { return page->CellCount() == 1 && page->Cells->GetAt(0)->shown != 0; }));
    ASSERT_EQ(page->Cells->GetAt(0)->Kind(), ViewKind::QuoteBoard);
    // A board's Enter hands the frame a fresh candlestick record, which the page opens in the board's cell.
    for (int period : {8, 1}) {
        SCOPED_TRACE(period);
        TTechForm* chart = Open(Ref(kNight, 0), period);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->PaneCount(), 3);
        EXPECT_EQ(Chain(chart->panes[0]), "K,MA");
        ASSERT_NE(chart->panes[1], nullptr);
        ASSERT_NE(chart->panes[2], nullptr);
        EXPECT_STREQ(chart->panes[1]->name, "VOL");
        EXPECT_STREQ(chart->panes[2]->name, "MACD");
        for (int i = 1; i < 3; ++i) EXPECT_GT(chart->paneRects[i].bottom - chart->paneRects[i].top, 40) << i;
    }
}

}  // namespace
}  // namespace vxtest
