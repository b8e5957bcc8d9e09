// The candlestick chart's keys, pressed on its window: the crosshair stepped bar by bar and back to the newest bars,
// paging, contracts stepped while a key is held and loaded once on release, Delete on a line, an indicator or a sub
// pane, and Esc leaving the bar table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/line_object.h"
#include "core/config_manager.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

class TechKeys : public TechTest {
  protected:
    // The crosshair switched on by a double click in pane 0, as a user does.
    void CrosshairOn(TTechForm* chart, int fromFirst = 10) {
        DoubleClick(chart->GetHandle(), chart->Strip().SlotCentre(chart->Strip().FirstVisible() + fromFirst),
                    chart->paneRects[0].top + 60);
        ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    }
    // The modifiers are held until the key is handled: the layer reads them when the key arrives.
    void Press(TTechForm* chart, int key, UINT modifiers = 0) {
        const uint32_t renders = chart->renderCount;
        const int32_t bar = chart->cursorBar;
        KeyDown(chart->GetHandle(), key, "", modifiers);
        PumpUntil([&] { return chart->renderCount != renders || chart->cursorBar != bar; }, 500);
        KeyUp(chart->GetHandle(), key, modifiers);
        vxtest::Drain(chart->GetHandle());
    }
};

TEST_F(TechKeys, ArrowsStepTheCrosshairAndReturnToTheNewestBars) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const int last = static_cast<int>(chart->barCount) - 1;
    ASSERT_EQ(last, 299);
    const BarStrip strip = chart->Strip();
    const int rightmost = std::min<int>(strip.FirstVisible() + strip.FullCount(), chart->barCount) - 1;

    // The first arrow with the crosshair off shows it at the bar nearest the right edge.
    Press(chart, VK_LEFT);
    EXPECT_TRUE(chart->crosshairOn);
    EXPECT_EQ(chart->cursorBar, rightmost);
    Press(chart, VK_LEFT);
    EXPECT_EQ(chart->cursorBar, rightmost - 1);
    Press(chart, VK_RIGHT);
    EXPECT_EQ(chart->cursorBar, rightmost);

    // Right on the newest bar while following it: nothing.
    while (chart->cursorBar < last) Press(chart, VK_RIGHT);
    const uint32_t renders = chart->renderCount;
    Press(chart, VK_RIGHT);
    EXPECT_EQ(chart->fixedFirstBar, -1);
    EXPECT_EQ(chart->renderCount, renders);

    // Scrolled back with the newest bar still in view, Right on it follows the newest bars again.
    chart->fixedFirstBar = static_cast<int32_t>(chart->Strip().FirstVisible()) - 3;
    Press(chart, VK_RIGHT);
    EXPECT_EQ(chart->fixedFirstBar, -1);
}

// A newest bar closing below its own low (its quote took a deal's price past the day's low it had) lies below the
// price pane's scale: the first arrow still shows the crosshair in the price pane, and the VOL pane stays as it was.
TEST_F(TechKeys, AnArrowShowsTheCrosshairInThePricePaneWhenTheNewestCloseLiesBelowTheScale) {
    ASSERT_TRUE(ready);
    std::string bars = DayBars(300);
    BarRecord newest;
    memcpy(&newest, bars.data() + bars.size() - sizeof newest, sizeof newest);
    newest.close = newest.low - 400;
    memcpy(bars.data() + bars.size() - sizeof newest, &newest, sizeof newest);
    markets.DataFile("sh/day/600001.da2", bars);
    const MVCDATA_16 record = Record(2, {"K", "VOL"});
    TTechForm* chart = Open(Ref(kStock, 1), 8, &record);
    ASSERT_EQ(chart->PaneCount(), 2);
    const RECT volume = chart->paneRects[1];

    Press(chart, VK_LEFT);
    EXPECT_TRUE(chart->crosshairOn);
    EXPECT_FALSE(chart->subPaneMaximised);
    EXPECT_EQ(chart->cursorBar, static_cast<int32_t>(chart->barCount) - 1);
    EXPECT_EQ(chart->paneRects[1].top, volume.top);
    EXPECT_LT(chart->crosshairPoint.y, chart->paneRects[0].bottom);
    Press(chart, VK_LEFT);
    EXPECT_EQ(chart->cursorBar, static_cast<int32_t>(chart->barCount) - 2);
}

TEST_F(TechKeys, AtTheSmallestZoomEachArrowStillMovesABar) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->zoomLevel = 0;  // half a pixel a bar: two bars share each column
    chart->RenderChart();
    CrosshairOn(chart, 150);
    Press(chart, VK_LEFT);
    for (int i = 0; i < 6; ++i) {
        const int32_t before = chart->cursorBar;
        Press(chart, VK_LEFT);
        EXPECT_LT(chart->cursorBar, before);
        EXPECT_GE(chart->cursorBar, before - 2);
    }
    // Left on bar 0 does nothing.
    chart->cursorBar = 0;
    Press(chart, VK_LEFT);
    EXPECT_EQ(chart->cursorBar, 0);
}

