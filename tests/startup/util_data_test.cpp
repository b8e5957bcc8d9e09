// The start-up utility object in a fresh and in a used runtime tree: the user folder, the seeded user files, the
// start page check and the globals it loads.
#include "startup/util_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "core/current_packed_time.h"
#include "startup/clock_check.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "testing/harness.h"
#include "win32/win32.h"

namespace {

const char* const kMissingPage = "文件 Vavuri0.ppg 不存在，页面无法正常显示。  ";

// Atomic because the routine can run on another thread than the test that reads the count.
std::atomic<int> clockChecks{0};

// Has the signature of a thread routine, so it can take the place of ClockCheckThread and merely
// count the runs.
DWORD CountClockCheck(LPVOID) {
    ++clockChecks;
    return 0;
}

class UtilDataTest : public testing::Test {
  protected:
    void SetUp() override {
        strcpy(saved_, UserPath);
        UserPath[0] = '\0';
        UtilDataClockCheckRoutine = CountClockCheck;
        clockChecks = 0;
        // Start-up begins wherever the program was started from.
        std::filesystem::current_path(tree_.Root());
    }
    // Puts back the real clock check and the saved path. MaxDataRecords is not covered here, so a
    // test that loads another value must reset it itself.
    void TearDown() override {
        UtilDataClockCheckRoutine = ClockCheckThread;
        strcpy(UserPath, saved_);
        CurrentPackedTime = PackedDateTime::FromValue(0);
    }
    // Tests that expect no message box about the start page call this before building TUtilData.
    void ShipStartPage() { tree_.WriteFile("vexa/cfg/vavuri0.ppg", "page"); }
    // The file is a fixed record of 260 bytes holding a zero-terminated path; going through
    // c_str() drops the padding after it.
    std::string LastPage() {
        std::string bytes = tree_.ReadFile("VexaUser/LP3.DAT");
        EXPECT_EQ(bytes.size(), 260u);
        return std::string(bytes.c_str());
    }
    vxtest::RuntimeTree tree_;

  private:
    char saved_[260];
};

TEST_F(UtilDataTest, FreshTreeGetsTheDefaultUserFolderAndSeededFiles) {
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    {
        vxtest::TestClock clock(2024, 3, 12, 9, 30);
        TUtilData util;
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tree_.Program()));
        EXPECT_STREQ(UserPath, "..\\..\\VexaUser\\");
        // The test clock is set in China time and the packed time is UTC, so 09:30 becomes 01:30.
        EXPECT_EQ(CurrentPackedTime.Value(), PackedDateTime::Make(2024, 3, 12, 1, 30).Value());
    }
    EXPECT_NE(tree_.ReadFile("vexa/cfg/UserPath.ini").find("UserPath=..\\..\\VexaUser\\"), std::string::npos);
    std::string blocks = tree_.ReadFile("VexaUser/blocks.ini");
    // 12 + 11 + 2 + 12 bytes: the four characters of the section name take two bytes each, as in
    // GBK, and line ends are CR LF.
    EXPECT_EQ(blocks.size(), 37u);
    EXPECT_EQ(blocks, "[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n");
    EXPECT_EQ(LastPage(), "..\\cfg\\vavuri0.ppg");
    // The check is started apart from the constructor's own work, so the test waits for the count
    // instead of reading it at once.
    EXPECT_TRUE(vxtest::PumpUntil([] { return clockChecks == 1; }));

    // The missing start page is reported and start-up went on to the end.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, kMissingPage);
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(boxes.Asked()[0].type, static_cast<UINT>(MB_OK | MB_TOPMOST | MB_ICONERROR));
}

TEST_F(UtilDataTest, UsedTreeKeepsTheUsersFiles) {
    ShipStartPage();
    // Written without the closing backslash, which UserPath must have after loading.
    tree_.WriteFile("vexa/cfg/UserPath.ini", "[Path]\r\nUserPath=..\\..\\VexaUser\r\n");
    tree_.WriteFile("VexaUser/blocks.ini", "[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\nA=1\r\n");
    tree_.WriteFile("vexa/cfg/vxpage3.ppg", "page");
    std::string lp(260, '\0');
    memcpy(&lp[0], "..\\cfg\\vxpage3.ppg", 18);
    tree_.WriteFile("VexaUser/LP3.DAT", lp);
    tree_.WriteFile("VexaUser/Setting.ini", "[Parameter]\r\nMaxDataRecords=2000\r\n");
    vxtest::MessageBoxes boxes;
    {
        TUtilData util;
        EXPECT_STREQ(UserPath, "..\\..\\VexaUser\\");
        EXPECT_EQ(MaxDataRecords, 2000);
    }
    // The loaded 2000 would otherwise stay in the global for later tests.
    MaxDataRecords = 15000;
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_NE(tree_.ReadFile("VexaUser/blocks.ini").find("A=1"), std::string::npos);
    EXPECT_EQ(LastPage(), "..\\cfg\\vxpage3.ppg");
    EXPECT_FALSE(tree_.Exists("VexaUser/___wt___.dat"));
}

