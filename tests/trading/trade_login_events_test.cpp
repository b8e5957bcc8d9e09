// The login events: login complete with its statement file and day-bound files, the statement confirmed at once or
// left to the user, the session dropped by the library and logged in again, the end of the login queries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "tests/trading/event_fixture.h"
#include "tests/trading/trading_fixture.h"
#include "trading/trade_log.h"
#include "win32/profile.h"

namespace {

using namespace eventtest;
namespace fs = std::filesystem;

// What the login record carries: two digits, the statement's path at 32.
struct LoginRecord {
    // The buffer starts zeroed and the path goes to byte 32, cut to 259 characters. The last one
    // can land on byte 290, so even the 300-character path used below stays inside the 292 bytes.
    char bytes[292] = {};
    LoginRecord(char a, char b, const std::string& path) {
        bytes[0] = a;
        bytes[1] = b;
        memcpy(bytes + 32, path.data(), std::min(path.size(), size_t(259)));
    }
};

// These two sit at file scope because the stubs put into TraderApi are lambdas without captures,
// stored as plain function pointers, and cannot reach the fixture. SetUp sets both back to zero
// for each test.
int cfmmcQueries = 0;
int systemKind = 0;

// The frame's login steps as the events ask them, in order.
struct LoginSteps : vxtest::UnseenEventsView {
    // Each override appends one string, so comparing the whole vector checks the order of the
    // steps and that no other recorded step crept in.
    std::vector<std::string> calls;
    // Must be set before an event is sent: the layout, close button and login steps below read or
    // write through it.
    TradeSession* session = nullptr;
    void CloseTrading() override { calls.push_back("close"); }
    void InitTradePanel(int stage) override { calls.push_back("stage " + std::to_string(stage)); }
    void SetupQuickOrderPanel() override { calls.push_back("quick order"); }
    // Notes the page as it stands at the moment of the call, so "layout 2" also proves that the
    // page was set before the layout was asked for.
    void LayOutTradePages() override { calls.push_back("layout " + std::to_string(int(session->TradingPage))); }
    void SetAppTitle(const char* name) override { calls.push_back(std::string("title ") + name); }
    void ShowStatement(const std::string& text) override { calls.push_back("statement " + text); }
    void FocusStatement() override { calls.push_back("focus"); }
    void StepStatementPage() override { calls.push_back("confirm"); }
    void ConfirmAutoOrders() override { calls.push_back("arm"); }
    void ShowAutoOrderConfirmList() override { calls.push_back("confirm list"); }
    void CloseByCloseButton() override {
        session->AutoRelogin = false;  // as the close does
        calls.push_back("close button");
    }
    void FillLoginPage(const char* id, const char* password) override {
        calls.push_back(std::string("fill ") + id + " " + password);
    }
    // The close button step clears AutoRelogin, so after it "login again" can appear only if the
    // flag was set once more before the login was pressed.
    void PressLogin() override { calls.push_back(session->AutoRelogin ? "login again" : "login"); }
};

class LoginEvents : public EventsTest {
  protected:
    // Members are built before this body runs, so the frame is given a finished steps_ ahead of
    // SetUp.
    LoginEvents() { frame_.events = &steps_; }
    void SetUp() override {
        EventsTest::SetUp();
        tradingtest::Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        cfmmcQueries = 0;
        systemKind = 0;
        // Fills whichever buffers the caller passes. The values come back in the expectations: the
        // name in the title, 8001 in the folder and file names, and the password in the login page
        // filled after a dropped session.
        TraderApi.GetInvestor = [](char* name, char* id, void* password) {
            if (name) strcpy(name, "模拟账户");
            if (id) strcpy(id, "8001");
            if (password) strcpy(static_cast<char*>(password), "paper-pass");
            return 0;
        };
        // The comma operator counts the query and then returns 0 as its result.
        TraderApi.QueryCFMMC = [] { return ++cfmmcQueries, 0; };
        TraderApi.GetShortNameOfTradeSystem = [](char*) { return systemKind; };
        // Taken after the base SetUp; the steps dereference this pointer as soon as the first
        // event reaches them.
        steps_.session = &S();
    }
    void TearDown() override {
        // The log file lies inside the test's tree, so it is closed before the base class takes
        // its part down.
        area_->Log().Close();
        EventsTest::TearDown();
    }
    // Writes the file by its place in the tree and returns the path under the program folder,
    // which is the form the login record carries.
    std::string StatementFile(const std::string& text) {
        tree_.WriteFile("vexa/program/statement_8001.txt", text);
        return tree_.Program() + "/statement_8001.txt";
    }
    void LoginComplete(char a, char b, const std::string& path) { Send(9, Record(LoginRecord(a, b, path))); }
    // Closes the log in order to read it, so call this after the last event whose record is
    // wanted.
    std::string TradeLogText() {
        area_->Log().Close();
        return tree_.ReadFile("VexaUser/8001/tradelog/20260105.phl");
    }

