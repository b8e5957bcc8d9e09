// The candlestick chart's picture rules: title and period texts, the price pane's headroom, the time-axis labels,
// the ex-rights mark intervals, legend titles and the amount units of the information box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/tech_exrights.h"
#include "charts/tech_render.h"
#include "core/packed_date_time.h"
#include "formula/index_record.h"

namespace {

uint32_t At(int y, int m, int d, int h = 0, int min = 0) {
    return PackedDateTime::Make(y, m, d, h, min).Value();
}

TEST(ChartTexts, PeriodNamesAndTitleByExRightsMode) {
    EXPECT_EQ(ChartPeriodText(8, 0), "日线");
    EXPECT_EQ(ChartPeriodText(3, 7), "7分");
    EXPECT_EQ(ChartPeriodText(12, 45), "45天");
    EXPECT_EQ(ChartPeriodText(14, 0), "240分");
    struct Case {
        int mode;
        std::string title;
    };
    for (const Case& c : std::vector<Case>{
             {0, "浦发银行(600000)<日线>"}, {1, "浦发银行(600000)<日线 前复权>"}, {2, "浦发银行(600000)<日线 后复权>"}})
        EXPECT_EQ(ChartTitleText("浦发银行(600000)", "日线", c.mode), c.title) << c.mode;
}

TEST(PriceHeadroom, SharesWithPixelMinimaSwappedWhenInverted) {
    struct Case {
        int height;
        bool inverted;
        double top, bottom;
    };
    // At 100 pixels the shares 0.07 and 0.14 come to 7 and 14 pixels. A pane of 20 is lower than
    // their sum of 21 and gets no headroom, while height 0 keeps the plain shares.
    for (const Case& c : std::vector<Case>{{1000, false, 0.02, 0.03},
                                           {1000, true, 0.03, 0.02},
                                           {100, false, 0.07, 0.14},
                                           {100, true, 0.14, 0.07},
                                           {20, false, 0, 0},
                                           {0, false, 0.02, 0.03}}) {
        const PaneHeadroom room = PaneHeadroomOf(c.height, c.inverted);
        EXPECT_DOUBLE_EQ(room.top, c.top) << c.height << c.inverted;
        EXPECT_DOUBLE_EQ(room.bottom, c.bottom) << c.height << c.inverted;
    }
    double lo = 90, hi = 110;
    ExpandRange(lo, hi, PaneHeadroom{0.1, 0.15});
    // The old range of 20 must fill the 0.75 left between the margins, so the new range is 20 /
    // 0.75 = 26.67, running from 86 to 112.67.
    EXPECT_DOUBLE_EQ(hi, 110 + 0.1 * 20 / 0.75);
    EXPECT_DOUBLE_EQ(lo, 90 - 0.15 * 20 / 0.75);
}

// Leaves axisCount to the caller, who must set it to the number of times before laying out labels.
BarStrip StripOf(int zoom) {
    BarStrip s;
    s.plotLeft = 0;
    s.plotRight = 1000;
    s.property = 0x40;  // axis on the right: the bars start at the plot's left
    s.zoom = zoom;
    s.fixedFirst = 0;
    return s;
}

std::vector<std::string> Texts(const std::vector<AxisLabel>& labels) {
    std::vector<std::string> texts;
    for (const AxisLabel& l : labels) texts.push_back(l.text);
    return texts;
}

// Seven pixels a byte: "202312" is 42 wide, which is where the 21 for half a label comes from
// below.
auto Width = [](const char* text) { return static_cast<int>(7 * strlen(text)); };

TEST(TimeLabels, DayPeriodsShowMonthsAndTheYearAtANewYear) {
    std::vector<uint32_t> times;
    PackedDateTime t = PackedDateTime::Make(2023, 11, 1);
    // One bar per calendar day: December starts at slot 30, January at 61 and February at 92. The
    // first bar opens November but gets no label.
    for (int i = 0; i < 120; ++i, NextDay(t)) times.push_back(t.Value());
    BarStrip strip = StripOf(14);
    strip.axisCount = static_cast<uint32_t>(times.size());
    const auto labels = LayoutTimeLabels(strip, times.data(), strip.axisCount, 293, true, 0, 939, Width);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"202312", "202401", "02"}));
    EXPECT_EQ(labels[0].x, strip.SlotCentre(30) - 21);
}

// Night sessions: 21:00-23:00 of a date, then its trading day's 00:00-02:00 and 09:00-14:00 on the next date.
std::vector<uint32_t> NightHours() {
    std::vector<uint32_t> times;
    // Day 32 stands for 1 February: 31 gives the evening of 31 January and the hours of 1
    // February, 32 those of 1 and 2 February. A round has 11 bars, so midnights fall on slots 3,
    // 14 and 25.
    for (int d : {30, 31, 32}) {
        const int m = d > 31 ? 2 : 1, day = d > 31 ? d - 31 : d;
        const int nm = d + 1 > 31 ? 2 : 1, nday = d + 1 > 31 ? d - 30 : d + 1;
        for (int h : {21, 22, 23}) times.push_back(At(2024, m, day, h));
        for (int h : {0, 1, 2, 9, 10, 11, 13, 14}) times.push_back(At(2024, nm, nday, h));
    }
    return times;
}

