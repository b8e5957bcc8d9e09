// The working state of the stateful built-in functions only saves work: one pass over the bars gives at every bar
// what a fresh computation at that bar gives, and a finished pass gives every block back.
#include <algorithm>
#include <cmath>

#include "builtin_fixture.h"
#include "formula/buffer_pool.h"

using vxtest::BarSeries;
using vxtest::BuiltinTest;
using vxtest::Formula;

using BuiltinIncremental = BuiltinTest;

namespace {

// A wandering price series with rises, falls, equal closes and flat stretches, longer than the crossing rings.
BarSeries Wandering(int count) {
    std::vector<vxtest::BarSetup> bars;
    uint32_t seed = 12345;
    double price = 100;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int move = static_cast<int>((seed >> 16) % 7) - 3;
        const double open = price;
        price = std::max(1.0, price + (i % 50 < 5 ? 0 : move * 0.25));
        const double high = std::max(open, price) + ((seed >> 8) % 3) * 0.25;
        const double low = std::min(open, price) - ((seed >> 4) % 3) * 0.25;
        bars.push_back({price, open, high, low});
    }
    return BarSeries(bars, 100);
}

const std::vector<std::string> kStateful = {"MA(C, 5)",
                                            "MA(C, 0)",
                                            "SUM(C, 7)",
                                            "SUM(C, 0)",
                                            "COUNT(C > O, 4)",
                                            "COUNT(C > O, 0)",
                                            "HHV(H, 6)",
                                            "HHV(H, 0)",
                                            "LLV(L, 6)",
                                            "LLV(L, 0)",
                                            "WMA(C, 5)",
                                            "EMA2(C, 0)",
                                            "VAR(C, 5)",
                                            "VARP(C, 5)",
                                            "STD(C, 5)",
                                            "STDP(C, 0)",
                                            "DEVSQ(C, 4)",
                                            "AVEDEV(C, 4)",
                                            "VAR(C, 0)",
                                            "EMA(C, 12)",
                                            "SMA(C, 5, 2)",
                                            "DMA(C, 0.3)",
                                            "BARSLAST(C > O)",
                                            "BARSSINCE(C > REF(C, 1) + 0.5)",
                                            "VALUEWHEN(C > O, H)",
                                            "CROSS(MA(C, 3), MA(C, 8))",
                                            "CROSS(C, REF(C, 1))",
                                            "LONGCROSS(C, MA(C, 5), 3)",
                                            "LONGCROSS(C, REF(C, 1), 1)",
                                            "BACKSET(C > H - 0.3, 3)",
                                            "FILTER(C > O, 3)",
                                            "ZIG(3, 5)",
                                            "ZIG(4, 2)",
                                            "MA(EMA(C, 5), 4)",
                                            "HHV(MA(C, 3), 5)",
                                            "EMA(C - MA(C, 5), 3)",
                                            "SUM(COUNT(C > O, 3), 4)"};

double Tolerance(double value) {
    // Running sums drift by rounding over a pass; relative to the window's magnitude it stays far below this.
    return 1e-9 * std::max(1.0, std::fabs(value));
}

}  // namespace

TEST_F(BuiltinIncremental, OnePassEqualsAFreshComputationAtEveryBar) {
    BarSeries s = Wandering(700);
    for (const std::string& formula : kStateful) {
        auto e = Formula(formula);
        const std::vector<double> pass = s.Pass(*e);
        const std::vector<double> fresh = s.Separately(*e);
        for (size_t bar = 0; bar < pass.size(); ++bar)
            ASSERT_NEAR(pass[bar], fresh[bar], Tolerance(fresh[bar])) << formula << " at bar " << bar;
    }
}

