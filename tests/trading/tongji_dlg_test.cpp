// The settlement report dialog over a stand-in broker: the run walks the range's trading days, asks the broker for
// each day not cached, caches what it gets, and writes and shows the report; failures end the run with their box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_date_time_picker.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "testing/harness.h"
#include "tests/trading/settle_fixtures.h"
#include "trading/settle_cache.h"
#include "trading/settle_walk.h"
#include "trading/tongji_dlg.h"
#include "trading/trader_api.h"
#include "win32/layer.h"
#include "win32/win32.h"

namespace {

struct Broker {
    // Each query as "date|period|confirm", in the order asked, such as "20261209|1|0".
    std::vector<std::string> asked;
    int queryResult = 0;
    int layout = 2;
};
// The entries put into TraderApi are lambdas without captures, so the state they share with the
// tests has to be reachable without an object.
Broker& B() {
    static Broker b;
    return b;
}

std::string PickerText(TXPDateTimePicker* picker) {
    char text[64] = {};
    GetWindowTextA(picker->EditHandle(), text, sizeof text);
    return text;
}

// Keys typed into a picker's edit box over what it held.
void Type(TXPDateTimePicker* picker, const std::string& text) {
    // The click gives the edit box the focus, and the keys must wait for it. Selecting everything
    // then makes the first key replace the old text.
    vxtest::Click(picker->EditHandle(), 5, 5);
    vxtest::PumpUntil([&] { return GetFocus() == picker->EditHandle(); });
    SendMessageA(picker->EditHandle(), EM_SETSEL, 0, -1);
    // For digits the character code is also the virtual key code. For '-' it is not, as 0x2D is
    // the Insert key, so the minus key is named.
    for (char c : text) vxtest::PressKey(picker->EditHandle(), c == '-' ? VK_OEM_MINUS : c, std::string(1, c));
    vxtest::PumpUntil([&] { return PickerText(picker) == text; });
}

// A test plays both sides: Press starts a run, the stubbed query notes the day asked for, and
// Answer hands over a statement, upon which the dialog goes on to the next day. The run is over
// when Idle holds again.
class SettlementDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The broker is static and outlives the test, so what the previous one left is cleared
        // here.
        B() = Broker{};
        TraderApi = {};
        TraderApi.GetInvestor = [](char*, char* id, void*) { return strcpy(id, "8001"), 0; };
        TraderApi.GetShortNameOfTradeSystem = [](char*) { return B().layout; };
        TraderApi.QuerySettlementInfo = [](const char* date, int period, int confirm) {
            B().asked.push_back(std::string(date) + "|" + std::to_string(period) + "|" + std::to_string(confirm));
            return B().queryResult;
        };
        TraderApi.TraderDllFree = [](void* p) { free(p); };
        strcpy(savedUserPath_, UserPath);
        // Relative to the program folder vexa/program, two levels up is the tree's root, where the
        // tests look for VexaUser. The path is a global, so the old one is saved first and put
        // back in TearDown.
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // The responder captures this fixture, so TearDown has to take it out before the fixture
        // goes.
        VxSetMessageBoxResponder([this](const VxMessageBoxRequest& r) {
            boxes.emplace_back(r.captionGbk, r.textGbk);
            return IDOK;
        });
        dlg = std::make_unique<TTongJiDlg>(nullptr);
        TongJiDlg = dlg.get();
        // The trading day is the clock's day.
        dlg->TodayTradingDay = 20261216;
        dlg->Show();
    }
    void TearDown() override {
        // The dialog goes first, while the broker entries and the user path it works with are
        // still in place.
        dlg.reset();
        VxSetMessageBoxResponder(nullptr);
        TraderApi = {};
        strcpy(UserPath, savedUserPath_);
    }
    void Press() {
        vxtest::Click(dlg->XPButton1->Handle, 10, 10);
        // Waits until the run has disabled the button or a box has come. Boxes left from an
        // earlier step would end the wait at once, so tests clear them before pressing again.
        vxtest::PumpUntil([&] { return !dlg->XPButton1->Enabled || !boxes.empty(); });
    }
    // The broker's answer: the statement laid in the program folder, its path handed over.
    void Answer(const std::string& statement) {
        tree.WriteFile("vexa/program/answer.txt", statement);
        dlg->OnStatementReceived("answer.txt");
    }
    bool Idle() const {
        // Both signs are needed: the button is usable and its caption has changed back from the
        // waiting text.
        return dlg->XPButton1->Enabled && std::string(dlg->XPButton1->GetText().c_str()) == "生成报告";
    }
    void PumpReport() {
        ASSERT_TRUE(vxtest::PumpUntil([&] { return Idle(); }));
    }

    vxtest::ScopedTz tz_{"Asia/Shanghai"};
    // Wednesday 2026-12-16 at noon on the layer's clock, which the pickers' first dates are read from.
    vxtest::TestClock clock_{2026, 12, 16, 12, 0};
    vxtest::RuntimeTree tree;
    std::vector<std::pair<std::string, std::string>> boxes;
    std::unique_ptr<TTongJiDlg> dlg;
    char savedUserPath_[260] = {};
};

