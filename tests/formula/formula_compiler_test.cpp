/*
 * Tests the compile of a whole formula: statements, line attributes, reference lines,
 * upper-casing, recompute flags and error spans. Most cases build a Compiled, which fills in a
 * name and parameters before compiling, and then walk the variable list or read the error. A
 * failed compile must leave nothing but its error, and the same record must compile normally
 * afterwards. The later tests take the text from the record's own buffer, from another record or
 * from a window, and finally make allocations fail one after another.
 */
#include "formula/formula_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "core/color_scheme.h"
#include "formula/compiler_messages.h"
#include "formula/draw_statement_parser.h"
#include "testing/harness.h"
#include "win32/layer.h"
#include "win32/winuser.h"

using namespace vxtest;

namespace {

struct Compiled {
    CVxIndex index;
    bool ok = false;
    // The default parameter N gives the name-clash case N:1; something to collide with.
    explicit Compiled(const std::string& text, std::initializer_list<const char*> params = {"N"}) {
        // Set before the compile so that tests can see it kept on success and emptied on failure.
        std::strcpy(index.name, "KDJ");
        AddParams(index, params);
        ok = CompileFormulaText(&index, text.c_str(), true);
    }
    CompileError Error() const { return ErrorOf(index); }
    // Counts intermediate := lines as well; draw statements and reference lines are not in this
    // list.
    int VariableCount() const {
        int n = 0;
        for (const CVxIndexVariable* v = index.variables; v; v = v->next) ++n;
        return n;
    }
};

}  // namespace

TEST(FormulaCompiler, EveryMessageFitsTheErrorFieldAndSurvivesTheLayer) {
    for (const char* message : kCompilerMessages) {
        // Strictly less, to leave room for the terminating zero. sizeof does not evaluate its
        // operand, so no index is built here.
        ASSERT_LT(std::strlen(message), sizeof CVxIndex{}.errorText) << message;
        CVxIndex index;
        index.SetError(message, 1, 2);
        EXPECT_EQ(ErrorOf(index).text, message);
        // The editor shows the message through the layer, which converts it to UTF-16 and back.
        EXPECT_EQ(VxUtf16ToGbk(VxGbkToUtf16(message)), message);
        // Takes a question mark as the sign of a character lost in conversion, so a message that
        // contains one itself would fail too.
        EXPECT_EQ(VxGbkToUtf16(message).find(u'?'), std::u16string::npos) << message;
    }
}

TEST(FormulaCompiler, LineStatementsAndIntermediateVariables) {
    // Line breaks, blanks and tabs between statements are skipped. The three statements give a
    // named line, an intermediate one and an unnamed one, in that order.
    Compiled c("MA5:MA(CLOSE,5);\r\n X:=C-O;\tCLOSE>OPEN,COLORRED;");
    ASSERT_TRUE(c.ok) << c.Error();
    ASSERT_EQ(c.VariableCount(), 3);
    const CVxIndexVariable* ma5 = c.index.variables;
    EXPECT_STREQ(ma5->name, "MA5");
    EXPECT_EQ(ma5->flags, uint32_t{kVariableDrawn});
    // Precision 4 and thickness 1 are what a line gets without attributes.
    EXPECT_EQ(ma5->precision, 4u);
    EXPECT_EQ(ma5->thickness, 1u);
    EXPECT_EQ(ma5->lineKind, kLinePlain);
    const CVxIndexVariable* x = ma5->next;
    EXPECT_STREQ(x->name, "X");
    // An intermediate line lacks the drawn flag but keeps its expression, so that later lines can
    // use it.
    EXPECT_EQ(x->flags, 0u);
    EXPECT_EQ(Postfix(c.index, x->expression), "C O -");
    const CVxIndexVariable* red = x->next;
    EXPECT_STREQ(red->name, "");
    EXPECT_EQ(red->flags, uint32_t{kVariableDrawn | kVariableColourGiven});
    EXPECT_EQ(red->colour, 0x0000FFu);
    // Must be null again once the compile is over, and not point at the last line built.
    EXPECT_EQ(c.index.currentVariable, nullptr);
    // Definition parts outside the formula stay.
    EXPECT_STREQ(c.index.name, "KDJ");
    EXPECT_EQ(c.index.paramCount, 1u);
}

