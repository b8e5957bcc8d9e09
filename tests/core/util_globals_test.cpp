// The start-up globals: the current time from the system clock, the switches, the style settings and the shared
// bar buffer.
#include "core/util_globals.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/current_packed_time.h"
#include "core/guarded_heap.h"
#include "core/user_path.h"
#include "testing/harness.h"

namespace {

// Loads settings and the clock into global variables and checks the values, along with a shared
// buffer whose size follows one of them. The globals outlive a test, so the fixture points
// UserPath into a temporary tree first and afterwards restores it, frees the buffer and resets the
// record limit and the current time.
class UtilGlobalsTest : public testing::Test {
  protected:
    void SetUp() override {
        strcpy(saved_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    void TearDown() override {
        strcpy(UserPath, saved_);
        FreeBarScratchBuffer();
        MaxDataRecords = 15000;
        CurrentPackedTime = PackedDateTime::FromValue(0);
    }
    vxtest::RuntimeTree tree_;

  private:
    char saved_[260];
};

TEST_F(UtilGlobalsTest, NowIsTheUtcMinute) {
    vxtest::TestClock clock(2024, 3, 12, 7, 45, 59);  // China time
    SetNowFromSystemClock();
    // At UTC+8, 07:45:59 on the 12th is 23:45 on the 11th; the seconds are dropped.
    EXPECT_EQ(CurrentPackedTime.Value(), PackedDateTime::Make(2024, 3, 11, 23, 45).Value());
}

TEST_F(UtilGlobalsTest, SwitchesFromTheirFiles) {
    LoadStartSwitches();
    // These four values hold before the test has written any of its files.
    EXPECT_EQ(OnlineSrvMode, 3);
    EXPECT_EQ(GrapPriceMode, 0);
    EXPECT_TRUE(ResortTrade);
    EXPECT_EQ(BeginMinute, 1200);
    tree_.WriteFile("VexaUser/usersetting.ini", "[Parameter]\r\nOnlineSrvMode=1\r\n");
    tree_.WriteFile("vexa/cfg/Trading.ini", "[Option]\r\nGrapPriceMode=2\r\n");
    tree_.WriteFile("vexa/cfg/NightTrade.ini", "[Option]\r\nResortTrade=0\r\nBeginMinute=1230\r\n");
    LoadStartSwitches();
    EXPECT_EQ(OnlineSrvMode, 1);
    EXPECT_EQ(GrapPriceMode, 2);
    EXPECT_FALSE(ResortTrade);
    EXPECT_EQ(BeginMinute, 1230);
}

TEST_F(UtilGlobalsTest, StyleSettingsReadThemeAndLimit) {
    tree_.WriteFile("VexaUser/Setting.ini", "[Parameter]\r\nLastTheme=1\r\nMaxDataRecords=800\r\n");
    LoadStyleSettings();
    EXPECT_EQ(LastTheme, 1);
    EXPECT_EQ(MaxDataRecords, 800);
}

TEST_F(UtilGlobalsTest, BarBufferIsTakenOnceAndKept) {
    MaxDataRecords = 1000;
    uint8_t* first = GetBarScratchBuffer();
    ASSERT_NE(first, nullptr);
    // At 48 bytes a record plus 100, a limit of 1000 needs at least 48100 bytes.
    EXPECT_GE(GuardedSize(first), 1000u * 48 + 100);
    MaxDataRecords = 5000;
    // Raising the limit does not replace a buffer already taken; it has to be freed before a new
    // size can count.
    EXPECT_EQ(GetBarScratchBuffer(), first);
}

TEST_F(UtilGlobalsTest, RefusedBarBufferIsAskedForAgain) {
    {
        // The fault covers this block only. It needs the buffer to be free beforehand, which
        // TearDown sees to.
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_EQ(GetBarScratchBuffer(), nullptr);
    }
    EXPECT_NE(GetBarScratchBuffer(), nullptr);
}

}  // namespace
