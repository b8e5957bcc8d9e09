// The case-blind comparison: ASCII letters fold, GBK characters stay whole, null pointers equal nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_case.h"

namespace {

TEST(TextCase, EqualsFoldsAsciiLettersOnly) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"ZJS", "zjs", true},
        {"Sysdnlst.INI", "sysdnlst.ini", true},
        {"abc", "abcd", false},
        {"", "", true},
        {"a[", "A{", false},  // '[' and '{' sit 0x20 apart but are not letters
        // 0x81 0x41 and 0x81 0x61 are two different characters: a trail byte never folds.
        {"\x81\x41", "\x81\x61", false},
        {"\xB6\xA1x", "\xB6\xA1X", true},
        {"\xB6\xA1", "\xB6\xA2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsNoCase(std::string_view(c.a), std::string_view(c.b)), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsNoCase(c.a.c_str(), c.b.c_str()), c.equal) << c.a << " / " << c.b;
    }
}

TEST(TextCase, NullPointerEqualsNothing) {
    EXPECT_FALSE(EqualsNoCase(static_cast<const char*>(nullptr), ""));
    EXPECT_FALSE(EqualsNoCase("", static_cast<const char*>(nullptr)));
}

TEST(TextCase, StartsWithComparesOnlyThePrefix) {
    EXPECT_TRUE(StartsWithNoCase("..\\Cfg\\VxPage3.ppg", "..\\cfg\\vxpage"));
    EXPECT_TRUE(StartsWithNoCase("HTTP://127.0.0.1/", "http://"));
    EXPECT_TRUE(StartsWithNoCase("zjs", ""));
    EXPECT_FALSE(StartsWithNoCase("ZJ", "ZJS"));
    EXPECT_FALSE(StartsWithNoCase("\x81\x41z", "\x81\x61"));
}

}  // namespace
