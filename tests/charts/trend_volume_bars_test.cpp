// The trend chart's volume bars: by direction each bar takes the rise or fall colour of its minute, the first
// against the base price.
#include <gtest/gtest.h>

#include <vector>

#include "charts/trend_paint_tools.h"
#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

TEST_F(TrendFormTest, VolumeBarsByDirectionTakeTheRiseOrFallColourOfTheirMinute) {
    ASSERT_TRUE(ready);
    // Prices rise a step a minute and fall back every 20 minutes; the first minute stands at the settlement.
    SeedTrendDay(60);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0), 0, 2, kPropertyVolumeByDirection);
    ASSERT_TRUE(chart && chart->BackBuffer);
    ASSERT_EQ(chart->LayoutAndPaint(true), 1);
    const _TickData* day = chart->MultiTrend.GetDay(0);
    ASSERT_TRUE(day && day->GetVolumeBars() && day->GetGeometry());
    ASSERT_EQ(day->GetPointCount(), 60);
    int bandTop = -1, bandBottom = -1;
    day->GetVolumeBand(bandTop, bandBottom);
    const int baseY = bandBottom - 2;
    const LinePointGeom* bars = day->GetVolumeBars();

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, chart->BackBuffer);
    int checked = 0;
    for (int i = 0; i < 60; ++i) {
        // A column shared with the next minute shows the later bar.
        if (i + 1 < 60 && bars[i + 1].x == bars[i].x) continue;
        if (bars[i].y >= baseY) continue;
        const bool rises = i > 0 && i % 20 != 0;
        // From the base up to the bar's top, the top itself left out.
        EXPECT_EQ(GetPixel(dc, bars[i].x, baseY), SchemeColor(rises ? 20 : 18)) << "minute " << i;
        EXPECT_EQ(GetPixel(dc, bars[i].x, bars[i].y + 1), SchemeColor(rises ? 20 : 18)) << "minute " << i;
        ++checked;
    }
    EXPECT_GE(checked, 50);
    SelectObject(dc, old);
    DeleteDC(dc);
}

}  // namespace
