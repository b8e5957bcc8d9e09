// The order panels' rules without the form: price words and what a quote shows, the spin, offsets and volumes, the
// hedge boxes, typed shortcuts and the rows a chart marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/common_calculator.h"
#include "testing/harness.h"
#include "tests/shared/quote_market.h"
#include "trading/order_entry.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/strings.h"
#include "tests/shared/trade_account.h"

namespace {

// Calls the order panels' rules directly, with small view structs in place of the edits and
// captions. The fixture's OrderEntry holds pointers to the fixture's contracts, positions and
// orders and takes copper's price from a simulated market, so a test changes those and simply
// calls again. The functions read a view's texts as input and write the new ones into the same
// struct, and their result tells whether they had anything to do. Settings and API hooks are
// global, so they are reset around each panel test.
constexpr uint32_t kCopper = 0x00050000u | 0x0100u;  // market 0, variety 1, instrument 5
// The same layout with instrument 6.
constexpr uint32_t kRebar = 0x00060000u | 0x0100u;

// Fields without a parameter stay zero, apart from the multiple of 5, which the chart rows show
// again.
CContractInfo Contract(const char* code, const char* exchange, uint32_t stkptr, double tick, int defVol = 1,
                       int defCloseVol = 0) {
    CContractInfo c;
    memset(&c, 0, sizeof c);
    snprintf(c.code, sizeof c.code, "%s", code);
    snprintf(c.exchangeId, sizeof c.exchangeId, "%s", exchange);
    c.stkptr = stkptr;
    c.priceTick = tick;
    c.DefVol = defVol;
    c.DefCloseVol = defCloseVol;
    c.contractMultiple = 5;
    return c;
}

// Kind 2 is today's position and kind 1 yesterday's; direction '2' is long and '3' short. The
// frozen part cannot be closed again: 5 with 1 frozen leaves 4. The stock pointer is copper's
// unless given.
InvestorPosition_Lite Position(const char* code, char direction, uint8_t kind, int volume, int frozen,
                               uint32_t stkptr = kCopper) {
    InvestorPosition_Lite p = tradetest::PositionLine(code, direction, volume, kind, '1', stkptr);
    p.frozenVolume = frozen;
    return p;
}

// Prices are raw integers. The two limits are the same for each quote made here, which is where
// the 75000 and 65000 in the tests come from.
QuoteRecord Quote(int32_t bid, int32_t ask, int32_t last, int32_t prevClose) {
    QuoteRecord q;
    memset(&q, 0, sizeof q);
    q.bid[0].price = bid;
    q.ask[0].price = ask;
    q.last = last;
    q.prevClose = prevClose;
    q.limitUp = 75000;
    q.limitDown = 65000;
    return q;
}

// Logs in a trader with copper and rebar, no positions and no orders, and makes copper the panels'
// current contract.
class OrderPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        TradingOptions = TradingSettings{};
        IsForlinkSystem = IsWxbxgSystem = CloseIsYesterday = 0;
        contracts_.Add(Contract("cu2605", "SHFE", kCopper, 10));
        contracts_.Add(Contract("rb2510", "SHFE", kRebar, 1));
        market_.Scale(5, 1, 0);
        // quote_ refers to the market's own record, so this assignment changes the live price the
        // panels read.
        quote_ = Quote(70000, 70010, 70005, 69000);
        // The sources are pointers, so rows a test adds later are seen without setting them again.
        entry_.Sources.contracts = &contracts_;
        entry_.Sources.positions = &positions_;
        entry_.Sources.orders = &orders_;
        entry_.Contract = kCopper;
    }
    void TearDown() override {
        TradingOptions = TradingSettings{};
        // Removes the close-today handler one test installs; otherwise later tests would split
        // today's volume from yesterday's.
        TraderApi = {};
    }
    // Index 0 is open, 1 closes today's and 2 yesterday's position; -1 means that nothing is
    // selected, as on a panel without an offset box.
    OffsetItems Offsets(int selected) {
        TStringList items;
        for (const char* word : {"订立", "转今", "转让"}) items.Add(word);
        return ReadOffsetItems(&items, selected);
    }

    EArray<CContractInfo> contracts_{8};
    EArray<InvestorPosition_Lite> positions_{8};
    EArray<CVexaOrderField> orders_{8};
    vxtest::RuntimeTree tree_;
    vxtest::QuoteMarket market_;
    // Bound to market_ when the fixture is built, so market_ has to be declared before it.
    QuoteRecord& quote_ = market_.Quote(5);  // copper's live quote
    OrderEntry entry_;
};

