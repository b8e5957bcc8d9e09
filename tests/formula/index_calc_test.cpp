#include "formula/index_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "formula/buffer_pool.h"
#include "formula/eval_state.h"
#include "formula/formula_compiler.h"
#include "formula/index_draw_eval.h"
#include "platform/testing/harness.h"
#include "tests/shared/index_fixture.h"
#include "win32/winuser.h"

using namespace vxtest;

namespace {

// The bars at which the recording line was computed.
std::vector<uint32_t> computedBars;
double RecordingClose(IndexEvalContext* c, CVxIndexFunctionParam* p) {
    computedBars.push_back(c->current);
    return CloseOf(c, p);
}

std::vector<double> Ramp(size_t n, double from = 1) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + static_cast<double>(i);
    return v;
}

struct Chart {
    NAMEITEM contract = MakeContract();
    std::vector<BarRecord> bars;
    void Calc(CVxIndex& index, bool incremental, bool chained = false) {
        CalcIndex(&index, nullptr, "cu2501", 7, 1, &contract, bars.data(), static_cast<uint32_t>(bars.size()), chained,
                  incremental);
    }
    // New bars under the chart and an incremental pass over them, its computed bars recorded afresh.
    void Update(CVxIndex& index, const std::vector<double>& closes) {
        bars = MakeBars(closes);
        computedBars.clear();
        Calc(index, true);
    }
};

}  // namespace

TEST(CalcIndex, FullEvaluationSizesBuffersInStepsOf2048BarsAndComputesEveryBar) {
    Chart chart;
    chart.bars = MakeBars(Ramp(3000));
    CVxIndex index;
    CVxIndexVariable* close = AddLine(index, kLinePlain, CallOf(CloseOf));
    chart.Calc(index, false);
    EXPECT_EQ(index.computedCount, 3000u);
    EXPECT_EQ(index.contract, &chart.contract);
    ASSERT_NE(close->series, nullptr);
    EXPECT_GE(GuardedSize(close->series), 4096 * sizeof(double));
    EXPECT_LT(GuardedSize(close->series), 4097 * sizeof(double));
    EXPECT_DOUBLE_EQ(Values(close)[0], 1);
    EXPECT_DOUBLE_EQ(Values(close)[2999], 3000);
}

TEST(CalcIndex, IncrementalEvaluationRestartsTwoBarsBeforeThePreviousEnd) {
    struct Case {
        size_t before, after;
        uint32_t firstComputed;
    };
    for (auto c : std::vector<Case>{{3000, 3001, 2998}, {3000, 3000, 2998}, {2, 5, 0}, {1, 3, 0}, {0, 4, 0}}) {
        Chart chart;
        chart.bars = MakeBars(Ramp(c.before));
        CVxIndex index;
        CVxIndexVariable* line = AddLine(index, kLinePlain, CallOf(RecordingClose));
        chart.Calc(index, false);
        const void* buffer = line->series;
        chart.Update(index, Ramp(c.after));
        ASSERT_FALSE(computedBars.empty()) << c.before;
        EXPECT_EQ(computedBars.front(), c.firstComputed) << c.before;
        EXPECT_EQ(computedBars.back(), c.after - 1) << c.before;
        EXPECT_EQ(computedBars.size(), c.after - c.firstComputed) << c.before;
        EXPECT_EQ(index.computedCount, c.after);
        if (c.before) {
            EXPECT_EQ(line->series, buffer) << "a buffer large enough is reused";
        }
    }
}

TEST(CalcIndex, IncrementalEvaluationAcrossTheBufferStepKeepsEarlierValues) {
    Chart chart;
    chart.bars = MakeBars(Ramp(4096));
    CVxIndex index;
    CVxIndexVariable* line = AddLine(index, kLinePlain, CallOf(RecordingClose));
    chart.Calc(index, false);
    // The earlier bars change under the line; an incremental pass must not notice them.
    chart.Update(index, Ramp(4097, 500));
    EXPECT_GE(GuardedSize(line->series), 6144 * sizeof(double));
    EXPECT_EQ(computedBars.front(), 4094u);
    EXPECT_DOUBLE_EQ(Values(line)[0], 1);
    EXPECT_DOUBLE_EQ(Values(line)[4093], 4094);
    EXPECT_DOUBLE_EQ(Values(line)[4094], 4594);
    EXPECT_DOUBLE_EQ(Values(line)[4096], 4596);
}

TEST(CalcIndex, IncrementalCallWithFewerBarsRecomputesEverything) {
    Chart chart;
    chart.bars = MakeBars(Ramp(300));
    CVxIndex index;
    CVxIndexVariable* line = AddLine(index, kLinePlain, CallOf(RecordingClose));
    chart.Calc(index, false);
    chart.Update(index, Ramp(200, 1000));
    EXPECT_EQ(index.computedCount, 200u);
    ASSERT_EQ(computedBars.size(), 200u);
    EXPECT_EQ(computedBars.front(), 0u);
    EXPECT_DOUBLE_EQ(Values(line)[0], 1000);
}

