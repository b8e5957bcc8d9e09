/*
 * Checks the value axis beside an indicator pane, from the number helpers up to the painted
 * pixels. The helpers find how many digits a value needs and a round step for a span; the layout
 * turns a pane and a value range into marks with text, height and colour slot; the drawing paints
 * dotted lines and labels. Most tests look at the marks alone and need no bitmap. The last one
 * paints into a bitmap in memory and reads the pixels back, after filling the global colour table
 * with known colours.
 */
#include "formula/index_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "formula/formula_compiler.h"
#include "formula/index_record.h"
#include "win32/wingdi.h"

namespace {

// Keeps the order of the marks, so the expected lists below also fix the order in which the layout
// walks the range.
std::vector<std::string> Texts(const std::vector<ScaleMark>& marks) {
    std::vector<std::string> out;
    for (const ScaleMark& m : marks) out.push_back(m.text);
    return out;
}

// The top 17 pixels are not part of the plot. A value v in a range lo to hi lies at 317 - 300 * (v
// - lo) / (hi - lo), so 20 in 0 to 100 is at 257.
const RECT kPane{0, 0, 150, 317};  // plot height 300, y of the range's bottom 317

}  // namespace

// A positive result is the number of decimals needed, a negative one the number of trailing zeros:
// 1.25 gives 2 and 12000 gives -3. Results stay within -8 and 5, so 1e9 gives -8 despite its nine
// zeros. Values such as 0.29 and 2.675 have no exact binary form and must still give the digits
// one would write.
TEST(IndexScale, DecimalDigitsOfValues) {
    struct Case {
        double value;
        int digits;
    };
    for (auto c : std::vector<Case>{{0.5, 1},
                                    {1.25, 2},
                                    {3.14159265, 5},
                                    {7, 0},
                                    {120, -1},
                                    {12000, -3},
                                    {50000, -4},
                                    {200000000, -8},
                                    {0, 0},
                                    {5e-8, 0},
                                    {1e9, -8},
                                    {-0.25, 2},
                                    {-3000, -3},
                                    {0.29, 2},
                                    {0.1, 1},
                                    {2.675, 3}})
        EXPECT_EQ(GetDecimalDigits(c.value), c.digits) << c.value;
    // Neither value has digits to count, so the test asks only that the call ends with a result
    // inside the normal limits.
    for (double odd : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        const int d = GetDecimalDigits(odd);
        EXPECT_TRUE(d >= -8 && d <= 5) << odd;
    }
}

// A seventh of 120 is about 17.1 and becomes 20; a seventh of 2 is about 0.29 and becomes 0.3. The
// decimals are those needed to print the step, so 0.005 gives 3.
TEST(IndexScale, ScaleStepIsARoundSeventhOfTheSpan) {
    struct Case {
        double span, step;
        int decimals;
    };
    for (auto c : std::vector<Case>{{3.7, 0.5, 1},
                                    {0.037, 0.005, 3},
                                    {120, 20, 0},
                                    {8, 1, 0},
                                    {1, 0.2, 1},
                                    {2, 0.3, 1},
                                    {0.002, 0.0003, 4},
                                    {0.0001, 0.00002, 5}}) {
        double step = 0;
        int decimals = -1;
        CalcScaleStep(c.span, &step, &decimals);
        // The tolerance is relative to the step because the cases run from 0.00002 to 20.
        EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.span;
        EXPECT_EQ(decimals, c.decimals) << c.span;
    }
    // A span that is no positive number still ends with a usable step.
    for (double bad : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        // Starts at 0, so a call that left the step alone would fail the check below.
        double step = 0;
        int decimals = -1;
        CalcScaleStep(bad, &step, &decimals);
        EXPECT_TRUE(step > 0 && std::isfinite(step)) << bad;
    }
}

