// The trend chart of a closed futures day on a real display, its chart area held pixel for pixel against a stored
// reference: the grid, frames, separator, time ticks, the price and average lines and the volume bars, with every
// text left out (the title band, the pane legends, the price, percent, volume and time labels), since those are the
// installed fonts' glyphs.
//
// The reference is the chart area as this test saves it: after a deliberate change to the painting, run the suite
// with VX_GRAB_DIR naming a folder, look at <folder>/trend_closed_day.png and copy it over
// tests/charts_xvfb/reference/trend_closed_day.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

class TrendClosedDay : public TrendFormTest {
  protected:
    TrendClosedDay() {
        SetSidePanelMeasure(nullptr);
        const struct {
            int slot;
            COLORREF colour;
        } colours[] = {{0, RGB(0, 0, 0)},        {11, RGB(90, 0, 0)},      {13, RGB(200, 0, 0)},
                       {18, RGB(0, 230, 0)},     {19, RGB(230, 230, 230)}, {20, RGB(255, 60, 60)},
                       {29, RGB(220, 220, 220)}, {32, RGB(0, 200, 200)},   {43, RGB(255, 255, 255)},
                       {44, RGB(255, 255, 0)},   {50, RGB(255, 0, 255)},   {60, RGB(40, 40, 40)}};
        for (const auto& c : colours) ColorScheme.colors[c.slot] = static_cast<int32_t>(c.colour);
    }
    // Tuesday 2024-03-12 of cu2405 after its close at 15:00: the whole day's 240 minutes from a fixed walk, the
    // market clock at 15:30.
    void SeedClosedDay() {
        TMarketData* m = GetMarket(kFutures);
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, 15, 30, 0));
        m->ComputeTradeDate();
        std::vector<TrendPoint> points;
        uint32_t seed = 20240312;
        int price = 50000000, high = price, low = price;
        double volume = 0, amount = 0;
        for (int i = 0; i <= 240; ++i) {
            seed = seed * 1103515245u + 12345u;
            price += (static_cast<int>(seed >> 16) % 9 - 4) * 10000;
            seed = seed * 1103515245u + 12345u;
            const double deals = 5 + (seed >> 16) % 120;
            volume += deals;
            amount += deals * price / 1000.0;
            TrendPoint p = Point(price, volume, amount);
            p.openInterest = 180000 + i * 7;
            points.push_back(p);
            high = std::max(high, price), low = std::min(low, price);
        }
        TrendFileHeader header{};
        header.prevSettlement = 50000000;
        markets.DataFile("shfe/trend/cu2405.tr4",
                         TrendFileBytes(DateTimeParts(2024, 3, 12, 15, 30, 0), header, points));
        QuoteRecord& q = Quote(Ref(kFutures, 0));
        q.prevSettlement = 50000000;
        q.open = points.front().price, q.high = high, q.low = low, q.last = points.back().price;
        q.totalVolume = volume;
        q.amount = amount;
    }
};

TEST_F(TrendClosedDay, TheChartAreaMatchesTheStoredReference) {
    ASSERT_TRUE(ready);
    SeedClosedDay();
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->LayoutAndPaint(true);
    ASSERT_EQ(chart->MultiTrend.GetDayCount(), 1);
    _TickData* day = chart->MultiTrend.GetDay(0);
    ASSERT_EQ(day->GetPointCount(), 241);

    // The screen shows what the chart's window holds.
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    ASSERT_TRUE(PumpUntil([&] {
        const WindowImage own = GrabWindow(chart->GetHandle());
        return own.Valid() && shot.Grab() && shot.shot == own.pixels;
    }));
    const RECT area = chart->ChartRect;
    const int w = area.right - area.left, h = area.bottom - area.top;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    std::vector<COLORREF> plot;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) plot.push_back(shot.shot[static_cast<size_t>(y) * shot.width + x]);
    packgrab::SavePng("trend_closed_day", plot, w, h);

    // Texts, in chart-area coordinates: the title band, the label columns either side of the panes (the frame's
    // edges stay in), the time-label band below the volume pane's bottom line and the two pane legends, whose
    // glyphs stand clear of the grid rows below them.
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);
    OffsetRect(&inner, -area.left, -area.top);
    std::vector<RECT> masks = {
        {0, 0, w, 18}, {0, 0, inner.left - 1, h}, {inner.right + 2, 0, w, h}, {0, inner.bottom + 1, w, h}};
    const PaneCaption* captions = day->GetCaptions();
    ASSERT_TRUE(captions);
    for (int i = 1; i <= 2; ++i) {
        const int x = captions[i].x - area.left, y = captions[i].y - area.top;
        masks.push_back(RECT{x, y, x + 200, y + 14});
    }

    const std::string reference = std::string(VX_SOURCE_DIR) + "/tests/charts_xvfb/reference/trend_closed_day.png";
    std::vector<COLORREF> expected;
    int rw = 0, rh = 0;
    ASSERT_TRUE(packgrab::ReadPng(reference, &expected, &rw, &rh)) << reference;
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    int differences = 0, compared = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool masked = false;
            for (const RECT& m : masks) masked |= x >= m.left && x < m.right && y >= m.top && y < m.bottom;
            if (masked) continue;
            ++compared;
            const size_t at = static_cast<size_t>(y) * w + x;
            if (plot[at] != expected[at] && ++differences <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs from the reference";
        }
    EXPECT_EQ(differences, 0);
    // The masks leave the panes to compare.
    EXPECT_GT(compared, w * h / 2);
}

}  // namespace
