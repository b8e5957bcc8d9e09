// Sending an order from a panel: the price typed or priced by its word, checked on the tick grid and adjusted; the
// volume; the confirmation; the trade log; the library's answer, and an order refused for a closed exchange kept
// for the open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "trading/pending_orders.h"
#include "trading/order_entry.h"
#include "trading/trade_log.h"
#include "core/logger_library.h"
#include "tests/shared/quote_market.h"
#include "tests/trading/event_fixture.h"
#include "tests/trading/trading_fixture.h"
#include "trading/insert_order.h"
#include "trading/order_send.h"
#include "trading/trading_settings.h"

namespace {

using namespace eventtest;

// The library's side: every request kept, the answer set by the test.
struct InsertStandIn {
    // Each entry reads code|exchange|price|volume|direction|offset|hedge|price type, the order in
    // which Insert prints its arguments.
    std::vector<std::string> requests;
    // Zero accepts the order; any other value goes back to the caller as the refusal's code.
    int result = 0;
    std::string message;  // written over the buffer when refusing (empty: the buffer left as it came)
    std::string origin;   // the buffer's text as it came in
    bool closeToday = true;
};
// TraderApi holds plain function pointers, which carry no state, so Insert and CloseToday reach
// theirs through this static. It outlives a test, which is why SetUp assigns a fresh one.
InsertStandIn& Lib2() {
    static InsertStandIn s;
    return s;
}

int Insert(const char* code, const char* exchange, double price, int volume, char direction, char offset, char hedge,
           char priceType, char* ref, char* message) {
    // %g keeps six significant digits and drops trailing zeros: 3500.0 prints as 3500 and 3500.2
    // as 3500.2. A price needing more digits would be rounded in the expected text.
    char line[160];
    snprintf(line, sizeof line, "%s|%s|%g|%i|%c|%c|%c|%c", code, exchange, price, volume, direction, offset, hedge,
             priceType);
    Lib2().requests.push_back(line);
    Lib2().origin = message;
    if (Lib2().result == 0) {
        // The reference is written only on acceptance; it comes back in the 3012 records as
        // "0||17".
        strcpy(ref, "17");
        return 0;
    }
    if (!Lib2().message.empty()) snprintf(message, 1024, "%s", Lib2().message.c_str());
    return Lib2().result;
}

int CloseToday(const char*) {
    return Lib2().closeToday ? 1 : 0;
}

// The form around the panel: boxes answered from a queue (Yes when empty) and kept as "title|text".
struct Host : OrderSendHost {
    std::vector<std::string> boxes;
    std::deque<int> answers;
    // Runs once the box is recorded and before its answer is taken, so a test can act as if
    // messages were handled while the box is open.
    std::function<void()> whileAsking;
    // Calls are appended in order, so "panel;area;" also proves which focus move came first.
    std::string focus;
    // -1 means the spin was never moved.
    int spin = -1;
    bool warning = false;
    int Box(const char* text, const char* title, UINT) override {
        boxes.push_back(std::string(title) + "|" + text);
        if (whileAsking) whileAsking();
        if (answers.empty()) return IDYES;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool AreaShown() const override { return true; }
    void FocusPriceEdit() override { focus += "price;"; }
    void FocusAfterConfirmation() override { focus += "panel;"; }
    void RestoreTradeAreaFocus() override { focus += "area;"; }
    void SetSpinPosition(int v) override { spin = v; }
    void ShowExpressWarning() override { warning = true; }
};

class OrderSend : public EventsTest {
  protected:
    void SetUp() override {
        EventsTest::SetUp();
        Lib2() = InsertStandIn{};
        TradingOptions = {};
        TraderApi.OrderInsert = Insert;
        TraderApi.ProcessCloseToday = CloseToday;
        tradingtest::Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        ASSERT_EQ(area_->Log().Open("8001", 20260105), 1);
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, "rb2510");
        strcpy(c.exchangeId, "SHFE");
        c.priceTick = 1;
        // The upper half is 7, the number Quote and SetDecimals pass to market_ for this contract.
        c.stkptr = 0x00070000;
        Stores().contracts.Add(c);
        area_->Entry().Sources.contracts = &Stores().contracts;
        // The grouped view is the default here; the origin block test switches it off to have a
        // single open trade named.
        S().PositionViewByProduct = 1;
        panel_.contract = "rb2510";
        panel_.hasPriceKind = true;
        panel_.volume = "1";
    }
    void TearDown() override {
        TradingOptions = {};
        EventsTest::TearDown();
    }
    // Counts on rb2510 being the first contract in the store.
    void SetTick(double tick) { Stores().contracts.GetItems()[0].priceTick = tick; }
    bool Send(bool buy, char offset = '0') { return SendPanelOrder(*area_, panel_, buy, offset, 0, host_); }
    // The texts of the day's records of a code, joined by ';'.
    std::string Logged(int code) {
        // The file is read only while the log is closed, then the log is opened again so that a
        // test can go on sending. Reopening keeps the earlier records: two calls in a row, for
        // 3011 and then 3012, both find the whole day.
        area_->Log().Close();
        const std::string log = tree_.ReadFile("VexaUser/8001/tradelog/20260105.phl");
        EXPECT_EQ(area_->Log().Open("8001", 20260105), 1);
        return tradingtest::LoggedTexts(log, code);
    }
    // An empty result means the library was never called.
    std::string Requests() {
        std::string all;
        for (const auto& r : Lib2().requests) all += r + ";";
        return all;
    }

