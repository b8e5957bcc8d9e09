// A trend chart of a running day on a real display, fed deals as the main window hands pushed quotes to the data
// agents: the line grows right minute by minute; the mouse draws the XOR cross and fills the cursor box, and the next
// move restores the old pixels; the overlay button turns orange under the mouse, and choosing a contract in its menu
// by a real click adds that contract's line in colour 5 and the 叠加 readout (saved as PNG files when VX_GRAB_DIR
// names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "formula/index_store.h"
#include "marketdata/market_data.h"
#include "marketdata/quote_change_flags.h"
#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

constexpr COLORREF kHover = RGB(255, 150, 63), kButton = RGB(127, 191, 255);

class LiveTrendOnScreen : public TrendFormTest {
  protected:
    LiveTrendOnScreen() {
        SetSidePanelMeasure(nullptr);
        const struct {
            int slot;
            COLORREF colour;
        } colours[] = {{0, RGB(0, 0, 0)},      {5, RGB(0, 255, 128)},    {11, RGB(90, 0, 0)},
                       {13, RGB(200, 0, 0)},   {15, RGB(128, 128, 128)}, {29, RGB(220, 220, 220)},
                       {32, RGB(0, 200, 200)}, {43, RGB(255, 255, 255)}, {44, RGB(255, 255, 0)}};
        for (const auto& c : colours) ColorScheme.colors[c.slot] = static_cast<int32_t>(c.colour);
    }
    void Run(int market, int hour, int minute, int second = 0) {
        TMarketData* m = GetMarket(market);
        m->marketState = kMarketRunning;
        m->SetServerTime(DateTimeParts(2024, 3, 12, hour, minute, second));
        m->ComputeTradeDate();
    }
    // A deal of the contract as a pushed quote reaches the data agents.
    void Deal(const STKPTR& p, int price, double lots) {
        QuoteRecord& q = Quote(p);
        q.last = price;
        q.currentVolume = static_cast<float>(lots);
        q.totalVolume += lots;
        q.amount += price * lots;
        const int32_t high = q.high, low = q.low;
        q.high = std::max(high, price);
        q.low = low ? std::min(low, price) : price;
        DataAgentNotify(p.ToInt(), q, kTradeHappened | kTradeAtAsk);
    }
    static int Count(const packgrab::ScreenShot& shot, COLORREF c, const RECT& r) {
        int n = 0;
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, shot.height); ++y)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, shot.width); ++x)
                n += shot.shot[static_cast<size_t>(y) * shot.width + x] == c;
        return n;
    }
    // IF2405 and IF2406 of the treasury market running at 10:00, each with its day's points from 09:30 and the
    // first point's price as its previous settlement, and the chart of IF2405 laid out; null when it did not open.
    TRendForm* OpenBesideNextMonth(const std::vector<TrendPoint>& first, const std::vector<TrendPoint>& next) {
        markets.NameTable("cffex", {{"IF2405", "股指2405", 0}, {"IF2406", "股指2406", 0}});
        if (!markets.Init()) return nullptr;
        Run(kTreasury, 10, 0);
        const char* files[] = {"cffex/trend/IF2405.tr4", "cffex/trend/IF2406.tr4"};
        const std::vector<TrendPoint>* days[] = {&first, &next};
        for (int i = 0; i < 2; ++i) {
            TrendFileHeader header{};
            header.prevSettlement = days[i]->front().price;
            markets.DataFile(files[i], TrendFileBytes(DateTimeParts(2024, 3, 12, 10, 0, 0), header, *days[i]));
            Quote(Ref(kTreasury, uint16_t(i))).prevSettlement = days[i]->front().price;
        }
        TRendForm* chart = OpenTrend(Ref(kTreasury, 0));
        if (chart) chart->LayoutAndPaint(false);
        return chart;
    }
    // The rightmost column of the price pane holding the price line's colour; -1 when none.
    static int LineEnd(const packgrab::ScreenShot& shot, const RECT& inner, int separator) {
        for (int x = inner.right - 1; x >= inner.left; --x)
            for (int y = inner.top; y < separator; ++y)
                if (shot.shot[static_cast<size_t>(y) * shot.width + x] == Colour(43)) return x;
        return -1;
    }
};

