// The trend chart's mouse through the window: the pane divider dragged and kept within its bounds, the tick chart's
// time strip dragged to earlier ticks, the double click switching the cursor box, and the overlay button's menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/index_store.h"
#include "marketdata/market_info.h"
#include "win32/profile_reads.h"
#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

class TrendMouse : public TrendFormTest {};

TEST_F(TrendMouse, TheDividerDraggedPastThePlotKeepsATenthForEachPane) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    HWND w = chart->GetHandle();
    const int x = (chart->ChartRect.left + chart->ChartRect.right) / 2;
    const struct {
        int y;
        float ratio;
    } cases[] = {{2, 0.1f}, {chart->ChartRect.bottom - 1, 0.9f}};
    for (const auto& c : cases) {
        // The divider is looked up afresh for each case, since the first drag leaves it near the
        // top of the plot and the second must grab it there.
        const int separator = chart->MultiTrend.GetSeparatorY();
        ASSERT_GT(separator, 0);
        // Four pixels below the line still counts as the divider, so the hover changes the cursor
        // and the press at the same spot starts the drag.
        MouseMove(w, x, separator + 4);
        Drain();
        EXPECT_EQ(chart->CursorIndex, 1);
        MouseDown(w, x, separator + 4);
        MouseMove(w, x, c.y);
        MouseUp(w, x, c.y);
        Drain();
        EXPECT_FALSE(chart->MultiTrend.IsSeparatorDrag());
        // The form and its MultiTrend each keep a ratio, and both must hold the clamped value. A
        // release at y = 2 gives 0.1, one on the last row 0.9.
        EXPECT_FLOAT_EQ(chart->priceVolumeRatio, c.ratio) << c.y;
        EXPECT_FLOAT_EQ(chart->MultiTrend.GetPaneRatio(), c.ratio) << c.y;
        EXPECT_EQ(chart->PaintHold, 0);
    }
    // Five pixels away is no longer the divider.
    const int separator = chart->MultiTrend.GetSeparatorY();
    MouseDown(w, x, separator - 5);
    // The drag flag is checked while the button is still down, because a release ends a drag and
    // the check after it would pass either way.
    EXPECT_TRUE(PumpUntil([&] { return chart->active; }));
    Drain();
    EXPECT_FALSE(chart->MultiTrend.IsSeparatorDrag());
    MouseUp(w, x, separator - 5);
    Drain();
}

TEST_F(TrendMouse, DraggingTheTimeStripRightShowsEarlierTicksByTheZoomAndStopsAtTheFirst) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTickChart(3000);
    ASSERT_TRUE(chart);
    HWND w = chart->GetHandle();
    // Pixels turn into ticks by dividing by the zoom and dropping the fraction: 30 / 1 moves 30
    // ticks, 31 / 2 moves 15. A pull to the left at the newest tick moves nothing, and 700 / 0.25
    // = 2800 ticks reaches past the first one and stops at 0.
    const struct {
        float zoom;
        int dx;
        int moved;  // -1: to the first tick
    } cases[] = {{1.0f, 30, -30}, {2.0f, 31, -15}, {1.0f, -1, 0}, {0.25f, 700, -1}};
    for (const auto& c : cases) {
        chart->Tick.zoom = c.zoom;
        // A start of -1 lets the window follow the newest tick. The layout replaces it with the
        // real index, so it has to run before the start and the time strip are read.
        chart->Tick.windowStart = -1;
        chart->LayoutAndPaint(true);
        const int first = chart->Tick.windowStart;
        ASSERT_GT(first, 0);
        RECT strip{};
        chart->Tick.GetTimeStripRect(strip);
        const int y = (strip.top + strip.bottom) / 2, x = strip.left + 40;
        MouseDown(w, x, y);
        MouseMove(w, x + c.dx, y);
        MouseUp(w, x + c.dx, y);
        Drain();
        if (c.moved == -1)
            EXPECT_EQ(chart->Tick.windowStart, 0) << c.zoom;
        else
            EXPECT_EQ(chart->Tick.windowStart, first + c.moved) << c.zoom << " " << c.dx;
        EXPECT_EQ(chart->Tick.horizontalDrag, 0);
    }
}

TEST_F(TrendMouse, ADoubleClickSwitchesTheCursorBox) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const int x = (chart->ChartRect.left + chart->ChartRect.right) / 2, y = chart->ChartRect.bottom / 3;
    DoubleClick(chart->GetHandle(), x, y);
    Drain();
    EXPECT_TRUE(chart->CursorBoxShown);
    DoubleClick(chart->GetHandle(), x, y);
    Drain();
    EXPECT_FALSE(chart->CursorBoxShown);
    EXPECT_FALSE(chart->WatchPage->GetVisible());
}

// A market whose session runs past midnight works out a day's opening date from the settings file: at a layout,
// never while the pointer moves the crosshair and its cursor box.
TEST_F(TrendMouse, TheCrosshairMovingReadsNoSettingsFile) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    const uint16_t close = MarketDefinitions[kFutures].closeMinute;
    // 1440 minutes make a day, so this close is 02:30 on the following day. It is set before the
    // chart opens and put back at the end, because the market table is shared with the other
    // tests.
    MarketDefinitions[kFutures].closeMinute = 1440 + 150;
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    HWND w = chart->GetHandle();
    const int left = chart->ChartRect.left, right = chart->ChartRect.right, y = chart->ChartRect.bottom / 3;
    // The cursor box is switched on first, so that the moves below exercise its updates as well as
    // the crosshair's.
    DoubleClick(w, (left + right) / 2, y);
    Drain();
    EXPECT_TRUE(chart->CursorBoxShown);
    uint64_t before = VxProfileReadCount();
    chart->LayoutAndPaint(true);
    // This shows that the counter does see the reads of a layout; without it the equal counts
    // below would prove nothing.
    EXPECT_GT(VxProfileReadCount(), before);
    before = VxProfileReadCount();
    // The row shifts by 0 to 4 pixels and differs at each step of 7, so both lines of the cross
    // move.
    for (int x = left + 10; x < right - 10; x += 7) MouseMove(w, x, y + x % 5);
    Drain();
    EXPECT_EQ(VxProfileReadCount(), before);
    MarketDefinitions[kFutures].closeMinute = close;
}

