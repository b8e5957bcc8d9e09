// The statement, notice and message events: where a statement goes by the page and the statistics dialog, the
// broker's notice shown or passed over, the confirmation moving on to the contracts or ending the session, and the
// trading system's messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/trading/event_fixture.h"
#include "trading/trade_stores.h"

namespace {

using namespace eventtest;

int contractResult = 0;

// The login page's message kept in the order of the calls around it.
class JournalLabels : public vxtest::ShownLabels {
  public:
    explicit JournalLabels(std::vector<std::string>& calls) : calls_(calls) {}
    void ShowLoginMessage(const std::string& text) override {
        ShownLabels::ShowLoginMessage(text);
        calls_.push_back("label10 " + text);
    }

  private:
    std::vector<std::string>& calls_;
};

// The frame's statement page, the statistics dialog and the query page's tab as the events reach them.
struct NoticeSteps : vxtest::UnseenEventsView {
    explicit NoticeSteps(std::vector<std::string>& calls) : calls(calls) {}
    std::vector<std::string>& calls;
    HWND dialog = nullptr;
    int tab = -1;
    void CloseTrading() override { calls.push_back("close"); }
    void InitTradePanel(int stage) override { calls.push_back("stage " + std::to_string(stage)); }
    void ShowStatement(const std::string& text) override {
        if (!text.empty()) calls.push_back("show " + text);
    }
    void StepStatementPage() override { calls.push_back("next step"); }
    HWND StatisticsDialog() override { return dialog; }
    void StatementToStatistics(const char* answer) override { calls.push_back(std::string("dialog ") + answer); }
    int QueryPageTab() override { return tab; }
};

class NoticeEvents : public EventsTest {
  protected:
    NoticeEvents() {
        frame_.labels = &labels_;
        frame_.events = &steps_;
    }
    void SetUp() override {
        EventsTest::SetUp();
        contractResult = 0;
        TraderApi.QueryContract = [] { return Lib().journal.push_back("QueryContract"), contractResult; };
    }
    void TearDown() override {
        if (steps_.dialog) DestroyWindow(steps_.dialog);
        EventsTest::TearDown();
    }
    // A window standing in for the statistics dialog: what is posted to it stays on its queue.
    void OpenDialog() {
        steps_.dialog =
            CreateWindowExA(0, "VxTradeEventFrame", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    std::string Statement(const std::string& text) {
        tree_.WriteFile("vexa/program/statement_8001.txt", text);
        return tree_.Program() + "/statement_8001.txt";
    }

    std::vector<std::string> calls;
    JournalLabels labels_{calls};
    NoticeSteps steps_{calls};
};

// Each case starts on a page with a fresh session; the event comes with a text (or none) and leaves its page, calls,
// message and boxes.
TEST_F(NoticeEvents, EachEventTakesItsBranch) {
    enum Lp { NoText, WithText, File };
    struct Case {
        const char* what;
        int code, status;
        Lp lp;
        std::string text;  // the text, or the statement file's content
        int tag;
        bool autoRelogin, noticeFile;
        int nextTag;
        std::vector<std::string> calls;
        std::string label10;
        bool posted5;
    };
    const std::vector<Case> cases = {
        {"an unreadable notice is passed over", 28, 0, NoText, "", 0, false, false, 8, {"next step"}, "", false},
        {"a failed notice is passed over", 28, 1, WithText, "无通知", 0, false, true, 8, {"next step"}, "", false},
        {"the notice waits for 确认", 28, 0, NoText, "", 0, false, true, 8, {"show 今日通知"}, "", false},
        {"an automatic login passes the notice at once",
         28,
         0,
         NoText,
         "",
         0,
         true,
         true,
         8,
         {"show 今日通知", "next step"},
         "",
         false},
        {"the login's statement shown", 4, 0, File, "结算单正文", 0, false, false, 1, {"show 结算单正文"}, "", false},
        {"a failed statement goes on as confirmed",
         4,
         1,
         WithText,
         "结算单未就绪",
         0,
         false,
         false,
         0,
         {"label10 结算单未就绪"},
         "结算单未就绪",
         true},
        {"the query page's statement",
         4,
         0,
         File,
         "当日结算",
         16,
         false,
         false,
         16,
         {"memo 当日结算", "daily labels"},
         "",
         false},
        {"a statement on a trading page is dropped", 4, 0, File, "结算", 12, false, false, 12, {}, "", false},
        {"a failed confirmation closes the session with its text",
         5,
         1,
         WithText,
         "确认失败了",
         0,
         false,
         false,
         0,
         {"close", "stage 0", "label10 确认失败了"},
         "确认失败了",
         false},
        {"a failed confirmation without text",
         5,
         1,
         NoText,
         "",
         0,
         false,
         false,
         0,
         {"close", "stage 0", "label10 确认结算单失败，系统内存不足。"},
         "确认结算单失败，系统内存不足。",
         false},
        {"the confirmation asks for the contracts",
         5,
         0,
         NoText,
         "",
         1,
         false,
         false,
         0,
         {"label10 更新商品列表..."},
         "更新商品列表...",
         false},
        {"a message without text shows nothing", 29, 0, NoText, "", 12, false, false, 12, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        account_.calls.clear();
        frame_.Posted();
        boxes_.shown.clear();
        std::filesystem::remove(tree_.Program() + "/BrokerNote.txt");
        if (c.noticeFile) tree_.WriteFile("vexa/program/BrokerNote.txt", "今日通知");
        S() = TradeSession{};
        Shown().login.clear();
        S().TradingPage = TradingPage(c.tag);
        S().AutoRelogin = c.autoRelogin;
        S().AccountQueryKind = 2;  // the statement asked from the query page
        LPARAM lp = c.lp == WithText ? Text(c.text) : c.lp == File ? Text(Statement(c.text)) : 0;
        Send(c.code, lp, c.status);
        calls.insert(calls.end(), account_.calls.begin(), account_.calls.end());
        EXPECT_EQ(int(S().TradingPage), c.nextTag);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Shown().login, c.label10);
        bool posted5 = false;
        for (const MSG& m : frame_.Posted()) posted5 |= m.message == WM_TRADE_EVENT && m.wParam == MAKEWPARAM(5, 0);
        EXPECT_EQ(posted5, c.posted5);
        EXPECT_TRUE(boxes_.shown.empty());
        if (c.lp == File && c.tag != 12) {
            EXPECT_FALSE(std::filesystem::exists(tree_.Program() + "/statement_8001.txt"));
        }
        ExpectAllHandedBack();
    }
}

TEST_F(NoticeEvents, ARefusedContractQueryClosesTheSessionWithItsCode) {
    Stores().contracts.SetCount(3);
    contractResult = 3;
    Send(5, 0);
    EXPECT_EQ(Stores().contracts.GetCount(), 0) << "the old table is dropped first";
    EXPECT_EQ(Lib().journal, std::vector<std::string>{"QueryContract"});
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "stage 0", "label10 查询商品失败 (3) "}));
}

