// The trend chart's deal-detail and price-distribution pages on a real display, reached by their commands and left
// by Esc: rows of deals and bars in their colours over colour 0 (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/trend_form.h"
#include "controls/owner_draw_panel.h"
#include "controls/scheme_font.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "marketdata/market_data.h"
#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

class TrendPagesOnScreen : public TrendFormTest {
  protected:
    TrendPagesOnScreen() {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
    }
    // count ticks a second apart from 09:00:00, the price stepping through levels prices step apart from first, the
    // deal sides cycling from 1 to sides, the open interest through five values.
    static std::vector<TickSetup> SteppedTicks(int count, int first, int step, int levels, int sides) {
        std::vector<TickSetup> ticks;
        for (int i = 0; i < count; ++i)
            ticks.push_back({first + (i % levels) * step, 2.0 * (i + 1), static_cast<uint8_t>(1 + i % sides),
                             static_cast<uint32_t>(1000 + i % 5), 9, i / 60 % 60, i % 60});
        return ticks;
    }
    static int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }
};

TEST_F(TrendPagesOnScreen, DealAndDistributionPagesFillTheChartAreaAndEscReturnsToTheTrend) {
    ASSERT_TRUE(ready);
    SeedRunningDay(SteppedTicks(300, 50000000, 10000, 9, 3));
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    packgrab::ScreenShot trend(chart->GetHandle(), chart->ChartRect.right, chart->ChartRect.bottom);
    ASSERT_TRUE(PumpUntil([&] { return trend.Grab(); }));
    const struct {
        uint8_t command;
        const char* name;
    } pages[] = {{28, "trend_deal_page"}, {30, "trend_distribution_page"}};
    for (const auto& page : pages) {
        chart->ShowSubPage(page.command);
        ASSERT_TRUE(PumpUntil([&] {
            chart->LayoutAndPaint(true);
            return chart->Panel2->GetVisible() || chart->Panel3->GetVisible();
        }));
        // The page covers the trend: most of the chart area changes.
        packgrab::ScreenShot shot(chart->GetHandle(), chart->ChartRect.right, chart->ChartRect.bottom);
        ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && Differing(shot.shot, trend.shot) > 2000; })) << page.name;
        shot.Save(page.name);
        PressKey(chart->GetHandle(), VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !chart->Panel2->GetVisible() && !chart->Panel3->GetVisible(); }));
        EXPECT_EQ(chart->attr.modeBits, 0);
    }
}

}  // namespace

namespace {

using namespace vxtest;

// Nearly every deal at one price: that price's bar is the longest, and its share of the day (above 90 %) still
// stands whole after it, inside the column, as every shorter bar's does.
TEST_F(TrendPagesOnScreen, TheLongestPriceBarsShareStandsWholeInItsColumn) {
    ASSERT_TRUE(ready);
    ColorScheme.colors[kColorVolume] = static_cast<int32_t>(RGB(0, 128, 255));
    std::vector<TickSetup> ticks;
    for (int i = 0; i < 200; ++i)
        ticks.push_back({i % 40 == 0 ? 50010000 : 50000000, 3.0 * (i + 1), static_cast<uint8_t>(1 + i % 2),
                         static_cast<uint32_t>(1000 + i % 5), 9, i / 60 % 60, i % 60});
    SeedRunningDay(ticks);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->ShowSubPage(30);
    ASSERT_TRUE(PumpUntil([&] {
        chart->LayoutAndPaint(true);
        return chart->Panel3->GetVisible() && !chart->Distribute.bars.empty();
    }));
    const CDistributePrice& d = chart->Distribute;
    int busiest = -1;
    for (size_t i = 0; i < d.bars.size(); ++i)
        if (d.bars[i].sellVolume + d.bars[i].buyVolume == d.largestLevel) busiest = static_cast<int>(i);
    ASSERT_GE(busiest, 0);
    ASSERT_GT(double(d.largestLevel) / d.totalVolume, 0.9);

    TDrawGrid* grid = chart->DrawGrid2;
    const TRect cell = grid->CellRect(1, busiest + 1);
    ASSERT_GT(cell.right - cell.left, 200);
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    const COLORREF share = RGB(0, 128, 255);
    // The share's pixels right of the bars: from the first one to the last.
    int first = -1, last = -1;
    auto shareSpan = [&] {
        first = last = -1;
        const int barsEnd = cell.left + (cell.right - cell.left) / 2;
        for (int x = barsEnd; x < cell.right; ++x)
            for (int y = cell.top; y < cell.bottom; ++y)
                if (shot.AtWindow(grid->GetHandle(), x, y) == share) {
                    if (first < 0) first = x;
                    last = x;
                }
        return first >= 0;
    };
    const bool painted = PumpUntil([&] { return shot.Grab() && shareSpan(); });
    shot.Save("trend_distribution_longest_bar");
    ASSERT_TRUE(painted) << "no share after the longest bar";
    char text[32];
    snprintf(text, sizeof text, "%.02f%%", double(d.largestLevel) / d.totalVolume * 100);
    HDC dc = GetDC(grid->GetHandle());
    const ScopedFont font(dc, MakeSchemeFont(kFontPriceBars));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    ReleaseDC(grid->GetHandle(), dc);
    EXPECT_LT(last, cell.right - 1) << text << " runs to the column's edge";
    EXPECT_GE(last - first + 1, size.cx - 3)
        << text << " is cut: " << last - first + 1 << " of " << size.cx << " pixels";
}

}  // namespace

