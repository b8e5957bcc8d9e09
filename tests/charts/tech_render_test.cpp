// The candlestick chart's picture and window: frame and rows in the rendered bitmap, the price pane's range, the
// interval band, the information line, composition with the crosshair, tags and selected-pane frame, the
// progress bar, the information box, the double click and the pane ratios a page saves; empty and tiny charts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "charts/tech_render.h"
#include "charts/trend_paint_tools.h"
#include "controls/dib_bitmap.h"
#include "formula/index_draw.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "vcl/label.h"

namespace vxtest {
namespace {

class TechRender : public TechTest {
  protected:
    TechRender() {
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        ColorScheme.colors[13] = static_cast<int32_t>(RGB(200, 0, 0));
        ColorScheme.colors[14] = static_cast<int32_t>(RGB(0, 200, 0));
        ColorScheme.colors[15] = static_cast<int32_t>(RGB(255, 255, 255));
        ColorScheme.colors[32] = static_cast<int32_t>(RGB(0, 200, 200));
    }
    // A chart of the stock's 300 day bars with the side panel put away.
    TTechForm* Chart(const std::vector<const char*>& names, const STKPTR& contract = Ref(kStock, 0), int period = 8) {
        MVCDATA_16 record = Record(static_cast<int>(names.size()), names);
        TTechForm* chart = Open(contract, period, &record);
        if (!chart) return nullptr;
        if (chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
        chart->FormResize(chart);
        vxtest::Drain(chart->GetHandle());
        return chart;
    }
    static COLORREF Picture(TTechForm* chart, int x, int y) {
        BYTE r = 0, g = 0, b = 0;
        chart->offscreen->GetPixel(x, y, &r, &g, &b);
        return RGB(r, g, b);
    }
    static COLORREF Colour(int slot) { return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF; }
    static WindowImage Shown(TTechForm* chart) {
        vxtest::Drain(chart->GetHandle());
        return GrabWindow(chart->GetHandle());
    }
};

TEST_F(TechRender, FrameRowsAndAxisBoundaryInThePicture) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    const RECT plot = chart->plotRect;
    ASSERT_GT(plot.bottom, 100);
    const int x = (plot.left + plot.right) / 2;
    EXPECT_EQ(Picture(chart, x, plot.top + 18), Colour(13));
    EXPECT_EQ(Picture(chart, x, plot.bottom - 16), Colour(13));
    EXPECT_EQ(Picture(chart, plot.left + 61, plot.bottom - 5), Colour(13));  // the value axis on the left
    // One pane: its only pane spans both rows and no separator crosses it.
    EXPECT_EQ(chart->paneRects[0].top, plot.top + 18);
    EXPECT_EQ(chart->paneRects[0].bottom, plot.bottom - 16);
    int frameRows = 0;
    for (int y = plot.top; y < plot.bottom; ++y) frameRows += Picture(chart, plot.right - 2, y) == Colour(13);
    EXPECT_EQ(frameRows, 2);

