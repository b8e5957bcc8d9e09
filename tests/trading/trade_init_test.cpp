// The trading area's initialisation: stage 0 from the seat's, the user's and the login settings and the bound library
// to the login page's lists and choices; stage 1 from the account's settings to the trading settings record, the
// order panels' words and the emptied stores.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "core/util_globals.h"
#include "tests/trading/trading_fixture.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_login.h"
#include "trading/trade_stores.h"
#include "trading/trade_init.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"

namespace {

using namespace tradingtest;

// The library's answers the login page is prepared from.
struct FakeLibrary {
    std::vector<std::string> servers{"主站"};
    std::string shortName = "SIM";
    int kind = 0;
    int finalized = 0;
    std::string investor = "8001";
};
// One shared object holds the answers because the lambdas in BindFake capture nothing. A test
// changes a field here and the next library call returns the new value, without binding again.
FakeLibrary& Lib() {
    static FakeLibrary lib;
    return lib;
}

// Clears the whole table first, so an entry not assigned below stays empty instead of keeping what
// an earlier test bound.
void BindFake() {
    TraderApi = {};
    TraderApi.GetServerCount = [] { return unsigned(Lib().servers.size()); };
    // The index is used unchecked, so the code under test must ask only for names below
    // GetServerCount. Names longer than the caller's buffer are cut by snprintf.
    TraderApi.GetServerName = [](int i, char* buffer, int size) {
        snprintf(buffer, size_t(size), "%s", Lib().servers[size_t(i)].c_str());
        return 0;
    };
    // The return value is the kind, and a null name is accepted for a caller that wants only that.
    // The limit of 8 fits "FORLINK" exactly: seven letters and the terminator.
    TraderApi.GetShortNameOfTradeSystem = [](char* name) {
        if (name) snprintf(name, 8, "%s", Lib().shortName.c_str());
        return Lib().kind;
    };
    // This name is the one expected inside the bank hint of the "defaults" case, so the two texts
    // have to change together.
    TraderApi.GetNameOfTradeSystem = [](char* name) {
        snprintf(name, 256, "%s", "模拟");
        return 0;
    };
    // The id picks the account's folder: with "8001" stage 1 reads the file that Account() writes.
    // A test that changes Lib().investor therefore also changes which file is read.
    TraderApi.GetInvestor = [](char*, char* id, void*) {
        snprintf(id, 16, "%s", Lib().investor.c_str());
        return 0;
    };
    TraderApi.TradeFinalize = [] {
        ++Lib().finalized;
        return 0;
    };
}

// Isolates each test from process-wide state: the library table, the seat flags, TradingOptions
// and UserPath are globals that outlive a test, so SetUp gives them known values before the area
// is built.
class TradeInit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake is a static object, so servers, names, kind and investor set by one test would
        // otherwise carry over into the next.
        Lib() = FakeLibrary{};
        BindFake();
        strcpy(savedUserPath_, UserPath);
        // Relative to a working folder two levels below the tree's root, which makes it the
        // VexaUser folder that LoginSettings() and Account() write to.
        strcpy(UserPath, "..\\..\\VexaUser\\");
        IsForlinkSystem = IsWxbxgSystem = CloseIsYesterday = 0;
        TradingOptions = TradingSettings{};
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
    }
    void TearDown() override {
        // The area is destroyed first, while the library table, the flags and UserPath still hold
        // the values it worked with.
        area_.reset();
        TraderApi = {};
        IsForlinkSystem = IsWxbxgSystem = CloseIsYesterday = 0;
        GrapPriceMode = 0;
        strcpy(UserPath, savedUserPath_);
    }
    // The seat's file, used by both stages. Repeated calls count on the new text replacing the
    // old, so Seat("") brings the defaults back.
    void Seat(const std::string& text) const { tree_.WriteFile("vexa/cfg/consign.ini", text); }
    void UserSettings(const std::string& text) const { tree_.WriteFile("vexa/cfg/usersetting.ini", text); }
    // The login page's own choices. The account keys stand in a section named after the library's
    // short name, hence [SIM] in the cases below.
    void LoginSettings(const std::string& text) const { tree_.WriteFile("VexaUser/Consign.ini", text); }
    // Fixed to the fake's default investor "8001"; with another investor set, stage 1 looks
    // elsewhere.
    void Account(const std::string& text) const { tree_.WriteFile("VexaUser/8001/Consign.ini", text); }
    // Returns a reference to the area's live state, not a copy. A test may keep it across further
    // Stage0() calls and read the new values through it, but it dangles once area_ is replaced.
    const TradePanelState& Stage0() {
        area_->PrepareLoginPage();
        return area_->Panels();
    }

    vxtest::RuntimeTree tree_;
    EventWindow frame_;
    // Declared after the tree and the frame, so it is destroyed before them even if TearDown has
    // not already reset it.
    std::unique_ptr<TradeArea> area_;
    char savedUserPath_[260] = {};
};

