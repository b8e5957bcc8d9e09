// The trend chart of a futures day on a real display: colour 0 behind, the price line above the separator and the
// volume bars below it, the title band's heading (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

class TrendOnScreen : public TrendFormTest {
  protected:
    TrendOnScreen() {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        ColorScheme.colors[11] = static_cast<int32_t>(RGB(90, 0, 0));
        ColorScheme.colors[13] = static_cast<int32_t>(RGB(200, 0, 0));
        ColorScheme.colors[29] = static_cast<int32_t>(RGB(220, 220, 220));
        ColorScheme.colors[32] = static_cast<int32_t>(RGB(0, 200, 200));
        ColorScheme.colors[43] = static_cast<int32_t>(RGB(255, 255, 255));
        ColorScheme.colors[44] = static_cast<int32_t>(RGB(255, 255, 0));
        ColorScheme.colors[50] = static_cast<int32_t>(RGB(255, 0, 255));
    }
};

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

TEST_F(TrendOnScreen, ADaysPriceLineAboveTheSeparatorAndVolumeBarsBelow) {
    ASSERT_TRUE(ready);
    SeedTrendDay(120);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->LayoutAndPaint(true);
    const int separator = chart->MultiTrend.GetSeparatorY();
    ASSERT_GT(separator, 0);
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    auto count = [&](COLORREF c, int top, int bottom) {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y)
            for (int x = 0; x < shot.width; ++x) n += shot.shot[static_cast<size_t>(y) * shot.width + x] == c;
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && count(Colour(43), 0, separator) > 50; }));
    EXPECT_EQ(count(Colour(43), separator + 2, shot.height - 16), 0);
    EXPECT_GT(count(Colour(32), separator + 2, shot.height - 16), 50);
    EXPECT_EQ(shot.shot[static_cast<size_t>(separator / 2) * shot.width + shot.width - 3], Colour(0));
    // The heading is drawn in the title band.
    EXPECT_GT(count(Colour(29), 0, 18), 10);
    shot.Save("trend_day");
}

}  // namespace