    // Hidden axis: no boundary, the bars use the whole width.
    chart->attr.property |= kPropertyNoValueAxis;
    chart->RenderChart();
    EXPECT_NE(Picture(chart, plot.left + 61, plot.bottom - 5), Colour(13));
    EXPECT_EQ(chart->BarAreaLeft(plot), plot.left);
    EXPECT_EQ(chart->BarAreaRight(plot), plot.right);
    // On the right: the boundary moves there.
    chart->attr.property = kPropertyValueAxisRight;
    chart->RenderChart();
    EXPECT_EQ(Picture(chart, plot.right - 61, plot.bottom - 5), Colour(13));
    EXPECT_EQ(chart->BarAreaRight(plot), plot.right - 61);
}

TEST_F(TechRender, SubPanesAreSeparatedAndTheirRangesComeWithoutHeadroom) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL", "MACD"});
    ASSERT_NE(chart, nullptr);
    const RECT plot = chart->plotRect;
    EXPECT_EQ(Picture(chart, plot.right - 2, chart->paneRects[0].bottom), Colour(13));
    EXPECT_EQ(Picture(chart, plot.right - 2, chart->paneRects[1].bottom), Colour(13));
    // The price pane widens the visible lows and highs by its headroom.
    const BarStrip strip = chart->Strip();
    double low = 1e9, high = -1e9;
    for (uint32_t k = strip.FirstVisible(); k < strip.FirstVisible() + strip.VisibleCount(); ++k) {
        low = std::min(low, chart->bars[k].low / 1000.0);
        high = std::max(high, chart->bars[k].high / 1000.0);
    }
    EXPECT_LT(chart->paneRanges[0][0], low);
    EXPECT_GT(chart->paneRanges[0][1], high);
    EXPECT_GT(chart->paneRanges[1][1], chart->paneRanges[1][0]);
    // An indicator with no computed bars draws nothing and keeps an empty range.
    chart->panes[2]->computedCount = 0;
    chart->RenderChart();
    EXPECT_DOUBLE_EQ(chart->paneRanges[2][0], 0);
    EXPECT_DOUBLE_EQ(chart->paneRanges[2][1], 0.0001);
}

TEST_F(TechRender, TheIntervalBandBlendsIntoAHighEnoughPricePane) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    const BarStrip strip = chart->Strip();
    const uint32_t first = strip.FirstVisible();
    chart->intervalSet = true;
    chart->intervalStart = chart->bars[first + 5].time;
    chart->intervalEnd = chart->bars[first + 40].time;
    chart->RenderChart();
    const RECT& p0 = chart->paneRects[0];
    const int x = (strip.SlotCentre(first + 5) + strip.SlotCentre(first + 40)) / 2;
    // Blue at alpha 85 over the black background, at the band's top row and just above its bottom.
    int blue = 0;
    for (int y = p0.top + 26; y < p0.bottom - 15; ++y) blue += Picture(chart, x, y) == RGB(0, 0, 85);
    EXPECT_GT(blue, 5);
    // A light background gets yellow.
    ColorScheme.colors[0] = static_cast<int32_t>(RGB(255, 255, 255));
    chart->RenderChart();
    EXPECT_EQ(Picture(chart, x, p0.top + 26), RGB(255, 255, 170));
}

TEST_F(TechRender, InformationLineOnlyWithTheSidePanelAway) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    EXPECT_GT(chart->infoLineWidth, 0);
    chart->SetLoadPercent(50);
    chart->RenderChart();
    EXPECT_EQ(chart->infoLineWidth, 0);
    chart->SetLoadPercent(100);
    chart->N5Click(chart->N5);
    chart->FormResize(chart);
    EXPECT_TRUE(chart->SidePanelShown());
    EXPECT_EQ(chart->infoLineWidth, 0);
}

TEST_F(TechRender, TheCrosshairDrawnTwiceRestoresTheWindowBitForBit) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL"});
    ASSERT_NE(chart, nullptr);
    chart->RedrawChart(true);
    const WindowImage before = Shown(chart);
    ASSERT_TRUE(before.Valid());
    chart->crosshairOn = true;
    chart->crosshairPoint = POINT{300, chart->paneRects[0].top + 40};
    chart->DrawCrosshairLines(nullptr);
    const WindowImage crossed = Shown(chart);
    EXPECT_NE(crossed.pixels, before.pixels);
    EXPECT_EQ(crossed.At(300, chart->paneRects[1].top + 30), before.At(300, chart->paneRects[1].top + 30) ^ 0xFFFFFF);
    chart->DrawCrosshairLines(nullptr);
    EXPECT_EQ(Shown(chart).pixels, before.pixels);
}

TEST_F(TechRender, OnlyASelectedSubPanesAxisColumnIsFramed) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL"});
    ASSERT_NE(chart, nullptr);
    const RECT& p1 = chart->paneRects[1];
    const RECT& p0 = chart->paneRects[0];
    chart->activeSubPane = 0;
    chart->RedrawChart(true);
    WindowImage shot = Shown(chart);
    EXPECT_NE(shot.At(p0.left, p0.top + 30), Colour(14));
    EXPECT_NE(shot.At(p1.left, p1.top + 30), Colour(14));
    chart->activeSubPane = 1;
    chart->RedrawChart(true);
    shot = Shown(chart);
    EXPECT_EQ(shot.At(p1.left, p1.top + 30), Colour(14));
    EXPECT_EQ(shot.At(p1.left + 60, p1.top + 30), Colour(14));
    EXPECT_NE(shot.At(p1.left + 90, p1.top + 30), Colour(14));
    EXPECT_NE(shot.At(p0.left, p0.top + 30), Colour(14));
}