TEST(FormulaCompiler, TextIsUpperCasedFromItsFirstStatement) {
    // Upper-casing starts at the first statement, so the comment before it keeps its case. The
    // double-byte comment further on comes back unchanged.
    Compiled c("{Mine} a:close;{5日均线} b:ma(a,5),colorred;");
    ASSERT_TRUE(c.ok) << c.Error();
    EXPECT_STREQ(c.index.formula, "{Mine} A:CLOSE;{5日均线} B:MA(A,5),COLORRED;");
    EXPECT_STREQ(c.index.variables->next->name, "B");

    // Blanks, comments and a comment left open all count as no formula, reported at 0 with length
    // 0.
    for (const char* empty : {"", " \r\n ", "{a}  {b}", "{never closed"}) {
        Compiled e(empty);
        EXPECT_FALSE(e.ok) << empty;
        EXPECT_EQ(e.Error(), (CompileError{kMsgEmptyFormula, 0, 0})) << empty;
    }
    // Semicolons alone do count as a formula: empty statements are skipped and the result simply
    // has no lines.
    Compiled semicolons(";;");
    EXPECT_TRUE(semicolons.ok);
    EXPECT_EQ(semicolons.VariableCount(), 0);
}

TEST(FormulaCompiler, AttributesOfLines) {
    struct Case {
        std::string attributes;
        uint8_t kind;
        uint32_t precision, thickness, colour, flags;
    };
    // The colour-given bit tells a chosen colour from none, since colour is 0 in both a plain line
    // and COLOR000000.
    const uint32_t drawn = kVariableDrawn, given = kVariableDrawn | kVariableColourGiven;
    const uint32_t scheme = given | kVariableSchemeColour;
    // Six hex digits are taken directly as the COLORREF value, so COLOR0000ff is red.
    // COLORSYSCOLOR7 stores slot number 7 and sets the scheme flag instead of storing a colour.
    // Later attributes replace earlier ones: PRECIS6,PRECIS2 leaves 2, and COLORRED after
    // COLORSYSCOLOR63 also removes the scheme flag.
    for (const Case& c : std::vector<Case>{
             {"", kLinePlain, 4, 1, 0, drawn},
             {",STICK", kLineStick, 4, 1, 0, drawn},
             {",COLORSTICK", kLineColorStick, 4, 1, 0, drawn},
             {",VOLSTICK", kLineVolStick, 4, 1, 0, drawn},
             {",KSTICK", kLineKStick, 4, 1, 0, drawn},
             {",BARSTICK", kLineBarStick, 4, 1, 0, drawn},
             {",TOWERSTICK", kLineTowerStick, 4, 1, 0, drawn},
             {",POINTFIGURE", kLinePointFigure, 4, 1, 0, drawn},
             {",CIRCLEDOT", kLineCircleDot, 4, 1, 0, drawn},
             {",CROSSDOT", kLineCrossDot, 4, 1, 0, drawn},
             {",POINTDOT", kLinePointDot, 4, 1, 0, drawn},
             {",SSL_VEXAINTERNAL", kLineSslInternal, 4, 1, 0, drawn},
             {", PRECIS0 , LINETHICK7 {thick}", kLinePlain, 0, 7, 0, drawn},
             {",PRECIS6,PRECIS2", kLinePlain, 2, 1, 0, drawn},
             {",COLOR0000ff", kLinePlain, 4, 1, 0x0000FF, given},
             {",COLOR123456", kLinePlain, 4, 1, 0x123456, given},
             {",COLORLIGREEN", kLinePlain, 4, 1, 0x00FF84, given},
             {",COLORFUCHSIA", kLinePlain, 4, 1, 0xFF00FF, given},
             {",COLORSYSCOLOR7", kLinePlain, 4, 1, 7, scheme},
             {",COLORSYSCOLOR07", kLinePlain, 4, 1, 7, scheme},
             {",COLORSYSCOLOR63,COLORRED", kLinePlain, 4, 1, 0x0000FF, given},
         }) {
        Compiled line("A:CLOSE" + c.attributes + ";");
        ASSERT_TRUE(line.ok) << c.attributes << " " << line.Error();
        const CVxIndexVariable* v = line.index.variables;
        EXPECT_EQ(v->lineKind, c.kind) << c.attributes;
        EXPECT_EQ(v->precision, c.precision) << c.attributes;
        EXPECT_EQ(v->thickness, c.thickness) << c.attributes;
        EXPECT_EQ(v->colour, c.colour) << c.attributes;
        // Compares the whole flag word, so a stray extra bit fails as well.
        EXPECT_EQ(v->flags, c.flags) << c.attributes;
    }
}

