/*
 * Checks how an expression held as postfix tokens is evaluated, from hand-built sequences up to a
 * compiled formula that reads another contract's bars. Tokens refer to calls, parameters and
 * references by position, so these are attached to the expression or index while the token list
 * holds only numbers. Evaluate takes what varies, such as the index, the bars and the current bar,
 * from an IndexEvalContext. References must be subscribed with a window before they can give a
 * value. The counting and logging procedures write to globals, which the tests that measure them
 * reset before each evaluation.
 */
#include "formula/index_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "formula/eval_context.h"
#include "formula/formula_compiler.h"
#include "formula/index_record.h"
#include "tests/shared/agent_fixture.h"

namespace {

int countedCalls = 0;
double Counted(IndexEvalContext*, CVxIndexFunctionParam*) {
    // Returning a fixed nonzero value makes the result show whether the call was used: X / 2 gives
    // 2.5, while AND and OR turn it into 1.
    ++countedCalls;
    return 5;
}

// Postfix text of numbers and operators, one token per word; X is a call counted by Counted.
std::unique_ptr<CVxIndexExpression> Postfix(const std::vector<std::string>& words) {
    // Words are compared whole and before anything else, so "-" is the operator while a word such
    // as "-3" would go on to be read as a number.
    static const std::vector<std::pair<std::string, uint8_t>> ops = {
        {"*", kOpMul},   {"/", kOpDiv},       {"+", kOpAdd},        {"-", kOpSub},
        {"<", kOpLess},  {">", kOpGreater},   {"<=", kOpLessEqual}, {">=", kOpGreaterEqual},
        {"=", kOpEqual}, {"<>", kOpNotEqual}, {"AND", kOpAnd},      {"OR", kOpOr}};
    auto e = std::make_unique<CVxIndexExpression>();
    std::vector<FormulaToken> tokens;
    for (const std::string& w : words) {
        bool isOp = false;
        for (auto& [text, code] : ops)
            if (w == text) {
                tokens.push_back(MakeOperatorToken(code));
                isOp = true;
            }
        if (isOp) continue;
        if (w == "X") {
            auto* call = new CVxIndexExpressionFunction;
            call->proc = Counted;
            e->AddFunction(call);
            int n = 0;
            // The token needs the position of the call just added, which is the number of links
            // from the head to the last element: 0 for the first X, 1 for a second.
            for (auto* f = e->functions; f->next; f = f->next) ++n;
            tokens.push_back(MakeIndexToken(kTokenFunction, n));
        } else if (w[0] == 'P') {
            // A single digit is read, so P0 to P9 can be written. The position is not checked
            // here, which lets a test name a parameter that does not exist.
            tokens.push_back(MakeIndexToken(kTokenParam, w[1] - '0'));
        } else {
            tokens.push_back(MakeNumberToken(std::stod(w)));
        }
    }
    // An empty list must be accepted as well; the table below has a case without any words, worth
    // 0.
    EXPECT_TRUE(e->SetTokens(tokens.data(), static_cast<uint32_t>(tokens.size())));
    return e;
}

double Eval(const std::vector<std::string>& words, IndexEvalContext* context = nullptr) {
    // A default context is enough for numbers and counted calls. Parameters need one whose index
    // is set, so such tests pass their own.
    IndexEvalContext own;
    return Postfix(words)->Evaluate(context ? context : &own);
}

}  // namespace

// The left operand comes first: 10 4 - 3 - is (10 - 4) - 3 = 3, and 1 2 + 3 4 + * is 3 * 7 = 21.
// Dividing by zero is worth 0, not infinity or NaN, and logical results are 1 or 0, so 2 AND 3
// gives 1. Of the malformed sequences, 1 2 has no operator and gives 0, while 9 1 2 + gives the
// last result, 3, and ignores the 9.
TEST(IndexExpression, PostfixArithmeticAndComparisons) {
    struct Case {
        std::vector<std::string> postfix;
        double value;
    };
    for (const auto& c :
         std::vector<Case>{{{"1", "2", "3", "*", "+"}, 7},
                           {{"10", "4", "-", "3", "-"}, 3},
                           {{"7", "0", "/"}, 0},
                           {{"0", "0", "/"}, 0},
                           {{"3", "2", ">"}, 1},
                           {{"2", "3", ">"}, 0},
                           {{"2", "2", "<="}, 1},
                           {{"2", "2", "<>"}, 0},
                           {{"2", "2", "="}, 1},
                           {{"1", "2", "<"}, 1},
                           {{"2", "2", ">="}, 1},
                           {{"2", "3", "AND"}, 1},
                           {{"0", "3", "OR"}, 1},
                           {{"0", "0", "OR"}, 0},
                           {{"42"}, 42},
                           {{}, 0},
                           {{"1", "2", "+", "3", "4", "+", "*"}, 21},
                           // Sequences the parser never makes: an operator short of operands, operands left over.
                           {{"1", "+"}, 0},
                           {{"+"}, 0},
                           {{"1", "2"}, 0},
                           {{"9", "1", "2", "+"}, 3}})
        EXPECT_DOUBLE_EQ(Eval(c.postfix), c.value) << c.postfix.size();
    // The working copy is scratch: a second evaluation sees the same sequence.
    auto e = Postfix({"1", "2", "3", "*", "+"});
    IndexEvalContext context;
    EXPECT_EQ(e->Evaluate(&context), 7);
    EXPECT_EQ(e->Evaluate(&context), 7);
}

