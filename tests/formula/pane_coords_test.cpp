#include "formula/pane_coords.h"

#include <gtest/gtest.h>

#include <vector>

#include "marketdata/data_records.h"

TEST(PaneCoords, FindBarAtOrBeforeTakesTheLastBarNotAfterTheTime)
{
    std::vector<BarRecord> bars(3);
    bars[0].time = 10;
    bars[1].time = 20;
    bars[2].time = 30;
    struct Case { uint32_t time; int index; };
    for (auto c : std::vector<Case>{{5, -1}, {10, 0}, {15, 0}, {20, 1}, {25, 1}, {30, 2}, {35, 2}})
        EXPECT_EQ(FindBarAtOrBefore(bars.data(), 3, c.time), c.index) << c.time;
    EXPECT_EQ(FindBarAtOrBefore(bars.data(), 0, 20), -1);
    EXPECT_EQ(FindBarAtOrBefore(nullptr, 0, 20), -1);
    // A longer series agrees with a linear search at every time.
    std::vector<BarRecord> many(37);
    for (size_t i = 0; i < many.size(); ++i)
        many[i].time = static_cast<uint32_t>(10 + 3 * i);
    for (uint32_t t = 0; t < 130; ++t) {
        int linear = -1;
        for (size_t i = 0; i < many.size(); ++i)
            if (many[i].time <= t)
                linear = static_cast<int>(i);
        EXPECT_EQ(FindBarAtOrBefore(many.data(), 37, t), linear) << t;
    }
}

TEST(PaneCoords, OffsetsGrowUpFromTheBottomOrDownBelowTheMargin)
{
    RECT pane{0, 100, 50, 300};
    EXPECT_EQ(PaneYFromOffset(true, pane, 0), 117);
    EXPECT_EQ(PaneYFromOffset(false, pane, 0), 300);
    EXPECT_EQ(PaneYFromOffset(false, pane, 40), 260);
    EXPECT_EQ(PaneYFromOffset(true, pane, 40), 157);
}
