// Where a printed chart goes on its page and its black-and-white image.
#include <gtest/gtest.h>

#include <vector>

#include "charts/chart_print.h"

namespace {

TEST(PrintedChart, TurnsAWideWindowOnAPortraitPageAndScalesItInSinglePrecision) {
    const struct {
        int w, h, pw, ph;
        bool turned;
        float scale;
        int imageWidth, imageHeight;
        RECT frame;
    } cases[] = {
        {800, 600, 5000, 7000, true, 7.5f, 4499, 5999, {249, 349, 4751, 6351}},
        {600, 800, 5000, 7000, false, 7.5f, 4499, 5999, {249, 349, 4751, 6351}},
        {700, 700, 5000, 7000, false, 4500.0f / 700, 4498, 4498, {249, 349, 4750, 4850}},
        {800, 600, 6000, 6000, false, 6.75f, 5399, 4049, {299, 299, 5701, 4351}},
    };
    for (const auto& c : cases) {
        const PrintPlacement p = PlacePrintedChart(c.w, c.h, c.pw, c.ph);
        EXPECT_EQ(p.turned, c.turned) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(p.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(p.imageWidth, c.imageWidth) << c.w << "x" << c.h;
        EXPECT_EQ(p.imageHeight, c.imageHeight) << c.w << "x" << c.h;
        EXPECT_EQ(p.frame.left, c.frame.left);
        EXPECT_EQ(p.frame.top, c.frame.top);
        EXPECT_EQ(p.frame.right, c.frame.right);
        EXPECT_EQ(p.frame.bottom, c.frame.bottom);
    }
}

TEST(PrintedChart, AScaleOfSevenPointTwoLosesAPixelToSinglePrecision) {
    // 4500 / 625 is 7.2, held just below it: 625 x s is 4499.9999, truncated to 4499, less one.
    const PrintPlacement p = PlacePrintedChart(625, 400, 5000, 4000);
    EXPECT_FALSE(p.turned);
    EXPECT_EQ(p.imageWidth, 4498);
    EXPECT_EQ(p.imageHeight, 2878);
}

TEST(PrintedChart, BackgroundColoursGoWhiteAndATurnedImageHasTheTopEdgeOnTheRight) {
    const COLORREF bg = 0x102030, face = 0xC0C0C0, ink = 0x0000FF;
    // 3 x 2: the top row ink, bg, face; the bottom row bg, ink, bg.
    const std::vector<COLORREF> pixels = {ink, bg, face, bg, ink, bg};
    const std::vector<COLORREF> background = {bg, face};
    const std::vector<COLORREF> flat = BlackAndWhite(pixels, 3, 2, background, false);
    EXPECT_EQ(flat, (std::vector<COLORREF>{0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF}));
    // Turned: 2 wide, 3 high; window (x, y) lands at (1 - y, x).
    const std::vector<COLORREF> turned = BlackAndWhite(pixels, 3, 2, background, true);
    EXPECT_EQ(turned, (std::vector<COLORREF>{0xFFFFFF, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
}

}  // namespace
