// The trading lists without the form: order rows and the filter, cancel, modify and the double click against a
// stand-in library, the trade list's sums, frozen volumes, the position rows, the single-position answers and the
// list area's rules.
#include "trading/trade_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/login_result.h"
#include "tests/trading/event_fixture.h"
#include "trading/stop_orders.h"
#include "trading/trade_events.h"
#include "trading/trade_layout.h"
#include "trading/trading_settings.h"
#include "win32/layer.h"
#include "tests/shared/trade_account.h"

namespace {

using namespace eventtest;

// A function-local static, because OrderAction is handed over as a plain function pointer and has
// no object to write into. It outlives a test, so SetUp has to clear it.
std::vector<std::string>& Actions() {
    static std::vector<std::string> actions;
    return actions;
}
// The answer OrderAction gives. Anything but 0 counts as a refusal, as 42 does in the cancel-all
// test; SetUp puts it back to 0.
int& ActionResult() {
    static int result = 0;
    return result;
}
// Logs the call as "reference|reason" before answering, so a refused cancel shows in Actions()
// just like an accepted one.
int OrderAction(CVexaOrderField* o, const char* reason) {
    Actions().push_back(std::string(o->orderRef) + "|" + reason);
    return ActionResult();
}
// Answers 1 for "SHFE" alone. The fixture's two contracts sit on either side of this rule: cu2405
// on SHFE, a2405 on DCE.
int CloseTodayOnShfe(const char* exchange) {
    return strcmp(exchange, "SHFE") == 0;
}

// Writes what the lists ask of the order panel as text, in call order, so that a test compares a
// whole sequence at once.
struct View : vxtest::UnseenListsView {
    std::vector<std::string> calls;
    void FillPanelFromOrder(const CVexaOrderField& o, int volume) override {
        calls.push_back("fill " + std::string(o.orderRef) + " " + std::to_string(volume));
    }
    void PrepareCloseFromOrder(const CVexaOrderField& o, bool closeToday) override {
        calls.push_back("close " + std::string(o.orderRef) + (closeToday ? " today" : ""));
    }
};

// Builds an order on zeroed memory, so any field not set here reads as 0 or an empty string. A
// status of '4' sets the submit status to '4' as well.
CVexaOrderField Order(const char* ref, const char* code, char direction, char offset, char status, int volume,
                      int traded = 0, double price = 3500) {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    snprintf(o.orderRef, sizeof o.orderRef, "%s", ref);
    snprintf(o.code, sizeof o.code, "%s", code);
    // The last character of the reference stands in for the seconds: "10000001" gives "09:30:1".
    // An empty reference takes "0", since stepping back from its end would point before the
    // string.
    snprintf(o.insertTime, sizeof o.insertTime, "09:30:%s", ref[0] ? ref + strlen(ref) - 1 : "0");
    o.direction = direction;
    o.offsetFlag = offset;
    o.hedgeFlag = '1';
    o.orderStatus = status;
    o.submitStatus = status == '4' ? '4' : '0';
    o.priceType = '2';
    o.price = price;
    o.volume = volume;
    o.tradedVolume = traded;
    return o;
}

// Takes the kind before the volume, while PositionLine wants the volume first. In the rows kind 1
// shows as 昨仓 and kind 2 as 今仓; kind 0 is used for positions that are not split.
InvestorPosition_Lite Line(const char* code, char direction, uint8_t kind, int volume) {
    return tradetest::PositionLine(code, direction, volume, kind);
}

Trade_Lite Fill(const char* ref, const char* code, char direction, char offset, double price, int volume,
                const char* time) {
    Trade_Lite t;
    memset(&t, 0, sizeof t);
    snprintf(t.orderRef, sizeof t.orderRef, "%s", ref);
    snprintf(t.code, sizeof t.code, "%s", code);
    snprintf(t.tradeTime, sizeof t.tradeTime, "%s", time);
    t.direction = direction;
    t.offsetFlag = offset;
    t.hedgeFlag = '1';
    t.price = price;
    t.volume = volume;
    return t;
}

// Runs the real lists on the event fixture's stores, with only the view and two library calls
// replaced. The frame gets its view in the constructor, before any SetUp runs.
class TradeListsTest : public EventsTest {
  protected:
    TradeListsTest() { frame_.lists = &view_; }
    // The hooks and options are process-wide, so each test starts by setting them anew. The base
    // goes first so that nothing it sets up can replace these values.
    void SetUp() override {
        EventsTest::SetUp();
        TraderApi.OrderAction = OrderAction;
        TraderApi.ProcessCloseToday = CloseTodayOnShfe;
        Actions().clear();
        ActionResult() = 0;
        TradingOptions = {};
        AddContract("cu2405", "SHFE", 5);
        AddContract("a2405", "DCE", 10);
    }
    void TearDown() override {
        TradingOptions = {};
        // The stop column test switches a right on in these bytes. Left set, it would carry over
        // into later tests that expect the right to be missing.
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
        EventsTest::TearDown();
    }
    TradeLists& Lists() { return area_->TradingLists(); }
    // Only the fields these tests depend on are filled. The multiple goes into the averages of
    // position answers, and DefVol 3 is the volume ModifyOrder proposes when nothing of an order
    // is open.
    void AddContract(const char* code, const char* exchange, int multiple) {
        CContractInfo k;
        memset(&k, 0, sizeof k);
        snprintf(k.code, sizeof k.code, "%s", code);
        // Copies no terminating zero; the memset above supplies it, so the exchange name must stay
        // shorter than the field.
        memcpy(k.exchangeId, exchange, strlen(exchange));
        k.contractMultiple = multiple;
        k.DefVol = 3;
        k.stkptr = kInvalidStkPtr;
        Stores().contracts.Add(k);
    }
    int AddOrder(const CVexaOrderField& o) { return Stores().orders.Add(o); }
    // Lists the references in store order, so a test sees both which orders are left and where
    // they stand.
    std::vector<std::string> Refs() const {
        std::vector<std::string> refs;
        for (int i = 0; i < area_->Stores().orders.GetCount(); ++i)
            refs.push_back(area_->Stores().orders.GetItems()[i].orderRef);
        return refs;
    }
    // One frozen volume per position line, in store order; the expected lists below are written in
    // that order too.
    std::vector<int> Frozen() const {
        std::vector<int> frozen;
        for (int i = 0; i < area_->Stores().positions.GetCount(); ++i)
            frozen.push_back(area_->Stores().positions.GetItems()[i].frozenVolume);
        return frozen;
    }
    View view_;
};

// Orders ------------------------------------------------------------------------------------------------------------

TEST_F(TradeListsTest, OrderRowsShowTheNewestOnTopWithTheirWords) {
    // The three orders cover a price of 0, which is shown as 市价, a price whose trailing zeros are
    // dropped, and a pending order of status 'p', which shows "-" in place of its reference.
    AddOrder(Order("1", "cu2405", '0', '0', '3', 2, 0, 0));
    AddOrder(Order("2", "cu2405", '1', '1', '3', 2, 0, 3560.000));
    CVexaOrderField pending = Order("10000001", "a2405", '0', '0', 'p', 1);
    AddOrder(pending);
    Lists().RebuildOrders();
    const auto& rows = Lists().OrderRows();
    ASSERT_EQ(rows.size(), 3u);
    // A row's data is the index in the order store, not the row number: the top row belongs to the
    // third order, index 2.
    EXPECT_EQ(rows[0].data, 2);
    EXPECT_EQ(rows[0].columns[12], "-");
    // The full-width space belongs to the expected text. It stands before 卖 and after 买, which
    // sets the two words apart in the column.
    EXPECT_EQ(rows[1].columns[2], "　卖");
    EXPECT_EQ(rows[1].columns[4], "3560");
    EXPECT_EQ(rows[1].columns[12], "2");
    EXPECT_EQ(rows[2].columns[2], "买　");
    EXPECT_EQ(rows[2].columns[4], "市价");
    EXPECT_EQ(rows[2].columns[5], "2");
}

TEST_F(TradeListsTest, CancellableFilterHidesFinishedAndRejectedOrdersAndIsKeptPerPage) {
    // Of the four only the last, status '3', can still be cancelled. The first is fully traded,
    // and statuses '5' and '4' are hidden as well.
    AddOrder(Order("1", "cu2405", '0', '0', '0', 1, 1));
    AddOrder(Order("2", "cu2405", '0', '0', '5', 1));
    AddOrder(Order("3", "cu2405", '0', '0', '4', 1));
    AddOrder(Order("4", "cu2405", '0', '0', '3', 1));
    // OrderTag keeps one decimal digit per page, 1 meaning the filter is on: the units for
    // TodayOrders, the tens for Trade. Starting at 10, switching it on for TodayOrders gives 11,
    // and switching it off for Trade then leaves 1.
    Lists().OrderTag = 10;
    Lists().CancellableOnly = true;
    Lists().OnOrderRadioClick(TradingPage::TodayOrders);
    ASSERT_EQ(Lists().OrderRows().size(), 1u);
    EXPECT_EQ(Lists().OrderRows()[0].columns[12], "4");
    EXPECT_EQ(Lists().OrderTag, 11);
    Lists().CancellableOnly = false;
    Lists().OnOrderRadioClick(TradingPage::Trade);
    EXPECT_EQ(Lists().OrderTag, 1);
    EXPECT_EQ(Lists().OrderRows().size(), 4u);
    // The trades page has no digit in the tag, so a click there must leave it at 1.
    Lists().OnOrderRadioClick(TradingPage::TodayTrades);
    EXPECT_EQ(Lists().OrderTag, 1);
}

TEST_F(TradeListsTest, UnderTheCancellableFilterAnOrderLeavesTheListWhenItCanNoLongerBeCancelled) {
    AddOrder(Order("1", "cu2405", '0', '0', '3', 1));
    AddOrder(Order("2", "cu2405", '0', '0', '3', 1));
    Lists().CancellableOnly = true;
    Lists().RebuildOrders();
    ASSERT_EQ(Lists().OrderRows().size(), 2u);
    // A reference into the store, not a copy, so the changes are in place before OrderChanged(0)
    // looks the order up by its store index.
    CVexaOrderField& traded = Stores().orders.GetItems()[0];
    traded.orderStatus = '0';
    traded.tradedVolume = 1;
    Lists().OrderChanged(0);
    ASSERT_EQ(Lists().OrderRows().size(), 1u) << "the traded order left the 可撤 list";
    // The remaining row is now row 0 but still carries store index 1. Code that takes a row number
    // for a store index would reach the traded order here.
    EXPECT_EQ(Lists().OrderRows()[0].data, 1);
    Lists().CancellableOnly = false;
    Lists().RebuildOrders();
    Stores().orders.GetItems()[1].orderStatus = '5';
    Lists().OrderChanged(1);
    EXPECT_EQ(Lists().OrderRows().size(), 2u) << "under 全部 a finished order stays";
}

TEST_F(TradeListsTest, CancellingThreeWhereTheSecondIsTradedCancelsTheOthersAndSaysSo) {
    // Order 2 is fully traded; order 3 has 1 of its 2 lots traded and can still be cancelled. The
    // order in the middle must be passed over without ending the loop, and one box at the end
    // reports it.
    AddOrder(Order("1", "cu2405", '0', '0', '3', 1));
    AddOrder(Order("2", "cu2405", '0', '0', '0', 1, 1));
    AddOrder(Order("3", "cu2405", '0', '0', '1', 2, 1));
    Lists().CancelOrders({0, 1, 2}, TradingPage::TodayOrders);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"1|手工撤单", "3|手工撤单"}));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "失败");
    EXPECT_EQ(boxes_.shown[0].second, "部分委托撤单失败，委托号为空或处于不可撤状态。  ");
}

