// Path resolution: the system's '\' paths in any case land on the files that exist, missing parts keep their
// spelling, and GBK names whose trail byte is '\' or an ASCII letter stay whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

std::string ReadThrough(const char* systemPath) {
    HANDLE h = CreateFileA(systemPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<not opened>";
    char buf[256];
    DWORD got = 0;
    ReadFile(h, buf, sizeof buf, &got, nullptr);
    CloseHandle(h);
    return std::string(buf, got);
}

}  // namespace

TEST(Paths, BackslashPathsInAnyCaseOpenTheFileOnDisk) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/a.ini", "cfg-a");
    tree.WriteFile("vexa/program/Skin/1/Skin.ini", "skin");
    struct Case {
        const char* system;
        const char* native;
    };
    for (auto c : std::vector<Case>{{"..\\CFG\\A.INI", "../cfg/a.ini"},
                                    {"../Cfg\\a.Ini", "../cfg/a.ini"},
                                    {".\\SKIN\\1\\skin.INI", "./Skin/1/Skin.ini"},
                                    {"skin/1/SKIN.ini", "Skin/1/Skin.ini"}}) {
        EXPECT_EQ(VxResolvePath(c.system), c.native) << c.system;
    }
    EXPECT_EQ(ReadThrough("..\\CFG\\A.INI"), "cfg-a");
    EXPECT_EQ(ReadThrough(".\\skin\\1\\SKIN.INI"), "skin");
}

TEST(Paths, MissingPartsKeepTheirSpellingAfterTheExistingOnes) {
    vxtest::RuntimeTree tree;
    EXPECT_EQ(VxResolvePath("..\\CFG\\Backup\\Setting.INI"), "../cfg/Backup/Setting.INI");
    EXPECT_EQ(VxResolvePath("..\\DATA\\SHFE\\..\\Day.dat"), "../data/SHFE/../Day.dat");
    // A folder created under the spelling given is then found in any case.
    ASSERT_TRUE(CreateDirectoryA("..\\CFG\\Backup", nullptr));
    EXPECT_TRUE(tree.Exists("vexa/cfg/Backup"));
    EXPECT_EQ(VxResolvePath("..\\cfg\\BACKUP\\x.ini"), "../cfg/Backup/x.ini");
}

TEST(Paths, AbsolutePathsAndTrailingSeparatorsKeepTheirShape) {
    vxtest::RuntimeTree tree;
    std::string root = tree.Root();
    EXPECT_EQ(VxResolvePath((root + "\\VEXA\\CFG\\").c_str()), root + "/vexa/cfg/");
    EXPECT_EQ(VxResolvePath((root + "/VexaUser").c_str()), root + "/VexaUser");
    EXPECT_EQ(VxResolvePath(""), "");
    EXPECT_EQ(VxResolvePath(nullptr), "");
}

TEST(Paths, TheExactSpellingWinsOverACaseVariant) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/Data.ini", "upper");
    tree.WriteFile("vexa/cfg/data.ini", "lower");
    EXPECT_EQ(ReadThrough("..\\cfg\\data.ini"), "lower");
    EXPECT_EQ(ReadThrough("..\\cfg\\Data.ini"), "upper");
}

TEST(Paths, GbkNameWithBackslashTrailByteSurvivesMapping) {
    vxtest::RuntimeTree tree;
    // "誠" is 0xD5 0x5C in GBK: its second byte is the backslash.
    const std::string name = "誠信.ini";
    ASSERT_EQ(name.substr(0, 2), std::string("\xD5\x5C"));
    std::string system = "..\\CFG\\" + name;
    EXPECT_EQ(VxResolvePath(system.c_str()), "../cfg/" + name);

    HANDLE h = CreateFileA(system.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "gbk", 3, &written, nullptr));
    CloseHandle(h);
    EXPECT_TRUE(tree.Exists("vexa/cfg/" + name));
    EXPECT_EQ(ReadThrough(system.c_str()), "gbk");

    // The same character as a folder name: one folder, not a split at its trail byte.
    std::string folder = "..\\cfg\\誠";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string inside = folder + "\\A.ini";
    h = CreateFileA(inside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(tree.Exists("vexa/cfg/誠/A.ini"));
}

TEST(Paths, CaseFoldingLeavesGbkTrailBytesAlone) {
    vxtest::RuntimeTree tree;
    // "奱" is 0x8A 0x61 and "夾" 0x8A 0x41: their trail bytes are 'a' and 'A', yet they are different characters.
    ASSERT_EQ(std::string("奱"), std::string("\x8A\x61"));
    ASSERT_EQ(std::string("夾"), std::string("\x8A\x41"));
    tree.WriteFile("vexa/cfg/奱.ini", "x");
    EXPECT_EQ(VxResolvePath("..\\cfg\\夾.INI"), "../cfg/夾.INI");
    EXPECT_EQ(VxResolvePath("..\\cfg\\奱.INI"), "../cfg/奱.ini");
}
