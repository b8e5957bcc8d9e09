// The order-script engine against a recording broker library: steps priced from the live quote, sent, followed
// through their order pushes and the watchdog, cancelled and entered again, turned into pending orders, and the
// run's end on the script page and in the trade log.
#include "trading/order_scripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "tests/shared/table_fixture.h"
#include "tests/trading/trading_fixture.h"
#include "testing/harness.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"

namespace {

using namespace tradingtest;

// What the broker library was asked, and what it answers next.
struct Broker {
    std::vector<std::string> sent;     // "code dir offset volume price type"
    std::vector<std::string> actions;  // "ref reason"
    std::vector<int> insertResults;    // taken in turn; 0 once used up
    std::string refusal;
    int actionResult = 0;
    int next = 1;
    int systemClass = 1;
    // When set, handed out as the order reference in place of the next number, and next is left as
    // it was.
    std::string longRef;
};
// The broker entry points are plain functions without a context argument, so they reach the
// running test's Broker through this pointer. SetUp points it at the fixture's own and TearDown
// clears it.
Broker* broker = nullptr;

// Records the order before deciding its result, so refused orders count in sent too. A
// sell-to-close of 2 at 3100 becomes "rb2510 11 2 3100.000 2": direction and offset run together,
// then volume, price and price type.
int Insert(const char* code, const char*, double price, int volume, char direction, char offset, char, char type,
           char* orderRef, char* message) {
    char text[128];
    snprintf(text, sizeof text, "%s %c%c %d %.3f %c", code, direction, offset, volume, price, type);
    broker->sent.push_back(text);
    int result = 0;
    // Each call uses up one prepared result, so {7} refuses the first order and accepts the ones
    // after it.
    if (!broker->insertResults.empty()) {
        result = broker->insertResults.front();
        broker->insertResults.erase(broker->insertResults.begin());
    }
    // A refusal hands back the prepared text and leaves both the reference buffer and the counter
    // untouched.
    if (result != 0) {
        strcpy(message, broker->refusal.c_str());
        return result;
    }
    // A prepared reference is written whole, whatever its length, so that a test can go past the
    // 31 characters a step keeps. The counted form stays within 32 bytes, terminator included.
    if (!broker->longRef.empty())
        strcpy(orderRef, broker->longRef.c_str());
    else
        snprintf(orderRef, 32, "%d", broker->next++);
    strcpy(message, "ok");
    return 0;
}

int Action(CVexaOrderField* order, const char* reason) {
    broker->actions.push_back(std::string(order->orderRef) + " " + reason);
    return broker->actionResult;
}

class OrderScripts : public ::testing::Test {
  protected:
    // Builds the run from the outside in: market files before Init reads them, the broker table
    // and the logger before the trade area, and the options last, once their old values are saved.
    // Each ASSERT stops the set-up, because the later lines need what it checks.
    void SetUp() override {
        shfe_.id = 2000;
        shfe_.folder = "shfe";
        shfe_.varieties = {{100, "RB", {{900, 1500}}}};
        market_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{shfe_});
        market_->NameTable("shfe", {{"rb2510", "螺纹2510"}});
        market_->Tree().WriteFile("vexa/cfg/holiday.ini", "");
        ASSERT_TRUE(market_->Init());
        Quote(3100, 3101, 3100);
        // UserPath, TraderApi and TradingOptions are globals shared by all tests in the process.
        // The path and the options are saved here and put back in TearDown.
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        broker = &broker_;
        // Emptied first, so the table holds just the four entries set below and nothing left from
        // another test.
        TraderApi = {};
        TraderApi.OrderInsert = Insert;
        TraderApi.OrderAction = Action;
        TraderApi.GetShortNameOfTradeSystem = [](char*) { return broker->systemClass; };
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        Install(market_->Tree(), VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        frame_.events = &page_;
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        // The account and date given here form the path that Logged() reads back,
        // VexaUser/8001/tradelog/20240312.phl.
        ASSERT_EQ(area_->Log().Open("8001", 20240312), 1);
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, "rb2510");
        strcpy(c.exchangeId, "SHFE");
        // With a tick of 1, an offset counted in ticks and one counted in price points give the
        // same number, which keeps the expected prices below easy to work out.
        c.priceTick = 1;
        // Ties the contract to the first name-table row of market 0, the same index whose quote
        // Quote() writes.
        c.stkptr = STKPTR(&GetMarket(0)->nameTable[0]).ToInt();
        area_->Stores().contracts.Add(c);
        savedOptions_ = TradingOptions;
        TradingOptions.TimeOut = 5;
        TradingOptions.TimeOutS = 5;
        TradingOptions.PriceOffset = 0;
        TradingOptions.ReInputOrder = true;
        TradingOptions.ActionOnLimit = false;
        // Starts away from the script page, so a test can see both the switch to it and the
        // return.
        area_->Events().Session().TradingPage = TradingPage::Positions;
    }
    // The trade area goes first, while the broker table and pointer are still in place for
    // anything its destruction may call.
    void TearDown() override {
        TradingOptions = savedOptions_;
        area_.reset();
        TraderApi = {};
        broker = nullptr;
        strcpy(UserPath, savedUserPath_);
    }
    // Quotes are stored in thousandths, so 3100 becomes 3100000. A bid or ask of 0 stands for an
    // empty side of the book. The default limits, 3300 and 2900, are the prices expected from
    // modes 5 and 6.
    void Quote(double bid, double ask, double last, double upper = 3300, double lower = 2900) {
        QuoteRecord& q = GetMarket(0)->quotes[0];
        q.bid[0].price = int32_t(bid * 1000);
        q.ask[0].price = int32_t(ask * 1000);
        q.last = int32_t(last * 1000);
        q.limitUp = int32_t(upper * 1000);
        q.limitDown = int32_t(lower * 1000);
    }
    // Everything not passed in is zero: price mode 0, no dependence on the step before, no wait or
    // stops of its own. Direction '0' buys and '1' sells; offset '0' opens and '1' closes.
    OrderScript Step(const char* description, char direction, char offset, int volume, uint8_t kind = 0) {
        OrderScript s;
        memset(&s, 0, sizeof s);
        strcpy(s.code, "rb2510");
        strcpy(s.description, description);
        s.direction = direction;
        s.offsetFlag = offset;
        s.hedgeFlag = '1';
        s.volume = volume;
        s.kind = kind;
        return s;
    }
    AutoOrders& Engine() { return area_->Scripts(); }
    void Queue(const OrderScript& s) { Engine().Queue().Add(s); }
    // An order push for a sent reference: stored as the dispatcher stores it, then handed to the engine.
    void Push(const char* ref, char status, int traded, const char* sysId = "SYS1", int volume = 0) {
        // The row is looked up by reference. The first push for a reference adds it and a later
        // one updates it in place, so volume counts just on the first.
        EArray<CVexaOrderField>& orders = area_->Stores().orders;
        int at = -1;
        for (int i = 0; i < orders.GetCount(); ++i)
            if (strcmp(orders.GetItems()[i].orderRef, ref) == 0) at = i;
        if (at < 0) {
            CVexaOrderField o;
            memset(&o, 0, sizeof o);
            strcpy(o.code, "rb2510");
            strcpy(o.orderRef, ref);
            o.volume = volume;
            at = orders.Add(o);
        }
        // Taken after the possible Add, as adding may move the array's storage and leave an
        // earlier reference dangling.
        CVexaOrderField& o = orders.GetItems()[at];
        o.orderStatus = status;
        o.tradedVolume = traded;
        snprintf(o.orderSysId, sizeof o.orderSysId, "%s", sysId);
        Engine().TrackScriptOrderState(&o);
    }
    // The page's lines without their time prefix, each closed by '/'.
    std::string Page() const {
        std::string text;
        // The prefix "<2024-03-12 09:30:00.000> " is 26 characters long. Shorter lines are kept as
        // they are, so an empty line shows up as a bare '/'.
        for (const std::string& l : lines_) text += (l.size() > 26 ? l.substr(26) : l) + "/";
        return text;
    }
    std::string Sent() const {
        std::string text;
        for (const std::string& s : broker_.sent) text += s + ";";
        return text;
    }
    std::string Logged(int code) {
        // Closed before reading so that the file holds everything written. Call it when the run is
        // over, since the log is not opened again.
        area_->Log().Close();
        return LoggedTexts(market_->Tree().ReadFile("VexaUser/8001/tradelog/20240312.phl"), code);
    }
    // One watchdog look a second later.
    void Second() {
        // Time moves by the test's hand, one look for each second, which lets the tests name the
        // exact second at which a wait ends.
        clock_.Advance(1000);
        Engine().CheckScriptTimeouts();
    }

