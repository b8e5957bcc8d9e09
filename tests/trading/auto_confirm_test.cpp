// Pending orders at the open and the confirmation page: what an exchange's opening sends and keeps, the rows the
// page lists, the deletes (one row, all), and what 确认 logs and arms.
#include "trading/pending_orders.h"
#include "trading/auto_confirm.h"

#include <algorithm>
#include <cstdlib>

#include "trading/trade_sort.h"
#include "tests/trading/auto_orders_fixture.h"

namespace {

using namespace autotest;

class AutoConfirmTest : public AutoOrdersFixture {
  protected:
    void SetUp() override {
        AutoOrdersFixture::SetUp();
        // Each test starts unarmed, set after the base set-up so that nothing there can override
        // it. A test that expects orders to go out has to arm the session itself or call Arm.
        area_->Events().Session().AutoOrdersArmed = false;
    }
    void AddPending(const char* number, const char* exchange, char direction, char offset, double price, int volume) {
        CVexaOrderField o;
        memset(&o, 0, sizeof o);
        strcpy(o.exchangeId, exchange);
        strcpy(o.code, "rb2510");
        strcpy(o.remark, "开盘后自动申报");
        strcpy(o.orderRef, number);
        o.direction = direction;
        o.offsetFlag = offset;
        o.hedgeFlag = '1';
        o.submitStatus = '0';
        // This status is what makes the order a pending one; PendingNumbers counts by it.
        o.orderStatus = 'p';
        o.priceType = '2';
        o.price = price;
        o.volume = volume;
        area_->Stores().orders.Add(o);
    }
    // Reads the store in memory, while FileNumbers reads the saved copy. The tests compare both,
    // because a deleted or sent order must vanish from each of them.
    std::string PendingNumbers() {
        std::string text;
        const EArray<CVexaOrderField>& orders = area_->Stores().orders;
        for (int i = 0; i < orders.GetCount(); ++i)
            if (orders.GetItems()[i].orderStatus == 'p') text += std::string(orders.GetItems()[i].orderRef) + ";";
        return text;
    }
    // The pending numbers Pending.dat holds.
    std::string FileNumbers() {
        const std::string bytes = market_->Tree().ReadFile("VexaUser/8001/Pending.dat");
        std::string text;
        // The file has a 6-byte head, then records of 288 bytes with the order number at byte 128
        // of each. One record makes 294 bytes: the loop reads at 6, then stops at 294. A missing
        // tail or an empty file yields no number.
        for (size_t at = 6; at + 288 <= bytes.size(); at += 288) text += std::string(bytes.c_str() + at + 128) + ";";
        return text;
    }
    // A separator row has five empty columns and so prints as four bars.
    std::string Rows() {
        std::string text;
        for (const ConfirmRow& r : area_->Confirm().Rows())
            text += r.caption + "|" + r.code + "|" + r.volume + "|" + r.condition + "|" + r.action + "\n";
        return text;
    }
    AutoConfirm& Confirm() { return area_->Confirm(); }
};

TEST_F(AutoConfirmTest, AnOpeningSendsOnlyItsExchangesOrdersAndNoneBeforeConfirmation) {
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    AddPending("10000002", "DCE", '1', '1', 800, 1);
    area_->Pending().FirePendingOrders("SHFE");
    EXPECT_EQ(Sent(), "") << "not armed";
    area_->Events().Session().AutoOrdersArmed = true;
    std::string fileWhileSending;
    // Runs inside the insert call, so it catches the file as it was at the moment of sending. Were
    // the order still in it then, a stop right after sending would leave it to be sent a second
    // time.
    broker_.onInsert = [&] { fileWhileSending = FileNumbers(); };
    // The lower-case name must match the stored "SHFE", while the DCE order stays where it is.
    area_->Pending().FirePendingOrders("shfe");
    EXPECT_EQ(Sent(), "rb2510@SHFE 00 2 3100.000;");
    EXPECT_EQ(fileWhileSending, "10000002;") << "the order left the file before it went out";
    EXPECT_EQ(PendingNumbers(), "10000002;");
    EXPECT_EQ(FileNumbers(), "10000002;");
    const std::string events = Logged(3008);
    // After the price come the direction, offset, hedge flag and volume of the order: 0, 0, 1 and
    // 2.
    EXPECT_NE(events.find("7|自动|10000001|rb2510|3100.000|0|0|1|2;"), std::string::npos) << events;
}

TEST_F(AutoConfirmTest, AClosedExchangeKeepsTheOrderAnotherRefusalDropsItWithOneBox) {
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    AddPending("10000002", "SHFE", '1', '3', 3120, 1);
    AddPending("10000003", "SHFE", '1', '1', 3130, 1);
    area_->Events().Session().AutoOrdersArmed = true;
    // One result per order, in sending order. The first refusal says that it is not trading time,
    // so that order is kept for later; the other two cannot succeed by waiting and are dropped.
    broker_.insertResults = {7, 9, 9};
    broker_.refusals = {"不是交易时间Server message: 31", "资金不足", "合约不存在"};
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // A null exchange name restricts nothing: all three orders are tried, and the first refusal
    // does not stop the rest.
    area_->Pending().FirePendingOrders(nullptr);
    EXPECT_EQ(broker_.sent.size(), 3u);
    EXPECT_EQ(PendingNumbers(), "10000001;");
    EXPECT_EQ(FileNumbers(), "10000001;");
    // Two orders were dropped, yet there is a single box after the run; the reasons are left to
    // the event log.
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked().back().textGbk, "开盘触发执行完毕但有错误发生，请至“事件日志”中查看原因。  ");
    EXPECT_NE(Logged(0).find("0|开盘触发单下单出错，席位仍未开盘"), std::string::npos);
}

