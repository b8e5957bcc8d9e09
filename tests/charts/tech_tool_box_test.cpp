// The drawing-tool palette acting on a real candlestick chart: 全部删除 deletes its drawn lines for good, 螺历 shows
// and hides its Luoli text.
#include <gtest/gtest.h>

#include "charts/line_object.h"
#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "tech_fixture.h"
#include "win32/winuser.h"

namespace vxtest {
namespace {

// The frame's side: the page's active cell is the chart when it is a candlestick chart.
class PageFrame : public RecordingLineToolHost {
  public:
    // The cell is looked up at each call, so a chart opened later in the same cell is found
    // without telling the frame. No page, an empty cell or another kind of view gives null.
    LineChart* GetActiveLineChart() override {
        TMultiViewChild* cell = page ? page->Cells->GetAt(0) : nullptr;
        return cell && cell->Kind() == ViewKind::KLine ? dynamic_cast<LineChart*>(cell) : nullptr;
    }
    TMultiViewMain* page = nullptr;
};

// Finds the slot of a bar by its exact time, or -1 when the axis has no such bar.
int FindSlot(const TTechForm* chart, uint32_t time) {
    for (uint32_t i = 0; i < chart->axisCount; ++i)
        if (chart->timeAxis[i] == time) return static_cast<int>(i);
    return -1;
}

class TechToolBox : public TechTest {
  protected:
    // A candlestick chart with the line tool's first click made: on the fifth visible bar, a third down the main
    // pane; the second click goes two thirds down.
    struct StartedLine {
        TTechForm* chart = nullptr;
        RECT pane{};
        int y0 = 0, y1 = 0, slot0 = 0;
    };
    // When the chart does not open, the result comes back with a null chart, which callers must
    // check before using the other values.
    StartedLine StartALine(MVCDATA_16& record) {
        StartedLine l;
        l.chart = Open(Ref(kStock, 0), 8, &record);
        if (!l.chart) return l;
        l.pane = l.chart->paneRects[0];
        l.y0 = l.pane.top + (l.pane.bottom - l.pane.top) / 3;
        // Multiplying before dividing keeps the rounding small: a pane 100 high gives 66, where
        // twice a third would give 64 or 66 depending on where the division is cut.
        l.y1 = l.pane.top + (l.pane.bottom - l.pane.top) * 2 / 3;
        l.slot0 = static_cast<int>(l.chart->Strip().FirstVisible()) + 5;
        // The tool has to be armed before the click, since it is the click that starts the line.
        frame.armed = LTK_DDLINE;
        Click(l.chart->GetHandle(), l.chart->Strip().SlotCentre(l.slot0), l.y0);
        vxtest::Drain(l.chart->GetHandle());
        return l;
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        // The frame gets its page and window before it is registered as host, so they are in place
        // for whatever asks the host from then on.
        frame.page = page;
        frame.window = host.GetHandle();
        SetLineToolHost(&frame);
        frame.box = OpenLineToolBox(&host, host.GetHandle(), host.Width);
        ASSERT_NE(frame.box, nullptr);
        frame.box->Show();
    }
    // The registered pointer refers to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    void TearDown() override { SetLineToolHost(nullptr); }
    void ClickButton(TSpeedButton* b) {
        Click(frame.box->Handle, b->Left + b->Width / 2, b->Top + b->Height / 2);
        vxtest::Drain(frame.box->Handle);
    }
    // Puts a finished horizontal line straight into the chart, without the mouse or the palette.
    void PlaceSegment(TTechForm* chart, float price) {
        TLine* line = CreateLineObject(LTK_DOT_DOT);
        for (uint16_t i = 0; i < line->anchorCount; ++i) {
            // On an axis of 100 bars the first anchor falls on slot 80 and the next on 85. The
            // chart needs at least 20 bars, because the count is unsigned and the subtraction
            // would wrap.
            line->anchors[i].time = chart->timeAxis[chart->axisCount - 20 + 5 * i];
            line->anchors[i].price = price;
            line->anchors[i].flag = 1;
        }
        line->state = 1;
        chart->lines[chart->lineCount++] = line;
    }

