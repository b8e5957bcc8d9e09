// The trading-event dispatcher: its shared rules, the connection and session events, the order events and the
// refresh chain from one reply to the next.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/trading/event_fixture.h"
#include "trading/order_scripts.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "win32/profile.h"

namespace {

using namespace eventtest;

// Feeds numbered events with a parameter and a status to the trading dispatcher, then checks the
// stores, the session state, the message boxes and the blocks handed back to the library. Order
// builds the record that most tests vary, and the Dispatcher fixture switches on the full-record
// system for the length of a test. Where one reply triggers the next query, a test sets scripted
// answers first, starts the chain and calls Drain to run it. The journal then shows the order of
// the library calls.
CVexaOrderField Order(const char* ref, int volume, int traded, char status, double price = 3500) {
    CVexaOrderField o;
    // Fields not set below stay zero, so a plain order has no trade id in text246 and 0 in
    // remainingAfterFill; tests of fill reports set these themselves.
    memset(&o, 0, sizeof o);
    snprintf(o.code, sizeof o.code, "cu2601");
    snprintf(o.exchangeId, sizeof o.exchangeId, "SHFE");
    snprintf(o.orderRef, sizeof o.orderRef, "%s", ref);
    o.direction = '0';
    o.offsetFlag = '0';
    o.hedgeFlag = '1';
    o.submitStatus = '3';
    o.orderStatus = status;
    o.priceType = '2';
    o.price = price;
    o.volume = volume;
    o.tradedVolume = traded;
    snprintf(o.insertTime, sizeof o.insertTime, "10:00:01");
    return o;
}

class Dispatcher : public EventsTest {
  protected:
    void SetUp() override {
        EventsTest::SetUp();
        // Full records, as FORLINK hands them over.
        IsForlinkSystem = 1;
    }
    void TearDown() override {
        // The flag is global and would otherwise carry over into tests that do not expect full
        // records.
        IsForlinkSystem = 0;
        EventsTest::TearDown();
    }
    const CVexaOrderField& Stored(int i) { return Stores().orders.GetItems()[i]; }
};

TEST_F(Dispatcher, NothingBoundDropsEveryEventUnread) {
    // This one missing function is enough for the dispatcher to treat the library as not bound,
    // whatever else the table holds.
    TraderApi.GetTraderDllVersion = nullptr;
    const LPARAM text = Text("rejected");
    Send(6, text, 1);
    Send(21, Record(Order("1", 1, 0, '3')), 0);
    EXPECT_EQ(Lib().blocks.size(), 2u) << "nothing handed back";
    EXPECT_EQ(Stores().orders.GetCount(), 0);
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(Dispatcher, CodesWithoutAHandlerKeepTheirBlockAndEveryOtherBlockGoesBackOnce) {
    for (int code : {0, 1, 18, 19, 20, 31, 32, 33, 34, 42, 45, 0xFFFF}) {
        const LPARAM b = Text("x");
        Send(code, b);
        EXPECT_EQ(Lib().blocks.count(reinterpret_cast<void*>(b)), 1u) << "code " << code;
        // The dispatcher left this block alone, so the test must release it and strike it from the
        // list, or the check at the end would count it as not handed back.
        Lib().blocks.erase(reinterpret_cast<void*>(b));
        free(reinterpret_cast<void*>(b));
    }
    // Every handled code, a failure text each, and the records of the lists: back once, on every path.
    S().TradingPage = TradingPage::Trade;
    // With the skipped codes taken out, 28 remain: 4 to 7, 9 to 17, 21, 23 to 29 and 35 to 41.
    for (int code = 4; code <= 41; ++code) {
        // 22 with a failure status is the dispatcher's own fill trade, never the library's.
        if ((code >= 18 && code <= 20) || (code >= 30 && code <= 34) || code == 8 || code == 22) continue;
        Send(code, Text(std::string(400, 'e')), 1);
    }
    Send(41, Record(char('3')));
    EXPECT_EQ(area_->AccountCalcFlag, '3');
    Send(41, 0);
    EXPECT_EQ(area_->AccountCalcFlag, '3') << "an account flag without a record changes nothing";
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, LinkStateBelowTheTradingPagesOnlyEndsTheRefreshChain) {
    S().RefreshChainActive = 1;
    S().TradingPage = TradingPage::PositionsAwaited;
    // For this event the parameter is the link state itself, not a block: -1 is a lost link and 1
    // its return. Before the trading pages the loss is not even stored, so the state stays 0 and
    // the banner keeps height 10.
    Send(2, -1);
    EXPECT_EQ(S().RefreshChainActive, 0);
    EXPECT_EQ(S().TradeLinkState, 0);
    EXPECT_EQ(LinkBannerHeight(S().TradeLinkState), 10);
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(Dispatcher, ALostLinkWarnsOncePerDayAndAccountAndItsReturnRefreshesEveryList) {
    S().TradingPage = TradingPage::Trade;
    Send(2, -1);
    Send(2, 0);
    // The second loss on the same day finds the date mark lndw in the account's Consign.ini and
    // shows no box.
    Send(2, -1);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "警告");
    EXPECT_EQ(boxes_.shown[0].second.rfind("与交易服务器的网络连接已断开，正在重新连接。", 0), 0u);
    EXPECT_EQ(LinkBannerHeight(S().TradeLinkState), 22);
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/Consign.ini").find("lndw=20260105") != std::string::npos, true);

    // Back: the whole chain runs even though a refresh was asked a moment ago.
    S().LastQueryTick = GetTickCount();
    // Each answer sends only the end of its list, which is what makes the dispatcher ask for the
    // next: orders, then trades, then positions.
    Lib().answer = [this](const std::string& call) {
        if (call.rfind("QueryOrder", 0) == 0) Send(13, 0);
        if (call.rfind("QueryTrade", 0) == 0) Send(12, 0);
        if (call.rfind("QueryInvestorPositionDetail", 0) == 0) Send(11, 0);
    };
    Send(2, 1);
    Drain();
    EXPECT_EQ(LinkBannerHeight(S().TradeLinkState), 10);
    EXPECT_EQ(Lib().journal, (std::vector<std::string>{"QueryOrder|0", "QueryTrade|0", "QueryInvestorPositionDetail"}));
    EXPECT_EQ(S().RefreshChainActive, 0) << "the positions' end closes the chain";

    clock_.SetLocal(2026, 1, 6, 9, 0, 0);
    Send(2, -1);
    EXPECT_EQ(boxes_.shown.size(), 2u) << "a new day warns again";
}

TEST_F(Dispatcher, ALoginElsewhereIsWarnedOf) {
    Send(30, 3);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0], std::make_pair(std::string("登录断线"), std::string("您的账号可能在其他地方登录。")));
}

