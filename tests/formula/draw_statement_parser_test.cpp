/*
 * Compiles short formulas built around one draw statement and checks the record it leaves, or the
 * error and its span. Drawn runs the whole compiler in its constructor, so upper-casing, line
 * parsing and the clean-up after a failure take part in the results. The tests then read the first
 * entry of index.draws, or the error when the text is bad. ColorScheme is shared global state: the
 * test that changes one of its slots sets it back to 0 afterwards.
 */
#include "formula/draw_statement_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "core/color_scheme.h"
#include "formula/compiler_messages.h"

using namespace vxtest;

namespace {

// Owns the index, so a pointer from Draw() dies with this object. Draw() is null after a failed
// compile and also when the text holds no draw statement.
struct Drawn {
    CVxIndex index;
    bool ok = false;
    // The result is stored rather than asserted, because the error tests expect it to be false.
    explicit Drawn(const std::string& text) { ok = CompileFormulaText(&index, text.c_str(), true); }
    const CVxIndexDraw* Draw() const { return index.draws; }
    CompileError Error() const { return ErrorOf(index); }
};

}  // namespace

TEST(DrawStatementParser, TextWithAlignmentColourAndFont) {
    Drawn d("DRAWTEXT(CLOSE>OPEN,LOW,'up'),ALIGN0,VALIGN2,COLORRED,FONTSIZE12;");
    ASSERT_TRUE(d.ok) << d.Error();
    const CVxIndexDraw* draw = d.Draw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->kind, kDrawText);
    // The low word holds the horizontal alignment and the high word the vertical one: ALIGN0 with
    // VALIGN2 gives 0x20000, and the default 0x10001 is 1 in both.
    EXPECT_EQ(draw->align, 0x20000u);
    EXPECT_EQ(draw->colour, 0x0000FFu);
    EXPECT_EQ(draw->fontSize, 12);
    // Quoted text is upper-cased together with the rest of the formula.
    EXPECT_STREQ(draw->text, "UP");
    EXPECT_EQ(Postfix(d.index, draw->condition), "CLOSE OPEN >");
    EXPECT_EQ(Postfix(d.index, draw->args[0]), "LOW");
    EXPECT_EQ(draw->args[1], nullptr);
    EXPECT_EQ(draw->flags, 0u);
    // A draw statement adds no line to the variable list.
    EXPECT_EQ(d.index.variables, nullptr);

    Drawn defaults("DRAWNUMBER(C>O, H, C, 2)");
    ASSERT_TRUE(defaults.ok) << defaults.Error();
    EXPECT_EQ(defaults.Draw()->align, 0x10001u);
    // Lies outside the 24-bit colours, so a statement without a colour can be told from one set to
    // black.
    EXPECT_EQ(defaults.Draw()->colour, 0xFFFFFFFFu);
    // Sizes from 8 to 72 are accepted, so 0 can stand for no size given.
    EXPECT_EQ(defaults.Draw()->fontSize, 0);
    EXPECT_EQ(defaults.Draw()->thickness, 1);
}

TEST(DrawStatementParser, EachKindFillsItsSlots) {
    // args counts the expressions after the condition. The text of DRAWBMP and the number of
    // DRAWICON are not among them, while the second condition of DRAWLINE is.
    struct Case {
        std::string text;
        DrawKind kind;
        bool condition;
        int args;
    };
    for (const Case& c : std::vector<Case>{
             {"DRAWICON(C>O,L,3);", kDrawIcon, true, 1},
             {"DRAWBMP(C>O,L,'A.BMP');", kDrawBmp, true, 1},
             {"DRAWBKBMP(ISLASTBAR,'BACK.BMP');", kDrawBkBmp, true, 0},
             {"DRAWGBK(ISLASTBAR,COLORRGB(255,0,0),COLORRGB(255,255,0),0);", kDrawGbk, true, 3},
             {"DRAWNUMBER(C>O,H,C,2);", kDrawNumber, true, 3},
             {"FILLRGN(C>O,H,L);", kDrawFillRgn, true, 2},
             {"STICKLINE(C>O,C,O,4,0);", kDrawStickLine, true, 4},
             {"DRAWKLINE(H,O,L,C);", kDrawKLine, false, 4},
             {"PARTLINE(C>O,C);", kDrawPartLine, true, 1},
             {"POLYLINE(C>O,C);", kDrawPolyLine, true, 1},
             {"DRAWBARLINE(H,O,L,C);", kDrawBarLine, false, 4},
             {"DRAWLINE(H>0,H,L>0,L,1);", kDrawLine, true, 4},
             {"DRAWSL(C>O,C,0.5,10,2);", kDrawSl, true, 4},
             {"VERTLINE(C>O);", kDrawVertLine, true, 0},
         }) {
        Drawn d(c.text);
        ASSERT_TRUE(d.ok) << c.text << " " << d.Error();
        const CVxIndexDraw* draw = d.Draw();
        EXPECT_EQ(draw->kind, c.kind) << c.text;
        EXPECT_EQ(draw->condition != nullptr, c.condition) << c.text;
        // Looks at all four slots: they fill from the front and the rest must be null.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(draw->args[i] != nullptr, i < c.args) << c.text << " argument " << i + 1;
        // In this table the flag comes from the statement kind alone, since no argument calls a
        // function that would need it.
        EXPECT_EQ((draw->flags & kIndexWholeRecompute) != 0, c.kind == kDrawPolyLine || c.kind == kDrawLine) << c.text;
    }
    Drawn klines("DRAWKLINE(H,O,L,C);");
    // Arguments stay in written order, H, O, L, C, and are not rearranged to open first.
    EXPECT_EQ(Postfix(klines.index, klines.Draw()->args[3]), "C");
    Drawn bitmap("DRAWBMP(C>O,L,'pic.bmp');");
    EXPECT_STREQ(bitmap.Draw()->text, "PIC.BMP");
    // A statement name followed by ':' names a line.
    Drawn line("DRAWTEXT:CLOSE;");
    ASSERT_TRUE(line.ok) << line.Error();
    EXPECT_EQ(line.Draw(), nullptr);
    EXPECT_STREQ(line.index.variables->name, "DRAWTEXT");
}