TEST_F(TradeListsTest, ASelectedPendingOrderLeavesStoreAndFileWithoutTheBroker) {
    // A pending order is taken out of the store by the program itself, so no OrderAction call may
    // appear. Index 1 is its place in the store.
    AddOrder(Order("5", "cu2405", '0', '0', '3', 1));
    AddOrder(Order("10000001", "cu2405", '0', '0', 'p', 1));
    Lists().RebuildOrders();
    Lists().CancelOrders({1}, TradingPage::TodayOrders);
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(Refs(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Lists().OrderRows().size(), 1u);
    // The whole file must equal "VXPO03", so no order record is left in it. Order 5 is still in
    // the store, yet it does not appear here because it is not pending.
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/Pending.dat"), "VXPO03") << "the file follows the store";
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(TradeListsTest, NothingSelectedAsksForASelection) {
    // An empty selection ends in a request to select something, a different text from the one for
    // orders that cannot be cancelled.
    Lists().CancelOrders({}, TradingPage::Trade);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].second, "请先选择需要撤单的委托。  ");
}

TEST_F(TradeListsTest, CancelAllStopsAtTheFirstRefusalAndStillPurgesMarkedPendingOrders) {
    // The pending order stands first, and order 7 meets the refusal set below. Order 8 must then
    // never be sent, while 10000001 still has to leave the store although the loop ended early.
    AddOrder(Order("10000001", "cu2405", '0', '0', 'p', 1));
    AddOrder(Order("7", "cu2405", '0', '0', '3', 1));
    AddOrder(Order("8", "cu2405", '0', '0', '3', 1));
    ActionResult() = 42;
    Lists().CancelAll(TradingPage::Trade);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"7|手工撤单"}));
    EXPECT_EQ(Refs(), (std::vector<std::string>{"7", "8"}));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].second, "撤单出错 (42) ");
}