TEST_F(OrderPanels, AWordGivesItsSidesPriceWithThePreviousCloseOnlyWhenAsked) {
    struct Case {
        int kind;
        QuoteRecord quote;
        bool useLastClose, checkInvalid;
        double buy, sell;
    };
    // Three situations: a full book, an empty one with only the previous close, and one whose last
    // price is marked invalid.
    const QuoteRecord book = Quote(70000, 70010, 70005, 69000), empty = Quote(0, 0, 0, 69000),
                      invalid = Quote(0, 0, InvalidQuoteValue, 0);
    // The opposite word buys at the ask and sells at the bid, the resting word the other way
    // round. On the empty book the previous close, 69000, steps in only when useLastClose is set;
    // otherwise the price is 0. An invalid last price also gives 0.
    for (const Case& c : std::vector<Case>{
             {kPriceOpposite, book, false, true, 70010, 70000},
             {kPriceResting, book, false, true, 70000, 70010},
             {kPriceLast, book, false, true, 70005, 70005},
             {kPriceLimitUp, book, false, true, 75000, 75000},
             {kPriceLimitDown, book, false, true, 65000, 65000},
             {kPriceOpposite, empty, true, true, 69000, 69000},
             {kPriceResting, empty, true, true, 69000, 69000},
             {kPriceOpposite, empty, false, true, 0, 0},
             {kPriceLast, empty, true, true, 69000, 69000},
             {kPriceLast, invalid, false, true, 0, 0},
         }) {
        SCOPED_TRACE(kOrderPriceWords[c.kind]);
        // The raw price is divided by the 10 given here: 70010 becomes 7001, which is why the
        // expected values are divided as well.
        const PanelQuote q{&c.quote, 10, 1};
        EXPECT_DOUBLE_EQ(WordPrice(c.kind, true, q, c.useLastClose, c.checkInvalid), c.buy / 10);
        EXPECT_DOUBLE_EQ(WordPrice(c.kind, false, q, c.useLastClose, c.checkInvalid), c.sell / 10);
    }
}

