// The tick face of a trend chart on a real display, opened as a user does: a right click on the chart and 闪电图 in
// its menu. Held against the painting rules: colour 0 behind, the caption 闪电走势 in colour 43, one price point per
// deal from a pixel right of the plot's left edge at the zoom's spacing in colour 43 above the separator, and the
// volume bars in colour 32 below it (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "marketdata/market_data.h"
#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

class TickFaceOnScreen : public TrendFormTest {
  protected:
    TickFaceOnScreen() {
        SetSidePanelMeasure(nullptr);
        const struct {
            int slot;
            COLORREF colour;
        } colours[] = {{0, RGB(0, 0, 0)},      {13, RGB(200, 0, 0)},     {29, RGB(220, 220, 220)},
                       {32, RGB(0, 200, 200)}, {43, RGB(255, 255, 255)}, {44, RGB(255, 255, 0)},
                       {50, RGB(255, 0, 255)}};
        for (const auto& c : colours) ColorScheme.colors[c.slot] = static_cast<int32_t>(c.colour);
    }
};

TEST_F(TickFaceOnScreen, ARightClickAndTheMenusItemShowOnePointPerDealAndItsVolumeBars) {
    ASSERT_TRUE(ready);
    const int deals = 120;
    SeedRunningDay(deals);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->attr.modeBits & kTrendTickChart, 0);
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);

    PopupMenus menus;
    menus.Choose(chart->Tickfm->GetCommand());
    Click(chart->GetHandle(), (inner.left + inner.right) / 2, (inner.top + inner.bottom) / 3, 2);
    ASSERT_TRUE(PumpUntil([&] { return (chart->attr.modeBits & kTrendTickChart) != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return chart->Tick.GetTickCount() == deals && chart->Tick.GetVisibleCount() > 0; }));

    chart->Tick.GetInnerRect(inner);
    const int separator = chart->Tick.separatorY;
    ASSERT_GT(separator, inner.top);
    const int visible = chart->Tick.GetVisibleCount();
    const float zoom = chart->Tick.zoom;
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    auto at = [&](int x, int y) { return shot.shot[static_cast<size_t>(y) * shot.width + x]; };
    auto columns = [&](COLORREF c, int top, int bottom) {
        std::vector<int> xs;
        for (int x = inner.left; x < inner.right; ++x)
            for (int y = top; y < bottom; ++y)
                if (at(x, y) == c) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    const int lastX = inner.left + 1 + static_cast<int>(std::trunc((visible - 1) * zoom));
    ASSERT_TRUE(PumpUntil([&] {
        if (!shot.Grab()) return false;
        const std::vector<int> line = columns(Colour(43), inner.top, separator);
        return !line.empty() && line.back() == lastX;
    }));
    shot.Save("trend_tick_face");

    // The price line: from a pixel right of the left edge to the last visible deal's place, no column missing.
    const std::vector<int> line = columns(Colour(43), inner.top, separator);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), inner.left + 1);
    EXPECT_EQ(static_cast<int>(line.size()), line.back() - line.front() + 1);
    // Nothing of it below the separator; colour 0 behind, right of the last deal.
    EXPECT_TRUE(columns(Colour(43), separator + 2, inner.bottom).empty());
    int behind = 0;
    for (int y = inner.top; y < separator; ++y) behind += at(lastX + 4, y) == Colour(0);
    EXPECT_GT(behind, (separator - inner.top) * 9 / 10);
    // One volume bar per deal shown, in colour 32, under the line.
    const std::vector<int> bars = columns(Colour(32), separator + 2, inner.bottom);
    ASSERT_FALSE(bars.empty());
    EXPECT_GE(bars.front(), inner.left + 1);
    EXPECT_LE(bars.back(), lastX);
    EXPECT_GE(static_cast<int>(bars.size()), std::min(visible, lastX - inner.left) * 9 / 10);
    // The caption reads 闪电走势 in colour 43 in the band above the plot.
    int caption = 0;
    for (int y = kTrendTitleBand; y < inner.top; ++y)
        for (int x = inner.left; x < inner.left + 80; ++x) caption += at(x, y) == Colour(43);
    EXPECT_GT(caption, 20);

    // The side panel lists the newest deals.
    TStringGrid* grid = chart->StringGrid1;
    ASSERT_TRUE(grid->GetVisible());
    EXPECT_EQ(grid->GetRowCount(), deals + 1);
    const int gridLeft = chart->Panel1->GetLeft() + grid->GetLeft(), gridTop = chart->Panel1->GetTop() + grid->GetTop();
    const TRect lastRow = grid->CellRect(1, deals);
    ASSERT_GT(lastRow.bottom, lastRow.top);
    auto rowInk = [&] {
        int n = 0;
        for (int y = gridTop + lastRow.top; y < gridTop + lastRow.bottom; ++y)
            for (int x = gridLeft + lastRow.left; x < gridLeft + lastRow.right; ++x) n += at(x, y) != Colour(0);
        return n;
    };
    const bool listed = PumpUntil([&] { return shot.Grab() && rowInk() > 10; });
    shot.Save("trend_tick_face_deals");
    EXPECT_TRUE(listed);
}

}  // namespace