TEST(FormulaCompiler, StatementErrors) {
    struct Case {
        std::string text;
        const char* message;
        int32_t position, length;
    };
    // Each character takes two bytes, so the reported length is 16: spans count bytes.
    const std::string longName = "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4";  // 8 characters
    // In A:CLOSE,PRECIS7 the attribute starts at 8 and its digit is at 14, which is where the
    // error points. A bad hex colour marks the first wrong digit, 15 for 00GG00. An empty
    // expression has nothing to mark and points at the start of its statement. Without the comma,
    // COLORRED is read as a name in the expression and is therefore undefined.
    for (const Case& c : std::vector<Case>{
             {"A:CLOSE,STICK ;", kMsgSyntax, 13, 1},
             {"A:CLOSE,STICKS;", kMsgSyntax, 13, 1},
             {"A:CLOSE,PRECIS7;", kMsgRange06, 14, 1},
             {"A:CLOSE,PRECIS12345678901;", kMsgLong06, 14, 11},
             {"A:CLOSE,PRECIS;", kMsgSyntax, 14, 1},
             {"A:CLOSE,PRECIS2X;", kMsgRange06, 15, 1},
             {"A:CLOSE,LINETHICK8;", kMsgRange07, 17, 1},
             {"A:CLOSE,LINETHICK", kMsgSyntaxRange07, 17, 0},
             {"A:CLOSE,LINETHICK1Y;", kMsgRange07, 18, 1},
             {"A:CLOSE,LINETHICK00000000001;", kMsgLong07, 17, 11},
             {"A:CLOSE,COLORSYSCOLOR64;", kMsgBadColour, 13, 10},
             {"A:CLOSE,COLORSYSCOLOR;", kMsgBadColour, 13, 8},
             {"A:CLOSE,COLORBLACK;", kMsgBadColour, 13, 5},
             {"A:CLOSE,COLOR00GG00;", kMsgBadColour, 15, 1},
             {"A:CLOSE,COLOR;", kMsgBadColour, 13, 1},
             {"A:CLOSE,DOTTED;", kMsgUnknownAttribute, 8, 6},
             {"A:CLOSE,;", kMsgUnknownAttribute, 8, 1},
             {"A:CLOSE,", kMsgUnknownAttribute, 8, 0},
             {"A:CLOSE COLORRED;", kMsgUndefined, 8, 8},
             {"A:CLOSE 5;", kMsgSyntax, 8, 1},
             {"A:CLOSE)", kMsgSyntax, 7, 1},
             {",A;", kMsgSyntax, 0, 1},
             {longName + ":1;", kMsgNameTooLong, 0, 16},
             {"N:1;", kMsgNameIsParam, 0, 1},
             {"A:1; A:2;", kMsgNameIsVariable, 5, 1},
             {"A: ;", kMsgEmptyExpression, 0, 1},
             {"A:=,1;", kMsgEmptyExpression, 0, 1},
             {"A:", kMsgEmptyExpression, 0, 1},
             // Positions count from the start of the text, leading blanks and comments included.
             {"{x}  MA5:MA(CLOSE,5);\n B:CLOSE*-1;", kMsgSyntax, 31, 1},
         }) {
        Compiled line(c.text);
        EXPECT_FALSE(line.ok) << c.text;
        EXPECT_EQ(line.Error(), (CompileError{c.message, c.position, c.length}))
            << c.text << " gave " << line.Error().text;
    }
}