TEST(DrawStatementParser, IconNumbersAreKeptAsRead) {
    struct Case {
        std::string number;
        int32_t value;
    };
    // Ten digits are still read, and 9999999999 is held at the largest int32_t. Eleven digits are
    // an error, as the Errors test shows.
    for (const Case& c : std::vector<Case>{{"15", 15}, {"1", 1}, {"0", 0}, {"9999999999", 2147483647}}) {
        Drawn d("DRAWICON(C>O,LOW," + c.number + " );");
        ASSERT_TRUE(d.ok) << c.number << " " << d.Error();
        int32_t stored;
        // The icon number sits as raw bytes in the text buffer; memcpy reads it without alignment
        // or aliasing trouble.
        std::memcpy(&stored, d.Draw()->text, sizeof stored);
        EXPECT_EQ(stored, c.value) << c.number;
    }
}

TEST(DrawStatementParser, TextLengthLimit) {
    // 259 characters are the longest text accepted. One more is refused, with the position just
    // after the opening quote: 14 here, 13 for the shorter DRAWBKBMP call.
    const std::string text259(259, 'X');
    Drawn fits("DRAWTEXT(1,2,'" + text259 + "');");
    ASSERT_TRUE(fits.ok) << fits.Error();
    EXPECT_EQ(std::strlen(fits.Draw()->text), 259u);
    Drawn tooLong("DRAWTEXT(1,2,'" + text259 + "X');");
    EXPECT_EQ(tooLong.Error(), (CompileError{kMsgTextTooLong, 14, 260}));
    Drawn picture("DRAWBKBMP(1,'" + text259 + "X');");
    EXPECT_EQ(picture.Error(), (CompileError{kMsgPictureTooLong, 13, 260}));
}

TEST(DrawStatementParser, AttributesAllowedByStatement) {
    Drawn part("PARTLINE(CLOSE>OPEN,CLOSE),CROSSDOT,LINETHICK2;");
    ASSERT_TRUE(part.ok) << part.Error();
    EXPECT_EQ(part.Draw()->dotStyle, 10);
    EXPECT_EQ(part.Draw()->thickness, 2);
    for (auto [attribute, style] : std::vector<std::pair<std::string, int>>{{"CIRCLEDOT", 3}, {"POINTDOT", 9}}) {
        Drawn d("PARTLINE(C>O,C)," + attribute);
        ASSERT_TRUE(d.ok) << attribute;
        EXPECT_EQ(d.Draw()->dotStyle, style) << attribute;
    }
    ColorScheme.colors[5] = 0x123456;
    Drawn scheme("VERTLINE(C>O),COLORSYSCOLOR5,LINETHICK0;");
    ASSERT_TRUE(scheme.ok) << scheme.Error();
    // Clearing the slot before the check proves that the colour was copied during the compile. A
    // line behaves differently and keeps the slot number.
    ColorScheme.colors[5] = 0;
    EXPECT_EQ(scheme.Draw()->colour, 0x123456u);
    EXPECT_EQ(scheme.Draw()->thickness, 0);
    // The last attribute of a kind wins: ALIGN2 gives way to ALIGN1 while VALIGN3 stays, hence
    // 0x30001.
    Drawn later("DRAWTEXT(1,2,'A'),ALIGN2,VALIGN3,ALIGN1,FONTSIZE8,FONTSIZE72;");
    ASSERT_TRUE(later.ok) << later.Error();
    EXPECT_EQ(later.Draw()->align, 0x30001u);
    EXPECT_EQ(later.Draw()->fontSize, 72);
}

