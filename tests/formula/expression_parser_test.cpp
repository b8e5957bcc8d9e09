/*
 * Checks how expressions become postfix tokens, how calls keep their arguments, how names are
 * looked up and how quoted references to other contracts are read, with the exact span of each
 * error. Most tests go through Line, which compiles one unnamed line and offers its tokens or its
 * error; one calls ParseExpression directly. CrossReference builds a market tree first, because
 * its codes are looked up there, while CrossReferenceForm leaves that check off and needs no tree.
 */
#include "formula/expression_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_fixture.h"
#include "formula/compiler_messages.h"
#include "tests/shared/table_fixture.h"

using namespace vxtest;

namespace {

// Compiles text as one unnamed line of an indicator with the parameters A to E and N.
struct Line {
    CVxIndex index;
    bool ok = false;
    // Parameters must be present before the compile, since names are resolved against them. They
    // win over built-ins, so a bare C in these texts is the parameter and not the price.
    explicit Line(const std::string& text, bool noContractCheck = true) {
        AddParams(index, {"A", "B", "C", "D", "E", "N"});
        ok = CompileFormulaText(&index, text.c_str(), noContractCheck);
    }
    // Gives a readable mismatch instead of following a null pointer when the compile left no line.
    std::string Tokens() const { return index.variables ? Postfix(index, index.variables->expression) : "<none>"; }
    CompileError Error() const { return ErrorOf(index); }
};

}  // namespace

TEST(ExpressionParser, OperatorsBecomePostfixByPrecedenceLeftToRight) {
    struct Case {
        std::string text, postfix;
    };
    // Comparisons bind tighter than AND, and AND tighter than OR. Equal operators group from the
    // left: 10-4-3 becomes 10 4 - 3 -, which is 3 and not 9. A leading minus is written as a
    // subtraction from 0 that spans the product after it, so -A*B means 0-(A*B), and a leading
    // plus disappears. A call counts as one operand, which is why MA(CLOSE,N)+1 shows no sign of
    // CLOSE or N.
    for (const Case& c : std::vector<Case>{
             {"1+2*3", "1 2 3 * +"},
             {"(1+2)*3", "1 2 + 3 *"},
             {"A>B AND C<D OR E", "A B > C D < AND E OR"},
             {"10-4-3", "10 4 - 3 -"},
             {"8/4/2", "8 4 / 2 /"},
             {"A OR B AND C", "A B C AND OR"},
             {"A=B AND C<>D", "A B = C D <> AND"},
             {"A<=B+1", "A B 1 + <="},
             {"A>=B*2", "A B 2 * >="},
             {"A+B*C-D/E", "A B C * + D E / -"},
             {"((A))", "A"},
             {"-CLOSE", "0 CLOSE -"},
             {"A>-1", "A 0 1 - >"},
             {"CLOSE*(-1)", "CLOSE 0 1 - *"},
             {"A AND -B", "A 0 B - AND"},
             {"+A", "A"},
             {"-A*B", "0 A B * -"},
             {".5", "0.5"},
             {"CLOSE+0.5", "CLOSE 0.5 +"},
             {"12.", "12"},
             {"A {note} + B", "A B +"},
             {"'ABCDEFGHIJ'", "'ABCDEFG'"},
             {"CLOSE()", "CLOSE"},
             {"MA(CLOSE,N)+1", "MA 1 +"},
         }) {
        Line line(c.text);
        ASSERT_TRUE(line.ok) << c.text << " " << line.Error();
        EXPECT_EQ(line.Tokens(), c.postfix) << c.text;
    }
}

TEST(ExpressionParser, CallsKeepTheirArgumentsAsExpressions) {
    Line line("MAX(A+1,-B,MA(C,N))");
    ASSERT_TRUE(line.ok) << line.Error();
    // The whole text is one MAX token, so the call is found at token 0.
    CVxIndexExpressionFunction* call = line.index.variables->expression->GetFunction(0);
    ASSERT_NE(call, nullptr);
    EXPECT_STREQ(call->name, "MAX");
    // The built-in's procedure is already bound when the compile ends.
    EXPECT_EQ(call->proc, GetBuiltinFunctionProc("MAX"));
    std::vector<std::string> args;
    // Arguments form a linked list in written order, and each is a postfix expression of its own.
    // The nested MA appears as a single token, with its own list checked below.
    for (CVxIndexFunctionParam* a = call->arguments; a; a = a->next) args.push_back(Postfix(line.index, a));
    EXPECT_EQ(args, (std::vector<std::string>{"A 1 +", "0 B -", "MA"}));
    CVxIndexFunctionParam* third = call->arguments->next->next;
    EXPECT_EQ(Postfix(line.index, third->GetFunction(0)->arguments), "C");
}

