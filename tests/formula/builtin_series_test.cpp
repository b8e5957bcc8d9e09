// Stateless built-in functions written as formulas: prices, bar position, date and time, arithmetic, mathematics,
// logic and colour.
#include <cmath>

#include "builtin_fixture.h"
#include "formula/builtin_table.h"
#include "testing/harness.h"

using vxtest::BarSeries;
using vxtest::BuiltinTest;
using vxtest::Formula;

namespace {

// Evaluates a formula at bar 0 of a throwaway series with a single close of 1, for formulas whose
// result does not depend on bar data. Formulas that read prices or earlier bars need a series of
// their own.
double Value(const std::string& formula) {
    BarSeries one = BarSeries::Closes({1});
    return one.At(formula, 0);
}

}  // namespace

using BuiltinSeries = BuiltinTest;

// Scale 100 means the bar holds a price such as 12.34 as the integer 1234, and a price function
// divides it back. The long and short name of each price must agree.
TEST_F(BuiltinSeries, PricesAreTheBarsIntegersOverThePriceScale) {
    // A bar setup lists close, open, high and low in that order, so 12.34 is the close and 12.00
    // the open.
    BarSeries s({{12.34, 12.00, 12.50, 11.90}}, 100);
    // Volume is set directly on the stored bar and is read back as it is: 1234567 stays 1234567,
    // without the division by the price scale.
    s.Bars()[0].volume = 1234567;
    // Written as the stored integer, so 1233 reads back as 12.33. It differs from the close by one
    // unit, so SETTLE returning the close would fail.
    s.Bars()[0].settlement = 1233;
    for (auto [formula, value] : std::vector<std::pair<std::string, double>>{{"C", 12.34},
                                                                             {"CLOSE", 12.34},
                                                                             {"O", 12.00},
                                                                             {"OPEN", 12.00},
                                                                             {"H", 12.50},
                                                                             {"HIGH", 12.50},
                                                                             {"L", 11.90},
                                                                             {"LOW", 11.90},
                                                                             {"SETTLE", 12.33},
                                                                             {"V", 1234567},
                                                                             {"VOL", 1234567}})
        EXPECT_DOUBLE_EQ(s.At(formula, 0), value) << formula;
}