TEST_F(SettlementDialog, AWeekAskedDayByDayCachedAndReported) {
    Press();
    EXPECT_FALSE(dlg->XPButton1->Enabled);
    EXPECT_STREQ(dlg->XPButton1->GetText().c_str(), "查询中，请稍候...");
    // The week ends the day before the trading day, so it runs from the 9th to the 15th. The 12th
    // and 13th are a weekend, which leaves five days.
    const std::vector<std::string> days = {"20261209", "20261210", "20261211", "20261214", "20261215"};
    for (size_t i = 0; i < days.size(); ++i) {
        // Only one query is open at a time: the next day is asked for after the answer to the one
        // before.
        ASSERT_EQ(B().asked.size(), i + 1);
        EXPECT_EQ(B().asked[i], days[i] + "|1|0");
        // A message instead of a path: the day has no statement. It gets no cache file, but the
        // run goes on and the report is still made, so the next run asks for this day again.
        if (i == 2)
            dlg->OnStatementReceived("20261211结算单未生成");
        else
            Answer(settlefix::Customer(days[i].c_str()));
    }
    PumpReport();
    EXPECT_TRUE(boxes.empty());
    EXPECT_STREQ(dlg->AccountNo, "8001");
    for (size_t i = 0; i < days.size(); ++i)
        EXPECT_EQ(tree.Exists("VexaUser/8001/settle/" + days[i]), i != 2) << days[i];
    const std::string page = tree.ReadFile("VexaUser/8001/toji.html");
    EXPECT_NE(page.find("统计区间: 20261209-20261215"), std::string::npos);
    EXPECT_NE(page.find(">交易统计</div>"), std::string::npos);
    EXPECT_TRUE(tree.Exists("VexaUser/8001/images/Report_05.bmp"));
    EXPECT_EQ(tree.ReadFile("vexa/program/answer.txt"), settlefix::Customer("20261215"))
        << "the library's file is left";
    // The records gathered for the report are dropped once it is made, so that a second run does
    // not count them twice.
    EXPECT_TRUE(dlg->Lists.ChengJiaoJiLu.empty());

    // Again: the cached days need no query, the missing one is asked again.
    B().asked.clear();
    Press();
    ASSERT_EQ(B().asked, (std::vector<std::string>{"20261211|1|0"}));
    Answer(settlefix::Customer("20261211"));
    PumpReport();
    EXPECT_TRUE(tree.Exists("VexaUser/8001/settle/20261211"));

    // Everything cached: the report follows at once, without a query.
    B().asked.clear();
    // Clicked directly, since Press waits for a disabled button or a box, and a run without
    // queries may be over before that wait looks.
    vxtest::Click(dlg->XPButton1->Handle, 10, 10);
    PumpReport();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !B().asked.empty() || Idle(); }));
    EXPECT_TRUE(B().asked.empty());
}

TEST_F(SettlementDialog, ADamagedCacheFileIsAskedAgain) {
    tree.WriteFile("VexaUser/8001/settle/20261209", "\x01\x02");
    // The other four days get proper cache files, so the only query can come from the damaged one.
    for (const char* day : {"20261210", "20261211", "20261214", "20261215"})
        ASSERT_TRUE(CompressStatementFile(settlefix::Customer(day),
                                          (std::string("..\\..\\VexaUser\\8001\\settle\\") + day).c_str()));
    Press();
    ASSERT_EQ(B().asked, (std::vector<std::string>{"20261209|1|0"}));
    ASSERT_EQ(boxes.size(), 1u) << "the damaged file is reported once";
    EXPECT_TRUE(tree.Exists("VexaUser/8001/settle/20261209.old"));
    boxes.clear();
    Answer(settlefix::Customer("20261209"));
    PumpReport();
    EXPECT_EQ(B().asked.size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettlementDialog, FailuresEndTheRun) {
    // The broker's failure with no text.
    Press();
    Answer(settlefix::Customer("20261209"));
    // Sent while the query for the second day is open. The zero parameters carry no text, so the
    // dialog shows its own message.
    PostMessageA(dlg->Handle, WM_STATS_FAILED, 0, 0);
    PumpReport();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"错误", "查询结算单失败，系统内存不足。"}));
    EXPECT_TRUE(dlg->Lists.ChengJiaoJiLu.empty()) << "the next run starts empty";

    // A refused query.
    boxes.clear();
    // The 9th was cached by the run before, so this refusal meets the query for the next day.
    B().queryResult = 3;
    Press();
    PumpReport();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"提示", "查询交易日失败，请稍后重试"}));

    // No trading day known: nothing to ask.
    boxes.clear();
    dlg->TodayTradingDay = 0;
    Press();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "当前日期区间内没有结算信息");
    // Checked without pumping further: with no days to walk, the button is back as soon as the box
    // has been shown.
    EXPECT_TRUE(Idle());
}

TEST_F(SettlementDialog, ExplicitRangeFromThePickers) {
    vxtest::Click(dlg->XPRadioButton4->Handle, 5, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dlg->RangeMode == 4; }));
    // At start: today and thirty days before, as dates a user reads.
    EXPECT_EQ(PickerText(dlg->DateTimePicker1), "2026-11-16");
    EXPECT_EQ(PickerText(dlg->DateTimePicker2), "2026-12-16");
    StatementRange start;
    ASSERT_TRUE(ExplicitRange(ParseDateText(PickerText(dlg->DateTimePicker1).c_str()),
                              ParseDateText(PickerText(dlg->DateTimePicker2).c_str()), start));
    // Both ends count: from 16 November to 16 December is 30 days on, so 31 in all.
    EXPECT_EQ(start.DayCount, 31);
    // A start after the end is refused before anything is asked of the broker.
    Type(dlg->DateTimePicker1, "2026-12-15");
    Type(dlg->DateTimePicker2, "2026-12-14");
    Press();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"提示", "开始日期必须早于结束日期。  "}));
    EXPECT_TRUE(B().asked.empty());

    boxes.clear();
    // The second picker still holds the 14th, so start and end are equal. That is accepted as a
    // range of one day.
    Type(dlg->DateTimePicker1, "2026-12-14");
    Press();
    ASSERT_EQ(B().asked, (std::vector<std::string>{"20261214|1|0"}));
    Answer(settlefix::Customer("20261214"));
    PumpReport();
    EXPECT_EQ(dlg->DayCount, 1);
}

}  // namespace
