// Profile (INI) files: Win32's reading rules, its truncation answers, writes that keep the rest of the file,
// a cache that never hides a change made by someone else, thread safety and failed writes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "win32/profile_reads.h"
#include "win32/profile_text.h"
#include "win32/win32.h"

namespace {

// Puts exact INI bytes into a fresh RuntimeTree, calls the profile functions under varied
// spellings of the path, and compares both the answers and the bytes left on disk. Read and List
// cut their result by the returned count, so a wrong count shows as wrong text. For the cache
// tests, StatOf and RewriteInPlace play another process whose change can be hidden from inode,
// size and modification time; a read must come first there, to fill the cache.
// VxProfileFileReadCount and VxProfileFileProblem show what the answers alone cannot: how often
// the disk was read and why a file was refused.
std::string Read(const char* section, const char* key, const char* def, const char* file, DWORD size = 256) {
    // Filled with '#' so that a count running past the copied text shows up in the result.
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    return std::string(buf.data(), n);
}

// A NUL-separated list as returned, without its final NUL.
std::string List(const char* section, const char* file, DWORD size, DWORD* returned = nullptr) {
    std::vector<char> buf(size, '#');
    // A null key asks for the names of the section's keys, and a null section for the names of the
    // sections.
    DWORD n = GetPrivateProfileStringA(section, nullptr, "unused", buf.data(), size, file);
    if (returned) *returned = n;
    return std::string(buf.data(), n);
}

// Holds the awkward cases side by side: blanks around the equals sign, quoted values, a key
// without an equals sign, a semicolon inside a value, and a second section whose name differs only
// in case.
const char* const kServerIni =
    "; the program copy\r\n"
    "[Server]\r\n"
    "svraddr0 = 10.0.0.1 \r\n"
    "company0=\"衡舟 期货\"\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";commented=1\r\n"
    "inline=5 ; not a comment\r\n"
    "[server]\r\n"
    "svraddr0=second section\r\n"
    "[Speed]\r\n"
    "Speed0=-1\r\n"
    "Speed1=12abc\r\n"
    "Speed2=abc\r\n"
    "Speed3=\r\n"
    "Speed4=' 7 '\r\n";

// Rewrites a file in place, as another process would, keeping its inode; sets its modification time.
void RewriteInPlace(const std::string& path, const std::string& content, const struct timespec* mtime) {
    // Without O_CREAT the file must already exist, and truncating it instead of replacing it keeps
    // the inode.
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    if (mtime) {
        // Set after the write, which would otherwise stamp the file with the current time.
        // UTIME_OMIT leaves the access time alone, and a null mtime skips the step.
        struct timespec times[2] = {{0, UTIME_OMIT}, *mtime};
        ASSERT_EQ(futimens(fd, times), 0);
    }
    close(fd);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st;
}

}  // namespace

TEST(Profile, ReadsFollowWin32Rules) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/SERVER.INI", kServerIni);
    const char* f = ".\\server.ini";
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    // The first of two sections with the same name wins, so svraddr0 is not "second section".
    // Blanks around a value go, but one pair of quotes is removed and protects the blanks inside.
    // A key that is present but empty gives "" and not the default; the default itself loses its
    // trailing blanks, and a null one reads as "".
    for (auto c : std::vector<Case>{{"SERVER", "SVRADDR0", "x", "10.0.0.1"},
                                    {"Server", "company0", "x", "衡舟 期货"},
                                    {"Server", "Empty", "x", ""},
                                    {"Server", "noequals", "x", ""},
                                    {"Server", ";commented", "def", "def"},
                                    {"Server", "inline", "", "5 ; not a comment"},
                                    {"Server", "missing", "def  ", "def"},
                                    {"Server", "missing", nullptr, ""},
                                    {"Nowhere", "svraddr0", "d", "d"},
                                    {"Speed", "Speed4", "", " 7 "}}) {
        EXPECT_EQ(Read(c.section, c.key, c.def, f), c.expected) << c.section << "/" << c.key;
    }
    EXPECT_EQ(Read("Server", "svraddr0", "d", ".\\NOFILE.INI"), "d");

    // "誡" is 0xD5 0x5D: its trail byte is the closing bracket.
    tree.WriteFile("vexa/program/blocks.ini", "[自選誡]\r\nName=a\r\n");
    EXPECT_EQ(Read("自選誡", "name", "", "blocks.ini"), "a");

    struct IntCase {
        const char* key;
        INT def;
        INT expected;
    };
    // Leading digits count and the rest is ignored, so 12abc is 12. Text without digits is 0, not
    // the default; only an empty value or a missing key gives the default.
    for (auto c : std::vector<IntCase>{
             {"Speed0", 5, -1}, {"Speed1", 5, 12}, {"Speed2", 5, 0}, {"Speed3", 5, 5}, {"Speed9", 9, 9}}) {
        // The function returns an unsigned value, so -1 needs the cast to compare equal.
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("speed", c.key, c.def, f)), c.expected) << c.key;
    }
}

