// The file layer and the folder helpers, on real files in a temporary runtime tree.
#include "core/efile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dir_helpers.h"
#include "testing/harness.h"

namespace {

// Checks the handle-based file calls and the folder helpers; apart from the mode table, the tests
// work on real files in a RuntimeTree of their own. Program paths are relative to a folder one
// level below vexa, so "..\\data\\f.dat" is the file the tree calls "vexa/data/f.dat". A
// successful open gives a positive handle and a failed one -1; the handle then goes to the other
// calls and has to be closed.
TEST(EFile, ParseModeTable) {
    struct Case {
        const char* mode;
        uint8_t flags;
        int length;
    };
    // In the flags, 0x01 is read, 0x02 write, 0x20 append, and 0x10 is set when no b was seen. A
    // plus counts only in second place: "r+b" gives 0x03, but "rb+" stays at 0x01. Case does not
    // matter, an empty or unknown mode falls back to reading, and the result is the length of the
    // whole text.
    for (auto c : std::vector<Case>{{"", 0x11, 0},
                                    {"r", 0x11, 1},
                                    {"rb", 0x01, 2},
                                    {"wb", 0x02, 2},
                                    {"ab", 0x22, 2},
                                    {"w+", 0x13, 2},
                                    {"r+b", 0x03, 3},
                                    {"rb+", 0x01, 3},
                                    {"R+B", 0x03, 3},
                                    {"x", 0x11, 1},
                                    {"ab+zz", 0x22, 5}}) {
        // Starting with every bit set shows that the flags are overwritten, not merged.
        uint8_t flags = 0xFF;
        EXPECT_EQ(EFileParseMode(c.mode, flags), c.length) << c.mode;
        EXPECT_EQ(flags, c.flags) << c.mode;
    }
}

TEST(EFile, WriteModeOpensWithoutTruncating) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/data/f.dat", std::string(100, 'o'));
    int32_t h = EFileOpen("..\\data\\f.dat", "wb", 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(EFileWrite(h, "0123456789", 1, 10), 10u);
    EXPECT_EQ(EFileSize(h), 100u);
    // The handle is still open here, so the bytes are visible to another reader before the close.
    EXPECT_EQ(tree.ReadFile("vexa/data/f.dat"), "0123456789" + std::string(90, 'o'));
    EXPECT_EQ(EFileTruncate(h, 10), 10u);
    EXPECT_EQ(EFileSize(h), 10u);
    EFileClose(h);
    EXPECT_EQ(tree.ReadFile("vexa/data/f.dat"), "0123456789");
}

TEST(EFile, AppendCreatesAndReadNeedsTheFile) {
    vxtest::RuntimeTree tree;
    // Read mode fails on a missing file and must not create it, while append mode below does.
    EXPECT_EQ(EFileOpen("..\\data\\missing.dat", "rb", 0), -1);
    EXPECT_FALSE(tree.Exists("vexa/data/missing.dat"));
    int32_t h = EFileOpen("..\\data\\new.dat", "ab", 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(EFileTell(h), 0u);
    EXPECT_EQ(EFileWrite(h, "abc", 3, 1), 3u);
    EFileClose(h);
    h = EFileOpen("..\\data\\new.dat", "ab", 0);
    EXPECT_EQ(EFileTell(h), 3u);  // append moves to the end
    EFileClose(h);
    EXPECT_EQ(tree.ReadFile("vexa/data/new.dat"), "abc");
    for (const char* path : {"", static_cast<const char*>(nullptr)}) EXPECT_EQ(EFileOpen(path, "rb", 0), -1);
    EXPECT_EQ(EFileOpen("..\\data\\new.dat", nullptr, 0), -1);
}

TEST(EFile, PlusInSecondPlaceOnlyGivesReadAndWrite) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/data/f.dat", "hello");
    int32_t h = EFileOpen("..\\data\\f.dat", "r+b", 0);
    ASSERT_GT(h, 0);
    char buf[8] = {};
    EXPECT_EQ(EFileRead(h, buf, 1, 5), 5u);
    // Reading and writing share one position; without this seek the J would land after the five
    // bytes just read.
    EXPECT_EQ(EFileSeek(h, 0, kEFileBegin), 0u);
    EXPECT_EQ(EFileWrite(h, "J", 1, 1), 1u);
    EFileClose(h);
    EXPECT_EQ(tree.ReadFile("vexa/data/f.dat"), "Jello");
    h = EFileOpen("..\\data\\f.dat", "rb+", 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(EFileWrite(h, "X", 1, 1), 0u);  // read access only
    EFileClose(h);
    EXPECT_EQ(tree.ReadFile("vexa/data/f.dat"), "Jello");
}

TEST(EFile, ReadSeekAndSize) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/data/f.dat", "0123456789");
    int32_t h = EFileOpen("..\\data\\f.dat", "rb", 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(EFileSize(h), 10u);
    EXPECT_EQ(EFileSeek(h, -4, kEFileEnd), 6u);
    // Zeroed and twice as long as the data, so the four bytes read remain a terminated string for
    // the comparison.
    char buf[8] = {};
    // The result counts bytes, not items: 2 * 4 = 8 are asked for and 4 are left.
    EXPECT_EQ(EFileRead(h, buf, 2, 4), 4u);  // fewer at the end of the file
    EXPECT_STREQ(buf, "6789");
    // A target before the start of the file fails with all bits set.
    EXPECT_EQ(EFileSeek(h, -20, kEFileBegin), 0xFFFFFFFFu);
    EXPECT_EQ(EFileRead(h, buf, 0x10000, 0x10000), 0u);  // a product beyond 32 bits reads nothing
    EFileClose(h);
    EXPECT_EQ(EFileAccess("..\\data\\f.dat", 0), 0);
    EXPECT_NE(EFileAccess("..\\data\\nothing.dat", 0), 0);
}

TEST(EFile, LockedRangeRefusesAnotherHandle) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/data/f.dat", std::string(64, 'x'));
    int32_t first = EFileOpen("..\\data\\f.dat", "r+b", 0), second = EFileOpen("..\\data\\f.dat", "r+b", 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(EFileLock(first, 0, 16));
    // The first handle holds bytes 0 to 15, and 8 to 23 would overlap them; the next range starts
    // at 16 and only touches them.
    EXPECT_FALSE(EFileLock(second, 8, 16));
    EXPECT_TRUE(EFileLock(second, 16, 16));  // a range of its own
    EXPECT_TRUE(EFileUnlock(first, 0, 16));
    // Bytes 8 to 15 were refused before and are free now that the first handle has unlocked its
    // range.
    EXPECT_TRUE(EFileLock(second, 8, 8));
    EFileClose(first);
    EFileClose(second);
}

TEST(DirHelpers, MakeDirPathCreatesEveryLevel) {
    vxtest::RuntimeTree tree;
    EXPECT_TRUE(EMakeDirPath("..\\a\\b"));
    EXPECT_TRUE(tree.Exists("vexa/a/b"));
    EXPECT_TRUE(EIsDirectory("..\\a\\b"));
    EXPECT_TRUE(EMakeDirPath("..\\a\\b\\"));  // exists already
}

TEST(DirHelpers, MakeDirPathLengthLimit) {
    vxtest::RuntimeTree tree;
    // "..\" and levels of 100 characters and a backslash, cut to the length wanted.
    auto pathOf = [](size_t length) {
        // Separate levels keep each folder name at 100 characters, short enough for the file
        // system, so only the total length is tested.
        std::string p = "..\\";
        for (char c = 'a'; p.size() < length; ++c) p += std::string(100, c) + "\\";
        p.resize(length);
        // A path cut right after a backslash would end in a separator; a letter makes the last
        // character part of a name.
        if (p.back() == '\\') p.back() = 'z';
        return p;
    };
    // Ten levels end at 3 + 10 * 101 = 1013 characters, and the rest goes to a short eleventh
    // name. 1019 is the longest path accepted.
    std::string ok = pathOf(1019), tooLong = pathOf(1020);
    EXPECT_TRUE(EMakeDirPath(ok.c_str()));
    EXPECT_TRUE(EIsDirectory(ok.c_str()));
    EXPECT_FALSE(EMakeDirPath(tooLong.c_str()));
    EXPECT_FALSE(EIsDirectory(tooLong.c_str()));
}

TEST(DirHelpers, IsDirectoryOnlyForFolders) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/data/f.dat", "x");
    EXPECT_TRUE(EIsDirectory("..\\data"));
    EXPECT_FALSE(EIsDirectory("..\\data\\f.dat"));
    EXPECT_FALSE(EIsDirectory("..\\nowhere"));
}

TEST(DirHelpers, DeleteDirTree) {
    vxtest::RuntimeTree tree;
    EXPECT_EQ(EDeleteDirTree("..\\data\\nowhere"), 0);
    // The tree mixes a file without an extension, a filled subfolder and an empty one, so the
    // deletion has to handle all three.
    tree.WriteFile("vexa/data/t/a.dat", "1");
    tree.WriteFile("vexa/data/t/noext", "2");
    tree.WriteFile("vexa/data/t/sub/b.dat", "3");
    EMakeDirPath("..\\data\\t\\empty");
    EXPECT_EQ(EDeleteDirTree("..\\data\\t"), 1);
    EXPECT_FALSE(tree.Exists("vexa/data/t"));
    EXPECT_TRUE(tree.Exists("vexa/data"));
}

}  // namespace
