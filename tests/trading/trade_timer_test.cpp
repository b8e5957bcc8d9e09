// The trading timer step and the position poll: the step's order, the poll's rounds of single-position queries
// and the flags the queries and their answers leave.
#include <gtest/gtest.h>

#include "core/login_result.h"
#include "tests/shared/trade_account.h"
#include "tests/trading/event_fixture.h"
#include "trading/condition_orders.h"
#include "trading/order_scripts.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_timer.h"

namespace {

using namespace eventtest;

int QuerySingle(InvestorPosition_Lite* p, char direction, char hedge, int one) {
    return fake::Call(std::string("QuerySinglePosition|") + p->code + "|" + direction + "|" + hedge + "|" +
                      std::to_string(one));
}

InvestorPosition_Lite Line(const char* code, char direction, bool requery, bool changed) {
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    snprintf(p.code, sizeof p.code, "%s", code);
    p.direction = direction;
    p.hedgeFlag = '1';
    p.volume = 1;
    p.requeryFlag = requery;
    p.changedFlag = changed;
    return p;
}

class TradeTimerTest : public EventsTest {
  protected:
    void SetUp() override {
        EventsTest::SetUp();
        TraderApi.QuerySinglePosition = QuerySingle;
    }
    // Flags of each line as "rc" letters ('-' when clear).
    std::string Flags() {
        std::string out;
        for (int i = 0; i < Stores().positions.GetCount(); ++i) {
            const InvestorPosition_Lite& p = Stores().positions.GetItems()[i];
            if (!out.empty()) out += ' ';
            out += p.requeryFlag ? 'r' : '-';
            out += p.changedFlag ? 'c' : '-';
        }
        return out;
    }
};

struct PollCase {
    const char* name;
    std::vector<TradingPage> pages;  // the trading page at each tick
    std::vector<std::string> sent;
    const char* flagsAfter;  // lines a (requery), b (changed), c (neither)
    int counterAfter;
};

TEST_F(TradeTimerTest, PollSendsEveryThirdTickOnATradingPage) {
    using P = TradingPage;
    const std::vector<PollCase> cases = {
        {"two ticks send nothing", {P::Trade, P::Trade}, {}, "r- -c --", 2},
        {"third tick asks flagged lines in store order",
         {P::Trade, P::Trade, P::Trade},
         {"QuerySinglePosition|a2601|2|1|1", "QuerySinglePosition|b2601|3|1|1"},
         "-- -c --",
         0},
        {"login page holds the counter, then it goes on from it",
         {P::Trade, P::Trade, P::PositionsAwaited, P::PositionsAwaited, P::PositionsAwaited, P::PositionsAwaited,
          P::Trade},
         {"QuerySinglePosition|a2601|2|1|1", "QuerySinglePosition|b2601|3|1|1"},
         "-- -c --",
         0},
        {"login page never sends",
         {P::OrdersAwaited, P::OrdersAwaited, P::OrdersAwaited, P::OrdersAwaited, P::OrdersAwaited, P::OrdersAwaited,
          P::OrdersAwaited},
         {},
         "r- -c --",
         0},
        {"an unanswered changed line is asked again; requery only once",
         {P::Trade, P::Trade, P::Trade, P::Trade, P::Trade, P::Trade},
         {"QuerySinglePosition|a2601|2|1|1", "QuerySinglePosition|b2601|3|1|1", "QuerySinglePosition|b2601|3|1|1"},
         "-- -c --",
         0},
        {"the page just after the last login stage counts",
         {P::TodayOrders, P::TodayTrades, P::Trade, P::Trade},
         {"QuerySinglePosition|a2601|2|1|1", "QuerySinglePosition|b2601|3|1|1"},
         "-- -c --",
         1},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lib().journal.clear();
        Stores().positions.Clear();
        area_->Poller() = PositionPoller{};
        Stores().positions.Add(Line("a2601", '2', true, false));
        Stores().positions.Add(Line("b2601", '3', false, true));
        Stores().positions.Add(Line("c2601", '2', false, false));
        for (TradingPage page : c.pages) {
            S().TradingPage = page;
            area_->PollDirtyPositions();
        }
        EXPECT_EQ(Lib().journal, c.sent);
        EXPECT_EQ(Flags(), c.flagsAfter);
        EXPECT_EQ(area_->Poller().Counter(), c.counterAfter);
    }
}

TEST_F(TradeTimerTest, NoFlaggedLineSendsNothing) {
    S().TradingPage = TradingPage::Trade;
    for (int i = 0; i < 3; ++i) Stores().positions.Add(Line("a2601", '2', false, false));
    for (int i = 0; i < 9; ++i) area_->PollDirtyPositions();
    EXPECT_TRUE(Lib().journal.empty());
}

// The script page as the step reaches it, journalled with the library's calls so the order shows: the watchdog's
// line of a finished step, and the page opened for a fired timed order.
struct TimerPage : vxtest::UnseenEventsView {
    void AppendScriptLine(const std::string& line) override {
        if (line.find("下单完毕") != std::string::npos) Lib().journal.push_back("timeouts");
    }
    void SetStatementButtons(const char* confirm, const char*) override {
        if (strcmp(confirm, "中止") == 0) Lib().journal.push_back("timed");
    }
};

TEST_F(TradeTimerTest, StepRunsTimeoutsPollAndTimedOrdersInOrderEveryTick) {
    TimerPage page;
    frame_.events = &page;
    area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
    std::vector<std::string>& order = Lib().journal;
    // A followed step without a wait ends at the watchdog's next look with one line on the script page.
    auto queueStep = [&] {
        OrderScript step;
        memset(&step, 0, sizeof step);
        strcpy(step.orderRef, "1");
        step.waitSeconds = -1;
        step.followed = 1;
        area_->Scripts().Queue().Add(step);
    };
    // A condition order timed at the test clock's minute, tradable and armed, fires at the step.
    const uint8_t rights = FeatureRightBytes[0];
    FeatureRightBytes[0] = 0x04 | 0x08;
    CContractInfo contract;
    memset(&contract, 0, sizeof contract);
    strcpy(contract.code, "a2601");
    strcpy(contract.exchangeId, "DCE");
    contract.priceTick = 1;
    Stores().contracts.Add(contract);
    S().AutoOrdersArmed = true;
    area_->TradingLocked = true;  // the fired order's steps leave the page where it is, so the poll goes on
    auto queueTimed = [&] {
        ConditionOrder timed = tradetest::ConditionLine("a2601", '0', '0', 3, 0);
        CTime32 at;
        at.hour = 10;
        SetConditionTriggerTime(timed, at);
        ASSERT_GE(area_->Scripts().AddConditionOrder(timed), 0);
    };
    TraderApi.QuerySinglePosition = [](InvestorPosition_Lite* p, char, char, int) {
        return fake::Call(std::string("poll|") + p->code);
    };
    Stores().positions.Add(Line("a2601", '2', true, false));
    S().TradingPage = TradingPage::LoginComplete;  // the login page: the callees still run
    queueStep();
    queueTimed();
    area_->TradeTimerStep();
    EXPECT_EQ(order, (std::vector<std::string>{"timeouts", "timed"}));
    S().TradingPage = TradingPage::Trade;
    order.clear();
    for (int i = 0; i < 3; ++i) {
        queueStep();
        queueTimed();
        area_->TradeTimerStep();
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"timeouts", "timed", "timeouts", "timed", "timeouts", "poll|a2601", "timed"}));
    FeatureRightBytes[0] = rights;
    area_.reset();  // before the page it was given goes
}

