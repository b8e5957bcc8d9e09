// The trend chart's cursor overlays and caption buttons: a cross drawn and erased leaves the picture as it was, the
// value boxes take their colours from the background's brightness, and the overlay button keeps to its place.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "charts/trend_paint_tools.h"
#include "trend_form_fixture.h"

namespace {

using namespace vxtest;

std::vector<COLORREF> CrossPixels(TRendForm* chart, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, chart->BackBuffer);
    std::vector<COLORREF> pixels;
    for (int i = chart->ChartRect.left; i < chart->ChartRect.right; ++i) pixels.push_back(GetPixel(dc, i, y));
    for (int j = chart->ChartRect.top; j < chart->ChartRect.bottom; ++j) pixels.push_back(GetPixel(dc, x, j));
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

COLORREF BoxPixel(TRendForm* chart, int x, int y, int box = 0) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, chart->boxBitmaps[box]);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_F(TrendFormTest, ACrossDrawnAndErasedRestoresTheBackBufferBitForBit) {
    ASSERT_TRUE(ready);
    SeedTrendDay(60);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart && chart->BackBuffer);
    const int x = (chart->ChartRect.left + chart->ChartRect.right) / 2, y = chart->ChartRect.bottom / 3;
    const std::vector<COLORREF> before = CrossPixels(chart, x, y);
    chart->DrawCrossAndBoxes(x, y, "5010.00", "03-12 10:05", chart->ChartRect.right, chart->ChartRect.bottom - 16);
    EXPECT_EQ(chart->CrossX, x);
    EXPECT_NE(CrossPixels(chart, x, y), before);
    chart->EraseCursorLines();
    EXPECT_EQ(chart->CrossX, 0);
    EXPECT_EQ(CrossPixels(chart, x, y), before);
}

TEST_F(TrendFormTest, ValueBoxesAreBlueOnADarkBackgroundAndWhiteOnALightOne) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const struct {
        COLORREF background, fill;
    } cases[] = {{RGB(0, 0, 0), RGB(0, 97, 255)}, {RGB(240, 240, 240), RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        ColorScheme.colors[0] = static_cast<int32_t>(c.background);
        chart->DrawAxisBoxes(100, 100, "5010.00", "03-12 10:05", chart->ChartRect.right, chart->ChartRect.bottom - 16);
        EXPECT_EQ(BoxPixel(chart, 2, 1), c.fill) << c.background;
    }
}

TEST_F(TrendFormTest, ATimeTextWiderThanTheBoxGrowsTheBoxToHoldItsFrame) {
    ASSERT_TRUE(ready);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
    const char* longTime = "2026-01-05 10:40 2026-01-05 10:40";
    HDC screen = GetDC(nullptr);
    HFONT font = MakeSchemeFont(kFontChartLegend);
    HGDIOBJ oldFont = SelectObject(screen, font);
    SIZE text{};
    GetTextExtentPoint32A(screen, longTime, static_cast<int>(strlen(longTime)), &text);
    SelectObject(screen, oldFont);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    ASSERT_GT(text.cx + 4, 80);
    chart->DrawAxisBoxes(100, 100, "5010.00", longTime, chart->ChartRect.right, chart->ChartRect.bottom - 16);
    // The frame's right edge is drawn in the box, past the least size, not cut off at it.
    BITMAP held{};
    ASSERT_TRUE(GetObject(chart->boxBitmaps[1], sizeof held, &held));
    ASSERT_GE(held.bmWidth, text.cx + 4);
    int frameRight = -1;
    for (int x = 1; x < held.bmWidth; ++x)
        if (BoxPixel(chart, x, 1, 1) == RGB(255, 255, 255)) frameRight = x;
    EXPECT_GE(frameRight, text.cx + 3);
    EXPECT_EQ(BoxPixel(chart, frameRight - 1, 1, 1), RGB(0, 97, 255));
}

TEST_F(TrendFormTest, TheOverlayButtonTakesTheOptionPlaceAndLeavesTheTickChart) {
    ASSERT_TRUE(ready);
    SeedTrendDay(30);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    if (!chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    // Without options the button stands where the option button would: 120 from the right beside the side panel.
    chart->LayoutAndPaint(false);
    EXPECT_EQ(chart->OverlayButtonRect.left, chart->ChartRect.right - 120);
    // Without the side panel the title readouts are drawn, and when they reach past the button it has no room.
    chart->N5Click(nullptr);
    ASSERT_FALSE(chart->Panel1->GetVisible());
    chart->LayoutAndPaint(false);
    if (chart->ChartRect.left + chart->titleExtraWidth + 143 > chart->ChartRect.right - 200)
        EXPECT_EQ(chart->OverlayButtonRect.right, 0);
    else
        EXPECT_EQ(chart->OverlayButtonRect.left, chart->ChartRect.right - 140);
    chart->N5Click(nullptr);
    chart->LayoutAndPaint(false);
    ASSERT_NE(chart->OverlayButtonRect.right, 0);
    chart->N16Click(nullptr);
    Drain();
    EXPECT_EQ(chart->OverlayButtonRect.right, 0);
}

}  // namespace