// The windows step from bar to bar in constant time: extremes and counts as the fresh fold finds them, bit for bit
// (equal highs included), and the running sums within their rounding, up to windows as long as the rings, over a
// pass several times longer so the queues and rings wrap.
TEST_F(BuiltinIncremental, WindowsSteppedBarByBarAgreeWithTheWholeWindow) {
    BarSeries s = Wandering(3 * 8192 + 100);
    struct Case {
        std::string formula;
        double relative;  // 0: bit for bit
    };
    for (const Case& c : std::vector<Case>{{"HHV(H, 7)", 0},
                                           {"LLV(L, 7)", 0},
                                           {"HHV(H, 1024)", 0},
                                           {"LLV(L, 1024)", 0},
                                           {"HHV(INTPART(C / 4), 50)", 0},
                                           {"COUNT(C > O, 1024)", 0},
                                           {"WMA(C, 20)", 1e-12},
                                           {"WMA(C, 1024)", 1e-12},
                                           {"VAR(C, 20)", 1e-12},
                                           {"DEVSQ(C, 500)", 1e-12},
                                           {"VARP(C, 8192)", 1e-12},
                                           // Beyond the rings.
                                           {"HHV(H, 1500)", 0},
                                           {"LLV(L, 3000)", 0},
                                           {"COUNT(C > O, 3000)", 0},
                                           {"MA(C, 1500)", 1e-12},
                                           {"WMA(C, 2000)", 1e-12},
                                           {"VAR(C, 9000)", 1e-12},
                                           {"STD(C, 0)", 1e-12},
                                           // The deviations summed from the ordered values against a walk.
                                           {"AVEDEV(C, 4096)", 1e-12},
                                           {"AVEDEV(C, 8192)", 1e-12},
                                           {"AVEDEV(C, 9000)", 1e-12},
                                           {"AVEDEV(C, 0)", 1e-12}}) {
        auto e = Formula(c.formula);
        const std::vector<double> pass = s.Pass(*e);
        // A fresh computation at every bar costs the window each time: the bars after each ring's wrap are checked.
        for (size_t bar : {size_t(0), size_t(1023), size_t(1024), size_t(2049), size_t(8191), size_t(8192),
                           size_t(16385), pass.size() - 2}) {
            const double fresh = s.At(*e, static_cast<uint32_t>(bar));
            if (c.relative == 0)
                ASSERT_EQ(pass[bar], fresh) << c.formula << " at bar " << bar;
            else
                ASSERT_NEAR(pass[bar], fresh, c.relative * std::max(1e-300, std::fabs(fresh)))
                    << c.formula << " at bar " << bar;
        }
    }
}

// A falling run (for HHV) or a rising one (for LLV) longer than the ring keeps every bar a candidate and outgrows
// the queue: that bar is folded whole and the next starts afresh, with the fold's values.
TEST_F(BuiltinIncremental, AnExtremesQueueOutgrowingTheRingStartsAfresh) {
    BarSeries s = Wandering(2600);
    for (const std::string formula : {"HHV(0 - BARPOS, 1100)", "LLV(BARPOS, 1100)"}) {
        auto e = Formula(formula);
        const std::vector<double> pass = s.Pass(*e);
        for (uint32_t bar = 1000; bar < pass.size(); bar += bar < 1100 ? 1 : 97)
            ASSERT_EQ(pass[bar], s.At(*e, bar)) << formula << " at bar " << bar;
        EXPECT_EQ(pass.back(), formula[0] == 'H' ? -1501.0 : 1501.0) << formula;  // BARPOS counts from 1
    }
}

// A NaN in a long AVEDEV window stays out of the ordered values: the window is NaN while the running sum holds it,
// as VAR's is, and once it has left and the sums are taken afresh the values are the walked ones again.
TEST_F(BuiltinIncremental, ANaNPassesThroughALongDeviationWindow) {
    BarSeries s = Wandering(3 * 4096 + 200);
    auto e = Formula("AVEDEV(IF(BARPOS = 5001, ACOS(2), C), 4096)");
    const std::vector<double> pass = s.Pass(*e);
    EXPECT_TRUE(std::isnan(pass[5000]));
    EXPECT_TRUE(std::isnan(pass[9000]));
    for (uint32_t bar : {4999u, 12288u, 12300u, static_cast<uint32_t>(pass.size() - 1)}) {
        const double fresh = s.At(*e, bar);
        ASSERT_NEAR(pass[bar], fresh, 1e-12 * std::fabs(fresh)) << "at bar " << bar;
    }
}