TEST(ExpressionParser, ErrorsCarryTheirTextPositionAndLength) {
    struct Case {
        std::string text;
        const char* message;
        int32_t position, length;
    };
    // One digit run of 32 characters, reported as a whole by the too-long error.
    const std::string longNumber(32, '1');
    // A minus may open an expression or follow a comparison or AND, but not * or +, so CLOSE*-1
    // fails at the minus. A surplus argument is marked where it stands, at 11 in MA(CLOSE,5,1),
    // while a missing one has no place and marks the function name. Text that ends too early gives
    // length 0, as in A+, but a semicolon there is marked with length 1. In the last case 0x7F
    // cannot be the second byte of a GBK pair, so the lead byte alone is reported.
    for (const Case& c : std::vector<Case>{
             {"CLOSE*-1", kMsgSyntax, 6, 1},
             {"CLOSE+-1", kMsgSyntax, 6, 1},
             {"CLOSE+.5", kMsgOperatorMisused, 6, 1},
             {"MA(CLOSE,5,1)", kMsgTooManyArgs, 11, 1},
             {"ABS()", kMsgTooFewArgs, 0, 3},
             {"CLOSE(1)", kMsgTooManyArgs, 6, 1},
             {"(CLOSE,5)", kMsgBrackets, 6, 1},
             {"MA(CLOSE,5){x}", kMsgBadChar, 11, 1},
             {"1+'A'", kMsgSyntax, 2, 1},
             {"A B", kMsgSyntax, 2, 1},
             {"A 5", kMsgSyntax, 2, 1},
             {"FOO", kMsgUndefined, 0, 3},
             {"1+FOO(1)", kMsgNoSuchFunction, 2, 3},
             {"1+DRAWTEXT(1,2,'A')", kMsgDrawAlone, 2, 8},
             {"DRAWTEXTX(1)", kMsgNoSuchFunction, 0, 9},
             {"ABCDEFGHIJKLMNOP", kMsgUndefined, 0, 16},
             {"ABCDEFGHIJKLMNOP(1)", kMsgNoSuchFunction, 0, 16},
             {"1.2.3", kMsgBadNumber, 3, 1},
             {longNumber, kMsgNumberTooLong, 0, 32},
             {"A+", kMsgUnexpectedEnd, 2, 0},
             {"A*;", kMsgUnexpectedEnd, 2, 1},
             {"(A", kMsgBrackets, 2, 0},
             {"A#B", kMsgBadChar, 1, 1},
             {"'ABC", kMsgNoClosingQuote, 0, 1},
             {"A+. 5", kMsgSyntax, 2, 1},
             {"A+.X", kMsgSyntax, 3, 1},
             {"MAX(CLOSE,'A')", kMsgSyntax, 10, 1},
             {"MA(,5)", kMsgSyntax, 3, 1},
             {"MA(CLOSE,)", kMsgSyntax, 9, 1},
             {"MA(CLOSE,5", kMsgSyntax, 10, 0},
             {"MA(CLOSE+,5)", kMsgUnexpectedEnd, 9, 1},
             {"A AND", kMsgUnexpectedEnd, 5, 0},
             {"OR A", kMsgSyntax, 0, 2},
             {")", kMsgSyntax, 0, 1},
             {"A\x81\x7F", kMsgBadChar, 1, 1},
         }) {
        Line line(c.text);
        EXPECT_FALSE(line.ok) << c.text;
        EXPECT_EQ(line.Error(), (CompileError{c.message, c.position, c.length}))
            << c.text << " gave " << line.Error().text;
    }
}