// What the overlay menu offered: item texts (checked ones marked), "-" for separators, "(off)" for disabled.
std::vector<std::string> MenuItems(HMENU menu) {
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // Separators carry no text, so they are dealt with before the text is asked for.
        if (state & MF_SEPARATOR) {
            items.push_back("-");
            continue;
        }
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        std::string item = text;
        if (state & MF_CHECKED) item += " (v)";
        if (state & (MF_GRAYED | MF_DISABLED)) item += " (off)";
        items.push_back(item);
    }
    return items;
}

TEST_F(TrendMouse, TheOverlayButtonsMenuRemovesOnlyTheCheckedContractChosen) {
    ASSERT_TRUE(ready);
    SeedRunningDay(0);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    if (!chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    for (const STKPTR& o : {Ref(kFutures, 1), Ref(kSpot, 0), Ref(kForeign, 0)}) chart->AddOverlay(o, false);
    // This contract is already overlaid. The menu expected below lists it once, so adding it again
    // makes no second entry.
    chart->AddOverlay(Ref(kFutures, 1), true);
    chart->LayoutAndPaint(false);
    const RECT button = chart->OverlayButtonRect;
    ASSERT_GT(button.right, button.left);

    std::vector<std::string> offered;
    UINT answer = 2;
    // The chooser answers in place of a popup that would wait for the user. It holds the local
    // variables by reference, so a later change of the answer applies to the next menu.
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        offered = MenuItems(r.menu);
        command = answer;
        return true;
    });
    const int before = host.subscriptionUpdates;
    // The click lands on the rectangle's bottom row, which PtInRect would count as outside, and
    // must still open the menu.
    Click(chart->GetHandle(), button.left, button.bottom);
    // Commands count from 1, so answer 2 takes out the second of three overlays and leaves the
    // first and the third.
    ASSERT_TRUE(PumpUntil([&] { return chart->OverlayCount() == 2; }));
    const std::vector<std::string> expected = {"沪铜2406 (v)",  "现货一 (v)",   "黄金 (v)", "-",
                                               "选择商品 (&S)", "取消叠加 (&C)"};
    EXPECT_EQ(offered, expected);
    // The overlay after the removed one keeps its subscription.
    ASSERT_TRUE(chart->Overlays && chart->Overlays->next);
    EXPECT_EQ(chart->Overlays->next->contract.market, Ref(kForeign, 0).market);
    EXPECT_NE(chart->Overlays->next->agent1, -1);
    EXPECT_NE(chart->Overlays->agent1, -1);
    Drain();
    EXPECT_GT(host.subscriptionUpdates, before);

    // Without overlays the menu only picks, and cannot cancel.
    chart->N15Click(nullptr);
    chart->LayoutAndPaint(false);
    answer = 0;
    Click(chart->GetHandle(), chart->OverlayButtonRect.left + 1, chart->OverlayButtonRect.top + 1);
    // The earlier menu left six entries here, so a size of two can only come from the new one.
    ASSERT_TRUE(PumpUntil([&] { return offered.size() == 2; }));
    EXPECT_EQ(offered, (std::vector<std::string>{"选择商品 (&S)", "取消叠加 (&C) (off)"}));
    // The default chooser has to be back before the test returns, as the lambda refers to
    // variables that end with it.
    InstallDefaultPopupMenuChooser();
}

TEST_F(TrendMouse, TheIndexFuturesMenuListsAtMostTwentyContracts) {
    ASSERT_TRUE(ready);
    // 25 contracts of the index-futures exchange's first variety.
    std::vector<InstrumentSetup> contracts;
    for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(10 + i);
        contracts.push_back({"IF24" + n, "股指" + n, 0});
    }
    markets.NameTable("cffex", contracts);
    // The markets are loaded again so that the new name table is in use before the chart opens.
    ASSERT_TRUE(markets.Init());
    TRendForm* chart = OpenTrend(Ref(kTreasury, 0));
    ASSERT_TRUE(chart);
    if (!chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->LayoutAndPaint(false);
    const RECT button = chart->OverlayButtonRect;
    ASSERT_GT(button.right, button.left);
    std::vector<std::string> offered;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        offered = MenuItems(r.menu);
        command = 20;
        return true;
    });
    Click(chart->GetHandle(), button.left, button.bottom);
    ASSERT_TRUE(PumpUntil([&] { return chart->OverlayCount() == 1; }));
    InstallDefaultPopupMenuChooser();
    // Twenty contracts, a separator and the two commands make 23. The names start at 10, so the
    // twentieth is 29, and command 20 stands for the zero-based index 19.
    ASSERT_EQ(offered.size(), 23u);
    EXPECT_EQ(offered[0], "股指10");
    EXPECT_EQ(offered[19], "股指29");
    EXPECT_EQ(offered[20], "-");
    EXPECT_EQ(offered[21], "选择商品 (&S)");
    // The twentieth item is the twentieth contract.
    EXPECT_EQ(chart->Overlays->contract.index, 19);
}

}  // namespace