    vxtest::MarketSetup shfe_;
    std::unique_ptr<vxtest::MarketTree> market_;
    // Its date matches the log opened in SetUp, and its time is the one expected in page lines and
    // in a pending order's insert time.
    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 0};
    Broker broker_;
    vxtest::ScriptPageView page_;
    vxtest::TradeFrameStandIn frame_;
    std::unique_ptr<TradeArea> area_;
    TradingSettings savedOptions_;
    // Aliases of the page's own vectors, so clearing lines_ clears the page itself. They must stay
    // declared after page_.
    std::vector<std::string>&lines_ = page_.lines, &captions_ = page_.captions;
    char savedUserPath_[260];
};

TEST_F(OrderScripts, AReversesOpeningStepWaitsForTheCloseToBeAllTraded) {
    Queue(Step("平仓", '1', '1', 2));
    OrderScript open = Step("反手开仓", '1', '0', 2);
    open.dependsOnPrevious = 1;
    Queue(open);
    Engine().StartOrderScript();
    // The sell is priced at the bid, 3100, with an offset of 0. The second step is held back by
    // dependsOnPrevious.
    EXPECT_EQ(Sent(), "rb2510 11 2 3100.000 2;");
    EXPECT_EQ(area_->Events().Session().TradingPage, TradingPage::ScriptLog);
    EXPECT_EQ(captions_, std::vector<std::string>{"中止"});
    Push("1", '1', 1);
    EXPECT_EQ(broker_.sent.size(), 1u) << "half traded: the opening step still waits";
    // Status '0' with 2 of 2 traded finishes the close, and the same push sends the opening step.
    Push("1", '0', 2);
    EXPECT_EQ(Sent(), "rb2510 11 2 3100.000 2;rb2510 10 2 3100.000 2;");
    Push("2", '0', 2);
    EXPECT_EQ(Engine().Queue().GetCount(), 0);
    EXPECT_EQ(area_->Events().Session().TradingPage, TradingPage::Positions)
        << "a run without failures returns to the page";
    // Cuts the text down to its last record, the run's end. Its third field is the number of
    // failed tasks, 0 here.
    EXPECT_EQ(Logged(3015).substr(Logged(3015).rfind("0||")), "0||0|所有任务均已结束;");
}

