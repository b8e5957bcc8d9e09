// The chart period order: parsing the setting into the 15 periods and writing it back.
#include "core/cycle_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/user_path.h"
#include "testing/harness.h"

namespace {

// Checks how the CycleOrder setting becomes an ordered list of period ids with a matching list of
// shown flags, and how both go back to the settings file. Loading and saving work on global arrays
// and on files found through the global UserPath, so the fixture points that path into a runtime
// tree before a test and puts the old one back afterwards. A test prepares Setting.ini or leaves
// it out, calls LoadCycleOrder and compares copies of the two arrays.
class CycleOrderTest : public testing::Test {
  protected:
    void SetUp() override {
        strcpy(saved_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    void TearDown() override { strcpy(UserPath, saved_); }
    std::vector<int> Ids() const { return std::vector<int>(CycleOrderIds, CycleOrderIds + kChartPeriodCount); }
    std::vector<bool> Shown() const { return std::vector<bool>(CycleOrderShown, CycleOrderShown + kChartPeriodCount); }
    vxtest::RuntimeTree tree_;

  private:
    // Holds a path of up to 259 characters and its terminator; strcpy does not check the length.
    char saved_[260];
};

TEST_F(CycleOrderTest, DefaultOrder) {
    LoadCycleOrder();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 13, 14, 3, 8, 9, 10, 11, 12}));
    // Flags go by position, not by id: the hidden positions 0, 9 and 14 hold ids 0, 3 and 12.
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, true, true, true, true, true, true, true, false, true, true,
                                          true, true, false}));
}

TEST_F(CycleOrderTest, RepeatedAndUnknownEntriesAreDroppedAndMissingPeriodsAppendedHidden) {
    struct Case {
        const char* text;
        std::vector<int> ids;
        std::vector<bool> shown;
    };
    std::vector<bool> hidden(kChartPeriodCount, false);
    std::vector<bool> dayShown = hidden;
    dayShown[0] = true;
    // "1D" is id 8, so it takes position 0 and is shown; its repeat and "0T" add nothing, and the
    // other fourteen ids follow hidden in ascending order.
    for (const Case& c : std::vector<Case>{{"1D,1D,0T", {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}, dayShown},
                                           {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, hidden},
                                           {"1D,0T,1Q", {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}, dayShown},
                                           {"1240",
                                            {14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
                                            {true, false, false, false, false, false, false, false, false, false, false,
                                             false, false, false, false}}}) {
        // An empty user file leaves the value to the file under cfg.
        tree_.WriteFile("VexaUser/Setting.ini", "");
        tree_.WriteFile("vexa/cfg/Setting.ini", std::string("[Parameter]\r\nCycleOrder=") + c.text + "\r\n");
        LoadCycleOrder();
        EXPECT_EQ(Ids(), c.ids) << c.text;
        EXPECT_EQ(Shown(), c.shown) << c.text;
    }
}

TEST_F(CycleOrderTest, SavingTheDefaultOrderWritesTheDefaultText) {
    LoadCycleOrder();
    SaveCycleOrder();
    // Including the line end in the search makes the whole value match, not just its beginning.
    EXPECT_NE(tree_.ReadFile("VexaUser/Setting.ini").find(std::string("CycleOrder=") + kCycleOrderDefault + "\r\n"),
              std::string::npos)
        << tree_.ReadFile("VexaUser/Setting.ini");
    std::swap(CycleOrderIds[0], CycleOrderIds[1]);
    CycleOrderShown[14] = true;
    SaveCycleOrder();
    LoadCycleOrder();
    EXPECT_EQ(CycleOrderIds[0], 1);
    EXPECT_EQ(CycleOrderIds[1], 0);
    EXPECT_TRUE(CycleOrderShown[14]);
}

}  // namespace