TEST(ExpressionParser, NamesResolveToParametersVariablesBuiltinsAndTheLineItself) {
    // X and Y are earlier lines, N and CLOSE are parameters and O is a built-in, so one formula
    // covers each kind of name.
    CVxIndex index;
    AddParams(index, {"N", "CLOSE"});
    ASSERT_TRUE(CompileFormulaText(&index, "X:=N*2; Y:REF(Y,1)+X+CLOSE+O; 中文:Y;", true)) << ErrorOf(index);
    const CVxIndexVariable* y = index.variables->next;
    EXPECT_EQ(Postfix(index, y->expression), "REF X + CLOSE + O +");
    // A parameter named CLOSE wins over the built-in.
    EXPECT_EQ(y->expression->tokens[1].kind, kTokenVariable);
    EXPECT_EQ(y->expression->tokens[3].kind, kTokenParam);
    const FormulaToken self = y->expression->GetFunction(0)->arguments->tokens[0];
    EXPECT_EQ(self.kind, kTokenVariable);
    // Y used inside its own line is stored with index -1, a value that no position in the list can
    // have.
    EXPECT_EQ(TokenIndex(self), -1);
    EXPECT_EQ(Postfix(index, LastVariable(index)->expression), "Y");

    struct Case {
        std::string text;
        const char* message;
        int32_t position, length;
    };
    // A name is visible only after its own line, so A:B fails although B follows. A line or
    // parameter sharing a function's name blocks the call with its own message, while N, which is
    // no function at all, is simply unknown.
    for (const Case& c : std::vector<Case>{
             {"A:B; B:1;", kMsgUndefined, 2, 1},
             {"MA:1; B:MA(C,5);", kMsgFunctionIsVariable, 8, 2},
             {"B:N(1);", kMsgNoSuchFunction, 2, 1},
             {"B:CLOSE(1);", kMsgFunctionIsParam, 2, 5},
         }) {
        // Needs a fresh record each time, because a failed compile also removes the parameters.
        CVxIndex other;
        AddParams(other, {"N", "CLOSE"});
        EXPECT_FALSE(CompileFormulaText(&other, c.text.c_str(), true)) << c.text;
        EXPECT_EQ(ErrorOf(other), (CompileError{c.message, c.position, c.length})) << c.text;
    }
}

TEST(ExpressionParser, ArgumentCountsFollowTheTable) {
    // The list grows by one each round, from MAX(1,2) up to 17 arguments. Sixteen are the most
    // accepted, and a single one is too few.
    std::string args = "1";
    for (int n = 2; n <= 17; ++n) {
        args += "," + std::to_string(n);
        Line line("MAX(" + args + ")");
        EXPECT_EQ(line.ok, n <= 16) << n;
        if (n == 17) {
            EXPECT_EQ(line.Error().text, kMsgTooManyArgs);
        }
    }
    EXPECT_FALSE(Line("MAX(1)").ok);
    EXPECT_EQ(Line("MAX(1)").Error(), (CompileError{kMsgTooFewArgs, 0, 3}));
}

TEST(ExpressionParser, CheckingPassAloneBuildsNothing) {
    CVxIndex index;
    bool whole = false;
    // A null output expression means check only. The result is the offset where the expression
    // stopped, here the comma at 14, and whole is set because ZIG is called.
    EXPECT_EQ(ParseExpression(&index, "ZIG(CLOSE,5)+1, rest", nullptr, true, &whole), 14);
    EXPECT_TRUE(whole);
    // A closing bracket with no partner ends the expression without being consumed: offset 0 here,
    // and 3 for 1+2) below.
    EXPECT_EQ(ParseExpression(&index, ")A", nullptr, true, nullptr), 0);
    CVxIndexExpression e;
    EXPECT_EQ(ParseExpression(&index, "1+2)", &e, true, nullptr), 3);
    EXPECT_EQ(e.tokenCount, 3u);
}

TEST(ExpressionParser, DeepNestingIsRefusedNotOverflowed) {
    std::string text;
    // A parser that recursed without a limit could exhaust the stack here. The test asks for an
    // ordinary failure at 5000 levels and success at 50, and leaves open where the limit lies
    // between them.
    for (int i = 0; i < 5000; ++i) text += "ABS(";
    text += "1";
    text += std::string(5000, ')');
    Line deep(text);
    EXPECT_FALSE(deep.ok);
    std::string fine;
    for (int i = 0; i < 50; ++i) fine += "ABS(";
    Line shallow(fine + "-1" + std::string(50, ')'));
    EXPECT_TRUE(shallow.ok) << shallow.Error();
}

// ---- references to another contract

namespace {

// Market 0 holds Shanghai codes, market 1 Shenzhen codes, market 2 futures.
class CrossReference : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order in the vector below gives the market numbers: SH codes resolve to 0 and SZ
        // codes to 1.
        MarketSetup sh, sz, futures;
        sh.id = 1000, sh.kind = 0, sh.folder = "sh";
        sz.id = 1001, sz.kind = 0, sz.folder = "sz";
        futures.id = 2000, futures.folder = "cffex";
        tree = std::make_unique<MarketTree>(std::vector<MarketSetup>{sh, sz, futures});
        tree->NameTable("sh", {{"010008", "a"}, {"600000", "b"}});
        tree->NameTable("sz", {{"000001", "c"}});
        tree->NameTable("cffex", {{"IF2406", "d"}});
        // A fatal failure in SetUp keeps the test body from running without a usable tree.
        ASSERT_TRUE(tree->Init());
    }
    void TearDown() override { tree.reset(); }
    std::unique_ptr<MarketTree> tree;
};

}  // namespace

