// One order out to the paper broker and its answer read: accepted with its reference, refused with the text meant for
// the trader, the exchange shut in each of its words, the close-volume advice only for a close; the 3012 record of
// each; and the refusals that come later as insert replies read by the same rules.
#include "trading/trade_log.h"
#include "trading/insert_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "tests/trading/paper_broker_fixture.h"
#include "trading/trade_event_codes.h"

namespace {

using namespace tradingtest;

// Fixture for orders sent through the paper broker. By the time a test body runs, the trade log
// for 8001 is open, the control entry is resolved and the login has been seen, so a test can
// insert orders straight away.
class InsertOrderPaper : public PaperBrokerTest {
  protected:
    void SetUp() override {
        PaperBrokerTest::SetUp();
        strcpy(savedUserPath_, UserPath);
        // Set before the log is opened, because Open gets just the investor and the day, and
        // Logged expects the file under the test tree's VexaUser directory.
        strcpy(UserPath, "..\\..\\VexaUser\\");
        ASSERT_TRUE(LoadLoggerLibrary());
        ASSERT_EQ(area_->Log().Open("8001", 20260105), 1);
        // GetModuleHandleA finds a module only if it is already loaded, so the base SetUp has to
        // come first.
        control_ =
            reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
        ASSERT_NE(control_, nullptr);
        ASSERT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "",
                                            "..\\..\\VexaUser\\Consign.ini"),
                  0);
        // A zero from TradeInitialize is not yet a login; orders wait until event 9 has arrived.
        ASSERT_TRUE(vxtest::PumpUntil([] { return Seen(9) > 0; })) << "no login";
    }
    void TearDown() override {
        // The base is torn down while UserPath still names the test's directory; the saved path
        // comes back last.
        PaperBrokerTest::TearDown();
        strcpy(UserPath, savedUserPath_);
    }
    // Counts over the whole event list and takes nothing off it, so it can be polled. Static, so
    // the captureless lambdas given to PumpUntil can call it.
    static int Seen(int code) {
        int n = 0;
        for (const TradeEvent& e : Events()) n += e.code == code;
        return n;
    }
    // Closes the log before reading its file, then opens it again so the test can go on logging.
    // The 3012 texts come back as one string, each ended by a semicolon.
    std::string Logged() {
        area_->Log().Close();
        const std::string log = tree_.ReadFile("VexaUser/8001/tradelog/20260105.phl");
        EXPECT_EQ(area_->Log().Open("8001", 20260105), 1);
        return LoggedTexts(log, 3012);
    }
    // The price picks the price type: the default 0 gives '1', while 999999 gives '2'. Offset '0'
    // opens and '1' closes.
    static OrderRequest Order(const char* code, int volume, char offset = '0', double price = 0) {
        OrderRequest o;
        o.code = code;
        o.volume = volume;
        o.offset = offset;
        o.price = price;
        o.priceType = price == 0 ? '1' : '2';
        return o;
    }

    int (*control_)(const char*) = nullptr;
    char savedUserPath_[260] = {};
};

