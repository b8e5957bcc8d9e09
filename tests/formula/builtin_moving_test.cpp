// Moving statistics written as formulas: window functions during and after their warm-up, the cumulative forms,
// invalid periods and the recursive averages.
#include <cmath>
#include <string>
#include <vector>

#include "builtin_fixture.h"

using vxtest::BarSeries;
using vxtest::BuiltinTest;
using vxtest::ExpectSeries;
using vxtest::Formula;

using BuiltinMoving = BuiltinTest;

TEST_F(BuiltinMoving, WindowsUseTheBarsThatExistDuringTheWarmUp) {
    BarSeries s = BarSeries::Closes({1, 2, 3, 4, 5, 6, 7});
    struct Case {
        const char* formula;
        std::vector<double> values;
    };
    for (const Case& c :
         std::vector<Case>{{"MA(C, 5)", {1, 1.5, 2, 2.5, 3, 4, 5}},
                           {"MA(C, 0)", {1, 1.5, 2, 2.5, 3, 3.5, 4}},
                           {"MA(C, 2.9)", {1, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5}},
                           {"MA(C, -1)", {0, 0, 0, 0, 0, 0, 0}},
                           {"SUM(C, 3)", {1, 3, 6, 9, 12, 15, 18}},
                           {"SUM(1, 0)", {1, 2, 3, 4, 5, 6, 7}},
                           {"COUNT(C > 3, 3)", {0, 0, 0, 1, 2, 3, 3}},
                           {"COUNT(C > 3, 0)", {0, 0, 0, 1, 2, 3, 4}},
                           {"HHV(C, 3)", {1, 2, 3, 4, 5, 6, 7}},
                           {"HHV(8 - C, 0)", {7, 7, 7, 7, 7, 7, 7}},
                           {"LLV(C, 3)", {1, 1, 1, 2, 3, 4, 5}},
                           {"LLV(8 - C, 0)", {7, 6, 5, 4, 3, 2, 1}},
                           {"WMA(C, 3)", {1, 5.0 / 3, 14.0 / 6, 20.0 / 6, 26.0 / 6, 32.0 / 6, 38.0 / 6}},
                           {"EMA2(C, 3)", {1, 5.0 / 3, 14.0 / 6, 20.0 / 6, 26.0 / 6, 32.0 / 6, 38.0 / 6}},
                           {"WMA(C, 0)", {1, 5.0 / 3, 14.0 / 6, 30.0 / 10, 55.0 / 15, 91.0 / 21, 140.0 / 28}}})
        ExpectSeries(s.Pass(c.formula), c.values, c.formula);
}

TEST_F(BuiltinMoving, VarianceAndDeviationsOfAWindow) {
    BarSeries s = BarSeries::Closes({1, 3});
    struct Case {
        const char* formula;
        double atBar1;
    };
    for (const Case& c : std::vector<Case>{{"VAR(C, 2)", 2},
                                           {"VARP(C, 2)", 1},
                                           {"DEVSQ(C, 2)", 2},
                                           {"AVEDEV(C, 2)", 1},
                                           {"STD(C, 2)", std::sqrt(2.0)},
                                           {"STDP(C, 2)", 1},
                                           {"VAR(C, 0)", 2},
                                           {"VAR(C, 1)", 0},
                                           {"STD(C, 1)", 0},
                                           {"VAR(C, -2)", 0}})
        EXPECT_NEAR(s.Pass(c.formula)[1], c.atBar1, 1e-12) << c.formula;
    // One value has no spread.
    EXPECT_EQ(s.Pass("VAR(C, 2)")[0], 0);
    EXPECT_EQ(s.Pass("STDP(C, 2)")[0], 0);
}

TEST_F(BuiltinMoving, RecursiveAverages) {
    BarSeries s = BarSeries::Closes({2, 4, 8, 4});
    struct Case {
        const char* formula;
        std::vector<double> values;
    };
    for (const Case& c : std::vector<Case>{{"EMA(C, 1)", {2, 4, 8, 4}},
                                           {"EMA(C, 3)", {2, 3, 5.5, 4.75}},
                                           // t = 0: twice X minus the average's own value at the bar before.
                                           {"EMA(C, 0)", {2, 6, 10, -2}},
                                           {"EMA(5, 12)", {5, 5, 5, 5}},
                                           {"SMA(C, 5, 6)", {0, 0, 0, 0}},
                                           {"SMA(C, 0, 1)", {0, 0, 0, 0}},
                                           {"SMA(C, 3, 1)", {2, 8.0 / 3, 40.0 / 9, 116.0 / 27}},
                                           {"DMA(C, 1.5)", {2, 2, 2, 2}},
                                           {"DMA(C, 1)", {2, 4, 8, 4}},
                                           {"DMA(C, 0.5)", {2, 3, 5.5, 4.75}}})
        ExpectSeries(s.Pass(c.formula), c.values, c.formula);
}