namespace {

using namespace vxtest;

// Each page's title ("成交明细－…", "价量分布－…") read back from the screen: its glyphs' ink stands at least 11
// pixels high, as a 12-pixel Song face draws Chinese whole (the chart's 11-pixel Tahoma broke it into fragments).
TEST_F(TrendPagesOnScreen, EachPagesTitleIsSetInGlyphsTallEnoughToRead) {
    ASSERT_TRUE(ready);
    SeedRunningDay(SteppedTicks(60, 50000000, 10000, 5, 2));
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    const struct {
        uint8_t command;
        TPanel* title;
        const char* name;
    } pages[] = {{28, chart->Panel5, "trend_deal_title"}, {30, chart->Panel4, "trend_distribution_title"}};
    for (const auto& page : pages) {
        chart->ShowSubPage(page.command);
        ASSERT_TRUE(PumpUntil([&] {
            chart->LayoutAndPaint(true);
            return page.title->GetVisible() && IsWindowVisible(page.title->GetHandle());
        })) << page.name;
        const COLORREF background = COLORREF(page.title->GetColor()) & 0xFFFFFF;
        // The rows holding ink under the leading "成交明细" or "价量分布", from the first to the last.
        int top = -1, bottom = -1;
        WindowImage image;
        const bool drawn = PumpUntil([&] {
            image = GrabWindow(page.title->GetHandle());
            if (!image.Valid()) return false;
            top = bottom = -1;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width && x < 50; ++x)
                    if ((image.At(x, y) & 0xFFFFFF) != background) {
                        if (top < 0) top = y;
                        bottom = y;
                        break;
                    }
            return top >= 0;
        });
        packgrab::SavePng(page.name, image.pixels, image.width, image.height);
        ASSERT_TRUE(drawn) << page.name << ": no title drawn";
        EXPECT_GE(bottom - top + 1, 11) << page.name;
        PressKey(chart->GetHandle(), VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !chart->Panel2->GetVisible() && !chart->Panel3->GetVisible(); }));
    }
}

}  // namespace

namespace {

using namespace vxtest;

// The keyboard gone elsewhere (a window of another program took it): a click in the deal list brings it back, and
// Esc pressed then leaves the page.
TEST_F(TrendPagesOnScreen, AClickInTheDealListGivesItTheKeysBack) {
    ASSERT_TRUE(ready);
    SeedRunningDay(SteppedTicks(60, 50000000, 10000, 5, 2));
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->ShowSubPage(28);
    ASSERT_TRUE(PumpUntil([&] {
        chart->LayoutAndPaint(true);
        return chart->Panel2->GetVisible() && IsWindowVisible(chart->OwnerDrawPanel1->GetHandle());
    }));
    ::SetFocus(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == nullptr; }));
    Click(chart->OwnerDrawPanel1->GetHandle(), 100, 100);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() != nullptr; })) << "the click left the keys nowhere";
    PressKey(GetFocus(), VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !chart->Panel2->GetVisible(); })) << "Esc did not leave the deal page";
    EXPECT_EQ(chart->attr.modeBits, 0);
}

}  // namespace

