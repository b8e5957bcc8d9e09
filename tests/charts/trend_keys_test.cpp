// The trend chart's keys pressed through the window: the tick zoom's levels, adding, dropping and stepping days,
// the arrows moving the cursor, stepping contracts with one subscription on release, and Esc leaving the pages.
#include <gtest/gtest.h>

#include "core/util_globals.h"
#include "core/window_messages.h"
#include "views/contract_step_list.h"
#include "views/mv_cmd_box.h"
#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

class TrendKeys : public TrendFormTest {};

TEST_F(TrendKeys, UpAndDownStepTheTickZoomThroughItsLevels) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTickChart(3000);
    ASSERT_TRUE(chart);
    const struct {
        float from;
        int key;
        float to;
    } cases[] = {{0.25f, VK_UP, 0.5f}, {0.5f, VK_UP, 1.0f},   {1.0f, VK_UP, 2.0f},  {4.0f, VK_UP, 5.0f},
                 {5.0f, VK_UP, 5.0f},  {3.0f, VK_DOWN, 2.0f}, {1.0f, VK_DOWN, 0.5f}};
    for (const auto& c : cases) {
        chart->Tick.zoom = c.from;
        chart->LayoutAndPaint(true);
        Press(chart, c.key);
        EXPECT_FLOAT_EQ(chart->Tick.zoom, c.to) << c.from << " " << c.key;
    }
}

TEST_F(TrendKeys, DownDoesNothingWhenEveryTickIsAlreadyShown) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTickChart(20);
    ASSERT_TRUE(chart);
    chart->Tick.zoom = 1;
    chart->LayoutAndPaint(true);
    ASSERT_EQ(chart->Tick.windowStart, 0);
    ASSERT_EQ(chart->Tick.GetVisibleCount(), 20);
    Press(chart, VK_DOWN);
    EXPECT_FLOAT_EQ(chart->Tick.zoom, 1.0f);
}

TEST_F(TrendKeys, DownAddsTheTradingDayBeforeTheOldestAndUpDropsIt) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->MultiTrend.GetDayCount(), 1);
    // Up on a live single day has nothing to drop.
    Press(chart, VK_UP);
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 1);
    Press(chart, VK_DOWN);
    Press(chart, VK_DOWN);
    ASSERT_EQ(chart->MultiTrend.GetDayCount(), 3);
    // Tuesday's days before it: Monday, then Friday over the weekend.
    const DateTimeParts& friday = chart->MultiTrend.GetDay(0)->date;
    const DateTimeParts& monday = chart->MultiTrend.GetDay(1)->date;
    EXPECT_TRUE(friday.IsSameDate(DateTimeParts(2024, 3, 8))) << friday.month << "-" << friday.day;
    EXPECT_TRUE(monday.IsSameDate(DateTimeParts(2024, 3, 11))) << monday.month << "-" << monday.day;
    EXPECT_EQ(chart->MultiTrend.GetDay(0)->historyDay, 1);
    Press(chart, VK_UP);
    ASSERT_EQ(chart->MultiTrend.GetDayCount(), 2);
    EXPECT_TRUE(chart->MultiTrend.GetDay(0)->date.IsSameDate(DateTimeParts(2024, 3, 11)));
    // Ten days are the most.
    for (int i = 0; i < 12; ++i) Press(chart, VK_DOWN);
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 10);
}

// Keys arriving faster than the chart paints (a held key on a loaded machine) all take effect and are painted once,
// when the message queue turns; the keys that read the layout find it painted.
TEST_F(TrendKeys, ABurstOfDayKeysIsPaintedOnceWhenTheQueueTurns) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_FALSE(chart->RenderPosted());
    const uint32_t paints = chart->paintCount;
    const HWND window = chart->GetHandle();
    for (int i = 0; i < 4; ++i) KeyDown(window, VK_DOWN);
    KeyUp(window, VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return chart->MultiTrend.GetDayCount() == 5 && !chart->RenderPosted(); }));
    Drain();
    EXPECT_EQ(chart->paintCount, paints + 1);
    // End right after the days are dropped again: the cursor goes to the last point of today as now laid out.
    for (int i = 0; i < 4; ++i) KeyDown(window, VK_UP);
    KeyDown(window, VK_END);
    KeyUp(window, VK_END);
    ASSERT_TRUE(PumpUntil([&] { return chart->MultiTrend.GetDayCount() == 1 && !chart->RenderPosted(); }));
    Drain();
    EXPECT_EQ(chart->paintCount, paints + 2);
    const _TickData* day = chart->MultiTrend.GetDay(0);
    ASSERT_TRUE(day && day->GetGeometry() && day->GetPointCount() > 0);
    EXPECT_EQ(chart->LastMouseX, day->GetGeometry()[day->GetPointCount() - 1].x);
}

