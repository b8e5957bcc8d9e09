// The page's ways into the real charts: Enter on a daily bar opens the trend of that bar's day in the cell, the
// cell menu switches between the candlestick and the trend chart of one contract.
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
    PumpFor(20);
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

}  // namespace
}  // namespace vxtest