TEST_F(UtilDataTest, LastPageNamingAMissingPageIsRewritten) {
    ShipStartPage();
    // A page file that does not exist, a word that is no page path, and an empty record must all
    // end as the shipped start page. The object is still alive when the file is read, so the
    // rewrite belongs to construction.
    for (std::string held : {std::string("..\\cfg\\vxpage9.ppg"), std::string("Default"), std::string()}) {
        std::string lp(260, '\0');
        memcpy(&lp[0], held.data(), held.size());
        tree_.WriteFile("VexaUser/LP3.DAT", lp);
        TUtilData util;
        EXPECT_EQ(LastPage(), "..\\cfg\\vavuri0.ppg") << held;
    }
}

TEST_F(UtilDataTest, UnwritableUserFolderFallsBackBesideTheInstallation) {
    ShipStartPage();
    // Nobody, root included, can create files under /proc.
    tree_.WriteFile("vexa/cfg/UserPath.ini", "[Path]\r\nUserPath=/proc/vexa-quotes/Mine\r\n");
    {
        TUtilData util;
        // The last folder name, Mine, is kept and moved two levels above the program folder; the
        // new path is also written back to UserPath.ini.
        EXPECT_STREQ(UserPath, "..\\..\\Mine\\");
    }
    EXPECT_NE(tree_.ReadFile("vexa/cfg/UserPath.ini").find("UserPath=..\\..\\Mine\\"), std::string::npos);
    EXPECT_TRUE(tree_.Exists("Mine/blocks.ini"));
}

// A process id that no process has any more: a child that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    // _exit leaves without running the exit handlers or flushing the buffers the child inherited
    // from the test process.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is reaped, an ended child still holds its process id and would look alive to a
    // check by id.
    waitpid(child, &status, 0);
    return child;
}

TEST_F(UtilDataTest, TemporariesOfKilledSavesAreRemovedAtStartUpAndRunningWritersKeepTheirs) {
    ShipStartPage();
    // The parent of the test process serves as a writer that is still running.
    const std::string dead = std::to_string(EndedProcess()), alive = std::to_string(getppid());
    const std::vector<std::string> stale = {
        "VexaUser/.vxtmp-" + dead + "-3-00ab", "VexaUser/8001/stoporder/.vxtmp-" + dead + "-1-ffee",
        "vexa/cfg/.vxtmp-" + dead + "-9-0001", "vexa/data/shfe/day/.vxtmp-" + dead + "-2-0002"};
    // Kept because the process lives, because no process id can be read from the name, and because
    // the leading dot is missing.
    const std::vector<std::string> kept = {"VexaUser/.vxtmp-" + alive + "-1-0003", "VexaUser/.vxtmp-notapid",
                                           "vexa/cfg/vxtmp-" + dead + "-1-0004"};
    for (const auto& name : stale) tree_.WriteFile(name, "half a save");
    for (const auto& name : kept) tree_.WriteFile(name, "someone's");
    { TUtilData util; }
    for (const auto& name : stale) EXPECT_FALSE(tree_.Exists(name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(tree_.Exists(name)) << name;
}

TEST_F(UtilDataTest, UserSettingsThatAreNotSettingsAreSetAsideWithAWord) {
    ShipStartPage();
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each ASCII character gives little-endian UTF-16, matching the FF FE mark
    // in front.
    for (char c : std::string("[HotKey]\r\nh1=F5\r\n")) utf16 += std::string(1, c) + '\0';
    tree_.WriteFile("VexaUser/HotKey.ini", utf16);
    {
        // Far past any settings file: a settings file written in a loop by something else.
        std::string huge = "[Parameter]\r\nMaxDataRecords=2000\r\n";
        // 100 << 20 is 104857600 bytes. The text begins as valid settings, so only the size can
        // have it set aside.
        huge.resize(100u << 20, 'x');
        tree_.WriteFile("VexaUser/Setting.ini", huge);
    }
    tree_.WriteFile("VexaUser/clrfont.ini", "\xEF\xBB\xBF[Font]\r\nSize=9\r\n");
    vxtest::MessageBoxes boxes;
    // Two files are set aside and each brings its own box, so one queued answer would not do.
    boxes.AnswerAllWith(IDOK);
    { TUtilData util; }
    EXPECT_EQ(tree_.ReadFile("VexaUser/HotKey.old"), utf16);
    EXPECT_FALSE(tree_.Exists("VexaUser/HotKey.ini"));
    EXPECT_TRUE(tree_.Exists("VexaUser/Setting.old"));
    EXPECT_LT(tree_.ReadFile("VexaUser/Setting.ini").size(), 1u << 20) << "started again from the defaults";
    EXPECT_TRUE(tree_.Exists("VexaUser/clrfont.ini")) << "a byte-order mark is text";
    EXPECT_FALSE(tree_.Exists("VexaUser/clrfont.old"));
    ASSERT_EQ(boxes.Count(), 2u);
    // The order is checked too: Setting.ini is reported before HotKey.ini.
    EXPECT_NE(boxes.Asked()[0].textGbk.find("Setting.old"), std::string::npos);
    EXPECT_NE(boxes.Asked()[1].textGbk.find("HotKey.old"), std::string::npos);
}

}  // namespace
