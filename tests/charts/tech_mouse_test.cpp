// The candlestick chart's mouse, through clicks and moves on its window: the pane boundary drag kept 32 pixels from
// either pane's edge, the time-axis drag showing older bars, lines drawn with the armed tool, the eraser, the
// regression tools refused outside the price pane, and the cursor over lines, boundaries and the axis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/line_object.h"
#include "charts/line_tool_host.h"
#include "formula/chart_geometry.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

// The tests post mouse messages to a chart window that the base fixture opened, pump the queue
// until a field of the chart shows that the message was handled, and then check the result.
// Waiting on state between messages matters, because a press is meaningful here after the hover
// before it has been taken in. The recording tool host is shared both ways: a test sets its armed
// tool before a click and reads it back afterwards to see whether the chart disarmed it. Where a
// click should change nothing, the queue is drained instead, as there is no change to wait for.
class TechMouse : public TechTest {
  protected:
    // The host is registered by address, so the destructor has to unregister it before the member
    // is destroyed.
    TechMouse() { SetLineToolHost(&tools); }
    ~TechMouse() override { SetLineToolHost(nullptr); }
    // Waits until the chart has taken in a move to this point. The point must differ from the last
    // one handled, or the wait could end before the new move is processed. The outcome of the wait
    // is not returned, so a move that does not arrive shows in the checks after it.
    static void Settle(TTechForm* chart, int x, int y) {
        PumpUntil([&] { return chart->mousePoint.x == x && chart->mousePoint.y == y; });
    }
    RecordingLineToolHost tools;
};

TEST_F(TechMouse, ABoundaryDragKeepsBothPanesAtLeast32Pixels) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "MACD", "VOL"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    const HWND window = chart->GetHandle();
    // The boundary under test is the top edge of pane 1, shared with the price pane above it.
    const int x = chart->Strip().SlotCentre(200), boundary = chart->paneRects[1].top;
    MouseMove(window, x, boundary);
    ASSERT_TRUE(PumpUntil([&] { return chart->cursorKind == 4; }));
    MouseDown(window, x, boundary);
    ASSERT_TRUE(PumpUntil([&] { return chart->splitterDrag == 1; }));
    // Unlimited, this would leave pane 1 about 2 pixels high, so the 32 pixel minimum has to stop
    // it.
    MouseMove(window, x, chart->paneRects[2].top - 2);  // far into the lower pane
    MouseUp(window, x, chart->paneRects[2].top - 2);
    ASSERT_TRUE(PumpUntil([&] { return chart->splitterDrag == 0; }));
    // The lower bound is the rule itself. The upper bound, two pixels more, proves that the drag
    // ran up to the limit instead of being ignored or stopping early.
    EXPECT_GE(chart->paneRects[1].bottom - chart->paneRects[1].top, 32);
    EXPECT_LE(chart->paneRects[1].bottom - chart->paneRects[1].top, 34);
    const double share = chart->GetPaneRatio(0);

    // The boundary has moved, so its position is read again; a press at the old height would miss
    // it.
    const int moved = chart->paneRects[1].top;
    MouseDown(window, x, moved);
    ASSERT_TRUE(PumpUntil([&] { return chart->splitterDrag == 1; }));
    MouseMove(window, x, chart->paneRects[0].top + 5);
    MouseUp(window, x, chart->paneRects[0].top + 5);
    ASSERT_TRUE(PumpUntil([&] { return chart->splitterDrag == 0; }));
    EXPECT_GE(chart->paneRects[0].bottom - chart->paneRects[0].top, 32);
    EXPECT_LE(chart->paneRects[0].bottom - chart->paneRects[0].top, 34);
    // Pane 0 had its largest share after the first drag, so pushing the boundary up to the other
    // limit must lower it.
    EXPECT_LT(chart->GetPaneRatio(0), share);
}