    // Where the real-time client keeps rb2510's quote; decimals as its name entry shows them.
    QuoteRecord& Quote() { return market_.Quote(7); }
    // Quotes are whole numbers of thousandths, so 3499000 stands for 3499; decimals changes only
    // how many places are shown.
    void SetDecimals(int decimals) { market_.Scale(7, 1000, decimals); }

    vxtest::QuoteMarket market_;
    OrderPanelFields panel_;
    Host host_;
};

// With the tick at 1, bid 3499 and ask 3500, a buy at the opposite price takes the ask plus two,
// 3502, and a sell the bid less two, 3497. The automatic adjustment moves a resting buy from 3499
// to 3500 and a sell at the last price from 3499 to 3498. The limit price stays at 3600 although
// both settings are on.
TEST_F(OrderSend, PricesByWordTypedAndAdjusted) {
    struct Case {
        const char* name;
        const char* price;
        bool buy;
        int manualOffset, autoAdjust;
        const char* request;
    };
    Quote().bid[0].price = 3499000;
    Quote().ask[0].price = 3500000;
    Quote().limitUp = 3600000;
    Quote().last = 3499000;
    for (const Case& c : {
             Case{"typed", "3500", true, 0, 0, "rb2510|SHFE|3500|1|0|0|1|2;"},
             Case{"opposite buy with two ticks over", "对手价", true, 2, 0, "rb2510|SHFE|3502|1|0|0|1|2;"},
             Case{"opposite sell with two ticks under", "对手价", false, 2, 0, "rb2510|SHFE|3497|1|1|0|1|2;"},
             Case{"the limit takes no offset", "涨停价", true, 2, 1, "rb2510|SHFE|3600|1|0|0|1|2;"},
             Case{"resting buy adjusted after the checks", "挂单价", true, 0, 1, "rb2510|SHFE|3500|1|0|0|1|2;"},
             Case{"last sell adjusted down", "最新价", false, 0, 1, "rb2510|SHFE|3498|1|1|0|1|2;"},
         }) {
        // Only the requests start over for each case; the log keeps growing, so the checks after
        // the loop see all six orders in sequence.
        Lib2().requests.clear();
        TradingOptions.ManualOffset = c.manualOffset;
        TradingOptions.AutoAdjustPrice = c.autoAdjust;
        panel_.price = c.price;
        EXPECT_TRUE(Send(c.buy)) << c.name;
        EXPECT_EQ(Requests(), c.request) << c.name;
    }
    EXPECT_EQ(Logged(3011),
              "rb2510|0|0|1|3500.000|1|手动;rb2510|0|0|1|3502.000|1|手动;rb2510|1|0|1|3497.000|1|手动;"
              "rb2510|0|0|1|3600.000|1|手动;rb2510|0|0|1|3500.000|1|手动;rb2510|1|0|1|3498.000|1|手动;");
    // The first field is 0 for an accepted order and 1 for a refused one, whatever code the
    // library returned.
    EXPECT_EQ(Logged(3012), "0||17;0||17;0||17;0||17;0||17;0||17;");
}

// No quote is set here, so each price word finds zero and names the side it looked at: the ask for
// a buy at the opposite price, the bid for a sell or a resting buy. 3500.3 fails because 3500.3 /
// 0.2 is 17501.5, not a whole number of ticks.
TEST_F(OrderSend, RefusedPricesAskNothingAndLogNothing) {
    struct Case {
        const char* price;
        double tick;
        int decimals;
        bool buy;
        const char* box;
    };
    for (const Case& c : {
             Case{"3500.3", 0.2, 1, true, "下单出错|下单价格应为 0.2 的倍数。  "},
             Case{"abc", 1, 0, true, "下单出错|请填入正确的下单价格。  "},
             Case{"3500x", 1, 0, true, "下单出错|请填入正确的下单价格。  "},
             Case{"0", 1, 0, true, "下单出错|请填入正确的下单价格。  "},
             Case{"对手价", 1, 0, true, "下单出错|卖一价为 0 ，请手工设定下单价格。"},
             Case{"对手价", 1, 0, false, "下单出错|买一价为 0 ，请手工设定下单价格。"},
             Case{"挂单价", 1, 0, true, "下单出错|买一价为 0 ，请手工设定下单价格。"},
             Case{"最新价", 1, 0, true, "下单出错|最新价为 0 ，请手工设定下单价格。"},
             Case{"跌停价", 1, 0, false, "下单出错|跌停价为 0 ，请手工设定下单价格。"},
         }) {
        host_ = Host{};
        SetTick(c.tick);
        SetDecimals(c.decimals);
        panel_.price = c.price;
        EXPECT_FALSE(Send(c.buy)) << c.price;
        // Comparing the whole list proves that the error was the only box and no confirmation was
        // asked.
        EXPECT_EQ(host_.boxes, std::vector<std::string>{c.box}) << c.price;
        EXPECT_EQ(host_.focus, "price;") << c.price;
    }
    EXPECT_EQ(Requests(), "");
    EXPECT_EQ(Logged(3011), "");
}

// 3500.2 is 17501 ticks of 0.2, but neither number is exact in binary, so a bare remainder would
// not be zero. The grid check has to allow for rounding.
TEST_F(OrderSend, APriceOnTheGridOfAFractionalTickGoesAsTyped) {
    SetTick(0.2);
    SetDecimals(1);
    panel_.price = "3500.2";
    EXPECT_TRUE(Send(true));
    EXPECT_EQ(Requests(), "rb2510|SHFE|3500.2|1|0|0|1|2;");
    EXPECT_EQ(host_.boxes, std::vector<std::string>{"确认|rb2510 买入 订立 1手 价格: 3500.2，确认吗？  "});
    EXPECT_EQ(host_.focus, "panel;");
}

// The marketPrice flag decides, not the text. The order goes at price 0, which is refused when
// typed, and with price type 1 in place of 2.
TEST_F(OrderSend, AMarketOrderGoesAtZeroAfterItsOwnQuestion) {
    panel_.marketPrice = true;
    panel_.price = "市价";
    EXPECT_TRUE(Send(false));
    EXPECT_EQ(Requests(), "rb2510|SHFE|0|1|1|0|1|1;");
    EXPECT_EQ(host_.boxes, std::vector<std::string>{"确认|rb2510 卖出 订立 1手 价格: 市价（任意价），确认吗？  "});
}

// Zero and text that is no number both become 1. A volume of 40000 reaches the library whole while
// the spin is left alone, seen as the -1 that Host starts with.
TEST_F(OrderSend, TheVolumeIsRaisedToTheSpinsMinimumAndMovesTheSpin) {
    struct Case {
        const char* volume;
        int sent, spin;
    };
    panel_.price = "3500";
    for (const Case& c : {Case{"0", 1, 1}, Case{"x", 1, 1}, Case{"7", 7, 7}, Case{"40000", 40000, -1}}) {
        Lib2().requests.clear();
        host_ = Host{};
        panel_.volume = c.volume;
        EXPECT_TRUE(Send(true));
        EXPECT_EQ(Requests(), "rb2510|SHFE|3500|" + std::to_string(c.sent) + "|0|0|1|2;") << c.volume;
        EXPECT_EQ(host_.spin, c.spin) << c.volume;
    }
}

// The request and the question carry the plain close, '1', while the 3011 record keeps the '3'
// that was pressed. The replacement is noted in a record of its own under code 0.
TEST_F(OrderSend, CloseTodayWhereItDoesNotApplyGoesAsAClose) {
    Lib2().closeToday = false;
    panel_.price = "3500";
    EXPECT_TRUE(Send(false, '3'));
    EXPECT_EQ(Requests(), "rb2510|SHFE|3500|1|1|1|1|2;");
    EXPECT_EQ(host_.boxes, std::vector<std::string>{"确认|rb2510 卖出 转让 1手 价格: 3500，确认吗？  "});
    EXPECT_EQ(Logged(3011), "rb2510|1|3|1|3500.000|1|手动;");
    EXPECT_EQ(Logged(0), "0|市场SHFE无需使用转今，以转让代替;");
}

TEST_F(OrderSend, OneClickOrderingAsksNothingAndShowsTheWarning) {
    // This option skips only the question; the order and its request are the same as for a
    // confirmed one.
    TradingOptions.ExpressOrder = true;
    panel_.price = "3500";
    EXPECT_TRUE(Send(true));
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_TRUE(host_.warning);
    EXPECT_EQ(Requests(), "rb2510|SHFE|3500|1|0|0|1|2;");
}

TEST_F(OrderSend, ADeclinedConfirmationSendsNothing) {
    panel_.price = "3500";
    host_.answers = {IDNO};
    EXPECT_FALSE(Send(true));
    EXPECT_EQ(Requests(), "");
    EXPECT_EQ(host_.focus, "panel;");
    EXPECT_EQ(Logged(0), "0|用户放弃下单;");
}

// The price is fixed before the box opens: the ask moves from 3500 to 3520 meanwhile, and 3500 is
// still sent.
TEST_F(OrderSend, TheOrderSentIsTheOneConfirmedAndASecondPressMeanwhileDoesNothing) {
    Quote().ask[0].price = 3500000;
    Quote().bid[0].price = 3499000;
    panel_.price = "对手价";
    // Starts as true so that the false expected below can only come from the nested call.
    bool second = true;
    host_.whileAsking = [&] {
        // The hook removes itself first; otherwise a nested send that did open a box would call it
        // again without end.
        host_.whileAsking = nullptr;
        Quote().ask[0].price = 3520000;  // a quote handled while the box is open
        second = Send(true);
    };
    EXPECT_TRUE(Send(true));
    EXPECT_FALSE(second);
    EXPECT_EQ(Requests(), "rb2510|SHFE|3500|1|0|0|1|2;");
    EXPECT_EQ(host_.boxes.size(), 1u);
}

// The message buffer also carries data into the library: four zero bytes, the open date at offset
// 4 and the trade id at offset 36. Read as text it is empty because of the leading zeros, so a
// refusal that leaves it alone has nothing to show.
TEST_F(OrderSend, TheOriginBlockNamesThePickedOpenTrade) {
    S().PositionViewByProduct = 0;
    strcpy(area_->Entry().SelectedPositionDetail.openDate, "20260102");
    strcpy(area_->Entry().SelectedPositionDetail.tradeId, "88");
    // A lambda without captures converts to the plain function pointer; the next SetUp puts Insert
    // back.
    TraderApi.OrderInsert = [](const char*, const char*, double, int, char, char, char, char, char*, char* message) {
        int32_t lead = -1;
        memcpy(&lead, message, 4);
        Lib2().requests.push_back(std::to_string(lead) + "|" + (message + 4) + "|" + (message + 36));
        return 5;  // refused without a word: nothing to show
    };
    panel_.price = "3500";
    EXPECT_FALSE(Send(false, '1'));
    EXPECT_EQ(Requests(), "0|20260102|88;");
    EXPECT_EQ(host_.boxes.size(), 1u) << "only the confirmation";
}

TEST_F(OrderSend, RefusalsAreShownCutOrAdvised) {
    struct Case {
        const char* name;
        const char* message;
        char offset;
        // With 0 the trader is asked whether to keep the order, and with 2 the refusal is only
        // shown; the test after this one covers 1, which keeps it unasked.
        int autopending;
        int answer;
        std::string box;  // the box after the confirmation, empty for none
        const char* logged;
    };
    const std::string advice = kCloseVolumeAdvice;
    const std::string keep = "\r\n\r\n是否将该委托保存，待开盘后自动发出？";
    const std::vector<Case> cases = {
        {"the server's part is cut", "报单被拒绝Server message: E1024", '0', 0, IDYES, "错误|报单被拒绝",
         "1|||报单被拒绝;"},
        {"a buffer left as it came shows nothing", "", '0', 0, IDYES, "", "1|||手工下单;"},
        {"a closing order's volume gets the advice", "平仓手数超过可平数量", '1', 0, IDYES,
         "错误|平仓手数超过可平数量" + advice, "1|||平仓手数超过可平数量;"},
        {"an opening order's volume none", "开仓超过可平数量", '0', 0, IDYES, "错误|开仓超过可平数量",
         "1|||开仓超过可平数量;"},
        {"a closed exchange declined", "未处于开盘状态", '0', 0, IDNO, "下单出错|未处于开盘状态" + keep,
         "1|||未处于开盘状态;"},
        {"a closed exchange only shown", "不是交易时间", '0', 2, IDYES, "错误|不是交易时间", "1|||不是交易时间;"},
    };
    for (const Case& c : cases) {
        Lib2() = InsertStandIn{};
        Lib2().result = 3;
        Lib2().message = c.message;
        host_ = Host{};
        // The first answer is for the confirmation, the second for the box that follows the
        // refusal.
        host_.answers = {IDYES, c.answer};
        TradingOptions.Autopending1 = c.autopending;
        panel_.price = "3500";
        EXPECT_FALSE(Send(false, c.offset)) << c.name;
        ASSERT_FALSE(host_.boxes.empty()) << c.name;
        // The confirmation is copied from what was shown, so the comparison tests only what comes
        // after it.
        std::vector<std::string> expected = {host_.boxes[0]};
        if (!c.box.empty()) expected.push_back(c.box);
        EXPECT_EQ(host_.boxes, expected) << c.name;
        EXPECT_EQ(host_.focus, "panel;area;") << c.name;
        EXPECT_EQ(Logged(3012), c.logged) << c.name;
        // The log is emptied between cases, closed while the file is overwritten, so that each
        // case finds only its own 3012 record.
        area_->Log().Close();
        tree_.WriteFile("VexaUser/8001/tradelog/20260105.phl", "");
        ASSERT_EQ(area_->Log().Open("8001", 20260105), 1);
    }
    EXPECT_FALSE(area_->Pending().HasPendingOrders());
}

// The refusal is recognised behind a "CTP:" prefix too. The send returns true although the library
// refused, since the order is now kept. With no answers queued the question gets Yes.
TEST_F(OrderSend, AClosedExchangesRefusalKeepsTheOrderForTheOpen) {
    struct Case {
        int autopending;
        size_t boxes;  // the confirmation, and the question when asked
    };
    for (const Case& c : {Case{0, 2}, Case{1, 1}}) {
        // Both passes expect one stored order with reference 10000001, so what the first pass left
        // is cleared before the second.
        Stores().orders.Clear();
        tree_.WriteFile("VexaUser/8001/Consign.ini", "");
        Lib2().result = 3;
        Lib2().message = "CTP:未处于开盘状态";
        host_ = Host{};
        TradingOptions.Autopending1 = c.autopending;
        TradingOptions.HedgeFlag = '3';
        clock_.SetLocal(2026, 1, 5, 8, 45, 7);
        panel_.price = "3500";
        panel_.volume = "2";
        EXPECT_TRUE(Send(true, '1')) << c.autopending;
        EXPECT_EQ(host_.boxes.size(), c.boxes) << c.autopending;
        ASSERT_EQ(Stores().orders.GetCount(), 1);
        const CVexaOrderField& o = Stores().orders.GetItems()[0];
        EXPECT_STREQ(o.orderRef, "10000001");
        EXPECT_STREQ(o.remark, "开盘后自动申报");
        EXPECT_STREQ(o.code, "rb2510");
        EXPECT_STREQ(o.exchangeId, "SHFE");
        EXPECT_STREQ(o.insertTime, "08:45:07");
        // In turn: status p, submit status 0, buy 0, close 1, the hedge flag 3 from the options
        // and price type 2.
        EXPECT_EQ(
            std::string() + o.orderStatus + o.submitStatus + o.direction + o.offsetFlag + o.hedgeFlag + o.priceType,
            "p00132");
        EXPECT_EQ(o.price, 3500);
        EXPECT_EQ(o.volume, 2);
        // The size is the same after the second pass as after the first, so the file is replaced
        // and not appended to.
        EXPECT_EQ(tree_.ReadFile("VexaUser/8001/Pending.dat").size(), 6u + 288u);
    }
    EXPECT_NE(Logged(3008).find("0|手动|10000001|rb2510|3500.000|0|1|3|2;"), std::string::npos);
}

}  // namespace