TEST_F(OrderPanels, PanelAShowsItsWordsPricesOnlyForItsOwnContract) {
    PanelAView v;
    // An empty price edit is filled with the word of the panel's price kind, here the default 对手价.
    v.price = "";
    // With a null quote the contract's live quote is used, so the buy caption shows the ask and
    // the sell caption the bid.
    ASSERT_TRUE(entry_.RefreshA(v, kCopper, nullptr));
    EXPECT_EQ(v.price, "对手价");
    EXPECT_EQ(v.buyCaption, "70010");
    EXPECT_EQ(v.sellCaption, "70000");

    const PanelAView before = v;
    QuoteRecord other = Quote(1, 2, 3, 4);
    EXPECT_FALSE(entry_.RefreshA(v, kRebar, &other)) << "a quote of another contract changes nothing";
    EXPECT_EQ(v.buyCaption, before.buyCaption);

    entry_.PriceKindA = kPriceResting;
    v.price = "挂单价";
    entry_.RefreshA(v, kCopper, nullptr);
    EXPECT_EQ(v.buyCaption, "70000");
    EXPECT_EQ(v.sellCaption, "70010");

    // A typed number is left alone, and both captions repeat it.
    v.price = "70020";
    entry_.RefreshA(v, kCopper, nullptr);
    EXPECT_EQ(v.price, "70020");
    EXPECT_EQ(v.buyCaption, "70020");

    v.marketPrice = true;
    entry_.RefreshA(v, kCopper, nullptr);
    EXPECT_EQ(v.price, "市价");
    EXPECT_EQ(v.buyCaption, "");

    entry_.Contract = kInvalidStkPtr;
    // The view starts with texts in it, so that the test can tell clearing from leaving alone.
    v = PanelAView{"对手价", false, "1", "2"};
    entry_.RefreshA(v, kInvalidStkPtr, nullptr);
    EXPECT_EQ(v.price, "");
    EXPECT_EQ(v.sellCaption, "");

    // Without a contract list RefreshA returns before it touches the view, so the old captions
    // stay, unlike in the case above, where no contract is chosen and they are emptied.
    entry_.Sources.contracts = nullptr;
    v = PanelAView{"对手价", false, "1", "2"};
    EXPECT_FALSE(entry_.RefreshA(v, kInvalidStkPtr, nullptr)) << "nobody logged in";
    EXPECT_EQ(v.buyCaption, "1");
}

TEST_F(OrderPanels, TypingIntoPanelAsPriceEditSetsTheCaptions) {
    struct Case {
        const char* typed;
        const char* buy;
        const char* sell;
    };
    // Only plain numbers and price words count. "7e4" would pass as 70000 in a general number
    // parser but is refused here, as is a number with a letter behind it. Refused text empties
    // both captions, so the old values do not stay beside it.
    for (const Case& c : std::vector<Case>{{"70030", "70030", "70030"},
                                           {"挂单价", "70000", "70010"},
                                           {"最新价", "70005", "70005"},
                                           {"7e4", "", ""},
                                           {"70030x", "", ""},
                                           {"", "", ""}}) {
        PanelAView v{c.typed, false, "old", "old"};
        entry_.PriceTypedA(v);
        EXPECT_EQ(v.buyCaption, c.buy) << c.typed;
        EXPECT_EQ(v.sellCaption, c.sell) << c.typed;
    }
}

TEST_F(OrderPanels, PanelBsLabelsFollowTheTextOfItsPriceEdit) {
    struct Case {
        const char* price;
        const char* bid;
        const char* ask;
        const char* after;
    };
    entry_.PriceKindB = kPriceResting;
    // The labels are worked out from the text found in the edit; afterwards any text that is not a
    // number gives way to the word of PriceKindB. So 最新价 still yields 70005 on both labels
    // although the edit then reads 挂单价.
    for (const Case& c : std::vector<Case>{{"70030", "70030", "70030", "70030"},
                                           {"最新价", "70005", "70005", "挂单价"},
                                           {"涨停价", "75000", "75000", "挂单价"},
                                           {"对手价", "70000", "70010", "挂单价"},
                                           {"", "70000", "70010", "挂单价"}}) {
        PanelBView v{c.price, false, "", ""};
        entry_.RefreshB(v, kCopper, nullptr);
        EXPECT_EQ(v.bid, c.bid) << c.price;
        EXPECT_EQ(v.ask, c.ask) << c.price;
        EXPECT_EQ(v.price, c.after) << c.price;
    }
    PanelBView market{"", true, "", ""};
    entry_.RefreshB(market, kCopper, nullptr);
    EXPECT_EQ(market.price, "市价");
}

