// The trading login page's rules: the login button's checks in their order with the library's answers, the saved
// accounts, the verification code's picture, the soft keyboard and the page's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "tests/trading/trading_fixture.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_init.h"
#include "trading/trade_login.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/profile.h"
#include "win32/wingdi.h"

namespace {

using namespace tradingtest;

struct FakeLibrary {
    // What the TradeInitialize stub returns; 0 stands for an accepted login, and the cases below
    // set other codes to provoke each refusal.
    int result = 0;
    std::vector<std::string> calls;  // "server|account|password|second"
};
// A function-local static gives the captureless stubs and the tests the same object. It outlives
// each test, so it has to be reset by assigning a fresh one.
FakeLibrary& Lib() {
    static FakeLibrary lib;
    return lib;
}

class TradeLoginButton : public ::testing::Test {
  protected:
    void SetUp() override {
        Lib() = FakeLibrary{};
        // UserPath is a global shared with other tests: it is saved before being overwritten, and
        // TearDown puts it back.
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        // Clears every entry after the logger library is loaded, leaving just the two stubs
        // installed below.
        TraderApi = {};
        // The name "SIM" becomes the section of the login settings file in which the tests look up
        // the server and the saved accounts.
        TraderApi.GetShortNameOfTradeSystem = [](char* name) {
            if (name) strcpy(name, "SIM");
            return 0;
        };
        // Joins server, account, password and second field with bars, so one string comparison
        // checks all four; the last argument is not recorded.
        TraderApi.TradeInitialize = [](HWND, UINT, int server, const char* a, const char* p, const char* p2,
                                       const char*) {
            Lib().calls.push_back(std::to_string(server) + "|" + a + "|" + p + "|" + p2);
            return Lib().result;
        };
        // Starts without any feature right; a case that needs one sets its bit itself.
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        // The same code that Typed() enters, so an unchanged input passes the code check.
        area_->Login().SetVerifyCode("1234");
    }
    void TearDown() override {
        // The area goes first, while the stubs and the user path it worked with are still in
        // place.
        area_.reset();
        TraderApi = {};
        // An accepted login writes its mode into this global, which would otherwise carry over
        // into the next test.
        TradingOptions = TradingSettings{};
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
        strcpy(UserPath, savedUserPath_);
    }
    // Reads one key back from the login settings file. A missing key gives "-", which tells it
    // apart from one stored empty or as 0; a value is cut at 63 characters.
    std::string Login(const char* section, const char* key) const {
        char value[64] = {};
        GetPrivateProfileStringA(section, key, "-", value, sizeof value, area_->LoginSettingsFile().c_str());
        return value;
    }

