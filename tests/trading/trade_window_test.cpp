// The trading area as a window: floating rectangle and docked height, frame hit test and cursors, title, name strip,
// lock and close rules, and the settings written when the area is hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shared/table_fixture.h"
#include "trading/trade_window.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// Calls the window's rules as plain functions, with numbers and texts in place of a live window:
// placement, frame hits, cursors, title, name strip, lock, close and password. Many cases sit on
// either side of a limit, so a shifted bound fails in its own row. The layout tests save settings
// into a file tree and read the ini files back, since what is written depends on whether the area
// is docked, visible and has an investor.
TEST(TradeWindow, StoredFloatingRectangleIsUsedOnlyInsideTheFrame) {
    const TradeRect centred{(1400 - 800) / 2, (900 - 269) / 2, 800, 269};
    struct Case {
        const char* floatPos;
        TradeRect expect;
    };
    // -300 + 320 puts the right edge at 20, under the limit of 30, while -280 + 320 = 40 passes.
    // Texts with three or five numbers, letters or a number too large for 32 bits fall back to the
    // centred rectangle.
    for (Case c : std::vector<Case>{
             {"100,120,700,400", {100, 120, 700, 400}},
             {"10,10,100,300", centred},    // too narrow
             {"10,10,300,160", centred},    // too low
             {"-300,10,320,300", centred},  // right edge left of 30
             {"-280,10,320,300", {-280, 10, 320, 300}},
             {"1370,10,320,300", centred},  // no 30 pixels inside on the right
             {"10,850,320,300", centred},   // below the frame's height - 20
             {"0,0,0,0", centred},
             {"", centred},
             {"100,120,700", centred},
             {"100,120,700,400,5", centred},
             {"a,b,c,d", centred},
             {"99999999999,1,700,400", centred},
         })
        EXPECT_EQ(FloatingRect(c.floatPos, 1400, 900, 218), c.expect) << c.floatPos;
}

TEST(TradeWindow, DockedHeightIsNeverBelowTheOrderPanels) {
    struct Case {
        const char* stored;
        int height;
    };
    // A missing, negative or unreadable height gives the panels' 218, as does one that is too
    // small; 3e9 is not taken as three billion.
    for (Case c : std::vector<Case>{{"300", 300}, {"100", 218}, {"", 218}, {"x", 218}, {"-5", 218}, {"3e9", 218}})
        EXPECT_EQ(DockedHeight(c.stored, 218), c.height) << c.stored;
}

TEST(TradeWindow, FrameAnswersEdgesCornersAndTitleWhileFloating) {
    struct Case {
        int x, y, hit;
    };
    // The frame is 3 pixels wide: in this 800 by 300 area rows 0 to 2 are the top edge and 797 to
    // 799 the right-hand columns. Corners win where two edges meet, and the title reaches down to
    // row 23.
    for (Case c : std::vector<Case>{{10, 3, HTCAPTION},
                                    {10, 2, HTTOP},
                                    {1, 1, HTTOPLEFT},
                                    {798, 0, HTTOPRIGHT},
                                    {400, 297, HTBOTTOM},
                                    {0, 299, HTBOTTOMLEFT},
                                    {799, 298, HTBOTTOMRIGHT},
                                    {2, 100, HTLEFT},
                                    {797, 100, HTRIGHT},
                                    {10, 23, HTCAPTION},
                                    {10, 24, HTCLIENT}})
        EXPECT_EQ(TradeAreaHitTest(c.x, c.y, 800, 300, false), c.hit) << c.x << "," << c.y;
    // Docked, the point that was HTTOP above belongs to the client area.
    EXPECT_EQ(TradeAreaHitTest(10, 2, 800, 300, true), HTCLIENT);
}

TEST(TradeWindow, CursorsFollowTheHitCode) {
    EXPECT_EQ(TradeAreaCursor(HTCAPTION), IDC_SIZEALL);
    EXPECT_EQ(TradeAreaCursor(HTRIGHT), IDC_SIZEWE);
    EXPECT_EQ(TradeAreaCursor(HTBOTTOM), IDC_SIZENS);
    EXPECT_EQ(TradeAreaCursor(HTBOTTOMRIGHT), IDC_SIZENWSE);
    EXPECT_EQ(TradeAreaCursor(HTTOPRIGHT), IDC_SIZENESW);
    EXPECT_EQ(TradeAreaCursor(HTCLIENT), nullptr);
}

