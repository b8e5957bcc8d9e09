// The start-up utility object in a fresh and in a used runtime tree: the user folder, the seeded user files, the
// start page check and the globals it loads.
#include "startup/util_data.h"

#include <gtest/gtest.h>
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

std::atomic<int> clockChecks{0};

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
    void TearDown() override {
        UtilDataClockCheckRoutine = ClockCheckThread;
        strcpy(UserPath, saved_);
        CurrentPackedTime = PackedDateTime::FromValue(0);
    }
    void ShipStartPage() { tree_.WriteFile("vexa/cfg/vavuri0.ppg", "page"); }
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
        EXPECT_EQ(CurrentPackedTime.Value(), PackedDateTime::Make(2024, 3, 12, 1, 30).Value());
    }
    EXPECT_NE(tree_.ReadFile("vexa/cfg/UserPath.ini").find("UserPath=..\\..\\VexaUser\\"), std::string::npos);
    std::string blocks = tree_.ReadFile("VexaUser/blocks.ini");
    EXPECT_EQ(blocks.size(), 37u);
    EXPECT_EQ(blocks, "[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n");
    EXPECT_EQ(LastPage(), "..\\cfg\\vavuri0.ppg");
    EXPECT_TRUE(vxtest::PumpUntil([] { return clockChecks == 1; }, 20000));

    // The missing start page is reported and start-up went on to the end.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, kMissingPage);
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(boxes.Asked()[0].type, static_cast<UINT>(MB_OK | MB_TOPMOST | MB_ICONERROR));
}

TEST_F(UtilDataTest, UsedTreeKeepsTheUsersFiles) {
    ShipStartPage();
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
    MaxDataRecords = 15000;
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_NE(tree_.ReadFile("VexaUser/blocks.ini").find("A=1"), std::string::npos);
    EXPECT_EQ(LastPage(), "..\\cfg\\vxpage3.ppg");
    EXPECT_FALSE(tree_.Exists("VexaUser/___wt___.dat"));
}

TEST_F(UtilDataTest, LastPageNamingAMissingPageIsRewritten) {
    ShipStartPage();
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
        EXPECT_STREQ(UserPath, "..\\..\\Mine\\");
    }
    EXPECT_NE(tree_.ReadFile("vexa/cfg/UserPath.ini").find("UserPath=..\\..\\Mine\\"), std::string::npos);
    EXPECT_TRUE(tree_.Exists("Mine/blocks.ini"));
}

}  // namespace