TEST_F(LiveTrendOnScreen, DealsGrowTheLineAndTheMouseDrawsTheCrossAndRestoresWhatItCovered) {
    ASSERT_TRUE(ready);
    const STKPTR contract = Ref(kFutures, 0);
    Run(kFutures, 9, 30, 10);
    SeedTrendDay(30);
    QuoteRecord& q = Quote(contract);
    q.totalVolume = 300;
    TRendForm* chart = OpenTrend(contract);
    ASSERT_TRUE(chart);
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);
    const int separator = chart->MultiTrend.GetSeparatorY();
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    int end = -1;
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && (end = LineEnd(shot, inner, separator)) > inner.left; }));

    // Each new minute's deal takes the line a step further right.
    for (int minute = 30; minute < 36; ++minute) {
        Run(kFutures, 9, minute, 20);
        Deal(contract, 50050000 + (minute % 3) * 20000, 5);
        int now = -1;
        ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && (now = LineEnd(shot, inner, separator)) > end; }))
            << "09:" << minute;
        end = now;
    }
    shot.Save("trend_live");

    // A double click shows the cursor box; a move then draws the cross through the pointer and fills the box.
    const int x1 = inner.left + (end - inner.left) * 3 / 4, y1 = inner.top + (separator - inner.top) * 3 / 4;
    DoubleClick(chart->GetHandle(), x1 - 40, y1 + 30);
    Drain();
    ASSERT_TRUE(chart->CursorBoxShown);
    std::vector<COLORREF> base;
    ASSERT_TRUE(PumpUntil([&] {
        if (!shot.Grab()) return false;
        const bool still = shot.shot == base;
        base = shot.shot;
        return still;
    }));
    auto at = [&](const std::vector<COLORREF>& p, int x, int y) { return p[static_cast<size_t>(y) * shot.width + x]; };
    MouseMove(chart->GetHandle(), x1, y1);
    RECT box{};
    // The box's readouts are written over its background; the box paints in its own frame, after the cross.
    auto written = [&] {
        box = RECT{chart->WatchPage->GetLeft(), chart->WatchPage->GetTop(),
                   chart->WatchPage->GetLeft() + chart->WatchPage->GetWidth(),
                   chart->WatchPage->GetTop() + chart->WatchPage->GetHeight()};
        int n = 0;
        for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, shot.height); ++y)
            for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, shot.width); ++x)
                n += at(shot.shot, x, y) != at(shot.shot, box.left + 1, box.bottom - 2);
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] {
        return shot.Grab() && at(shot.shot, inner.left + 5, y1) == (at(base, inner.left + 5, y1) ^ Colour(15)) &&
               written() > 100;
    }));
    shot.Save("trend_live_cross");
    ASSERT_TRUE(chart->WatchPage->GetVisible());
    ASSERT_LT(box.bottom, y1) << "the box stays clear of the row checked";
    EXPECT_GT(box.right - box.left, 20);
    auto boxPixels = [&] {
        std::vector<COLORREF> pixels;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) pixels.push_back(at(shot.shot, x, y));
        return pixels;
    };
    const std::vector<COLORREF> firstBox = boxPixels();
    // The cross: the row and the column through the pointer are the old pixels with colour 15 XORed in.
    for (int x = inner.left; x < inner.right; ++x) {
        if (x == x1) continue;
        ASSERT_EQ(at(shot.shot, x, y1), at(base, x, y1) ^ Colour(15)) << x;
    }
    for (int y = inner.top; y < inner.bottom; ++y) {
        if (y == y1 || (y >= box.top && y < box.bottom && x1 < box.right)) continue;
        ASSERT_EQ(at(shot.shot, x1, y), at(base, x1, y) ^ Colour(15)) << y;
    }

    // The next move puts back every pixel the first cross covered, but where the new one crosses.
    const int x2 = inner.left + (end - inner.left) / 3, y2 = y1 - 23;
    MouseMove(chart->GetHandle(), x2, y2);
    // The chart and its box are windows of their own, each shown at its frame: wait for both.
    ASSERT_TRUE(PumpUntil([&] {
        return shot.Grab() && at(shot.shot, inner.left + 5, y1) == at(base, inner.left + 5, y1) &&
               boxPixels() != firstBox;
    }));
    for (int x = inner.left; x < inner.right; ++x) {
        if (x == x2) continue;
        ASSERT_EQ(at(shot.shot, x, y1), at(base, x, y1)) << x;
    }
    for (int y = inner.top; y < inner.bottom; ++y) {
        if (y == y2 || (y >= box.top && y < box.bottom)) continue;
        ASSERT_EQ(at(shot.shot, x1, y), at(base, x1, y)) << y;
    }
    EXPECT_EQ(at(shot.shot, x2, y1), at(base, x2, y1) ^ Colour(15));
    // The box reads the other point.
    const std::vector<COLORREF> secondBox = boxPixels();
    int changed = 0;
    for (size_t i = 0; i < firstBox.size() && i < secondBox.size(); ++i) changed += firstBox[i] != secondBox[i];
    EXPECT_GT(changed, 20);
    shot.Save("trend_live_cross_moved");
}