// AND and OR look at the left side first and skip the right once the result is settled. Division
// works the other way round: a zero divisor settles it, so the X on the left is never called.
TEST(IndexExpression, ShortCircuitsNeverEvaluateTheSkippedOperand) {
    struct Case {
        std::vector<std::string> postfix;
        double value;
        int calls;
    };
    for (const auto& c : std::vector<Case>{{{"0", "X", "AND"}, 0, 0},
                                           {{"1", "X", "OR"}, 1, 0},
                                           {{"X", "0", "/"}, 0, 0},
                                           {{"1", "X", "AND"}, 1, 1},
                                           {{"X", "2", "/"}, 2.5, 1},
                                           {{"0", "X", "OR"}, 1, 1}}) {
        countedCalls = 0;
        EXPECT_DOUBLE_EQ(Eval(c.postfix), c.value);
        EXPECT_EQ(countedCalls, c.calls) << c.postfix[0] << c.postfix[1];
    }
}

std::vector<const CVxIndexFunctionParam*> callOrder;
// Records the address of the argument list it was called with, which is the only thing that tells
// the calls apart. The result is 10 for the first call, 20 for the second and so on, so the order
// also shows in the computed value.
double Logged(IndexEvalContext*, CVxIndexFunctionParam* marker) {
    callOrder.push_back(marker);
    return static_cast<double>(callOrder.size()) * 10;
}

TEST(IndexExpression, AnOperandIsEvaluatedWhenItsOperatorIsReached) {
    // Calls A to D (each told apart by its argument list) in two postfix shapes; a division reads its right side
    // first, and an operand waiting under a later operator is evaluated only when that operator comes.
    struct Case {
        std::vector<int> postfix;
        std::vector<int> order;
        double value;
    };
    // Negative codes let operators share one list with the call numbers, which start at 0.
    const int kAdd = -1, kSub = -2, kMul = -3, kDiv = -4;
    // In the first shape A and B give 10 and 20. The division then calls D for 30 before C for 40,
    // so the value is 30 * (40 / 30) = 40. In the second, the addition calls B and C for 10 and
    // 20, and A waits until the subtraction and gives 30, so the value is 0.
    for (const Case& c : std::vector<Case>{{{0, 1, kAdd, 2, 3, kDiv, kMul}, {0, 1, 3, 2}, (10 + 20) * (40.0 / 30)},
                                           {{0, 1, 2, kAdd, kSub}, {1, 2, 0}, 30 - (10 + 20)}}) {
        CVxIndexExpression e;
        std::vector<FormulaToken> tokens;
        for (int word : c.postfix) {
            if (word >= 0) {
                tokens.push_back(MakeIndexToken(kTokenFunction, word));
                continue;
            }
            const uint8_t op = word == kAdd ? kOpAdd : word == kSub ? kOpSub : word == kMul ? kOpMul : kOpDiv;
            tokens.push_back(MakeOperatorToken(op));
        }
        // The calls are added in the order of their numbers, so the position in a token selects
        // the right one. Four are made for both shapes, although the second uses three.
        for (int k = 0; k < 4; ++k) {
            auto* call = new CVxIndexExpressionFunction;
            call->proc = Logged;
            call->AddArgument(new CVxIndexFunctionParam);
            e.AddFunction(call);
        }
        ASSERT_TRUE(e.SetTokens(tokens.data(), static_cast<uint32_t>(tokens.size())));
        callOrder.clear();
        IndexEvalContext context;
        EXPECT_DOUBLE_EQ(e.Evaluate(&context), c.value);
        std::vector<const CVxIndexFunctionParam*> expected;
        for (int k : c.order) expected.push_back(e.GetFunction(k)->arguments);
        EXPECT_EQ(callOrder, expected);
    }
}

