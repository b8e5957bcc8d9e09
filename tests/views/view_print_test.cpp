// A view's print: where its picture goes on the page and its black-and-white form.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/color_scheme.h"
#include "tests/shared/scoped_color_scheme.h"
#include "views/view_print.h"

namespace {

TEST(ViewPrint, AWideViewTurnsOnAPortraitPageASquareOneNever) {
    struct Case {
        int W, H, PW, PH;
        bool turned;
        int width, height;
    };
    // Portrait A4 at 300 dpi: margins 124 and 175, area 2232 x 3158.
    for (auto c : std::vector<Case>{{800, 400, 2480, 3508, true, 1578, 3157},
                                    {400, 400, 2480, 3508, false, 2231, 2231},
                                    {400, 800, 2480, 3508, false, 1578, 3157}}) {
        const ViewPrintPlacement p = PlaceViewPrint(c.W, c.H, c.PW, c.PH);
        EXPECT_EQ(p.turned, c.turned) << c.W << "x" << c.H;
        EXPECT_EQ(p.width, c.width) << c.W << "x" << c.H;
        EXPECT_EQ(p.height, c.height) << c.W << "x" << c.H;
    }
}

TEST(ViewPrint, BackgroundsGoWhiteAndATurnedPictureHasTheLeftEdgeAlongTheTop) {
    const COLORREF bg = COLORREF(ColorScheme.colors[16]) & 0xFFFFFF;
    const COLORREF ink = bg ^ 0xFFFFFF;
    // 3 x 2: ink only at (0, 1), the left edge's lower pixel.
    const std::vector<COLORREF> pixels{bg, bg, bg, ink, bg, bg};
    EXPECT_EQ(ViewBlackAndWhite(pixels, 3, 2, false),
              (std::vector<COLORREF>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF}));
    // Turned: 2 wide, 3 high; (x, y) goes to (H - 1 - y, x) = (0, 0).
    const std::vector<COLORREF> turned = ViewBlackAndWhite(pixels, 3, 2, true);
    EXPECT_EQ(turned[0], 0u);
    EXPECT_EQ(std::count(turned.begin(), turned.end(), 0u), 1);
}

// The four background colours go white, every other colour black, whatever the scheme holds.
TEST(ViewPrint, OnlyTheFourBackgroundColoursGoWhite) {
    const vxtest::ScopedColorScheme saved;
    for (int slot = 0; slot < kColorSlots; ++slot) ColorScheme.colors[slot] = int32_t(RGB(slot, 100, 200));
    std::vector<COLORREF> pixels;
    for (int slot = 0; slot < kColorSlots; ++slot) pixels.push_back(COLORREF(ColorScheme.colors[slot]));
    const std::vector<COLORREF> picture = ViewBlackAndWhite(pixels, kColorSlots, 1, false);
    for (int slot = 0; slot < kColorSlots; ++slot) {
        const bool white = slot == 16 || slot == 33 || slot == 62 || slot == 63;
        EXPECT_EQ(picture[size_t(slot)], white ? 0xFFFFFFu : 0u) << "colour " << slot;
    }
}

}  // namespace
