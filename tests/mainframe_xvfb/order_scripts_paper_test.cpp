// Automatic order steps against the paper broker after the trader's typed login: a part-filled step cancelled once
// and its rest entered again (or the step ended), a reverse whose opening waits for its close, cancels the broker
// refuses, an order the exchange gives no number, and steps refused while the exchange is shut. The paper broker's
// test controls make the part fills, refusals and withheld numbers; the frame's one-second timer runs the watchdog
// while the test moves the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "trading/pending_orders.h"

using namespace vxtest;

namespace {

// The lines of the paper library's journal that begin with the call's name.
std::vector<std::string> Calls(const char* name) {
    std::vector<std::string> lines;
    const std::string journal = SimJournal(), prefix = std::string(name) + "|";
    for (size_t at = 0; at < journal.size();) {
        size_t end = journal.find('\n', at);
        if (end == std::string::npos) end = journal.size();
        const std::string line = journal.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0 && line != prefix + "refused") lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class ScriptsAtThePaperBroker : public TradeLoginFlowOnScreen {
  protected:
    void SetUp() override {
        TradeLoginFlowOnScreen::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
        TMFrame& f = *frame_;
        const EArray<CContractInfo>& contracts = f.Trade->Stores().contracts;
        for (int i = 0; i < contracts.GetCount(); ++i)
            if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) stkptr_ = contracts.GetItems()[i].stkptr;
        ASSERT_NE(stkptr_, 0u);
        cu_ = market_.FindInstrument(2100, "cu2601");
        ASSERT_NE(cu_, nullptr);
        // The page's lines as the engine writes them, kept past the page's clearing at each run.
        scriptPage_ = std::make_unique<AddedLines>(f.XPRichEdit1, [this](const std::string& line) {
            lines_.push_back(line.size() > 26 ? line.substr(26) : line);
        });
        TradingOptions.TimeOut = 5;
        TradingOptions.PriceOffset = 0;
        TradingOptions.ReInputOrder = true;
        TradingOptions.ActionOnLimit = false;
    }
    void TearDown() override {
        SimControl("numbers on");
        scriptPage_.reset();  // before the frame and its page go
        TradeLoginFlowOnScreen::TearDown();
    }
    AutoOrders& Engine() { return frame_->Trade->Scripts(); }
    TradeSession& Session() { return frame_->Trade->Events().Session(); }
    // The paper board's book of cu2601 at a second of the day.
    marketgen::Book BookAt(int second) {
        return board_.At(2100, int(cu_ - market_.FindMarket(2100)->instruments.data()), second);
    }
    // The frame's quote of cu2601 as the real-time feed would leave it: the board's best prices at the second, or
    // a bid of the test's own.
    void Quote(int second, int bid = 0) {
        const marketgen::Book book = BookAt(second);
        const STKPTR p(stkptr_);
        const NAMEITEM* item = GetNameItem(p);
        ASSERT_NE(item, nullptr);
        TMarketData* m = GetMarket(p.market);
        ASSERT_TRUE(m && m->quotes && p.index < m->instrumentCount);
        const int32_t scale = int32_t(item->divisor ? item->divisor : 1000);
        QuoteRecord& q = m->quotes[p.index];
        q.bid[0].price = (bid ? bid : book.bids[0].price) * scale;
        q.ask[0].price = book.asks[0].price * scale;
        q.last = book.bids[0].price * scale;
        q.limitUp = book.upper * scale;
        q.limitDown = book.lower * scale;
    }
    // A bid no ask of the board reaches within the next minute: an order there keeps working.
    int FarBid(int second) {
        int lowest = BookAt(second).asks[0].price;
        for (int s = second; s < second + 60; ++s) lowest = std::min(lowest, BookAt(s).asks[0].price);
        const int bid = lowest - 20 * 10;
        EXPECT_GT(bid, BookAt(second).lower);
        return bid;
    }
    static OrderScript Step(const char* description, char direction, char offset, int volume, uint8_t mode = 0) {
        OrderScript s;
        memset(&s, 0, sizeof s);
        strcpy(s.code, "cu2601");
        snprintf(s.description, sizeof s.description, "%s", description);
        s.direction = direction;
        s.offsetFlag = offset;
        s.hedgeFlag = '1';
        s.volume = volume;
        s.priceMode = mode;
        return s;
    }
    bool Shown(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }
    std::string Page() const {
        std::string text;
        for (const std::string& l : lines_) text += l + "\n";
        return text;
    }
    // The frame's stored order of a reference.
    const CVexaOrderField* Order(const std::string& ref) {
        const EArray<CVexaOrderField>& orders = frame_->Trade->Stores().orders;
        for (int i = 0; i < orders.GetCount(); ++i)
            if (ref == orders.GetItems()[i].orderRef) return &orders.GetItems()[i];
        return nullptr;
    }
    // The reference of the step at the head of the queue once its order has come back.
    std::string FollowedHead() {
        std::string ref;
        EXPECT_TRUE(PumpUntil([&] {
            if (Engine().Queue().GetCount() == 0 || !Engine().Queue().GetItems()[0].followed) return false;
            ref = Engine().Queue().GetItems()[0].orderRef;
            return true;
        })) << Page();
        return ref;
    }
    // The run ended without a failure: the order page is back.
    void WaitForTheOrderPage() {
        ASSERT_TRUE(PumpUntil([&] { return !Engine().Running() && Session().TradingPage == TradingPage::Trade; }))
            << Page();
    }
    // The run ended with a failure: the page stays with 确定 until the trader clicks it.
    void ConfirmTheFailure() {
        ASSERT_TRUE(PumpUntil([&] { return !Engine().Running(); })) << Page();
        EXPECT_EQ(Caption(frame_->XPButton19), "确定");
        EXPECT_EQ(Session().TradingPage, TradingPage::ScriptLog);
        ClickOn(frame_->XPButton19, [&] { return Session().TradingPage == TradingPage::Trade; });
    }

    TestClock clock_{2026, 1, 5, 10, 0, 0};
    const marketgen::SyntheticMarket market_{20260105, 20260105};
    marketgen::QuoteBook board_{market_};
    const marketgen::InstrumentDef* cu_ = nullptr;
    uint32_t stkptr_ = 0;
    std::vector<std::string> lines_;
    std::unique_ptr<AddedLines> scriptPage_;
};

constexpr int kTen = 10 * 3600;

}  // namespace