TEST_F(TechKeys, HomeAndEndNeedTheCrosshairAndWithCtrlOrShiftScroll) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->zoomLevel = 20;
    chart->RenderChart();
    Press(chart, VK_HOME, MK_CONTROL);
    EXPECT_EQ(chart->fixedFirstBar, -1);  // crosshair off
    CrosshairOn(chart);
    Press(chart, VK_HOME);
    EXPECT_EQ(chart->cursorBar, static_cast<int32_t>(chart->Strip().FirstVisible()));
    Press(chart, VK_HOME, MK_SHIFT);
    EXPECT_EQ(chart->fixedFirstBar, 0);
    Press(chart, VK_END, MK_CONTROL);
    EXPECT_EQ(chart->fixedFirstBar, -1);
}

TEST_F(TechKeys, CtrlAndShiftArrowsPage) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->zoomLevel = 20;
    chart->RenderChart();
    const BarStrip strip = chart->Strip();
    const int full = strip.FullCount(), newest = static_cast<int>(chart->barCount) - strip.DefaultCount();
    ASSERT_GT(full, 6);
    ASSERT_GT(newest, full);
    struct Case {
        int key;
        UINT modifiers;
        int expected;
    };
    for (const Case& c : {Case{VK_LEFT, MK_CONTROL, newest - (full - 5)}, Case{VK_LEFT, MK_SHIFT, newest - full / 2},
                          Case{VK_LEFT, MK_CONTROL | MK_SHIFT, newest - (full - 5)}}) {
        chart->fixedFirstBar = -1;
        Press(chart, c.key, c.modifiers);
        EXPECT_EQ(chart->fixedFirstBar, c.expected) << c.modifiers;
    }
    // Right back to the newest bars follows them again.
    Press(chart, VK_RIGHT, MK_CONTROL);
    EXPECT_EQ(chart->fixedFirstBar, -1);

    // Six bars or fewer across: one bar a page.
    chart->zoomLevel = 28;
    chart->N5->SetChecked(false);
    chart->Panel1->SetVisible(false);
    chart->SetWidth(230);
    ASSERT_TRUE(PumpUntil([&] { return chart->Strip().FullCount() <= 6; })) << chart->Strip().FullCount();
    chart->fixedFirstBar = 100;
    Press(chart, VK_LEFT, MK_CONTROL);
    EXPECT_EQ(chart->fixedFirstBar, 99);
}

// Zoom presses arriving faster than the chart draws (a held key on a loaded machine) all take effect and are drawn
// once, when the message queue turns.
TEST_F(TechKeys, ABurstOfZoomKeysIsDrawnOnceWhenTheQueueTurns) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
    ASSERT_TRUE(chart->SetZoomLevel(2));
    ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
    const uint32_t renders = chart->renderCount;
    const HWND window = chart->GetHandle();
    for (int i = 0; i < 20; ++i) KeyDown(window, VK_UP);
    KeyUp(window, VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return chart->zoomLevel == 22 && !chart->RenderPosted(); }));
    vxtest::Drain(window);
    EXPECT_EQ(chart->renderCount, renders + 1);
}

TEST_F(TechKeys, HeldPageDownStepsThroughTheMarketAndLoadsOnceOnRelease) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const HWND window = chart->GetHandle();
    chart->attr.blockShown = 0x7FFFFFF0;  // a block the user has not got
    const uint32_t renders = chart->renderCount;
    // Held: each repeat steps the contract; the bars stay until the key is let go. The contract is in no block, so
    // it steps through its market and wraps.
    KeyDown(window, VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return chart->attr.contract.Get().index == 1; }));
    KeyDown(window, VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return chart->attr.contract.Get().index == 0; }));
    KeyDown(window, VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return chart->attr.contract.Get().index == 1; }));
    EXPECT_EQ(chart->renderCount, renders);
    EXPECT_STREQ(chart->contractText, "600000");
    KeyUp(window, VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return chart->renderCount > renders; }));
    vxtest::Drain(window);
    EXPECT_STREQ(chart->contractText, "600001");
    EXPECT_EQ(chart->barCount, 0u);  // no file of its own
    PressKey(window, VK_PRIOR);
    ASSERT_TRUE(PumpUntil([&] { return chart->barCount == 300u; }));
    EXPECT_STREQ(chart->contractText, "600000");
}

TLine* PlaceLine(TTechForm* chart, unsigned kind, int pane, float price) {
    TLine* line = CreateLineObject(kind);
    for (uint16_t i = 0; i < line->anchorCount; ++i) {
        line->anchors[i].time = chart->timeAxis[200 + 20 * i];
        line->anchors[i].price = price;
        line->anchors[i].flag = 1;
    }
    line->context.paneIndex = pane;
    line->state = LINE_PLACED;
    chart->lines[chart->lineCount++] = line;
    chart->currentLine = chart->lineCount;
    chart->UpdateLineContexts();
    for (uint16_t i = 0; i < line->anchorCount; ++i) line->anchors[i].ToScreen(line->context);
    return line;
}

