// Whole-file saves: two writers at once, links planted beside the target, the modes of old, new and private files,
// a failed write, and a save killed half-way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "testing/crash_saves.h"
#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// Collects the full paths of entries directly in the folder whose names begin with ".vxtmp"; rfind
// with position 0 matches only at the start of a name. An empty result after a save means no
// temporary stayed behind.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(".vxtmp", 0) == 0) names.push_back(e.path().string());
    return names;
}

// Gives only the permission bits, since the mask drops the file type. For a missing path st stays
// zeroed and the result is 0, which none of the expected modes equals.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// The size is compared too, so a short or empty read does not pass for whole content.
bool AllOf(const std::string& bytes, size_t size, char fill) {
    return bytes.size() == size && bytes.find_first_not_of(fill) == std::string::npos;
}

}  // namespace

TEST(FileReplace, TwoWritersAtOnceLeaveOneWholeFile) {
    vxtest::RuntimeTree tree;
    const size_t size = 64 * 1024;
    const std::string a(size, 'a'), b(size, 'b');
    ASSERT_TRUE(VxReplaceFileWhole("..\\cfg\\Blocks.ini", a.data(), size));
    std::atomic<bool> failed{false};
    // Runs on both threads; size and failed are captured by reference, so the threads must be
    // joined before the test returns. Each thread holds its own copy of the content it was given.
    auto writer = [&](const std::string& content) {
        for (int round = 0; round < 200; ++round)
            if (!VxReplaceFileWhole("..\\cfg\\Blocks.ini", content.data(), size)) failed = true;
    };
    std::thread first(writer, a), second(writer, b);
    int torn = 0;
    for (int read = 0; read < 200; ++read) {
        std::string now = tree.ReadFile("vexa/cfg/Blocks.ini");
        // Torn means neither wholly one content nor wholly the other: a mixture, a short file or
        // an empty one.
        if (!AllOf(now, size, 'a') && !AllOf(now, size, 'b')) ++torn;
    }
    // Both writers must have ended before the flag, the last content and the folder are checked; a
    // save still running could own a temporary.
    first.join();
    second.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(torn, 0);
    std::string last = tree.ReadFile("vexa/cfg/Blocks.ini");
    EXPECT_TRUE(AllOf(last, size, 'a') || AllOf(last, size, 'b'));
    EXPECT_TRUE(Temporaries(tree.Cfg()).empty());
}

TEST(FileReplace, LinksPlantedBesideTheTargetAreNeverFollowed) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("victim", "untouched");
    const std::string victim = tree.Root() + "/victim";
    // The old fixed name, and the names a counter would give next.
    std::vector<std::string> planted = {tree.Cfg() + "/order.dat.tmp"};
    // With process id 4321 these are .vxtmp-4321-1 to .vxtmp-4321-20.
    for (int n = 1; n <= 20; ++n)
        planted.push_back(tree.Cfg() + "/.vxtmp-" + std::to_string(getpid()) + "-" + std::to_string(n));
    for (const auto& link : planted) ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0) << link;
    ASSERT_TRUE(VxReplaceFileWhole("..\\cfg\\order.dat", "saved", 5));
    // Writing through a link would have changed this file. The folder is not checked for
    // temporaries here because the planted links carry that prefix themselves.
    EXPECT_EQ(tree.ReadFile("victim"), "untouched");
    EXPECT_EQ(tree.ReadFile("vexa/cfg/order.dat"), "saved");
}