TEST(CalcIndex, WholeRecomputeIndicatorIsSkippedIncrementallyButItsChainIsNot) {
    Chart chart;
    chart.bars = MakeBars(Ramp(10));
    CVxIndex head;
    head.flags = kIndexWholeRecompute;
    CVxIndexVariable* headLine = AddLine(head, kLinePlain, CallOf(CloseOf));
    head.next = new CVxIndex;
    CVxIndexVariable* chainedLine = AddLine(*head.next, kLinePlain, CallOf(CloseOf));
    chart.Calc(head, false, true);
    chart.bars = MakeBars(Ramp(12, 50));
    chart.Calc(head, true, true);
    EXPECT_EQ(head.computedCount, 10u);
    EXPECT_DOUBLE_EQ(Values(headLine)[9], 10);
    EXPECT_EQ(head.next->computedCount, 12u);
    EXPECT_DOUBLE_EQ(Values(chainedLine)[11], 61);
    // Without the chained flag the chain is left alone.
    chart.bars = MakeBars(Ramp(12, 70));
    chart.Calc(head, false, false);
    EXPECT_DOUBLE_EQ(Values(headLine)[11], 81);
    EXPECT_DOUBLE_EQ(Values(chainedLine)[11], 61);
}

TEST(CalcIndex, WithoutAContractNothingIsComputedAndTheChainIsNotVisited) {
    std::vector<BarRecord> bars = MakeBars(Ramp(5));
    CVxIndex head;
    AddLine(head, kLinePlain, CallOf(CloseOf));
    head.next = new CVxIndex;
    AddLine(*head.next, kLinePlain, CallOf(CloseOf));
    CalcIndex(&head, nullptr, "x", 7, 1, nullptr, bars.data(), 5, true, false);
    EXPECT_EQ(head.computedCount, 0u);
    EXPECT_EQ(head.contract, nullptr);
    EXPECT_EQ(head.next->computedCount, 0u);
}