TEST_F(BuiltinMoving, EmaIsWithinOnePartInATrillionOfItsWrittenForm) {
    // EMA multiplies by 2 / (N + 1) where (2X + (N - 1)Y) / (N + 1) divides, which rounds apart by a few units in
    // the last place and no more as the steps go on, whatever the series does.
    struct Case {
        const char* name;
        std::vector<double> closes;
    };
    std::vector<Case> cases{{"a day's walk", {}},
                            {"a steady rise", {}},
                            {"alternating", {}},
                            {"a gap of bars with no price", {}},
                            {"large magnitudes", {}}};
    uint32_t seed = 11;
    double price = 3500;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        price += double(int((seed >> 16) % 41) - 20);
        cases[0].closes.push_back(price);
        cases[1].closes.push_back(1000 + 3 * i);
        cases[2].closes.push_back(i % 2 ? 3600 : 3400);
        // Sixty bars without a deal store no price; the average falls towards zero and climbs back after them.
        cases[3].closes.push_back(i >= 700 && i < 760 ? 0 : price);
        // Prices near the top of what a bar stores, swinging by a tenth of it.
        cases[4].closes.push_back(2.1e9 - double((seed >> 8) % 210000000u));
    }
    for (const Case& c : cases) {
        BarSeries s = BarSeries::Closes(c.closes);
        for (int n : {2, 3, 12, 26, 60, 500}) {
            const std::vector<double> got = s.Pass("EMA(C, " + std::to_string(n) + ")");
            double want = c.closes[0];
            for (size_t i = 0; i < c.closes.size(); ++i) {
                if (i > 0) want = (2 * c.closes[i] + (n - 1) * want) / (n + 1);
                ASSERT_LE(std::fabs(got[i] - want), 1e-12 * std::fabs(want)) << c.name << ", " << n << " at bar " << i;
            }
        }
        // One day and no days are exact, as is a constant.
        const std::vector<double> one = s.Pass("EMA(C, 1)"), none = s.Pass("EMA(C, 0)"), flat = s.Pass("EMA(3.3, 7)");
        for (size_t i = 1; i < c.closes.size(); ++i) {
            ASSERT_EQ(one[i], c.closes[i]) << c.name << " at bar " << i;
            ASSERT_EQ(none[i], 2 * c.closes[i] - none[i - 1]) << c.name << " at bar " << i;
            ASSERT_EQ(flat[i], 3.3) << c.name << " at bar " << i;
        }
    }
}

TEST_F(BuiltinMoving, WindowsLongerThanTheRingAreRecomputedOverEveryBar) {
    std::vector<double> closes;
    for (int i = 0; i < 2100; ++i) closes.push_back(i % 7);
    BarSeries s = BarSeries::Closes(closes);
    const std::vector<double> ma = s.Pass("MA(C, 2000)");
    double sum = 0;
    for (int i = 0; i < 2100; ++i) {
        sum += closes[i];
        if (i >= 2000) sum -= closes[i - 2000];
        const double want = sum / (i < 2000 ? i + 1 : 2000);
        ASSERT_NEAR(ma[i], want, 1e-9) << i;
    }
}

TEST_F(BuiltinMoving, APeriodThatChangesWithinThePassIsComputedAfresh) {
    // The period is 2 up to bar 2 and 3 afterwards; the running sum must not carry the old window.
    BarSeries s = BarSeries::Closes({1, 2, 3, 4, 5, 6});
    ExpectSeries(s.Pass("SUM(C, IF(BARPOS > 3, 3, 2))"), {1, 3, 5, 9, 12, 15}, "SUM with a changing period");
    ExpectSeries(s.Pass("VAR(C, IF(BARPOS > 3, 3, 2))"), {0, 0.5, 0.5, 1, 1, 1}, "VAR with a changing period");
}
