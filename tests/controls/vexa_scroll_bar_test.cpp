// TVexaScrollBar: with OnDraw the form paints the bar over an unerased window; the base keeps its input.
#include "controls/vexa_scroll_bar.h"

#include <gtest/gtest.h>

#include "pack_fixtures.h"

using packtest::ShownForm;

TEST(VexaScrollBar, OnDrawPaintsTheWholeBarAndTheBaseStillScrolls) {
    ShownForm f;
    auto* bar = f.Add<TVexaScrollBar>(10, 10, 200, 17);
    bar->SetParams(0, 0, 100);
    bar->LargeChange = 10;
    int draws = 0;
    RECT seen{};
    bar->OnDraw = [&](TObject* sender, HDC dc, RECT* r) {
        EXPECT_EQ(sender, bar);
        ++draws;
        seen = *r;
        HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
        FillRect(dc, r, b);
        DeleteObject(b);
        RECT thumb{10 + bar->Position * 160 / 100, 2, 30 + bar->Position * 160 / 100, 15};
        HBRUSH t = CreateSolidBrush(RGB(200, 0, 0));
        FillRect(dc, &thumb, t);
        DeleteObject(t);
    };
    f.Show();
    bar->Repaint();
    EXPECT_GT(draws, 0);
    EXPECT_EQ(seen.right, 200);
    EXPECT_EQ(seen.bottom, 17);
    EXPECT_EQ(SendMessageA(bar->Handle, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(packtest::WaitForPixel(bar->Handle, 100, 8, RGB(0, 128, 0)), RGB(0, 128, 0));

    // A page click right of the base's thumb moves the position; the drawn face follows.
    vxtest::Click(bar->Handle, 180, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return bar->Position == 10; }));
    EXPECT_EQ(packtest::WaitForPixel(bar->Handle, 27 + 10 * 160 / 100 - 10, 8, RGB(200, 0, 0)), RGB(200, 0, 0));
}