TEST(TradeWindow, TitleShowsTheLinkStateInRed) {
    struct Case {
        int state;
        const char* text;
        COLORREF color;
    };
    // The negative states replace the given title with a message; 0 and 3 leave it as passed, in
    // white.
    for (Case c : std::vector<Case>{{-1, "交易服务器已断开。正在自动重连，请等待...", RGB(255, 0, 0)},
                                    {-2, "您已被交易服务器断开。", RGB(255, 0, 0)},
                                    {-7, "重新登录时出现错误。", RGB(255, 0, 0)},
                                    {0, "衡舟", RGB(255, 255, 255)},
                                    {3, "衡舟", RGB(255, 255, 255)}}) {
        TradeTitle t = TradeTitleFor(c.state, "衡舟");
        EXPECT_EQ(t.text, c.text) << c.state;
        EXPECT_EQ(t.color, c.color) << c.state;
    }
    // At most 63 bytes, never half a character: 31 Chinese characters and a letter make 63, a 32nd character 64.
    std::string longTitle = "a";
    for (int i = 0; i < 40; ++i) longTitle += "\xBA\xE2";
    EXPECT_EQ(TradeTitleFor(0, longTitle.c_str()).text.size(), 63u);
    // After two letters, 30 characters make 62 bytes and one more would make 64, so the text ends
    // a byte short of the limit.
    EXPECT_EQ(TradeTitleFor(0, ("ab" + longTitle.substr(1)).c_str()).text.size(), 62u);
}

TEST(TradeWindow, InvestorNameIsCutByCharacter) {
    const std::string zhang = "\xD5\xC5", san = "\xC8\xFD", wu = "\xCE\xE5";
    struct Case {
        std::string name;
        std::vector<std::string> pieces;
    };
    // A name of two characters gets a blank piece between them and so fills three places like a
    // longer one.
    for (const Case& c : std::vector<Case>{
             {zhang + san, {zhang, " ", san}},
             {zhang + san + wu, {zhang, san, wu}},
             {"A" + zhang + san, {"A", zhang, san}},  // two bytes at a time would split the first character
             {"AB", {"A", " ", "B"}},
             {"", {}},
         })
        EXPECT_EQ(InvestorNamePieces(c.name.c_str()), c.pieces) << c.name;
    // Pieces are 14 pixels apart, counted up from the bottom: (3 - 0) * 14 = 42 and (3 - 2) * 14 =
    // 14. The last argument raises the offset from 18 to 36.
    EXPECT_EQ(InvestorNamePieceY(200, 3, 0, false), 200 - 42 - 18);
    EXPECT_EQ(InvestorNamePieceY(200, 3, 2, true), 200 - 14 - 36);
}

TEST(TradeWindow, AutomaticLockOnlyOnTradingPagesAfterTheIdleMinutes) {
    struct Case {
        bool locked;
        TradingPage page;
        int minutes;
        uint32_t idle;
        bool due;
    };
    using P = TradingPage;
    // Five minutes are 300000 ms, and the lock is due at exactly that; 0 minutes turns it off.
    // 100000 minutes are 6000000000 ms, more than 32 bits hold: wrapped to 1705032704, they would
    // make the last case lock.
    for (Case c : std::vector<Case>{{false, P::Trade, 5, 300000, true},
                                    {false, P::Positions, 5, 299999, false},
                                    {false, P::Login, 5, 900000, false},
                                    {false, P::AutoOrderConfirm, 5, 900000, false},
                                    {true, P::Trade, 5, 900000, false},
                                    {false, P::Trade, 0, 900000, false},
                                    {false, P::ConditionOrders, 100000, 0xFFFFFFFFu, false}})
        EXPECT_EQ(AutoLockDue(c.locked, c.page, c.minutes, c.idle), c.due) << int(c.page) << " " << c.idle;
}

TEST(TradeWindow, CloseAsksOnlyFromTheTradingPages) {
    EXPECT_FALSE(CloseAsks(false, TradingPage::Login));
    EXPECT_FALSE(CloseAsks(false, TradingPage::AutoOrderConfirm));
    EXPECT_TRUE(CloseAsks(false, TradingPage::Trade));
    EXPECT_TRUE(CloseAsks(false, TradingPage::ScriptLog));
    // With the first argument true nothing is asked, even on a trading page.
    EXPECT_FALSE(CloseAsks(true, TradingPage::Trade));
}

