// The trend lines' drawing rule: a flat last segment one pixel longer, and with stepping a horizontal step at the
// earlier price before a minute that does not follow its predecessor (23:59 to 00:00 included).
#include <gtest/gtest.h>

#include "charts/trend_paint_tools.h"
#include "win32/win32.h"

namespace {

TEST(TrendLineRule, NextMinuteOnTheDaysClock) {
    const struct {
        int h1, m1, h2, m2;
        bool valid, next;
    } cases[] = {{9, 59, 10, 0, true, true},  {10, 0, 10, 1, true, true}, {10, 0, 10, 2, true, false},
                 {23, 59, 0, 0, true, false}, {9, 0, 9, 1, false, false}, {24, 5, 24, 6, true, false}};
    for (const auto& c : cases) EXPECT_EQ(IsNextMinute(c.h1, c.m1, c.h2, c.m2, c.valid), c.next) << c.h1 << ":" << c.m1;
}

class LineCanvas : public ::testing::Test {
  protected:
    LineCanvas() {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 40, 40);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 40, 40};
        HBRUSH black = CreateSolidBrush(0);
        FillRect(dc, &all, black);
        DeleteObject(black);
        pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        SelectObject(dc, pen);
    }
    ~LineCanvas() override {
        SelectObject(dc, old);
        DeleteObject(pen);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    bool Lit(int x, int y) { return GetPixel(dc, x, y) == RGB(255, 255, 255); }
    static TrendPointGeom At(int x, int y, int hour, int minute) {
        TrendPointGeom g{};
        g.x = x, g.y = y, g.hour = hour, g.minute = minute;
        return g;
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    HPEN pen;
};

TEST_F(LineCanvas, AFlatLastSegmentIncludesItsEndPixel) {
    const TrendPointGeom p[] = {At(5, 20, 9, 0), At(10, 10, 9, 1), At(15, 10, 9, 2)};
    DrawTrendLine(dc, p, 3, false, true);
    EXPECT_TRUE(Lit(15, 10));
    EXPECT_FALSE(Lit(16, 10));
}

TEST_F(LineCanvas, SteppingDrawsAGapAtTheEarlierPriceAndMidnightCountsAsAGap) {
    // 23:59 then 00:00: with stepping the line runs level to the later x first; without, straight across.
    const TrendPointGeom p[] = {At(5, 30, 23, 59), At(20, 10, 0, 0), At(25, 12, 0, 1)};
    DrawTrendLine(dc, p, 3, true, true);
    EXPECT_TRUE(Lit(19, 30));
    EXPECT_TRUE(Lit(20, 20));
    RECT all{0, 0, 40, 40};
    HBRUSH black = CreateSolidBrush(0);
    FillRect(dc, &all, black);
    DeleteObject(black);
    DrawTrendLine(dc, p, 3, false, true);
    EXPECT_FALSE(Lit(19, 30));
}

}  // namespace