// The token holds the parameter's position, not its value. The same expression therefore goes from
// 3 * 2 = 6 to 10 * 2 = 20 without being built again.
TEST(IndexExpression, ParametersAreReadAtEveryEvaluation) {
    CVxIndex index;
    CVxIndexParam p{};
    std::strcpy(p.name, "N");
    p.value = 3;
    ASSERT_TRUE(index.AddParam(p));
    IndexEvalContext context;
    context.index = &index;
    auto e = Postfix({"P0", "2", "*"});
    EXPECT_EQ(e->Evaluate(&context), 6);
    // Changes the parameter held by the index; the local p was only the template for it.
    index.GetParam(0)->value = 10;
    EXPECT_EQ(e->Evaluate(&context), 20);
    // A parameter beyond the count is worth 0.
    EXPECT_EQ(Postfix({"P5", "1", "+"})->Evaluate(&context), 1);
}

TEST(IndexExpression, CallsBindTheirProcedureByName) {
    CVxIndexExpressionFunction call;
    call.SetName("MA", 2);
    EXPECT_STREQ(call.name, "MA");
    EXPECT_EQ(call.proc, GetBuiltinFunctionProc("MA"));
    // Giving a new name must also replace the procedure found for the old one, otherwise the call
    // would still run MA. Without a procedure a call is worth 0.
    call.SetName("NOSUCH", 6);
    EXPECT_EQ(call.proc, nullptr);
    IndexEvalContext context;
    EXPECT_EQ(call.Call(&context), 0);
    call.AddArgument(new CVxIndexFunctionParam);
    call.AddArgument(new CVxIndexFunctionParam);
    ASSERT_NE(call.arguments, nullptr);
    EXPECT_NE(call.arguments->next, nullptr);
    call.ClearCall();
    EXPECT_EQ(call.arguments, nullptr);
    EXPECT_EQ(call.name[0], 0);
}

// The fraction is cut off toward zero, so -0.9 gives 0 and -2.9 gives -2. Values out of range stop
// at the nearest limit and NaN becomes 0; a plain cast would be undefined behaviour in C++ for
// these.
TEST(EvalContext, FormulaValuesBecomeIntegersWithoutOverflow) {
    struct Case {
        double value;
        int32_t integer;
    };
    for (auto c : std::vector<Case>{{2.9, 2},
                                    {-0.9, 0},
                                    {-2.9, -2},
                                    {std::nan(""), 0},
                                    {1e300, INT32_MAX},
                                    {-1e300, INT32_MIN},
                                    {std::numeric_limits<double>::infinity(), INT32_MAX},
                                    {-std::numeric_limits<double>::infinity(), INT32_MIN},
                                    {2147483647.5, INT32_MAX},
                                    {-2147483648.0, INT32_MIN}})
        EXPECT_EQ(FormulaToInt(c.value), c.integer) << c.value;
}

TEST(EvalContext, EveryPassTakesANewSerial) {
    // The counter outlives a test, so it is reset first to make the expected 1 and 2 independent
    // of the tests run before.
    ResetEvalSerialForTest();
    const int32_t a = NextEvalSerial();
    const int32_t b = NextEvalSerial();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ResetEvalSerialForTest();
    EXPECT_EQ(NextEvalSerial(), 1);
}

using namespace vxtest;

class ReferenceTest : public AgentTest {};

// The expression is on the heap so that it can be deleted while the chart window still exists. The
// agent must lose its window through that deletion, not because the window went away.
TEST_F(ReferenceTest, SubscribingTwiceKeepsOneSubscriptionAndDeletingReleasesIt) {
    AgentWindow chart;
    auto* e = new CVxIndexExpression;
    auto* ref = new CVxIndexRefother;
    std::strcpy(ref->code, "IF2406");
    ref->proc = GetBuiltinFunctionProc("CLOSE");
    e->AddReference(ref);
    e->Subscribe(chart.Handle(), kAgentDayBars, 1);
    ASSERT_NE(ref->agentId, -1);
    EXPECT_EQ(ref->market, 0);
    EXPECT_EQ(int{ref->stock.index}, 1);
    EXPECT_EQ(int{ref->priceScale}, 1000);
    const int agent = ref->agentId;
    EXPECT_EQ(Agent(agent).windowCount, 1u);
    e->Subscribe(chart.Handle(), kAgentDayBars, 1);
    EXPECT_EQ(ref->agentId, agent);
    // Still 1 after the second call with the same window, period and contract. A second count
    // would keep the agent in use after one release.
    EXPECT_EQ(Agent(agent).windowCount, 1u);
    EXPECT_TRUE(e->ReferencesContract(STKPTR(0, 7, 1)));  // the variety byte is not compared
    EXPECT_FALSE(e->ReferencesContract(STKPTR(0, 0, 2)));
    delete e;
    // Two outcomes are accepted: the agent is gone, or it is still there with no window attached.
    CDataAgent* left = GetDataAgent(agent);
    EXPECT_TRUE(!left || left->windowCount == 0);
}