// The broker settles at 18:00 and ends the day's orders and trades: the lists are asked again at that second, once,
// and a refresh still running is waited out.
TEST_F(TradeTimerTest, AtTheTurnOfTheTradingDayEveryListIsAskedAgainAtOnce) {
    S().TradingPage = TradingPage::Trade;
    clock_.SetLocal(2026, 1, 5, 17, 59, 58);
    area_->TradeTimerStep();
    clock_.Advance(1000);
    area_->TradeTimerStep();
    EXPECT_TRUE(Lib().journal.empty()) << "before 18:00";
    clock_.Advance(1000);
    area_->TradeTimerStep();
    EXPECT_EQ(Lib().journal, std::vector<std::string>{"QueryOrder|0"});
    EXPECT_EQ(S().RefreshChainActive, 1);
    EXPECT_TRUE(boxes_.shown.empty()) << "no interval box for the day's turn";

    // Midnight is no turn of the broker's day; the next 18:00 is, after the running refresh ends.
    S().RefreshChainActive = 0;
    Lib().journal.clear();
    clock_.SetLocal(2026, 1, 6, 0, 0, 1);
    area_->TradeTimerStep();
    EXPECT_TRUE(Lib().journal.empty());
    clock_.SetLocal(2026, 1, 6, 18, 0, 0);
    S().RefreshChainActive = 1;
    area_->TradeTimerStep();
    EXPECT_TRUE(Lib().journal.empty()) << "a refresh still running";
    S().RefreshChainActive = 0;
    clock_.Advance(1000);
    area_->TradeTimerStep();
    EXPECT_EQ(Lib().journal, std::vector<std::string>{"QueryOrder|0"});

    // Logged out, the turn asks nothing.
    S().RefreshChainActive = 0;
    Lib().journal.clear();
    S().TradingPage = TradingPage::Login;
    clock_.SetLocal(2026, 1, 7, 18, 0, 0);
    area_->TradeTimerStep();
    EXPECT_TRUE(Lib().journal.empty());
}

// The single-position answer (event 16) clears changedFlag of its own line only.
TEST_F(TradeTimerTest, AnswerClearsItsOwnLinesChangedFlag) {
    struct Case {
        const char* code;
        char direction, hedge;
        int volume;
        const char* flagsAfter;  // lines a2601 long, a2601 short, b2601 long, all changed
    };
    const std::vector<Case> cases = {
        {"a2601", '3', '1', 4, "-c -- -c"},
        {"a2601", '2', '1', 0, "-- -c -c"},  // closed out: no longer asked, nothing to apply
        {"a2601", '2', '3', 2, "-c -c -c"},  // another hedge flag is another line
        {"a26", '2', '1', 2, "-c -c -c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + c.direction + c.hedge);
        Stores().positions.Clear();
        Stores().positions.Add(Line("a2601", '2', false, true));
        Stores().positions.Add(Line("a2601", '3', false, true));
        Stores().positions.Add(Line("b2601", '2', false, true));
        TradeLibPositionRecord r;
        memset(&r, 0, sizeof r);
        snprintf(r.code, sizeof r.code, "%s", c.code);
        r.direction = c.direction;
        r.hedgeFlag = c.hedge;
        r.volume = c.volume;
        Send(16, Record(r));
        EXPECT_EQ(Flags(), c.flagsAfter);
    }
    Send(16, 0);  // no such position: nothing to read
    ExpectAllHandedBack();
}

}  // namespace