    vxtest::RuntimeTree tree_;
    EventWindow frame_;
    std::unique_ptr<TradeArea> area_;
    char savedUserPath_[260] = {};
};

// An input that is accepted as it stands. Each test changes just what it is about, so a refusal
// can be traced to that change.
TradeLoginInput Typed() {
    TradeLoginInput in;
    in.server = 0;
    in.account = "8001";
    in.password = "secret";
    in.second = "1234";
    return in;
}

TEST_F(TradeLoginButton, ChecksInOrderThenCallsTheLibrary) {
    struct Case {
        const char* what;
        // Runs last before the press and may change the input, the area or the globals, overriding
        // what the loop has prepared.
        std::function<void(TradeLoginInput&, TradeArea&)> state;
        const char* text;
        bool autoRelogin;  // AutoRelogin after the press, set before it
        // How often TradeInitialize ran: 0 for a refusal before the library was reached, 1 when
        // the library itself gave the answer.
        int calls;
        bool newCode = false;
    };
    const std::vector<Case> cases = {
        {"no server", [](TradeLoginInput& in, TradeArea&) { in.server = -1; }, "请先选择交易服务器。", false, 0},
        {"no account", [](TradeLoginInput& in, TradeArea&) { in.account.clear(); },
         "登录失败。请填写用户号及交易密码。", false, 0},
        {"an account leaving the user folder", [](TradeLoginInput& in, TradeArea&) { in.account = "..\\x"; },
         "登录失败。请填写用户号及交易密码。", false, 0},
        {"no password", [](TradeLoginInput& in, TradeArea&) { in.password.clear(); },
         "登录失败。请填写用户号及交易密码。", false, 0},
        {"wrong unlock password",
         [](TradeLoginInput& in, TradeArea& a) {
             // The one refusal in the table that leaves AutoRelogin true: on a locked area the
             // press is an unlock attempt, and a wrong password neither ends the automatic login
             // nor calls the library.
             a.TradingLocked = true;
             in.password = "other";
         },
         "交易密码错误。", true, 0},
        {"wrong code",
         [](TradeLoginInput& in, TradeArea& a) {
             // The loop sets AutoRelogin to true, and an automatic login skips the code, as the
             // next case shows. It has to be off here for the wrong code to be noticed at all.
             a.Events().Session().AutoRelogin = false;
             in.second = "9999";
         },
         "请填入正确的验证码。", false, 0, true},
        {"an automatic login skips the code", [](TradeLoginInput& in, TradeArea&) { in.second = "9999"; },
         "正在连接服务器...", true, 1},
        {"an automatic login with a dynamic password",
         [](TradeLoginInput& in, TradeArea&) {
             // With security type 1 the second field is a dynamic password. An automatic login is
             // refused even though the field is filled in, whereas the picture code was simply
             // skipped.
             in.securityType = 1;
             in.second = "665544";
         },
         "请填入正确的动态密码。", false, 0},
        {"empty dynamic password",
         [](TradeLoginInput& in, TradeArea&) {
             in.securityType = 1;
             in.second.clear();
         },
         "请填入正确的动态密码。", false, 0},
        {"quick orders without the right", [](TradeLoginInput& in, TradeArea&) { in.mode = 2; },
         "登录失败，您没有使用“快单手”的权限。", false, 0},
        {"arbitrage without the right",
         [](TradeLoginInput& in, TradeArea&) {
             // This bit lets mode 2 through in the last case, yet mode 3 is still refused: the two
             // rights are separate.
             in.mode = 3;
             FeatureRightBytes[0] = 0x10;
         },
         "登录失败，您没有使用“套利”的权限。", false, 0},
        {"no library", [](TradeLoginInput&, TradeArea&) { TraderApi.TradeInitialize = nullptr; },
         "登录失败，请重新安装本软件。", false, 0},
        {"refused", [](TradeLoginInput&, TradeArea&) { Lib().result = 0x7FFFFFFC; }, "登录失败。", false, 1},
        {"missing file", [](TradeLoginInput&, TradeArea&) { Lib().result = 0x7FFFFFFA; },
         "登录失败，文件 KSInterB2C.dll 丢失或不正确。", false, 1},
        {"init failed", [](TradeLoginInput&, TradeArea&) { Lib().result = 0x7FFFFFFB; }, "登录失败，交易初始化失败。",
         false, 1},
        {"internal", [](TradeLoginInput&, TradeArea&) { Lib().result = 0x7FFFFFFD; }, "登录失败，内部错误。", false, 1},
        {"memory", [](TradeLoginInput&, TradeArea&) { Lib().result = 0x7FFFFFFE; },
         "登录失败。内存不足，交易无法初始化。", false, 1},
        {"unknown", [](TradeLoginInput&, TradeArea&) { Lib().result = 17; }, "登录失败，未知错误。", false, 1},
        {"accepted", [](TradeLoginInput&, TradeArea&) {}, "正在连接服务器...", true, 1},
        {"quick orders with the right",
         [](TradeLoginInput& in, TradeArea&) {
             in.mode = 2;
             FeatureRightBytes[0] = 0x10;
         },
         "正在连接服务器...", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lib() = FakeLibrary{};
        // Installed again for each case because the "no library" case sets the pointer to null.
        TraderApi.TradeInitialize = [](HWND, UINT, int server, const char* a, const char* p, const char* p2,
                                       const char*) {
            Lib().calls.push_back(std::to_string(server) + "|" + a + "|" + p + "|" + p2);
            return Lib().result;
        };
        // Two of the cases set a bit here, so it is cleared before each one.
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
        // A new area drops the lock and session state left by the case before; the code must then
        // be set again as well.
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        area_->Login().SetVerifyCode("1234");
        // Starting from true makes a false afterwards proof that the press itself cleared the
        // flag.
        area_->Events().Session().AutoRelogin = true;
        // A fixed seed makes the random draws the same on each run, so the check that the code is
        // no longer "1234" cannot fail by chance.
        SeedTradeRandom(11);
        TradeLoginInput in = Typed();
        c.state(in, *area_);
        const TradeLoginResult r = area_->Login().Press(in);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(area_->Events().Session().AutoRelogin, c.autoRelogin);
        EXPECT_EQ(int(Lib().calls.size()), c.calls);
        EXPECT_EQ(r.newCode, c.newCode);
        if (c.newCode) {
            EXPECT_STRNE(area_->Login().VerifyCode(), "1234") << "the old code is no longer accepted";
        }
        // After a refusal by the library the controls come back with the focus in the password edit.
        EXPECT_EQ(r.focusPassword, c.calls == 1 && !c.autoRelogin);
    }
}

TEST_F(TradeLoginButton, EnterInTheAccountBoxOnlyMovesTheFocus) {
    TradeLoginInput in = Typed();
    // With an account typed, Enter in its box is swallowed before any check or library call. With
    // the box empty the same press is handled as a login attempt, as the second half shows.
    in.focusInAccountBox = true;
    EXPECT_TRUE(area_->Login().Press(in).ignored);
    EXPECT_TRUE(Lib().calls.empty());
    in.account.clear();
    EXPECT_FALSE(area_->Login().Press(in).ignored);
}

TEST_F(TradeLoginButton, UnlockingComparesThePasswordAlone) {
    TradeLoginInput in = Typed();
    // The unlock below compares with the password of this accepted login, so the test stops here
    // if it did not go through.
    ASSERT_EQ(area_->Login().Press(in).text, "正在连接服务器...");
    area_->TradingLocked = true;
    // Another account and an empty code would matter to a fresh login; the unlock ignores both
    // because the password still matches.
    in.account = "9009";
    in.second.clear();
    const TradeLoginResult r = area_->Login().Press(in);
    EXPECT_TRUE(r.unlocked);
    EXPECT_EQ(r.colour, TradeLoginResult::Blue);
    EXPECT_FALSE(area_->TradingLocked);
    EXPECT_EQ(area_->Events().Session().TradingPage, TradingPage::Trade);
    // Still the one call from the first press: unlocking does not go to the library.
    EXPECT_EQ(Lib().calls.size(), 1u);
}

TEST_F(TradeLoginButton, TheDynamicPasswordGoesToTheLibraryUnchecked) {
    TradeLoginInput in = Typed();
    in.securityType = 1;
    // Neither digits nor the picture code "1234", yet it reaches the library as the fourth field.
    in.second = "abc";
    area_->Login().Press(in);
    ASSERT_EQ(Lib().calls.size(), 1u);
    EXPECT_EQ(Lib().calls[0], "0|8001|secret|abc");
    // The server index is kept under the trade system's own section, while the security type goes
    // to the shared "UI" section.
    EXPECT_EQ(Login("SIM", "server"), "0");
    EXPECT_EQ(Login("UI", "SecType"), "1");
}

TEST_F(TradeLoginButton, TheAcceptedLoginSetsTheModeAndWritesItForTheSeat) {
    TradeLoginInput in = Typed();
    in.mode = 1;
    area_->Login().Press(in);
    EXPECT_EQ(TradingOptions.OrderPanelMode, 1);
    EXPECT_TRUE(TradingOptions.KeyboardOrderMode);
    // The default of 9 tells a missing key from a written one, so 0 means the login really stored
    // it.
    EXPECT_EQ(GetPrivateProfileIntA("Script", "SimpleUI", 9, "..\\cfg\\consign.ini"), 0u);
    EXPECT_EQ(area_->Login().TradeAccount(), "8001");
    TradingOptions = TradingSettings{};
}

TEST_F(TradeLoginButton, SavedAccountsPutTheLastFirst) {
    struct Case {
        const char* what;
        // The accounts listed in the page's box when the button is pressed; "before" holds the
        // same accounts as the settings file has them.
        std::vector<std::string> items;
        const char* account;
        std::string before;  // the login file's section
        std::vector<std::pair<const char*, const char*>> after;
    };
    // The account used moves to the front and the ones that stood before it each slide down a
    // place. From a, b, c with b used comes b, a, c, where c stays and the count remains 3; a new
    // c over a, b gives c, a, b and the count grows from 2 to 3.
    const std::vector<Case> cases = {
        {"already first",
         {"8001", "8002"},
         "8001",
         "[SIM]\r\nAccount0=8001\r\nAccount1=8002\r\nAccountCount=2\r\n",
         {{"SaveAccount", "1"}, {"Account0", "8001"}, {"Account1", "8002"}, {"AccountCount", "2"}}},
        {"new with two saved",
         {"a", "b"},
         "c",
         "[SIM]\r\nAccount0=a\r\nAccount1=b\r\nAccountCount=2\r\n",
         {{"Account0", "c"}, {"Account1", "a"}, {"Account2", "b"}, {"AccountCount", "3"}}},
        {"the second of three",
         {"a", "b", "c"},
         "b",
         "[SIM]\r\nAccount0=a\r\nAccount1=b\r\nAccount2=c\r\nAccountCount=3\r\n",
         {{"Account0", "b"}, {"Account1", "a"}, {"Account2", "c"}, {"AccountCount", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites the whole file, so keys written by the previous case cannot satisfy this one.
        tree_.WriteFile("VexaUser/Consign.ini", c.before);
        TradeLoginInput in = Typed();
        in.accounts = c.items;
        in.account = c.account;
        area_->Login().Press(in);
        for (const auto& [key, value] : c.after) EXPECT_EQ(Login("SIM", key), value) << key;
    }
    tree_.WriteFile("VexaUser/Consign.ini", "[SIM]\r\nAccount0=a\r\n");
    TradeLoginInput in = Typed();
    // Without saving, just the choice itself is written as 0; the account 8001 that logged in does
    // not replace the stored "a".
    in.saveAccount = false;
    area_->Login().Press(in);
    EXPECT_EQ(Login("SIM", "SaveAccount"), "0");
    EXPECT_EQ(Login("SIM", "Account0"), "a");
}

TEST(TradeLoginPage, TheSoftKeyboardTypesDigitsAndTakesBack) {
    EXPECT_EQ(SoftKeyTyped("", '<'), "") << "backspace on nothing";
    EXPECT_EQ(SoftKeyTyped("12", '<'), "1");
    EXPECT_EQ(SoftKeyTyped("12", '7'), "127");
    const std::string full(63, '5');
    EXPECT_EQ(SoftKeyTyped(full, '1'), full) << "a 64th digit is refused";
    SeedTradeRandom(7);
    // The keys are sorted before the comparison, so each run checks that every digit occurs
    // exactly once, whatever order the shuffle gave.
    for (int run = 0; run < 20; ++run) {
        std::array<std::string, 10> keys = ShuffleSoftKeys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::array<std::string, 10>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    }
}

TEST(TradeLoginPage, TheCodePictureShowsFourDigitsOnWhite) {
    vxtest::RuntimeTree tree;
    EventWindow frame;
    TradeArea area(frame, ProgramStopDialog());
    area.Login().SetVerifyCode("8888");
    HBITMAP picture = area.Login().DrawVerifyPicture(88, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    // Something drawn in each digit's 20-pixel band, the corner past the last digit white.
    for (int j = 0; j < 4; ++j) {
        bool inked = false;
        // Scans the band column by column and stops at the first pixel that is not white. The mask
        // keeps the three colour bytes of the COLORREF.
        for (int x = 20 * j; x < 20 * j + 20 && !inked; ++x)
            for (int y = 0; y < 32 && !inked; ++y) inked = (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_TRUE(inked) << j;
    }
    // Four bands of 20 pixels end at column 79, so column 87 of the 88 lies beyond the last digit.
    EXPECT_EQ(GetPixel(dc, 87, 31) & 0xFFFFFF, 0xFFFFFFu);
    // The picture must be out of the device context before it is deleted, since GDI does not
    // delete a bitmap that is still selected. The test owns the picture and deletes it itself.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
}

TEST(TradeLoginPage, TheBlockIsCentredAndKeepsItsRelativePlaces) {
    LoginPageInput in{};
    in.pageWidth = 900;
    in.serverListLeft = 16;
    // The right edge is 686, and with the left edge at 16 the block comes to 686 - 16 = 670 wide.
    in.softKeyRight = 551 + 135;
    in.label7Left = 192;
    in.comboLeft = 250;
    in.imageLeft = 423;
    in.edit5Width = 160;
    in.label27Width = 48;
    in.checkWidth = 80;
    const LoginPageLayout l = LayOutLoginPage(in);
    EXPECT_EQ(l.blockWidth, 670);
    // Centred: (900 - 670) / 2 = 115. The places below are this left edge plus each control's old
    // distance from 16, for example 192 - 16 = 176 for the label.
    EXPECT_EQ(l.serverLeft, 115);
    EXPECT_EQ(l.labelLeft, 115 + 176);
    EXPECT_EQ(l.fieldLeft, 115 + 234);
    EXPECT_EQ(l.secondLeft, 115 + 234 + 86);
    // Puts the label's right edge level with that of the edit: the field's left plus 160, less the
    // label's own 48.
    EXPECT_EQ(l.disclaimerLeft, 115 + 234 + 160 - 48);
    EXPECT_EQ(l.pictureLeft, 115 + 407);
    EXPECT_EQ(l.checkLeft, 115 + 406);
    // The check box's left plus its width of 80 and a gap of 5.
    EXPECT_EQ(l.clearLeft, 115 + 406 + 85);
    // The distance the block moved, 115 - 16.
    EXPECT_EQ(l.buttonShift, 99);
    // Laid out again from where it put the controls (the soft keyboard moved with the buttons), nothing moves.
    LoginPageInput again = in;
    again.serverListLeft = l.serverLeft;
    // The right edge has to move along with the left one: 686 + 99 = 785, and 785 - 115 is again
    // 670. Left at 686 it would make the block look narrower and the layout would drift.
    again.softKeyRight = in.softKeyRight + l.buttonShift;
    again.label7Left = l.labelLeft;
    again.comboLeft = l.fieldLeft;
    again.imageLeft = l.pictureLeft;
    const LoginPageLayout second = LayOutLoginPage(again);
    EXPECT_EQ(second.serverLeft, l.serverLeft);
    EXPECT_EQ(second.blockWidth, l.blockWidth);
    EXPECT_EQ(second.buttonShift, 0);
    in.pageWidth = 669;  // narrower than the block: rounded toward zero
    // 669 - 670 is -1, and integer division by 2 gives 0; rounding down would give -1 and push the
    // block off the page's left edge.
    EXPECT_EQ(LayOutLoginPage(in).serverLeft, 0);
}

}  // namespace
