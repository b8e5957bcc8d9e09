// Reference, pattern and trend functions written as formulas: shifts, counters and latches, crossings, signal
// shaping, the parabolic stops and the zigzag.
#include "builtin_fixture.h"
#include "testing/harness.h"
#include "win32/winuser.h"

using vxtest::BarSeries;
using vxtest::BuiltinTest;
using vxtest::ExpectSeries;
using vxtest::Formula;

using BuiltinReference = BuiltinTest;

namespace {

std::vector<double> Ones(size_t n, std::initializer_list<size_t> at) {
    std::vector<double> v(n, 0);
    for (size_t i : at) v[i] = 1;
    return v;
}

}  // namespace

TEST_F(BuiltinReference, ShiftsStopAtTheEndsOfTheSeries) {
    BarSeries s = BarSeries::Closes({10, 11, 12, 13, 14, 15, 16});
    struct Case {
        const char* formula;
        std::vector<double> values;
    };
    for (const Case& c : std::vector<Case>{{"REF(C, 1)", {10, 10, 11, 12, 13, 14, 15}},
                                           {"REF(C, 1.9)", {10, 10, 11, 12, 13, 14, 15}},
                                           {"REF(C, -1)", {0, 0, 0, 0, 0, 0, 0}},
                                           {"REF(C, 1000000000000)", {10, 10, 10, 10, 10, 10, 10}},
                                           {"REFX(C, 5)", {15, 16, 16, 16, 16, 16, 16}},
                                           {"REFX(C, 1000000000000)", {16, 16, 16, 16, 16, 16, 16}}})
        ExpectSeries(s.Pass(c.formula), c.values, c.formula);
}

TEST_F(BuiltinReference, CountersAndLatches) {
    BarSeries s = BarSeries::Closes({1, 5, 2, 2, 6, 1, 1});
    struct Case {
        const char* formula;
        std::vector<double> values;
    };
    for (const Case& c : std::vector<Case>{{"BARSLAST(C > 4)", {0, 0, 1, 2, 0, 1, 2}},
                                           // Bar 0 counts as an event, so a condition never met gives the bar's index.
                                           {"BARSLAST(C > 100)", {0, 1, 2, 3, 4, 5, 6}},
                                           // The first bar where the condition holds counts as 1.
                                           {"BARSSINCE(C > 4)", {0, 1, 2, 3, 4, 5, 6}},
                                           {"BARSSINCE(C = 2)", {0, 0, 1, 2, 3, 4, 5}},
                                           {"BARSSINCE(C > 100)", {0, 0, 0, 0, 0, 0, 0}},
                                           {"VALUEWHEN(C > 4, BARPOS)", {0, 2, 2, 2, 5, 5, 5}},
                                           {"VALUEWHEN(C > 100, C)", {0, 0, 0, 0, 0, 0, 0}}})
        ExpectSeries(s.Pass(c.formula), c.values, c.formula);
}

TEST_F(BuiltinReference, CrossPassesOverEqualBars) {
    BarSeries s = BarSeries::Closes({1, 2, 2, 3, 1, 3});
    ExpectSeries(s.Pass("CROSS(C, 2)"), {0, 0, 0, 1, 0, 1}, "CROSS(C, 2)");
    ExpectSeries(s.Pass("CROSS(2, C)"), {0, 0, 0, 0, 1, 0}, "CROSS(2, C)");

    // Equal for 600 bars, then above: the bar that would decide lies beyond the 511 the search looks back.
    std::vector<double> closes(602, 2);
    closes[0] = 1;
    closes[601] = 3;
    BarSeries flat = BarSeries::Closes(closes);
    EXPECT_EQ(flat.Pass("CROSS(C, 2)")[601], 0);
    EXPECT_EQ(flat.At("CROSS(C, 2)", 601), 0);
    closes.resize(500);
    closes.push_back(3);
    BarSeries near = BarSeries::Closes(closes);
    EXPECT_EQ(near.Pass("CROSS(C, 2)")[500], 1);
}

TEST_F(BuiltinReference, LongCrossNeedsTheWholeLengthBelow) {
    BarSeries s = BarSeries::Closes({1, 1, 1, 3, 3, 1, 1, 2, 3});
    struct Case {
        const char* formula;
        std::vector<double> values;
    };
    for (const Case& c : std::vector<Case>{{"LONGCROSS(C, 2, 0)", Ones(9, {})},
                                           {"LONGCROSS(C, 2, 3)", Ones(9, {3, 8})},
                                           {"LONGCROSS(C, 2, 2)", Ones(9, {3, 8})},
                                           // At bar 8 the bar before is equal to B: equal does not count as below.
                                           {"LONGCROSS(C, 2, 1)", Ones(9, {3})},
                                           {"LONGCROSS(C, 2, 5)", Ones(9, {})},
                                           {"LONGCROSS(C, 2, -1)", Ones(9, {})},
                                           // A length beyond the 32-bit range stops at its end, so at 511.
                                           {"LONGCROSS(C, 2, 1000000000000)", Ones(9, {})}})
        ExpectSeries(s.Pass(c.formula), c.values, c.formula);
}