TEST_F(ScriptsAtThePaperBroker, APartFilledStepIsCancelledOnceThenItsRestEnteredAgainOrTheStepEnded) {
    struct Case {
        bool reenter;
        int inserts;  // this run's
    };
    int second = kTen;
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.reenter ? "entered again" : "ended");
        TradingOptions.ReInputOrder = c.reenter;
        lines_.clear();
        const size_t inserts = Calls("OrderInsert").size(), cancels = Calls("OrderAction").size();
        // Two lots bought at the ask; the broker fills one and leaves the other working.
        ASSERT_NO_FATAL_FAILURE(Quote(second));
        ASSERT_EQ(SimControl("partial 1"), 0);
        Engine().Queue().Add(Step("买开", '0', '0', 2));
        Engine().StartOrderScript();
        const std::string ref = FollowedHead();
        ASSERT_TRUE(PumpUntil([&] { return Order(ref) && Order(ref)->tradedVolume == 1; })) << Page();
        EXPECT_EQ(Session().TradingPage, TradingPage::ScriptLog);
        EXPECT_EQ(Caption(frame_->XPButton19), "中止");

        // The wait over: one cancel, however many seconds pass while it is outstanding; the rest at the new ask.
        second += 5;
        ASSERT_NO_FATAL_FAILURE(Quote(second));
        clock_.Advance(5000);
        ASSERT_NO_FATAL_FAILURE(WaitForTheOrderPage());
        const std::vector<std::string> sent = Calls("OrderInsert"), cancelled = Calls("OrderAction");
        ASSERT_EQ(sent.size(), inserts + size_t(c.inserts)) << Page();
        ASSERT_EQ(cancelled.size(), cancels + 1) << Page();
        EXPECT_EQ(cancelled.back(), "OrderAction|" + ref + "|自动撤单");
        EXPECT_TRUE(Shown("5 秒内未全部成交，撤单。")) << Page();
        if (c.reenter) {
            EXPECT_EQ(sent[inserts + 1],
                      "OrderInsert|cu2601|SHFE|" + std::to_string(BookAt(second).asks[0].price) + "|1|0|0|1|2");
            EXPECT_TRUE(Shown("委托 " + ref + " 撤单成功。")) << Page();
            // The paper broker numbers its orders on.
            EXPECT_TRUE(Shown("委托 " + std::to_string(std::stoi(ref) + 1) + " 已全部成交。")) << Page();
        } else {
            EXPECT_TRUE(Shown("委托 " + ref + " 撤单成功，任务完成。")) << Page();
        }
        EXPECT_EQ(Order(ref)->orderStatus, '5');
        second += 60;
        clock_.Advance(55000);
    }
}