// The live data's repaint (the timer's, after a data notification) is noted like any other change and painted once,
// when the queue turns, with whatever else was noted by then.
TEST_F(TrendKeys, TheLiveDataRepaintIsPaintedOnceWhenTheQueueTurns) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->Timer1->SetEnabled(false);
    Drain();
    ASSERT_FALSE(chart->RenderPosted());
    const uint32_t paints = chart->paintCount;
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->trendAgent);
    ASSERT_EQ(chart->RepaintPending, 1);
    chart->Timer1Timer(chart->Timer1);
    EXPECT_EQ(chart->RepaintPending, 0);
    EXPECT_EQ(chart->paintCount, paints) << "painted when the queue turns, not in the timer";
    EXPECT_TRUE(chart->RenderPosted());
    Drain();
    EXPECT_EQ(chart->paintCount, paints + 1);
    EXPECT_FALSE(chart->RenderPosted());
}

// The cell's step buttons reach the chart as the arrows with Shift: on the minute trend ◀ adds the day before and
// ▶ drops it again; on the tick chart they page half a window.
TEST_F(TrendKeys, TheCellsStepButtonsStepDaysOrHalfPages) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_NE(chart->drawCmdBox, nullptr);
    auto clickBox = [&](TRendForm* view, int32_t code) {
        TMVCmdBox* box = view->drawCmdBox;
        for (int x = 0; x < box->boxWidth; ++x) {
            const int index = box->ButtonAt(x);
            if (index >= 0 && box->codes[index] == code) {
                Click(box->hwnd, x + 2, box->boxHeight / 2);
                Drain();
                Drain();
                return;
            }
        }
        ADD_FAILURE() << "no button " << code;
    };
    clickBox(chart, kBoxStepLeft);
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 2);
    clickBox(chart, kBoxStepRight);
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 1);

    chart = OpenTickChart(3000);
    ASSERT_TRUE(chart);
    chart->Tick.zoom = 1;
    chart->LayoutAndPaint(true);
    const int shown = chart->Tick.GetVisibleCount();
    const int first = chart->Tick.windowEnd - shown;
    ASSERT_LT(shown, 3000);
    clickBox(chart, kBoxStepLeft);
    EXPECT_EQ(chart->Tick.windowStart, first - shown / 2);
}

TEST_F(TrendKeys, ARecalledDayStepsOverTheWeekendAndReturnsLiveOnToday) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    _TickData* day = chart->MultiTrend.GetDay(0);
    ASSERT_TRUE(day);
    day->historyDay = 1;
    day->date = DateTimeParts(2024, 3, 11);
    Press(chart, VK_UP);
    EXPECT_TRUE(day->date.IsSameDate(DateTimeParts(2024, 3, 8)));
    EXPECT_EQ(day->historyDay, 1);
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 1);
    Press(chart, VK_DOWN);
    EXPECT_TRUE(day->date.IsSameDate(DateTimeParts(2024, 3, 11)));
    EXPECT_EQ(day->historyDay, 1);
    // Down from yesterday is today: fed from the trend agent again.
    Press(chart, VK_DOWN);
    EXPECT_EQ(day->historyDay, 0);
    EXPECT_TRUE(day->date.IsSameDate(DateTimeParts(2024, 3, 12)));
    EXPECT_EQ(day->GetPointCount(), 60);
    EXPECT_EQ(chart->MultiTrend.GetDayCount(), 1);
}

TEST_F(TrendKeys, ArrowsMoveTheCursorPointByPointAndShowTheBox) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const TrendPointGeom* g = chart->MultiTrend.GetDay(0)->GetGeometry();
    ASSERT_TRUE(g);
    MouseMove(chart->GetHandle(), g[10].x, chart->ChartRect.bottom / 3);
    Drain();
    ASSERT_EQ(chart->MultiTrend.GetCursorPoint(), 10);
    Press(chart, VK_RIGHT);
    EXPECT_EQ(chart->MultiTrend.GetCursorPoint(), 11);
    EXPECT_TRUE(chart->CursorBoxShown);
    EXPECT_EQ(chart->LastMouseX, g[11].x);
    Press(chart, VK_LEFT);
    Press(chart, VK_LEFT);
    EXPECT_EQ(chart->MultiTrend.GetCursorPoint(), 9);
    EXPECT_EQ(chart->LastMouseX, g[9].x);
}

