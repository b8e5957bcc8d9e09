// The trade log: the day's file per account, reopened on a second login, purged after 30 days, and refused for an
// account id that would leave the user folder.
#include <gtest/gtest.h>

#include <cstring>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "tests/trading/trading_fixture.h"
#include "trading/trade_log.h"

namespace {

using namespace tradingtest;

// Gives each test a temporary user folder, a fixed clock and the real logger library, with the
// account id coming from a replaced GetInvestor.
class TradeLogFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // UserPath is process-wide, so it is saved here and put back in TearDown.
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // The library has to be in the tree before LoadLoggerLibrary looks for it.
        Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        TraderApi = {};
        // PurgeOld is given only a date, so the account whose folder it cleans comes from this
        // call.
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, Investor());
            return 0;
        };
    }
    void TearDown() override {
        strcpy(UserPath, savedUserPath_);
        TraderApi = {};
    }
    // A writable static buffer of 16 bytes, so a test can change the id. It outlives the test,
    // which must put "8001" back.
    static char* Investor() {
        static char id[16] = "8001";
        return id;
    }

    vxtest::RuntimeTree tree_;
    // Stands still, which makes the time stamps in the log exactly predictable.
    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 0};
    char savedUserPath_[260];
};

TEST_F(TradeLogFiles, ASecondLoginThatDayGoesOnInTheSameFile) {
    TradeLog log;
    EXPECT_EQ(log.Write(3072, "1|1|"), 0) << "nothing is written while no log is open";
    // The second round opens the log again without closing it; the lines must be appended, not
    // replace the first ones.
    for (int login = 0; login < 2; ++login) {
        ASSERT_EQ(log.Open("8001", 20240312), 1);
        EXPECT_EQ(log.Write(3072, "1|1|"), 0);
        // The argument is joined on with another bar, so "0|" and "12" become "0||12".
        EXPECT_EQ(log.WriteArgs(3012, "0|", "12"), 0);
    }
    log.Close();
    const std::string once = "2024-03-12 09:30:00.000|3072|1|1|\r\n2024-03-12 09:30:00.000|3012|0||12\r\n";
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/tradelog/20240312.phl"), once + once);
}

TEST_F(TradeLogFiles, AFailedOpenShowsWhyAndWhere) {
    // A folder bearing the log's name makes opening the file fail.
    std::filesystem::create_directories(tree_.User() + "/8001/tradelog/20240312.phl");
    TradeLog log;
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    EXPECT_EQ(log.Open("8001", 20240312), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk,
              "无法创建日志，日志文件无法打开。\n\n..\\..\\VexaUser\\8001\\tradelog\\20240312.phl");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_NE(boxes.Asked()[0].type & MB_TOPMOST, 0u);
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(TradeLogFiles, AnAccountIdLeavingTheUserFolderOpensNoLog) {
    TradeLog log;
    // The parent folder, a longer way out, a forward slash and an empty id must each be refused
    // with one message.
    for (const char* id : {"..", "..\\..\\vexa\\cfg", "a/b", ""}) {
        vxtest::MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        EXPECT_EQ(log.Open(id, 20240312), 0) << id;
        EXPECT_EQ(boxes.Count(), 1u) << id;
    }
    EXPECT_FALSE(tree_.Exists("vexa/cfg/tradelog"));
    EXPECT_FALSE(tree_.Exists("vexa/tradelog"));
}

TEST_F(TradeLogFiles, PurgeKeepsThirtyDaysAndFoldersAndTouchesOnlyLogs) {
    const std::string dir = "VexaUser/8001/tradelog/";
    // 20240301 plus 30 days is 20240331, the purge day, and is kept; 20240229 reaches only
    // 20240330 and goes. Names without a valid date go too, other extensions stay.
    for (const char* name :
         {"20240301.phl", "20240229.phl", "20240330.phl", "notes.phl", "20241301.phl", "20240101.txt"})
        tree_.WriteFile(dir + name, "x");
    // An old enough name, but a folder, so it must survive.
    std::filesystem::create_directories(tree_.Root() + "/" + dir + "20240101.phl");
    TradeLog().PurgeOld(20240331);
    struct Case {
        const char* name;
        bool kept;
    };
    for (const Case& c :
         {Case{"20240301.phl", true}, Case{"20240229.phl", false}, Case{"20240330.phl", true}, Case{"notes.phl", false},
          Case{"20241301.phl", false}, Case{"20240101.txt", true}, Case{"20240101.phl", true}})
        EXPECT_EQ(tree_.Exists(dir + c.name), c.kept) << c.name;
}

TEST_F(TradeLogFiles, AnInvestorIdLeavingTheUserFolderPurgesNothing) {
    tree_.WriteFile("vexa/tradelog/20200101.phl", "x");
    // Leads out of VexaUser to the sibling folder vexa. The file there is old enough to be purged,
    // so only the check on the id keeps it.
    strcpy(Investor(), "..\\vexa");
    TradeLog().PurgeOld(20240331);
    strcpy(Investor(), "8001");
    EXPECT_TRUE(tree_.Exists("vexa/tradelog/20200101.phl"));
}

TEST(TradeLogDates, ThirtyDaysAreCountedOverTheCalendar) {
    struct Case {
        int date, days, result;
    };
    // 20231215 has 16 days left in December, and the other 14 give 20240114. Dates that do not
    // exist, such as 29 February 2023, give 0.
    for (const Case& c : {Case{20240301, 30, 20240331}, Case{20240229, 30, 20240330}, Case{20231215, 30, 20240114},
                          Case{20230229, 30, 0}, Case{20241301, 1, 0}})
        EXPECT_EQ(AddDaysToDate(c.date, c.days), c.result) << c.date;
}

TEST_F(TradeLogFiles, DiskSpaceIsWrittenWithTheUserFoldersDrive) {
    TradeLog log;
    ASSERT_EQ(log.Open("8001", 20240312), 1);
    log.CheckDiskSpace();
    log.Close();
    const std::string text = tree_.ReadFile("VexaUser/8001/tradelog/20240312.phl");
    // The drive is the first character of UserPath plus a colon, hence ".:" for this relative
    // path. The free space differs by machine, so only the closing "M" is checked.
    EXPECT_NE(text.find("|3001|1|.:|"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "M\r\n");
}

}  // namespace