TEST_F(ScriptsAtThePaperBroker, AReversesOpeningWaitsUntilItsCloseIsAllTraded) {
    ASSERT_NO_FATAL_FAILURE(Quote(kTen));
    // One lot held from today.
    char ref[32] = {}, message[1024] = {};
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", BookAt(kTen).asks[0].price, 1, '0', '0', '1', '2', ref, message),
              0)
        << message;
    ASSERT_TRUE(PumpUntil([&] { return Order(ref) && Order(ref)->orderStatus == '0'; }));
    const size_t before = Calls("OrderInsert").size(), cancels = Calls("OrderAction").size();

    // The close finds no buyer at first; the opening sell depends on it.
    ASSERT_EQ(SimControl("partial 0"), 0);
    Engine().Queue().Add(Step("平多", '1', '3', 1));
    OrderScript open = Step("反手开空", '1', '0', 1);
    open.dependsOnPrevious = 1;
    Engine().Queue().Add(open);
    Engine().StartOrderScript();
    const std::string close = FollowedHead();
    PumpFor(300);
    EXPECT_EQ(Calls("OrderInsert").size(), before + 1) << "the opening waits for the close";

    // Cancelled after its wait with nothing traded, the close goes again and fills; then the opening is sent.
    ASSERT_NO_FATAL_FAILURE(Quote(kTen + 5));
    clock_.Advance(5000);
    ASSERT_NO_FATAL_FAILURE(WaitForTheOrderPage());
    const std::vector<std::string> sent = Calls("OrderInsert");
    ASSERT_EQ(sent.size(), before + 3) << Page();
    const std::string bid = std::to_string(BookAt(kTen + 5).bids[0].price);
    EXPECT_EQ(sent[before], "OrderInsert|cu2601|SHFE|" + std::to_string(BookAt(kTen).bids[0].price) + "|1|1|3|1|2");
    EXPECT_EQ(sent[before + 1], "OrderInsert|cu2601|SHFE|" + bid + "|1|1|3|1|2");
    EXPECT_EQ(sent[before + 2], "OrderInsert|cu2601|SHFE|" + bid + "|1|1|0|1|2");
    const std::vector<std::string> cancelled = Calls("OrderAction");
    ASSERT_EQ(cancelled.size(), cancels + 1);
    EXPECT_EQ(cancelled.back(), "OrderAction|" + close + "|自动撤单");
    // The position turned: one lot short.
    const EArray<InvestorPosition_Lite>& positions = frame_->Trade->Stores().positions;
    ASSERT_TRUE(PumpUntil([&] {
        int longs = 0, shorts = 0;
        for (int i = 0; i < positions.GetCount(); ++i) {
            const InvestorPosition_Lite& p = positions.GetItems()[i];
            if (strcmp(p.code, "cu2601") != 0) continue;
            (p.direction == '2' ? longs : shorts) += p.volume;
        }
        return longs == 0 && shorts == 1;
    }));
}

