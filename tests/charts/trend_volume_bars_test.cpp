// The trend chart's volume bars: by direction each bar takes the rise or fall colour of its minute, the first
// against the base price; minutes that share a pixel column show as if drawn one after another.
#include <gtest/gtest.h>

#include <algorithm>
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

// Several minutes a column, rising and falling, with volumes of every height: each row of a column shows the colour
// of the latest of its minutes whose bar reaches that row, as drawing every bar in turn would leave it.
TEST_F(TrendFormTest, MinutesSharingAColumnShowTheLatestBarReachingEachRow) {
    ASSERT_TRUE(ready);
    std::vector<TrendPoint> points;
    double volume = 0;
    for (int i = 0; i < 240; ++i) {
        volume += 10.0 * (1 + (i * 7) % 9);
        points.push_back(Point(50000000 + ((i * 5) % 11) * 10000, volume));
    }
    TrendFileHeader header{};
    header.prevSettlement = 50000000;
    markets.DataFile("shfe/trend/cu2405.tr4", TrendFileBytes(DateTimeParts(2024, 3, 12, 14, 0, 0), header, points));
    QuoteRecord& q = Quote(Ref(kFutures, 0));
    q.prevSettlement = 50000000;
    q.last = 50100000, q.open = 50000000, q.high = 50100000, q.low = 50000000;
    TRendForm* chart = OpenTrend(Ref(kFutures, 0), 0, 2, kPropertyVolumeByDirection);
    ASSERT_TRUE(chart && chart->BackBuffer);
    chart->SetBounds(0, 0, 300, 400);
    ASSERT_EQ(chart->LayoutAndPaint(true), 1);
    const _TickData* day = chart->MultiTrend.GetDay(0);
    ASSERT_TRUE(day && day->GetVolumeBars() && day->GetGeometry());
    const int count = day->GetPointCount();
    ASSERT_GT(count, 100);
    int bandTop = -1, bandBottom = -1;
    day->GetVolumeBand(bandTop, bandBottom);
    const int baseY = bandBottom - 2;
    const LinePointGeom* bars = day->GetVolumeBars();
    const TrendPointGeom* geom = day->GetGeometry();

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, chart->BackBuffer);
    int shared = 0, earlierShowing = 0;
    for (int begin = 1, end = 1; begin < count; begin = end) {
        while (end < count && bars[end].x == bars[begin].x) ++end;
        if (end - begin < 2) continue;
        ++shared;
        int top = baseY;
        for (int i = begin; i < end; ++i) top = std::min(top, bars[i].y);
        for (int y = top + 1; y <= baseY; ++y) {
            int latest = -1;
            for (int i = begin; i < end; ++i)
                if (bars[i].y < y) latest = i;
            if (latest < 0) continue;
            if (latest < end - 1) ++earlierShowing;
            const bool rises = geom[latest].price > geom[latest - 1].price;
            const COLORREF pixel = GetPixel(dc, bars[begin].x, y);
            if (pixel == SchemeColor(50) && day->GetOpenInterestLine()) continue;  // the line crosses the bars
            ASSERT_EQ(pixel, SchemeColor(rises ? 20 : 18))
                << "column " << bars[begin].x << " row " << y << " minute " << latest;
        }
    }
    EXPECT_GT(shared, 20);
    EXPECT_GT(earlierShowing, 0);  // some earlier bar stands above a later, shorter one
    SelectObject(dc, old);
    DeleteDC(dc);
}

}  // namespace
