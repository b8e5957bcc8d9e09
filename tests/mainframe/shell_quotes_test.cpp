// Quote events of the main frame: the fixed fan-out order whatever order the areas fill it in, what a record and
// base fields reach, the view broadcast, midnight and new trading days, the forced restart and opening a record.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "tests/shared/table_fixture.h"
#include "analytics/data_center.h"
#include "core/guarded_heap.h"
#include "core/time_recorder.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "net/real_records.h"
#include "tests/mainframe/shell_fixture.h"
#include "views/contract_step_list.h"
#include "views/view_attr.h"

namespace {

using shelltest::Cell;
using shelltest::Command;

// Positions: 0 stocks (1000, with 000001, the first status-bar row by default), 1 futures, 2 forex, 3 spot.
constexpr int kStocks = 0, kFutures = 1, kForex = 2, kSpot = 3;

std::vector<vxtest::MarketSetup> Markets() {
    std::vector<vxtest::SessionSetup> day = {{900, 1130}, {1300, 1500}};
    vxtest::MarketSetup stocks, futures, forex, spot;
    stocks.id = 1000;
    stocks.kind = kMarketStocks;
    stocks.folder = "sse";
    stocks.varieties = {{1, "ZS", day}, {2, "GP", day}};
    futures.id = 2000;
    futures.kind = kMarketFutures;
    futures.folder = "shfe";
    forex.id = 3000;
    forex.kind = kMarketForex;
    forex.folder = "fx";
    spot.id = 4000;
    spot.kind = kMarketSpot;
    spot.folder = "spot";
    return {stocks, futures, forex, spot};
}

std::vector<std::string>* agentSequence = nullptr;

LRESULT CALLBACK AgentWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DATA_AGENT && agentSequence) agentSequence->push_back("agents");
    return DefWindowProcA(hwnd, msg, w, l);
}

class ShellQuotes : public testing::Test {
  protected:
    ShellQuotes() : tree_(Markets()) {
        tree_.NameTable("sse", {{"000001", "上证指数", 0}, {"600000", "浦发银行", 1}});
        tree_.NameTable("shfe", {{"CU1506", "铜1506", 0}});
        tree_.NameTable("fx", {{"USDCNY", "美元", 0}});
        tree_.NameTable("spot", {{"AU9999", "黄金", 0}});
    }
    void SetUp() override {
        nettest::Recorded().clear();
        ASSERT_TRUE(tree_.Init());
        SetInfoClient(new vxtest::ScriptedClient(&infoLog_));
        GetDataCenter()->Reload(nullptr);
    }
    ~ShellQuotes() override {
        agentSequence = nullptr;
        DataAgentTable().Clear();
        DataCenter::FreeInstance();
        TimeRecorder::Instance().Stop();
        TimeRecorder::Instance().Clear();
        DestroyInfoClient();
    }
    // A quote event as the real-time client sends it: through the ring.
    void SendQuote(const STKPTR& s, uint32_t flags, WORD detail = kQuoteEventRecord) {
        QuoteEventSlot& slot = QuoteEventRing.slots[0];
        slot.stock = s;
        slot.flags = flags;
        shell_.OnQuoteEvent(MAKEWPARAM(detail, 1), reinterpret_cast<LPARAM>(&slot));
    }
    static STKPTR Ref(int market, int index) { return STKPTR(uint8_t(market), 0, uint16_t(index)); }

    vxtest::ScriptedClient::Log infoLog_;
    vxtest::MarketTree tree_;
    shelltest::FakeFrame frame_;
    ShellState shell_{frame_};
};

}  // namespace