TEST_F(OrderPanels, TheSpinStepsFromTheWordOrThePriceByTicks) {
    struct Case {
        int direction;
        const char* contract;
        const char* price;
        bool market;
        const char* result;  // null: nothing happens
    };
    // From a word the spin goes to that side's price, the ask upwards and the bid downwards,
    // without a further tick. A price off the grid moves to the next grid point: 70023 goes up to
    // 70030 and 15 down to 10. A step down from 10 would reach 0, so 10 stays.
    for (const Case& c : std::vector<Case>{{1, "cu2605", "对手价", false, "70010"},
                                           {-1, "cu2605", "对手价", false, "70000"},
                                           {1, "CU2605", "最新价", false, "70010"},  // 70005 is off the tick grid
                                           {-1, "cu2605", "70020", false, "70010"},
                                           {1, "cu2605", "70023", false, "70030"},
                                           {-1, "cu2605", "10", false, "10"},
                                           {-1, "cu2605", "15", false, "10"},
                                           {1, "cu2605", "对手价", true, nullptr},
                                           {1, "zz9999", "对手价", false, nullptr}}) {
        std::string result;
        const bool stepped = entry_.Spin(c.direction, c.contract, c.price, c.market, result);
        SCOPED_TRACE(std::string(c.price) + " " + std::to_string(c.direction));
        EXPECT_EQ(stepped, c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(result, c.result);
        }
    }
    // A tick of zero has no grid to step on, so the spin has to stop before it calculates with it.
    contracts_.GetItems()[0].priceTick = 0;
    std::string result;
    EXPECT_FALSE(entry_.Spin(1, "cu2605", "70020", false, result)) << "no tick, no step";
}

TEST_F(OrderPanels, PickingALeavingAndTheWordListOfForlink) {
    EXPECT_EQ(entry_.PickedKind(0, false), 0);
    EXPECT_EQ(entry_.PickedKind(2, true), 2);
    entry_.Sources.forlink = true;
    // On a Forlink system the list of panel A lacks the first word, so the picked index has to be
    // shifted to the right kind; panel B's index is taken as it is.
    EXPECT_EQ(entry_.PickedKind(0, false), kPriceResting) << "the list starts at 挂单价";
    EXPECT_EQ(entry_.PickedKind(0, true), 0);

    entry_.PriceKindA = kPriceLast;
    // Lies beyond the price words on purpose, to reach the fallback for panel B.
    entry_.PriceKindB = kPriceLast + 5;
    std::string a = "abc", b = "", typed = "70020";
    // Leaving the edit replaces text that is no price, empty text included, with the word of the
    // panel's kind, and keeps a number. Without a contract the edit is emptied.
    entry_.PriceEditLeft(a, false);
    entry_.PriceEditLeft(b, true);
    entry_.PriceEditLeft(typed, false);
    EXPECT_EQ(a, "最新价");
    EXPECT_EQ(b, "最新价") << "panel B shows 最新价 for a kind it has no word for";
    EXPECT_EQ(typed, "70020");
    entry_.Contract = kInvalidStkPtr;
    entry_.PriceEditLeft(a, false);
    EXPECT_EQ(a, "");
}

TEST_F(OrderPanels, TheOffsetColoursThePanelAndItsItems) {
    // The panel's colour depends on the selected entry, while an item's colour depends on its
    // index alone. That is why index 4 has a colour although the list here holds three words.
    EXPECT_EQ(OffsetPanelColour(Offsets(0)), 0xFFFFFFu);
    EXPECT_EQ(OffsetPanelColour(Offsets(1)), 0xFCECDFu);
    EXPECT_EQ(OffsetPanelColour(Offsets(2)), 0xD8E9ECu);
    EXPECT_EQ(OffsetItemColour(0), 0x000000u);
    EXPECT_EQ(OffsetItemColour(1), 0xFF0000u);
    EXPECT_EQ(OffsetItemColour(2), 0xD200D2u);
    EXPECT_EQ(OffsetItemColour(4), 0x008000u);
}