TEST(FileReplace, OldFilesKeepTheirModeNewOnesTakeTheUmaskSecretsAreTheUsersAlone) {
    vxtest::RuntimeTree tree;
    // The umask belongs to the whole process, so it is put back at the end. With 022 an ordinary
    // new file gets 0666 less 022, which is the 0644 expected of new.ini.
    const mode_t mask = umask(022);
    struct Case {
        const char* name;
        int oldMode;  // -1: no file yet
        bool userOnly;
        mode_t mode;
    };
    // In the last case the file starts as 0644 and must end as 0600: asking for a private file
    // overrides the rule that an old file keeps its mode.
    for (auto c : {Case{"kept.ini", 0640, false, 0640}, Case{"new.ini", -1, false, 0644},
                   Case{"secret.ini", -1, true, 0600}, Case{"shared.ini", 0644, true, 0600}}) {
        const std::string path = tree.Cfg() + "/" + c.name;
        if (c.oldMode >= 0) {
            tree.WriteFile(std::string("vexa/cfg/") + c.name, "old");
            // chmod sets the exact mode; the umask has no say in it.
            chmod(path.c_str(), c.oldMode);
        }
        ASSERT_TRUE(VxReplaceFileWhole((std::string("..\\cfg\\") + c.name).c_str(), "new", 3, c.userOnly));
        EXPECT_EQ(ModeOf(path), c.mode) << c.name;
        EXPECT_EQ(tree.ReadFile(std::string("vexa/cfg/") + c.name), "new");
    }
    umask(mask);
}

TEST(FileReplace, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/order.dat", "old");
    {
        // Makes the first write fail. The block ends the fault before the next save, whose error
        // must come from the missing folder alone.
        vxtest::ScopedFault fault(VxFault::FileWrite, 1);
        EXPECT_FALSE(VxReplaceFileWhole("..\\cfg\\order.dat", "new", 3));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    }
    EXPECT_FALSE(VxReplaceFileWhole("..\\nofolder\\order.dat", "new", 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(tree.ReadFile("vexa/cfg/order.dat"), "old");
    EXPECT_TRUE(Temporaries(tree.Cfg()).empty());
}

TEST(FileReplace, ASaveKilledAnywhereLeavesTheOldFileOrTheNew) {
    vxtest::RuntimeTree tree;
    const size_t size = 256 * 1024;
    // Both versions have the same length, so a mixture of them can only be found by comparing the
    // bytes.
    const std::string versions[] = {std::string(size, 'a'), std::string(size, 'b')};
    // Even save numbers write the 'a' version and odd ones the 'b' version; after a kill either
    // one, complete, is accepted.
    auto failures = vxtest::KillDuringSaves(
        tree.Cfg() + "/order.dat", 60, 27,
        [&](uint32_t save) { VxReplaceFileWhole("..\\cfg\\order.dat", versions[save % 2].data(), size); },
        [&](const std::string& bytes) { return bytes == versions[0] || bytes == versions[1]; });
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// The killed saves' children are forked only while the process has one thread: with another one running nothing is
// forked and the thread is named; once it has ended the saves run.
TEST(FileReplace, NoSaveChildIsForkedWhileAnotherThreadRuns) {
    // The other thread waits on this promise, which keeps it alive for as long as the fork is
    // being tried.
    std::promise<void> end;
    std::thread other([ended = end.get_future()] { ended.wait(); });
    std::string why;
    const pid_t child = vxtest::ForkAlone(why, 0);
    // Should a fork happen after all, the child leaves at once through _exit, without running the
    // rest of the tests or the exit handlers it inherited.
    if (child == 0) _exit(0);
    if (child > 0) waitpid(child, nullptr, 0);
    // The thread is released and joined before the checks, and the saves below need it gone to be
    // able to fork.
    end.set_value();
    other.join();
    EXPECT_EQ(child, -1);
    EXPECT_NE(why.find("other threads are running"), std::string::npos) << why;

    vxtest::RuntimeTree tree;
    auto failures = vxtest::KillDuringSaves(
        tree.Cfg() + "/order.dat", 2, 5, [](uint32_t) { VxReplaceFileWhole("..\\cfg\\order.dat", "new", 3); },
        [](const std::string& bytes) { return bytes == "new"; });
    EXPECT_TRUE(failures.empty()) << failures.front();
}