TEST_F(InsertOrderPaper, TheBrokersAnswersReadIntoOneResult) {
    struct Case {
        const char* what;
        const char* control;  // the paper broker told first, "" for nothing
        OrderRequest order;
        int code;
        const char* reason;
        bool shut, closeVolume;
    };
    // The last two rows share their refusal words and differ in the offset: '1' expects
    // closeVolume, the default '0' does not.
    const std::vector<Case> cases = {
        {"an unknown contract", "", Order("xx9999", 1), 1, "合约代码错误", false, false},
        {"no volume", "", Order("cu2601", 0), 2, "委托数量必须大于0", false, false},
        {"the midday break", "clock 120000", Order("cu2601", 1), 3, "未处于开盘状态", true, false},
        {"after the day's close", "clock 160000", Order("cu2601", 1), 3, "不是交易时间", true, false},
        {"the exchange's state, the server's part cut", "refuseorder 交易状态是收盘Server message: 30",
         Order("cu2601", 1), 1, "交易状态是收盘", true, false},
        {"a close above the position", "refuseorder 平仓量超过可平数量Server message: 3001", Order("cu2601", 1, '1'), 1,
         "平仓量超过可平数量", false, true},
        {"the same words on an opening order", "refuseorder 平仓量超过可平数量", Order("cu2601", 1), 1,
         "平仓量超过可平数量", false, false},
    };
    std::string logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the clock an earlier row set; otherwise "clock 160000" would still hold for the
        // refuseorder rows, which need an open market.
        ASSERT_EQ(control_("clock local"), 0);
        if (*c.control) {
            ASSERT_EQ(control_(c.control), 0);
        }
        const InsertResult r = InsertOrder(area_->Log(), c.order);
        EXPECT_EQ(r.code, c.code);
        EXPECT_FALSE(r.Accepted());
        EXPECT_EQ(r.refusal.reason, c.reason);
        EXPECT_EQ(r.refusal.marketShut, c.shut);
        EXPECT_EQ(r.refusal.closeVolume, c.closeVolume);
        // The order did reach the library's insert, unlike the unbound case in the last test.
        EXPECT_FALSE(r.untouched);
        EXPECT_TRUE(r.orderRef.empty());
        // The record's first field is 1 for a refusal whatever the result's code: the midday break
        // returns 3 and still logs "1|||未处于开盘状态". The third field, the reference, stays empty.
        logged += std::string("1|||") + c.reason + ";";
    }
    // Compared once after the loop, so a missing, doubled or misplaced record fails too.
    EXPECT_EQ(Logged(), logged);
}

TEST_F(InsertOrderPaper, AnAcceptedOrderCarriesItsReferenceIntoTheResultAndTheLog) {
    const InsertResult first = InsertOrder(area_->Log(), Order("cu2601", 1));
    const InsertResult second = InsertOrder(area_->Log(), Order("m2601", 2));
    ASSERT_TRUE(first.Accepted()) << first.message;
    ASSERT_TRUE(second.Accepted()) << second.message;
    EXPECT_FALSE(first.orderRef.empty());
    EXPECT_NE(first.orderRef, second.orderRef);
    // An accepted record starts with 0 and ends at its reference, with no reason field after it.
    EXPECT_EQ(Logged(), "0||" + first.orderRef + ";0||" + second.orderRef + ";");
}

// The paper broker accepts these and refuses them in the insert reply that follows: the reply's text reads as the
// insert's own answer would.
TEST_F(InsertOrderPaper, ALaterInsertReplyReadsByTheSameRules) {
    const InsertResult beyondLimit = InsertOrder(area_->Log(), Order("cu2601", 1, '0', 999999));
    const InsertResult closeNothing = InsertOrder(area_->Log(), Order("cu2601", 1, '1'));
    ASSERT_TRUE(beyondLimit.Accepted() && closeNothing.Accepted());
    // Both replies must be in before they are read, since the checks below go by position: the
    // price refusal first, the close second.
    ASSERT_TRUE(vxtest::PumpUntil([] { return Seen(int(TradeEventCode::OrderInsertReply)) == 2; }));
    std::vector<OrderRefusal> replies;
    for (const TradeEvent& e : Events())
        if (e.code == int(TradeEventCode::OrderInsertReply))
            replies.push_back(ReadOrderRefusal(e.bytes.c_str(), e.bytes.size()));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].reason, "委托价格超出涨跌停板范围");
    EXPECT_FALSE(replies[0].closeVolume || replies[0].marketShut);
    EXPECT_EQ(replies[1].reason, "平仓手数超过可平数量");
    // The reader was given the reply's bytes and no OrderRequest, so the close has to be
    // recognised from the reply itself.
    EXPECT_TRUE(replies[1].closeVolume);
}

// A plain TEST, as no broker or login is needed. The result's -1 stays apart from the 1 to 3
// expected of the broker's refusals above.
TEST(InsertOrder, WithoutTheLibrarysInsertTheOrderIsRefusedUnsent) {
    // TraderApi is shared by the whole process, so functions bound by an earlier test are cleared
    // here.
    TraderApi = {};
    TradeLog log;  // no log open: nothing written, nothing fails
    const InsertResult r = InsertOrder(log, OrderRequest{});
    EXPECT_EQ(r.code, -1);
    EXPECT_FALSE(r.Accepted());
    EXPECT_TRUE(r.untouched);
    EXPECT_EQ(r.refusal.reason, "");
}

}  // namespace