TEST_F(OrderScripts, AFailedCloseDropsItsOpeningStepUncounted) {
    broker_.insertResults = {7};
    // The page and the log are expected to show just the part before "Server message:".
    broker_.refusal = "资金不足Server message: internal";
    Queue(Step("平仓", '1', '1', 2));
    OrderScript open = Step("反手开仓", '1', '0', 2);
    open.dependsOnPrevious = 1;
    Queue(open);
    Engine().StartOrderScript();
    EXPECT_EQ(broker_.sent.size(), 1u);
    // The order of the lines matters: the refusal is reported first, then the dropped opening
    // step, then the total. That total is 1 although two steps did not complete, as the dropped
    // one is not counted.
    EXPECT_EQ(Page(),
              "/平仓。/自动下单: rb2510 卖出 转让 2手 价格: 3100.000。/错误: 任务无法完成。资金不足/"
              "由于前一任务未能完成，[反手开仓]已被撤销。//所有任务均已结束，其中 1 个任务失败。/");
    EXPECT_EQ(captions_.back(), "确定");
    EXPECT_EQ(area_->Events().Session().TradingPage, TradingPage::ScriptLog) << "the page stays until the button";
    const std::string log = Logged(3015);
    EXPECT_NE(log.find("0|0|2||资金不足;"), std::string::npos) << log;
    EXPECT_NE(log.find("0|0|2|因前置任务未完成而撤销;"), std::string::npos) << log;
    EXPECT_NE(log.find("0||1|所有任务均已结束，其中1个任务失败;"), std::string::npos) << log;
}

TEST_F(OrderScripts, WithoutAWaitBothStepsGoInOnePass) {
    // Without a wait a step is done once the broker accepts its order, so the opening step follows
    // with no push at all. The page says accordingly that a fill is not guaranteed.
    TradingOptions.TimeOut = 0;
    Queue(Step("平仓", '1', '1', 2));
    OrderScript open = Step("反手开仓", '1', '0', 2);
    open.dependsOnPrevious = 1;
    Queue(open);
    Engine().StartOrderScript();
    EXPECT_EQ(Sent(), "rb2510 11 2 3100.000 2;rb2510 10 2 3100.000 2;");
    EXPECT_NE(Page().find("完成: 下单完毕（不保证成交），委托号-1。"), std::string::npos);
    EXPECT_NE(Page().find("完成: 下单完毕（不保证成交），委托号-2。"), std::string::npos);
    EXPECT_EQ(Engine().Queue().GetCount(), 0);
}