TEST_F(BuiltinReference, BackSetMarksTheBarsBeforeASignal) {
    std::vector<double> closes(14, 0);
    closes[10] = 1;
    BarSeries s = BarSeries::Closes(closes);
    ExpectSeries(s.Pass("BACKSET(C, 3)"), Ones(14, {8, 9, 10}), "BACKSET(C, 3)");
    ExpectSeries(s.Pass("BACKSET(C, 2.5)"), Ones(14, {8, 9, 10}), "BACKSET(C, 2.5)");
    ExpectSeries(s.Pass("BACKSET(C, 0)"), Ones(14, {}), "BACKSET(C, 0)");
    ExpectSeries(s.Pass("BACKSET(C, -2)"), Ones(14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "BACKSET(C, -2)");
    ExpectSeries(s.Pass("BACKSET(C, 1000000000000)"), Ones(14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "BACKSET(C, 1E12)");
    ExpectSeries(s.Pass("BACKSET(C = 0, 1)"), Ones(14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}), "BACKSET(C=0)");
}

TEST_F(BuiltinReference, FilterBlanksTheBarsAfterASignal) {
    BarSeries s = BarSeries::Closes(std::vector<double>(10, 1));
    ExpectSeries(s.Pass("FILTER(C, 2)"), Ones(10, {0, 3, 6, 9}), "FILTER(C, 2)");
    ExpectSeries(s.Pass("FILTER(C, 0)"), std::vector<double>(10, 1), "FILTER(C, 0)");
    // A length below zero still moves on one bar per step and ends.
    ExpectSeries(s.Pass("FILTER(C, -3)"), std::vector<double>(10, 1), "FILTER(C, -3)");
}

TEST_F(BuiltinReference, WholeSeriesFunctionsWithoutMemoryGiveZeroAndSayItOnce) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    BarSeries s = BarSeries::Closes({1, 1, 1});
    auto backset = Formula("BACKSET(C, 2)");
    auto zig = Formula("ZIG(3, 10)");
    {
        vxtest::ScopedFault noMemory(VxFault::Allocation, 1);
        EXPECT_EQ(s.At(*backset, 0), 0);
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "内存不足，无法计算指标。  ");
    // Nothing was kept, so the next call tries again.
    EXPECT_EQ(s.At(*backset, 0), 1);
    {
        // Past bar 0 the shortage is not told again.
        vxtest::ScopedFault noMemory(VxFault::Allocation, 1);
        EXPECT_EQ(s.At(*zig, 1), 0);
    }
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(s.At(*zig, 1), 1);
}

TEST_F(BuiltinReference, ParabolicStopsStartFromTheLookBackWindow) {
    // A falling first bar: the stop is that bar's high.
    BarSeries falling({{9, 10, 11, 8}});
    EXPECT_EQ(falling.At("SAR(10, 2, 20)", 0), 11);
    // A rising start of the second form: L + (H − L) × 0.02 over the look-back window.
    BarSeries rising({{10, 9, 12, 8}, {11, 10, 13, 9}});
    EXPECT_NEAR(rising.At("SAR_VEXA(10, 2, 20)", 0), 8 + (12 - 8) * 0.02, 1e-12);
    EXPECT_EQ(rising.At("SAR(0, 2, 20)", 1), 0);
    EXPECT_EQ(rising.At("SAR_VEXA(-1, 2, 20)", 1), 0);

    // A steady rise: the stop trails below the lows and accelerates with every new high, up to the limit.
    std::vector<vxtest::BarSetup> bars;
    for (int i = 0; i < 8; ++i) bars.push_back({10.0 + i, 9.5 + i, 10.5 + i, 9.0 + i});
    BarSeries trend(bars, 100);
    const std::vector<double> sar = trend.Pass("SAR(2, 10, 20)");
    EXPECT_EQ(sar[0], 9);                                    // lowest low of the window, bar 0 alone
    EXPECT_NEAR(sar[1], 9 + (10.5 - 9) * 0.1, 1e-12);        // towards bar 0's high by the step
    EXPECT_NEAR(sar[2], 9.15 + (11.5 - 9.15) * 0.2, 1e-12);  // a new high raised the factor to the limit
    for (size_t i = 3; i < sar.size(); ++i) EXPECT_LT(sar[i], trend.Bars()[i].low / 100.0) << i;
}

TEST_F(BuiltinReference, ZigzagPivotsAndInterpolation) {
    BarSeries s = BarSeries::Closes({10, 11, 12, 13, 9, 8, 12});
    ExpectSeries(s.Pass("ZIG(3, 10)"), {10, 11, 12, 13, 10.5, 8, 12}, "ZIG(3, 10)");
    ExpectSeries(s.Pass("ZIG(9, 10)"), {10, 11, 12, 13, 10.5, 8, 12}, "ZIG(9, 10)");
    ExpectSeries(s.Pass("ZIG(-1, 10)"), {10, 11, 12, 13, 10.5, 8, 12}, "ZIG(-1, 10)");
    BarSeries two({{10, 9, 12, 8}, {11, 10, 13, 9}});
    ExpectSeries(two.Pass("ZIG(1, 10)"), {12, 13}, "ZIG(1, 10)");
    ExpectSeries(two.Pass("ZIG(4, 10)"), {10, 11}, "ZIG(4, 10)");
    // Prices come back over the price scale.
    BarSeries scaled = BarSeries::Closes({10, 11, 12, 13, 9, 8, 12}, 100);
    EXPECT_NEAR(scaled.Pass("ZIG(3, 10)")[4], 10.5, 1e-12);
    // A last bar that does not reverse extends the leg to it.
    BarSeries rise = BarSeries::Closes({10, 11, 10.5, 12}, 10);
    ExpectSeries(rise.Pass("ZIG(3, 10)"), {10, 10 + 2.0 / 3, 10 + 4.0 / 3, 12}, "ZIG on a rise");
}
