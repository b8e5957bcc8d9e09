// The price-volume page "价" of a trend chart's side panel on a real display, chosen by a click on its tab: the
// heading's check box with its tick and the underlined settings link, the frame lines in colour 13, the buy and sell
// bars back to back level with the same prices on the chart beside, the cursor box, the deal-nature block closed by
// its colour-11 line, and the cursor line the mouse moves (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "marketdata/market_data.h"
#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

class StatisticsOnScreen : public TrendFormTest {
  protected:
    StatisticsOnScreen() {
        SetSidePanelMeasure(nullptr);
        const struct {
            int slot;
            COLORREF colour;
        } colours[] = {{0, RGB(0, 0, 0)},      {11, RGB(90, 0, 0)},      {13, RGB(200, 0, 0)},
                       {18, RGB(0, 255, 0)},   {20, RGB(255, 60, 60)},   {30, RGB(160, 160, 160)},
                       {32, RGB(0, 200, 200)}, {43, RGB(255, 255, 255)}, {44, RGB(255, 255, 0)},
                       {47, RGB(0, 0, 255)}};
        for (const auto& c : colours) ColorScheme.colors[c.slot] = static_cast<int32_t>(c.colour);
    }
};

constexpr int kTop = 50190000, kLow = 50000000, kMiddle = 50100000;