TEST(IndexScale, ReferenceLinesAreTheOnlyLabels) {
    CVxIndex index;
    index.AddRefLine(20, 0);
    index.AddRefLine(50, 0);
    index.AddRefLine(80, 0);
    // Reference lines are listed whatever the range is. In the range 30 to 40 all three lie
    // outside and still get their marks.
    for (auto [lo, hi] : std::vector<std::pair<double, double>>{{0, 100}, {-1000, 3000}, {30, 40}}) {
        auto marks = LayoutIndexScale(&index, kPane, lo, hi, 0, 0, 0, 1);
        EXPECT_EQ(Texts(marks), (std::vector<std::string>{"20", "50", "80"})) << lo;
        for (const ScaleMark& m : marks) EXPECT_EQ(m.colourSlot, 28);
    }
    auto marks = LayoutIndexScale(&index, kPane, 0, 100, 0, 0, 0, 1);
    EXPECT_EQ(marks[0].y, 317 - 60);
    EXPECT_EQ(marks[2].y, 317 - 240);

    // The decimals come from the way each number is typed in the formula, so 0.50 keeps its two
    // while 1 has none.
    CVxIndex decimals;
    ASSERT_TRUE(CompileFormulaText(&decimals, "REFLINE:0.50,1;A:CLOSE;", true)) << decimals.errorText;
    EXPECT_EQ(Texts(LayoutIndexScale(&decimals, kPane, 0, 2, 0, 0, 0, 1)), (std::vector<std::string>{"0.50", "1"}));
}

TEST(IndexScale, LargeRoundNumbersUseTenThousandsAndHundredMillions) {
    CVxIndex volume;
    // The label at 0 lies on the bottom edge the loop walks to and is skipped; the top one is kept.
    EXPECT_EQ(Texts(LayoutIndexScale(&volume, kPane, 0, 1000000, 0, 0, 0, 1)),
              (std::vector<std::string>{"100万", "80万", "60万", "40万", "20万"}));
    // A seventh of 300 million is about 43 million and becomes a step of 50 million. The second
    // label, 250 million, is no whole number of hundred millions (亿), so it is written in ten
    // thousands (万).
    auto big = Texts(LayoutIndexScale(&volume, kPane, 0, 300000000, 0, 0, 0, 1));
    ASSERT_GE(big.size(), 2u);
    EXPECT_EQ(big[0], "3亿");
    EXPECT_EQ(big[1], "25000万");
    // 12000 is no whole number of ten thousands and is printed plainly.
    EXPECT_EQ(Texts(LayoutIndexScale(&volume, kPane, 0, 12000, 0, 0, 0, 1))[0], "12000");
    // The display factor turns the range into the printed units first.
    EXPECT_EQ(Texts(LayoutIndexScale(&volume, kPane, 0, 10000, 0, 0, 0, 100))[0], "100万");
}

TEST(IndexScale, RangesAcrossZeroLabelZeroAndStepOutFromIt) {
    CVxIndex index;
    // A seventh of 10 is about 1.4 and becomes 2. The marks begin at zero, go up to 6 and then
    // down from zero to -2.
    auto marks = LayoutIndexScale(&index, kPane, -3, 7, 0, 0, 0, 1);
    EXPECT_EQ(Texts(marks), (std::vector<std::string>{"0", "2", "4", "6", "-2"}));
    // Zero gets the same colour slot as reference lines, the other marks a different one.
    EXPECT_EQ(marks[0].colourSlot, 28);
    EXPECT_EQ(marks[1].colourSlot, 11);
    // Zero is 3 above the bottom of a span of 10, which is 90 of the 300 pixels.
    EXPECT_EQ(marks[0].y, 317 - 90);
    // In a shorter pane a step of 2 covers fewer than 40 pixels and doubles.
    EXPECT_EQ(Texts(LayoutIndexScale(&index, RECT{0, 0, 150, 117}, -3, 7, 0, 0, 0, 1)),
              (std::vector<std::string>{"0", "4"}));
    // A negative range walks up from its bottom.
    EXPECT_EQ(Texts(LayoutIndexScale(&index, kPane, -10, -2, 0, 0, 0, 1)),
              (std::vector<std::string>{"-10", "-8", "-6", "-4"}));
}