// A crossing step reads only its current bar and the bar that decides: through equal stretches shorter and longer
// than the 511 bars a search looks back, and lengths up to the rings', a pass gives the search's value at every bar.
TEST_F(BuiltinIncremental, CrossingsSteppedBarByBarAgreeWithTheirSearch) {
    std::vector<double> closes;
    uint32_t seed = 99;
    auto wander = [&](int count) {
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            closes.push_back(std::max(1.0, (closes.empty() ? 100 : closes.back()) + (int((seed >> 16) % 5) - 2)));
        }
    };
    auto hold = [&](int count) { closes.insert(closes.end(), count, closes.back()); };
    wander(100);
    closes.push_back(closes.back() - 1);  // a fall, then 299 equal bars and a rise: a crossing of length 300
    hold(299);
    closes.push_back(closes.back() + 2);
    wander(200);
    closes.push_back(closes.back() - 1);  // a fall as far back as the search looks
    hold(510);
    closes.push_back(closes.back() + 2);
    wander(100);
    closes.push_back(closes.back() - 1);  // equal for longer than the search looks back before the rise
    hold(530);
    closes.push_back(closes.back() + 2);
    wander(300);
    std::vector<vxtest::BarSetup> bars;
    for (size_t i = 0; i < closes.size(); ++i) {
        const double open = i % 3 == 0 ? closes[i] : closes[i] + (i % 2 ? 1 : -1);
        bars.push_back({closes[i], open, std::max(open, closes[i]), std::min(open, closes[i])});
    }
    BarSeries s(bars);
    for (const std::string formula :
         {"CROSS(C, REF(C, 1))", "CROSS(REF(C, 1), C)", "CROSS(C, O)", "CROSS(MA(C, 3), MA(C, 9))",
          "LONGCROSS(C, REF(C, 1), 300)", "LONGCROSS(C, REF(C, 1), 511)", "LONGCROSS(C, O, 3)",
          "LONGCROSS(MA(C, 3), MA(C, 9), 12)"}) {
        auto e = Formula(formula);
        const std::vector<double> pass = s.Pass(*e);
        const std::vector<double> fresh = s.Separately(*e);
        for (size_t bar = 0; bar < pass.size(); ++bar) ASSERT_EQ(pass[bar], fresh[bar]) << formula << " at bar " << bar;
        EXPECT_GT(std::count(pass.begin(), pass.end(), 1.0), 0) << formula;
    }
    const std::vector<double> rises = s.Pass("CROSS(C, REF(C, 1))");
    EXPECT_EQ(rises[400], 1);   // the fall 300 bars before decides
    EXPECT_EQ(rises[1112], 1);  // 511 bars before
    EXPECT_EQ(rises[1744], 0);  // the fall 531 bars before lies beyond the search
    EXPECT_EQ(s.Pass("LONGCROSS(C, REF(C, 1), 300)")[400], 1);
    EXPECT_EQ(s.Pass("LONGCROSS(C, REF(C, 1), 511)")[1112], 1);
}

TEST_F(BuiltinIncremental, ACallEvaluatedAtSomeBarsOnlyGivesTheSameValuesThere) {
    BarSeries s = Wandering(300);
    for (std::string inner : {"MA(C, 5)", "HHV(H, 6)", "EMA(C, 12)", "VAR(C, 5)", "COUNT(C > O, 4)",
                              "CROSS(C, MA(C, 4))", "BARSSINCE(C > O)", "DMA(C, 0.3)"}) {
        const std::vector<double> every = s.Pass(inner);
        const std::vector<double> some = s.Pass("IF(C > O, " + inner + ", -1)");
        for (size_t bar = 0; bar < every.size(); ++bar) {
            if (some[bar] != -1) {
                EXPECT_NEAR(some[bar], every[bar], Tolerance(every[bar])) << inner << " at bar " << bar;
            }
        }
    }
}

TEST_F(BuiltinIncremental, AFinishedPassGivesEveryBlockBack) {
    BarSeries s = Wandering(200);
    auto all = Formula(
        "MA(C, 5) + SUM(C, 0) + VAR(C, 5) + EMA(C, 3) + CROSS(C, O) + LONGCROSS(C, O, 2) + "
        "BACKSET(C > O, 2) + ZIG(3, 5) + SAR(4, 2, 20) + SAR_VEXA(4, 2, 20) + BARSLAST(C > O)");
    s.Pass(*all);
    EXPECT_EQ(WindowPool().FreeCount(), WindowPool().ChunkCount() * 32u);
    EXPECT_EQ(WideWindowPool().FreeCount(), WideWindowPool().ChunkCount() * 2u);
    EXPECT_EQ(StatePool().FreeCount(), StatePool().ChunkCount() * 128u);

    // A pass broken off leaves its blocks until the next pass of the same functions drops them.
    auto ma = Formula("MA(C, 5)");
    auto& context = s.Context();
    context.serial = NextEvalSerial();
    for (context.current = 0; context.current < 10; ++context.current) ma->Evaluate(&context);
    EXPECT_LT(WindowPool().FreeCount(), WindowPool().ChunkCount() * 32u);
    s.Pass(*ma);
    EXPECT_EQ(WindowPool().FreeCount(), WindowPool().ChunkCount() * 32u);
}