TEST_F(TradeListsTest, ModifyProposesTheOpenVolumeOnPanelBAndTheWholeOnPanelA) {
    // Mode 1 proposes the open volume, 5 - 2 = 3, and mode 0 the whole 5. With all 5 traded
    // nothing is open and mode 1 falls back to the contract's DefVol, also 3. The old order is
    // cancelled only while part of it is open, hence 1 or 0 actions.
    struct Case {
        char status;
        int traded, mode;
        const char* fill;
        size_t actions;
    };
    for (const Case& c : std::vector<Case>{{'1', 2, 1, "fill 9 3", 1},
                                           {'1', 2, 0, "fill 9 5", 1},
                                           {'0', 5, 1, "fill 9 3", 0},  // nothing open: the default volume
                                           {'0', 5, 0, "fill 9 5", 0}}) {
        // The cases share one fixture, so the store, the cancel log and the view's calls are
        // emptied each time. ModifyOrder(0, ...) depends on the new order being at index 0.
        Stores().orders.SetCount(0);
        Actions().clear();
        view_.calls.clear();
        AddOrder(Order("9", "a2405", '0', '0', c.status, 5, c.traded));
        Lists().ModifyOrder(0, c.mode);
        EXPECT_EQ(view_.calls, (std::vector<std::string>{c.fill})) << c.status << c.mode;
        EXPECT_EQ(Actions().size(), c.actions) << c.status << c.mode;
    }
}