TEST(Profile, TruncationAnswersSizeMinusOneForValuesAndMinusTwoForLists) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/SERVER.INI", kServerIni);
    const char* f = "server.ini";
    // Four bytes hold three characters and the closing NUL. A default is cut in the same way: size
    // 5 leaves "long".
    EXPECT_EQ(Read("Server", "svraddr0", "", f, 4), "10.");
    EXPECT_EQ(Read("Server", "missing", "longdefault", f, 5), "long");

    DWORD n = 0;
    // Names are listed as the file spells them, with both server sections: 7 + 7 + 6 = 20 bytes,
    // each name's NUL included. The explicit length keeps the literal from ending at its first
    // NUL.
    EXPECT_EQ(List(nullptr, f, 256, &n), std::string("Server\0server\0Speed\0", 20));
    EXPECT_EQ(n, 20u);
    // Lists the first matching section only, without its comment line.
    EXPECT_EQ(List("SERVER", f, 256), std::string("svraddr0\0company0\0Empty\0NoEquals\0inline\0", 40));
    std::vector<char> buf(10, '#');
    n = GetPrivateProfileSectionNamesA(buf.data(), 10, f);
    // A cut list needs two closing NULs, so 10 bytes leave 8: "Server", its NUL and the "s" of the
    // next name.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf.data(), 10), std::string("Server\0s\0\0", 10));
    // A missing section gives an empty list, not the default text that List passes.
    EXPECT_EQ(List("Nowhere", f, 16), "");

    std::vector<char> section(256);
    // Unlike a single read, this returns whole lines, so the quotes around Speed4's value stay.
    n = GetPrivateProfileSectionA("speed", section.data(), 256, f);
    EXPECT_EQ(std::string(section.data(), n),
              std::string("Speed0=-1\0Speed1=12abc\0Speed2=abc\0Speed3=\0Speed4=' 7 '\0", 55));
}

TEST(Profile, WritesCreateTheFileAndKeepCommentsAndOrder) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\cfg\\Trading.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Order", "Confirm", "1", f));
    // A new file gets Windows line ends; the LF file below keeps its own when lines are added.
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Trading.ini"), "[Order]\r\nConfirm=1\r\n");

    tree.WriteFile("vexa/cfg/Trading.ini", "; trading options\n[Order]\nConfirm=1\n; keep me\n\n[Sound]\nOn=1\n");
    // The new key goes straight after the section's last key, before the comment and the blank
    // line that follow it.
    ASSERT_TRUE(WritePrivateProfileStringA("ORDER", "Volume", "3", f));
    // The value changes in place, and the key keeps the file's spelling, Confirm.
    ASSERT_TRUE(WritePrivateProfileStringA("order", "CONFIRM", "0", f));
    // A section the file does not have is added at its end.
    ASSERT_TRUE(WritePrivateProfileStringA("Log", "Days", "30", f));
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Trading.ini"),
              "; trading options\n[Order]\nConfirm=0\nVolume=3\n; keep me\n\n[Sound]\nOn=1\n[Log]\nDays=30\n");

    // A null value deletes the key.
    ASSERT_TRUE(WritePrivateProfileStringA("Order", "Volume", nullptr, f));
    // A null key deletes the section with its header and keys; the blank line above belongs to
    // Order and stays.
    ASSERT_TRUE(WritePrivateProfileStringA("Sound", nullptr, nullptr, f));
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Trading.ini"),
              "; trading options\n[Order]\nConfirm=0\n; keep me\n\n[Log]\nDays=30\n");
    EXPECT_EQ(Read("Order", "Volume", "gone", f), "gone");

    // Deleting from a file that is not there leaves it not there.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "b", nullptr, "..\\cfg\\none.ini"));
    EXPECT_FALSE(tree.Exists("vexa/cfg/none.ini"));
    // A write may create a file but not the folder it should lie in.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "b", "c", "..\\nofolder\\x.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Profile, WriteSectionReplacesTheBodyAndAnEmptyListEmptiesIt) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/SERVER.INI", "[RIGHT]\r\nsvraddr0=a\r\nsvraddr1=b\r\n\r\n[Option]\r\nx=1\r\n");
    ASSERT_TRUE(WritePrivateProfileSectionA("right", "", ".\\Server.ini"));
    // The header and the blank line before the next section survive; only the entries go.
    EXPECT_EQ(tree.ReadFile("vexa/program/SERVER.INI"), "[RIGHT]\r\n\r\n[Option]\r\nx=1\r\n");
    // The emptied section is found again, and the key lands above that blank line, not below it.
    ASSERT_TRUE(WritePrivateProfileStringA("RIGHT", "svraddr0", "c", ".\\SERVER.INI"));
    // The literal's own NUL after the last entry makes the double NUL that ends the list.
    ASSERT_TRUE(WritePrivateProfileSectionA("Option", "y=2\0z=3\0", ".\\server.INI"));
    EXPECT_EQ(tree.ReadFile("vexa/program/SERVER.INI"), "[RIGHT]\r\nsvraddr0=c\r\n\r\n[Option]\r\ny=2\r\nz=3\r\n");
    EXPECT_FALSE(tree.Exists("vexa/program/Server.ini"));
}