TEST(FormulaCompiler, AFailureLeavesOnlyTheError) {
    // The first three statements are valid and have already produced a reference line, a line and
    // a draw when the fourth fails at its minus, offset 48.
    Compiled c("REFLINE:50; A:CLOSE; DRAWTEXT(1,2,'X'); B:CLOSE*-1;");
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.index.variables, nullptr);
    EXPECT_EQ(c.index.draws, nullptr);
    EXPECT_EQ(c.index.refLineCount, 0u);
    // Parameters and name go as well, although the caller set them and not the formula. Whoever
    // compiles the record again must add them again if the text uses them.
    EXPECT_EQ(c.index.paramCount, 0u);
    EXPECT_STREQ(c.index.name, "");
    EXPECT_EQ(c.index.currentVariable, nullptr);
    EXPECT_EQ(c.Error(), (CompileError{kMsgSyntax, 48, 1}));
    // A later compile of the same record starts afresh.
    ASSERT_TRUE(CompileFormulaText(&c.index, "A:1;", true));
    EXPECT_EQ(c.Error(), (CompileError{"", 0, 0}));
}

TEST(FormulaCompiler, ReferenceLines) {
    // Blanks are allowed around a number and between its sign and digits, and a comment may follow
    // it.
    Compiled c("REFLINE:-20, 0 ,20.5,+ 3 {three};A:CLOSE;");
    ASSERT_TRUE(c.ok) << c.Error();
    ASSERT_EQ(c.index.refLineCount, 4u);
    const double values[] = {-20, 0, 20.5, 3};
    // Decimals follow the typed text: 20.5 has one, the whole numbers none.
    const uint32_t decimals[] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.index.refLines[i].value, values[i]);
        EXPECT_EQ(c.index.refLines[i].decimals, decimals[i]);
    }
    EXPECT_EQ(c.VariableCount(), 1);

    std::string many = "REFLINE:";
    // Writes 18 values and the final 1 makes 19. Sixteen are kept and the surplus is dropped
    // without an error.
    for (int i = 1; i <= 18; ++i) many += std::to_string(i % 17) + ",";
    Compiled capped(many + "1;");
    ASSERT_TRUE(capped.ok) << capped.Error();
    EXPECT_EQ(capped.index.refLineCount, 16u);
    // An empty list is accepted too.
    EXPECT_TRUE(Compiled("REFLINE:").ok);

    struct Case {
        std::string text;
        const char* message;
        int32_t position, length;
    };
    // A number with two points is marked as a whole, 5 characters, while a stray character after a
    // number is marked alone. A second REFLINE is refused at its keyword, and an empty place
    // between commas at the second comma.
    for (const Case& e : std::vector<Case>{
             {"REFLINE:1.2.3;", kMsgBadNumber, 8, 5},
             {"REFLINE:ABC;", kMsgRefLineNumber, 8, 1},
             {"REFLINE:1,2; REFLINE:3;", kMsgRefLineTwice, 13, 7},
             {"REFLINE:1 2;", kMsgBadNumber, 9, 1},
             {"REFLINE:12X;", kMsgBadNumber, 10, 1},
             {"REFLINE:-;", kMsgBadNumber, 9, 1},
             {"REFLINE:5,,6;", kMsgRefLineNumber, 10, 1},
         }) {
        Compiled line(e.text);
        EXPECT_FALSE(line.ok) << e.text;
        EXPECT_EQ(line.Error(), (CompileError{e.message, e.position, e.length})) << e.text;
    }
}

