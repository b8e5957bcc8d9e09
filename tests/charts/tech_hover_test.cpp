// The candlestick chart's resting-pointer tips: the ex-rights events of the bars near the pointer in the strip
// above pane 0's bottom, shown below the pointer, and hidden again where there is nothing to tell. The pointer
// rests through the real input path; the hover time runs on the test clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/line_object.h"
#include "formula/index_scale.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

class TechHover : public TechTest {
  protected:
    TechHover() { SetChartServices(&tips); }
    // The page's charts close after this fixture's services are gone.
    ~TechHover() override { SetChartServices(&chartServices); }
    // The pointer moved to (x, y) and resting there the hover time: the chart has been told once it disarms.
    void Rest(TTechForm* chart, int x, int y) {
        MouseMove(chart->GetHandle(), x, y);
        ASSERT_TRUE(
            PumpUntil([&] { return chart->mousePoint.x == x && chart->mousePoint.y == y && chart->hoverArmed; }));
        clock.Advance(400);
        ASSERT_TRUE(PumpUntil([&] { return !chart->hoverArmed; }));
    }
    TestClock clock{2024, 6, 2, 12, 0, 0};  // a Sunday: no session runs
    RecordingChartServices tips;
};

TEST_F(TechHover, TheExRightsStripTellsTheEventsOfTheBarsNearThePointer) {
    ASSERT_TRUE(ready);
    WeightRecord w{};
    w.date = PackedDateTime::Make(2023, 10, 20).Value();  // bar 292
    w.bonus = 10000;
    markets.DataFile("sh/weight/600000.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_EQ(chart->weights.count, 1u);
    const int x = chart->Strip().SlotCentre(292), bottom = chart->paneRects[0].bottom;
    ASSERT_GT(x, chart->plotRect.left);

    // Short of the hover time nothing shows.
    MouseMove(chart->GetHandle(), x, bottom - 5);
    ASSERT_TRUE(PumpUntil([&] { return chart->hoverArmed && chart->mousePoint.x == x; }));
    clock.Advance(399);
    PumpFor(60);
    EXPECT_TRUE(tips.shown.empty());
    clock.Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return !chart->hoverArmed; }));
    ASSERT_EQ(tips.shown.size(), 1u);
    EXPECT_EQ(tips.shown[0].text, "除权日 2023-10-20\r\n每10股送1.000股");
    POINT below{x, bottom - 5 + 21};
    ClientToScreen(chart->GetHandle(), &below);
    EXPECT_EQ(tips.shown[0].x, below.x);
    EXPECT_EQ(tips.shown[0].y, below.y);
    EXPECT_EQ(chart->tipAnchor.x, x);
    EXPECT_FALSE(chart->hoverArmed);

    // Resting on tells nothing more; above the strip or over a bar without events the tip goes.
    clock.Advance(5000);
    PumpFor(60);
    EXPECT_EQ(tips.shown.size(), 1u);
    Rest(chart, x, bottom - 9);
    EXPECT_EQ(tips.hidden, 1);
    EXPECT_EQ(chart->tipAnchor.x, -1);
    Rest(chart, chart->Strip().SlotCentre(200), bottom - 3);
    EXPECT_EQ(tips.shown.size(), 1u);
    EXPECT_EQ(tips.hidden, 1);  // no tip was showing
}

// A line's tip names its kind and reads the price at the pointer on the line's own pane: a line in the MACD pane
// tells a MACD value, never a price of the candles above.
TEST_F(TechHover, ALineTipReadsThePriceOnTheLinesOwnPane) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_EQ(chart->PaneCount(), 2);
    const double lo = chart->paneRanges[1][0], hi = chart->paneRanges[1][1];
    ASSERT_LT(lo, hi);
    TLine* line = CreateLineObject(2);
    for (uint16_t i = 0; i < line->anchorCount; ++i) {
        line->anchors[i].time = chart->timeAxis[250 + 20 * i];
        line->anchors[i].price = static_cast<float>((lo + hi) / 2);
        line->anchors[i].flag = 1;
    }
    line->context.paneIndex = 1;
    line->state = LINE_PLACED;
    chart->lines[chart->lineCount++] = line;
    chart->currentLine = chart->lineCount;
    chart->UpdateLineContexts();
    ASSERT_TRUE(line->anchors[0].ToScreen(line->context));
    const int x = line->anchors[0].x, y = line->anchors[0].y;
    const RECT& pane = chart->paneRects[1];
    ASSERT_GT(y, pane.top);
    ASSERT_LT(y, pane.bottom);

    Rest(chart, x, y);
    ASSERT_EQ(tips.shown.size(), 1u);
    const double price = lo + (pane.bottom - y - 3) / ((pane.bottom - pane.top - 20) / (hi - lo));
    char expected[128], format[64];
    snprintf(format, sizeof format, "%%s（点击右键修改属性）\r\n%%.%if", std::clamp(GetDecimalDigits(hi), 0, 4));
    snprintf(expected, sizeof expected, format, "两点线段", price);
    EXPECT_EQ(tips.shown[0].text, expected);
    EXPECT_GT(price, lo);
    EXPECT_LT(price, hi);

    // While a line is being drawn or carried no line tells anything, and the shown tip goes.
    chart->lineEditState = 2;
    Rest(chart, x + 1, y);
    EXPECT_EQ(tips.shown.size(), 1u);
    EXPECT_EQ(tips.hidden, 1);
}

// The pointer leaving a tracked chart takes the tip, the tags and the crosshair lines with it.
TEST_F(TechHover, LeavingTheChartTakesTheTipAndTheCrosshairPoint) {
    ASSERT_TRUE(ready);
    WeightRecord w{};
    w.date = PackedDateTime::Make(2023, 10, 20).Value();
    w.bonus = 10000;
    markets.DataFile("sh/weight/600000.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const HWND window = chart->GetHandle();
    const int x = chart->Strip().SlotCentre(292), y = chart->paneRects[0].bottom - 5;
    DoubleClick(window, x, chart->paneRects[0].top + 40);
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    Rest(chart, x, y);
    ASSERT_TRUE(chart->mouseTracking);
    EXPECT_EQ(chart->crosshairPoint.y, y);
    ASSERT_EQ(tips.shown.size(), 1u);

    // The tip stays while the pointer rests within 3 pixels of where it was asked, and goes at 4.
    MouseMove(window, x + 3, y - 3);
    ASSERT_TRUE(PumpUntil([&] { return chart->mousePoint.x == x + 3; }));
    EXPECT_EQ(tips.hidden, 0);
    Rest(chart, x, y);
    MouseMove(window, x, y + 4);
    ASSERT_TRUE(PumpUntil([&] { return tips.hidden == 1; }));
    EXPECT_EQ(chart->tipAnchor.x, -1);
    Rest(chart, x, y);
    ASSERT_EQ(tips.shown.size(), 3u);
    chart->cursorKind = 2;

    MouseLeave(window);
    ASSERT_TRUE(PumpUntil([&] { return !chart->mouseTracking; }));
    EXPECT_EQ(tips.hidden, 2);
    EXPECT_EQ(chart->tipAnchor.x, -1);
    EXPECT_EQ(chart->cursorKind, 0);
    EXPECT_EQ(chart->mousePoint.x, -1);
    EXPECT_EQ(chart->crosshairPoint.x, -1);
    EXPECT_TRUE(chart->crosshairOn);  // the mode stays for the pointer's return

    // Untracked, a stray leave changes nothing.
    chart->cursorKind = 2;
    SendMessageA(window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(chart->cursorKind, 2);
}

}  // namespace
}  // namespace vxtest
