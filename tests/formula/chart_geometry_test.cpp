#include "formula/chart_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "formula/index_record.h"
#include "tests/shared/index_fixture.h"

using namespace vxtest;

TEST(ChartGeometry, FindTimeIndexFindsOnlyTimesOnTheAxis) {
    const uint32_t times[] = {10, 20, 30};
    struct Case {
        uint32_t time;
        int index;
    };
    for (auto c : std::vector<Case>{{5, -1}, {10, 0}, {20, 1}, {25, -1}, {30, 2}, {35, -1}})
        EXPECT_EQ(FindTimeIndex(times, 3, c.time), c.index) << c.time;
    EXPECT_EQ(FindTimeIndex(times, 0, 10), -1);
    EXPECT_EQ(FindTimeIndex(times, 1, 10), 0);
    EXPECT_EQ(FindTimeIndex(times, 1, 20), -1);
    EXPECT_EQ(FindTimeIndex(nullptr, 3, 10), -1);
}

TEST(ChartGeometry, PointNearSegmentWithinThreePixels) {
    struct Case {
        POINT p, a, b;
        bool near;
    };
    for (auto c :
         std::vector<Case>{{{12, 30}, {10, 10}, {10, 50}, true},   // 2 beside a vertical segment
                           {{13, 30}, {10, 10}, {10, 50}, false},  // 3 beside
                           {{10, 51}, {10, 10}, {10, 50}, false},  // beyond its end
                           {{30, 8}, {10, 10}, {50, 10}, true},    // 2 above a horizontal one
                           {{30, 7}, {10, 10}, {50, 10}, false},
                           {{51, 10}, {10, 10}, {50, 10}, false},
                           {{50, 52}, {0, 0}, {100, 100}, true},     // about 1.4 from a diagonal
                           {{50, 55}, {0, 0}, {100, 100}, false},    // about 3.5
                           {{101, 101}, {0, 0}, {100, 100}, false},  // outside the x span, however close to the end
                           {{7, 5}, {5, 5}, {5, 5}, true},           // a single point counts as a vertical segment
                           {{5, 6}, {5, 5}, {5, 5}, false}})
        EXPECT_EQ(IsPointNearSegment(c.p, c.a, c.b), c.near) << c.p.x << "," << c.p.y;
}

TEST(ChartGeometry, BarAndValuePositions) {
    IndexPaneFrame frame;
    frame.pane = {100, 50, 400, 267};  // plot height 200
    frame.first = 10;
    frame.barWidth = 6;
    frame.gap = 2;
    frame.min = 0;
    frame.max = 100;
    EXPECT_EQ(frame.Left(10), 102);
    EXPECT_EQ(frame.Right(10), 108);
    EXPECT_EQ(frame.Centre(10), 105);
    EXPECT_EQ(frame.Left(12), 118);
    EXPECT_EQ(frame.Centre(12), 121);
    const double scale = frame.Scale();
    EXPECT_EQ(frame.Y(0, scale), 267);
    EXPECT_EQ(frame.Y(100, scale), 67);
    EXPECT_EQ(frame.Y(0.9, scale), 266);  // truncated, not rounded
    frame.reverse = true;
    EXPECT_EQ(frame.Y(0, scale), 67);
    EXPECT_EQ(frame.Y(100, scale), 267);
}

TEST(ChartGeometry, ChartBarsMapOnlyToComputedBarsOfTheSameTime) {
    // The overlaid contract lacks the chart's times 3 and 5.
    std::vector<BarRecord> bars = MakeBars({1, 2, 4, 6});
    bars[2].time = 4;
    bars[3].time = 6;
    const uint32_t times[] = {1, 2, 3, 4, 5, 6};
    CVxIndex index;
    index.computedCount = 3;
    IndexPaneFrame frame;
    frame.times = times;
    frame.timeCount = 6;
    frame.bars = bars.data();
    frame.barCount = 4;
    frame.visible = 6;
    std::vector<int> mapped;
    for (uint32_t i = 0; i < 6; ++i) mapped.push_back(MapChartBar(&index, frame, i));
    EXPECT_EQ(mapped, (std::vector<int>{0, 1, -1, 2, -1, -1}));  // bar 3 lies beyond the computed bars
    EXPECT_TRUE(IndexOverlapsWindow(&index, frame));

    // A window wholly after the computed bars, or nothing computed, does not overlap.
    frame.first = 4;
    frame.visible = 2;
    EXPECT_FALSE(IndexOverlapsWindow(&index, frame));
    frame.first = 0;
    index.computedCount = 0;
    EXPECT_FALSE(IndexOverlapsWindow(&index, frame));
}
