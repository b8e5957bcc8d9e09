// The trading area's focus click point: inside the control's own last column, never on the edge it may share with
// the control beside it (panel A's right edge touches the collapse button).
#include <gtest/gtest.h>

#include "trading/trade_focus.h"

namespace {

TEST(FocusClickPoint, LandsInsetPixelsInsideTheLastColumnAndTheTopRow) {
    const RECT panel{100, 50, 200, 80};  // columns 100..199, rows 50..79
    POINT at{};
    ASSERT_TRUE(FocusClickPoint(panel, 1, at));
    EXPECT_EQ(at.x, 198);
    EXPECT_EQ(at.y, 51);
    ASSERT_TRUE(FocusClickPoint(panel, 2, at));
    EXPECT_EQ(at.x, 197);
    EXPECT_EQ(at.y, 52);
    EXPECT_FALSE(FocusClickPoint(RECT{-300, 0, -100, 20}, 1, at)) << "off the left of the screen";
}

}  // namespace