TEST(IndexScale, PercentLabelsAroundTheBase) {
    CVxIndex index;
    index.AddRefLine(100, 0);  // not labelled in percent mode
    // The base is 100, so a percent equals one unit and covers 20 pixels. The span of 15 gives a
    // step of 2 percent, or 40 pixels.
    auto marks = LayoutIndexScale(&index, kPane, 95, 110, 100, 1, 0, 1);
    EXPECT_EQ(Texts(marks), (std::vector<std::string>{"0%", "2%", "4%", "6%", "8%", "-2%"}));
    // The base is 5 above the bottom of a span of 15, a third of the 300 pixels.
    EXPECT_EQ(marks[0].y, 317 - 100);
    // Without a base above 0 there is nothing to be a percentage of.
    for (double base : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(LayoutIndexScale(&index, kPane, 95, 110, base, 1, 0, 1).empty()) << base;
}

TEST(IndexScale, NoAxisWithoutRoomOrRange) {
    CVxIndex index;
    // A height of 17 is used up by the strip above the plot, leaving no pixels for values.
    EXPECT_TRUE(LayoutIndexScale(&index, RECT{0, 0, 100, 17}, 0, 10, 0, 0, 0, 1).empty());
    // An empty range has no scale: placing a value would divide by a span of 0.
    EXPECT_TRUE(LayoutIndexScale(&index, kPane, 5, 5, 0, 0, 0, 1).empty());
    EXPECT_TRUE(LayoutIndexScale(&index, kPane, 0, std::numeric_limits<double>::infinity(), 0, 0, 0, 1).empty());
    EXPECT_TRUE(LayoutIndexScale(&index, kPane, std::nan(""), 10, 0, 0, 0, 1).empty());
    // A range far narrower than a double's steps still ends.
    EXPECT_LE(LayoutIndexScale(&index, kPane, 1e15, 1e15 + 0.5, 0, 0, 0, 1).size(), 4096u);
}

TEST(IndexScale, DrawsDottedLinesAndOneLabelPerReferenceLine) {
    // With every slot black first, only the slots set below can leave coloured pixels, and the
    // search for label ink can treat anything not black as text.
    for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = 0;
    ColorScheme.colors[12] = RGB(255, 255, 255);
    ColorScheme.colors[28] = RGB(0, 200, 0);
    ColorScheme.fonts[5] = FontSetting{0, "宋体", 12};
    CVxIndex index;
    ASSERT_TRUE(CompileFormulaText(&index, "REFLINE:20,50,80;K:SMA(CLOSE,3,1);", true)) << index.errorText;
    EDibBitmap dib;
    dib.Create(nullptr, 200, 317);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = dib.Select(dc);
    // An unlikely colour, so the check after drawing shows that the caller's text colour is still
    // in place.
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    // The strip for the labels begins right where the pane ends.
    const RECT axis{150, 0, 200, 317};
    DrawIndexScale(&index, &dib, kPane, axis, 0, 100, 0, 0, 1, 0, 1);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));

    auto at = [&](int x, int y) {
        BYTE r, g, b;
        dib.GetPixel(x, y, &r, &g, &b);
        return RGB(r, g, b);
    };
    // These are the heights of 20, 50 and 80, so they run from the lowest line on the screen to
    // the highest.
    const int ys[] = {317 - 60, 317 - 150, 317 - 240};
    for (int y : ys) {
        // The dots fall on odd columns: 1 and 149 are lit and 2 is dark. Column 151 is odd as
        // well, so a line running on into the axis strip would show there.
        EXPECT_EQ(at(1, y), RGB(0, 200, 0)) << y;
        EXPECT_EQ(at(2, y), RGB(0, 0, 0)) << y;
        EXPECT_EQ(at(149, y), RGB(0, 200, 0)) << y;
        EXPECT_EQ(at(151, y), RGB(0, 0, 0)) << "the line stays in the pane";
    }
    // Text rows in the axis strip form exactly three bands, one around each line, right-aligned.
    std::vector<std::pair<int, int>> bands;
    int rightmost = 0, leftmost = 200;
    for (int y = 0; y < 317; ++y) {
        bool ink = false;
        for (int x = 150; x < 200; ++x)
            if (at(x, y) != RGB(0, 0, 0)) {
                ink = true;
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
        if (!ink) continue;
        // A blank row since the last ink starts a new band; otherwise the band grows by this row.
        if (bands.empty() || bands.back().second != y - 1)
            bands.push_back({y, y});
        else
            bands.back().second = y;
    }
    ASSERT_EQ(bands.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Bands are found from the top down while ys runs from the bottom up, so band 0 belongs to
        // ys[2], the line of 80.
        EXPECT_LE(bands[i].first, ys[2 - i] + 1) << i;
        EXPECT_GE(bands[i].second, ys[2 - i] - 1) << i;
    }
    // The ink ends a few pixels before the strip's right edge at 200, and the left limit below
    // shows that the short labels do not start at the left edge.
    EXPECT_LE(rightmost, 196);
    EXPECT_GT(rightmost, 186);
    EXPECT_GT(leftmost, 160);
    // The bitmap has to leave the device context before the context is deleted.
    dib.Deselect(old);
    DeleteDC(dc);
}