TEST_F(LiveTrendOnScreen, TheOverlayButtonLightsUnderTheMouseAndItsMenuAddsAColourFiveLineAndTheReadout) {
    ASSERT_TRUE(ready);
    // The day rises from 09:30 while the next month falls: the overlay's line runs apart from the contract's.
    std::vector<TrendPoint> rising, falling;
    for (int i = 0; i < 30; ++i) {
        rising.push_back(Point(4000000 + i * 2000, 10.0 * (i + 1)));
        falling.push_back(Point(4060000 - i * 2000, 10.0 * (i + 1)));
    }
    TRendForm* chart = OpenBesideNextMonth(rising, falling);
    ASSERT_TRUE(chart);
    const RECT button = chart->OverlayButtonRect;
    ASSERT_GT(button.right, button.left);
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Count(shot, kButton, button) > 10; }));
    EXPECT_EQ(Count(shot, kHover, button), 0);

    // Under the mouse the caption turns orange; off it, back to its colour.
    MouseMove(chart->GetHandle(), (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Count(shot, kHover, button) > 10; }));
    EXPECT_EQ(Count(shot, kButton, button), 0);
    shot.Save("trend_overlay_hover");
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);
    MouseMove(chart->GetHandle(), (inner.left + inner.right) / 2, inner.bottom - 5);
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Count(shot, kHover, button) == 0; }));
    EXPECT_GT(Count(shot, kButton, button), 10);

    // The menu lists the exchange's contracts; the second is chosen by a real click on the button.
    const RECT title{0, 0, chart->ChartRect.right, kTrendTitleBand};
    const RECT plot{inner.left, inner.top, inner.right, chart->MultiTrend.GetSeparatorY()};
    EXPECT_EQ(Count(shot, Colour(5), plot), 0);
    EXPECT_EQ(Count(shot, Colour(5), title), 0);
    PopupMenus menus;
    menus.Choose(2);
    Click(chart->GetHandle(), (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return chart->OverlayCount() == 1; }));
    EXPECT_EQ(chart->Overlays->contract.index, 1);
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Count(shot, Colour(5), plot) > 50; }));
    // The readout: 叠加 in colour 29 before the overlay's name and spread in colour 5, left of the button.
    const RECT readout{chart->titleEndX, 0, button.left, kTrendTitleBand};
    EXPECT_GT(Count(shot, Colour(5), readout), 20);
    EXPECT_GT(Count(shot, Colour(29), readout), 5);
    shot.Save("trend_overlay_added");
}

// A contract at half the price overlaid by the button's menu keeps the main line's axis and is drawn inside the
// price pane; the first Esc takes the overlay away and leaves the chart.
TEST_F(LiveTrendOnScreen, AnOverlayAtAnotherLevelKeepsTheAxisAndTheFirstEscRemovesIt) {
    ASSERT_TRUE(ready);
    std::vector<TrendPoint> main, half;
    for (int i = 0; i < 30; ++i) {
        main.push_back(Point(4000000 + (i % 10) * 2000, 10.0 * (i + 1)));
        half.push_back(Point(2000000 - i * 3000, 10.0 * (i + 1)));
    }
    TRendForm* chart = OpenBesideNextMonth(main, half);
    ASSERT_TRUE(chart);
    const int high = chart->MultiTrend.GetHighestPrice(), low = chart->MultiTrend.GetLowestPrice();
    const RECT button = chart->OverlayButtonRect;
    ASSERT_GT(button.right, button.left);
    PopupMenus menus;
    menus.Choose(2);
    Click(chart->GetHandle(), (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return chart->OverlayCount() == 1; }));
    _TickData* day = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        day = chart->MultiTrend.GetDay(0);
        return day && day->GetOverlayPointCount(0) == 30;
    }));
    EXPECT_EQ(chart->MultiTrend.GetHighestPrice(), high) << "the axis is the main line's";
    EXPECT_EQ(chart->MultiTrend.GetLowestPrice(), low);
    RECT inner{};
    chart->MultiTrend.GetInnerRect(inner);
    const TrendPointGeom* line = day->GetOverlayGeometry(0);
    ASSERT_NE(line, nullptr);
    for (int i = 0; i < 30; ++i) {
        EXPECT_GE(line[i].y, inner.top) << i;
        EXPECT_LE(line[i].y, chart->MultiTrend.GetSeparatorY()) << i;
    }
    EXPECT_GT(line[29].y, line[0].y) << "a falling overlay falls";
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    const RECT plot{inner.left, inner.top, inner.right, chart->MultiTrend.GetSeparatorY()};
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Count(shot, Colour(5), plot) > 50; }));
    shot.Save("trend_overlay_other_level");

    PressKey(chart->GetHandle(), VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return chart->OverlayCount() == 0; }));
    Drain();
    EXPECT_EQ(Current(), chart) << "the chart stays";
}

}  // namespace