TEST_F(TradeListsTest, DoubleClickOnAFilledOpeningOrderPreparesItsClose) {
    // Status '0' with offset '0' is a fully traded opening order, so there is something to close.
    // The contract is on SHFE, where today's part is closed separately, and the view is therefore
    // told "today".
    AddOrder(Order("4", "cu2405", '0', '0', '0', 2, 2));
    Lists().OrderDoubleClick(0);
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"close 4 today"}));
    // With the option off the same double click is treated as a cancel. The order is already
    // traded, so it ends in the message and nothing is sent.
    TradingOptions.ClickOrderToClose = false;
    Lists().OrderDoubleClick(0);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].second, "撤单失败，委托处于不可撤状态。  ");
    EXPECT_TRUE(Actions().empty());
}

// The question lets pushes run; the cancel still goes to the order that was clicked.
TEST_F(TradeListsTest, DoubleClickCancelAfterTheQuestionFollowsItsOrderThroughAResort) {
    // With direct cancelling off, a double click asks first, and that question is the moment in
    // which the store can change.
    TradingOptions.DirectCancelOrder = false;
    AddOrder(Order("20", "cu2405", '0', '0', '3', 1));
    AddOrder(Order("30", "cu2405", '0', '0', '3', 1));
    std::vector<std::string> asked;
    // The responder runs while OrderDoubleClick waits for its answer. The store goes from 20, 30
    // to 10, 20, 30, so index 1 no longer means order 30. A cancel that trusted the index would
    // hit the wrong order; it has to find its order again by reference.
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest& r) {
        asked.push_back(r.textGbk);
        // A push lands and the store is sorted by reference again: the clicked row's index now holds "20".
        Stores().orders.Add(Order("10", "cu2405", '0', '0', '3', 1));
        CVexaOrderField* items = Stores().orders.GetItems();
        std::sort(items, items + Stores().orders.GetCount(), [](const CVexaOrderField& a, const CVexaOrderField& b) {
            return atoi(a.orderRef) < atoi(b.orderRef);
        });
        return IDYES;
    });
    Lists().OrderDoubleClick(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"撤销选中的委托吗？  "}));
    EXPECT_EQ(Actions(), (std::vector<std::string>{"30|手工撤单"}));
    // Answering no must send nothing, so the count stays at the one cancel made before.
    VxSetMessageBoxResponder([](const VxMessageBoxRequest&) { return IDNO; });
    Lists().OrderDoubleClick(1);
    EXPECT_EQ(Actions().size(), 1u);
}

// Trades ------------------------------------------------------------------------------------------------------------

TEST_F(TradeListsTest, TradesSummedPerOrderAveragePriceAndKeepTheLaterTime) {
    // The average is weighted by volume: (2 * 3500 + 3 * 3510) / 5 = 17530 / 5 = 3506. A plain
    // mean would give 3505, so the unequal volumes matter.
    Stores().trades.Add(Fill("11", "cu2405", '0', '0', 3500, 2, "09:01:00"));
    Stores().trades.Add(Fill("11", "cu2405", '0', '0', 3510, 3, "09:02:00"));
    // Mode 1 sums by order reference, mode 2 by contract, and mode 0 shows every trade on its own
    // row.
    S().TradeListMode = 1;
    Lists().RebuildTrades();
    const auto& rows = Lists().TradeRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].columns[4], "3506");
    EXPECT_EQ(rows[0].columns[5], "5");
    EXPECT_EQ(rows[0].columns[0], "09:02:00");
}

