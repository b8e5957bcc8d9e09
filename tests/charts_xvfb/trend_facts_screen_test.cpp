// The facts page "资" of a trend chart's side panel on a real display, chosen by a click on its tab: a bond's and an
// option's rows, one a row of the row height, labels from x 3 in the left half and values right-aligned to the box's
// right edge less 3, in colour 30 over colour 0, the texts of the right widths and missing values empty (saved as
// PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "marketdata/bond_records.h"
#include "tests/charts/bond_terms.h"
#include "tests/shared/trend_page_host.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

constexpr int kBondMarket = 6;
// The facts box draws figures in the panel's value font and words in its label font.
constexpr FontSlot kLabel = kFontPanelLabel;
constexpr FontSlot kValue = kFontPanelValue;

std::vector<MarketSetup> Markets() {
    std::vector<MarketSetup> markets = OptionMarkets();
    MarketSetup bonds = OptionMarket(1002, 0, "bond", {{202, "BD", {{930, 1130}, {1300, 1500}}}});
    bonds.open = 930;
    markets.push_back(bonds);
    return markets;
}

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

class FactsOnScreen : public OptionTable {
  protected:
    FactsOnScreen() : OptionTable(Markets()) {
        Contracts("bond", {{"019547", "国债1547", 0, ""}});
        ready = Build();
        Index()->Init(nullptr);
        pageHost = std::make_unique<TrendPageHost>();
        // Text in a colour whose blends with black keep its proportions: any other colour shows.
        TrendPageHost::SetColour(30, RGB(255, 200, 0));
        TrendPageHost::SetColour(13, RGB(200, 0, 0));
        TrendPageHost::SetColour(29, RGB(220, 220, 220));
    }
    TRendForm* OpenTrend(const STKPTR& contract) { return pageHost->OpenTrend(contract); }
    // Clicks the side panel's tab of that caption and waits for its page.
    static bool ChooseTab(TRendForm* chart, const char* caption, TControl* pageBox) {
        TStrings* tabs = chart->TabChooser->GetTabs();
        for (int i = 0; i < tabs->GetCount(); ++i) {
            if (tabs->Get(i) != caption) continue;
            RECT r{};
            if (!chart->TabChooser->GetItemRect(i, &r)) return false;
            Click(chart->TabChooser->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return PumpUntil([&] { return pageBox->GetVisible(); });
        }
        return false;
    }

    // The facts box as the display shows it, with the row metrics the box lays its rows by.
    struct Box {
        int width = 0, height = 0, labelHeight = 0, rowHeight = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
        bool Ink(int x, int y) const { return At(x, y) != Colour(0); }
        // Leftmost and rightmost inked x of row's text band in [from, to); -1 when the band is empty there.
        std::pair<int, int> Extent(int row, int from, int to) const {
            int left = -1, right = -1;
            for (int y = row * rowHeight; y < (row + 1) * rowHeight && y < height; ++y)
                for (int x = std::max(from, 0); x < std::min(to, width); ++x)
                    if (Ink(x, y)) {
                        if (left < 0 || x < left) left = x;
                        right = std::max(right, x);
                    }
            return {left, right};
        }
    };
    Box Grab(TRendForm* chart, const char* name) {
        TPanel* panel = chart->Panel1;
        TPaintBox* facts = chart->PaintBox1;
        Box box;
        box.width = facts->GetWidth();
        box.height = facts->GetHeight();
        HDC dc = GetDC(chart->GetHandle());
        box.labelHeight = MeasureSideText(dc, ChartFont(kFontPanelLabel), "测").cy;
        box.rowHeight = std::max<int>(box.labelHeight, MeasureSideText(dc, ChartFont(kFontPanelValue), "0").cy) + 4;
        ReleaseDC(chart->GetHandle(), dc);
        packgrab::ScreenShot shot(panel->GetHandle(), panel->GetWidth(), panel->GetHeight());
        // Painted when the first row's label has ink on screen.
        EXPECT_TRUE(PumpUntil([&] {
            if (!shot.Grab()) return false;
            for (int y = 0; y < box.rowHeight; ++y)
                for (int x = 3; x < box.width / 2; ++x)
                    if (shot.At(facts, x, y) == Colour(30)) return true;
            return false;
        }));
        shot.Save(name);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) box.pixels.push_back(shot.At(facts, x, y));
        return box;
    }
    // Width of a text in the value font, or the label font for words.
    int TextWidth(TRendForm* chart, const char* text, FontSlot font) {
        HDC dc = GetDC(chart->GetHandle());
        const int w = MeasureSideText(dc, ChartFont(font), text).cx;
        ReleaseDC(chart->GetHandle(), dc);
        return w;
    }
    // Every row: no ink left of x 3, the label inside the left half in the row's text band; the values given are
    // right-aligned at width - 3 and as wide as their text ("" any text), the others absent; every inked pixel a
    // blend of colour 30 with the background.
    void ExpectRows(TRendForm* chart, const Box& box, const std::vector<std::pair<const char*, FontSlot>>& values) {
        const int rows = static_cast<int>(values.size());
        ASSERT_GE(box.height, rows * box.rowHeight) << "the box holds every row";
        for (int row = 0; row < rows; ++row) {
            const auto label = box.Extent(row, 0, box.width / 2 - 3);
            EXPECT_GE(label.first, 3) << "row " << row;
            // The text band is the label's height at the bottom of the row.
            for (int y = row * box.rowHeight; y < row * box.rowHeight + box.rowHeight - box.labelHeight; ++y)
                for (int x = 0; x < box.width / 2 - 3; ++x) EXPECT_FALSE(box.Ink(x, y)) << "row " << row << " y " << y;
            const auto value = box.Extent(row, box.width / 2 - 3, box.width);
            const char* text = values[static_cast<size_t>(row)].first;
            if (!text) {
                EXPECT_EQ(value.first, -1) << "row " << row << " has no value";
                continue;
            }
            ASSERT_GE(value.first, 0) << "row " << row << " " << text;
            EXPECT_LE(value.second, box.width - 4) << text;
            EXPECT_GE(value.second, box.width - 3 - 4) << text;  // right-aligned, less the glyph's bearing
            if (!*text) continue;
            const int inked = value.second - value.first + 1;
            const int expected = TextWidth(chart, text, values[static_cast<size_t>(row)].second);
            EXPECT_NEAR(inked, expected, 4) << text;
        }
        for (int y = rows * box.rowHeight; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) ASSERT_FALSE(box.Ink(x, y)) << "below the rows, y " << y;
        int full = 0;
        for (const COLORREF c : box.pixels) {
            if (c == Colour(0)) continue;
            full += c == Colour(30);
            ASSERT_EQ(GetBValue(c), 0) << std::hex << c;
            ASSERT_NEAR(GetGValue(c), GetRValue(c) * 200 / 255, 2) << std::hex << c;
        }
        EXPECT_GT(full, 100);
    }