TEST_F(AutoConfirmTest, ActiveAutomaticOrdersAreConditionsPendingOrdersOrStops) {
    EXPECT_FALSE(Confirm().HasActiveAutoOrders());
    ConditionOrder parked = Condition(-1);
    AddCondition(parked);
    EXPECT_FALSE(Confirm().HasActiveAutoOrders()) << "a parked condition order";
    ConditionOrder paused = Condition(0);
    paused.state = kConditionPaused;
    AddCondition(paused);
    EXPECT_FALSE(Confirm().HasActiveAutoOrders()) << "a paused condition order";
    AddCondition(Condition(2));
    EXPECT_TRUE(Confirm().HasActiveAutoOrders());
    // Clears the conditions so that the next answers depend on positions and stops alone.
    area_->Scripts().Conditions().SetCount(0);
    const int p = AddPosition('2', 2);
    EXPECT_FALSE(Confirm().HasActiveAutoOrders()) << "a position without stops";
    AddStop(p, 2, 3000, 0, 0, 0);
    EXPECT_TRUE(Confirm().HasActiveAutoOrders());
    // Leaves the list allocated but without nodes. The check must look for a node, not merely for
    // a list.
    area_->Stores().positions.GetItems()[p].stopList->Remove(area_->Stores().positions.GetItems()[p].stopList->Head());
    EXPECT_FALSE(Confirm().HasActiveAutoOrders()) << "an empty list";
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    EXPECT_TRUE(Confirm().HasActiveAutoOrders());
}

TEST_F(AutoConfirmTest, ThePageListsPendingOrdersThenEachSharedStopListOnce) {
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    AddPending("10000002", "SHFE", '1', '1', 3120.5, 1);
    const int yesterday = AddPosition('2', 2, 0, 1);
    AddPosition('2', 3, 0, 2);
    // The two positions share one stop list, so the stops of 4 and 1 added through the first cover
    // both, 2 + 3 = 5 lots. Listing them per position would show each stop twice.
    AddStop(yesterday, 4, 3000, 0, 3300, 0);
    AddStop(yesterday, 1, 2990, 10, 0, 3050);
    Confirm().FillAutoOrderConfirmList();
    EXPECT_EQ(Rows(),
              "开盘触发|rb2510|2|开盘后, 以价格 3100.000 买订立|-\n"
              "开盘触发|rb2510|1|开盘后, 以价格 3120.500 卖转让|-\n"
              "||||\n"
              "止损止盈|rb2510|4|止损: 3000.000  浮动止损: ---       止盈: 3300.000  |-\n"
              "止损止盈|rb2510|1|止损: 2990.000  浮动止损: 10.000    止盈: ---       |-\n");
    // The row's data is a kind times 100000000 plus a number counted from 0: kind 1 for pending
    // orders, kind 2 for stops. The second stop row is therefore 200000001.
    EXPECT_EQ(Confirm().Rows()[0].data, 100000000u);
    EXPECT_EQ(Confirm().Rows()[4].data, 200000001u);
}