TEST_F(OrderPanels, ClosingVolumesComeFromTheClosablePartCutToTheDefault) {
    struct Case {
        const char* what;
        std::vector<InvestorPosition_Lite> positions;
        int defCloseVol;
        int offset;
        int volume;
    };
    const auto todayLong = Position("cu2605", '2', 2, 5, 1);
    // The closable volume is cut to the closing default, and a default of 0 means no cut: 4
    // against 2 gives 2, 4 against 10 stays 4. Without a position the default is taken as it is,
    // or 1 when there is none. For 转让 only yesterday's 7 counts, not today's long. Opening goes by
    // DefVol.
    for (const Case& c : std::vector<Case>{
             {"closable 4", {todayLong}, 0, 1, 4},
             {"default smaller", {todayLong}, 2, 1, 2},
             {"default larger", {todayLong}, 10, 1, 4},
             {"no position", {}, 3, 1, 3},
             {"no position, no default", {}, 0, 1, 1},
             {"open", {todayLong}, 0, 0, 1},
             {"yesterday's for 转让", {Position("cu2605", '3', 1, 7, 0), todayLong}, 0, 2, 7},
         }) {
        SCOPED_TRACE(c.what);
        positions_.Clear();
        for (const auto& p : c.positions) positions_.Add(p);
        contracts_.GetItems()[0].DefCloseVol = c.defCloseVol;
        // The last two arguments are the row of a picked position and of a picked order; -1 means
        // none.
        EXPECT_EQ(entry_.DefaultVolume(0, 1, "cu2605", Offsets(c.offset), '1', -1, -1), c.volume);
    }
    EXPECT_EQ(entry_.DefaultVolume(0, 1, "zz9999", Offsets(0), '1', -1, -1), 1) << "not tradable";
}

TEST_F(OrderPanels, APickedPositionOrFilledOrderSetsTheClosingVolume) {
    positions_.Add(Position("cu2605", '2', 2, 6, 0));
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    snprintf(o.code, sizeof o.code, "cu2605");
    o.direction = '0';
    o.offsetFlag = '0';
    o.orderStatus = '0';
    // Six lots filled, the same as the position, so the two ways of picking must both give 6.
    o.tradedVolume = 6;
    orders_.Add(o);
    // Different from 6 and from 1, so the result shows whether DefVol, the position or the fixed 1
    // was used.
    contracts_.GetItems()[0].DefVol = 2;
    EXPECT_EQ(entry_.DefaultVolume(0, 3, "cu2605", Offsets(1), '1', 0, -1), 6);
    EXPECT_EQ(entry_.DefaultVolume(0, 3, "cu2605", Offsets(0), '1', 0, -1), 2) << "open keeps DefVol";
    EXPECT_EQ(entry_.DefaultVolume(0, 4, "cu2605", Offsets(1), '1', -1, 0), 6);
    EXPECT_EQ(entry_.DefaultVolume(1, 4, "cu2605", Offsets(-1), '1', -1, 0), 6) << "panel B has no offset box";
    TradingOptions.ClickOrderToClose = false;
    // With the click-to-close option off, the picked order no longer matters and the volume is
    // DefVol again.
    EXPECT_EQ(entry_.DefaultVolume(1, 4, "cu2605", Offsets(-1), '1', -1, 0), 2);
    EXPECT_EQ(entry_.DefaultVolume(2, 2, "cu2605", Offsets(-1), '1', -1, -1), 1) << "the quick-order panel";
}