TEST_F(TradeListsTest, TradesSummedPerContractKeepOffsetsApart) {
    // Trades 1 and 3 both open on the same side and join although their order references differ.
    // Trade 2 closes, so it keeps its own row: two rows in mode 2, three in mode 0.
    Stores().trades.Add(Fill("1", "cu2405", '0', '0', 3500, 1, "09:01:00"));
    Stores().trades.Add(Fill("2", "cu2405", '0', '1', 3500, 1, "09:02:00"));
    Stores().trades.Add(Fill("3", "cu2405", '0', '0', 3520, 1, "09:03:00"));
    S().TradeListMode = 2;
    Lists().RebuildTrades();
    ASSERT_EQ(Lists().TradeRows().size(), 2u);
    S().TradeListMode = 0;
    Lists().RebuildTrades();
    EXPECT_EQ(Lists().TradeRows().size(), 3u);
    // Unsummed trades run newest first too, so the top row carries reference "3".
    EXPECT_EQ(Lists().TradeRows()[0].columns[7], "3");
}

// Frozen volumes ----------------------------------------------------------------------------------------------------

TEST_F(TradeListsTest, WorkingCloseOrdersFreezeWhatTheyWouldClose) {
    // The expected volumes are given per position line, in the order of lines.
    struct Case {
        const char* name;
        std::vector<InvestorPosition_Lite> lines;
        std::vector<CVexaOrderField> orders;
        std::vector<int> frozen;
    };
    // An order of direction '1' closes a line of direction '2'. Only the untraded rest counts: 2 +
    // (2 - 1) = 3 in the first case. In the second, 5 lots take the 3 of yesterday's line and then
    // 2 of today's 4. Offset '3' goes to today's line alone on SHFE; on DCE, where the position is
    // one line, it freezes that line.
    const std::vector<Case> cases = {
        {"two close orders, one partly traded",
         {Line("a2405", '2', 0, 5)},
         {Order("1", "a2405", '1', '1', '3', 2), Order("2", "a2405", '1', '1', '1', 2, 1)},
         {3}},
        {"yesterday first, then today",
         {Line("cu2405", '2', 1, 3), Line("cu2405", '2', 2, 4)},
         {Order("1", "cu2405", '1', '5', '3', 5)},
         {3, 2}},
        {"close today where the exchange keeps it apart",
         {Line("cu2405", '2', 1, 3), Line("cu2405", '2', 2, 4)},
         {Order("1", "cu2405", '1', '3', '3', 2)},
         {0, 2}},
        {"close today where it does not", {Line("a2405", '2', 0, 5)}, {Order("1", "a2405", '1', '3', '3', 2)}, {2}},
        {"finished, opening and same-side orders freeze nothing",
         {Line("a2405", '2', 0, 5)},
         {Order("1", "a2405", '1', '1', '5', 2), Order("2", "a2405", '1', '0', '3', 2),
          Order("3", "a2405", '0', '1', '3', 2)},
         {0}},
    };
    for (const Case& c : cases) {
        // Both stores are emptied for each case, because a line or an order left behind would be
        // counted in the next one.
        Stores().positions.SetCount(0);
        Stores().orders.SetCount(0);
        for (const auto& l : c.lines) Stores().positions.Add(l);
        for (const auto& o : c.orders) Stores().orders.Add(o);
        Lists().RecalcFrozenVolumes();
        EXPECT_EQ(Frozen(), c.frozen) << c.name;
        // A push of any of the contract's orders counts the same.
        for (int i = 0; i < Stores().positions.GetCount(); ++i) Stores().positions.GetItems()[i].frozenVolume = 9;
        // The 9 is a wrong value on purpose: the contract's lines must be worked out afresh, not
        // adjusted. One order is passed, but all orders of its contract count. In the first case
        // order 2 alone would freeze 1, while 3 is expected; in the last, the pushed order freezes
        // nothing and the line must still fall to 0.
        Lists().RecalcFrozenVolumesForOrder(c.orders.back());
        EXPECT_EQ(Frozen(), c.frozen) << c.name << " after a push";
    }
}

// Positions ---------------------------------------------------------------------------------------------------------