TEST_F(NoticeEvents, ASystemMessageIsShownInItsBoxAndHandedBack) {
    Send(29, Text("今日交易时间调整"));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "交易系统提示");
    EXPECT_EQ(boxes_.shown[0].second, "今日交易时间调整");
    ExpectAllHandedBack();
}

// While the statistics dialog is open every statement goes to it, whatever the page: a day's answer (a day without
// statement too) is passed to it, another failure is posted for it to show and hand back.
TEST_F(NoticeEvents, TheStatisticsDialogTakesTheStatements) {
    OpenDialog();
    S().TradingPage = TradingPage::Login;
    Send(4, Text("20260102未生成"), 1);
    Send(4, Text(Statement("结算")));
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog 20260102未生成", "dialog " + Statement("结算")}));
    EXPECT_EQ(S().TradingPage, TradingPage::Login);
    ExpectAllHandedBack();

    const LPARAM failure = Text("查询失败");
    Send(4, failure, 1);
    Send(4, 0, 1);
    std::vector<WPARAM> failed;
    MSG m;
    while (PeekMessageA(&m, steps_.dialog, 0, 0, PM_REMOVE))
        if (m.message == WM_STATS_FAILED) failed.push_back(m.wParam);
    EXPECT_EQ(failed, (std::vector<WPARAM>{WPARAM(failure), 0}));
    EXPECT_EQ(Lib().blocks.size(), 1u) << "the dialog hands the failure back itself";
}

TEST_F(NoticeEvents, AFailureOnTheQueryPageShowsInRed) {
    S().TradingPage = TradingPage::Query;
    Send(4, 0, 1);
    EXPECT_EQ(Shown().query.text, "查询结算单失败，系统内存不足。");
    EXPECT_EQ(Shown().query.colour, COLORREF(0x0000FF));
}

}  // namespace

// The monitoring centre's answer: a failure shows on the query page's CFMMC tab only; a login record goes to the
// form as thirteen values and back to the library.
TEST_F(NoticeEvents, TheMonitoringCentresAnswerGoesToItsTabOrItsForm) {
    int& tab = steps_.tab;
    tab = 0;
    S().TradingPage = TradingPage::Query;
    Send(35, Text("查询失败"), 1);
    EXPECT_EQ(Shown().query.text, "") << "another tab shows nothing";
    tab = 1;
    Send(35, Text("查询失败"), 1);
    EXPECT_EQ(Shown().query.text, "查询失败");
    EXPECT_EQ(Shown().query.colour, COLORREF(0x0000FF));
    Send(35, 0, 1);
    EXPECT_EQ(Shown().query.text, "系统内存不足。");
    char record[52] = {};
    strcpy(record, "0001");
    strcpy(record + 11, "8001");
    strcpy(record + 28, "cfmmc-pass");
    Send(35, Record(record));
    ASSERT_EQ(account_.cfmmcRecord.size(), 52u);
    EXPECT_EQ(memcmp(account_.cfmmcRecord.data(), record, sizeof record), 0);
    Send(35, 0);
    ExpectAllHandedBack();
}
