/*
 * Pins down the low-level scanners over formula text, which work on bare pointers into the
 * caller's buffer. Forward scans end at the terminating zero; backward ones are given the start of
 * the text as their limit and begin on the last character to look at, not one past it. The number
 * and draw-name checks take an explicit length, so the text they judge may sit in the middle of a
 * formula.
 */
#include "formula/formula_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormulaText, BlanksAreControlBytesSpaceDelAndFf) {
    // Byte 0 must not count as blank, or a forward skip would run past the terminator.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsFormulaBlank(static_cast<unsigned char>(b)), (b >= 1 && b <= 32) || b == 127 || b == 255) << b;
}

TEST(FormulaText, CommentsAreSkippedWithBlanks) {
    const char* text = "  {a} \r\n {b}\tMA(C,5);{5日均线}";
    const char* p = SkipBlanksAndComments(text);
    EXPECT_EQ(*p, 'M');
    // The offset is found in a temporary copy but added to the original pointer, so semi stays
    // valid after the copy is gone.
    const char* semi = std::string(text).find(';') + text;
    EXPECT_EQ(*SkipBlanksAndComments(semi + 1), '\0');
    // An unclosed brace swallows everything up to the terminator, including the semicolon and the
    // statement after it.
    const char* unclosed = " {never closed ; X:1;";
    EXPECT_EQ(*SkipBlanksAndComments(unclosed), '\0');
    EXPECT_EQ(*SkipBlanks("  {x}"), '{');
}

TEST(FormulaText, BackwardSkipStopsAtTextStart) {
    const char* text = "X {c} ";
    const char* end = text + 5;
    EXPECT_EQ(SkipBlanksAndCommentsBack(end, text), text);
    const char* onlyBlanks = "  {c}";
    // Nothing left: the position one before the start, as an offset from it.
    EXPECT_EQ(SkipBlanksAndCommentsBack(onlyBlanks + 4, onlyBlanks) - onlyBlanks, -1);
    // Mirror case of the unclosed brace: a closing brace with no opener consumes the text back
    // past its start.
    const char* unopened = "c} ";
    EXPECT_EQ(SkipBlanksAndCommentsBack(unopened + 2, unopened) - unopened, -1);
}

TEST(FormulaText, ExpectCharLooksPastComments) {
    const char* text = "MA {x} (C,5)";
    // The result points at the bracket itself (offset 7), not behind it; a mismatch gives null.
    EXPECT_EQ(ExpectChar(text + 2, '('), text + 7);
    EXPECT_EQ(ExpectChar(text + 2, ','), nullptr);
}

TEST(FormulaText, NumberText) {
    struct Case {
        std::string text;
        bool ok;
        double value;
    };
    // Empty text and a lone point pass as 0, signs and exponents are refused, and 31 characters is
    // the longest text accepted.
    for (const auto& c : std::vector<Case>{{"12", true, 12},
                                           {"12.5", true, 12.5},
                                           {"12.", true, 12},
                                           {".5", true, 0.5},
                                           {"", true, 0},
                                           {".", true, 0},
                                           {"1.2.3", false, 0},
                                           {"1e5", false, 0},
                                           {"-1", false, 0},
                                           {std::string(31, '7'), true, 7.777777777777778e30},
                                           {std::string(32, '7'), false, 0}}) {
        EXPECT_EQ(IsNumberText(c.text.data(), static_cast<int>(c.text.size())), c.ok) << c.text;
        // Refused text also converts to 0, so only IsNumberText tells it from a real zero.
        EXPECT_DOUBLE_EQ(NumberTextToDouble(c.text.data(), static_cast<int>(c.text.size())), c.value) << c.text;
    }
}

TEST(FormulaText, WordBackward) {
    char buffer[64];
    std::string text = "A+MA2.5_X";
    EXPECT_EQ(ScanWordBackward(text.data() + text.size() - 1, text.data(), buffer), 7);
    EXPECT_STREQ(buffer, "MA2.5_X");
    // Starting on an operator yields that single character as the word.
    EXPECT_EQ(ScanWordBackward(text.data() + 1, text.data(), buffer), 1);
    EXPECT_STREQ(buffer, "+");
    // A GBK character (lead, trail) belongs to the word; a trail byte 0x7F does not.
    std::string gbk = "+\xD6\xD0X";
    EXPECT_EQ(ScanWordBackward(gbk.data() + 3, gbk.data(), buffer), 3);
    std::string bad = "+\xD6\x7FX";
    EXPECT_EQ(ScanWordBackward(bad.data() + 3, bad.data(), buffer), 1);
    std::string longWord(100, 'A');
    // The word is cut at 62 characters, which with the terminator fits the 64-byte buffer.
    EXPECT_EQ(ScanWordBackward(longWord.data() + 99, longWord.data(), buffer), 62);
}

TEST(FormulaText, DrawNamesMatchExactLength) {
    EXPECT_TRUE(IsDrawFunctionName("DRAWTEXT", 8));
    // The length bounds the name, so the bracket behind it is ignored.
    EXPECT_TRUE(IsDrawFunctionName("DRAWSL(", 6));
    EXPECT_FALSE(IsDrawFunctionName("DRAWTEXTX", 9));
    EXPECT_FALSE(IsDrawFunctionName("DRAWTEXT", 7));
    EXPECT_FALSE(IsDrawFunctionName("drawtext", 8));
}