TEST_F(TechRender, TheValueTagFlipsLeftAndTheTimeTagStopsAtTheBars) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    const RECT& p0 = chart->paneRects[0];
    chart->crosshairOn = true;
    chart->crosshairPoint = POINT{300, p0.top + 60};
    chart->mousePoint = chart->crosshairPoint;
    chart->RedrawChart(true);
    EXPECT_EQ(chart->tagRects[0].right, p0.right);
    EXPECT_EQ(chart->tagRects[0].bottom, p0.top + 60);
    EXPECT_EQ(chart->tagRects[1].left, 300);
    EXPECT_EQ(chart->tagRects[1].top, chart->plotRect.bottom - 16);
    chart->crosshairPoint = POINT{p0.right - 5, p0.top + 60};
    chart->cursorBar = static_cast<int32_t>(chart->axisCount) - 1;
    chart->RedrawChart(true);
    EXPECT_EQ(chart->tagRects[0].left, p0.left + 61);
    EXPECT_EQ(chart->tagRects[1].right, chart->BarAreaRight(chart->plotRect));
    // Erasing copies the picture back and forgets both boxes.
    const RECT tag = chart->tagRects[0];
    chart->DrawAxisTags(true, nullptr);
    EXPECT_EQ(chart->tagRects[0].right, 0);
    const WindowImage shot = Shown(chart);
    EXPECT_EQ(shot.At(tag.left + 3, tag.top + 3), Picture(chart, tag.left + 3, tag.top + 3));
}

TEST_F(TechRender, ProgressShowsUntilTheLoadIsWhole) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    const RECT plot = chart->plotRect;
    chart->SetLoadPercent(50);
    WindowImage shot = Shown(chart);
    EXPECT_EQ(shot.At(plot.left + 1, plot.top + 1), Colour(32));
    EXPECT_NE(shot.At(plot.left + (plot.right - plot.left) * 3 / 4, plot.top + 1), Colour(32));
    chart->SetLoadPercent(100);
    chart->RedrawChart(true);
    EXPECT_NE(Shown(chart).At(plot.left + 1, plot.top + 1), Colour(32));
}

TEST_F(TechRender, InformationBoxCaptionsAndFiguresByMarket) {
    ASSERT_TRUE(ready);
    TTechForm* stock = Chart({"K"});
    ASSERT_NE(stock, nullptr);
    stock->Panel2->SetVisible(true);
    stock->cursorBar = -1;
    stock->UpdateInfoWindow();
    EXPECT_EQ(std::string(stock->Label9->GetText().c_str()), "成交金额");
    EXPECT_EQ(std::string(stock->Label14->GetText().c_str()), "------");
    EXPECT_FALSE(stock->Label20->GetVisible());
    stock->cursorBar = 10;
    stock->UpdateInfoWindow();
    const BarRecord& bar = stock->bars[10];
    char close[32];
    snprintf(close, sizeof close, "%.2f", bar.close / 1000.0);
    EXPECT_EQ(std::string(stock->Label14->GetText().c_str()), close);
    EXPECT_EQ(std::string(stock->Label11->GetText().c_str()), "20230111");
    snprintf(close, sizeof close, "%+.2f", (bar.close - stock->bars[9].close) / 1000.0);
    EXPECT_EQ(std::string(stock->Label12->GetText().c_str()), close);

    TTechForm* future = Chart({"K"}, Ref(kNight, 0));
    ASSERT_NE(future, nullptr);
    future->Panel2->SetVisible(true);
    future->cursorBar = 3;
    future->UpdateInfoWindow();
    EXPECT_EQ(std::string(future->Label9->GetText().c_str()), "持    仓");
    EXPECT_TRUE(future->Label20->GetVisible());  // a settlement-priced future on the day period
    EXPECT_EQ(future->Panel2->GetHeight(), future->Label20->GetTop() + future->Label20->GetHeight() + 3);
}