TEST_F(TradeListsTest, PositionRowsShowClosableAndLeaveAZeroAverageEmpty) {
    // Of 5 lots 2 are frozen, so the closable column shows 3. The position average stays at 0 and
    // must come out as an empty cell, not as "0".
    InvestorPosition_Lite p = Line("a2405", '2', 2, 5);
    p.frozenVolume = 2;
    p.openAvgPrice = 3500;
    p.margin = 1234.5;
    Stores().positions.Add(p);
    // No contract zz99 was added, so this line has no contract data to draw on. It still gets its
    // row and its 昨仓 label.
    Stores().positions.Add(Line("zz99", '3', 1, 1));
    Lists().RebuildPositions();
    const auto& rows = Lists().PositionRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns[1], "买　");
    EXPECT_EQ(rows[0].columns[2], "今仓");
    EXPECT_EQ(rows[0].columns[4], "3");
    EXPECT_EQ(rows[0].columns[5], "3500");
    EXPECT_EQ(rows[0].columns[6], "");
    EXPECT_EQ(rows[0].columns[8], "");
    EXPECT_EQ(rows[0].columns[11], "投机");
    EXPECT_EQ(rows[0].columns[12], "1234.5");
    EXPECT_EQ(rows[1].columns[2], "昨仓");
    EXPECT_EQ(rows[1].columns[5], "");  // not tradable: no prices
    // While the page is not shown, a rebuild leaves the rows empty even though the store still
    // holds both positions.
    Lists().PositionPageShown = false;
    Lists().RebuildPositions();
    EXPECT_TRUE(Lists().PositionRows().empty());
}

TEST_F(TradeListsTest, StopColumnsAreWrittenAlikeOnBothPartsOfAPosition) {
    // Two parts of one long position and a short position in the same contract. The stops must
    // show on both long rows and must not spill over to the short one.
    Stores().positions.Add(Line("cu2405", '2', 1, 3));
    Stores().positions.Add(Line("cu2405", '2', 2, 4));
    Stores().positions.Add(Line("cu2405", '3', 2, 1));
    // Set on the first part: the list is the whole line's, the second part's too.
    ASSERT_TRUE(AddStopOrder(area_->Stores().positions, Stores().positions.GetItems()[0], 2, 3480.5, 0, 0, 0, 0));
    // The volume 5 is more than the first part's 3 lots but fits the whole line of 3 + 4 = 7,
    // because the stops belong to the line and not to the part they were set on.
    ASSERT_TRUE(AddStopOrder(area_->Stores().positions, Stores().positions.GetItems()[0], 5, 0, 0, 3600, 0, 0));
    Lists().RebuildPositions();
    const auto& rows = Lists().PositionRows();
    for (int i : {0, 1}) {
        EXPECT_EQ(rows[size_t(i)].columns[9], "3480.50/2");
        EXPECT_EQ(rows[size_t(i)].columns[10], "3600.00/5");
    }
    EXPECT_EQ(rows[2].columns[9], "");
    // The stop orders hang on the positions in the store, so they are released while those
    // positions still exist.
    ReleasePositionStopOrders(area_->Stores().positions);
}

TEST_F(TradeListsTest, StopColumnsShowThePositionsOwnStops) {
    // One stop order carrying both prices fills both columns, each with the order's volume of 2.
    // Stop prices always keep two decimals here, unlike the price columns, which drop trailing
    // zeros.
    Stores().positions.Add(Line("cu2405", '2', 0, 2));
    ASSERT_TRUE(AddStopOrder(area_->Stores().positions, Stores().positions.GetItems()[0], 2, 3480.5, 0, 3600, 0, 0));
    Lists().RebuildPositions();
    const auto& rows = Lists().PositionRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].columns[9], "3480.50/2");
    EXPECT_EQ(rows[0].columns[10], "3600.00/2");
    ReleasePositionStopOrders(area_->Stores().positions);
}

TEST_F(TradeListsTest, APressOnTheStopColumnNeedsTheStopRight) {
    Stores().positions.Add(Line("cu2405", '2', 0, 1));
    // Starts at -1, which is no row, so the 0 found at the end can only have come from the
    // callback.
    int opened = -1;
    EXPECT_FALSE(Lists().StopColumnPressed(0, [&](int row) { opened = row; }));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "警告");
    EXPECT_EQ(boxes_.shown[0].second, "您没有使用止损止盈的权限。  ");
    // Bit 0x04 of the first byte is the stop right. With it set, the same press runs the callback
    // with its row and returns true.
    FeatureRightBytes[0] = 0x04;
    EXPECT_TRUE(Lists().StopColumnPressed(0, [&](int row) { opened = row; }));
    EXPECT_EQ(opened, 0);
}

// Single-position answers ---------------------------------------------------------------------------------------------

TradeLibPositionRecord Reply(const char* code, char direction, int volume, uint8_t form, double p1, double p2,
                             double reference = 0) {
    // The form decides how the two prices are read: 0 takes them as averages, 1 as totals, 2 takes
    // the first as an average and the second as a profit to be added to the reference.
    TradeLibPositionRecord r;
    memset(&r, 0, sizeof r);
    snprintf(r.code, sizeof r.code, "%s", code);
    r.direction = direction;
    r.hedgeFlag = '1';
    r.volume = volume;
    r.priceForm = form;
    r.openAvgPrice = p1;
    r.positionAvgPrice = p2;
    r.plFactor = reference;
    return r;
}