TEST(TimeLabels, IntradayDaysStartAfterMidnightAndKeepTheirSpacing) {
    const std::vector<uint32_t> times = NightHours();
    BarStrip wide = StripOf(20);
    wide.axisCount = static_cast<uint32_t>(times.size());
    EXPECT_EQ(Texts(LayoutTimeLabels(wide, times.data(), wide.axisCount, 85, false, 0, 939, Width)),
              (std::vector<std::string>{"0131", "0201", "02"}));
    // Narrow bars: a new day closer than 70 pixels to the last label is left out, and the next one drawn carries
    // the month again when its month differs from the last drawn label's.
    BarStrip narrow = StripOf(14);
    narrow.axisCount = wide.axisCount;
    const auto labels = LayoutTimeLabels(narrow, times.data(), narrow.axisCount, 293, false, 0, 939, Width);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"0131", "0202"}));
    EXPECT_EQ(labels[0].x, 2);  // moved right of the bars' left edge
    // A label that would reach the bar area's right edge is not drawn.
    EXPECT_EQ(Texts(LayoutTimeLabels(wide, times.data(), wide.axisCount, 85, false, 0, 170, Width)),
              (std::vector<std::string>{"0131"}));
}

WeightRecord Weight(uint32_t date) {
    WeightRecord w{};
    w.date = date;
    w.dividend = 10;
    return w;
}

TEST(ExRightsMarks, AHolidayRecordMarksTheNextBarAndMinutesTheirInterval) {
    const std::vector<uint32_t> days{At(2024, 1, 4), At(2024, 1, 5), At(2024, 1, 8), At(2024, 1, 9)};
    const WeightRecord saturday = Weight(At(2024, 1, 6));
    // 6 January is a Saturday between slots 1 and 2, so the mark goes to slot 2, Monday the 8th.
    EXPECT_EQ(ExRightsSlots(days.data(), 4, 0, 100, true, &saturday, 1), std::vector<uint32_t>{2});
    const WeightRecord first = Weight(At(2024, 1, 4));
    EXPECT_EQ(ExRightsSlots(days.data(), 4, 0, 100, true, &first, 1), std::vector<uint32_t>{0});
    EXPECT_TRUE(ExRightsSlots(days.data(), 4, 1, 100, true, &first, 1).empty());  // scrolled out of view

    const std::vector<uint32_t> minutes{At(2024, 1, 4, 10, 0), At(2024, 1, 4, 10, 5), At(2024, 1, 4, 23, 59),
                                        At(2024, 1, 5, 0, 1)};
    struct Case {
        uint32_t record;
        std::vector<uint32_t> slots;
    };
    // A bar covers the time after the previous bar up to its own: 10:01 and 10:03 belong to the
    // 10:05 bar, 10:00 exactly to its own. Midnight comes after 23:59, so it goes to the 00:01 bar
    // of the new day.
    for (const Case& c : std::vector<Case>{{At(2024, 1, 4, 10, 3), {1}},
                                           {At(2024, 1, 4, 10, 1), {1}},
                                           {At(2024, 1, 4, 10, 0), {0}},
                                           {At(2024, 1, 5, 0, 0), {3}}}) {
        const WeightRecord w = Weight(c.record);
        EXPECT_EQ(ExRightsSlots(minutes.data(), 4, 0, 100, false, &w, 1), c.slots) << c.record;
    }
}

TEST(LegendTitles, ParametersInTheTitleAndOutputsNamedAfterThem) {
    CVxIndex index;
    strcpy(index.name, "MA");
    EXPECT_EQ(IndexTitleText(&index), "MA");
    CVxIndexParam p{};
    strcpy(p.name, "N1");
    p.value = 5;
    index.AddParam(p);
    // The same p is changed and added again, so the title with both 5 and 10 needs AddParam to
    // keep a copy.
    strcpy(p.name, "N2");
    p.value = 10;
    index.AddParam(p);
    EXPECT_EQ(IndexTitleText(&index), "MA(5,10)");
    auto* plain = new CVxIndexVariable;
    strcpy(plain->name, "DIFF");
    index.AddVariable(plain);
    EXPECT_FALSE(TitleHiddenByOutputs(&index));
    auto* named = new CVxIndexVariable;
    strcpy(named->name, "MA_N2_");
    // The index holds this very object, not a copy: the change to lineKind below goes through the
    // same pointer and must be seen.
    index.AddVariable(named);
    EXPECT_TRUE(TitleHiddenByOutputs(&index));
    // N2 between the underscores is a parameter, so its value 10 replaces it. X is none, and that
    // name stays as it is.
    EXPECT_EQ(OutputLegendName(&index, "MA_N2_"), "MA10");
    EXPECT_EQ(OutputLegendName(&index, "MA_X_"), "MA_X_");
    named->lineKind = kLineKStick;  // candles never name the legend
    EXPECT_FALSE(TitleHiddenByOutputs(&index));
}

TEST(CrosshairTags, TimeTagByPeriod) {
    // Period 4 shows the clock time without the year; periods 8 and 9 show the full date with the
    // weekday.
    EXPECT_EQ(TimeTagText(At(2024, 1, 5, 14, 35), 4), "01-05 14:35");
    EXPECT_EQ(TimeTagText(At(2024, 1, 5), 8), "2024-01-05(五)");
    EXPECT_EQ(TimeTagText(At(2024, 1, 7), 9), "2024-01-07(日)");
}

TEST(InfoBoxAmount, UnitsByMagnitude) {
    struct Case {
        double amount;
        std::string text;
    };
    // The amount is divided by its unit, as in 12345 / 10000 = 1.23万. Below 10000 there is no unit
    // and the figure is padded to eight characters.
    for (const Case& c :
         std::vector<Case>{{2.5e12, "2.50万亿"}, {3.25e8, "3.25亿"}, {12345, "1.23万"}, {999.5, "  999.50"}})
        EXPECT_EQ(AmountText(c.amount), c.text) << c.amount;
    // The limit itself already takes the larger unit.
    EXPECT_EQ(AmountText(1e4), "1.00万");
}

}  // namespace
