// The trend chart view: how a cell's saved state opens it (mode flags, pane counts), the data agents it holds for
// each face, and the view commands that change its contract.
#include <gtest/gtest.h>

#include "core/window_messages.h"
#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

TEST_F(TrendFormTest, SavedTickFlagOpensAsMinuteTrendAndSwitchesAtFirstShowButAnIndexClearsTheFlags) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0), kTrendTickChart);
    ASSERT_TRUE(chart);
    // The page handles the posted switch: the same view now shows the tick chart.
    ASSERT_TRUE(PumpUntil([&] { return Current() == chart && (chart->attr.modeBits & kTrendTickChart) != 0; }));
    EXPECT_EQ(chart->attr.modeBits & kTrendTickAtFirstShow, 0);
    EXPECT_NE(chart->dealsAgent, -1);
    EXPECT_FALSE(chart->N13->GetVisible());

    TRendForm* index = OpenTrend(Ref(kStocks, 1), kTrendTickChart | kTrendDealPage);
    ASSERT_TRUE(index);
    Drain();
    EXPECT_EQ(index->attr.modeBits, 0);
    EXPECT_FALSE(index->Panel2->GetVisible());
}

TEST_F(TrendFormTest, PaneCountsOfTheCellOpenAsOneOrTwoPanes) {
    ASSERT_TRUE(ready);
    const struct {
        int saved, panes;
        float ratio;
    } cases[] = {{0, 2, 0.7f}, {1, 1, 1.0f}, {2, 2, 0.7f}, {3, 2, 0.7f}, {4, 2, 0.7f}};
    for (const auto& c : cases) {
        TRendForm* chart = OpenTrend(Ref(kFutures, 0), 0, c.saved);
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->paneCount, c.panes) << c.saved;
        EXPECT_FLOAT_EQ(chart->MultiTrend.GetPaneRatio(), c.ratio) << c.saved;
        EXPECT_EQ(chart->N8->GetChecked(), c.panes == 2) << c.saved;
        EXPECT_EQ(chart->N7->GetChecked(), c.panes == 1) << c.saved;
    }
}

}  // namespace