TEST_F(ShellQuotes, AQuoteReachesTheAreasInTheFixedOrderWhateverOrderTheyWereAddedIn) {
    std::vector<std::string> seq;
    // The later areas add their stages in reverse order.
    ASSERT_TRUE(shell_.QuoteFanOut.Add(QuoteStage::Alarms, [&](const QuoteUpdate&) { seq.push_back("alarms"); }));
    ASSERT_TRUE(
        shell_.QuoteFanOut.Add(QuoteStage::OrderPanel, [&](const QuoteUpdate&) { seq.push_back("order panel"); }));
    ASSERT_TRUE(shell_.QuoteFanOut.Add(QuoteStage::StopMonitor, [&](const QuoteUpdate& q) {
        seq.push_back("stop monitor");
        // The monitor gets the instrument's quote and name entry from the market table.
        EXPECT_EQ(q.item, &GetMarket(kStocks)->nameTable[q.instrument.index]);
        EXPECT_EQ(q.quote, &GetMarket(kStocks)->quotes[q.instrument.index]);
    }));
    EXPECT_FALSE(shell_.QuoteFanOut.Add(QuoteStage::DataAgents, [](const QuoteUpdate&) {}));

    frame_.sequence = &seq;
    frame_.page.sequence = &seq;
    frame_.page.cells = {Cell{}};
    frame_.stripVisible = true;
    agentSequence = &seq;
    HWND view = nettest::MakeTestWindow("VxShellAgentView", AgentWindowProc);
    const int agent = DataAgentRequest({Ref(kStocks, 0), kAgentTrend, 0, intptr_t(view), 0});
    ASSERT_GE(agent, 0);

    SendQuote(Ref(kStocks, 0), kChangedLast);
    EXPECT_EQ(
        seq, (std::vector<std::string>{"views", "stop monitor", "order panel", "alarms", "agents", "status", "strip"}));

    // Base fields carry no traded price: everything but the stop monitor.
    seq.clear();
    SendQuote(Ref(kStocks, 0), 0, kQuoteEventBaseFields);
    EXPECT_EQ(seq, (std::vector<std::string>{"views", "order panel", "alarms", "agents", "status", "strip"}));

    // An instrument outside the status-bar rows leaves the status bar alone; a hidden strip is not told.
    seq.clear();
    frame_.stripVisible = false;
    SendQuote(Ref(kStocks, 1), kChangedLast);
    EXPECT_EQ(seq, (std::vector<std::string>{"views", "stop monitor", "order panel", "alarms"}));
    DataAgentRelease(agent, intptr_t(view), 0);
    DestroyWindow(view);
}

TEST_F(ShellQuotes, OnlyRecordsAndBaseFieldsAreStampedAndFannedOut) {
    TimeRecorder::Instance().Start();
    int reached = 0;
    shell_.QuoteFanOut.Add(QuoteStage::Alarms, [&](const QuoteUpdate&) { ++reached; });
    struct Case {
        WORD detail;
        size_t stamps;
        int reached;
    };
    for (Case c : {Case{4, 0, 0}, Case{7, 0, 0}, Case{kQuoteEventRecord, 7, 1}, Case{kQuoteEventBaseFields, 7, 1}}) {
        TimeRecorder::Instance().Clear();
        reached = 0;
        SendQuote(Ref(kFutures, 0), kChangedLast, c.detail);
        const auto& stamps = TimeRecorder::Instance().Stamps();
        const size_t n = stamps.count(0) ? stamps.at(0).size() : 0;
        ASSERT_EQ(n, c.stamps) << c.detail;
        EXPECT_EQ(reached, c.reached) << c.detail;
        if (n == 0) continue;
        int stage = 0;
        for (const auto& node : stamps.at(0)) EXPECT_EQ(node.stage, ++stage);
    }
}

TEST_F(ShellQuotes, ViewCommandsReachTheCellsThatHoldAViewAndTheStripFollowsItsBlock) {
    frame_.page.cells = {Cell{}, Cell{false, ViewKind::Trend}, Cell{true, ViewKind::Blank},
                         Cell{true, ViewKind::KLine}};
    shell_.NotifyViews(ViewCommand::BlocksChanged, Ref(kFutures, 0), 7, 0);
    const uint32_t s = Ref(kFutures, 0).ToInt();
    EXPECT_EQ(frame_.page.commands, (std::vector<Command>{{0, 10, s, 7, 0}, {3, 10, s, 7, 0}}));
    EXPECT_TRUE(frame_.calls.empty());

    // The strip's own block changed: it is laid out again and resubscribed.
    frame_.stripVisible = true;
    frame_.stripBlock = 7;
    shell_.NotifyViews(ViewCommand::BlocksChanged, Ref(kFutures, 0), 7, 0);
    EXPECT_EQ(frame_.calls, (std::vector<std::string>{"strip resize keep", "strip invalidate"}));
    EXPECT_EQ(frame_.subscriptions, std::vector<bool>{true});

    // Without a page nothing is told.
    frame_.page.commands.clear();
    frame_.hasPage = false;
    shell_.NotifyViews(ViewCommand::QuoteChanged, Ref(kFutures, 0), 0, 0);
    EXPECT_TRUE(frame_.page.commands.empty());
}

