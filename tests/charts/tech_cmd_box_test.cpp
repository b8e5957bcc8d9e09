// The candlestick chart's command box: its information-panel button toggles the side panel with the plot taking the
// width, its period button pops up the period menu below itself, its step buttons page the bars.
#include <gtest/gtest.h>

#include "platform/testing/harness.h"
#include "controls/dib_bitmap.h"
#include "tech_fixture.h"
#include "views/mv_cmd_box.h"
#include "win32/winuser.h"

namespace vxtest {
namespace {

using TechCmdBox = TechTest;

// Clicks the box's button of the code, found along the strip as a user finds it.
void ClickBoxButton(TMVCmdBox* box, int32_t code) {
    // ButtonAt is asked at every pixel from the left, so the first hit is the button's left edge
    // and the click two pixels further in lands on the button.
    for (int x = 0; x < box->boxWidth; ++x) {
        const int index = box->ButtonAt(x);
        if (index >= 0 && box->codes[index] == code) {
            Click(box->hwnd, x + 2, box->boxHeight / 2);
            vxtest::Drain(box->hwnd);
            return;
        }
    }
    // Reached when no pixel of the strip answers to the code. ADD_FAILURE does not stop the
    // calling test, so its later expectations run without a click.
    ADD_FAILURE() << "no button " << code;
}

TEST_F(TechCmdBox, InformationPanelButtonTogglesTheSidePanelAndThePlotTakesItsWidth) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->drawCmdBox, nullptr);
    // The starting state is read, not assumed, so the test holds whether the panel begins shown or
    // hidden.
    const bool shown = chart->Panel1->GetVisible();
    ASSERT_EQ(chart->N5->GetChecked(), shown);
    const int panelWidth = chart->Panel1->GetWidth();
    const int client = chart->GetClientWidth();
    ASSERT_EQ(chart->plotRect.right, client - (shown ? panelWidth : 0));

    // Two clicks: the first leaves the starting state, the second restores it, so both directions
    // are checked.
    for (bool expected : {!shown, shown}) {
        const uint32_t renders = Renders(chart);
        ClickBoxButton(chart->drawCmdBox, kBoxInfoPanel);
        EXPECT_EQ(chart->N5->GetChecked(), expected);
        EXPECT_EQ(chart->Panel1->GetVisible(), expected);
        EXPECT_EQ(chart->plotRect.right, client - (expected ? panelWidth : 0));
        EXPECT_EQ(chart->paneRects[0].right, chart->plotRect.right);
        EXPECT_EQ(chart->offscreen->width, chart->plotRect.right);
        EXPECT_GT(Renders(chart), renders);
    }
}

TEST_F(TechCmdBox, PeriodButtonPopsUpThePeriodMenuBelowIt) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    PopupMenus menus;
    // The answer is set before the click because the menu opens in response to it.
    menus.Choose(2);  // the second period item: 周线
    ClickBoxButton(chart->drawCmdBox, kBoxPeriod);
    ASSERT_TRUE(PumpUntil([&] { return chart->attr.period == 9; }));
    ASSERT_EQ(menus.Shown().size(), 1u);
    // A client y of boxHeight is the first pixel row under the box. Only y is compared, so the
    // horizontal position is left open.
    POINT corner{0, chart->drawCmdBox->boxHeight};
    ClientToScreen(chart->drawCmdBox->hwnd, &corner);
    EXPECT_EQ(menus.Shown()[0].y, corner.y);
}

TEST_F(TechCmdBox, StepButtonsPageTheBarsBackAndForth) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_NE(chart, nullptr);
    const uint32_t newest = chart->Strip().FirstVisible();
    const int half = chart->Strip().FullCount() / 2;
    // Both sides are unsigned in the subtraction below; without this guard a short series would
    // wrap newest - half to a huge number.
    ASSERT_GT(newest, static_cast<uint32_t>(half));
    ClickBoxButton(chart->drawCmdBox, kBoxStepLeft);
    ASSERT_TRUE(PumpUntil([&] { return chart->Strip().FirstVisible() != newest; }));
    EXPECT_EQ(chart->Strip().FirstVisible(), newest - half);
    ClickBoxButton(chart->drawCmdBox, kBoxStepRight);
    ASSERT_TRUE(PumpUntil([&] { return chart->Strip().FirstVisible() == newest; }));
    // A fixedFirstBar of -1 means no first bar is pinned.
    EXPECT_EQ(chart->fixedFirstBar, -1) << "back at the newest bars, the chart follows them again";
}

}  // namespace
}  // namespace vxtest