TEST(CalcIndex, AllocationFailureIsToldOnceAndLeavesNothingComputed) {
    Chart chart;
    chart.bars = MakeBars(Ramp(20));
    CVxIndex head;
    AddLine(head, kLinePlain, CallOf(CloseOf));
    head.next = new CVxIndex;
    AddLine(*head.next, kLinePlain, CallOf(CloseOf));
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    {
        ScopedFault fault(VxFault::Allocation, 1);
        chart.Calc(head, false, true);
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，无法计算指标。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(boxes.Asked()[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(head.computedCount, 0u);
    EXPECT_EQ(head.next->computedCount, 0u);
    EXPECT_EQ(head.next->variables->series, nullptr);
}

TEST(CalcIndex, BarKindsCopyTheInputBarsAndPointFigureStaysZero) {
    Chart chart;
    chart.bars = MakeBars({3, 4, 5}, {4, 4, 2});
    CVxIndex index;
    CVxIndexVariable* candles = AddLine(index, kLineKStick, nullptr);
    CVxIndexVariable* bars = AddLine(index, kLineBarStick, nullptr);
    CVxIndexVariable* figure = AddLine(index, kLinePointFigure, nullptr);
    chart.Calc(index, false);
    for (CVxIndexVariable* v : {candles, bars})
        EXPECT_EQ(std::memcmp(v->series, chart.bars.data(), 3 * sizeof(BarRecord)), 0);
    const auto* zero = static_cast<const uint8_t*>(figure->series);
    for (size_t i = 0; i < 3 * 16; ++i) ASSERT_EQ(zero[i], 0) << i;
}

TEST(CalcIndex, TowerLineFollowsTheClosesThroughItsStates) {
    Chart chart;
    chart.bars = MakeBars({10, 12, 11, 9, 13}, {10, 10, 10, 10, 10});
    CVxIndex index;
    CVxIndexVariable* tower = AddLine(index, kLineTowerStick, nullptr);
    chart.Calc(index, false);
    const auto* r = static_cast<const TowerRecord*>(tower->series);
    struct Expect {
        int32_t state, riseHigh, riseLow, fallA, fallB;
        bool rising, falling;
    };
    const std::vector<Expect> expected{{0, 10, 10, 10, 10, true, true},
                                       {1, 12, 10, 0, 0, true, false},
                                       {2, 12, 11, 0, 0, true, false},
                                       {3, 12, 11, 9, 11, true, true},
                                       {6, 13, 11, 11, 9, true, true}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expect& e = expected[i];
        EXPECT_EQ(r[i].state, e.state) << i;
        if (e.rising) {
            EXPECT_EQ(r[i].riseHigh, e.riseHigh * 1000) << i;
            EXPECT_EQ(r[i].riseLow, e.riseLow * 1000) << i;
        }
        if (e.falling) {
            EXPECT_EQ(r[i].fallA, e.fallA * 1000) << i;
            EXPECT_EQ(r[i].fallB, e.fallB * 1000) << i;
        }
    }
    // A falling start and the turn back down from a rising trend.
    chart.bars = MakeBars({10, 8, 9, 7, 12, 11, 5}, {12, 12, 12, 12, 12, 12, 12});
    chart.Calc(index, false);
    std::vector<int32_t> states;
    for (int i = 0; i < 7; ++i) states.push_back(r[i].state);
    EXPECT_EQ(states, (std::vector<int32_t>{4, 4, 5, 4, 6, 2, 3}));
}

TEST(CalcIndex, LaterVariablesReadTheWholeSeriesOfEarlierOnes) {
    Chart chart;
    chart.bars = MakeBars({1, 2, 3});
    CVxIndex index;
    AddLine(index, kLinePlain, CallOf(CloseOf), 0);
    CVxIndexVariable* copy = AddLine(index, kLinePlain, VariableOf(0));
    chart.Calc(index, false);
    EXPECT_DOUBLE_EQ(Values(copy)[0], 1);
    EXPECT_DOUBLE_EQ(Values(copy)[2], 3);
    EXPECT_EQ(index.currentVariable, nullptr);
}

TEST(AssignLineColors, DrawnLinesWithoutColourTakeSchemeColoursInTurn) {
    for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = 0x100 + i;
    CVxIndex index;
    CVxIndexVariable* a = AddLine(index, kLinePlain, nullptr);
    CVxIndexVariable* hidden = AddLine(index, kLinePlain, nullptr, 0);
    CVxIndexVariable* b = AddLine(index, kLineCircleDot, nullptr);
    CVxIndexVariable* own = AddLine(index, kLinePlain, nullptr, kVariableDrawn | kVariableColourGiven);
    own->colour = 0x123456;
    CVxIndexVariable* stick = AddLine(index, kLineColorStick, nullptr);
    CVxIndexVariable* c = AddLine(index, kLineStick, nullptr);
    CVxIndexVariable* d = AddLine(index, kLineCrossDot, nullptr);
    EXPECT_EQ(AssignLineColors(&index, 9), 5u);
    EXPECT_EQ(a->colour, 0x109u);
    EXPECT_EQ(b->colour, 0x10Au);
    EXPECT_EQ(c->colour, 0x103u);
    EXPECT_EQ(d->colour, 0x104u);
    EXPECT_EQ(own->colour, 0x123456u);
    EXPECT_EQ(hidden->colour, 0u);
    EXPECT_EQ(stick->colour, 0u);
}

TEST(DrawEvaluation, DrawLineMarksAlternatingStartsAndEnds) {
    Chart chart;
    // Up, down, up, up, down.
    chart.bars = MakeBars({2, 1, 2, 3, 2}, {1, 2, 1, 2, 3});
    CVxIndex index;
    auto* line = new CVxIndexDraw;
    line->kind = kDrawLine;
    line->condition =
        CallOf([](IndexEvalContext* c, CVxIndexFunctionParam* p) -> double { return CloseOf(c, p) > OpenOf(c, p); });
    line->args[0] = CallOf(OpenOf);
    line->args[1] =
        CallOf([](IndexEvalContext* c, CVxIndexFunctionParam* p) -> double { return CloseOf(c, p) < OpenOf(c, p); });
    line->args[2] = CallOf(CloseOf);
    line->args[3] = CallOf([](IndexEvalContext*, CVxIndexFunctionParam*) { return 7.0; });
    index.AddDraw(line);
    chart.Calc(index, false);
    std::vector<int> marked;
    for (uint32_t j = 0; j < 5; ++j) marked.push_back(DrawMaskBit(line->mask, j));
    EXPECT_EQ(marked, (std::vector<int>{1, 1, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(line->series[0][0], 1);  // start at bar 1's low end (its open)
    EXPECT_DOUBLE_EQ(line->series[2][1], 1);  // end at bar 2's close
    EXPECT_DOUBLE_EQ(line->series[3][1], 7);
    EXPECT_DOUBLE_EQ(line->series[0][2], 1);
    EXPECT_DOUBLE_EQ(line->series[2][4], 2);
    EXPECT_DOUBLE_EQ(line->series[0][3], 0) << "the fourth bar is neither start nor end";
    EXPECT_NE(line->series[1], nullptr);
}

TEST(DrawEvaluation, ValuesAreKeptWhereTheStatementAppliesOrAtEveryBarByKind) {
    Chart chart;
    chart.bars = MakeBars({1, 5, 2, 6}, {2, 2, 2, 2});
    auto rising = [](IndexEvalContext* c, CVxIndexFunctionParam* p) -> double { return CloseOf(c, p) > OpenOf(c, p); };
    CVxIndex index;
    auto* stick = new CVxIndexDraw;
    stick->kind = kDrawStickLine;
    stick->condition = CallOf(rising);
    for (auto*& a : stick->args) a = CallOf(CloseOf);
    auto* fill = new CVxIndexDraw;
    fill->kind = kDrawFillRgn;
    fill->condition = CallOf(rising);
    fill->args[0] = CallOf(CloseOf);
    fill->args[1] = CallOf(OpenOf);
    auto* background = new CVxIndexDraw;
    background->kind = kDrawBkBmp;
    index.AddDraw(stick);
    index.AddDraw(fill);
    index.AddDraw(background);
    chart.Calc(index, false);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::vector<double>(stick->series[k], stick->series[k] + 4), (std::vector<double>{0, 5, 0, 6})) << k;
    EXPECT_EQ(std::vector<double>(fill->series[0], fill->series[0] + 4), (std::vector<double>{1, 5, 2, 6}));
    EXPECT_EQ(fill->series[2], nullptr);
    EXPECT_EQ(background->mask, nullptr);
    EXPECT_EQ(background->series[0], nullptr);

    // An incremental pass clears and recomputes from two bars before the previous end only.
    chart.bars = MakeBars({1, 5, 9, 0, 3}, {2, 2, 2, 2, 2});
    chart.Calc(index, true);
    EXPECT_EQ(std::vector<double>(stick->series[0], stick->series[0] + 5), (std::vector<double>{0, 5, 9, 0, 3}));
    EXPECT_EQ(stick->mask[0], 0x16);
}

namespace {

struct CompiledSet {
    std::vector<std::unique_ptr<CVxIndex>> indicators;
    CompiledSet() {
        for (const StandardIndicator& s : kStandardSet) {
            auto index = std::make_unique<CVxIndex>();
            std::strcpy(index->name, s.name);
            EXPECT_TRUE(CompileFormulaText(index.get(), s.formula, true)) << s.name << ": " << index->errorText;
            indicators.push_back(std::move(index));
        }
    }
    void Calc(Chart& chart, bool incremental) {
        for (auto& index : indicators) chart.Calc(*index, incremental);
    }
};

}  // namespace

TEST(CalcIndex, IncrementalUpdatesOfTheStandardSetMatchAFullEvaluation) {
    Chart chart;
    const std::vector<BarRecord> all = MarketBars(400);
    CompiledSet stepwise, whole;
    chart.bars.assign(all.begin(), all.begin() + 300);
    stepwise.Calc(chart, false);
    // New bars, and the last bar changing under a live quote.
    for (size_t n = 301; n <= 400; n += 33) {
        chart.bars.assign(all.begin(), all.begin() + static_cast<long>(n));
        chart.bars.back().close += 77;
        stepwise.Calc(chart, true);
        chart.bars.back().close -= 77;
        chart.bars.assign(all.begin(), all.begin() + static_cast<long>(n));
        stepwise.Calc(chart, true);
    }
    whole.Calc(chart, false);
    for (size_t k = 0; k < whole.indicators.size(); ++k) {
        const CVxIndex& a = *stepwise.indicators[k];
        const CVxIndex& b = *whole.indicators[k];
        ASSERT_EQ(a.computedCount, b.computedCount) << b.name;
        for (const CVxIndexVariable *v = a.variables, *w = b.variables; v && w; v = v->next, w = w->next)
            for (uint32_t j = 0; j < b.computedCount; ++j)
                ASSERT_NEAR(Values(v)[j], Values(w)[j], 1e-7 * (1 + std::fabs(Values(w)[j])))
                    << b.name << "." << w->name << " at " << j;
    }
}

TEST(CalcIndex, EveryPoolBlockIsBackAfterAPass) {
    ResetEvalStateForTest();
    const uint32_t window = WindowPool().FreeCount(), wide = WideWindowPool().FreeCount(),
                   state = StatePool().FreeCount();
    Chart chart;
    chart.bars = MarketBars(500);
    CompiledSet set;
    set.Calc(chart, false);
    EXPECT_EQ(WindowPool().FreeCount(), window);
    EXPECT_EQ(WideWindowPool().FreeCount(), wide);
    EXPECT_EQ(StatePool().FreeCount(), state);
    chart.bars = MarketBars(501);
    set.Calc(chart, true);
    EXPECT_EQ(WindowPool().FreeCount(), window);
    EXPECT_EQ(WideWindowPool().FreeCount(), wide);
    EXPECT_EQ(StatePool().FreeCount(), state);
}

TEST(CalcIndex, CompiledBarLinesAndColours) {
    Chart chart;
    chart.bars = MarketBars(50);
    CVxIndex index;
    ASSERT_TRUE(CompileFormulaText(&index, "K:CLOSE,KSTICK;A:CLOSE;B:OPEN,COLORRED;C:HIGH;", true)) << index.errorText;
    chart.Calc(index, false);
    EXPECT_EQ(std::memcmp(index.variables->series, chart.bars.data(), 50 * sizeof(BarRecord)), 0);
    EXPECT_DOUBLE_EQ(Values(index.GetVariable(1))[49], chart.bars[49].close / 1000.0);
    for (int i = 0; i < kColorSlots; ++i) ColorScheme.colors[i] = 0x100 + i;
    const uint32_t red = index.GetVariable(2)->colour;
    EXPECT_EQ(AssignLineColors(&index, 3), 5u);
    EXPECT_EQ(index.GetVariable(1)->colour, 0x103u);
    EXPECT_EQ(index.GetVariable(2)->colour, red);
    EXPECT_EQ(index.GetVariable(3)->colour, 0x104u);
}

namespace {

// One indicator compiled from text, evaluated over the chart's bars.
struct Compiled {
    CVxIndex index;
    explicit Compiled(const char* formula) { EXPECT_TRUE(CompileFormulaText(&index, formula, true)) << formula; }
    std::vector<double> Line(int k) const {
        const CVxIndexVariable* v = index.GetVariable(k);
        return v ? std::vector<double>(Values(v), Values(v) + index.computedCount) : std::vector<double>{};
    }
};

std::vector<BarRecord> Closes(const std::vector<double>& closes) {
    return MakeBars(closes);
}

}  // namespace

TEST(CalcIndex, RecursiveAveragesContinueFromTheValueBeforeTheRestartBar) {
    // Bar 0 is changed under the incremental passes: a pass that carries the averages over from its previous one
    // never sees it, one that starts them again from bar 0 does (over a dozen bars its weight is far from gone).
    const std::vector<double> closes = {50, 52, 49, 55, 60, 58, 57, 61, 66, 64, 63, 70, 68, 72, 71, 75};
    for (const char* formula :
         {"E:EMA(C,12);", "S:SMA(C,6,2);", "D:DMA(C,0.3);", "A:(C+H)/2;E:EMA(A*2,5);",
          "E:EMA(EMA(C,5),3)+SMA(MAX(C-REF(C,1),0),6,1)+DMA(H,0.5);", "DIF:EMA(C,5)-EMA(C,9);DEA:SMA(DIF,4,1);"}) {
        Chart chart;
        Compiled stepwise(formula), whole(formula);
        chart.bars = Closes(std::vector<double>(closes.begin(), closes.begin() + 10));
        chart.Calc(stepwise.index, false);
        for (size_t n : {11u, 13u, 16u}) {
            chart.bars = Closes(std::vector<double>(closes.begin(), closes.begin() + static_cast<long>(n)));
            chart.bars.back().close += 3000;  // a live quote, then the settled bar
            chart.bars[0].close *= 3;
            chart.Calc(stepwise.index, true);
            chart.bars.back().close -= 3000;
            chart.Calc(stepwise.index, true);
            chart.Calc(stepwise.index, true);  // a pass over the same bars again
        }
        chart.bars = Closes(closes);
        chart.Calc(whole.index, false);
        const int last = whole.index.GetVariable(1) ? 1 : 0;
        EXPECT_EQ(stepwise.Line(last), whole.Line(last)) << formula;
    }
}

TEST(CalcIndex, MovingSumsOfAPassFromTwoBarsBackAreThoseOfAPassFromBarZero) {
    // A live quote changes the last bar, then the bar settles and more come: each pass restarts two bars back,
    // on, just past or between the bars where the running sums are taken afresh, within the ring and beyond it.
    struct Case {
        const char* formula;
        size_t first;
        std::vector<size_t> counts;
    };
    const std::vector<Case> cases = {
        {"MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);", 300, {301, 302, 303, 305, 322, 361}},
        {"V:SUM(V,7)+MA(V,5);M:MA(EMA(C,5),10)+SUM(C,0);", 140, {141, 142, 143, 144, 150}},
        {"A:MA(C,1)+SUM(H-L,2);", 40, {41, 42, 43}},
        {"A:MA(C,1500);B:SUM(V,1100);", 3000, {3001, 3002, 3003, 3301}},
    };
    const std::vector<BarRecord> all = MarketBars(3400);
    for (const Case& c : cases) {
        Chart chart;
        Compiled stepwise(c.formula), whole(c.formula);
        chart.bars.assign(all.begin(), all.begin() + static_cast<long>(c.first));
        chart.Calc(stepwise.index, false);
        for (size_t n : c.counts) {
            chart.bars.assign(all.begin(), all.begin() + static_cast<long>(n));
            chart.bars.back().close += 77;
            chart.bars.back().volume += 300;
            chart.Calc(stepwise.index, true);
            chart.bars.assign(all.begin(), all.begin() + static_cast<long>(n));
            chart.Calc(stepwise.index, true);
        }
        chart.Calc(whole.index, false);
        for (int k = 0; whole.index.GetVariable(k); ++k)
            EXPECT_EQ(stepwise.Line(k), whole.Line(k)) << c.formula << " line " << k;
    }
}

TEST(CalcIndex, RecursiveAveragesStartAgainWhenThePassBeforeDidNotCarryThemOver) {
    // The second pass never evaluates the average (its bars fail the condition), so what the first pass left is
    // not known to hold for the bars the second one recomputed: the third must start from bar 0.
    const std::vector<std::vector<double>> passes = {
        std::vector<double>(10, 50),
        {50, 50, 50, 50, 50, 50, 50, 50, 200, 200, 200, 200},
        {50, 50, 50, 50, 50, 50, 50, 50, 200, 200, 50, 50},
    };
    Chart chart;
    Compiled stepwise("X:IF(C < 150, EMA(C, 3), 0);"), whole("X:IF(C < 150, EMA(C, 3), 0);");
    for (size_t k = 0; k < passes.size(); ++k) {
        chart.bars = Closes(passes[k]);
        chart.Calc(stepwise.index, k > 0);
    }
    chart.Calc(whole.index, false);
    EXPECT_EQ(stepwise.Line(0), whole.Line(0));
}

uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Each line of the formula evaluated whole against the bar-by-bar evaluation at every bar, the reference: equal,
// or within relative of it.
void ExpectWholeEqualsBarByBar(Chart& chart, const char* formula, double relative = 0) {
    Compiled compiled(formula);
    chart.Calc(compiled.index, false);
    CVxIndex& index = compiled.index;
    int k = 0;
    for (CVxIndexVariable* v = index.variables; v; v = v->next, ++k) {
        const std::vector<double> whole = compiled.Line(k);
        IndexEvalContext context;
        context.bars = chart.bars.data();
        context.barCount = static_cast<uint32_t>(chart.bars.size());
        context.priceScale = chart.contract.divisor;
        context.index = &index;
        context.serial = NextEvalSerial();
        index.currentVariable = v;
        for (context.current = 0; context.current < context.barCount; ++context.current) {
            const double stepped = v->expression->Evaluate(&context);
            // Bit for bit: a NaN equals the same NaN, and 0 and -0 differ.
            if (relative == 0)
                ASSERT_EQ(Bits(whole[context.current]), Bits(stepped))
                    << formula << " line " << v->name << " at " << context.current << ": " << whole[context.current]
                    << " against " << stepped;
            else
                ASSERT_NEAR(whole[context.current], stepped, relative * std::fabs(stepped))
                    << formula << " line " << v->name << " at " << context.current;
        }
        index.currentVariable = nullptr;
    }
}

TEST(CalcIndex, WholeEvaluationGivesExactlyTheBarByBarValues) {
    // Every line of these is eligible for going over whole series; the bar-by-bar evaluation is the reference.
    const char* formulas[] = {
        "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
        "A:SMA(MAX(C-REF(C,1),0),6,1);B:SMA(ABS(C-O),6,1);X:A/B*100;",
        "X:EMA(EMA(C,5),3)+EMA(H,4)+DMA(L,0.3);Y:DMA(C,2)+SMA(C,0,1)+SMA(C,3+1,2*1);",
        "X:C/(C-C)+(C>O AND H>L)+(C<O OR 0)+(C>=O)-(C<=O)*(C=O)+(C<>O);Y:MIN(C,O,H)+MAX(O,C,L,H);",
        "X:EMA(C,V/1000)+EMA(O,-3);Y:7;Z:X*Y+VOL;",
        "X:MA(C,5)+SUM(V,0)+MA(C,0.5)+EMA(MA(C,20),3);Y:MA(C,2000)+SUM(C,3.7)+MA(C,-1);",
        // A window skipped at some bars starts afresh where it is next evaluated.
        "X:MA(C,3)/(C-O);Y:(C>O AND SUM(C,4)>1)+(1 OR MA(C,6));",
        // Every window function, stepping as the bar-by-bar evaluation steps: windows within the rings, every bar
        // since bar 0, windows of one bar and of a constant.
        "A:HHV(H,5);B:LLV(L,20);C1:HHV(C,0)-LLV(C,0);D:HHV(MA(C,3),1)+LLV(7,4);E:COUNT(C>O,7)+COUNT(C>O,0);",
        "A:WMA(C,5);B:EMA2(C,0);C1:WMA(C,1);D:VAR(C,4);E:VARP(C,0);F:STD(C,6);G:STDP(C,3);H1:DEVSQ(C,5);",
        "A:AVEDEV(C,4);B:AVEDEV(C,0);C1:AVEDEV(C,1);D:STD(C,1);E:VAR(5,3);F:AVEDEV(H-L,9);G:STD(C,2000);",
        // Averages of the line just before, formed in its walk: every kind, more of them than one walk takes,
        // and lines that break the run (a period that varies, an SMA that is 0, an average of another line).
        "A:EMA(C,5)+SMA(H,4,1);B:SMA(A,6,2);D:DMA(A,0.4);E:EMA(A,3);F:EMA(A,0);G:EMA(A,1);H1:G-A;",
        "A:EMA(C,5)/DMA(L,0.5);B:SMA(A,0,1);E:EMA(A,4);",
        "A:EMA(C,5)*EMA(O,7);B:EMA(A,V/1000);C1:EMA(A,3);",
        "A:EMA(C,5)>SMA(O,3,1);B:EMA(C,9);C1:EMA(A,3);",
    };
    Chart chart;
    chart.bars = MarketBars(300);
    for (const char* formula : formulas) ExpectWholeEqualsBarByBar(chart, formula);
}

// The whole evaluation sums long runs of whole windows side by side and finds the extremes block by block; at
// every length of the series around where the runs and blocks end, the values are the bar-by-bar ones.
TEST(CalcIndex, WholeEvaluationOfWindowsAtLengthsAroundTheirRunsAndBlocks) {
    const char* formula =
        "A:MA(C,5);B:SUM(C,5);C1:HHV(C,5);D:LLV(C,5);E:MA(C,20);F:SUM(H,20);G:HHV(H,20);H1:LLV(L,20);"
        "A2:MA(C,1);B2:HHV(C,1);C2:MA(C,0);D2:LLV(C,0);E2:MA(C,7)+HHV(C,7);";
    Chart chart;
    for (size_t count : {1, 4, 5, 6, 24, 25, 26, 44, 45, 46, 47, 85, 99, 100, 101, 181, 600}) {
        chart.bars = MarketBars(count);
        ExpectWholeEqualsBarByBar(chart, formula);
    }
}

// Extremes and sums over values with NaN (as the oldest value of a window and within it) and with 0 and -0 tied
// as the extreme. The values come from a line the whole evaluation does not take, read by lines it does.
TEST(CalcIndex, WholeEvaluationOfWindowsOverNaNAndSignedZeros) {
    // ASIN((C-O)*(C-5)): n is NaN, m is -0, p is 0, h is pi/2, a is asin(0.5), b is asin(-0.5).
    struct Bar {
        char key;
        double close, open;
    };
    const Bar kinds[] = {{'n', 7, 6}, {'m', 4, 4}, {'p', 6, 6}, {'h', 6, 5}, {'a', 4, 4.5}, {'b', 6, 6.5}};
    std::vector<double> closes, opens;
    for (char key : std::string("nmpbmpnnpmbbmpanhpmmnpbpnmmpppmbhnbmmpnm"))
        for (const Bar& k : kinds)
            if (k.key == key) {
                closes.push_back(k.close);
                opens.push_back(k.open);
            }
    Chart chart;
    chart.bars = MakeBars(closes, opens);
    ExpectWholeEqualsBarByBar(chart,
                              "X:ASIN((C-O)*(C-5));A:HHV(X,3);B:LLV(X,3);C1:HHV(X,0);D:LLV(X,2);E:HHV(X,1);"
                              "F:HHV(X,5)+LLV(X,4);G:MA(X,2);H1:SUM(X,3);");
}

// Beyond their rings both evaluations still step, reading the value leaving the window again and summing afresh
// once a window alike; AVEDEV over long and cumulative windows keeps its values in order on both alike.
TEST(CalcIndex, WholeEvaluationOfWindowsLongerThanTheRings) {
    Chart chart;
    chart.bars = MarketBars(8192 + 600);
    ExpectWholeEqualsBarByBar(chart, "A:HHV(H,1500);B:LLV(L,1100);C1:COUNT(C>O,1300);D:HHV(C,0)+COUNT(C>O,0);");
    ExpectWholeEqualsBarByBar(chart, "A:MA(C,1500);B:SUM(V,1100);C1:WMA(C,1300);D:STDP(C,8200);E:VAR(C,0);");
    ExpectWholeEqualsBarByBar(chart, "A:AVEDEV(C,8250);B:AVEDEV(C,0);");
    ExpectWholeEqualsBarByBar(chart, "A:AVEDEV(C,5000);B:AVEDEV(H-L,4096)+AVEDEV(C,4095);");
}
// A NaN within a window makes each window function over running sums NaN; once it has left, the window's value is
// a number again at once, whether the NaN leaves at a bar where the sums are taken afresh or between them.
// Reference: each window's statistic computed here directly from its values; each evaluation (whole series, one pass
// bar by bar, each bar on its own).
TEST(CalcIndex, WindowSumsAreNumbersAgainOnceANaNHasLeftTheWindow) {
    // X:ASIN((C-O)*(C-5)): n is NaN, h is pi/2, a is asin(0.5), b is asin(-0.5).
    struct Bar {
        char key;
        double close, open;
    };
    const Bar kinds[] = {{'n', 7, 6}, {'h', 6, 5}, {'a', 4, 4.5}, {'b', 6, 6.5}};
    const char* patterns[] = {
        "nhabhahbabhbaahbbahbhabhabhbahbabahbabha",  // the first bar
        "habhnabhahbbahabhbahhabhabhbahbabahbabha",  // one inside
        "habhabnnhabhabhbahabhabhabhbahbabahbnnha",  // two together, twice
        "hababhbahbabahbabhbnhabhabhbahbabahbabhn",  // at bars 19 and 39
        "habnhabhnabhahbnahbhabhabhbahnabahbabhab",  // several apart
        "habhabhabhabhabhabhabhabhabhabhabhabnhab",  // only late in a long run
    };
    enum class Stat { Ma, Sum, Wma, Var, Std, VarP, StdP, DevSq, AveDev };
    const struct {
        const char* line;
        Stat stat;
        uint32_t n;
    } lines[] = {
        {"A:MA(X,2);", Stat::Ma, 2},        {"B:SUM(X,3);", Stat::Sum, 3},        {"C1:MA(X,5);", Stat::Ma, 5},
        {"D:SUM(X,7);", Stat::Sum, 7},      {"E:MA(X,4);", Stat::Ma, 4},          {"F:SUM(X,0);", Stat::Sum, 0},
        {"WA:WMA(X,3);", Stat::Wma, 3},     {"WB:WMA(X,6);", Stat::Wma, 6},       {"VA:VAR(X,4);", Stat::Var, 4},
        {"SA:STD(X,3);", Stat::Std, 3},     {"VB:VARP(X,5);", Stat::VarP, 5},     {"SB:STDP(X,2);", Stat::StdP, 2},
        {"DQ:DEVSQ(X,4);", Stat::DevSq, 4}, {"AD:AVEDEV(X,3);", Stat::AveDev, 3}, {"AE:AVEDEV(X,6);", Stat::AveDev, 6},
        {"VC:VAR(X,0);", Stat::Var, 0},
    };
    // The statistic of a window, NaN where a NaN in it reaches the result (a root is taken of positives only).
    auto statistic = [](Stat stat, const std::vector<double>& w) {
        const double k = static_cast<double>(w.size());
        double sum = 0, weighted = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            sum += w[i];
            weighted += (i + 1.0) * w[i];
        }
        const double mean = sum / k;
        double squares = 0, absolute = 0;
        for (double v : w) {
            squares += (v - mean) * (v - mean);
            absolute += std::fabs(v - mean);
        }
        switch (stat) {
            case Stat::Ma:
                return mean;
            case Stat::Sum:
                return sum;
            case Stat::Wma:
                return weighted / (k * (k + 1) / 2);
            case Stat::Var:
                return k < 2 ? 0 : squares / (k - 1);
            case Stat::Std:
                return k < 2 || !(squares > 0) ? 0 : std::sqrt(squares / (k - 1));
            case Stat::VarP:
                return squares / k;
            case Stat::StdP:
                return !(squares > 0) ? 0 : std::sqrt(squares / k);
            case Stat::DevSq:
                return squares;
            case Stat::AveDev:
                return absolute / k;
        }
        return 0.0;
    };
    std::string formula = "X:ASIN((C-O)*(C-5));";
    for (const auto& line : lines) formula += line.line;
    for (const char* pattern : patterns) {
        std::vector<double> closes, opens;
        for (const char* key = pattern; *key; ++key)
            for (const Bar& k : kinds)
                if (k.key == *key) {
                    closes.push_back(k.close);
                    opens.push_back(k.open);
                }
        Chart chart;
        chart.bars = MakeBars(closes, opens);
        Compiled compiled(formula.c_str());
        chart.Calc(compiled.index, false);
        const std::vector<double> x = compiled.Line(0);
        ASSERT_EQ(x.size(), closes.size());
        CVxIndex& index = compiled.index;
        for (size_t k = 1; k <= std::size(lines); ++k) {
            const auto& line = lines[k - 1];
            const uint32_t n = line.n;
            CVxIndexVariable* v = index.GetVariable(static_cast<int>(k));
            const std::vector<double> whole = compiled.Line(static_cast<int>(k));
            IndexEvalContext context;
            context.bars = chart.bars.data();
            context.barCount = static_cast<uint32_t>(chart.bars.size());
            context.priceScale = chart.contract.divisor;
            context.index = &index;
            index.currentVariable = v;
            std::vector<double> pass, alone;
            context.serial = NextEvalSerial();
            for (context.current = 0; context.current < context.barCount; ++context.current)
                pass.push_back(v->expression->Evaluate(&context));
            for (context.current = 0; context.current < context.barCount; ++context.current) {
                context.serial = NextEvalSerial();
                alone.push_back(v->expression->Evaluate(&context));
            }
            index.currentVariable = nullptr;
            for (uint32_t j = 0; j < x.size(); ++j) {
                const uint32_t first = n == 0 || j + 1 < n ? 0 : j + 1 - n;
                const double want = statistic(line.stat, std::vector<double>(x.begin() + first, x.begin() + j + 1));
                for (const auto& [got, how] :
                     {std::pair{whole[j], "whole"}, std::pair{pass[j], "pass"}, std::pair{alone[j], "alone"}}) {
                    if (std::isnan(want))
                        EXPECT_TRUE(std::isnan(got)) << pattern << " line " << v->name << " " << how << " at " << j;
                    else
                        EXPECT_NEAR(got, want, 1e-12) << pattern << " line " << v->name << " " << how << " at " << j;
                }
            }
        }
        ExpectWholeEqualsBarByBar(chart, formula.c_str());
    }
}