TEST_F(TrendKeys, LeftAtTheFirstShownTickMovesAWindowFollowingTheNewestBackByOne) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTickChart(3000);
    ASSERT_TRUE(chart);
    const int first = chart->Tick.windowStart;
    ASSERT_GT(first, 0);
    chart->Tick.cursorTick = first;
    // Data arriving between repaints leave the window following the newest: it still starts at the shown tick.
    chart->Tick.windowStart = -1;
    Press(chart, VK_LEFT);
    EXPECT_EQ(chart->Tick.windowStart, first - 1);
    EXPECT_EQ(chart->Tick.cursorTick, first - 1);
    EXPECT_TRUE(chart->CursorBoxShown);
}

TEST_F(TrendKeys, PageUpWrapsTheStepListAndAHeldKeyRenewsTheSubscriptionOnceOnRelease) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const STKPTR list[] = {Ref(kFutures, 0), Ref(kFutures, 1), Ref(kSpot, 0), Ref(kForeign, 0), Ref(kStocks, 0)};
    const uint32_t id = NewContractStepList(list, 5);
    ASSERT_NE(id, 0u);
    AddStepListRef(id);
    chart->stepListId = id;
    chart->stepListIndex = 0;
    Press(chart, VK_PRIOR);
    EXPECT_EQ(chart->stepListIndex, 4);
    EXPECT_EQ(chart->attr.contract.Get().market, Ref(kStocks, 0).market);
    EXPECT_EQ(chart->stepListId, id);

    const int before = host.subscriptionUpdates;
    for (int i = 0; i < 3; ++i) KeyDown(chart->GetHandle(), VK_NEXT);
    Drain();
    EXPECT_EQ(chart->stepListIndex, 2);
    EXPECT_EQ(host.subscriptionUpdates, before);
    KeyUp(chart->GetHandle(), VK_NEXT);
    Drain();
    EXPECT_EQ(host.subscriptionUpdates, before + 1);
    EXPECT_EQ(ScrollingInProgress, 0);
}

TEST_F(TrendKeys, EscLeavesAPageForTheChartItCoversAndThenTheCursorBox) {
    ASSERT_TRUE(ready);
    SeedRunningDay(50);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    // Over the minute trend: back to the trend without its overlays.
    chart->AddOverlay(Ref(kFutures, 1), true);
    ASSERT_EQ(chart->OverlayCount(), 1);
    chart->ShowSubPage(28);
    chart->LayoutAndPaint(true);
    ASSERT_TRUE(chart->Panel2->GetVisible());
    Press(chart, VK_ESCAPE);
    EXPECT_EQ(chart->attr.modeBits, 0);
    EXPECT_FALSE(chart->Panel2->GetVisible());
    EXPECT_EQ(chart->OverlayCount(), 0);
    // Over the tick chart: back to the tick chart.
    chart->N16Click(nullptr);
    chart->ShowSubPage(30);
    chart->LayoutAndPaint(true);
    ASSERT_TRUE(chart->Panel3->GetVisible());
    Press(chart, VK_ESCAPE);
    EXPECT_EQ(chart->attr.modeBits, kTrendTickChart);
    EXPECT_FALSE(chart->Panel3->GetVisible());
    // On the chart Esc first hides the cursor box.
    chart->CursorBoxShown = true;
    Press(chart, VK_ESCAPE);
    EXPECT_FALSE(chart->CursorBoxShown);
    EXPECT_EQ(Current(), chart);
}

TEST_F(TrendKeys, EnterSwitchesTheCursorBoxWhenThePropertyAsksForIt) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0), 0, 2, kPropertyEnterTogglesCursorBox);
    ASSERT_TRUE(chart);
    Press(chart, VK_RETURN);
    EXPECT_TRUE(chart->CursorBoxShown);
    EXPECT_TRUE(chart->WatchPage->GetVisible());
    Press(chart, VK_RETURN);
    EXPECT_FALSE(chart->CursorBoxShown);
    EXPECT_FALSE(chart->WatchPage->GetVisible());
}

}  // namespace
