// The statement page's steps by page tag: the broker's notice file, the system notice, the statement and its
// confirmation, refused calls ending the session, and the order-script log's return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trading/event_fixture.h"
#include "trading/order_scripts.h"
#include "trading/trade_settle.h"

namespace {

using namespace eventtest;

// One button handler, StepSettlementPage, is driven through the statement page's states, and what
// it asked of the library, the frame and the message queue is compared. These three results are
// what the replaced library calls return; they live at file scope because the lambdas installed in
// SetUp capture nothing. StatementSteps records the frame's side in calls, while the library's
// side goes into Lib().journal. Both logs, the results and the session have to be set afresh
// before a step, since they outlast it.
int noticeResult = 0, queryResult = 0, confirmResult = 0;

// The frame's statement page as the steps work it.
struct StatementSteps : vxtest::UnseenEventsView {
    std::vector<std::string> calls;
    void CloseTrading() override { calls.push_back("close"); }
    void InitTradePanel(int stage) override { calls.push_back("stage " + std::to_string(stage)); }
    // Clearing the statement is not logged, so the expected lists name only texts that are really
    // shown.
    void ShowStatement(const std::string& text) override {
        if (!text.empty()) calls.push_back("show " + text);
    }
    // A null leave stands for no second button text and is logged as "-", because a std::string
    // must not be built from null.
    void SetStatementButtons(const char* confirm, const char* leave) override {
        calls.push_back(std::string(confirm) + "/" + (leave ? leave : "-"));
    }
};

class SettlementPage : public EventsTest {
  protected:
    SettlementPage() { frame_.events = &steps_; }
    void SetUp() override {
        EventsTest::SetUp();
        // The comma expression logs the call first and then yields the preset result, so a refused
        // call appears in the journal too.
        TraderApi.QueryBrokerNotice = [] { return Lib().journal.push_back("notice"), noticeResult; };
        TraderApi.QuerySettlementInfo = [](const char* date, int period, int confirm) {
            Lib().journal.push_back("statement|" + std::string(date) + "|" + std::to_string(period) + "|" +
                                    std::to_string(confirm));
            return queryResult;
        };
        TraderApi.SettlementInfoConfirm = [] { return Lib().journal.push_back("confirm"), confirmResult; };
    }