TEST_F(ReferenceTest, AnUnknownContractIsInvalidAndWorthZero) {
    AgentWindow chart;
    CVxIndexExpression e;
    auto* ref = new CVxIndexRefother;
    std::strcpy(ref->code, "NOSUCH");
    ref->proc = GetBuiltinFunctionProc("CLOSE");
    e.AddReference(ref);
    FormulaToken t = MakeIndexToken(kTokenReference, 0);
    ASSERT_TRUE(e.SetTokens(&t, 1));
    e.Subscribe(chart.Handle(), kAgentDayBars, 1);
    EXPECT_EQ(ref->agentId, -1);
    EXPECT_EQ(ref->stock.market, 255);
    EXPECT_EQ(ref->stock.variety, 255);
    EXPECT_EQ(int{ref->stock.index}, 0xFFFF);
    // Bars with valid, rising times and a bound procedure are supplied, so the 0 can only come
    // from the contract that was not found.
    std::vector<BarRecord> bars(2);
    bars[0].time = 1;
    bars[1].time = 2;
    IndexEvalContext context;
    context.bars = bars.data();
    context.barCount = 2;
    for (uint32_t i = 0; i < 2; ++i) {
        context.current = i;
        EXPECT_EQ(e.Evaluate(&context), 0);
    }
}

// The reference looks up the other contract by time, not by bar number, so the two series need
// neither the same days nor the same length.
TEST_F(ReferenceTest, ACompiledReferenceReadsTheOtherContractsBarAtOrBeforeTheCurrentTime) {
    auto bar = [](int day, int close) {
        BarRecord b{};
        b.time = PackedDateTime::Make(2024, 3, day).Value();
        b.open = b.high = b.low = b.close = close;
        return b;
    };
    const std::vector<BarRecord> other = {bar(5, 2000), bar(7, 2100), bar(8, 2200)};
    // The file is the plain memory image of the records, so the layout of BarRecord is also the
    // file's layout.
    tree->DataFile("cffex/day/IF2406.da2",
                   std::string(reinterpret_cast<const char*>(other.data()), other.size() * sizeof(BarRecord)));
    CVxIndex index;
    ASSERT_TRUE(CompileFormulaText(&index, "A:\"IF2406$CLOSE\"*2+CLOSE;", false));
    AgentWindow chart;
    index.variables->Subscribe(chart.Handle(), kAgentDayBars, 1);
    const CVxIndexRefother* ref = index.variables->expression->GetReference(0);
    ASSERT_NE(ref->agentId, -1);
    EXPECT_TRUE(index.ReferencesContract(STKPTR(0, 0, 1), false));
    EXPECT_FALSE(index.ReferencesContract(STKPTR(0, 0, 0), false));

    // The chart's own contract trades on other days; each bar sees the last bar of IF2406 not after it.
    std::vector<BarRecord> own = {bar(4, 1000), bar(5, 1000), bar(6, 1000), bar(8, 1000), bar(11, 1000)};
    IndexEvalContext context;
    context.bars = own.data();
    context.barCount = static_cast<uint32_t>(own.size());
    context.priceScale = 1000;
    context.index = &index;
    // One serial is drawn for the whole pass and shared by its five bars; only current changes
    // from bar to bar.
    context.serial = NextEvalSerial();
    // The value is twice the close of IF2406 plus the chart's own close of 1. Day 4 is before its
    // first bar, so 0 * 2 + 1 = 1. Days 5 and 6 both see day 5: 2 * 2 + 1 = 5. Days 8 and 11 see
    // day 8: 2.2 * 2 + 1 = 5.4. The bar of day 7 never shows, because by day 8 a later one exists.
    const double expected[] = {1, 5, 5, 5.4, 5.4};
    for (uint32_t i = 0; i < own.size(); ++i) {
        context.current = i;
        EXPECT_DOUBLE_EQ(index.variables->expression->Evaluate(&context), expected[i]) << i;
    }
}