TEST(Profile, AWrittenValueIsReadBackAfterAnotherProcessChangedTheFile) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\CFG\\A.INI";
    const std::string path = tree.Cfg() + "/a.ini";
    tree.WriteFile("vexa/cfg/a.ini", "[S]\nk=0\n");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "1", f));
    // The write must go to the existing a.ini and not create a second file in the spelling asked
    // for.
    EXPECT_FALSE(tree.Exists("vexa/cfg/A.INI"));
    EXPECT_EQ(Read("S", "k", "", f), "1");

    // Same inode, same size, a modification time one nanosecond later (the file is old, so no re-read is due).
    struct timespec old {
        1500000000, 123456789
    };
    RewriteInPlace(path, "[S]\nk=1\n", &old);
    // The value is unchanged; this read is here to make the cache hold the file with the old time
    // stamp.
    EXPECT_EQ(Read("S", "k", "", f), "1");
    struct timespec later {
        1500000000, 123456790
    };
    // Only the last digit of the nanoseconds differs, so comparing whole seconds or even
    // microseconds would miss the change.
    RewriteInPlace(path, "[S]\nk=2\n", &later);
    EXPECT_EQ(Read("S", "k", "", f), "2");

    // Same size and modification time, but a new file renamed into place.
    std::string other = tree.Cfg() + "/other.tmp";
    tree.WriteFile("vexa/cfg/other.tmp", "[S]\nk=3\n");
    // Given the same time stamp as the file it replaces and the same size, so only the inode can
    // tell them apart.
    struct timespec times[2] = {{0, UTIME_OMIT}, later};
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(Read("S", "k", "", f), "3");

    // A change within the time stamp's granularity: size, inode and time all as the layer's own write left them.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "4", f));
    // Brings the layer's own write into the cache before the file is changed behind its back.
    EXPECT_EQ(Read("s", "K", "", f), "4");
    struct stat st = StatOf(path);
    RewriteInPlace(path, "[S]\nk=5\n", &st.st_mtim);
    struct stat after = StatOf(path);
    // These two checks confirm the setup: if inode or size had changed, the read below would prove
    // nothing about the time stamp.
    ASSERT_EQ(after.st_ino, st.st_ino);
    ASSERT_EQ(after.st_size, st.st_size);
    EXPECT_EQ(Read("S", "k", "", f), "5");
    // Another spelling of the path must not reach an older cached copy.
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "..\\cfg\\a.ini"), 5u);
}