TEST_F(OrderPanels, TheClosableLineCountsShortsFirstAndTodaysOnlyWhereTheExchangeKeepsThem) {
    positions_.Add(Position("cu2605", '2', 2, 5, 1));  // today's long
    positions_.Add(Position("cu2605", '2', 1, 3, 0));  // yesterday's long
    positions_.Add(Position("cu2605", '3', 2, 2, 0));  // today's short
    positions_.Add(Position("rb2510", '3', 2, 9, 0));
    std::string line;
    // Starts as true, so the check below shows that the function itself sets it to false.
    bool warning = true;
    ASSERT_TRUE(entry_.ClosableVolumesLine("cu2605", Offsets(1), '1', line, warning));
    EXPECT_FALSE(warning);
    // Buying closes shorts, so 2 can be bought. Selling closes longs: 5 less the frozen 1, plus
    // yesterday's 3, makes 7. The rebar line carries copper's stock pointer but another code, and
    // it is not counted.
    EXPECT_EQ(line, "可买平: 2  可卖平: 7") << "without close-today handling every part counts";
    // From here on the exchange keeps today's positions apart, and the same positions are split:
    // 转今 counts the short 2 and the long 4, 转让 no shorts and yesterday's long 3.
    TraderApi.ProcessCloseToday = [](const char*) { return 1; };
    ASSERT_TRUE(entry_.ClosableVolumesLine("cu2605", Offsets(1), '1', line, warning));
    EXPECT_EQ(line, "可买转今: 2  可卖转今: 4");
    ASSERT_TRUE(entry_.ClosableVolumesLine("cu2605", Offsets(2), '1', line, warning));
    EXPECT_EQ(line, "可买平: 0  可卖平: 3");
    EXPECT_FALSE(entry_.ClosableVolumesLine("cu2605", Offsets(0), '1', line, warning)) << "open: no line";
    EXPECT_FALSE(entry_.ClosableVolumesLine("zz", Offsets(1), '1', line, warning));
    TradingOptions.ExpressOrder = true;
    // With ExpressOrder on, the warning takes the place of the volumes, so even a code that is not
    // tradable gets a line.
    ASSERT_TRUE(entry_.ClosableVolumesLine("zz", Offsets(1), '1', line, warning));
    EXPECT_TRUE(warning);
    EXPECT_EQ(line, "警告: 按下买入或卖出将直接下单");
}

TEST(OrderPanelWords, HedgeFlagsAndWhichCodesOfferArbitrage) {
    // The order in the box is not the order of the flags: the second entry is '3' and the third
    // '2'. A flag that is not known selects the first entry.
    EXPECT_EQ(HedgeFlagOfIndex(0), '1');
    EXPECT_EQ(HedgeFlagOfIndex(1), '3');
    EXPECT_EQ(HedgeFlagOfIndex(2), '2');
    EXPECT_EQ(HedgeIndexOfFlag('3'), 1);
    EXPECT_EQ(HedgeIndexOfFlag('x'), 0);
    struct Case {
        const char* code;
        bool typed, picked;
    };
    // A typed code must have its letters all upper or all lower case, so "If2606" fails. A picked
    // code is matched in any case, and IH counts only there.
    for (const Case& c : std::vector<Case>{{"IF2606", true, true},
                                           {"tf2609", true, true},
                                           {"If2606", false, true},
                                           {"IH2606", false, true},
                                           {"ih2606", false, true},
                                           {"cu2605", false, false}}) {
        EXPECT_EQ(TypedCodeOffersArbitrage(c.code), c.typed) << c.code;
        EXPECT_EQ(PickedCodeOffersArbitrage(c.code), c.picked) << c.code;
    }
}

TEST(OrderPanelWords, AShortcutBecomesItsContractPanelAFollowingTheChain) {
    EArray<ShortContractName> shortcuts(4);
    // The code of the first entry is itself the shortcut of the second, which makes the chain r,
    // rb2510, rb2601.
    for (auto [s, code] : {std::pair{"r", "rb2510"}, std::pair{"rb2510", "rb2601"}, std::pair{"c", "cu2605"}}) {
        ShortContractName n{};
        snprintf(n.shortcut, sizeof n.shortcut, "%s", s);
        snprintf(n.code, sizeof n.code, "%s", code);
        shortcuts.Add(n);
    }
    std::string a = "R", b = "R", none = "x";
    EXPECT_TRUE(ApplyContractShortcut(a, shortcuts, false));
    EXPECT_TRUE(ApplyContractShortcut(b, shortcuts, true));
    EXPECT_EQ(a, "rb2601") << "panel A goes on with the code it got";
    EXPECT_EQ(b, "rb2510") << "panel B stops at the first match";
    EXPECT_FALSE(ApplyContractShortcut(none, shortcuts, false));
    EXPECT_EQ(none, "x");
}