TEST(DrawStatementParser, Errors) {
    struct Case {
        std::string text;
        const char* message;
        // Positions are byte offsets from 0. A length of 0 means that the text ended where
        // something was still expected.
        int32_t position, length;
    };
    // With 17 bytes the following comma is at 17, FONTSIZE covers 18 to 25 and its number starts
    // at 26.
    const std::string t = "DRAWTEXT(1,2,'A')";  // 17 bytes
    // Numeric attributes fail in separate ways: no digits, eleven or more digits, or a value out
    // of range. The last case shows that offsets run on across leading blanks and earlier
    // statements.
    for (const Case& c : std::vector<Case>{
             {"DRAWTEXT(CLOSE>OPEN,LOW)", kMsgTooFewArgs, 23, 1},
             {"DRAWTEXT(CLOSE>OPEN,LOW,'')", kMsgEmptyText, 24, 2},
             {"DRAWBMP(1,2,'')", kMsgEmptyPicture, 12, 2},
             {"DRAWTEXT(1,2,'OPEN", kMsgUnexpectedEnd, 13, 5},
             {"DRAWTEXT(1,2,3)", kMsgStringExpected, 13, 1},
             {"DRAWTEXT 1", kMsgSyntax, 9, 1},
             {"DRAWTEXT(", kMsgSyntax, 9, 0},
             {"DRAWTEXT()", kMsgSyntax, 9, 1},
             {"DRAWTEXT(1,,'A')", kMsgSyntax, 11, 1},
             {"DRAWTEXT(1;2,'A')", kMsgSyntax, 10, 1},
             {"DRAWTEXT(1,2,'A' 4)", kMsgSyntax, 17, 1},
             {"PARTLINE(CLOSE>OPEN,CLOSE,1)", kMsgSyntax, 25, 1},
             {"STICKLINE(C>O,C,O,4,0),CROSSDOT", kMsgUnknownAttribute, 23, 8},
             {"STICKLINE(C>O,C,O,4,0),LINETHICK2", kMsgUnknownAttribute, 23, 10},
             {"STICKLINE(C>O,C,O,4,0),FONTSIZE9", kMsgUnknownAttribute, 23, 9},
             {"PARTLINE(C>O,C),CROSSDOTS", kMsgSyntax, 24, 1},
             {t + ",FONTSIZE7", kMsgRange872, 26, 1},
             {t + ",FONTSIZE73", kMsgRange872, 26, 2},
             {t + ",FONTSIZE", kMsgSyntaxRange872, 26, 0},
             {t + ",FONTSIZE12345678901", kMsgLong872, 26, 11},
             {t + ",ALIGN3", kMsgRange02, 23, 1},
             {t + ",ALIGNX", kMsgSyntax, 23, 1},
             {t + ",ALIGN1X", kMsgRange02, 24, 1},
             {t + ",ALIGN00000000000", kMsgLong02, 23, 11},
             {t + ",VALIGN4", kMsgRange03, 24, 1},
             {t + ",VALIGN00000000000", kMsgLong03, 24, 11},
             {t + ",COLORPINK", kMsgBadColour, 23, 4},
             {t + " X", kMsgSyntax, 18, 1},
             {"VERTLINE(1),LINETHICK9", kMsgRange07, 21, 1},
             {"VERTLINE(1),LINETHICKA", kMsgSyntaxRange07, 21, 1},
             {"VERTLINE(1),LINETHICK00000000001", kMsgLong07, 21, 11},
             {"DRAWICON(C>O,LOW,A)", kMsgRange114, 17, 1},
             {"DRAWICON(C>O,LOW,12345678901)", kMsgLong114, 17, 11},
             {"DRAWTEXT(1+,2,'A')", kMsgUnexpectedEnd, 11, 1},
             {"  A:1; DRAWLINE(1,2,3,4,FOO);", kMsgUndefined, 24, 3},
         }) {
        Drawn d(c.text);
        EXPECT_FALSE(d.ok) << c.text;
        EXPECT_EQ(d.Error(), (CompileError{c.message, c.position, c.length})) << c.text << " gave " << d.Error().text;
        // Holds even where the statement itself was complete and only an attribute after it was
        // wrong.
        EXPECT_EQ(d.index.draws, nullptr) << c.text;
    }
}