TEST_F(Dispatcher, AnOrderPushOlderThanTheStoredOrderChangesNothing) {
    S().TradingPage = TradingPage::Trade;
    struct Case {
        CVexaOrderField stored, push;
        int traded;
        char status;
    } cases[] = {
        {Order("1", 10, 5, '1'), Order("1", 10, 3, '1'), 5, '1'},     // fewer traded
        {Order("2", 10, 0, '5'), Order("2", 10, 0, '3'), 0, '5'},     // not final after a cancel
        {Order("3", 10, 10, '0'), Order("3", 10, 10, '5'), 10, '0'},  // cancelled after all traded, equal volume
        {Order("4", 10, 4, '1'), Order("4", 10, 6, '1'), 6, '1'},     // newer: taken
    };
    // Each case has its own order reference, so the four pairs do not disturb one another in the
    // shared store.
    for (auto& c : cases) {
        Send(21, Record(c.stored));
        Send(21, Record(c.push));
    }
    ASSERT_EQ(Stores().orders.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Stored(i).tradedVolume, cases[i].traded) << i;
        EXPECT_EQ(Stored(i).orderStatus, cases[i].status) << i;
    }
    // Four cases with two pushes each make 8, so a push that changes nothing in the store still
    // raises the event.
    EXPECT_EQ(frame_.LinkEvents(), 8);
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, AMarketOrderAtPriceZeroIsStoredAsAMarketOrder) {
    CVexaOrderField o = Order("7", 2, 0, '3', 0);
    o.submitStatus = '0';
    Send(21, Record(o));
    ASSERT_EQ(Stores().orders.GetCount(), 1);
    // The record came with price type '2'; the stored '1' follows from its price of 0.
    EXPECT_EQ(Stored(0).priceType, '1');
    EXPECT_NE(Stored(0).queuedSinceTick, 0u);
    Send(21, Record(o));
    EXPECT_EQ(Stored(0).queuedSinceTick, 0u) << "any later update clears the queue tick";
}