using Strings = std::vector<std::string>;

// Each row gives the text of the three settings files and the library's server names, then checks
// the resulting panel state. An empty string writes an empty file, so the defaults of its keys
// apply.
TEST_F(TradeInit, StageZeroPreparesTheLoginPageFromTheSettingsFiles) {
    struct Case {
        const char* what;
        std::string seat, user, login;
        Strings servers;
        std::function<void(const TradePanelState&)> check;
    };
    const std::vector<Case> cases = {
        {"defaults",
         "",
         "",
         "",
         {"主站"},
         [](const TradePanelState& p) {
             EXPECT_EQ(p.priceTypes, (Strings{"限价", "市价"}));
             EXPECT_EQ(p.priceWords, (Strings{"对手价", "挂单价", "最新价", "涨停价", "跌停价"}));
             EXPECT_EQ(p.offsetItems, (Strings{"订立", "转让"}));
             // The setting is in seconds and the state in milliseconds: the default is 10 s, and
             // QueryInterval=3 in the last case gives 3000.
             EXPECT_EQ(p.queryIntervalMs, 10000);
             EXPECT_EQ(p.serverIndex, 0);
             EXPECT_TRUE(p.saveAccount);
             EXPECT_TRUE(p.verifyShown);
             EXPECT_EQ(TradingOptions.OrderPanelMode, 0);
             // The hint is built around the library's long name, here 模拟 from
             // GetNameOfTradeSystem.
             EXPECT_EQ(p.bankHint, "请使用模拟网上交易软件的银期转帐功能。");
             EXPECT_EQ(CloseIsYesterday, 0);
         }},
        {"limit prices left out",
         "[UI]\r\nShowHighLowLimit=0\r\nAllowMarketPrice=0\r\n",
         "",
         "",
         {"主站"},
         [](const TradePanelState& p) {
             // ShowHighLowLimit=0 removes just the last two words, 涨停价 and 跌停价. The others keep
             // their places, so their indices still mean the same.
             EXPECT_EQ(p.priceWords, (Strings{"对手价", "挂单价", "最新价"}));
             EXPECT_EQ(p.priceWordsHeight, 40);
             EXPECT_EQ(p.priceTypes, (Strings{"限价"}));
         }},
        {"close yesterday",
         "[UI]\r\nOffsetFlagList=订立,转昨,转让\r\n",
         "",
         "",
         {"主站"},
         [](const TradePanelState& p) {
             EXPECT_EQ(p.offsetItems, (Strings{"订立", "转昨", "转让"}));
             EXPECT_EQ(p.offsetDropDownCount, 3);
             // Listing 转昨 does more than add an item: it also sets this global flag, which stays 0
             // in the default case with 订立 and 转让 alone.
             EXPECT_EQ(CloseIsYesterday, 1);
         }},
        {"one offset, an overlong one cut",
         "[UI]\r\nOffsetFlagList=订立订立订立\r\n",
         "",
         "",
         {"主站"},
         [](const TradePanelState& p) { EXPECT_EQ(p.offsetItems, (Strings{"订立订立"})); }},
        {"servers end at the first empty name",
         "",
         "",
         "",
         {"一", "二", "", "四", "五"},
         [](const TradePanelState& p) {
             // The library reports five servers, yet 四 and 五 are dropped: an empty name ends the
             // list rather than being skipped, unlike an empty saved account.
             EXPECT_EQ(p.servers, (Strings{"一", "二"}));
         }},
        {"a saved server past the list",
         "",
         "",
         "[SIM]\r\nserver=7\r\n",
         {"一", "二"},
         [](const TradePanelState& p) { EXPECT_EQ(p.serverIndex, 0); }},
        {"the saved server",
         "",
         "",
         "[SIM]\r\nserver=1\r\n",
         {"一", "二"},
         [](const TradePanelState& p) { EXPECT_EQ(p.serverIndex, 1); }},
        {"one old account",
         "",
         "",
         "[SIM]\r\nAccount=8001\r\nSaveAccount=0\r\n",
         {"主站"},
         [](const TradePanelState& p) {
             // With no AccountCount, the single Account key is taken as a list of one.
             EXPECT_EQ(p.accounts, (Strings{"8001"}));
             EXPECT_FALSE(p.saveAccount);
         }},
        {"saved accounts, one empty",
         "",
         "",
         "[SIM]\r\nAccountCount=3\r\nAccount0=a\r\nAccount1=\r\nAccount2=c\r\n",
         {"主站"},
         [](const TradePanelState& p) {
             // The empty Account1 is skipped, so positions no longer match key numbers: "c" is
             // stored as Account2 but sits at index 1.
             EXPECT_EQ(p.accounts, (Strings{"a", "c"}));
         }},
        {"an unknown security type",
         "",
         "",
         "[UI]\r\nSecType=5\r\n",
         {"主站"},
         [](const TradePanelState& p) {
             // The stored type 5 is outside the list and falls back to 0, the choice that shows
             // the verification code.
             EXPECT_EQ(p.securityType, 0);
             EXPECT_TRUE(p.verifyShown);
         }},
        {"dynamic password first",
         "[UI]\r\nNoSK=2\r\n",
         "",
         "",
         {"主站"},
         [](const TradePanelState& p) {
             // NoSK=2 preselects index 1 and hides the verification code. NoSK=1, in the next
             // case, leaves 验证码 as the sole entry.
             EXPECT_EQ(p.securityType, 1);
             EXPECT_FALSE(p.verifyShown);
         }},
        {"no dynamic password",
         "[UI]\r\nNoSK=1\r\n",
         "",
         "",
         {"主站"},
         [](const TradePanelState& p) { EXPECT_EQ(p.securityTypes, (Strings{"验证码"})); }},
        {"user settings",
         "[UI]\r\nQueryInterval=3\r\n",
         "[Parameter]\r\nAllowChangeFundPwd=1\r\n[OpenAccountOnNet]\r\nweb=http://k.example/\r\n"
         "[UserInfo]\r\nTradeAD=声明\r\n",
         "",
         {"主站"},
         [](const TradePanelState& p) {
             // AllowChangeFundPwd=1 adds the second kind.
             EXPECT_EQ(p.passwordKinds, (Strings{"交易密码", "资金密码"}));
             EXPECT_TRUE(p.openAccountShown);
             EXPECT_EQ(p.disclaimer, "声明");
             EXPECT_EQ(p.queryIntervalMs, 3000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seat(c.seat);
        UserSettings(c.user);
        LoginSettings(c.login);
        Lib().servers = c.servers;
        // A global that the "close yesterday" case sets to 1, cleared so that the next case sees
        // only its own result.
        CloseIsYesterday = 0;
        // A new area for each row, so lists filled by the previous row cannot make this one pass
        // or fail.
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        c.check(Stage0());
    }
}

// The stored number is not the mode itself: 0 gives mode 1, 2 gives mode 2, and 1, 3 and the
// out-of-range 7 and -1 give mode 0.
TEST_F(TradeInit, SimpleUIGivesTheOrderPanelMode) {
    struct Case {
        const char* simpleUI;
        int mode;
    };
    for (const Case& c : std::vector<Case>{{"3", 0}, {"0", 1}, {"1", 0}, {"2", 2}, {"7", 0}, {"-1", 0}}) {
        Seat(std::string("[Script]\r\nSimpleUI=") + c.simpleUI + "\r\n");
        // The same area runs stage 0 for each value, so a mode has to be overwritten, not just
        // set: "0" leaves mode 1 and the following "1" must bring it back to 0.
        Stage0();
        EXPECT_EQ(TradingOptions.OrderPanelMode, c.mode) << c.simpleUI;
        // The session keeps its own copy of the mode, which has to agree with the one in
        // TradingOptions.
        EXPECT_EQ(area_->Events().Session().OrderPanelMode, c.mode) << c.simpleUI;
    }
}

// Runs stage 0 several times on one area with different seat files. The designed entries must come
// and go with the seat while the four user items are appended only by the first run.
TEST_F(TradeInit, TheNavigationFollowsTheSeatAndTheUserItemsComeOnce) {
    UserSettings(
        "[treeView]\r\ntreeItem1=网站:http://a.example/\r\ntreeItem2=资讯\r\ntreeItem3=行情:b\r\n"
        "treeItem4=新闻:c\r\n[chaxun]\r\nItem1=甲\r\nItem2=\r\nItem3=丙\r\nItem7=\r\nItem8=辛\r\n");
    Seat("[UI]\r\nShowTransfer=0\r\n");
    const TradePanelState& p = Stage0();
    // Nine designed entries at 0 to 8, with the transfer entry hidden, plus four user items at 9
    // to 12. 交易统计 is thus the last designed entry.
    ASSERT_EQ(p.tree.size(), 13u);
    EXPECT_EQ(p.tree[8], (TradeTreeItem{"交易统计", 10}));
    EXPECT_EQ(p.tree[10], (TradeTreeItem{"资讯", -1})) << "a value without \":\" is all text";
    EXPECT_EQ(p.navTabs.size(), 8u);
    EXPECT_EQ(p.queryTabs, (Strings{"甲", "丙"})) << "empties skipped up to 6, the list ends at the first from 7";

    // Another seat shows the transfer item again: counted from the end it comes back to its designed place.
    Seat("[UI]\r\nShowTransfer=1\r\n");
    // The navigation tab takes this whole name, while the tree's entry reads just 银期通, as the
    // checks below show.
    tree_.WriteFile("vexa/cfg/Trading.ini", "[Option]\r\nBankSecuName=工行 银期通\r\n");
    Stage0();
    ASSERT_EQ(p.tree.size(), 14u) << "the user items are not appended again";
    // With four user items at the end of 13 entries, the transfer entry goes in at 8 and pushes
    // 交易统计 to 9. A place counted from the front would have to know which other designed entries
    // are hidden.
    EXPECT_EQ(p.tree[8], (TradeTreeItem{"银期通", 9}));
    EXPECT_EQ(p.tree[9], (TradeTreeItem{"交易统计", 10}));
    ASSERT_EQ(p.navTabs.size(), 9u);
    EXPECT_EQ(p.navTabs[8], "工行 银期通");
    // Still two: the query tabs are not added a second time either.
    EXPECT_EQ(p.queryTabs.size(), 2u);

    // ShowTransfer is absent here and defaults to shown, so of the 14 entries only 交易统计 goes.
    Seat("[UI]\r\nShowStatistics=0\r\n");
    Stage0();
    EXPECT_EQ(p.tree.size(), 13u);
    Seat("");
    Stage0();
    // Back at 9, behind the transfer entry at 8 and ahead of the user items, although it was
    // removed and put in again.
    EXPECT_EQ(p.tree[9], (TradeTreeItem{"交易统计", 10}));
}

TEST_F(TradeInit, OverlongValuesAreCutToTheirBuffers) {
    // Longer than each of the three limits checked below, so each value must be cut and none may
    // overrun its buffer.
    const std::string longText(300, 'x');
    UserSettings("[treeView]\r\ntreeItem1=" + longText + "\r\n");
    LoginSettings("[SIM]\r\nAccount=" + longText + "\r\n");
    Seat("[UI]\r\nOffsetFlagList=" + longText + "\r\n");
    const TradePanelState& p = Stage0();
    // The one user item is the last entry; 127 characters and a terminator make 128.
    EXPECT_EQ(p.tree.back().text.size(), 127u);
    ASSERT_EQ(p.accounts.size(), 1u);
    EXPECT_EQ(p.accounts[0].size(), 255u);
    // Nine bytes are kept of an offset word. The same limit explains the "overlong one cut" case
    // above: at two bytes a character four whole characters fit, and half of a fifth is not kept.
    EXPECT_EQ(p.offsetItems, (Strings{"xxxxxxxxx"}));
}

// The short name decides two things in stage 0: FORLINK drops 对手价 from the front of the price
// words, and each known name sets its own global flag.
TEST_F(TradeInit, UnderForlinkThePriceWordsStartAtTheRestingPriceAndAnotherSeatsLibraryClearsTheFlags) {
    Lib().shortName = "FORLINK";
    const TradePanelState& p = Stage0();
    EXPECT_EQ(p.priceWords, (Strings{"挂单价", "最新价", "涨停价", "跌停价"}));
    EXPECT_EQ(IsForlinkSystem, 1);
    // Same area, different library. Stage 0 has to clear the other seat's flag as well as set its
    // own, since both are globals.
    Lib().shortName = "WXBXG";
    Stage0();
    EXPECT_EQ(IsForlinkSystem, 0) << "the FORLINK seat's flag outlived its library";
    EXPECT_EQ(IsWxbxgSystem, 1);
    Lib().shortName = "SIM";
    Stage0();
    EXPECT_EQ(IsWxbxgSystem, 0);
}

TEST_F(TradeInit, StageZeroEndsOnTheLoginPageWithTheSessionClosedAndItsPasswordWiped) {
    // The session is closed as the area's close button closes it.
    struct Closing : vxtest::UnseenEventsView {
        // Counts the calls, since closing twice would be as wrong as not closing at all.
        int closes = 0;
        void CloseTrading() override { ++closes; }
    } closing;
    frame_.events = &closing;
    // Built again because the area from SetUp was made before frame_ had this view.
    area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
    // An open trading page and the lock are set beforehand, so the checks below prove that stage 0
    // resets them rather than finding them at their defaults.
    area_->Events().Session().TradingPage = TradingPage::Trade;
    area_->TradingLocked = true;
    Stage0();
    EXPECT_EQ(area_->Events().Session().TradingPage, TradingPage::Login);
    EXPECT_FALSE(area_->TradingLocked);
    EXPECT_EQ(closing.closes, 1);
    EXPECT_STREQ(area_->Login().SessionPassword(), "");
    // Wiping the password does not leave the verification code empty: a four-character one is
    // ready for the login page.
    EXPECT_EQ(strlen(area_->Login().VerifyCode()), 4u);
    area_.reset();  // before the view it was given goes
}

TEST_F(TradeInit, WithoutTheLoggerOrTheLibraryStageZeroStopsAfterTheSeats) {
    // Undoes the binding from SetUp, so no library function can be called from here on.
    TraderApi = {};
    tree_.WriteFile("vexa/cfg/TraderSeat.ini", "[SeatList]\r\n");
    area_->InitTradePanel(0);
    const TradePanelState& p = area_->Panels();
    EXPECT_FALSE(p.libraryBound);
    // The server names would come from the library and the price types from later in stage 0; both
    // being empty shows that it stopped early.
    EXPECT_TRUE(p.servers.empty());
    EXPECT_TRUE(p.priceTypes.empty());
    area_->InitTradePanel(5);  // another stage does nothing
}

// Each row gives the account's and the seat's file, the library's kind and the order panel mode,
// then checks both the settings record and the view that stage 1 derives from them.
TEST_F(TradeInit, StageOneReadsTheAccountSettings) {
    struct Case {
        const char* what;
        std::string account, seat;
        // kind is what GetShortNameOfTradeSystem returns. With kind 2 a stored Autopending1 of 1
        // is read as 2, the "pending kind over 1" case.
        int kind, mode;
        std::function<void(const TradingSettings&, const TradeStage1View&)> check;
    };
    const std::vector<Case> cases = {
        {"defaults", "", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View& v) {
             EXPECT_EQ(s.PPercent, 500000);
             // The two shares have different upper bounds: a width share stops at 465000, while
             // the stacked PPercent may reach 706977 and so keeps 500000.
             EXPECT_EQ(s.PPercentWidth, 465000);
             EXPECT_EQ(s.LayOut2, 1);
             EXPECT_EQ(s.TimeOutS, 5);
             EXPECT_EQ(s.DealSound, ".\\成交.wav");
             EXPECT_EQ(v.priceText, "对手价");
             // Tag 10 goes with the cancellable-only list and tag 20 with the full one.
             EXPECT_EQ(v.orderListTag, 10);
             EXPECT_TRUE(v.cancellableOnly);
             EXPECT_TRUE(v.allShown);
             EXPECT_FALSE(s.KeyboardOrderMode);
         }},
        {"shares clamped", "[UI]\r\nPPercent=100000\r\nPPercentWidth=600000\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) {
             // 100000 is below the lower bound 293023 that both shares have in common; 600000 is
             // over the width's own 465000.
             EXPECT_EQ(s.PPercent, 293023);
             EXPECT_EQ(s.PPercentWidth, 465000);
         }},
        {"a stacked share up to its own bound", "[UI]\r\nPPercent=650000\r\nPPercentWidth=100000\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) {
             EXPECT_EQ(s.PPercent, 650000);
             EXPECT_EQ(s.PPercentWidth, 293023);
         }},
        {"a share that is no number", "[UI]\r\nPPercent=abc\r\nPPercentWidth=400000\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) {
             // Text that is no number ends at the lower bound, not at the 500000 that an absent
             // key gives.
             EXPECT_EQ(s.PPercent, 293023);
             EXPECT_EQ(s.PPercentWidth, 400000);
         }},
        {"resting price", "[Script]\r\nDefaultPrice=1\r\nTimeOut=9\r\n", "", 0, 1,
         [](const TradingSettings& s, const TradeStage1View& v) {
             EXPECT_EQ(v.priceText, "挂单价");
             EXPECT_EQ(s.DefaultPrice, 1);
             EXPECT_EQ(s.TimeOutS, 9) << "defaults to TimeOut";
             // Comes from panel mode 1 in this row, not from a key in the file.
             EXPECT_TRUE(s.KeyboardOrderMode);
         }},
        {"pending kind over 1", "[Script]\r\nAutopending1=1\r\n", "", 2, 0,
         [](const TradingSettings& s, const TradeStage1View&) { EXPECT_EQ(s.Autopending1, 2); }},
        {"all orders", "[UI]\r\nOrderTag=20\r\n", "", 0, 0,
         [](const TradingSettings&, const TradeStage1View& v) {
             EXPECT_EQ(v.orderListTag, 20);
             EXPECT_FALSE(v.cancellableOnly);
         }},
        {"quick-order strip", "[UI]\r\nOrderTag=20\r\n", "", 0, 2,
         [](const TradingSettings&, const TradeStage1View& v) {
             // Mode 2 overrides the account: OrderTag=20 is stored, yet the list is tagged 10 and
             // shows only cancellable orders.
             EXPECT_EQ(v.orderListTag, 10);
             EXPECT_TRUE(v.cancellableOnly);
             EXPECT_FALSE(v.allShown);
             EXPECT_TRUE(v.oneKeyOrder);
         }},
        {"arbitrage", "", "", 0, 3,
         [](const TradingSettings&, const TradeStage1View& v) { EXPECT_TRUE(v.arbitrageShown); }},
        {"the seat's values stand in", "[Script]\r\nQuickDeal=1\r\n", "[Script]\r\nFloatUI=1\r\nQuickDeal=0\r\n", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) {
             // The account's file has no FloatUI, so the seat's 1 is used. QuickDeal is in both
             // files and the account's 1 wins over the seat's 0.
             EXPECT_TRUE(s.FloatUI);
             EXPECT_TRUE(s.QuickDeal);
         }},
        {"the account's value beats the seat's", "[Script]\r\nFloatUI=0\r\n", "[Script]\r\nFloatUI=1\r\n", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) { EXPECT_FALSE(s.FloatUI); }},
        {"stop timeout follows TimeOut", "[Script]\r\nTimeOut=8\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) {
             EXPECT_EQ(s.TimeOut, 8);
             // The stop timeout falls back to the TimeOut just read, not to a fixed 5.
             EXPECT_EQ(s.TimeOutS, 8);
         }},
        {"stop offsets follow PriceOffset", "[Script]\r\nPriceOffset=3\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) {
             // Both stop offsets, which have no keys of their own in this file, take the 3 from
             // PriceOffset.
             EXPECT_EQ(s.PriceOffsetS, 3);
             EXPECT_EQ(s.PriceOffsetSSell, 3);
         }},
        {"the hedge flag starts as speculation", "[Config]\r\nHedgeFlag=2\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View&) { EXPECT_EQ(s.HedgeFlag, '1'); }},
        {"list indices kept in range", "[Script]\r\nDefaultPrice=7\r\nOrderColor=-1\r\n[UI]\r\nLayOut1=9\r\n", "", 0, 0,
         [](const TradingSettings& s, const TradeStage1View& v) {
             // An index past the end becomes the last valid one, and the price word follows the
             // corrected index, not the stored 7. A negative index becomes 0.
             EXPECT_EQ(s.DefaultPrice, 1);
             EXPECT_EQ(v.priceText, "挂单价");
             EXPECT_EQ(s.OrderColor, 0);
             EXPECT_EQ(s.LayOut1, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Account(c.account);
        Seat(c.seat);
        Lib().kind = c.kind;
        // The record is global and the area is shared by the rows, so it is reset first. The mode
        // is set after that, because the reset would wipe it.
        TradingOptions = TradingSettings{};
        TradingOptions.OrderPanelMode = c.mode;
        area_->InitTradePanel(1);
        c.check(TradingOptions, area_->Stage1View());
    }
}

// Calls the reader directly to see the records it adds. StopLPrice and Autopending1 are out of
// range; the other three values are valid and must pass through without a record.
TEST_F(TradeInit, KeysThatPickFromAListAreKeptInItsRangeEachWithOneRecord) {
    Account(
        "[Script]\r\nStopLPrice=4\r\nAutopending1=-2\r\nStopExpiredDefault=1\r\n[UI]\r\nLayOut1=2\r\nLayOut2=2\r\n");
    std::vector<std::string> clamped;
    TradingSettings s;
    // The account's file comes first, then the seat's that stands in for absent keys, then the
    // library's kind.
    ReadTradingSettings(s, "..\\..\\VexaUser\\8001\\Consign.ini", "..\\cfg\\consign.ini", 0, &clamped);
    EXPECT_EQ(s.StopLPrice, 3);
    EXPECT_EQ(s.Autopending1, 0);
    EXPECT_EQ(s.StopExpiredDefault, 1);
    EXPECT_EQ(s.LayOut1, 2) << "equal layouts stay as stored";
    EXPECT_EQ(s.LayOut2, 2);
    // One record for each corrected key, naming the key, the stored value and the value used
    // instead.
    EXPECT_EQ(clamped, (Strings{"1|参数StopLPrice=4超出范围，按3使用", "1|参数Autopending1=-2超出范围，按0使用"}));
}

TEST_F(TradeInit, AnAccountIdThatIsNoFolderNameReadsTheDefaults) {
    // The file an id of ".." would name, beside the user folder.
    tree_.WriteFile("Consign.ini", "[Script]\r\nTimeOut=9\r\n");
    // An id with dots or separators could lead out of the user folder, so it must not become part
    // of a path.
    for (const char* investor : {"..", "..\\..", "a/b"}) {
        Lib().investor = investor;
        // Starts from 1 so the outcomes differ: 5 means the default was written, 9 would mean the
        // stray file was read, and 1 would mean nothing was set.
        TradingOptions.TimeOut = 1;
        area_->InitTradePanel(1);
        EXPECT_EQ(TradingOptions.TimeOut, 5) << investor;
    }
}

// DefaultPrice=0 would normally show 对手价, but FORLINK's price words do not contain it.
TEST_F(TradeInit, UnderForlinkStageOneShowsTheRestingPriceWhateverTheDefault) {
    Lib().shortName = "FORLINK";
    Account("[Script]\r\nDefaultPrice=0\r\n");
    // Stage 0 is not run and SetUp left IsForlinkSystem at 0, so the seat has to be recognised
    // without stage 0's help.
    area_->InitTradePanel(1);
    EXPECT_EQ(area_->Stage1View().priceText, "挂单价");
}

TEST_F(TradeInit, StageOneEmptiesTheStoresAndKeepsTheirCapacity) {
    TradeStores& stores = area_->Stores();
    for (int i = 0; i < 100; ++i) {
        stores.orders.Add(CVexaOrderField{});
        stores.trades.Add(Trade_Lite{});
        stores.positions.Add(InvestorPosition_Lite{});
    }
    // Taken after the 100 additions, so it is the grown capacity that must survive.
    const int capacity = stores.orders.GetCapacity();
    // The rows are built from the trades store. Unless stage 1 empties them too, they would go on
    // showing trades that the store no longer holds.
    area_->TradingLists().RebuildTrades();
    ASSERT_EQ(area_->TradingLists().TradeRows().size(), 100u);
    area_->InitTradePanel(1);
    EXPECT_TRUE(stores.orders.IsEmpty());
    EXPECT_TRUE(stores.trades.IsEmpty());
    EXPECT_TRUE(stores.positions.IsEmpty());
    EXPECT_TRUE(area_->TradingLists().TradeRows().empty());
    // The store is emptied without giving its memory back, so refilling it to the same size needs
    // no new growth.
    EXPECT_EQ(stores.orders.GetCapacity(), capacity);
}

}  // namespace