// Buys 4 at the ask of 3101 and gets 2. When the cancel is confirmed, the remaining 4 - 2 = 2 go
// in again at the new ask, 3106, or the step ends there if re-entry is off.
TEST_F(OrderScripts, AHalfFilledOrderIsCancelledOnceAndTheRestEnteredAgain) {
    struct Case {
        bool reenter;
        const char* sent;
        const char* lastLine;
    };
    for (const Case& c : std::vector<Case>{{true, "rb2510 01 4 3101.000 2;rb2510 01 2 3106.000 2;", ""},
                                           {false, "rb2510 01 4 3101.000 2;", "委托 1 撤单成功，任务完成。"}}) {
        // The fresh Broker counts from 1 again. The stored orders must go too, or Push("1") would
        // find the row of the case before.
        broker_ = {};
        lines_.clear();
        area_->Stores().orders.Clear();
        TradingOptions.ReInputOrder = c.reenter;
        Quote(3100, 3101, 3100);
        Queue(Step("平空", '0', '1', 4));
        Engine().StartOrderScript();
        Push("1", '1', 2);
        // Four looks make 4 seconds, inside the 5-second wait; the next one reaches it and sends
        // the cancel.
        for (int i = 0; i < 4; ++i) Second();
        EXPECT_TRUE(broker_.actions.empty()) << "within the wait";
        Second();
        EXPECT_EQ(broker_.actions, std::vector<std::string>{"1 自动撤单"});
        Second();
        EXPECT_EQ(broker_.actions.size(), 1u) << "no second cancel while one is outstanding";
        // The market moves before the cancel is confirmed, which shows that re-entry takes the
        // live quote and not the first price.
        Quote(3105, 3106, 3105);
        Push("1", '5', 2);
        EXPECT_EQ(Sent(), c.sent) << c.reenter;
        if (c.lastLine[0]) {
            EXPECT_NE(Page().find(c.lastLine), std::string::npos) << Page();
        }
        // In the re-entry case the second order is still waiting, and would otherwise run on into
        // the next case.
        Engine().Clear();
    }
    const std::string log = Logged(3013);
    EXPECT_EQ(log, "1|自动;1|自动;");
}

TEST_F(OrderScripts, AnOrderWithoutExchangeNumberIsNeverCancelledAndFailsAtTwentySeconds) {
    Queue(Step("平空", '0', '1', 1));
    Engine().StartOrderScript();
    // The exchange number is empty, and a cancel needs it.
    Push("1", '3', 0, "");
    int warnings = 0;
    for (int s = 1; s <= 19; ++s) {
        Second();
        // The lines are cleared after each look, so a hit belongs to that second alone. Seconds 5
        // to 19 give 15 warnings, and the 20th fails the step.
        if (s >= 5) warnings += Page().find("异常: 5 秒内未全部成交，但委托号为空，无法撤单。") != std::string::npos;
        lines_.clear();
    }
    EXPECT_EQ(warnings, 15) << "each second from the wait on";
    EXPECT_EQ(Engine().Queue().GetCount(), 1);
    Second();
    EXPECT_TRUE(broker_.actions.empty());
    EXPECT_NE(Page().find("错误: 由于委托号为空，20 秒内未能撤单。[平空]无法完成。"), std::string::npos) << Page();
    EXPECT_EQ(Engine().Queue().GetCount(), 0);
}