TEST(TradeWindow, UnlockComparesTheWholePassword) {
    EXPECT_TRUE(TradePasswordMatches("abc123", "abc123"));
    EXPECT_FALSE(TradePasswordMatches("abc12", "abc123"));
    EXPECT_FALSE(TradePasswordMatches("abc1234", "abc123"));
    EXPECT_FALSE(TradePasswordMatches("abd123", "abc123"));
    EXPECT_FALSE(TradePasswordMatches("", "abc123"));
    // A null entry does not match even an empty password.
    EXPECT_FALSE(TradePasswordMatches(nullptr, ""));
}

class LayoutSettings : public ::testing::Test {
  protected:
    // The tests start from this save and change a field where needed. docked is not set here, so
    // the docked test rests on its default.
    TradeLayoutSave Save() {
        TradeLayoutSave s;
        s.userPath = "..\\..\\VexaUser\\";
        s.investor = "8001";
        s.visible = true;
        s.area = {40, 50, 700, 150};
        s.collapsed = true;
        s.share = 900000;
        s.shareWidth = 300000;
        s.orderTag = 11;
        return s;
    }
    std::string Investor() { return tree_.ReadFile("VexaUser/8001/Consign.ini"); }
    std::string User() { return tree_.ReadFile("VexaUser/Consign.ini"); }

    vxtest::RuntimeTree tree_;
};

TEST_F(LayoutSettings, DockedAreaStoresItsHeightInBothFiles) {
    tree_.WriteFile("VexaUser/8001/Consign.ini", "[UI]\r\n");
    ASSERT_TRUE(SaveTradeLayout(Save()));
    // The area's height of 150 is raised to 218, and the share 900000 is stored as 706977, not as
    // given.
    for (const char* key :
         {"WndHeight=218", "HideTradePanel=1", "PPercent=706977", "PPercentWidth=300000", "OrderTag=11"})
        EXPECT_NE(Investor().find(key), std::string::npos) << key;
    EXPECT_EQ(Investor().find("FloatPos"), std::string::npos);
    // The test writes no user file beforehand, so this entry comes from the save itself.
    EXPECT_NE(User().find("WndHeight=218"), std::string::npos);
}

TEST_F(LayoutSettings, FloatingAreaStoresItsRectangle) {
    tree_.WriteFile("VexaUser/8001/Consign.ini", "[UI]\r\n");
    TradeLayoutSave s = Save();
    s.docked = false;
    ASSERT_TRUE(SaveTradeLayout(s));
    // Floating, the height stays 150 and is not raised to 218 as it is when docked.
    EXPECT_NE(Investor().find("FloatPos=40,50,700,150"), std::string::npos);
    EXPECT_EQ(Investor().find("WndHeight"), std::string::npos);
    EXPECT_EQ(User().find("WndHeight"), std::string::npos);
}

TEST_F(LayoutSettings, NothingIsStoredWithoutAnInvestorOrAHiddenArea) {
    tree_.WriteFile("VexaUser/8001/Consign.ini", "[UI]\r\n");
    TradeLayoutSave s = Save();
    s.investor.clear();
    EXPECT_FALSE(SaveTradeLayout(s));
    s = Save();
    s.visible = false;
    EXPECT_FALSE(SaveTradeLayout(s));
    // The key would be here if either refused save had written its settings.
    EXPECT_EQ(Investor().find("OrderTag"), std::string::npos);
}

TEST_F(LayoutSettings, FloatButtonRecordsTheDockState) {
    tree_.WriteFile("VexaUser/8001/Consign.ini", "[Script]\r\n");
    const std::string file = InvestorConsignFile("..\\..\\VexaUser\\", "8001");
    WriteFloatUI(file, true);
    // A missing key would give the default -1, returned as 4294967295, and so cannot pass for 0 or
    // 1.
    EXPECT_EQ(GetPrivateProfileIntA("Script", "FloatUI", -1, file.c_str()), 1u);
    WriteFloatUI(file, false);
    EXPECT_EQ(GetPrivateProfileIntA("Script", "FloatUI", -1, file.c_str()), 0u);
}

}  // namespace