TEST_F(TechRender, InformationBoxChangeOfPricesAtTheEndsOfTheirRange) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    chart->Panel2->SetVisible(true);
    chart->cursorBar = 10;
    struct Case {
        int32_t price, reference;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, -1}, {INT32_MIN, 1}, {-5, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " from " + std::to_string(c.reference));
        BarRecord& before = chart->bars[9];
        BarRecord& bar = chart->bars[10];
        before.close = c.reference;
        bar.open = bar.high = bar.low = bar.close = c.price;
        chart->UpdateInfoWindow();
        const double change = double(c.price) - double(c.reference);
        char text[64];
        snprintf(text, sizeof text, "%+.2f", change / 1000.0);
        EXPECT_EQ(std::string(chart->Label12->GetText().c_str()), text);
        snprintf(text, sizeof text, "%+.2f%%", change * 100 / c.reference);
        EXPECT_EQ(std::string(chart->Label13->GetText().c_str()), text);
    }
}

TEST_F(TechRender, DoubleClickTogglesTheCrosshairAndRestoresThePixels) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL"});
    ASSERT_NE(chart, nullptr);
    HWND window = chart->GetHandle();
    chart->RedrawChart(true);
    const WindowImage before = Shown(chart);
    const RECT& p0 = chart->paneRects[0];
    // In the headroom above the bars: a press on an indicator's line would also select it.
    const int x = 400, y = p0.top + kPaneLegendRow + 3;
    DoubleClick(window, x, y);
    ASSERT_TRUE(PumpUntil([&] { return chart->crosshairOn; }));
    EXPECT_TRUE(chart->Panel2->GetVisible());
    EXPECT_EQ(chart->cursorBar, chart->Strip().SlotAt(x));
    EXPECT_NE(std::string(chart->Label14->GetText().c_str()), "------");
    DoubleClick(window, x, y);
    ASSERT_TRUE(PumpUntil([&] { return !chart->crosshairOn; }));
    EXPECT_FALSE(chart->Panel2->GetVisible());
    EXPECT_EQ(chart->cursorBar, -1);
    vxtest::Drain(window);
    EXPECT_EQ(Shown(chart).pixels, before.pixels);
}

TEST_F(TechRender, DoubleClickOutsideThePricePaneMaximisesAndRestores) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL", "MACD"});
    ASSERT_NE(chart, nullptr);
    HWND window = chart->GetHandle();
    const std::vector<double> ratios(chart->paneRatios, chart->paneRatios + 3);
    struct Case {
        const char* where;
        int y;
        std::vector<double> maximised;
    };
    const int vol = (chart->paneRects[1].top + chart->paneRects[1].bottom) / 2;
    const int macd = (chart->paneRects[2].top + chart->paneRects[2].bottom) / 2;
    for (const Case& c : std::vector<Case>{{"VOL", vol, {ratios[0], 1 - ratios[0], 0}},
                                           {"MACD", macd, {ratios[0], 0, 1 - ratios[0]}},
                                           {"time strip", chart->plotRect.bottom - 5, {1, 0, 0}},
                                           {"title row", 5, {1, 0, 0}}}) {
        DoubleClick(window, 400, c.y);
        ASSERT_TRUE(PumpUntil([&] { return chart->subPaneMaximised; })) << c.where;
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(chart->paneRatios[i], c.maximised[i]) << c.where << i;
            EXPECT_DOUBLE_EQ(chart->GetPaneRatio(i), ratios[i]) << c.where << i;  // what a page saves
        }
        EXPECT_FALSE(chart->crosshairOn);
        DoubleClick(window, 400, c.y);
        ASSERT_TRUE(PumpUntil([&] { return !chart->subPaneMaximised; })) << c.where;
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(chart->paneRatios[i], ratios[i]) << c.where << i;
    }
}