namespace {

// The parabolic stops as their rules read, each window's extreme found by walking it: the reference the queues
// that step the windows in a pass must reproduce exactly.
std::vector<double> WalkedParabola(const std::vector<BarRecord>& bars, double scale, uint32_t n, double step,
                                   double limit, bool vexa) {
    auto extreme = [&](uint32_t first, uint32_t last, bool high) {
        double best = (high ? bars[first].high : bars[first].low) / scale;
        for (uint32_t u = first + 1; u <= last; ++u)
            best = high ? std::max(best, bars[u].high / scale) : std::min(best, bars[u].low / scale);
        return best;
    };
    std::vector<double> out;
    int phase = 0;
    double ep = 0, factor = 0, stop = 0;
    for (uint32_t c = 0; c < bars.size(); ++c) {
        const uint32_t lookFirst = c > n ? c - n : 0, lookLast = c > 0 ? c - 1 : 0;
        const uint32_t epFirst = std::min(lookFirst + 1, c);
        const double high = bars[c].high / scale, low = bars[c].low / scale, close = bars[c].close / scale;
        if (c == 0) phase = bars[lookLast].close < bars[lookFirst].open ? -1 : 1;
        const double lowest = extreme(lookFirst, lookLast, false), highest = extreme(lookFirst, lookLast, true);
        const double a = std::min(step, limit);
        if (vexa) {
            if (phase == 1 || phase == -1) {
                factor = a;
                stop = phase == 1 ? lowest + (highest - lowest) * factor : highest + (lowest - highest) * factor;
                phase = phase == 1 ? (stop <= close ? 2 : -1) : (close <= stop ? -2 : 1);
            } else if (phase == 2) {
                if (bars[c].high > bars[c - 1].high) factor = std::min(factor + step, limit);
                stop = stop + (highest - stop) * factor;
                phase = stop <= close ? 2 : -1;
            } else {
                if (bars[c].low < bars[c - 1].low) factor = std::min(factor + step, limit);
                stop = stop + (lowest - stop) * factor;
                phase = close <= stop ? -2 : 1;
            }
        } else if (phase == 1) {
            stop = lowest;
            if (low >= stop) {
                phase = 2, factor = a, ep = extreme(epFirst, c, true);
            } else {
                phase = -1;
            }
        } else if (phase == -1) {
            stop = highest;
            if (high > stop) {
                phase = 1;
            } else {
                phase = -2, factor = a, ep = extreme(epFirst, c, false);
            }
        } else {
            stop = stop + (ep - stop) * factor;
            if (phase == 2 ? stop <= low : !(high > stop)) {
                if (phase == 2 ? high > ep : low < ep) factor = std::min(factor + step, limit);
                ep = extreme(epFirst, c, phase == 2);
            } else {
                phase = phase == 2 ? -1 : 1;
            }
        }
        out.push_back(stop);
    }
    return out;
}

}  // namespace

// The look-back and extreme-point windows step with every bar whatever N (a few bars are walked), and give the stops
// the walked windows give, bit for bit, over a pass long enough for the queues to wrap many times.
TEST_F(BuiltinIncremental, ParabolicStopsSteppedAgreeWithWalkedWindows) {
    BarSeries s = Wandering(3000);
    for (uint32_t n : {4u, 33u, 250u, 5000u})
        for (bool vexa : {false, true}) {
            const std::string formula = std::string(vexa ? "SAR_VEXA(" : "SAR(") + std::to_string(n) + ", 2, 20)";
            auto e = Formula(formula);
            const std::vector<double> pass = s.Pass(*e);
            const std::vector<double> walked = WalkedParabola(s.Bars(), 100, n, 2 * 0.01, 20 * 0.01, vexa);
            ASSERT_EQ(pass.size(), walked.size());
            for (size_t bar = 0; bar < pass.size(); ++bar)
                ASSERT_EQ(pass[bar], walked[bar]) << formula << " at " << bar;
        }
}