// A pushed quote reaches every view as view command 0 with its change mask in b, where the boards and the charts
// read it.
TEST_F(ShellQuotes, AQuoteTellsTheViewsItsChangeMask) {
    frame_.page.cells = {Cell{}, Cell{}};
    const uint32_t mask = kChangedLast | 0x800;
    SendQuote(Ref(kFutures, 0), mask);
    const uint32_t s = Ref(kFutures, 0).ToInt();
    EXPECT_EQ(frame_.page.commands, (std::vector<Command>{{0, 0, s, 0, int32_t(mask)}, {1, 0, s, 0, int32_t(mask)}}));
}

TEST_F(ShellQuotes, MidnightChinaTimeResetsTheAlarmsDailyStateOnce) {
    const int& resets = frame_.alarmDayResets;
    struct Case {
        int32_t minutes;  // UTC minutes of the day
        int resets;
    };
    // The first event never counts, even at midnight; 15:59 to 16:00 UTC is 23:59 to 00:00 in China.
    const std::vector<Case> cases = {{960, 0}, {958, 0}, {959, 0}, {960, 1}, {961, 1}, {959, 1}, {1020, 1}};
    for (const Case& c : cases) {
        shell_.OnQuoteEvent(MAKEWPARAM(kQuoteEventServerClock, 0), c.minutes);
        EXPECT_EQ(shell_.ServerClockMinutes, c.minutes);
        EXPECT_EQ(resets, c.resets) << c.minutes;
    }
    EXPECT_EQ(frame_.clockInvalidated, int(cases.size()));
    // The day change also resubscribes incrementally.
    EXPECT_EQ(frame_.subscriptions, std::vector<bool>{true});
}

TEST_F(ShellQuotes, ANewTradingDayResubscribesAtOnceAndRefetchesTheCodeTablesOfStockFuturesAndSpotMarkets) {
    frame_.page.cells = {Cell{}, Cell{true, ViewKind::Trend, Ref(kForex, 0)},
                         Cell{true, ViewKind::KLine, Ref(kFutures, 0)}};
    struct Case {
        int market;
        uint8_t state;
        int pending;
        bool reset;  // the market's day was reset
        int codeTable;
        std::vector<bool> subscriptions;
    };
    const std::vector<Case> cases = {
        {kFutures, 1, 0, false, 0, {}},          // no new day, nothing pending: nothing
        {kFutures, 2, 0, true, 1, {false}},      // new day: the code table later, the base fields at once
        {kStocks, 0, 1, true, 1, {false}},       // a pending new day under any state
        {kSpot, 2, 0, true, 1, {false}},         //
        {kForex, 2, 0, true, 0, {false}},        // other kinds keep their code table
        {kMarketSlots - 1, 2, 0, false, 0, {}},  // a market the table does not hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        frame_.subscriptions.clear();
        frame_.page.calls.clear();
        frame_.statusInvalidated = 0;
        for (int m = 0; m < MarketCount; ++m) GetMarket(m)->codeTableRefresh = 0;
        TMarketData* market = c.market < MarketCount ? GetMarket(c.market) : nullptr;
        if (market) {
            market->newDayFlag = c.pending;
            market->quotes[0].last = 1234;
        }
        shell_.OnQuoteEvent(MAKEWPARAM(kQuoteEventMarketState, 0), LPARAM(c.state | (c.market << 8)));
        EXPECT_EQ(frame_.subscriptions, c.subscriptions);
        EXPECT_EQ(frame_.statusInvalidated, c.reset ? 1 : 0);
        if (!market) {
            for (int m = 0; m < MarketCount; ++m) EXPECT_EQ(GetMarket(m)->codeTableRefresh, 0);
            continue;
        }
        EXPECT_EQ(market->newDayFlag, c.reset ? 0 : c.pending);
        EXPECT_EQ(market->codeTableRefresh, c.codeTable);
        EXPECT_EQ(market->quotes[0].last == 1234, !c.reset);
        // Boards refresh; only the charts of the reset market reload.
        std::vector<std::string> calls;
        if (c.reset) calls.push_back("refresh 0");
        if (c.reset && c.market == kForex) calls.push_back("reload 1");
        if (c.reset && c.market == kFutures) calls.push_back("reload 2");
        EXPECT_EQ(frame_.page.calls, calls);
    }
}

