// Text and number helpers.
#include "core/string_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Feeds small literal inputs to free functions for bounded copying, trimming, ampersand doubling,
// tick differences and ratio scaling, and compares the exact results. The copy tests fill a buffer
// with 'x' first, so a byte the function must not touch can be told from one it wrote. The
// trimming and escaping functions work in place, so those tests hand over writable copies and then
// read the same object back.
TEST(StringHelpers, CopyAnsiToBufferCutsAndTerminates) {
    char buf[8];
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(CopyAnsiToBuffer("abc", buf, 0), 0);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(CopyAnsiToBuffer("abc", buf, 1), 0);
    EXPECT_EQ(buf[0], '\0');
    // Eight bytes hold seven characters and the NUL. The result counts what was copied, not the
    // ten characters of the source.
    EXPECT_EQ(CopyAnsiToBuffer("abcdefghij", buf, 8), 7);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(CopyAnsiToBuffer("ab", buf, 8), 2);
    EXPECT_STREQ(buf, "ab");
}

TEST(StringHelpers, CopyTextToBufferReadsNoFurtherThanItWrites) {
    char buf[4];
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(CopyTextToBuffer("abc", buf, 0), 0u);
    EXPECT_EQ(buf[0], 'x');
    // A source without a NUL is read only as far as the buffer holds.
    const char unterminated[3] = {'p', 'q', 'r'};
    // The size comes from the array type: four bytes leave room for three characters, so reading a
    // fourth would run past the source.
    EXPECT_EQ(CopyTextToBuffer(unterminated, buf), 3u);
    EXPECT_STREQ(buf, "pqr");
    EXPECT_EQ(CopyTextToBuffer("abcdef", buf), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(CopyTextToBuffer(nullptr, buf), 0u);
    EXPECT_STREQ(buf, "");
}

TEST(StringHelpers, AnsiToStaticBufferKeeps511) {
    AnsiString text(std::string(600, 'q'));
    char* out = AnsiToStaticBuffer(text);
    EXPECT_EQ(strlen(out), 511u);
    // The second call overwrites the first text, so a caller must use or copy the result before
    // calling again.
    EXPECT_EQ(AnsiToStaticBuffer("x"), out);  // one shared buffer
    EXPECT_STREQ(out, "x");
}

TEST(StringHelpers, TrimLeavesGbkBytes) {
    struct Case {
        std::string in, both, left, right;
    };
    for (const auto& c : std::vector<Case>{
             {"\t 股票 \r\n", "股票", "股票 \r\n", "\t 股票"},
             {"   ", "", "", ""},
             {"", "", "", ""},
             {"\x7f"
              "a\x01",
              "a", "a\x01",
              "\x7f"
              "a"},
             // 0xA1A1 is the GBK ideographic space; its bytes read as negative signed chars and stay
             {"\xA1\xA1x\xA1\xA1", "\xA1\xA1x\xA1\xA1", "\xA1\xA1x\xA1\xA1", "\xA1\xA1x\xA1\xA1"},
         }) {
        // Each function changes its argument, so each gets its own copy. The vectors hold no
        // terminator until the push_back calls, which also give the empty case a valid string.
        std::vector<char> both(c.in.begin(), c.in.end()), left = both, right = both;
        both.push_back('\0');
        left.push_back('\0');
        right.push_back('\0');
        TrimSpaces(both.data());
        TrimLeftSpaces(left.data());
        TrimRightSpaces(right.data());
        EXPECT_EQ(std::string(both.data()), c.both);
        EXPECT_EQ(std::string(left.data()), c.left);
        EXPECT_EQ(std::string(right.data()), c.right);
    }
}

TEST(StringHelpers, EscapeAmpersandsDoublesEach) {
    AnsiString text = "A&B&&";
    EscapeAmpersands(text);
    EXPECT_EQ(text.Str(), "A&&B&&&&");
    AnsiString plain = "买入";
    EscapeAmpersands(plain);
    EXPECT_EQ(plain.Str(), "买入");
}

TEST(StringHelpers, TicksElapsedAcrossTheWrap) {
    // Unsigned subtraction carries over the wrap: 0x10 - 0xFFFFFF00 is 0x110, which covers 0x100.
    // In the next line the difference is 0x100, one short of 0x101.
    EXPECT_TRUE(TicksElapsed(0xFFFFFF00u, 0x00000010u, 0x100));
    EXPECT_FALSE(TicksElapsed(0xFFFFFF00u, 0x00000000u, 0x101));
    EXPECT_TRUE(TicksElapsed(1000, 2000, 1000));
    EXPECT_FALSE(TicksElapsed(1000, 1999, 1000));
}

TEST(StringHelpers, ScaleRatioToReference) {
    double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b, ref, want;
    };
    // 300 / 2 is 150, and one step of ten down gives 15, the value near the reference 10. Rows
    // that expect the reference itself cover inputs for which no scaling is done, such as NaN.
    for (auto c : std::vector<Case>{{2, 300, 10, 15},
                                    {2, 300, 0.00005, 0.00005},
                                    {0.05, 300, 10, 10},
                                    {1, 2e15, 10, 10},
                                    {3, 3, 1000, 1000},   // 1 -> 1000 by three steps up
                                    {1, 1, 1e-3, 0.001},  // 1 -> 0.001 by steps down
                                    {nan, 300, 10, 10}}) {
        // The tolerance grows with the expected value, so 0.00005 is checked as strictly as 1000.
        EXPECT_NEAR(ScaleRatioToReference(c.a, c.b, c.ref), c.want, c.want * 1e-9) << c.a << " " << c.b << " " << c.ref;
    }
    // The difference of two infinities is NaN, so this case is compared by equality and stays out
    // of the table.
    EXPECT_EQ(ScaleRatioToReference(2, 300, inf), inf);
}

TEST(StringHelpers, ReceiveIsNeverStopped) {
    EXPECT_FALSE(IsReceiveStopped());
}

}  // namespace