// A file the layer has just written, or that another writer has just changed, is read from disk once, not at
// every call while its time stamp is too recent to tell a later change; a change after that is still seen.
TEST(Profile, ARecentlyWrittenFileIsReadOnceAndItsNextChangeIsStillSeen) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\CFG\\B.INI";
    const std::string path = tree.Cfg() + "/b.ini";
    tree.WriteFile("vexa/cfg/b.ini", "[S]\nk=0\nj=x\n");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "1", f));
    // The counter runs on across calls, so only its difference is compared.
    uint64_t before = VxProfileFileReadCount();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Read("S", "k", "", f), "1");
        EXPECT_EQ(Read("S", "j", "", f), "x");
    }
    // Forty reads may cost one disk read, or none if the write itself left its text in the cache.
    EXPECT_LE(VxProfileFileReadCount() - before, 1u);

    // Another process's change in place within the same time stamp is read, once.
    struct stat st = StatOf(path);
    RewriteInPlace(path, "[S]\nk=2\nj=y\n", &st.st_mtim);
    before = VxProfileFileReadCount();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Read("S", "j", "", f), "y");
    // Exactly one: none would mean the change was missed, more would mean the file is read again
    // while it stands still.
    EXPECT_EQ(VxProfileFileReadCount() - before, 1u);
}

// Whether a file may still change unseen is judged by how long it has stood as it is, never by its time against the
// wall clock, which may run apart from the file system's (a clock set by hand, a file server's own): a rewrite in
// place within the same time stamp and size is seen with the clock an hour ahead or behind.
TEST(Profile, ARewriteWithinTheSameTimeStampIsSeenWhereverTheWallClockStands) {
    // Puts the real clock back however the test is left, so that later tests do not run with a
    // shifted one.
    struct ClockBack {
        ~ClockBack() { VxSetClockOverride(std::nullopt); }
    } clockBack;
    const int64_t hour = 3600 * 1000;
    for (int64_t offset : {hour, -hour}) {
        SCOPED_TRACE(offset);
        vxtest::RuntimeTree tree;
        const char* f = "..\\CFG\\C.INI";
        const std::string path = tree.Cfg() + "/c.ini";
        tree.WriteFile("vexa/cfg/c.ini", "[S]\nk=1\n");
        VxSetClockOverride(std::nullopt);
        // The override was cleared first, so the offset is added to the real time: one hour is
        // 3600000 milliseconds.
        VxSetClockOverride(VxNowUtcMillis() + offset);
        // Caches the file while the clock is shifted; the rewrite that follows keeps its size,
        // inode and time stamp.
        EXPECT_EQ(Read("S", "k", "", f), "1");
        struct stat st = StatOf(path);
        RewriteInPlace(path, "[S]\nk=2\n", &st.st_mtim);
        EXPECT_EQ(Read("S", "k", "", f), "2");
        VxSetClockOverride(std::nullopt);
    }
}

TEST(Profile, ConcurrentWritersLoseNoUpdate) {
    vxtest::RuntimeTree tree;
    const int kThreads = 4, kKeys = 25;
    // Made beforehand, so that both spellings used by the threads find this one file.
    tree.WriteFile("vexa/cfg/Shared.ini", "");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Two spellings of one file, so the lock is the file's and not the spelling's.
            const char* f = t % 2 ? "..\\cfg\\Shared.ini" : "../CFG/shared.INI";
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                WritePrivateProfileStringA("Keys", key.c_str(), std::to_string(k).c_str(), f);
                char buf[16];
                // Reads between the other threads' writes, so that the cache is filled and
                // replaced at the same time.
                GetPrivateProfileStringA("Keys", key.c_str(), "", buf, sizeof buf, f);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
            // Each of the 4 x 25 = 100 keys must be there. A writer that started from stale text
            // would have dropped another's key, which would then read as -1.
            EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Keys", key.c_str(), -1, "..\\cfg\\Shared.ini")), k)
                << key;
        }
}

TEST(Profile, AFailedWriteLeavesTheFileAndTheCacheAsTheyWere) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\cfg\\Setting.ini";
    tree.WriteFile("vexa/cfg/Setting.ini", "[Debug]\r\nSaveCrashDump=0\r\n");
    // Fills the cache with the old value, so the read after the failed write can show whether the
    // cache was touched.
    EXPECT_EQ(GetPrivateProfileIntA("Debug", "SaveCrashDump", 9, f), 0u);
    {
        // The fault lasts only for this block; the checks after it run with normal writes.
        vxtest::ScopedFault fault(VxFault::FileWrite, 1);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA("Debug", "SaveCrashDump", "1", f));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    }
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Setting.ini"), "[Debug]\r\nSaveCrashDump=0\r\n");
    // A cache updated before the write had succeeded would answer 1 here.
    EXPECT_EQ(GetPrivateProfileIntA("Debug", "SaveCrashDump", 9, f), 0u);
    // A failed write must not leave its temporary file in the folder. rfind from position 0
    // matches only at the start, so npos means the name does not begin with .vxtmp.
    for (auto& e : std::filesystem::directory_iterator(tree.Cfg()))
        EXPECT_EQ(e.path().filename().string().rfind(".vxtmp", 0), std::string::npos) << e.path();
}