TEST_F(TechRender, OverlayAndLegLegendsKeepWhereTheyWereDrawnForTheMouse) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL"}, Ref(kNight, 0));
    ASSERT_NE(chart, nullptr);
    chart->AddOverlay(Ref(kStock, 0), false, true);
    chart->AddOverlay(Ref(kNight, 1), false, true);  // no bars: its spread reads "---"
    chart->RenderNow();
    COverlappedStock* first = chart->overlays;
    ASSERT_TRUE(first && first->next);
    const RECT& p0 = chart->paneRects[0];
    const int32_t* title = chart->panes[0]->titleRect;
    EXPECT_EQ(title[1], p0.top + 3);
    EXPECT_GT(title[2], title[0]);
    const int bandLeft = title[0];
    const RECT a = first->legendRect, b = first->next->legendRect;
    EXPECT_GT(a.left, title[2]);  // after the main title and "  叠加 "
    EXPECT_GT(a.right, a.left);
    EXPECT_EQ(b.left, a.right + 6);
    // The contract without bars: its name, "价差:" and "---", seven pixels a byte in this measure.
    ASSERT_NE(first->next->nameEntry, nullptr);
    EXPECT_EQ(b.right - b.left, 7 * static_cast<int>(strlen(first->next->nameEntry->name) + strlen("价差:") + 3));
    for (const RECT& r : {a, b}) {
        EXPECT_EQ(r.top, p0.top + 3);
        EXPECT_GE(r.bottom, p0.top + 17);
    }
    EXPECT_LT(first->range[0], first->range[1]);

    // Too narrow for the second contract: it leaves nothing to hit.
    const int width = chart->GetWidth(), height = chart->GetHeight();
    chart->SetBounds(0, 0, b.left, 400);
    chart->FormResize(chart);
    chart->RenderNow();
    EXPECT_EQ(first->legendRect.left, a.left);
    const RECT gone = first->next->legendRect;
    EXPECT_TRUE(gone.left == 0 && gone.top == 0 && gone.right == 0 && gone.bottom == 0);

    chart->SetBounds(0, 0, width, height);
    chart->FormResize(chart);
    chart->SetArbitrage(Ref(kStock, 0), 3, 1, true);
    chart->RenderNow();
    const RECT leg = chart->overlays->legendRect;
    EXPECT_EQ(leg.left, bandLeft);
    EXPECT_GT(leg.right, leg.left);
    EXPECT_EQ(leg.top, chart->paneRects[0].top + 3);
}

TEST_F(TechRender, AnEmptyAxisDrawsOnlyFrameTitleAndBands) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL"}, Ref(kNight, 1));  // no bars on file
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->axisCount, 0u);
    const RECT& p0 = chart->paneRects[0];
    EXPECT_EQ(Picture(chart, (p0.left + p0.right) / 2, p0.top), Colour(13));
    int drawn = 0;
    for (int y = p0.top + 20; y < p0.bottom - 3; ++y)
        for (int x = p0.left + 62; x < p0.right; x += 3) drawn += Picture(chart, x, y) != Colour(0);
    EXPECT_EQ(drawn, 0);
    // A double click on an empty chart does nothing.
    DoubleClick(chart->GetHandle(), 400, p0.top + 50);
    vxtest::Drain(chart->GetHandle());
    EXPECT_FALSE(chart->crosshairOn);
}

// In a narrow cell with the side panel shown (no information line), a long title (a long name, prices adjusted
// for ex-rights) would run under the 商品叠加 link: at every width a link shown starts right of the title, and one
// that would not is left out.
TEST_F(TechRender, TheTitleRowsLinksStandRightOfTheTitleInANarrowCell) {
    ASSERT_TRUE(ready);
    strcpy(GetNameItem(Ref(kStock, 0))->name, "浦发银行股份有限公司");
    WeightRecord w{};
    w.date = PackedDateTime::Make(2023, 10, 27).Value();
    w.bonus = 10000;
    markets.DataFile("sh/weight/600000.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    chart->N25Click(chart->N27);
    ASSERT_EQ(chart->ExRightsMode(), 1);
    chart->N5Click(chart->N5);
    ASSERT_TRUE(chart->SidePanelShown());
    int shown = 0, hidden = 0;
    for (int width = 300; width <= 900; width += 10) {
        chart->SetBounds(0, 0, width, 500);
        chart->FormResize(chart);
        chart->RenderNow();
        const RECT link = chart->linkRects[0];
        if (link.right > link.left) {
            ++shown;
            EXPECT_GE(link.left, chart->titleRowPosition) << width;
        } else {
            ++hidden;
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);
}

TEST_F(TechRender, ATinyWindowStillDraws) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K", "VOL", "MACD"});
    ASSERT_NE(chart, nullptr);
    host.SetBounds(0, 0, 1, 1);
    vxtest::Drain(chart->GetHandle());
    chart->SetBounds(0, 0, 1, 1);
    chart->FormResize(chart);
    chart->crosshairOn = true;
    chart->crosshairPoint = POINT{0, 0};
    chart->RedrawChart(true);
    chart->UpdateInfoWindow();
    EXPECT_NE(chart->offscreen, nullptr);
}

// The moving averages chained behind the candles take the chart colours from 3 on (the candles take none), so their
// lines and their values in the price pane's legend show.
TEST_F(TechRender, IndicatorsChainedInAPaneTakeTheNextLineColours) {
    ASSERT_TRUE(ready);
    for (int slot = 3; slot <= 10; ++slot)
        ColorScheme.colors[slot] = static_cast<int32_t>(RGB(40 + slot * 20, 255 - slot * 20, 100 + slot));
    ColorScheme.colors[12] = static_cast<int32_t>(RGB(128, 128, 128));
    const bool maOnK = ChartMaOnK;
    ChartMaOnK = true;
    TTechForm* chart = Chart({"K", "VOL"});
    ChartMaOnK = maOnK;
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(Chain(chart->panes[0]), "K,MA");
    std::vector<COLORREF> lines;
    for (const CVxIndexVariable* v = chart->panes[0]->next->variables; v; v = v->next)
        if ((v->flags & kVariableDrawn) && LegendLineKind(v->lineKind)) lines.push_back(v->PaintColour() & 0xFFFFFF);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t n = 0; n < lines.size(); ++n) EXPECT_EQ(lines[n], Colour(3 + static_cast<int>(n))) << n;
    // Each moving average's value stands in the legend band in its own colour.
    chart->RenderChart();
    const RECT& p0 = chart->paneRects[0];
    for (size_t n = 0; n < lines.size(); ++n) {
        int shown = 0;
        for (int y = p0.top + 3; y < p0.top + 17; ++y)
            for (int x = p0.left; x < p0.right; ++x) shown += Picture(chart, x, y) == lines[n];
        EXPECT_GT(shown, 10) << n;
    }
}