    LoginSteps steps_;
    // Must stay below steps_: members are initialised in declaration order, and this one binds to
    // a vector inside it.
    std::vector<std::string>& calls = steps_.calls;
};

TEST_F(LoginEvents, LoginCompleteShowsTheStatementAndWaitsOnItsPage) {
    // One file carries an earlier date and the other the trading day 20260105, so a single login
    // shows both outcomes: the first loses its entries and gets the new date, the second keeps
    // them.
    tree_.WriteFile("VexaUser/8001/ordrtime.ini", "[General]\r\nDate=20260102\r\n[Times]\r\n1=10:00:00\r\n");
    tree_.WriteFile("VexaUser/8001/scriptorder.ini", "[General]\r\nDate=20260105\r\n[Orders]\r\n1=x\r\n");
    // Armed beforehand, so that finding it false afterwards proves the login cleared it.
    S().AutoOrdersArmed = true;
    const std::string path = StatementFile("交易结算单\r\n客户号: 8001\r\n");
    LoginComplete('1', '0', path);

    EXPECT_EQ(calls, (std::vector<std::string>{"title 模拟账户", "stage 1", "quick order", "layout 2",
                                               "statement 交易结算单\r\n客户号: 8001\r\n", "focus"}))
        << "kind 0 with digits 1 and 0 waits on the statement page";
    EXPECT_EQ(S().InvestorName, "模拟账户");
    EXPECT_EQ(S().InvestorId, "8001");
    EXPECT_EQ(S().StatementDigits, 1);
    EXPECT_FALSE(S().AutoOrdersArmed);
    EXPECT_FALSE(fs::exists(path)) << "the statement file is deleted once shown";
    // Another day's order times go, today's script orders stay.
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/ordrtime.ini"), "[General]\r\nDate=20260105\r\n");
    EXPECT_NE(tree_.ReadFile("VexaUser/8001/scriptorder.ini").find("1=x"), std::string::npos);
    const std::string log = TradeLogText();
    // The records are looked up as fragments, so neither their order in the log nor the fields
    // around them matter here.
    for (const char* record : {"|3072|1|0|", "|3002|0|", "|3008|3|", "|3009|3|", "|3010|3|"})
        EXPECT_NE(log.find(record), std::string::npos) << record;
    EXPECT_EQ(cfmmcQueries, 1);
    ExpectAllHandedBack();
}

TEST_F(LoginEvents, TheStatementIsConfirmedAtOnceByItsDigitsTheSystemOrAnAutomaticLogin) {
    struct Case {
        char a, b;
        int kind;
        bool autoRelogin;
        bool confirmed;
    };
    // With kind 0 the digits 1 and 0 wait, while 1 1 and 0 7 confirm; with kind 1 the digits 0 and
    // 0 wait. The last two rows repeat the waiting digits 1 and 0 with an automatic login, which
    // confirms them for kinds 0 and 2 alike.
    for (const Case& c :
         {Case{'1', '0', 0, false, false}, Case{'1', '1', 0, false, true}, Case{'0', '7', 0, false, true},
          Case{'0', '0', 1, false, false}, Case{'1', '0', 0, true, true}, Case{'1', '0', 2, true, true}}) {
        // All cases run in one session, so the calls are emptied and both the kind and AutoRelogin
        // are set anew before each login.
        calls.clear();
        systemKind = c.kind;
        S().AutoRelogin = c.autoRelogin;
        LoginComplete(c.a, c.b, "");
        // The confirmation has to be the last step, not merely present. The empty check comes
        // first because back() on an empty vector is undefined.
        EXPECT_EQ(!calls.empty() && calls.back() == "confirm", c.confirmed)
            << c.a << c.b << " kind " << c.kind << " relogin " << c.autoRelogin;
    }
    // Six logins ran on the same day, and the counter still stands where the first one left it.
    EXPECT_EQ(cfmmcQueries, 1) << "one service query per trading day";
    ExpectAllHandedBack();
}

TEST_F(LoginEvents, AStatementFileIsShownAsFarAsItGoesAndOnlyTheProgramFoldersIsTouched) {
    // Binary: shown up to its first zero byte.
    LoginComplete('1', '0', StatementFile(std::string("期初权益\0\x01\x02", 11)));
    // The search compares whole entries, so text running on past the zero byte would make it fail.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "statement 期初权益"), calls.end());
    // Outside the program folder: neither read nor deleted.
    calls.clear();
    tree_.WriteFile("VexaUser/8001/keep.txt", "not a statement");
    const std::string outside = tree_.User() + "/8001/keep.txt";
    LoginComplete('1', '0', outside);
    EXPECT_TRUE(fs::exists(outside));
    // A path without its zero, and a path that names no file.
    LoginComplete('1', '0', std::string(300, 'x'));
    LoginComplete('1', '0', tree_.Program() + "/missing.txt");
    // rfind with position 0 asks whether the entry starts with the word. The calls were emptied
    // before the outside path, so this covers all three logins since then: outside, overlong and
    // missing.
    for (const std::string& call : calls) EXPECT_NE(call.rfind("statement", 0), 0u) << call;
    ExpectAllHandedBack();
}

TEST_F(LoginEvents, AFailedLoginCompleteOrTradeLogEndsTheSession) {
    Send(9, Text("投资者不存在"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "stage 0"}));
    EXPECT_EQ(Shown().login, "投资者不存在");
    calls.clear();
    // Status 0 without a record counts as a failure too, and has its own text.
    Send(9, 0);
    EXPECT_EQ(Shown().login, "查询投资者信息失败。");
    // The log's folder taken by a file: its box, then the login page again rather than disabled controls.
    calls.clear();
    // With a plain file standing where the account's folder belongs, the trade log below it cannot
    // be created.
    fs::remove_all(tree_.User() + "/8001");
    tree_.WriteFile("VexaUser/8001", "");
    // The digits 1 and 1 would normally confirm at once; here the sequence must break off before
    // that.
    LoginComplete('1', '1', "");
    EXPECT_EQ(boxes_.shown.size(), 1u);
    // The title is already set when the log fails, but stage 1 is never reached: the session
    // closes straight back to stage 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"title 模拟账户", "close", "stage 0"}));
    EXPECT_EQ(S().TradingPage, TradingPage::Login);
    ExpectAllHandedBack();
}