TEST_F(OrderScripts, AStopStepRefusedWhileTheExchangeIsShutBecomesPending) {
    struct Case {
        uint8_t kind;
        int systemClass;
        bool pending;
    };
    // Numbered from the account's counter, which goes on from one order to the next.
    uint32_t number = 10000001;
    // The refusal is the same in all four cases. Kinds 1 and 2 become pending under system classes
    // 1 and 0; a step of kind 0, or system class 2, makes it an ordinary failure.
    for (const Case& c : std::vector<Case>{{1, 1, true}, {2, 0, true}, {0, 1, false}, {1, 2, false}}) {
        broker_ = {};
        broker_.systemClass = c.systemClass;
        broker_.insertResults = {3};
        broker_.refusal = "CTP:未处于开盘状态";
        captions_.clear();
        area_->Stores().orders.Clear();
        Queue(Step("止损", '1', '1', 2, c.kind));
        Engine().StartOrderScript();
        EXPECT_EQ(area_->Stores().orders.GetCount(), c.pending ? 1 : 0) << int(c.kind) << c.systemClass;
        EXPECT_EQ(captions_.back(), c.pending ? "确认" : "确定") << "a pending order is no failure: the page is left";
        if (c.pending) {
            const CVexaOrderField& o = area_->Stores().orders.GetItems()[0];
            EXPECT_EQ(o.orderStatus, 'p');
            // The reference is the account's own number, not one from the broker, whose counter
            // did not move on a refusal.
            EXPECT_EQ(o.orderRef, std::to_string(number++));
            EXPECT_STREQ(o.remark, "开盘后自动申报");
            EXPECT_STREQ(o.insertTime, "09:30:00");
        }
    }
    // Two records for four cases: the plain failures leave nothing under this code.
    EXPECT_EQ(Logged(3008), "0|自动|10000001|rb2510|3100.000|1|1|1|2;0|自动|10000002|rb2510|3100.000|1|1|1|2;");
}

// Mode 0 crosses the spread by the PriceOffset of 2: a buy pays 3101 + 2 = 3103, a sell asks 3100
// - 2 = 3098. Mode 1 does so by the step's own value, mode 3 stands back from its own side (buy
// 3100 - 1 = 3099), mode 4 counts from the last price, and mode 2 takes the value as the price. A
// mode 2 value of 0 goes out as type 1. With ActionOnLimit, an empty opposite side is replaced by
// the step's own side.
TEST_F(OrderScripts, PricesByModeAndTheLimitRule) {
    struct Case {
        uint8_t mode;
        char direction;
        double value;
        bool onLimit;
        double bid, ask;
        const char* sent;
    };
    TradingOptions.PriceOffset = 2;
    const std::vector<Case> cases = {
        {0, '0', 0, false, 3100, 3101, "3103.000 2"},    {0, '1', 0, false, 3100, 3101, "3098.000 2"},
        {1, '0', 1, false, 3100, 3101, "3102.000 2"},    {1, '1', 1, false, 3100, 3101, "3099.000 2"},
        {2, '0', 3050, false, 3100, 3101, "3050.000 2"}, {3, '0', 1, false, 3100, 3101, "3099.000 2"},
        {3, '1', 1, false, 3100, 3101, "3102.000 2"},    {4, '0', 2, false, 3100, 3101, "3102.000 2"},
        {5, '1', 0, false, 3100, 3101, "3300.000 2"},    {6, '0', 0, false, 3100, 3101, "2900.000 2"},
        {1, '1', 1, true, 0, 3101, "3101.000 2"},        {1, '0', 1, true, 3100, 0, "3100.000 2"},
        {2, '0', 0, false, 3100, 3101, "0.000 1"},
    };
    for (const Case& c : cases) {
        broker_ = {};
        TradingOptions.ActionOnLimit = c.onLimit;
        Quote(c.bid, c.ask, 3100);
        OrderScript s = Step("下单", c.direction, '0', 1);
        s.priceMode = c.mode;
        s.priceValue = c.value;
        s.waitSeconds = -1;
        Queue(s);
        Engine().StartOrderScript();
        ASSERT_EQ(broker_.sent.size(), 1u) << int(c.mode) << c.direction;
        const std::string& sent = broker_.sent[0];
        // Compares just the tail, price and type: the last 10 characters of "rb2510 00 1 3103.000
        // 2" are "3103.000 2".
        EXPECT_EQ(sent.substr(sent.size() - strlen(c.sent)), c.sent) << int(c.mode) << c.direction;
        Engine().Clear();
    }
}