TEST_F(TechMouse, DraggingTheTimeAxisRightShowsOlderBars) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    // The zoom is set directly on the field, so a render has to follow before the strip's first
    // bar and pitch are read below.
    chart->zoomLevel = 20;
    chart->RenderChart();
    const HWND window = chart->GetHandle();
    const int y = chart->plotRect.bottom - 8, x = chart->Strip().SlotCentre(chart->Strip().FirstVisible() + 5);
    // Taken before the drag, as the expected positions below are counted from it.
    const uint32_t first = chart->Strip().FirstVisible();
    const int pitch = static_cast<int>(chart->Strip().Pitch());
    MouseMove(window, x, y);
    ASSERT_TRUE(PumpUntil([&] { return chart->cursorKind == 7; }));
    MouseDown(window, x, y);
    ASSERT_TRUE(PumpUntil([&] { return chart->axisDrag; }));
    MouseMove(window, x + 3 * pitch, y);  // the first step stops following the newest bars
    Settle(chart, x + 3 * pitch, y);
    // The chart followed the newest bars until now, so this step pins the first bar where it
    // already was and its three slots of travel do not scroll.
    EXPECT_EQ(chart->fixedFirstBar, static_cast<int32_t>(first));
    MouseMove(window, x + 6 * pitch, y);
    Settle(chart, x + 6 * pitch, y);
    // Three more slots to the right give first - 3; going back from 6 to 4 slots then returns two
    // bars, giving first - 1.
    EXPECT_EQ(chart->fixedFirstBar, static_cast<int32_t>(first) - 3);
    MouseMove(window, x + 4 * pitch, y);  // and back left: newer bars
    Settle(chart, x + 4 * pitch, y);
    EXPECT_EQ(chart->fixedFirstBar, static_cast<int32_t>(first) - 1);
    MouseUp(window, x + 4 * pitch, y);
    ASSERT_TRUE(PumpUntil([&] { return !chart->axisDrag; }));
    // A crosshair in use holds the mouse's x here, so -1 shows that the drag left none behind.
    EXPECT_EQ(chart->crosshairPoint.x, -1);
}

TEST_F(TechMouse, ASegmentIsDrawnInTwoClicksAndTheToolDisarms) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const HWND window = chart->GetHandle();
    const int top = chart->paneRects[0].top + 60, x0 = chart->Strip().SlotCentre(200),
              x1 = chart->Strip().SlotCentre(240);
    tools.armed = 2;
    Click(window, x0, top);
    // The line joins the chart's list at the first click, while it is still being edited, and not
    // when the second click completes it.
    ASSERT_TRUE(PumpUntil([&] { return chart->lineCount == 1; }));
    EXPECT_EQ(chart->lineEditState, 1);
    EXPECT_EQ(chart->cursorKind, 1);
    MouseMove(window, x1, top + 40);
    // The move must be handled before the second click, so that the open end has followed the
    // mouse to its new place.
    Settle(chart, x1, top + 40);
    Click(window, x1, top + 40);
    ASSERT_TRUE(PumpUntil([&] { return chart->lineEditState == 0; }));
    TLine* line = chart->lines[0];
    EXPECT_EQ(line->state, LINE_PLACED);
    // Each anchor lands on a bar near its click (the snap to highs and lows may pick a neighbour).
    const int first = FindTimeIndex(chart->timeAxis, static_cast<int>(chart->axisCount), line->anchors[0].time);
    const int second = FindTimeIndex(chart->timeAxis, static_cast<int>(chart->axisCount), line->anchors[1].time);
    EXPECT_NEAR(first, 200, 10);
    EXPECT_NEAR(second, 240, 10);
    EXPECT_EQ(tools.armed, -1);
    // The current line is counted from 1, so lines[0] is number 1.
    EXPECT_EQ(chart->currentLine, 1u);

    // Resting on its anchor shows the anchor cursor; the armed eraser takes the line at a click, unasked.
    MouseMove(window, line->anchors[1].x, line->anchors[1].y);
    ASSERT_TRUE(PumpUntil([&] { return chart->cursorKind == 6; }));
    tools.armed = 18;
    // One pixel lower is still on the anchor but is a new position, so the cursor is chosen again
    // with the eraser armed.
    MouseMove(window, line->anchors[1].x, line->anchors[1].y + 1);
    ASSERT_TRUE(PumpUntil([&] { return chart->cursorKind == 5; }));
    Click(window, line->anchors[1].x, line->anchors[1].y + 1);
    // The eraser has removed the line from the chart, so the line pointer must not be used from
    // here on.
    ASSERT_TRUE(PumpUntil([&] { return chart->lineCount == 0; }));
    EXPECT_EQ(tools.armed, -1);
    chart = Open(Ref(kStock, 0), 8);
    EXPECT_EQ(chart->lineCount, 0u);  // the file lost it too
}