TEST_F(ScriptsAtThePaperBroker, ACancelTheBrokerRefusesFailsTheStepUnlessTheOrderFilledMeanwhile) {
    struct Case {
        const char* control;
        const char* line;  // the page's error line; none: the fill ends the step
    };
    const Case cases[] = {
        {"refusecancel 撤单被拒：委托不存在", "错误: 撤单出错，撤单被拒：委托不存在，[挂单]无法完成。"},
        {"refuse OrderAction", "错误: 撤单出错 (99)，[挂单]无法完成。"},
        {"latecancel", nullptr},
    };
    int second = kTen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        lines_.clear();
        ASSERT_NO_FATAL_FAILURE(Quote(second, FarBid(second)));
        Engine().Queue().Add(Step("挂单", '0', '0', 1, 3));
        Engine().StartOrderScript();
        const std::string ref = FollowedHead();
        ASSERT_EQ(SimControl(c.control), 0);
        second += 5;
        clock_.Advance(5000);
        if (c.line) {
            ASSERT_NO_FATAL_FAILURE(ConfirmTheFailure());
            EXPECT_TRUE(Shown(c.line)) << Page();
            EXPECT_TRUE(Shown("所有任务均已结束，其中 1 个任务失败。")) << Page();
            EXPECT_EQ(Order(ref)->orderStatus, '3') << "still working at the broker";
        } else {
            // The refusal is swallowed; the fill that beat the cancel ends the step.
            ASSERT_NO_FATAL_FAILURE(WaitForTheOrderPage());
            EXPECT_TRUE(Shown("委托 " + ref + " 已全部成交。")) << Page();
            EXPECT_EQ(Page().find("错误"), std::string::npos) << Page();
        }
        second += 60;
        clock_.Advance(55000);
    }
}

TEST_F(ScriptsAtThePaperBroker, AnOrderTheExchangeGivesNoNumberIsNeverCancelledAndFailsAtTwentySeconds) {
    const size_t cancels = Calls("OrderAction").size();
    ASSERT_EQ(SimControl("numbers off"), 0);
    ASSERT_NO_FATAL_FAILURE(Quote(kTen, FarBid(kTen)));
    Engine().Queue().Add(Step("挂单", '0', '0', 1, 3));
    Engine().StartOrderScript();
    const std::string ref = FollowedHead();
    ASSERT_NE(Order(ref), nullptr);
    EXPECT_STREQ(Order(ref)->orderSysId, "");

    clock_.Advance(5000);
    ASSERT_TRUE(PumpUntil([&] { return Shown("异常: 5 秒内未全部成交，但委托号为空，无法撤单。"); })) << Page();
    EXPECT_TRUE(Engine().Running());
    clock_.Advance(15000);
    ASSERT_NO_FATAL_FAILURE(ConfirmTheFailure());
    EXPECT_TRUE(Shown("错误: 由于委托号为空，20 秒内未能撤单。[挂单]无法完成。")) << Page();
    EXPECT_EQ(Calls("OrderAction").size(), cancels);
}

TEST_F(ScriptsAtThePaperBroker, AtTheMiddayBreakAStopStepBecomesPendingAndAQuickCloseFails) {
    clock_.SetLocal(2026, 1, 5, 12, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Quote(12 * 3600));
    struct Case {
        uint8_t kind;
        bool pending;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(int(c.kind));
        lines_.clear();
        OrderScript s = Step(c.kind ? "止损" : "快捷平仓", '1', '0', 1, 1);
        s.kind = c.kind;
        Engine().Queue().Add(s);
        Engine().StartOrderScript();
        if (c.pending) {
            // No failure: the run ends and the order page is back, the order kept for the opening.
            ASSERT_NO_FATAL_FAILURE(WaitForTheOrderPage());
            const EArray<CVexaOrderField>& orders = frame_->Trade->Stores().orders;
            const CVexaOrderField* kept = nullptr;
            for (int i = 0; i < orders.GetCount(); ++i)
                if (orders.GetItems()[i].orderStatus == 'p') kept = &orders.GetItems()[i];
            ASSERT_NE(kept, nullptr);
            EXPECT_STREQ(kept->remark, "开盘后自动申报");
            EXPECT_TRUE(Shown(std::string("下单出错，已添加为开盘触发单 ") + kept->orderRef + "。未处于开盘状态"))
                << Page();
            EXPECT_TRUE(frame_->Trade->Pending().HasPendingOrders());
        } else {
            ASSERT_NO_FATAL_FAILURE(ConfirmTheFailure());
            EXPECT_TRUE(Shown("错误: 任务无法完成。未处于开盘状态")) << Page();
        }
    }
}