    StatementSteps steps_;
    // A short name for the log inside steps_. It is declared after steps_ because members are
    // initialised in order of declaration.
    std::vector<std::string>& calls = steps_.calls;
};

// Each row sets up a page tag, login kind, notice file, digits and library results, and names the
// calls, label and next page that must follow. A row may run through several steps in one go: with
// tag 7 and a notice refused with 5, the statement is queried in the same call.
TEST_F(SettlementPage, EachTagTakesItsStep) {
    struct Case {
        const char* what;
        int tag;
        bool autoRelogin;
        bool noticeFile;
        int digits;  // first digit low, second high
        int notice, query, confirm;
        // Not used by the rows whose label reports a failure; those must stay on their own tag.
        int nextTag;
        std::vector<std::string> libraryCalls;
        std::string label10;
        // Whether event 5 without data was posted, which is how the skipped statement shows here.
        bool posted5;
    };
    const std::vector<Case> cases = {
        {"the notice file shown first", 2, false, true, 1, 0, 0, 0, 7, {}, "", false},
        {"no notice file: the system notice asked",
         2,
         false,
         false,
         1,
         0,
         0,
         0,
         0,
         {"notice"},
         "正在查询系统通知...",
         false},
        {"an automatic login skips the file", 2, true, true, 1, 0, 0, 0, 0, {"notice"}, "正在查询系统通知...", false},
        {"a refused notice goes on to the statement",
         7,
         false,
         false,
         1,
         5,
         0,
         0,
         0,
         {"notice", "statement||1|1"},
         "正在查询结算单...",
         false},
        {"an automatic login with a refused notice skips the statement",
         2,
         true,
         false,
         1,
         5,
         0,
         0,
         8,
         {"notice"},
         "",
         true},
        {"digits 0 and 0 skip the statement", 8, false, false, 0, 0, 0, 0, 8, {}, "", true},
        {"digits 1 and 1 skip the statement", 8, false, false, 1 | 1 << 16, 0, 0, 0, 8, {}, "", true},
        {"a refused statement query ends the session",
         8,
         false,
         false,
         1,
         0,
         -3,
         0,
         8,
         {"statement||1|1"},
         "查询结算单失败 (-3) ",
         false},
        {"the shown statement confirmed", 1, false, false, 1, 0, 0, 0, 0, {"confirm"}, "确认结算单...", false},
        {"a refused confirmation ends the session",
         1,
         false,
         false,
         1,
         0,
         0,
         7,
         1,
         {"confirm"},
         "确认结算单失败 (7) ",
         false},
        {"the login page does nothing", 0, false, true, 1, 0, 0, 0, 0, {}, "", false},
        {"a trading page does nothing", 12, false, true, 1, 0, 0, 0, 12, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lib().journal.clear();
        calls.clear();
        // Called only to take away the messages still queued, so that an event 5 posted by an
        // earlier row is not counted for this one.
        frame_.Posted();
        // Removing a file that does not exist is no error, so this also works for the first row.
        std::filesystem::remove(tree_.Cfg() + "/brokernote.txt");
        if (c.noticeFile) tree_.WriteFile("vexa/cfg/brokernote.txt", "经纪公司通知");
        // The whole session is replaced before the row's page, login kind and digits are set; the
        // other way round they would be wiped again.
        S() = TradeSession{};
        Shown().login.clear();
        S().TradingPage = TradingPage(c.tag);
        S().AutoRelogin = c.autoRelogin;
        S().StatementDigits = c.digits;
        noticeResult = c.notice;
        queryResult = c.query;
        confirmResult = c.confirm;
        area_->StepSettlementPage();
        // The refused rows are recognised by the word in their label. The frame here only records
        // being closed, so the page tag is still the one the step began with.
        const bool failed = c.label10.find("失败") != std::string::npos;
        EXPECT_EQ(int(S().TradingPage), failed ? c.tag : c.nextTag);
        EXPECT_EQ(Lib().journal, c.libraryCalls);
        EXPECT_EQ(Shown().login, c.label10);
        bool posted5 = false;
        for (const MSG& m : frame_.Posted()) posted5 |= m.message == WM_TRADE_EVENT && m.wParam == MAKEWPARAM(5, 0);
        EXPECT_EQ(posted5, c.posted5);
        if (failed) {
            // The session's end is the last thing done: trading is closed first, then the panel
            // goes back to stage 0. Only the final two entries are compared, as other steps may
            // come before.
            EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
                      (std::vector<std::string>{"close", "stage 0"}));
        }
        if (c.noticeFile && c.tag == 2 && !c.autoRelogin) {
            EXPECT_EQ(calls, (std::vector<std::string>{"show 经纪公司通知", "认可/不认可"}));
        }
    }
}

// The log returns to the page remembered in ScriptReturnPage. Positions is kept, while TodayOrders
// and Login both lead to Trade, and the remembered page is then reset to Login.
TEST_F(SettlementPage, TheScriptLogReturnsToItsPageUnlessLockedAndAsksBeforeStoppingScripts) {
    using P = TradingPage;
    for (auto [from, to] :
         {std::pair{P::Positions, P::Positions}, std::pair{P::TodayOrders, P::Trade}, std::pair{P::Login, P::Trade}}) {
        S().TradingPage = TradingPage::ScriptLog;
        S().ScriptReturnPage = from;
        area_->StepSettlementPage();
        EXPECT_EQ(S().TradingPage, to) << int(from);
        EXPECT_EQ(S().ScriptReturnPage, TradingPage::Login);
    }
    area_->TradingLocked = true;
    S().TradingPage = TradingPage::ScriptLog;
    S().ScriptReturnPage = TradingPage::Positions;
    calls.clear();
    area_->StepSettlementPage();
    EXPECT_EQ(S().TradingPage, TradingPage::ScriptLog) << "while locked the button only clears the log";
    // Under the lock only the button texts change. The remembered page has to survive as well,
    // because the last step below still returns to Positions.
    EXPECT_EQ(calls, std::vector<std::string>{"确认/-"});
    area_->TradingLocked = false;

    OrderScript step;
    memset(&step, 0, sizeof step);
    // One queued entry is enough to bring up the question; its content does not matter here, so it
    // is all zeros.
    area_->Scripts().Queue().Add(step);
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDNO);
    calls.clear();
    area_->StepSettlementPage();
    EXPECT_EQ(S().TradingPage, TradingPage::ScriptLog) << "No keeps the scripts running";
    // After No the step must not have touched the frame, which is why the log was cleared just
    // before it.
    EXPECT_TRUE(calls.empty());
    boxes.AnswerAllWith(IDYES);
    area_->StepSettlementPage();
    EXPECT_EQ(area_->Scripts().Queue().GetCount(), 0) << "Yes empties the queue";
    EXPECT_EQ(S().TradingPage, TradingPage::Positions);
}

}  // namespace