namespace {

using namespace vxtest;

// Five-digit prices in the price-distribution page: each price stands whole in its column, its last digit short of
// the column's edge (the trailing 0 was cut to a "C").
TEST_F(TrendPagesOnScreen, AFiveDigitPriceStandsWholeInItsColumn) {
    ASSERT_TRUE(ready);
    SeedRunningDay(SteppedTicks(40, 78780000, -10000, 4, 2));
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    chart->ShowSubPage(30);
    ASSERT_TRUE(PumpUntil([&] {
        chart->LayoutAndPaint(true);
        return chart->Panel3->GetVisible() && !chart->Distribute.bars.empty();
    }));
    TDrawGrid* grid = chart->DrawGrid2;
    const TRect cell = grid->CellRect(0, 1), title = grid->CellRect(0, 0);
    const COLORREF background = SchemeColor(kColorBackground) & 0xFFFFFF;
    const COLORREF titleFill = SchemeColor(kColorTitleRow) & 0xFFFFFF;
    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    int last = -1;
    const bool painted = PumpUntil([&] {
        // The page painted: its title row's fill where the trend was.
        if (!shot.Grab() ||
            (shot.AtWindow(grid->GetHandle(), title.left + 1, title.bottom - 2) & 0xFFFFFF) != titleFill)
            return false;
        last = -1;
        for (int x = cell.left; x < cell.right; ++x)
            for (int y = cell.top; y < cell.bottom; ++y)
                if ((shot.AtWindow(grid->GetHandle(), x, y) & 0xFFFFFF) != background) last = x;
        return last >= 0;
    });
    shot.Save("trend_distribution_five_digits");
    ASSERT_TRUE(painted) << "no price drawn";
    EXPECT_LT(last, cell.right - 1) << "the price runs into the column's edge";
}

}  // namespace

namespace {

using namespace vxtest;

// A page saved on the deal list or on the price distribution opens again on it: before or after the day's deals
// are there, and at a start whose code tables come in only after the page is shown. Esc typed where the keyboard is
// then leaves it for the trend, as on a page reached by its command.
TEST_F(TrendPagesOnScreen, APageOpenedAgainOnItsSavedPageLeavesItByEsc) {
    ASSERT_TRUE(ready);
    enum class Start { NoDeals, Deals, TablesLater };
    TMarketData* futures = GetMarket(kFutures);
    const int instruments = futures->instrumentCount;
    for (const Start start : {Start::NoDeals, Start::Deals, Start::TablesLater}) {
        if (start == Start::Deals) SeedRunningDay(SteppedTicks(120, 50000000, 10000, 9, 3));
        for (const int32_t saved : {kTrendDealPage, kTrendPriceVolumePage}) {
            const std::string what = std::to_string(saved) + " start " + std::to_string(int(start));
            if (start == Start::TablesLater) futures->instrumentCount = 0;
            TRendForm* chart = OpenTrend(Ref(kFutures, 0), saved);
            ASSERT_TRUE(chart);
            if (start == Start::TablesLater) {
                futures->instrumentCount = instruments;
                chart->AfterMarketReload();
            }
            ASSERT_TRUE(PumpUntil([&] {
                chart->LayoutAndPaint(false);
                return chart->Panel2->GetVisible() || chart->Panel3->GetVisible();
            })) << what;
            const HWND focus = GetFocus();
            ASSERT_TRUE(focus && (focus == chart->GetHandle() || IsChild(chart->GetHandle(), focus)))
                << what << ": the keyboard is at " << focus;
            PressKey(focus, VK_ESCAPE);
            EXPECT_TRUE(PumpUntil([&] {
                return (chart->attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) == 0 &&
                       !chart->Panel2->GetVisible() && !chart->Panel3->GetVisible();
            })) << what;
        }
    }
}

}  // namespace