TEST_F(LoginEvents, ADroppedSessionLogsInAgainWithoutAQuestion) {
    Send(30, 0);
    EXPECT_TRUE(calls.empty()) << "on the login page nothing happens";
    // No login complete runs in this test, so the log is opened by hand; otherwise the dropped
    // session's record could not be read back below.
    ASSERT_EQ(area_->Log().Open("8001", 20260105), 1);
    S().TradingPage = TradingPage::Trade;
    Send(30, 0);
    // The account and password are those the GetInvestor stub hands out, and "login again" shows
    // AutoRelogin set after the close had cleared it.
    EXPECT_EQ(calls, (std::vector<std::string>{"close button", "fill 8001 paper-pass", "login again"}));
    EXPECT_NE(TradeLogText().find("|3016|0|"), std::string::npos);
}

TEST_F(LoginEvents, TheEndOfTheLoginQueriesArmsTheOrdersOrAsksForTheirConfirmation) {
    // A good answer carries the floor as a plain int, and with no orders stored the automatic
    // orders are armed directly.
    Send(36, Record(int(2000)));
    EXPECT_EQ(S().WithdrawalFloor, 2000);
    EXPECT_EQ(calls, std::vector<std::string>{"arm"});
    calls.clear();
    // With this order in the store and AutoRelogin off, the next answer brings up the confirmation
    // list and page 9 where the first one armed at once.
    CVexaOrderField pending;
    memset(&pending, 0, sizeof pending);
    strcpy(pending.orderRef, "10000001");
    pending.orderStatus = 'p';
    area_->Stores().orders.Add(pending);
    Send(36, Record(int(3000)), 4);
    EXPECT_EQ(S().WithdrawalFloor, 0) << "a failed answer leaves no floor";
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm list", "layout 9"}));
    calls.clear();
    S().AutoRelogin = true;
    // The order is still stored and the status is still 4, yet the automatic login skips the list.
    Send(36, 0, 4);
    EXPECT_EQ(calls, std::vector<std::string>{"arm"}) << "an automatic login arms them at once";
    ExpectAllHandedBack();
}

}  // namespace