    bool ready = false;
    std::unique_ptr<TrendPageHost> pageHost;
};

TEST_F(FactsOnScreen, ABondsTermsRowByRowWithItsDeliveriesConversionFactors) {
    ASSERT_TRUE(ready);
    const STKPTR bond = Ref(kBondMarket, "019547");
    SetTenYearBondTerms(GetMarket(bond.market)->bondInfo[bond.index]);
    GetMarket(bond.market)->bondValues[bond.index].conversionFactors[0] = 1012345;
    GetMarket(bond.market)->bondValues[bond.index].conversionFactors[3] = 998765;
    TRendForm* chart = OpenTrend(bond);
    ASSERT_TRUE(chart);
    ASSERT_TRUE(chart->Panel1->GetVisible());
    ASSERT_TRUE(ChooseTab(chart, "资", chart->PaintBox1));
    const Box box = Grab(chart, "trend_facts_bond");
    // Without a price the duration and convexity are empty; 起息日 0 and 到期天数 -1 too.
    ExpectRows(chart, box,
               {{nullptr, kValue},
                {nullptr, kValue},
                {"2015-06-01", kValue},
                {nullptr, kValue},
                {"2025-12-31", kValue},
                {"10年", kLabel},
                {"100.00", kValue},
                {"100.00", kValue},
                {"3.50", kValue},
                {"每年付息 2 次", kLabel},
                {"1.25", kValue},
                {nullptr, kValue},
                {"1.012345", kValue},
                {nullptr, kValue},
                {nullptr, kValue},
                {"0.998765", kValue}});
}

TEST_F(FactsOnScreen, AnOptionsTermsWithADashForEachFigureNotAvailable) {
    ASSERT_TRUE(ready);
    const STKPTR option = Ref(4, "SR707C6000");
    TRendForm* chart = OpenTrend(option);
    ASSERT_TRUE(chart);
    ASSERT_TRUE(ChooseTab(chart, "资", chart->PaintBox1));
    const Box box = Grab(chart, "trend_facts_option");
    // The expiry and the days to it are there (their figures follow the calendar); the calculator has no prices for
    // the four value figures and gives the ratio and the pushed figures as they are.
    std::vector<std::pair<const char*, FontSlot>> rows = {
        {"期货期权", kLabel}, {"美式", kLabel}, {"认购", kLabel}, {"6000.00", kValue},    {"", kValue},
        {"", kValue},         {"-", kValue},    {"-", kValue},    {"-", kValue},          {"-", kValue},
        {"1", kValue},        {"0.00", kValue}, {"0.00", kValue}, {"0.00000000", kValue}, {"0.00", kValue},
        {"0.00", kValue},     {"0.00", kValue}};
    ExpectRows(chart, box, rows);
}

}  // namespace