// ActionOnLimit is off from SetUp, so an empty side fails the step instead of being replaced. Mode
// 3 buys at the bid, which is why its buy complains of missing bids.
TEST_F(OrderScripts, AMissingPriceFailsTheStep) {
    struct Case {
        uint8_t mode;
        char direction;
        double bid, ask, last;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{0, '1', 0, 3101, 3100, "错误: 没有买盘，任务无法完成。"},
                                           {1, '0', 3100, 0, 3100, "错误: 没有卖盘，任务无法完成。"},
                                           {3, '0', 0, 3101, 3100, "错误: 没有买盘，任务无法完成。"},
                                           {4, '0', 3100, 3101, 0, "错误: 最新价为 0，任务无法完成。"}}) {
        // Two cases expect the same text, so a line left from an earlier one could hide a failure.
        lines_.clear();
        Quote(c.bid, c.ask, c.last);
        OrderScript s = Step("下单", c.direction, '0', 1);
        s.priceMode = c.mode;
        Queue(s);
        Engine().StartOrderScript();
        EXPECT_NE(Page().find(c.line), std::string::npos) << Page();
        EXPECT_TRUE(broker_.sent.empty());
    }
}

TEST_F(OrderScripts, ACancelErrorOfAFilledOrderIsSwallowedAndOthersFailTheStep) {
    Queue(Step("平空", '0', '1', 1));
    Engine().StartOrderScript();
    // The record is a 32-byte reference padded with zeros, followed directly by the message. The
    // zeros inside the string are kept, so the pointer passed on reaches both parts.
    std::string record(32, '\0');
    record[0] = '1';
    // True means the error belonged to a step. An already filled order needs no cancel, so the
    // step stays queued for its fill push.
    EXPECT_TRUE(Engine().HandleScriptCancelError((record + "CTP:不允许撤销全部成交状态的委托单").c_str()));
    EXPECT_EQ(Engine().Queue().GetCount(), 1);
    std::string other(32, '\0');
    other[0] = '9';
    EXPECT_FALSE(Engine().HandleScriptCancelError((other + "x").c_str())) << "not a step's order";
    EXPECT_TRUE(Engine().HandleScriptCancelError((record + "撤单被拒").c_str()));
    EXPECT_EQ(Engine().Queue().GetCount(), 0);
    EXPECT_NE(Page().find("错误: 撤单出错，撤单被拒，[平空]无法完成。"), std::string::npos) << Page();
}

TEST_F(OrderScripts, LinesBeginWithTheLocalTimeAndALongReferenceIsKeptWhole) {
    // 31 characters and the terminator fill a 32-byte field exactly.
    broker_.longRef = std::string(31, '7');
    Queue(Step("平空", '0', '1', 1));
    Engine().StartOrderScript();
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_[1].substr(0, 26), "<2024-03-12 09:30:00.000> ");
    ASSERT_EQ(Engine().Queue().GetCount(), 1);
    EXPECT_EQ(std::string(Engine().Queue().GetItems()[0].orderRef), broker_.longRef);
    Push(broker_.longRef.c_str(), '0', 1);
    EXPECT_EQ(Engine().Queue().GetCount(), 0) << "the push finds the step by its whole reference";
}

TEST_F(OrderScripts, AnOpeningStepKeepsItsStopsForTheFill) {
    OrderScript s = Step("条件单", '0', '0', 1, 2);
    s.stopPrice = 3000;
    s.trailStop = 5;
    s.profitPrice = 3300;
    Queue(s);
    Engine().StartOrderScript();
    // The stops are filed under the order's reference, 1, as stop, trail and profit. They are
    // there as soon as the order is accepted, before any push.
    EXPECT_NE(market_->Tree().ReadFile("VexaUser/8001/scriptorder.ini").find("1=3000.000,5.000,3300.000"),
              std::string::npos);
}

TEST_F(OrderScripts, AReferenceLongerThanTheStepsFieldIsCutAndSparesTheStep) {
    // A library that writes more than the 31 characters a step keeps must not reach the step's own settings.
    broker_.longRef = std::string(40, '8');
    OrderScript s = Step("平空", '0', '1', 3, 1);
    s.priceMode = 1;
    s.dependsOnPrevious = 0;
    s.reenter = 1;
    Queue(s);
    Engine().StartOrderScript();
    ASSERT_EQ(Engine().Queue().GetCount(), 1);
    // The step keeps the first 31 of the 40 characters, and every setting given above must read
    // back unchanged.
    const OrderScript& sent = Engine().Queue().GetItems()[0];
    EXPECT_EQ(std::string(sent.orderRef), std::string(31, '8'));
    EXPECT_EQ(sent.priceMode, 1);
    EXPECT_EQ(sent.kind, 1);
    EXPECT_EQ(sent.reenter, 1);
    EXPECT_EQ(sent.volume, 3);
    EXPECT_EQ(sent.dependsOnPrevious, 0);
}

}  // namespace