// A legend entry that would run past its pane's right edge is left out whole, with everything after it, instead of
// being cut at the edge; the legend rectangles stay within the band.
// The shipped legend font (bold, 16 pixels) is taller than the legend band: the legend's text stays within the band,
// nothing of it below, where the next legend draw would leave it standing.
TEST_F(TechRender, ALegendInATallSchemeFontStaysWithinItsBand) {
    ASSERT_TRUE(ready);
    ColorScheme.fonts[8] = FontSetting{1, "Arial", 16};
    ColorScheme.colors[12] = static_cast<int32_t>(RGB(250, 240, 10));
    TTechForm* chart = Chart({"K", "VOL"});
    ASSERT_NE(chart, nullptr);
    const RECT& volume = chart->paneRects[1];
    int inBand = 0, below = 0;
    for (int x = volume.left; x < volume.right; ++x) {
        for (int y = volume.top + 3; y < volume.top + 17; ++y) inBand += Picture(chart, x, y) == Colour(12);
        for (int y = volume.top + 17; y < volume.top + 24; ++y) below += Picture(chart, x, y) == Colour(12);
    }
    EXPECT_GT(inBand, 0);
    EXPECT_EQ(below, 0);
}

TEST_F(TechRender, LegendEntriesThatDoNotFitAreLeftOutWhole) {
    ASSERT_TRUE(ready);
    for (int slot = 3; slot <= 12; ++slot) ColorScheme.colors[slot] = static_cast<int32_t>(RGB(200, 200, 60 + slot));
    TTechForm* chart = Chart({"K", "VOL", "MACD"});
    ASSERT_NE(chart, nullptr);
    // Wide enough: where each sub pane's legend ends.
    const int volEnd = chart->panes[1]->titleRect[2], macdEnd = chart->panes[2]->titleRect[2];
    ASSERT_GT(volEnd, 0);
    ASSERT_GT(macdEnd, 0);
    // Narrowed so the band ends 20 pixels before the longer of the two.
    const int cut = std::max(volEnd, macdEnd) - 20;
    chart->SetBounds(0, 0, chart->GetWidth() - (chart->paneRects[1].right - 1 - cut), chart->GetHeight());
    chart->FormResize(chart);
    chart->RenderChart();
    for (int i = 1; i <= 2; ++i) {
        const RECT& p = chart->paneRects[i];
        const int bandRight = p.right - 1;
        ASSERT_EQ(bandRight, cut);
        const int end = chart->panes[i]->titleRect[2];
        EXPECT_GT(end, p.left) << i;
        EXPECT_LE(end, bandRight) << i;
        int after = 0;
        for (int y = p.top + 3; y < p.top + 17; ++y)
            for (int x = end; x < bandRight; ++x) after += Picture(chart, x, y) != Colour(0);
        EXPECT_EQ(after, 0) << i;
    }
}