TEST(FormulaCompiler, WholeRecomputationFollowsTheCalledFunctions) {
    struct Case {
        std::string text;
        bool whole;
    };
    // The need spreads outwards: ZIG inside MA inside a sum still marks the index. STICKLINE is
    // marked only when an argument calls such a function, POLYLINE and DRAWLINE whatever their
    // arguments are.
    for (const Case& c : std::vector<Case>{{"A:BACKSET(C>O,2);", true},
                                           {"A:REFX(C,1);", true},
                                           {"A:ZIG(3,5);", true},
                                           {"A:FILTER(C>O,5);", true},
                                           {"A:SAR(10,2,20);", true},
                                           {"A:SAR_VEXA(10,2,20);", true},
                                           {"A:MA(ZIG(3,5),2)+1;", true},
                                           {"A:MA(C,5); B:REF(C,1);", false},
                                           {"STICKLINE(C>O,REFX(C,1),O,1,0);", true},
                                           {"STICKLINE(C>O,C,O,1,0);", false},
                                           {"POLYLINE(C>O,C);", true},
                                           {"DRAWLINE(H>0,H,L>0,L,0);", true}}) {
        Compiled line(c.text);
        ASSERT_TRUE(line.ok) << c.text << " " << line.Error();
        EXPECT_EQ((line.index.flags & kIndexWholeRecompute) != 0, c.whole) << c.text;
    }
    // The flag is also kept per line, so the MA line beside a REFX line stays unmarked.
    Compiled mixed("A:MA(C,5); B:REFX(C,1);");
    EXPECT_EQ(mixed.index.variables->flags & kVariableWholeRecompute, 0u);
    EXPECT_EQ(mixed.index.variables->next->flags & kVariableWholeRecompute, uint32_t{kVariableWholeRecompute});
    // A stored flag survives a compile that does not need it.
    CVxIndex stored;
    stored.flags = kIndexWholeRecompute | kIndexOwnAxis;
    ASSERT_TRUE(CompileFormulaText(&stored, "A:C;", true));
    EXPECT_EQ(stored.flags, uint32_t{kIndexWholeRecompute | kIndexOwnAxis});
}

TEST(FormulaCompiler, TheRecordsOwnBufferMayBeCompiledAgain) {
    CVxIndex index;
    ASSERT_TRUE(CompileFormulaText(&index, "a:c;", true));
    char* buffer = index.formula;
    // Source and destination are the same memory here, so the compiler must not free or clear the
    // buffer before it has read the text. The unchanged pointer shows that the buffer was reused.
    ASSERT_TRUE(CompileFormulaText(&index, index.formula, true));
    EXPECT_EQ(index.formula, buffer);
    EXPECT_STREQ(index.formula, "A:C;");
    // Leading blanks are stored with the text, so the formula is at least 6000 bytes long although
    // its only statement has four.
    const std::string big(6000, ' ');
    ASSERT_TRUE(CompileFormulaText(&index, (big + "B:O;").c_str(), true));
    EXPECT_STREQ(index.variables->name, "B");
    EXPECT_GE(std::strlen(index.formula), 6000u);
}