TEST(Profile, AFileThatIsNotSettingsTextReadsAsEmptyAndIsNeverWrittenOver) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\cfg\\Setting.ini";
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each ASCII character, behind the byte order mark, makes little-endian
    // UTF-16.
    for (char c : std::string("[Debug]\r\nSaveCrashDump=1\r\n")) utf16 += std::string(1, c) + '\0';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"UTF-16", utf16},
                 {"binary", std::string("[Debug]\r\nSaveCrashDump=1\r\n\x01\x02\x03", 29)},
                 {"a NUL inside", std::string("[Debug]\r\nSaveCrashDump=1\0\r\n", 27)}};
    for (const auto& c : cases) {
        tree.WriteFile("vexa/cfg/Setting.ini", c.bytes);
        // All three hold SaveCrashDump=1 in some form, so the default shows that the file was
        // refused as a whole and not read up to the first odd byte.
        EXPECT_EQ(GetPrivateProfileIntA("Debug", "SaveCrashDump", 9, f), 9u) << c.what;
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA("Debug", "Other", "1", f)) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID)) << c.what;
        // Writing means rebuilding the file from the text that was read; from a file read as
        // empty, that would wipe out its content.
        EXPECT_EQ(tree.ReadFile("vexa/cfg/Setting.ini"), c.bytes) << c.what;
        // The byte order mark gives UTF-16 its own answer; control characters and a stray NUL both
        // count as binary.
        EXPECT_EQ(VxProfileFileProblem(f), c.what == std::string("UTF-16") ? "UTF-16" : "binary") << c.what;
    }
}

TEST(Profile, AFileFarPastAnySettingsFileIsRefusedUnread) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\cfg\\Setting.ini";
    const std::string path = tree.Cfg() + "/Setting.ini";
    {
        FILE* out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // The key stands at the very front, so reading just a first part of the file would find 1
        // and not the default.
        const std::string head = "[Debug]\r\nSaveCrashDump=1\r\n[Filler]\r\n";
        fwrite(head.data(), 1, head.size(), out);
        std::string lines;
        for (int i = 0; i < 100000; ++i) lines += "Key=0123456789\r\n";
        // Each line is 16 bytes, so a block is 1,600,000 and 66 of them 105,600,000, just over the
        // 104,857,600 bytes of 100 MiB.
        for (int i = 0; i < 66; ++i) fwrite(lines.data(), 1, lines.size(), out);
        fclose(out);
    }
    const off_t size = StatOf(path).st_size;
    ASSERT_GT(size, 100 << 20);
    EXPECT_EQ(GetPrivateProfileIntA("Debug", "SaveCrashDump", 9, f), 9u);
    EXPECT_FALSE(WritePrivateProfileStringA("Debug", "SaveCrashDump", "0", f));
    // Comparing sizes shows that the refused write did not cut or replace the file, without
    // loading it here.
    EXPECT_EQ(StatOf(path).st_size, size);
    EXPECT_EQ(VxProfileFileProblem(f), "too large");
}

TEST(Profile, AnEditorsByteOrderMarkIsReadAndKept) {
    vxtest::RuntimeTree tree;
    const char* f = "..\\cfg\\Setting.ini";
    tree.WriteFile("vexa/cfg/Setting.ini", "\xEF\xBB\xBF[Debug]\r\nSaveCrashDump=1\r\n");
    // An empty answer means that the file is accepted.
    EXPECT_EQ(VxProfileFileProblem(f), "");
    EXPECT_EQ(GetPrivateProfileIntA("Debug", "SaveCrashDump", 9, f), 1u);
    // The three mark bytes must not stick to the first header, or the section would not be found
    // as Debug.
    EXPECT_EQ(List(nullptr, f, 64), std::string("Debug\0", 6));
    EXPECT_TRUE(WritePrivateProfileStringA("Debug", "SaveCrashDump", "0", f));
    // Only the digit differs: the mark is still in front, and the line ends are as before.
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Setting.ini"), "\xEF\xBB\xBF[Debug]\r\nSaveCrashDump=0\r\n");
}
