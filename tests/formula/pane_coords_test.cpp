/*
 * Checks three pane helpers against known numbers: the bar lookup against a small table and a
 * linear search, the offset-to-y conversion on one rectangle, and the normalized fill by reading
 * pixels back from a memory bitmap.
 */
#include "formula/pane_coords.h"

#include <gtest/gtest.h>

#include <vector>

#include "marketdata/data_records.h"
#include "win32/wingdi.h"

TEST(PaneCoords, FindBarAtOrBeforeTakesTheLastBarNotAfterTheTime) {
    std::vector<BarRecord> bars(3);
    bars[0].time = 10;
    bars[1].time = 20;
    bars[2].time = 30;
    struct Case {
        uint32_t time;
        int index;
    };
    for (auto c : std::vector<Case>{{5, -1}, {10, 0}, {15, 0}, {20, 1}, {25, 1}, {30, 2}, {35, 2}})
        EXPECT_EQ(FindBarAtOrBefore(bars.data(), 3, c.time), c.index) << c.time;
    EXPECT_EQ(FindBarAtOrBefore(bars.data(), 0, 20), -1);
    EXPECT_EQ(FindBarAtOrBefore(nullptr, 0, 20), -1);
    // A longer series agrees with a linear search at every time.
    std::vector<BarRecord> many(37);
    // Times run 10, 13 up to 118, so t from 0 to 129 falls before, on, between and after the bars.
    for (size_t i = 0; i < many.size(); ++i) many[i].time = static_cast<uint32_t>(10 + 3 * i);
    for (uint32_t t = 0; t < 130; ++t) {
        int linear = -1;
        for (size_t i = 0; i < many.size(); ++i)
            if (many[i].time <= t) linear = static_cast<int>(i);
        EXPECT_EQ(FindBarAtOrBefore(many.data(), 37, t), linear) << t;
    }
}

TEST(PaneCoords, OffsetsGrowUpFromTheBottomOrDownBelowTheMargin) {
    // True counts down from top 100 plus a margin of 17, so 40 gives 157; false counts up from
    // bottom 300, so 40 gives 260.
    RECT pane{0, 100, 50, 300};
    EXPECT_EQ(PaneYFromOffset(true, pane, 0), 117);
    EXPECT_EQ(PaneYFromOffset(false, pane, 0), 300);
    EXPECT_EQ(PaneYFromOffset(false, pane, 40), 260);
    EXPECT_EQ(PaneYFromOffset(true, pane, 40), 157);
}

TEST(PaneCoords, RectanglesAreFilledWithTheirCornersOrdered) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 50);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 20, 50};
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    HBRUSH red = CreateSolidBrush(0x0000FF);
    FillRect(dc, &all, white);
    // Both corner pairs are passed in reverse, and y 20 and 40 also move down by one.
    FillRectNormalized(dc, RECT{10, 40, 5, 20}, red);
    // Filled as left 5, right 10, top 21, bottom 41 (right and bottom excluded).
    struct Case {
        int x, y;
        bool filled;
    };
    for (auto c : std::vector<Case>{
             {5, 21, true}, {9, 40, true}, {4, 21, false}, {10, 21, false}, {5, 20, false}, {5, 41, false}})
        EXPECT_EQ(GetPixel(dc, c.x, c.y) == 0x0000FFu, c.filled) << c.x << "," << c.y;
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteObject(white);
    DeleteObject(red);
    DeleteDC(dc);
}