// The values of the price pane's moving averages are prices, written with the contract's decimals (none for a
// contract quoted in whole yuan); MACD below keeps its own.
TEST_F(TechRender, PricePaneLegendValuesTakeTheContractsDecimals) {
    ASSERT_TRUE(ready);
    const bool maOnK = ChartMaOnK;
    ChartMaOnK = true;
    TTechForm* chart = Chart({"K", "VOL", "MACD"}, Ref(kNight, 0));
    ChartMaOnK = maOnK;
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(Chain(chart->panes[0]), "K,MA");
    NAMEITEM* item = GetNameItem(Ref(kNight, 0));
    ASSERT_NE(item, nullptr);
    int averages = 0;
    for (const CVxIndexVariable* v = chart->panes[0]->next->variables; v; v = v->next)
        averages += (v->flags & kVariableDrawn) && LegendLineKind(v->lineKind);
    ASSERT_EQ(averages, 4);
    struct Widths {
        int averages, macd;
    };
    auto legendWidths = [&](int decimals) {
        item->decimals = static_cast<uint8_t>(decimals);
        chart->RenderChart();
        const int32_t* ma = chart->panes[0]->next->titleRect;
        const int32_t* macd = chart->panes[2]->titleRect;
        return Widths{ma[2] - ma[0], macd[2] - macd[0]};
    };
    HDC dc = GetDC(chart->GetHandle());
    HFONT font = MakeSchemeFont(kFontChartLegend);
    const int fraction = TextExtent(dc, font, "0.00").cx - TextExtent(dc, font, "0").cx;
    DeleteObject(font);
    ReleaseDC(chart->GetHandle(), dc);
    ASSERT_GT(fraction, 0);
    const Widths whole = legendWidths(0), cents = legendWidths(2);
    item->decimals = 2;
    EXPECT_GT(whole.averages, 0);
    EXPECT_EQ(cents.averages - whole.averages, averages * fraction) << "each average gains exactly its two decimals";
    EXPECT_GT(whole.macd, 0);
    EXPECT_EQ(whole.macd, cents.macd) << "MACD keeps its own decimals";
}

// A level candle (open = close) shows on the real chart as a horizontal stroke across its bar in the inverse of the
// background, its wick through it: one row of that colour beside the wick, none above or below.
TEST_F(TechRender, ALevelCandleIsAHorizontalStroke) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Chart({"K"});
    ASSERT_NE(chart, nullptr);
    // The day's bar turns level as a deal comes in.
    CDataAgent* agent = GetDataAgent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    BarRecord& bar = static_cast<BarRecord*>(agent->records)[agent->count - 1];
    bar.open = bar.close;
    bar.high = bar.close + 40;
    bar.low = bar.close - 40;
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    chart->RenderNow();
    const BarStrip strip = chart->Strip();
    const uint32_t k = chart->axisCount - 1;
    const COLORREF level = Colour(0) ^ 0xFFFFFF;
    const RECT& p0 = chart->paneRects[0];
    const int x = strip.SlotCentre(k);
    int strokeRows = 0, wickRows = 0;
    for (int y = p0.top + 17; y < p0.bottom - 3; ++y) {
        strokeRows += Picture(chart, x - 2, y) == level && Picture(chart, x + 2, y) == level;
        wickRows += Picture(chart, x, y) == level;
    }
    EXPECT_EQ(strokeRows, 1);
    EXPECT_GT(wickRows, 3);
}

// Volumes are whole lots: the shipped VOL indicator's legend shows its outputs without decimals.
TEST_F(TechRender, TheVolumeIndicatorsOutputsShowNoDecimals) {
    ASSERT_TRUE(ready);
    const CVxIndex* vol = CVxIndexManager::Instance()->FindIndex("VOL");
    ASSERT_NE(vol, nullptr);
    int outputs = 0;
    for (const CVxIndexVariable* v = vol->variables; v; v = v->next, ++outputs) EXPECT_EQ(v->precision, 0u) << v->name;
    EXPECT_EQ(outputs, 3);
}

}  // namespace
}  // namespace vxtest
