// The trend chart's time ticks on a real display: the vertical grid lines of a day alternate solid and dotted, from
// a solid one, but from a dotted one on the treasury-future exchanges, the first and last always solid; a treasury
// future of the "0401" contracts shows its delivery estimate as a dotted line with its framed figure (saved as PNG
// files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

// The screen has caught up with what the chart's window holds: a chart shown again on another contract reaches the
// screen at its frame, and until then the screen still shows the last one.
bool ScreenShowsTheChart(TRendForm* chart, const packgrab::ScreenShot& shot) {
    const auto own = vxtest::GrabWindow(chart->GetHandle());
    if (!own.Valid() || own.width != shot.width || own.height != shot.height) return false;
    for (int y = 0; y < own.height; ++y)
        for (int x = 0; x < own.width; ++x)
            if (own.At(x, y) != shot.shot[static_cast<size_t>(y) * shot.width + x]) return false;
    return true;
}

using namespace vxtest;

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

class TrendTicksOnScreen : public TrendFormTest {
  protected:
    TrendTicksOnScreen() {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        ColorScheme.colors[11] = static_cast<int32_t>(RGB(90, 0, 0));
        ColorScheme.colors[44] = static_cast<int32_t>(RGB(255, 255, 0));
    }
    // Whether each visible tick of the day is drawn solid: its column drawn over nearly all of the tick's rows (a
    // dotted one covers about half; the outer edges are in the frame colour).
    std::vector<bool> SolidTicks(TRendForm* chart, packgrab::ScreenShot& shot) {
        std::vector<bool> solid;
        _TickData* day = chart->MultiTrend.GetDay(0);
        const TimeTick* ticks = day ? day->GetTimeTicks() : nullptr;
        for (int i = 0; ticks && i < day->GetTimeTickCount(); ++i) {
            if (!ticks[i].visible) continue;
            int grid = 0, rows = 0;
            for (int y = ticks[i].y1 + 2; y < ticks[i].y2 - 2; ++y, ++rows)
                grid += shot.shot[static_cast<size_t>(y) * shot.width + ticks[i].x1] != Colour(0);
            solid.push_back(grid * 10 > rows * 9);
        }
        return solid;
    }
    TRendForm* Shown(const STKPTR& contract) {
        GetMarket(contract.market)->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
        GetMarket(contract.market)->ComputeTradeDate();
        TRendForm* chart = OpenTrend(contract);
        if (!chart) return nullptr;
        if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
        chart->LayoutAndPaint(true);
        return chart;
    }
};

TEST_F(TrendTicksOnScreen, TicksAlternateFromASolidOneButFromADottedOneOnTheTreasuryExchanges) {
    ASSERT_TRUE(ready);
    struct Case {
        STKPTR contract;
        bool firstSolid;
    };
    for (const Case& c : {Case{Ref(kFutures, 0), true}, Case{Ref(kTreasury, 0), false}}) {
        TRendForm* chart = Shown(c.contract);
        ASSERT_TRUE(chart);
        packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
        std::vector<bool> solid;
        // Once painted: the first and last ticks are solid whatever the market.
        ASSERT_TRUE(PumpUntil([&] {
            solid = shot.Grab() && ScreenShowsTheChart(chart, shot) ? SolidTicks(chart, shot) : std::vector<bool>{};
            return solid.size() >= 5 && solid.front() && solid.back();
        }));
        shot.Save(c.firstSolid ? "trend_ticks" : "trend_ticks_treasury");
        const size_t n = solid.size();
        for (size_t i = 1; i + 1 < n; ++i) EXPECT_EQ(solid[i], (i % 2 == 0) == c.firstSolid) << i;
    }
}

// The tick chart writes a time under the volume pane at the first shown deal of every tenth minute, "09:00",
// "09:10", "09:20", starting at the deal's x, and nothing elsewhere in the strip.
TEST_F(TrendTicksOnScreen, TheTickChartLabelsEveryTenthMinuteUnderItsDeal) {
    ASSERT_TRUE(ready);
    ColorScheme.colors[29] = static_cast<int32_t>(RGB(220, 220, 220));
    TRendForm* chart = OpenTickChart(1500);  // a deal a second from 09:00:00
    ASSERT_TRUE(chart);
    if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->Tick.zoom = 0.25f;  // four deals a pixel: all 25 minutes in view
    chart->Tick.windowStart = -1;
    chart->LayoutAndPaint(true);
    ASSERT_EQ(chart->Tick.windowEnd - std::max(chart->Tick.windowStart, 0), 1500);
    const TickPointGeom* points = chart->Tick.GetPricePoints();
    ASSERT_TRUE(points);
    // The deals labelled: 09:00:01 (the first point has none), 09:10:00 and 09:20:00.
    const int start = std::max(chart->Tick.windowStart, 0);
    const std::vector<int> labelled = {points[1 - start].x, points[600 - start].x, points[1200 - start].x};
    RECT pane{};
    chart->Tick.GetVolumePaneRect(pane);
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    auto written = [&](int x) {
        int n = 0;
        for (int y = pane.bottom + 1; y < std::min<int>(pane.bottom + 15, shot.height); ++y)
            n += shot.shot[static_cast<size_t>(y) * shot.width + x] == Colour(29);
        return n > 0;
    };
    // The strip's written columns, as runs from their first column.
    std::vector<int> runs;
    ASSERT_TRUE(PumpUntil([&] {
        if (!shot.Grab()) return false;
        runs.clear();
        int gap = 100;
        for (int x = 0; x < shot.width; ++x) {
            if (written(x)) {
                if (gap > 8) runs.push_back(x);
                gap = 0;
            } else {
                ++gap;
            }
        }
        return runs.size() == labelled.size();
    })) << runs.size();
    shot.Save("tick_time_labels");
    for (size_t i = 0; i < labelled.size(); ++i) EXPECT_NEAR(runs[i], labelled[i], 2) << i;
}

TEST_F(TrendTicksOnScreen, ATreasuryFuturesDeliveryEstimateIsADottedLineWithItsFigure) {
    ASSERT_TRUE(ready);
    const STKPTR bond = Ref(kTreasury, 0);
    ASSERT_EQ(strncmp(Item(bond)->code, "0401", 4), 0);
    QuoteRecord& q = Quote(bond);
    q.prevSettlement = q.prevClose = 100000;
    q.last = 100200;
    const int32_t estimate = 100150;  // a figure the delivery side reports in the quote's field at byte 20
    memcpy(reinterpret_cast<uint8_t*>(&q) + 20, &estimate, sizeof estimate);
    TRendForm* chart = Shown(bond);
    ASSERT_TRUE(chart);
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    const int separator = chart->MultiTrend.GetSeparatorY();
    auto dottedRows = [&] {
        int rows = 0;
        for (int y = 20; y < (separator > 0 ? separator : shot.height); ++y) {
            int n = 0;
            for (int x = 0; x < shot.width; ++x) n += shot.shot[static_cast<size_t>(y) * shot.width + x] == Colour(44);
            rows += n > shot.width / 3 && n < shot.width * 2 / 3;
        }
        return rows;
    };
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && dottedRows() == 1; }));
    shot.Save("trend_delivery_estimate");

    // A whole-hundred figure means no estimate: nothing is drawn.
    const int32_t none = 100100;
    memcpy(reinterpret_cast<uint8_t*>(&q) + 20, &none, sizeof none);
    chart->LayoutAndPaint(true);
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && dottedRows() == 0; }));
}

}  // namespace