TEST_F(StatisticsOnScreen, BarsStandLevelWithTheChartsPricesUnderTheHeadingAndAboveTheBlocks) {
    ASSERT_TRUE(ready);
    TMarketData* m = GetMarket(kFutures);
    m->marketState = kMarketRunning;
    m->SetServerTime(DateTimeParts(2024, 3, 12, 10, 0, 0));
    m->ComputeTradeDate();
    SeedTrendDay(60);
    // Buys at the day's high and in the middle, sells at its low; the open interest rises and falls so that every
    // block has figures.
    std::vector<TickSetup> ticks;
    double volume = 0;
    uint32_t interest = 1000;
    for (int i = 0; i < 90; ++i) {
        const int kind = i % 3;
        const int lots = kind == 0 ? 6 : kind == 1 ? 4 : 2;
        volume += lots;
        interest = kind == 1 ? interest - 2 : interest + 3;
        ticks.push_back({kind == 0   ? kTop
                         : kind == 1 ? kLow
                                     : kMiddle,
                         volume, static_cast<uint8_t>(kind == 1 ? 2 : 1), interest, 9, i / 60 % 60, i % 60});
    }
    markets.DataFile("shfe/tick/cu2405.tk1", TickFileBytes(DateTimeParts(2024, 3, 12, 9, 0, 0), ticks));
    Quote(Ref(kFutures, 0)).prevOpenInterest = 1000;
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_TRUE(chart->Panel1->GetVisible());
    TStrings* tabs = chart->TabChooser->GetTabs();
    int tab = -1;
    for (int i = 0; i < tabs->GetCount(); ++i)
        if (tabs->Get(i) == "价") tab = i;
    ASSERT_GE(tab, 0);
    RECT r{};
    ASSERT_TRUE(chart->TabChooser->GetItemRect(tab, &r));
    Click(chart->TabChooser->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return chart->PriceVolume->GetVisible(); }));

    TPaintBox* box = chart->PriceVolume;
    const int left = chart->Panel1->GetLeft() + box->GetLeft(), top = chart->Panel1->GetTop() + box->GetTop();
    const int width = box->GetWidth(), half = width / 2;
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    auto at = [&](int x, int y) { return shot.shot[static_cast<size_t>(y) * shot.width + x]; };
    auto in = [&](int x, int y) { return at(left + x, top + y); };
    // Rows of the price pane holding a colour in [from, to).
    const int t = 35 + static_cast<int>((chart->Panel1->GetHeight() - 52) * 0.7f);
    auto rowsOf = [&](COLORREF c, int from, int to) {
        std::vector<int> rows;
        for (int y = 19; y < t; ++y)
            for (int x = from; x < to; ++x)
                if (in(x, y) == c) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    // The heading and the bars may reach the screen in different frames: wait for both.
    const bool painted = PumpUntil(
        [&] { return shot.Grab() && !rowsOf(Colour(18), half + 1, width).empty() && in(15, 3) == Colour(30); });
    shot.Save("trend_statistics");
    ASSERT_TRUE(painted);
    HDC dc = GetDC(chart->GetHandle());
    const int h = MeasureSideText(dc, ChartFont(kFontPanelLabel), "测").cy;
    const int linkWidth = MeasureSideText(dc, ChartFont(kFontPanelLabel), "设置统计范围").cx;
    ReleaseDC(chart->GetHandle(), dc);

    // Heading: the check box's square and its tick (comparison is on), the link underlined over its text.
    for (int x = 15; x <= 26; ++x) EXPECT_EQ(in(x, 3), Colour(30)) << x;
    for (int y = 3; y <= 14; ++y) EXPECT_EQ(in(15, y), Colour(30)) << y;
    for (const POINT p : {POINT{17, 8}, POINT{19, 10}, POINT{24, 5}, POINT{19, 12}})
        EXPECT_EQ(in(p.x, p.y), Colour(30));
    EXPECT_EQ(in(21, 12), Colour(0));
    for (int x = half; x < half + std::min(linkWidth, 100); ++x) EXPECT_EQ(in(x, 15), Colour(30)) << x;
    EXPECT_NE(in(half + std::min(linkWidth, 100) + 1, 15), Colour(30));

    // Frame lines: across at 18, t and t + 1, the centre line between.
    for (const int y : {18, t, t + 1}) {
        EXPECT_EQ(in(0, y), Colour(13)) << y;
        EXPECT_EQ(in(width - 1, y), Colour(13)) << y;
    }
    for (int y = 19; y < t; ++y) ASSERT_EQ(in(half, y), Colour(13)) << y;

    // Sells to the right of the centre, buys to the left; the largest side volume (the top price's) fills its half.
    const std::vector<int> sellRows = rowsOf(Colour(18), half + 1, width);
    const std::vector<int> buyRows = rowsOf(Colour(20), 0, half);
    ASSERT_EQ(sellRows.size(), 1u);
    ASSERT_EQ(buyRows.size(), 2u);
    const int topRow = buyRows[0], middleRow = buyRows[1], lowRow = sellRows[0];
    EXPECT_EQ(topRow, 36);
    EXPECT_EQ(in(half - 1, topRow), Colour(20));
    EXPECT_EQ(in(half - (half - 4), topRow), Colour(20));
    EXPECT_EQ(in(half - (half - 4) - 1, topRow), Colour(0));
    EXPECT_EQ(in(half + 1, lowRow), Colour(18));

    // Level with the chart: the price line's highest row is the top price's, its lowest the low's (the chart sets a
    // price a pixel below its row's line, so a pixel apart at most, two between its rows).
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);
    const int separator = chart->MultiTrend.GetSeparatorY();
    std::vector<int> lineRows;
    for (int y = inner.top; y < separator; ++y)
        for (int x = 0; x < chart->Panel1->GetLeft(); ++x)
            if (at(x, y) == Colour(43)) {
                lineRows.push_back(y);
                break;
            }
    ASSERT_FALSE(lineRows.empty());
    EXPECT_NEAR(top + topRow, lineRows.front(), 1) << "top price";
    EXPECT_NEAR(top + lowRow, lineRows.back(), 1) << "low price";
    const double perPrice = double(lineRows.back() - lineRows.front()) / (kTop - kLow);
    EXPECT_NEAR(top + middleRow, lineRows.front() + perPrice * (kTop - kMiddle), 2) << "middle price";

    // The cursor box below the pane, the deal-nature block closed by its line in colour 11.
    for (int x = 0; x < width; x += 7) EXPECT_EQ(in(x, t + 30 + 2 * h), Colour(13)) << x;
    const int natureLine = t + 107 + 4 * h;
    for (int x = 0; x < width; x += 7) EXPECT_EQ(in(x, natureLine), Colour(11)) << x;
    for (int x = 0; x < width; ++x) EXPECT_NE(in(x, natureLine - 1), Colour(11));

    // The mouse over the middle price's row draws the cursor line across the box, inverting what was there.
    const std::vector<COLORREF> before = shot.shot;
    MouseMove(chart->Panel1->GetHandle(), box->GetLeft() + width - 5, box->GetTop() + middleRow);
    Drain();
    EXPECT_EQ(chart->pvSelectedPrice, kMiddle);
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && in(width - 5, middleRow) != Colour(0); }));
    for (int x = 0; x < width; ++x) {
        const COLORREF was = before[static_cast<size_t>(top + middleRow) * shot.width + left + x];
        EXPECT_EQ(in(x, middleRow), ~was & 0xFFFFFF) << x;
    }
    shot.Save("trend_statistics_cursor");
}

}  // namespace