TEST_F(CrossReference, CodesAreCheckedInTheMarketsUnlessAskedNotTo) {
    // Passing false turns the code check on, which needs the tree from SetUp. The quoted reference
    // becomes one operand, printed as 010008$.
    Line line("\"010008$CLOSE\"+1", false);
    ASSERT_TRUE(line.ok) << line.Error();
    EXPECT_EQ(line.Tokens(), "010008$ 1 +");
    CVxIndexRefother* ref = line.index.variables->expression->GetReference(0);
    // 255 marks a code written without an exchange prefix, even though the lookup found it.
    EXPECT_EQ(ref->market, 255);
    // The data type after the $ is bound to the same procedure as the built-in of that name.
    EXPECT_EQ(ref->proc, GetBuiltinFunctionProc("CLOSE"));
    EXPECT_EQ(ref->agentId, -1);

    struct Case {
        std::string text;
        uint8_t market;
        const char* code;
    };
    // The prefix turns into the market number and is cut from the code. Case does not matter, and
    // blanks or comments around either part are skipped.
    for (const Case& c : std::vector<Case>{{"\"SH600000$C\"", 0, "600000"},
                                           {"\"sz000001$vol\"", 1, "000001"},
                                           {"\" if2406 { } $ HIGH \"", 255, "IF2406"}}) {
        Line prefixed(c.text, false);
        ASSERT_TRUE(prefixed.ok) << c.text << " " << prefixed.Error();
        const CVxIndexRefother* r = prefixed.index.variables->expression->GetReference(0);
        EXPECT_EQ(r->market, c.market) << c.text;
        EXPECT_STREQ(r->code, c.code) << c.text;
    }

    Line unknown("\"999999$CLOSE\"", false);
    // The span starts after the opening quote and covers the code alone. For a prefixed code it
    // includes the prefix, hence 8 below.
    EXPECT_EQ(unknown.Error(), (CompileError{kMsgNoSuchContract, 1, 6}));
    // A prefixed code is looked up in its own exchange only.
    Line wrongExchange("\"SZ600000$CLOSE\"", false);
    EXPECT_EQ(wrongExchange.Error(), (CompileError{kMsgNoSuchContract, 1, 8}));
    EXPECT_TRUE(Line("\"999999$CLOSE\"", true).ok);
}

TEST(CrossReferenceForm, BadReferencesAreRefused) {
    struct Case {
        std::string text;
        const char* message;
        int32_t position, length;
    };
    // Six characters are the most for a code. SX is not taken as a prefix, so all eight characters
    // count and it is too long. A missing data type is marked at the $, a missing $ at the opening
    // quote.
    for (const Case& c : std::vector<Case>{
             {"1+\"1234567$CLOSE\"", kMsgCodeTooLong, 3, 7},
             {"\"SX600000$CLOSE\"", kMsgCodeTooLong, 1, 8},
             {"\"010008$MA\"", kMsgDataTypeNotReferable, 8, 2},
             {"\"010008$FOO\"", kMsgNoSuchDataType, 8, 3},
             {"\"010008$ \"", kMsgNoDataType, 7, 1},
             {"\" $CLOSE\"", kMsgNoContractCode, 2, 1},
             {"\"010008CLOSE\"", kMsgOnlyCrossReference, 0, 1},
             {"A+\"010008$CLOSE", kMsgNoClosingDoubleQuote, 2, 1},
             {"A \"010008$CLOSE\"", kMsgSyntax, 2, 1},
             {"MAX(CLOSE,\"010008$CLOSE\")", kMsgSyntax, 10, 1},
         }) {
        Line line(c.text);
        EXPECT_FALSE(line.ok) << c.text;
        EXPECT_EQ(line.Error(), (CompileError{c.message, c.position, c.length}))
            << c.text << " gave " << line.Error().text;
    }
    // The same reference that is refused as second argument in the table is accepted as first.
    Line first("MAX(\"010008$CLOSE\",CLOSE)");
    EXPECT_TRUE(first.ok) << first.Error();
}
