// The price-volume panel of a trend chart's side panel: the mouse moves its cursor only once the host gave the
// price pane a height, and a click on the check box toggles the comparison.
#include <gtest/gtest.h>

#include "tests/shared/draw_view_fixture.h"

namespace {

using namespace vxtest;

using PriceVolumePanel = ChartTest;

TEST_F(PriceVolumePanel, TheMouseMovesTheCursorOnlyOnceThePaneHasAHeight) {
    ASSERT_TRUE(ready);
    TestChart* chart = Open(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    TStrings* tabs = chart->TabChooser->GetTabs();
    int tab = -1;
    for (int i = 0; i < tabs->GetCount(); ++i)
        if (AnsiString(tabs->Get(i)) == "价") tab = i;
    ASSERT_GE(tab, 0);
    chart->TabChooser->SetTabIndex(tab);
    bool allow = true;
    chart->TabChooserChange(chart->TabChooser, tab, allow);
    ASSERT_TRUE(PumpUntil([&] { return chart->PriceVolume->GetVisible(); }));
    chart->pvRangeTop = 3600000;
    chart->pvRangeBottom = 3400000;
    HWND panel = chart->Panel1->GetHandle();
    const int left = chart->PriceVolume->GetLeft(), top = chart->PriceVolume->GetTop();

    MouseMove(panel, left + 40, top + 100);
    vxtest::Drain(panel);
    EXPECT_FLOAT_EQ(chart->pvCursorRatio, -1.0f);  // no pane height yet

    chart->SetPriceVolumeRatio(0.7f);
    const int pane = chart->PriceVolumePaneHeight();
    ASSERT_GT(pane, 0);
    MouseMove(panel, left + 40, top + 36 + pane / 2);
    ASSERT_TRUE(PumpUntil([&] { return chart->pvCursorRatio > 0; }));
    EXPECT_NEAR(chart->pvCursorRatio, 0.5f, 0.02f);
    MouseMove(panel, left + 40, top + 36 + pane + 40);
    ASSERT_TRUE(PumpUntil([&] { return chart->pvCursorRatio == 1.0f; }));  // kept within the pane

    EXPECT_TRUE(chart->pvCompare);
    Click(panel, left + 20, top + 9);
    ASSERT_TRUE(PumpUntil([&] { return !chart->pvCompare; }));
}

}  // namespace