TEST_F(Dispatcher, AFillReportCountsOnceInTheOrderAndBooksItsTrade) {
    Send(21, Record(Order("9", 10, 5, '1')));
    // In a fill report the traded volume is this fill alone and the order volume is 0. With 3
    // remaining of 10 the order stands at 10 - 3 = 7, which agrees with the stored 5 plus this 2.
    CVexaOrderField fill = Order("9", 0, 2, '1', 3510);
    fill.remainingAfterFill = 3;
    snprintf(fill.text246, sizeof fill.text246, "T77");
    Send(21, Record(fill));
    ASSERT_EQ(Stores().orders.GetCount(), 1);
    EXPECT_EQ(Stored(0).tradedVolume, 7);
    ASSERT_EQ(Stores().trades.GetCount(), 1);
    const Trade_Lite& t = Stores().trades.GetItems()[0];
    EXPECT_EQ(t.volume, 2);
    EXPECT_DOUBLE_EQ(t.price, 3510);
    EXPECT_STREQ(t.tradeId, "T77");
    // The same report again: claimed 5 is above the 3 remaining, the order stays; the repeated trade is not booked.
    Send(21, Record(fill));
    // The report claims 2 filled plus 3 remaining, 5 in all, while the stored order has only 10 -
    // 7 = 3 open, so it must have been counted already.
    EXPECT_EQ(Stored(0).tradedVolume, 7);
    EXPECT_EQ(Stores().trades.GetCount(), 1);
    // Missed fills: 1 remaining after a fill of 1 means 9 traded.
    fill.tradedVolume = 1;
    fill.remainingAfterFill = 1;
    // A new trade id is needed here, since a trade with the id T77 would be dropped as a repeat.
    snprintf(fill.text246, sizeof fill.text246, "T78");
    Send(21, Record(fill));
    // The remainder decides: 10 - 1 = 9. Adding the fill of 1 to the stored 7 would give 8 and
    // lose the missed fill.
    EXPECT_EQ(Stored(0).tradedVolume, 9);
    EXPECT_EQ(Stores().trades.GetCount(), 2);
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, AFillReportAfterAnOrderReportThatCountsItStillBooksItsTrade) {
    CContractInfo cu;
    memset(&cu, 0, sizeof cu);
    snprintf(cu.code, sizeof cu.code, "cu2601");
    snprintf(cu.exchangeId, sizeof cu.exchangeId, "SHFE");
    cu.contractMultiple = 5;
    cu.priceTick = 10;
    Stores().contracts.Add(cu);
    Send(21, Record(Order("5", 4, 4, '0')));
    // The fill claims 4 while the stored order has 0 open, so the order stays as it is. The trade
    // id is new, however, so the trade must still be booked; skipping both would lose the
    // position.
    CVexaOrderField fill = Order("5", 0, 4, '0');
    snprintf(fill.text246, sizeof fill.text246, "T1");
    Send(21, Record(fill));
    EXPECT_EQ(Stored(0).tradedVolume, 4);
    EXPECT_EQ(Stores().trades.GetCount(), 1);
    ASSERT_EQ(Stores().positions.GetCount(), 1) << "the trade opened a line";
    EXPECT_EQ(Stores().positions.GetItems()[0].volume, 4);
}

TEST_F(Dispatcher, AnOrderTimeFirstSeenSurvivesARestartThatDay) {
    Send(21, Record(Order("11", 1, 0, '3')));
    // A new area stands for the restarted program, so the time can only come from something kept
    // outside the first area.
    area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
    CVexaOrderField timeless = Order("11", 1, 0, '3');
    timeless.insertTime[0] = 0;
    Send(13, Record(timeless));
    ASSERT_EQ(Stores().orders.GetCount(), 1);
    EXPECT_STREQ(Stored(0).insertTime, "10:00:01");
}