TEST_F(OrderPanels, AChartGetsTheContractsPositionsAndWorkingOrdersAsLinkRows) {
    auto p = Position("cu2605", '3', 2, 4, 0);
    // Four decimals, to show that prices are multiplied by 1000 and cut, not rounded: 70012.3456
    // becomes 70012345.
    p.openAvgPrice = 70012.3456;
    positions_.Add(p);
    positions_.Add(Position("rb2510", '2', 2, 1, 0, kRebar));
    p.direction = '2';
    p.openAvgPrice = 0.25;
    positions_.Add(p);
    // One order for each of three states. The character's code is part of the order number, so
    // '1', which is 49, gives 89, and the row written can be traced back to its order.
    for (char status : {'1', '0', '3'}) {
        CVexaOrderField o;
        memset(&o, 0, sizeof o);
        // Upper case, while the chart asks for cu2605: orders are matched without regard to case.
        snprintf(o.code, sizeof o.code, "CU2605");
        snprintf(o.exchangeId, sizeof o.exchangeId, "SHFE");
        snprintf(o.orderRef, sizeof o.orderRef, "%d", 40 + status);
        o.orderStatus = status;
        o.direction = '1';
        o.offsetFlag = '3';
        o.volume = 3;
        o.tradedVolume = 1;
        o.price = 70020.0;
        orders_.Add(o);
    }
    LinkPositionRow rows[4];
    LinkOrderRow orderRows[4];
    // The fill makes untouched fields readable as 0x7F7F7F7F, so a write past the reported rows
    // would show.
    memset(rows, 0x7F, sizeof rows);
    memset(orderRows, 0x7F, sizeof orderRows);
    int positions = 0, orders = 0;
    // The 4 and the 1 are the rows that may be written. For orders that is less than the array
    // holds, so the second order row must keep its fill.
    ContractRowsForChart(entry_.Sources, "zz", "cu2605", kCopper, rows, 4, orderRows, 1, positions, orders);
    ASSERT_EQ(positions, 2);
    EXPECT_STREQ(rows[0].code, "cu2605");
    // The chart gets the side as in an order, so a short '3' becomes '1' and a long '2' becomes
    // '0'.
    EXPECT_EQ(rows[0].direction, '1');
    EXPECT_EQ(rows[0].positionKind, 2);
    EXPECT_EQ(rows[0].volume, 4);
    EXPECT_EQ(rows[0].averagePrice, 70012345);
    EXPECT_EQ(rows[0].multiple, 5);
    EXPECT_EQ(rows[0].count, 0);
    EXPECT_EQ(rows[1].direction, '0');
    EXPECT_EQ(rows[1].averagePrice, 250);
    EXPECT_EQ(rows[2].volume, 0x7F7F7F7F) << "rows past the written ones are left";
    ASSERT_EQ(orders, 1) << "the one working order; the room is one row";
    EXPECT_EQ(orderRows[0].orderNumber, 40 + '1');
    EXPECT_STREQ(orderRows[0].exchangeId, "SHFE");
    EXPECT_EQ(orderRows[0].offset, '3');
    EXPECT_EQ(orderRows[0].limitPrice, 70020000);
    EXPECT_EQ(orderRows[1].volume, 0x7F7F7F7F);

    // The pointer is rebar's while the code is copper's, so nothing may be listed, and both counts
    // are set back to 0 instead of keeping the earlier 2 and 1.
    ContractRowsForChart(entry_.Sources, "cu2605", "", kRebar, rows, 4, orderRows, 4, positions, orders);
    EXPECT_EQ(positions + orders, 0) << "the contract is not the code's";
}

}  // namespace