// A click on an indicator's legend selects it, as a user picks what Delete takes.
void ClickLegend(TTechForm* chart, const CVxIndex* index) {
    const int x = (index->titleRect[0] + index->titleRect[2]) / 2, y = (index->titleRect[1] + index->titleRect[3]) / 2;
    Click(chart->GetHandle(), x, y);
    ASSERT_TRUE(PumpUntil([&] { return index->selected != 0; }));
}

TEST_F(TechKeys, DeleteTakesTheLineUnderThePointerFirstAndNeverTheMainIndicator) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const HWND window = chart->GetHandle();
    const float mid = static_cast<float>((chart->paneRanges[0][0] + chart->paneRanges[0][1]) / 2);
    PlaceLine(chart, 2, 0, mid);
    TLine* kept = PlaceLine(chart, 2, 0, mid * 0.999f);
    TLine* doomed = chart->lines[0];
    ASSERT_EQ(Chain(chart->panes[0]), "K,MA");
    ClickLegend(chart, chart->panes[0]->next);

    // The pointer on the first line's anchor: Delete takes that line alone and keeps the selected MA.
    MouseMove(window, doomed->anchors[0].x, doomed->anchors[0].y);
    ASSERT_TRUE(PumpUntil([&] { return chart->cursorKind == 6; }));
    PressKey(window, VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return chart->lineCount == 1; }));
    EXPECT_EQ(chart->lines[0], kept);
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");

    // Pane 0's own indicator is never deleted.
    MouseMove(window, kept->anchors[0].x + 40, chart->paneRects[0].top + 60);
    ClickLegend(chart, chart->panes[0]);
    PressKey(window, VK_DELETE);
    vxtest::Drain(window);
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");
    EXPECT_EQ(chart->lineCount, 1u);

    // The MA chained on K goes, and the candles keep no average in any chart from now on.
    ClickLegend(chart, chart->panes[0]->next);
    PressKey(window, VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return Chain(chart->panes[0]) == "K"; }));
    EXPECT_FALSE(ChartMaOnK);
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_CLRFONT_CHART, "Parameter", "MaOnK", 1), 0);

    // The pointer on a placed line's body, between its anchors, deletes it too.
    MouseMove(window, (kept->anchors[0].x + kept->anchors[1].x) / 2, (kept->anchors[0].y + kept->anchors[1].y) / 2);
    ASSERT_TRUE(PumpUntil([&] { return chart->cursorKind == 2; }));
    PressKey(window, VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return chart->lineCount == 0; }));
}

TEST_F(TechKeys, DeletingTheOnlySubPaneAsksAndLeavesOnePaneFillingTheChart) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    const HWND window = chart->GetHandle();
    PlaceLine(chart, 24, 1, static_cast<float>(chart->paneRanges[1][1]));
    PlaceLine(chart, 24, 0, static_cast<float>(chart->paneRanges[0][1]));
    ClickLegend(chart, chart->panes[1]);

    MessageBoxes boxes;
    boxes.Answer(IDNO).Answer(IDYES);
    PressKey(window, VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    vxtest::Drain(window);
    EXPECT_EQ(boxes.LastText(), reinterpret_cast<const char*>(u8"删除副图？  "));
    EXPECT_EQ(chart->PaneCount(), 2);

    PressKey(window, VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return chart->PaneCount() == 1; }));
    EXPECT_EQ(chart->panes[1], nullptr);
    EXPECT_EQ(chart->paneRects[0].bottom, chart->plotRect.bottom - kChartTimeAxisRow);
    EXPECT_TRUE(chart->N7->GetChecked());
    EXPECT_EQ(chart->lineCount, 1u);  // the sub pane's line went with it
    EXPECT_EQ(chart->lines[0]->context.paneIndex, 0);
}

TEST_F(TechKeys, TheBarTableKeepsItsKeysAndEscBringsThePictureBack) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->ShowSubPage(28);
    ASSERT_TRUE(chart->DrawGrid1->GetVisible());
    EXPECT_EQ(chart->DrawGrid1->GetRowCount(), 301);
    EXPECT_TRUE(chart->attr.modeBits & 2);
    const int32_t zoom = chart->zoomLevel;
    PressKey(chart->GetHandle(), VK_UP);
    vxtest::Drain(chart->GetHandle());
    EXPECT_EQ(chart->zoomLevel, zoom);
    PressKey(chart->GetHandle(), VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !chart->DrawGrid1->GetVisible(); }));
    EXPECT_FALSE(chart->attr.modeBits & 2);
    PressKey(chart->GetHandle(), VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return chart->zoomLevel == zoom + 1; }));
}

}  // namespace
}  // namespace vxtest