TEST_F(AutoConfirmTest, ADeleteReachesTheOrderItsRowShowsAfterTheStoresMoved) {
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    AddPending("10000002", "SHFE", '1', '1', 3120, 1);
    const int p = AddPosition('2', 5);
    AddStop(p, 2, 3000, 0, 0, 0);
    AddStop(p, 3, 2990, 0, 0, 0);
    Confirm().FillAutoOrderConfirmList();
    // An order push arrives while the page is shown and sorts ahead of the pending orders.
    CVexaOrderField pushed;
    memset(&pushed, 0, sizeof pushed);
    strcpy(pushed.orderRef, "12");
    pushed.orderStatus = '3';
    EArray<CVexaOrderField>& orders = area_->Stores().orders;
    orders.Add(pushed);
    // "12" sorts first and moves both pending orders one place on. Index 1 in the store is now
    // 10000001, so a delete that went by the row's old position would remove the wrong order.
    qsort(orders.GetItems(), size_t(orders.GetCount()), sizeof(CVexaOrderField), CompareOrderNumber);
    ASSERT_STREQ(orders.GetItems()[0].orderRef, "12");
    EXPECT_TRUE(Confirm().DeleteRow(1));
    EXPECT_EQ(PendingNumbers(), "10000001;") << "the row's own pending order went";
    EXPECT_EQ(FileNumbers(), "10000001;");
    ASSERT_EQ(Confirm().Rows().size(), 4u) << "the rows are filled again";
    // With one pending order left, the rows are the order, the separator and two stops. Row 3 is
    // the stop at 2990, and the one at 3000 must survive.
    EXPECT_TRUE(Confirm().DeleteRow(3));
    EXPECT_EQ(Nodes(p), "v2 s3000.0 t0.0 p0.0 r0.0;");
    EXPECT_FALSE(Confirm().DeleteRow(1)) << "a separator deletes nothing";
    const std::string stops = Logged(3009);
    EXPECT_NE(stops.find("2|登录前;"), std::string::npos);
}

TEST_F(AutoConfirmTest, DeleteAllEmptiesEveryAutomaticOrderWithoutAsking) {
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    const int p = AddPosition('2', 5);
    AddStop(p, 2, 3000, 0, 0, 0);
    AddCondition(Condition(0));
    Confirm().FillAutoOrderConfirmList();
    Confirm().DeleteAll();
    EXPECT_EQ(PendingNumbers(), "");
    EXPECT_EQ(FileNumbers(), "");
    EXPECT_NE(At(p).stopList, nullptr) << "the list stays, empty";
    EXPECT_EQ(Nodes(p), "");
    // The stop file is not removed but written back without nodes, leaving only its 8 bytes of
    // head. The condition file likewise keeps just its six-character head.
    EXPECT_EQ(market_->Tree().ReadFile("VexaUser/8001/stoporder/rb251021.sto").size(), 8u);
    EXPECT_EQ(area_->Scripts().Conditions().GetCount(), 0);
    EXPECT_EQ(market_->Tree().ReadFile("VexaUser/8001/DEALLIST.SET"), "VXDL30");
    // With both parts empty the separator is gone too.
    EXPECT_TRUE(Confirm().Rows().empty());
}

TEST_F(AutoConfirmTest, ConfirmationLogsTheSettingsAndListsThenArmsAndSends) {
    AddPending("10000001", "SHFE", '0', '0', 3100, 2);
    TradingOptions.HedgeFlag = '3';
    TradingOptions.Autopending1 = 2;
    // Arming also sends: the test never calls FirePendingOrders, yet the pending order goes out.
    Confirm().Arm();
    EXPECT_TRUE(area_->Events().Session().AutoOrdersArmed);
    EXPECT_EQ(Sent(), "rb2510@SHFE 00 2 3100.000;");
    const std::string settings = Logged(3004);
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(std::count(settings.begin(), settings.end(), '|'), 34);
    // The first 20 characters are ten one-digit fields, each with its bar.
    EXPECT_EQ(settings.substr(0, 20), "0|1|0|1|0|1|0|0|0|3|") << settings;
}

TEST(PadColumns, AWideCharacterCountsTwoColumns) {
    // The two wide characters take 4 columns and ": ---" takes 5, so 9 are used and 7 spaces fill
    // up to 16. Counting characters instead would add 9 and push the next column out of line.
    EXPECT_EQ(PadColumns("止损: ---", 16), "止损: ---       ");
    // A text already wider than the column is returned whole, not cut.
    EXPECT_EQ(PadColumns("abc", 2), "abc");
}

}  // namespace