TEST_F(Dispatcher, InvalidPricesAndVolumesAreLoggedAndKeptOut) {
    // NaN compares false with every number, so a plain check for a price below zero would let it
    // through.
    CVexaOrderField o = Order("12", 1, 0, '3', std::nan(""));
    Send(21, Record(o));
    o = Order("13", -2, 0, '3');
    Send(21, Record(o));
    EXPECT_EQ(Stores().orders.GetCount(), 0);
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, ARejectedOrderIsShownCutWithTheAdviceAndLogged) {
    // The text is cut where "Server message:" begins, and the advice is added after what is left.
    Send(6, Text("CTP:超过可平数量 Server message: internal 42"), 1);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "错误");
    EXPECT_EQ(boxes_.shown[0].second.rfind("CTP:超过可平数量 \r\n\r\n\r\n解决方法：\r\n1. 如持仓数量显示不正确", 0),
              0u);
    EXPECT_EQ(boxes_.shown[0].second.find("internal"), std::string::npos);
    Send(6, 0, 1);
    EXPECT_EQ(boxes_.shown.back().second, "系统内存不足。");
    // A cancel refused: the error text after the order reference.
    std::string refusal(32, '\0');
    memcpy(&refusal[0], "15", 2);
    refusal += "撤单失败：委托已不可撤";
    Send(7, Text(refusal), 1);
    EXPECT_EQ(boxes_.shown.back(), std::make_pair(std::string("错误"), std::string("撤单失败：委托已不可撤")));
    OrderScript step;  // a step whose order is "15"
    memset(&step, 0, sizeof step);
    strcpy(step.orderRef, "15");
    step.followed = 1;
    area_->Scripts().Queue().Add(step);
    Send(7, Text(refusal), 1);
    EXPECT_EQ(area_->Scripts().Queue().GetCount(), 0) << "the step failed with the cancel error";
    // Still the three boxes from before: the rejection, the failure without a text and the cancel
    // refused while no script was waiting.
    EXPECT_EQ(boxes_.shown.size(), 3u) << "a script's cancel error shows nothing";
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, ARefusedQueryClosesTheLoginOrIsShownByThePageRules) {
    // The close sees the login page's message as it was before the refusal's.
    struct Closing : vxtest::UnseenEventsView {
        explicit Closing(vxtest::ShownLabels& shown) : shown(shown) {}
        vxtest::ShownLabels& shown;
        std::vector<std::string> calls;
        // Recording the label at the moment of the call makes the order visible: "close|" with
        // nothing after it means the refusal's message was written after the close.
        void CloseTrading() override { calls.push_back("close|" + shown.login); }
        void InitTradePanel(int stage) override { calls.push_back("init " + std::to_string(stage)); }
    } closing(Shown());
    frame_.events = &closing;
    // The area is built anew so that it takes the view set on the line above.
    area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
    std::vector<std::string>& calls = closing.calls;
    Lib().queryResult = 7;
    S().TradingPage = TradingPage::OrdersAwaited;
    Ev().QueryOrders();
    EXPECT_EQ(calls, (std::vector<std::string>{"close|", "init 0"}));
    EXPECT_EQ(Shown().login, "查询当日委托失败 (7) ");
    S().TradingPage = TradingPage::TodayOrders;
    Ev().QueryOrders();
    EXPECT_TRUE(boxes_.shown.empty()) << "on its own page no box";
    S().TradingPage = TradingPage::Trade;
    S().RefreshChainActive = 1;
    Ev().QueryTrades();
    EXPECT_EQ(boxes_.shown.back(), std::make_pair(std::string("错误"), std::string("查询当日成交失败 (7) ")));
    EXPECT_EQ(Shown().trade.text, "查询当日成交失败 (7) ");
    EXPECT_EQ(S().RefreshChainActive, 0);
    // A refused position query is titled as a notice, while the refused trade query above is
    // titled as an error.
    Ev().QueryPositions();
    EXPECT_EQ(boxes_.shown.back(), std::make_pair(std::string("提示"), std::string("查询持仓失败 (7) ")));
    area_.reset();  // before the view it was given goes
}

