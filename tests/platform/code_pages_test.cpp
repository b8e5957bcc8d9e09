// Code pages: narrow text of the ANSI page (GBK), UTF-8 and 1252 to wide characters and back, with the size query,
// a short buffer left untouched, and invalid input refused when asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win32/win32.h"

namespace {

// One conversion, checked from narrow to wide and, when the input is valid, back again. Both texts
// carry their own length, so no terminating zero takes part.
struct Case {
    const char* name;
    UINT codePage;
    std::string narrow;
    std::u16string wide;  // empty: the narrow text is invalid in that page
};

const std::vector<Case>& Cases() {
    // Where a hex escape is followed by a character that is itself a hex digit, the literal is
    // split: "\x80" "5" is two bytes, while "\x805" would be read as one escape. In the truncated
    // GBK case D6 D0 is a whole character and B9 a lead byte with nothing after it.
    static const std::vector<Case> cases = {
        {"ascii", CP_ACP, "IF2506 3850", u"IF2506 3850"},
        {"gbk two-byte", 936, "\xB2\xE2\xCA\xD4\xC2\xEB", u"测试码"},
        {"gbk euro and ascii", CP_ACP,
         "\x80"
         "5",
         u"\u20AC5"},
        {"gbk truncated lead byte", CP_ACP, "\xD6\xD0\xB9", u""},
        {"gbk lead with a bad trail", CP_ACP, "\xB2\x20", u""},
        {"utf-8 three-byte", CP_UTF8, "\xE8\xA1\x8C\xE6\x83\x85", u"行情"},
        {"utf-8 four-byte to a surrogate pair", CP_UTF8, "\xF0\x9F\x93\x88", u"\U0001F4C8"},
        {"utf-8 truncated", CP_UTF8, "\xE8\xA1", u""},
        {"utf-8 overlong", CP_UTF8, "\xC0\xAF", u""},
        {"utf-8 encoded surrogate", CP_UTF8, "\xED\xA0\x80", u""},
        {"1252 high row", 1252, "\x80\x93\xE9\x9F", u"\u20AC\u201C\u00E9\u0178"},
    };
    return cases;
}

// Calls twice: a null buffer of size 0 asks for the length, then the real call must return that
// same length. An empty result means that the size query failed, and the last error is left as
// that query set it for the caller to read.
std::u16string ToWide(UINT cp, DWORD flags, const std::string& text) {
    int n = MultiByteToWideChar(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::u16string();
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n), n);
    return out;
}

// The same two-step conversion in the other direction. The usedDefault pointer goes to both calls
// and must stay null for UTF-8, which refuses it with ERROR_INVALID_PARAMETER.
std::string ToNarrow(UINT cp, DWORD flags, const std::u16string& wide, BOOL* usedDefault = nullptr) {
    int n =
        WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, usedDefault);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(
        WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, usedDefault),
        n);
    return out;
}

}  // namespace

TEST(CodePages, TableConvertsBothWaysOrRefusesInvalidInput) {
    for (const Case& c : Cases()) {
        // Cleared first, so that the code read below can't be left over from the previous case.
        SetLastError(0);
        std::u16string wide = ToWide(c.codePage, MB_ERR_INVALID_CHARS, c.narrow);
        if (c.wide.empty()) {
            EXPECT_TRUE(wide.empty()) << c.name;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.name;
            // Without the flag the bad bytes become a replacement character and the call succeeds.
            std::u16string lenient = ToWide(c.codePage, 0, c.narrow);
            EXPECT_FALSE(lenient.empty()) << c.name;
            // The replacement differs by page: U+FFFD for UTF-8, a question mark for GBK.
            EXPECT_NE(lenient.find(c.codePage == CP_UTF8 ? u'\xFFFD' : u'?'), std::u16string::npos) << c.name;
            continue;
        }
        EXPECT_EQ(wide, c.wide) << c.name;
        // Going back must give the very same bytes, not merely an equivalent text.
        EXPECT_EQ(ToNarrow(c.codePage, 0, c.wide), c.narrow) << c.name;
    }
}

