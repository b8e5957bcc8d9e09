// The trend chart's deal list: blocks and rows from the panel's size, the first deal shown while following the
// newest, paging by screens (back from following starts at the deals shown), opened and closed lots, and the
// most active price's colour, and the paging keys reaching a deal page.
#include "charts/trend_pages.h"

#include <gtest/gtest.h>

#include "controls/owner_draw_panel.h"
#include "trend_form_fixture.h"
#include "win32/win32.h"

namespace {

TEST(DealList, APanelTooSmallStillShowsOneBlockOfOneRow) {
    const DealListLayout layout = LayoutDealList(10, 5, 7, 12, 20, 1);
    EXPECT_EQ(layout.blocks, 1);
    EXPECT_EQ(layout.rows, 1);
    // Spare width is shared among the blocks.
    const DealListLayout wide = LayoutDealList(3 * 29 * 7 + 30, 41 * 20, 7, 12, 20, 0);
    EXPECT_EQ(wide.blocks, 3);
    EXPECT_EQ(wide.rows, 40);
    EXPECT_EQ(wide.blockWidth, 29 * 7 + 10);
}

TEST(DealList, FollowingTheNewestShowsTheLastScreensWorth) {
    DealListLayout layout;
    layout.blocks = 3, layout.rows = 40;
    EXPECT_EQ(FirstShownDeal(-1, 1000, layout), 880);  // (25 - 3) x 40
    EXPECT_EQ(FirstShownDeal(-1, 100, layout), 0);
    EXPECT_EQ(FirstShownDeal(200, 1000, layout), 200);
}

TEST(DealList, PagingMovesByScreensAndReturnsToFollowing) {
    DealListLayout layout;
    layout.blocks = 3, layout.rows = 40;  // 120 deals a screen
    const struct {
        int tag, key, count, after;
    } cases[] = {
        {800, VK_NEXT, 1000, -1},  // 800 + 120 + 120 reaches the end
        {600, VK_NEXT, 1000, 720}, {-1, VK_NEXT, 1000, -1},
        {-1, VK_PRIOR, 1000, 760},  // from the 880 shown, not from deal 0
        {50, VK_PRIOR, 1000, 0},   {500, VK_END, 1000, -1},
        {500, VK_HOME, 1000, 0},   {50, VK_HOME, 100, -1},  // everything fits
        {500, VK_UP, 1000, 500},
    };
    for (const auto& c : cases) EXPECT_EQ(DealListTagAfterKey(c.tag, c.key, c.count, layout), c.after) << c.tag;
}

TEST(DealList, OpenedAndClosedLotsCountBothSidesOnlyInTheFinancialFuturesMarkets) {
    const struct {
        int marketId;
        double opened, closed;
    } cases[] = {{2000, 4, 0}, {2300, 8, 0}, {21004, 8, 0}};
    for (const auto& c : cases) {
        double opened = -1, closed = -1;
        DealOpenedClosed(4, 4, c.marketId, opened, closed);
        EXPECT_DOUBLE_EQ(opened, c.opened) << c.marketId;
        EXPECT_DOUBLE_EQ(closed, c.closed) << c.marketId;
    }
}

TEST(PriceDistribution, TheMostActivePriceReadsInColour37) {
    EXPECT_EQ(PriceBarVolumeSlot(500, 500), 37);
    EXPECT_EQ(PriceBarVolumeSlot(499, 500), 47);
}

}  // namespace

namespace {

using namespace vxtest;

TEST_F(TrendFormTest, PagingKeysOnTheDealPageMoveTheListsFirstDeal) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0), kTrendDealPage);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->OwnerDrawPanel1->Tag, -1);
    PressKey(chart->GetHandle(), VK_PRIOR);
    ASSERT_TRUE(PumpUntil([&] { return chart->OwnerDrawPanel1->Tag == 0; }));
    PressKey(chart->GetHandle(), VK_END);
    ASSERT_TRUE(PumpUntil([&] { return chart->OwnerDrawPanel1->Tag == -1; }));
}

}  // namespace