TEST_F(BuiltinSeries, PositionOfTheCurrentBar) {
    BarSeries s = BarSeries::Closes({1, 2, 3, 4});
    // Positions count from 1, although the index passed to At counts from 0.
    EXPECT_EQ(s.Pass("BARPOS"), (std::vector<double>{1, 2, 3, 4}));
    // 1 marks the first bar, 2 the last and 0 those between.
    EXPECT_EQ(s.Pass("BARSTATUS"), (std::vector<double>{1, 0, 0, 2}));
    EXPECT_EQ(s.Pass("ISLASTBAR"), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(s.Pass("ISLASTPERIOD"), (std::vector<double>{0, 0, 0, 1}));
    // The count covers the whole series even at bar 0, not just the bars up to the current one.
    EXPECT_EQ(s.Pass("DATACOUNT"), (std::vector<double>{4, 4, 4, 4}));
    EXPECT_EQ(s.Pass("BARSCOUNT(C)"), (std::vector<double>{4, 4, 4, 4}));
    BarSeries one = BarSeries::Closes({1});
    // A lone bar is both first and last, and the first-bar status wins.
    EXPECT_EQ(one.At("BARSTATUS", 0), 1);
}

// DATE is (year - 1900) * 10000 + month * 100 + day, so 2006 gives 106 and the whole is 1060102.
// TIME is packed as HHMMSS, while TIME0 counts seconds since midnight: 13 * 3600 + 60 = 46860. 2
// January 2006 was a Monday, which is weekday 1.
TEST_F(BuiltinSeries, DateAndTimeOfTheBar) {
    BarSeries s = BarSeries::Closes({1});
    s.Bars()[0].time = PackedDateTime::Make(2006, 1, 2, 13, 1).Value();
    for (auto [formula, value] : std::vector<std::pair<std::string, double>>{{"DATE", 1060102},
                                                                             {"TIME", 130100},
                                                                             {"TIME0", 46860},
                                                                             {"YEAR", 2006},
                                                                             {"MONTH", 1},
                                                                             {"DAY", 2},
                                                                             {"HOUR", 13},
                                                                             {"MINUTE", 1},
                                                                             {"WEEKDAY", 1}})
        EXPECT_EQ(s.At(formula, 0), value) << formula;
    // A year before 2000 gives one digit fewer: 1999 - 1900 = 99, hence 991231.
    s.Bars()[0].time = PackedDateTime::Make(1999, 12, 31, 9, 0).Value();
    EXPECT_EQ(s.At("DATE", 0), 991231);
}

TEST_F(BuiltinSeries, LocalClockAtTheMomentOfComputation) {
    // The clock object has to live until both formulas have been evaluated, since they read the
    // time when they run. 09:05:07 loses its leading zero and becomes 90507.
    vxtest::TestClock clock(2026, 3, 9, 9, 5, 7);
    EXPECT_EQ(Value("CURRENTTIME"), 90507);
    EXPECT_EQ(Value("CURRENTDATE"), 1260309);
}

TEST_F(BuiltinSeries, TimeConversionsBothWays) {
    // The huge argument is held at 2147483647 seconds, which is 596523 hours, 14 minutes and 7
    // seconds, packed as 5965231407. That result no longer fits in 32 bits. A fraction of a second
    // is dropped, so 46860.9 converts like 46860.
    for (auto [formula, value] : std::vector<std::pair<std::string, double>>{
             {"T0TOTIME(46860)", 130100},
             {"TIMETOT0(130100)", 46860},
             {"T0TOTIME(46860.9)", 130100},
             {"T0TOTIME(59)", 59},
             {"TIMETOT0(235959)", 86399},
             // Out-of-range values saturate instead of wrapping through an undefined conversion.
             {"T0TOTIME(100000000000000000000)", 5965231407}})
        EXPECT_EQ(Value(formula), value) << formula;
}

TEST_F(BuiltinSeries, ArithmeticAndMathematics) {
    struct Case {
        const char* formula;
        double value;
    };
    // INTPART cuts towards zero while FLOOR goes down, which only negative values tell apart. MOD
    // takes the sign of its first argument. A zero divisor, a negative root and a logarithm of
    // zero or less give 0 rather than NaN or infinity. The tolerance is needed because results
    // such as the fraction of -2.8 are not exact in binary.
    for (const Case& c : std::vector<Case>{{"INTPART(-2.8)", -2},
                                           {"FRACPART(-2.8)", -0.8},
                                           {"CEILING(-2.8)", -2},
                                           {"FLOOR(-2.8)", -3},
                                           {"INTPART(2.8)", 2},
                                           {"FRACPART(2.8)", 0.8},
                                           {"ABS(-17)", 17},
                                           {"REVERSE(3)", -3},
                                           {"SGN(-0.1)", -1},
                                           {"SGN(0)", 0},
                                           {"SGN(4)", 1},
                                           {"MAX(1, 5, 3)", 5},
                                           {"MIN(4, -2, 7, 0)", -2},
                                           {"MOD(13, 10)", 3},
                                           {"MOD(-13, 10)", -3},
                                           {"MOD(7, 0)", 0},
                                           {"POW(0, -1)", 0},
                                           {"POW(2, 10)", 1024},
                                           {"SQRT(-4)", 0},
                                           {"SQRT(16)", 4},
                                           {"LN(0)", 0},
                                           {"LOG(-1)", 0},
                                           {"LOG(1000)", 3},
                                           {"LN(EXP(2))", 2},
                                           {"SIN(0)", 0},
                                           {"COS(0)", 1},
                                           {"ATAN(1) * 4", M_PI},
                                           {"ASIN(1) * 2", M_PI},
                                           {"ACOS(1)", 0},
                                           {"TAN(0)", 0}})
        EXPECT_NEAR(Value(c.formula), c.value, 1e-12) << c.formula;
    // Inverse functions take any argument, as the language passes it on.
    EXPECT_TRUE(std::isnan(Value("ASIN(2)")));
}

TEST_F(BuiltinSeries, LogicAndRanges) {
    struct Case {
        const char* formula;
        double value;
    };
    // RANGE includes both bounds, as 5 within 5 to 5 shows, but needs the lower one first. BETWEEN
    // accepts its bounds in either order.
    for (const Case& c : std::vector<Case>{{"NOT(0)", 1},
                                           {"NOT(3)", 0},
                                           {"RANGE(5, 5, 5)", 1},
                                           {"RANGE(5, 6, 9)", 0},
                                           {"RANGE(5, 1, 4)", 0},
                                           {"BETWEEN(5, 9, 1)", 1},
                                           {"BETWEEN(5, 1, 9)", 1},
                                           {"BETWEEN(10, 1, 9)", 0},
                                           {"IF(0, 1, 2)", 2},
                                           {"IFELSE(3, 1, 2)", 1}})
        EXPECT_EQ(Value(c.formula), c.value) << c.formula;
    // Closes against opens are 10 over 9, 9 under 10 and 10 equal to 10, so exactly one of the
    // three functions holds on each bar.
    BarSeries s({{10, 9, 11, 8}, {9, 10, 11, 8}, {10, 10, 11, 8}});
    EXPECT_EQ(s.Pass("ISUP"), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(s.Pass("ISDOWN"), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(s.Pass("ISEQUAL"), (std::vector<double>{0, 0, 1}));
}

namespace {
// Kept at namespace scope because CountedOne has a fixed signature with no room for a counter of
// the test's own.
int evaluated = 0;
double CountedOne(IndexEvalContext*, CVxIndexFunctionParam*) {
    // The comma operator raises the counter first and then returns 1, whatever the bar holds.
    return ++evaluated, 1;
}
}  // namespace

TEST_F(BuiltinSeries, OnlyTheChosenOrNeededArgumentsAreEvaluated) {
    // VOL stands for an argument that counts its evaluations.
    struct Case {
        const char* formula;
        int calls;
    };
    // RANGE(1, 2, VOL) already fails at its lower bound, so the upper one is skipped. BETWEEN must
    // read both bounds, since either may be the lower. MOD looks at the divisor first and leaves
    // VOL alone when it is 0.
    for (const Case& c : std::vector<Case>{{"IF(0, VOL, 2)", 0},
                                           {"IF(1, VOL, 2)", 1},
                                           {"IF(1, 2, VOL)", 0},
                                           {"MOD(VOL, 0)", 0},
                                           {"RANGE(1, 2, VOL)", 0},
                                           {"RANGE(2, 1, VOL)", 1},
                                           {"BETWEEN(1, 2, VOL)", 1}}) {
        auto e = Formula(c.formula);
        // Only the direct arguments of the outermost function are visited, so a VOL nested deeper
        // would keep its own function. Constants may carry no function, hence the null check
        // before the name is compared.
        for (auto* arg = e->functions->arguments; arg; arg = arg->next)
            if (arg->functions && std::strcmp(arg->functions->name, "VOL") == 0) arg->functions->proc = CountedOne;
        // The counter outlives each case, so it must return to zero before the evaluation below.
        evaluated = 0;
        BarSeries one = BarSeries::Closes({1});
        // Passes the altered expression itself, since evaluating the text again would not use the
        // replaced function. The value is ignored; just the number of calls matters.
        one.At(*e, 0);
        EXPECT_EQ(evaluated, c.calls) << c.formula;
    }
}

// Red is the lowest byte, green the next and blue the third, so full blue is 255 * 65536 =
// 16711680. Parts are rounded, 254.6 to 255, then cut to their low eight bits, so 256 becomes 0.
// The results fit adding one half and truncating: -1 becomes -0.5 and then 0. The enormous value
// stops at 2147483647, whose low byte is 255.
TEST_F(BuiltinSeries, ColoursWrapEachPartToEightBits) {
    for (auto [formula, value] :
         std::vector<std::pair<std::string, double>>{{"COLORRGB(255, 0, 0)", 255},
                                                     {"COLORRGB(0, 0, 255)", 16711680},
                                                     {"COLORRGB(256, 0, 0)", 0},
                                                     {"COLORRGB(0, 254.6, 0)", 255 * 256},
                                                     {"COLORRGB(-1, 0, 0)", 0},
                                                     {"COLORRGB(1000000000000000000000000000000, 0, 0)", 255}})
        EXPECT_EQ(Value(formula), value) << formula;
}