// Two queries of a list in flight: the first one's records and its failure are handed back unread, and only the
// second's list stands.
TEST_F(Dispatcher, AListReplyThatALaterQuerySupersedesIsHandedBackUnread) {
    S().TradingPage = TradingPage::Trade;
    Ev().QueryOrders();
    Ev().QueryOrders();
    Send(13, Record(Order("1", 2, 0, '3')));
    // Replies carry no mark of their query, so they are matched by order: this failure ends the
    // first query's reply, and what follows belongs to the second. The number awaited goes from 2
    // to 1 here and to 0 at the second end.
    Send(13, Text("超时"), 1);
    EXPECT_EQ(Stores().orders.GetCount(), 0);
    EXPECT_TRUE(boxes_.shown.empty()) << "a superseded failure says nothing";
    Send(13, Record(Order("2", 2, 0, '3')));
    Send(13, 0);
    ASSERT_EQ(Stores().orders.GetCount(), 1);
    EXPECT_STREQ(Stored(0).orderRef, "2");
    EXPECT_EQ(S().OrderListsAwaited, 0);
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, TheLoginRunsOrdersTradesPositionsThenTheBanks) {
    Lib().answer = [this](const std::string& call) {
        // During the login the query is made with 1, on the trading pages with 0.
        if (call == "QueryOrder|1") {
            Send(13, Record(Order("1", 2, 0, '3')));
            Send(13, 0);
        }
        if (call == "QueryTrade|1") Send(12, 0);
        if (call == "QueryInvestorPositionDetail") Send(11, 0);
    };
    S().TradingPage = TradingPage::OrdersAwaited;
    Ev().QueryOrders();
    EXPECT_EQ(Shown().login, "正在查询当日委托...");
    Drain();
    EXPECT_EQ(Lib().journal,
              (std::vector<std::string>{"QueryOrder|1", "QueryTrade|1", "QueryInvestorPositionDetail", "QueryBank"}));
    // Nothing answers QueryBank in this test, so the login stops here and the page does not move
    // on.
    EXPECT_EQ(S().TradingPage, TradingPage::PositionsAwaited);
    EXPECT_EQ(Shown().login, "正在查询转帐银行...");
    EXPECT_EQ(Stores().orders.GetCount(), 1);
    // Per contract the banks follow too.
    Lib().journal.clear();
    Lib().queryResult = 1;
    S().PositionViewByProduct = 1;
    Send(17, 0);
    bool bankListPosted = false;
    for (const MSG& m : frame_.Posted())
        bankListPosted |= m.message == WM_TRADE_EVENT && m.wParam == MAKEWPARAM(23, 4) && m.lParam == 0;
    // The event code 23 is in the low word and the status 4 in the high word. Without this posted
    // end a refused bank query would leave the login waiting.
    EXPECT_TRUE(bankListPosted) << "a refused bank query posts the bank list's end";
    ExpectAllHandedBack();
}

TEST_F(Dispatcher, AUserRefreshKeepsTheIntervalAndWaitsForTheChainToEnd) {
    S().TradingPage = TradingPage::Trade;
    Ev().RefreshAll();
    EXPECT_EQ(S().RefreshChainActive, 1);
    EXPECT_EQ(Lib().journal, std::vector<std::string>{"QueryOrder|0"});
    Ev().RefreshAll();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    // The first refresh is unanswered, so its chain is still open, yet the box speaks of the
    // interval: that rule is checked first.
    EXPECT_EQ(boxes_.shown[0].second.rfind("为减轻对交易服务器的压力，两次查询之间应间隔 10 秒。", 0), 0u);
    // One millisecond past the 10 seconds, so only the unfinished chain can refuse the next
    // refresh.
    clock_.Advance(10001);
    Ev().RefreshAll();
    EXPECT_EQ(boxes_.shown.back().second.rfind("前次查询尚未完成，请稍后重试。", 0), 0u);
}

}  // namespace