TEST_F(ShellQuotes, AForcedRestartTellsTheUserAndClosesWithoutTheExitQuestion) {
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    shell_.OnQuoteEvent(MAKEWPARAM(kQuoteEventForcedRestart, 2), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    const auto asked = boxes.Asked()[0];
    EXPECT_EQ(asked.textGbk, "因系统重要数据升级，客户端必须立刻重启，点击确定完成重启。");
    EXPECT_EQ(asked.captionGbk, "提示");
    EXPECT_EQ(asked.type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(asked.type & MB_TOPMOST, 0u);
    EXPECT_TRUE(shell_.RestartRequested);
    EXPECT_TRUE(shell_.SkipCloseConfirm);
    EXPECT_EQ(frame_.closed, 1);

    // Other commands of the kind, and kind 0 detail 1, do nothing.
    shell_.OnQuoteEvent(MAKEWPARAM(12231, 2), 0);
    shell_.OnQuoteEvent(MAKEWPARAM(1, 0), 0);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(frame_.closed, 1);
}

namespace {

// Every sender hands the frame a record of its own from the guarded heap, which the frame frees.
LPARAM HandedRecord(uint32_t stepList = 0) {
    auto* record = new (GuardedAlloc(sizeof(VIEW_ATTR_15))) VIEW_ATTR_15();
    record->SetStepList(stepList, 0);
    return reinterpret_cast<LPARAM>(record);
}

}  // namespace

TEST_F(ShellQuotes, APageRecordGoesToTheLinkedCellsOrANewViewInTheActiveCell) {
    struct Case {
        int taken;
        ViewKind kind;
        bool ticks, tickFirst;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {1, ViewKind::Trend, false, true, {"broadcast"}},
        {0, ViewKind::Trend, false, true, {"broadcast", "create", "toggle 0"}},
        {0, ViewKind::Trend, true, true, {"broadcast", "create"}},
        {0, ViewKind::Trend, true, false, {"broadcast", "create", "toggle 0"}},
        {0, ViewKind::KLine, false, true, {"broadcast", "create"}},
    };
    frame_.page.zoomed = true;
    frame_.page.createdCell = 0;
    for (const Case& c : cases) {
        frame_.page.calls.clear();
        frame_.page.broadcastResult = c.taken;
        frame_.page.recordKind = c.kind;
        frame_.page.cells = {Cell{true, c.kind, Ref(kFutures, 0), 0, c.ticks}};
        frame_.tickFirst = c.tickFirst;
        shell_.OnQuoteEvent(0, HandedRecord());
        EXPECT_EQ(frame_.page.calls, c.calls);
        EXPECT_TRUE(frame_.page.broadcastZoom);
    }
    // No record, or no page: nothing.
    frame_.page.calls.clear();
    shell_.OnQuoteEvent(0, 0);
    frame_.hasPage = false;
    shell_.OnQuoteEvent(0, HandedRecord());
    EXPECT_TRUE(frame_.page.calls.empty());
}

TEST_F(ShellQuotes, AStepListNoViewTookGoesWithItsRecord) {
    const STKPTR contract = Ref(kFutures, 0);
    frame_.page.broadcastResult = 1;
    for (const bool hasPage : {true, false}) {
        frame_.hasPage = hasPage;
        const uint32_t list = NewContractStepList(&contract, 1);
        ASSERT_NE(list, 0u);
        shell_.OnQuoteEvent(0, HandedRecord(list));
        EXPECT_EQ(FindContractStepList(list), nullptr) << hasPage;
    }
    // A list a view holds stays.
    frame_.hasPage = true;
    const uint32_t held = NewContractStepList(&contract, 1);
    AddStepListRef(held);
    shell_.OnQuoteEvent(0, HandedRecord(held));
    EXPECT_NE(FindContractStepList(held), nullptr);
    ReleaseStepList(held);
    EXPECT_EQ(FindContractStepList(held), nullptr);
}