TEST_F(TradeListsTest, SinglePositionAnswersApplyOnlyWhenTheyDescribeTheStore) {
    // The store holds "a2405" while the first answers say "A2405", so contracts must match without
    // regard to case. A changedFlag of 1 means an answer is still wanted; applying one sets it to
    // 0.
    InvestorPosition_Lite held = Line("a2405", '3', 0, 4);
    held.changedFlag = 1;
    Stores().positions.Add(held);
    Lists().RebuildPositions();
    // A reference into the store, so every expectation below sees what the latest answer wrote.
    const InvestorPosition_Lite& p = Stores().positions.GetItems()[0];

    Lists().ApplySinglePositionReply(Reply("A2405", '3', 5, 1, 0, 0));  // another volume: asked again
    EXPECT_EQ(p.changedFlag, 1);

    // Kind 2, short: the reference plus the profit per unit; 40 over 4 units of 10.
    Lists().ApplySinglePositionReply(Reply("A2405", '3', 4, 2, 3500, 40, 3501));
    EXPECT_EQ(p.changedFlag, 0);
    EXPECT_DOUBLE_EQ(p.openAvgPrice, 3500);
    // 40 / (4 * 10) = 1 per unit, and 3501 + 1 = 3502. The open average of 3500 is taken as it
    // came.
    EXPECT_DOUBLE_EQ(p.positionAvgPrice, 3502);
    EXPECT_EQ(Lists().PositionRows()[0].columns[6], "3502");

    // Kind 1: totals over volume and multiple.
    Lists().ApplySinglePositionReply(Reply("a2405", '3', 4, 1, 140000, 140400));
    // 140000 / (4 * 10) = 3500 and 140400 / 40 = 3510. The flag was already 0 by now, so an answer
    // is applied even when none was being waited for.
    EXPECT_DOUBLE_EQ(p.openAvgPrice, 3500);
    EXPECT_DOUBLE_EQ(p.positionAvgPrice, 3510);
}

TEST_F(TradeListsTest, ASplitPositionHeldOnlySinceTodayIsLeftAlone) {
    // A today part with no yesterday part beside it. Side and volume match the answer, so only the
    // split rule can keep 71000 out; the flag stays at 1 because nothing was applied.
    InvestorPosition_Lite today = Line("cu2405", '2', 2, 2);
    today.openAvgPrice = today.positionAvgPrice = 70000;
    today.changedFlag = 1;
    Stores().positions.Add(today);
    // This opening trade covers the full volume of 2, so the day's own trades already account for
    // the position's price.
    Stores().trades.Add(Fill("1", "cu2405", '0', '0', 70000, 2, "09:00:00"));
    Lists().ApplySinglePositionReply(Reply("cu2405", '2', 2, 0, 71000, 71000));
    EXPECT_DOUBLE_EQ(Stores().positions.GetItems()[0].openAvgPrice, 70000);
    EXPECT_EQ(Stores().positions.GetItems()[0].changedFlag, 1);
}

TEST_F(TradeListsTest, ASinglePositionAnswerForAContractOfMultipleZeroIsDropped) {
    // Form 1 divides by volume times multiple, here 2 * 0 = 0. Volume and side do match, so the
    // multiple alone has to stop the answer before the division.
    AddContract("b2405", "DCE", 0);
    InvestorPosition_Lite p = Line("b2405", '2', 0, 2);
    p.changedFlag = 1;
    p.openAvgPrice = 10;
    Stores().positions.Add(p);
    Lists().ApplySinglePositionReply(Reply("b2405", '2', 2, 1, 100, 100));
    EXPECT_DOUBLE_EQ(Stores().positions.GetItems()[0].openAvgPrice, 10);
    EXPECT_EQ(Stores().positions.GetItems()[0].changedFlag, 1);
}

// The dispatcher's event 16 reaches the lists for a held position.
TEST_F(TradeListsTest, EventSixteenAppliesAHeldPositionsAnswer) {
    // Goes through the dispatcher instead of calling the lists directly. Form 0 needs no
    // arithmetic, so 3333 must arrive unchanged.
    InvestorPosition_Lite held = Line("a2405", '2', 0, 1);
    held.changedFlag = 1;
    Stores().positions.Add(held);
    Send(16, Record(Reply("a2405", '2', 1, 0, 3333, 3334)));
    EXPECT_DOUBLE_EQ(Stores().positions.GetItems()[0].openAvgPrice, 3333);
    ExpectAllHandedBack();
}

// The list area -----------------------------------------------------------------------------------------------------