TEST_F(TechMouse, RegressionToolsRefuseOutsideThePricePaneAndStayArmed) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    const HWND window = chart->GetHandle();
    const int x = chart->Strip().SlotCentre(200);
    MessageBoxes boxes;
    // The answer is set before the click, because the refusal opens a message box while the click
    // is being handled.
    boxes.Answer(IDOK);
    tools.armed = 13;
    Click(window, x, chart->paneRects[1].top + 40);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    // The box is counted while the click may still be in progress. Draining lets it finish, so the
    // two checks for no change below see the final state.
    vxtest::Drain(window);
    EXPECT_EQ(boxes.LastText(), reinterpret_cast<const char*>(u8"线性回归带和回归通道只能在主图上绘制。  "));
    EXPECT_EQ(chart->lineCount, 0u);
    EXPECT_EQ(tools.armed, 13);
}

TEST_F(TechMouse, AClickInASubPaneMakesItActiveAndAClickInPaneZeroDoesNot) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "MACD", "VOL"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    const HWND window = chart->GetHandle();
    // The chart opens with the last of its three panes active, so a click in pane 1 is a visible
    // change.
    EXPECT_EQ(chart->activeSubPane, 2);
    const int x = chart->Strip().SlotCentre(200);
    Click(window, x, chart->paneRects[1].top + 30);
    ASSERT_TRUE(PumpUntil([&] { return chart->activeSubPane == 1; }));
    Click(window, x, chart->paneRects[0].top + 30);
    vxtest::Drain(window);
    EXPECT_EQ(chart->activeSubPane, 1);
    EXPECT_FALSE(chart->zoneSelecting);  // the click's band ended with the button
}

TEST_F(TechMouse, MovesUnderTheCrosshairFollowTheBarWithoutARender) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "VOL", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    const HWND window = chart->GetHandle();
    const BarStrip strip = chart->Strip();
    const int y = chart->paneRects[0].top + 60;
    DoubleClick(window, strip.SlotCentre(strip.FirstVisible() + 10), y);
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    // The line is built and appended directly, which keeps the armed tool and the drawing clicks
    // out of this test.
    TLine* line = CreateLineObject(LTK_HORIZONTAL);
    line->anchors[0].time = chart->timeAxis[strip.FirstVisible() + 30];
    // Half way up the price range, so that the line lies clear of the height y that the moves use.
    line->anchors[0].price = static_cast<float>((chart->paneRanges[0][0] + chart->paneRanges[0][1]) / 2);
    line->anchors[0].flag = 1;
    line->state = LINE_PLACED;
    chart->lines[chart->lineCount++] = line;
    // ToScreen converts with the line's context, so the contexts are brought up to date before the
    // anchor's pixel height is read.
    chart->UpdateLineContexts();
    ASSERT_TRUE(line->anchors[0].ToScreen(line->context));
    const int lineY = line->anchors[0].y;
    // Both counters are read after the setup, so that its own renders and updates are not counted.
    const uint32_t renders = chart->renderCount, infos = chart->infoUpdates;

    // Two pairs of neighbouring bars with a jump between them. The heights vary a little too:
    // slots 12, 13, 40 and 41 add 0, 1, 1 and 2 pixels.
    for (uint32_t slot : {12u, 13u, 40u, 41u}) {
        const int x = strip.SlotCentre(strip.FirstVisible() + slot);
        MouseMove(window, x, y + static_cast<int>(slot % 3));
        Settle(chart, x, y + static_cast<int>(slot % 3));
        EXPECT_EQ(chart->cursorBar, static_cast<int32_t>(strip.FirstVisible() + slot));
        EXPECT_EQ(chart->crosshairPoint.x, x);
    }
    // Onto the line and off it: only its hover mark changes.
    const int x = strip.SlotCentre(strip.FirstVisible() + 50);
    // The anchor sits at slot 30 and the mouse at slot 50, yet a horizontal line is hit by height
    // alone.
    MouseMove(window, x, lineY);
    Settle(chart, x, lineY);
    EXPECT_EQ(line->hover, 1);
    MouseMove(window, x, y);
    Settle(chart, x, y);
    EXPECT_EQ(line->hover, 0);
    EXPECT_EQ(chart->renderCount, renders);
    // Five different bars were visited, 12, 13, 40, 41 and 50; the last move stays on bar 50 and
    // needs no further update.
    EXPECT_GE(chart->infoUpdates, infos + 5);
}

}  // namespace
}  // namespace vxtest
