// Bar geometry of the candlestick chart: the visible stretch, the pixel-to-slot mapping, pane layout and shares,
// and the time search.
#include <gtest/gtest.h>

#include <vector>

#include "charts/tech_geometry.h"

namespace {

BarStrip Strip(int width, uint32_t count, int32_t fixedFirst = -1, uint32_t property = kPropertyNoValueAxis) {
    BarStrip s;
    s.plotLeft = 0;
    s.plotRight = width;
    s.property = property;
    s.zoom = 8;  // one pixel per bar, no gap
    s.fixedFirst = fixedFirst;
    s.axisCount = count;
    return s;
}

TEST(TechGeometry, FollowingTheNewestBarLeavesSevenPercentFree) {
    BarStrip s = Strip(100, 500);
    EXPECT_EQ(s.FirstVisible(), 500u - 93u);
    EXPECT_EQ(s.VisibleCount(), 93);
    s.fixedFirst = 100;  // scrolled back: the whole width is used
    EXPECT_EQ(s.FirstVisible(), 100u);
    EXPECT_EQ(s.VisibleCount(), 100);
}

TEST(TechGeometry, FewBarsStartAtTheLeftEdge) {
    BarStrip s = Strip(100, 40);
    EXPECT_EQ(s.FirstVisible(), 0u);
    EXPECT_EQ(s.VisibleCount(), 40);
    EXPECT_EQ(s.SlotCentre(0), 0);
}

TEST(TechGeometry, PointerSlotsCountFromTheBarsLeftEdgeWithTheAxisOnTheLeft) {
    BarStrip s = Strip(261, 1000, 500, 0);  // a 61-pixel axis on the left, 200 pixels of bars
    s.plotLeft = 10;
    struct Case {
        int x, slot;
    };
    for (auto c : std::vector<Case>{{10, 500}, {70, 500}, {71, 500}, {72, 501}, {270, 699}})
        EXPECT_EQ(s.SlotAt(c.x), c.slot) << c.x;
    s.property = kPropertyValueAxisRight;  // the column on the right moves nothing on the left
    EXPECT_EQ(s.SlotAt(11), 501);
    s.axisCount = 501;
    EXPECT_EQ(s.SlotAt(11), -1);  // beyond the axis: no slot
}

TEST(TechGeometry, ZoomTableEndsAtLevel28) {
    EXPECT_DOUBLE_EQ(ZoomStepOf(16).width, 5);
    EXPECT_DOUBLE_EQ(ZoomStepOf(16).gap, 1);
    EXPECT_DOUBLE_EQ(ZoomStepOf(28).width, 25);
    EXPECT_DOUBLE_EQ(ZoomStepOf(29).width, 0);
    for (auto [stored, level] : std::vector<std::pair<int, int>>{{-5, 0}, {0, 0}, {28, 28}, {40, 28}})
        EXPECT_EQ(ClampZoomLevel(stored), level) << stored;
    BarStrip s = Strip(100, 50);
    s.zoom = 40;  // no pitch: nothing divides by 0
    EXPECT_EQ(s.VisibleCount(), 0);
}

TEST(TechGeometry, PaneSharesFromSavedOrDefaults) {
    double r[6];
    const float none[5] = {0, 0.5f, 0, 0, 0};
    InitialPaneRatios(3, none, r);
    EXPECT_DOUBLE_EQ(r[0], 0.6);
    EXPECT_DOUBLE_EQ(r[1], 0.16);
    EXPECT_NEAR(r[2], 0.24, 1e-12);
    const float saved[5] = {0.5f, 0.25f, 0, 0, 0};
    InitialPaneRatios(3, saved, r);
    EXPECT_DOUBLE_EQ(r[0], 0.5);
    EXPECT_DOUBLE_EQ(r[2], 0.25);
    for (int count : {0, 1, 9}) {
        InitialPaneRatios(count, none, r);
        EXPECT_DOUBLE_EQ(r[0], count == 9 ? 0.4 : 1.0) << count;
    }
    EXPECT_EQ(ClampPaneCount(0), 1);
    EXPECT_EQ(ClampPaneCount(200), 6);
}

TEST(TechGeometry, PanesStackBetweenTitleAndTimeRows) {
    double r[6];
    InitialPaneRatios(2, nullptr, r);
    RECT panes[6];
    LayoutPanes(RECT{0, 0, 300, 234}, 2, r, panes);  // 200 pixels for the panes
    EXPECT_EQ(panes[0].top, 18);
    EXPECT_EQ(panes[0].bottom, 158);
    EXPECT_EQ(panes[1].top, 158);
    EXPECT_EQ(panes[1].bottom, 218);
    double back[6];
    RatiosFromPaneRects(panes, 2, back);
    EXPECT_DOUBLE_EQ(back[0], 0.7);
}

TEST(TechGeometry, LowerBoundTime) {
    const uint32_t t[] = {10, 20, 30};
    struct Case {
        uint32_t key, at;
    };
    for (auto c : std::vector<Case>{{5, 0}, {10, 0}, {15, 1}, {20, 1}, {25, 2}, {30, 2}, {31, 3}})
        EXPECT_EQ(LowerBoundTime(t, 3, c.key), c.at) << c.key;
    EXPECT_EQ(LowerBoundTime(t, 0, 7), 0u);
    const uint32_t high[] = {0x80000000u, 0xF0000000u};  // unsigned order
    EXPECT_EQ(LowerBoundTime(high, 2, 0x90000000u), 1u);
}

}  // namespace