    PageFrame frame;
};

TEST_F(TechToolBox, DeleteAllEmptiesTheActiveChartAndItsFile) {
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_NE(chart, nullptr);
    PlaceSegment(chart, 10.2f);
    PlaceSegment(chart, 10.4f);
    // The file must hold the two lines first, or finding none after reopening would prove nothing.
    ASSERT_TRUE(chart->SaveLines());

    MessageBoxes boxes;
    // The answer is set before the click because the question comes up while the click is handled.
    boxes.Answer(IDNO);
    ClickButton(frame.box->B19);
    EXPECT_EQ(boxes.LastText(), reinterpret_cast<const char*>(u8"删除所有的自画线吗？  "));
    EXPECT_EQ(chart->lineCount, 2u);
    boxes.Answer(IDYES);
    ClickButton(frame.box->B19);
    EXPECT_EQ(chart->lineCount, 0u);
    EXPECT_EQ(frame.armed, -1);
    // A newly opened chart takes its lines from the file, not from the memory of the old one.
    chart = Open(Ref(kStock, 0), 8, &record);
    EXPECT_EQ(chart->lineCount, 0u) << "the line file lost them too";
}

// A line drawn by two clicks keeps both anchors on their bars and prices through zooms and a period change and
// back, and the line file holds the drawn shape.
TEST_F(TechToolBox, DrawnAnchorsStayOnTheirBarsThroughZoomAndPeriod) {
    MVCDATA_16 record = Record(1, {"K"});
    const StartedLine started = StartALine(record);
    TTechForm* chart = started.chart;
    ASSERT_NE(chart, nullptr);
    const RECT pane = started.pane;
    const int y1 = started.y1, slot0 = started.slot0;
    const int slot1 = slot0 + 12;
    // The pointer stops 3 pixels left of and 4 below the place of the click, so the click comes at
    // a point the moving end has not had yet.
    MouseMove(chart->GetHandle(), chart->Strip().SlotCentre(slot1) - 3, y1 + 4);
    vxtest::Drain(chart->GetHandle());
    Click(chart->GetHandle(), chart->Strip().SlotCentre(slot1), y1);
    vxtest::Drain(chart->GetHandle());
    ASSERT_EQ(chart->lineCount, 1u);
    TLine* line = chart->lines[0];
    ASSERT_EQ(line->state, LINE_PLACED);
    // Times and prices are copied because the line object may not outlive the chart, which is
    // reopened at the end.
    const uint32_t t0 = line->anchors[0].time, t1 = line->anchors[1].time;
    const float p0 = line->anchors[0].price, p1 = line->anchors[1].price;
    EXPECT_EQ(t0, chart->timeAxis[slot0]);
    EXPECT_EQ(t1, chart->timeAxis[slot1]);
    // Once the line is placed, moving the mouse away must not drag its second anchor along.
    MouseMove(chart->GetHandle(), pane.right - 5, pane.bottom - 5);
    vxtest::Drain(chart->GetHandle());

    // The chart is captured by reference, so after the reopening the same checks run on the new
    // chart. A failed ASSERT leaves only this lambda, and the test goes on with the next step.
    auto stays = [&](const char* after) {
        ASSERT_EQ(chart->lineCount, 1u) << after;
        const TLine* l = chart->lines[0];
        EXPECT_EQ(l->anchors[0].time, t0) << after;
        EXPECT_EQ(l->anchors[1].time, t1) << after;
        EXPECT_FLOAT_EQ(l->anchors[0].price, p0) << after;
        EXPECT_FLOAT_EQ(l->anchors[1].price, p1) << after;
        // Drawn where its bars are.
        const int at0 = FindSlot(chart, t0), at1 = FindSlot(chart, t1);
        // Bars keep their times but change slots and pixels, so the expected x is worked out
        // afresh from the current axis.
        EXPECT_EQ(l->anchors[0].x, chart->Strip().SlotCentre(at0)) << after;
        EXPECT_EQ(l->anchors[1].x, chart->Strip().SlotCentre(at1)) << after;
    };
    for (int i = 0; i < 3; ++i) {
        PressKey(chart->GetHandle(), VK_UP);
        vxtest::Drain(chart->GetHandle());
        stays("zoom in");
    }
    // Five steps out after three in go past the starting zoom by two, so both sides of it are
    // covered.
    for (int i = 0; i < 5; ++i) {
        PressKey(chart->GetHandle(), VK_DOWN);
        vxtest::Drain(chart->GetHandle());
        stays("zoom out");
    }
    // The check waits until period 8 is back, the one whose axis gave the two times.
    chart->SetPeriod(9);
    chart->SetPeriod(8);
    vxtest::Drain(chart->GetHandle());
    stays("period change");
    chart = Open(Ref(kStock, 0), 8, &record);
    stays("reopened");
}

// The click that places a line redraws the whole chart: the line drawn while placing it stood only on the window.
TEST_F(TechToolBox, TheClickThatPlacesALineRedrawsTheWholeChart) {
    MVCDATA_16 record = Record(1, {"K"});
    const StartedLine started = StartALine(record);
    TTechForm* chart = started.chart;
    ASSERT_NE(chart, nullptr);
    const int y1 = started.y1, slot0 = started.slot0;
    MouseMove(chart->GetHandle(), chart->Strip().SlotCentre(slot0 + 12), y1);
    vxtest::Drain(chart->GetHandle());
    ASSERT_EQ(chart->lines[0]->state, LINE_DRAWING);
    // The count is taken after the move has been handled, so only redraws from the click can raise
    // it.
    const uint32_t redraws = chart->redrawCount;
    // The click falls exactly where the pointer already is, so the redraw cannot depend on the end
    // of the line moving.
    Click(chart->GetHandle(), chart->Strip().SlotCentre(slot0 + 12), y1);
    vxtest::Drain(chart->GetHandle());
    ASSERT_EQ(chart->lineCount, 1u);
    ASSERT_EQ(chart->lines[0]->state, LINE_PLACED);
    EXPECT_GT(chart->redrawCount, redraws);
}

TEST_F(TechToolBox, LuoliButtonShowsAndHidesTheChartsLuoliText) {
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    const uint32_t redraws = chart->redrawCount;
    // The first click presses the button and turns the text on, the second turns it off again.
    ClickButton(frame.box->B28);
    EXPECT_TRUE(frame.box->B28->Down);
    EXPECT_TRUE(chart->luoliOn);
    EXPECT_GT(chart->redrawCount, redraws);
    ClickButton(frame.box->B28);
    EXPECT_FALSE(chart->luoliOn);
    EXPECT_EQ(frame.armed, -1) << "螺历 arms no tool";
}

}  // namespace
}  // namespace vxtest
