/*
 * Checks two splitters for text divided by bars: TakeBarField copies and trims one field and
 * returns where the next begins, and ParseAccountAnswer skips the first field and takes a code and
 * a text from the two after it.
 */
#include "core/take_bar_field.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mainframe/account_relay.h"

TEST(TakeBarField, TrimsTheFieldAndReturnsThePositionAfterTheBar) {
    const char* text = "  ab  |cd";
    char field[16];
    const char* rest = TakeBarField(text, field, sizeof field);
    EXPECT_STREQ(field, "ab");
    // The bar is at index 6, so the rest starts at 7.
    EXPECT_EQ(rest, text + 7);
}

TEST(TakeBarField, WithoutABarTakesTheWholeTrimmedTextAndReturnsItsEnd) {
    const char* text = " whole text  ";
    char field[32];
    EXPECT_EQ(TakeBarField(text, field, sizeof field), text + strlen(text));
    EXPECT_STREQ(field, "whole text");
}

TEST(TakeBarField, CutsTheCopyToTheBufferBeforeTrimming) {
    char field[5];
    // Five bytes hold "abc " and the terminator; the trim leaves abc, while the return still goes
    // past the bar.
    EXPECT_STREQ(TakeBarField("abc  defg|x", field, sizeof field), "x");
    EXPECT_STREQ(field, "abc");
}

TEST(AccountAnswer, SplitsSkippedCodeAndText) {
    struct Case {
        const char* line;
        int code;
        const char* text;
    } cases[] = {
        {"x|-1|bad", -1, "bad"},
        {"x|-1|bad\n", -1, "bad"},
        {"M| 5 | 请记住新密码。 \n", 5, "请记住新密码。"},
        {"x|0|", 0, ""},
        {"x", 0, ""},
        {"x|7", 7, ""},
        {"x|2|a|b\n", 2, "a"},
    };
    for (const Case& c : cases) {
        AccountAnswer answer;
        ParseAccountAnswer(c.line, answer);
        EXPECT_EQ(answer.code, c.code) << c.line;
        EXPECT_STREQ(answer.text, c.text) << c.line;
    }
}