TEST(CodePages, TerminatedTextCountsItsZeroBothWays) {
    WCHAR wide[8];
    // A length of -1 means the text runs to its zero, which is converted and counted too: one
    // character plus the zero makes 2.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE8\xA1\x8C", -1, wide, 8), 2);
    // The explicit length keeps the zero in the comparison; built from the pointer alone, the
    // string would end before it.
    EXPECT_EQ(std::u16string(wide, 2), std::u16string(u"行\0", 2));
    char narrow[8];
    // Two GBK bytes plus the zero make 3.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"行", -1, narrow, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(narrow, 3), std::string("\xD0\xD0\0", 3));
}

TEST(CodePages, ShortBufferFailsAndWritesNothing) {
    // Filled with a marker so that a single written element would show.
    WCHAR wide[4] = {u'x', u'x', u'x', u'x'};
    SetLastError(0);
    // Six bytes hold three characters and there is room for two. The call must fail outright
    // rather than deliver the two that fit.
    EXPECT_EQ(MultiByteToWideChar(936, 0, "\xB2\xE2\xCA\xD4\xC2\xEB", 6, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(wide, 4), u"xxxx");

    char narrow[4] = {'x', 'x', 'x', 'x'};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"行情", 2, narrow, 4, nullptr, nullptr), 0) << "needs six bytes";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(narrow, 4), "xxxx");
}

TEST(CodePages, CharactersThePageLacksTakeTheDefaultCharacter) {
    BOOL used = FALSE;
    EXPECT_EQ(ToNarrow(CP_ACP, 0, u"A\u20A9B", &used), "A?B") << "the won sign is not in GBK";
    EXPECT_TRUE(used);
    char out[8];
    used = FALSE;
    // The caller's own default character replaces the one the page lacks, while é exists in 1252
    // as E9 and passes through.
    ASSERT_EQ(WideCharToMultiByte(1252, 0, u"\u4E2D\u00E9", 2, out, 8, "*", &used), 2);
    EXPECT_EQ(std::string(out, 2), "*\xE9");
    EXPECT_TRUE(used);
    // The flag is still TRUE from the call above, so this also shows that a conversion without
    // replacements resets it.
    ToNarrow(CP_ACP, 0, u"AB", &used);
    EXPECT_FALSE(used);

    // A lone surrogate is no character: refused in UTF-8 when asked, U+FFFD otherwise.
    const std::u16string lone =
        u"A\xD83D"
        "B";
    // The literal above is split for the same reason as in the table: B is a hex digit and would
    // be drawn into the escape.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 3, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // Only the surrogate is replaced, by the three bytes of U+FFFD; its neighbours survive, giving
    // five bytes in all.
    EXPECT_EQ(ToNarrow(CP_UTF8, 0, lone),
              "A\xEF\xBF\xBD"
              "B");
}

TEST(CodePages, BadArgumentsAndUnknownPagesAreRefused) {
    WCHAR wide[4];
    char narrow[4];
    // Nothing reads this value: passing its address is what makes the UTF-8 call invalid.
    BOOL used;
    // Each call has one bad argument and is otherwise well formed, with room for the result, so
    // the refusal can only come from that argument.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"unknown page", [&] { return MultiByteToWideChar(950, 0, "A", 1, wide, 4); }},
        {"zero length", [&] { return MultiByteToWideChar(CP_ACP, 0, "A", 0, wide, 4); }},
        {"null text", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4); }},
        {"utf-8 with a default character",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"A", 1, narrow, 4, "?", nullptr); }},
        {"utf-8 asking whether the default was used",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"A", 1, narrow, 4, nullptr, &used); }},
    };
    for (const auto& [name, call] : calls) {
        // Reset for each call, or the code set by one refusal would also satisfy the check after
        // the next.
        SetLastError(0);
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << name;
    }
}