TEST(TradeListArea, DraggedShareIsKeptInItsBounds) {
    // Shares are in millionths of the area: without side, 400 of 1000 is 400000. With side the
    // share is held at 465000 at most, so 466 and 500 give the same result, and 250 does not map
    // to a plain 250000.
    struct Case {
        bool side;
        int size, area, share;
    };
    for (const Case& c : std::vector<Case>{{true, 466, 1000, 465000},
                                           {true, 500, 1000, 465000},
                                           {true, 250, 1000, 293023},
                                           {false, 400, 1000, 400000},
                                           {false, 100, 1000, 100000},
                                           {false, 800, 1000, 800000}})
        EXPECT_EQ(DraggedListShare(c.side, c.size, c.area), c.share) << c.side << c.size;
}

TEST(TradeListArea, ConfirmPageWrapsItsNoticeBelow842Pixels) {
    // At 841 the notice takes two lines of 12, at 842 one. The list starts 14 below it, at 38 or
    // 26, and gives up the height: 38 + 328 and 26 + 340 both end at 366.
    const ConfirmPageLayout narrow = LayOutConfirmPage(841, 400, 21, 12), wide = LayOutConfirmPage(842, 400, 21, 12);
    EXPECT_EQ(narrow.labelHeight, 24);
    EXPECT_EQ(narrow.listTop, 38);
    EXPECT_EQ(narrow.listHeight, 328);
    EXPECT_EQ(wide.labelHeight, 12);
    EXPECT_EQ(wide.listTop, 26);
    EXPECT_EQ(wide.listHeight, 340);
    EXPECT_EQ(wide.conditionWidth, 360);
    EXPECT_EQ(LayOutConfirmPage(500, 400, 21, 12).conditionWidth, 268);
    // A face with 14-pixel lines keeps its one line or two whole; the list stays where it was.
    EXPECT_EQ(LayOutConfirmPage(842, 400, 21, 14).labelHeight, 14);
    // Two lines of 14 make 28, yet the list still starts at 38, so the taller text uses up part of
    // the gap: 10 pixels remain instead of 14.
    EXPECT_EQ(LayOutConfirmPage(841, 400, 21, 14).labelHeight, 28);
    EXPECT_EQ(LayOutConfirmPage(841, 400, 21, 14).listTop, 38);
}

TEST(TradeListArea, BannerTextByLinkState) {
    // Each negative state has its own text. EXPECT_STREQ tells an empty string from a null
    // pointer, so state 1 has to return an empty text.
    EXPECT_STREQ(LinkBannerText(-1), "交易服务器已断开。正在自动重连，请等待...");
    EXPECT_STREQ(LinkBannerText(-2), "您已被交易服务器断开。");
    EXPECT_STREQ(LinkBannerText(-7), "重新登录时出现错误。");
    EXPECT_STREQ(LinkBannerText(1), "");
}

TEST(TradeListArea, CellColoursByList) {
    // The three colour functions share one signature, which lets a single table check them all.
    struct Case {
        int (*colour)(int, const std::string&);
        int column;
        const char* text;
        int expected;
    };
    // The same word can differ by list: 转昨 is purple among orders and green among trades. Words
    // must match whole, since 转今优先 and 转今 have different colours among orders. Profit columns go
    // by sign, and -1 means the cell has no colour of its own.
    for (const Case& c : std::vector<Case>{
             {OrderCellColour, 2, "买　", RGB(255, 0, 0)},
             {OrderCellColour, 2, "　卖", RGB(0, 127, 0)},
             {OrderCellColour, 3, "转让", RGB(210, 0, 210)},
             {OrderCellColour, 3, "转昨", RGB(210, 0, 210)},
             {OrderCellColour, 3, "转今优先", RGB(255, 0, 0)},
             {OrderCellColour, 3, "转今", RGB(0, 0, 255)},
             {OrderCellColour, 3, "订立", RGB(0, 0, 0)},
             {TradeCellColour, 3, "转让", RGB(210, 0, 210)},
             {TradeCellColour, 3, "转今优先", RGB(0, 0, 255)},
             {TradeCellColour, 3, "转昨", RGB(0, 255, 0)},
             {TradeCellColour, 3, "强转", RGB(255, 0, 0)},
             {PositionCellColour, 2, "昨仓", RGB(210, 0, 210)},
             {PositionCellColour, 2, "今仓", RGB(0, 0, 255)},
             {PositionCellColour, 7, "-12.5", RGB(0, 127, 0)},
             {PositionCellColour, 8, "12.5", RGB(255, 0, 0)},
             {PositionCellColour, 5, "3500", -1},
         })
        EXPECT_EQ(c.colour(c.column, c.text), c.expected) << c.column << c.text;
}

}  // namespace