TEST(FormulaCompiler, CopyAndCompileBuildsTheCopysOwnLines) {
    CVxIndex source;
    std::strcpy(source.name, "MACD");
    std::strcpy(source.description, "平滑异同平均");
    AddParams(source, {"SHORT", "LONG"});
    source.flags = kIndexOwnAxis;
    source.SetNotes("notes");
    // Lower case shows which record gets upper-cased. The unknown code NOSUCH must not fail the
    // compile, so contract codes go unchecked on this path.
    source.SetFormula("diff:ema(close,short)-ema(close,long);refline:0;\"NOSUCH$CLOSE\";");
    CVxIndex target;
    // A stale error is planted to see that a successful compile clears it.
    target.SetError("old", 3, 4);
    EXPECT_EQ(CopyAndCompile(&target, &source), &target);
    EXPECT_STREQ(target.name, "MACD");
    EXPECT_STREQ(target.description, "平滑异同平均");
    EXPECT_EQ(target.paramCount, 2u);
    EXPECT_EQ(target.flags, uint32_t{kIndexOwnAxis});
    EXPECT_STREQ(target.notes, "notes");
    ASSERT_NE(target.variables, nullptr);
    EXPECT_STREQ(target.variables->name, "DIFF");
    EXPECT_EQ(Postfix(target, target.variables->expression), "EMA EMA -");
    EXPECT_EQ(target.refLineCount, 1u);
    EXPECT_EQ(ErrorOf(target), (CompileError{"", 0, 0}));
    // The source is never compiled: its text keeps its case and it has no lines.
    EXPECT_EQ(source.variables, nullptr);
    EXPECT_EQ(source.formula[0], 'd');

    // The plus has no right operand, so the error is at the semicolon, offset 7. The failure also
    // wipes the lines of the earlier success and the name and parameters just copied.
    source.SetFormula("A:LONG+;");
    CopyAndCompile(&target, &source);
    EXPECT_EQ(target.variables, nullptr);
    EXPECT_STREQ(target.name, "");
    EXPECT_EQ(target.paramCount, 0u);
    EXPECT_EQ(ErrorOf(target), (CompileError{kMsgUnexpectedEnd, 7, 1}));
}

TEST(FormulaCompiler, WindowTextIsCompiledFromTheEditBox) {
    // A window class can be registered once per process, so the flag lets the test be repeated in
    // one run.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        // The default procedure already stores and returns window text, so a plain window can
        // stand in for an edit box.
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VxFormulaBox";
        registered = RegisterClassExA(&wc) != 0;
    }
    HWND edit = CreateWindowExA(0, "VxFormulaBox", "a:c+1;", 0, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    CVxIndex index;
    EXPECT_TRUE(CompileFormula(&index, edit, false));
    EXPECT_STREQ(index.formula, "A:C+1;");
    SetWindowTextA(edit, "  {only a comment}");
    EXPECT_FALSE(CompileFormula(&index, edit, false));
    EXPECT_EQ(ErrorOf(index), (CompileError{kMsgEmptyFormula, 0, 0}));
    SetWindowTextA(edit, "");
    EXPECT_FALSE(CompileFormula(&index, edit, false));
    DestroyWindow(edit);
}

TEST(FormulaCompiler, AFailedAllocationIsReportedAndLeavesNothingHalfBuilt) {
    // Mixes a reference line, nested calls, a contract reference, a draw statement and an
    // intermediate line, so that different kinds of allocation come up for failure.
    const char* text = "REFLINE:1; A:MA(CLOSE,5)+\"IF2406$C\"*MAX(O,H); DRAWTEXT(C>O,L,'X'); B:=A*2;";
    bool sawFailure = false;
    // Each round lets a later allocation fail. Once nth exceeds the number the compile makes, it
    // succeeds, and the full result is checked instead.
    for (int nth = 1; nth <= 40; ++nth) {
        CVxIndex index;
        bool ok;
        {
            // The fault covers only the compile: the index is built before it, and the block ends
            // before the checks allocate anything.
            vxtest::ScopedFault fault(VxFault::Allocation, nth);
            ok = CompileFormulaText(&index, text, true);
        }
        if (ok) {
            int lines = 0;
            for (const CVxIndexVariable* v = index.variables; v; v = v->next) ++lines;
            // A and B; the reference line and the draw statement are not lines.
            EXPECT_EQ(lines, 2) << nth;
            ASSERT_NE(index.draws, nullptr) << nth;
            continue;
        }
        sawFailure = true;
        EXPECT_EQ(ErrorOf(index).text, kMsgNoMemory) << nth;
        EXPECT_EQ(index.variables, nullptr) << nth;
        EXPECT_EQ(index.draws, nullptr) << nth;
    }
    // Without this the test would also pass if no fault ever fired.
    EXPECT_TRUE(sawFailure);
}
