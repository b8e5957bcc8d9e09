// The stop monitor on quote paths: when a stop-loss or take-profit fires (price source, confirming ticks, the
// armed flag, the stop dialog), how a trailing stop follows, what a firing orders and logs, and that units already
// on their way to be closed are never closed twice.
#include "trading/stop_monitor.h"

#include "tests/trading/auto_orders_fixture.h"

namespace {

using namespace autotest;

// A bid or ask of 0 stands for an empty side of the book.
struct PathPoint {
    double last, bid, ask;
};

// methodL and trigger apply to the stop-loss, methodP and triggerP to the take-profit. The methods
// choose the price that is tested and the triggers how many ticks must agree.
struct TriggerCase {
    const char* name;
    char direction;
    double stop, profit;
    int methodL, methodP, trigger, triggerP;
    std::vector<PathPoint> path;
    int firesAt;  // index of the quote after which the node is gone; -1 never
};

class StopMonitorTest : public AutoOrdersFixture {};

// Each case runs one five-lot position through a path of quotes and notes when its node
// disappears. With two ticks the quote and the trade before it must both reach the stop: 2500
// after 2501 holds, 2499 after 2500 fires. A stop and a take-profit have their own settings, so a
// take-profit with one tick fires at once though the stop asks for two.
TEST_F(StopMonitorTest, NodesFireAtTheirExactQuote) {
    const std::vector<TriggerCase> cases = {
        {"two ticks: 2500 after 2501 holds, 2499 after 2500 fires",
         '2',
         2500,
         0,
         0,
         0,
         2,
         1,
         {{2510, 0, 0}, {2501, 0, 0}, {2500, 0, 0}, {2499, 0, 0}},
         3},
        {"one tick fires at the stop itself", '2', 2500, 0, 0, 0, 1, 1, {{2510, 0, 0}, {2500, 0, 0}}, 1},
        {"a history of 0 blocks the confirmation", '2', 2500, 0, 0, 0, 2, 1, {{2499, 0, 0}, {2498, 0, 0}}, 1},
        {"six ticks need five recent trades",
         '2',
         2500,
         0,
         0,
         0,
         6,
         1,
         {{2510, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}},
         6},
        {"nine ticks behave as six",
         '2',
         2500,
         0,
         0,
         0,
         9,
         1,
         {{2510, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}},
         6},
        {"five ticks",
         '2',
         2500,
         0,
         0,
         0,
         5,
         1,
         {{2510, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}, {2499, 0, 0}},
         5},
        {"a recent trade above the stop breaks the run",
         '2',
         2500,
         0,
         0,
         0,
         3,
         1,
         {{2499, 0, 0}, {2501, 0, 0}, {2499, 0, 0}, {2499, 0, 0}},
         -1},
        {"method 1 takes bid 1 for a long", '2', 2500, 0, 1, 0, 1, 1, {{2510, 2500, 2511}}, 0},
        {"method 1 with no bid takes the last", '2', 2500, 0, 1, 0, 1, 1, {{2510, 0, 2511}, {2499, 0, 0}}, 1},
        {"method 0 ignores the bid", '2', 2500, 0, 0, 0, 1, 1, {{2510, 2490, 2511}}, -1},
        {"a short's stop fires at or above", '3', 2520, 0, 0, 0, 1, 1, {{2519, 0, 0}, {2520, 0, 0}}, 1},
        {"method 1 takes ask 1 for a short", '3', 2520, 0, 1, 0, 1, 1, {{2510, 2509, 2520}}, 0},
        {"a long's take-profit at or above", '2', 0, 2600, 0, 0, 2, 1, {{2599, 0, 0}, {2600, 0, 0}}, 1},
        {"take-profit by bid 1", '2', 0, 2600, 0, 1, 2, 1, {{2600, 2599, 2601}, {2599, 2600, 2601}}, 1},
        {"take-profit with two ticks", '2', 0, 2600, 0, 0, 2, 2, {{2600, 0, 0}, {2601, 0, 0}}, 1},
        {"a short's take-profit at or below", '3', 0, 2400, 0, 0, 2, 1, {{2401, 0, 0}, {2400, 0, 0}}, 1},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are released while the lines still point to them; only then is the store
        // emptied.
        ReleasePositionStopOrders(area_->Stores().positions);
        area_->Stores().positions.SetCount(0);
        area_->Scripts().Clear();
        GetMarket(0)->quotes[0] = {};
        // Confirming ticks are looked up among the recent trades, so trades left from the case
        // before could fire this one too early.
        GetMarket(0)->recentTrades[0] = {};
        TradingOptions.StopTriggerMethodL = c.methodL;
        TradingOptions.StopTriggerMethodP = c.methodP;
        TradingOptions.StopTrigger = c.trigger;
        TradingOptions.StopTriggerP = c.triggerP;
        const int p = AddPosition(c.direction, 5);
        // The arguments after the volume are stop, trailing step, take-profit and reference.
        AddStop(p, 5, c.stop, 0, c.profit, 0);
        int gone = -1;
        for (size_t i = 0; i < c.path.size(); ++i) {
            Tick(c.path[i].last, c.path[i].bid, c.path[i].ask);
            // Keeps the first quote after which the node is gone. The rest of the path still runs,
            // and -1 means the node outlived it.
            if (gone < 0 && Nodes(p).empty()) gone = int(i);
        }
        EXPECT_EQ(gone, c.firesAt);
    }
}

// The pair of quotes tests both effects: 2530 would pull the trailing stop up by three steps, and
// 2400 lies below the stop and would fire it. Nodes must read the same after both wherever the
// monitor is held back.
TEST_F(StopMonitorTest, NothingMovesOrFiresUnarmedUnderTheDialogOrOutsideTheFuturesMarkets) {
    const int p = AddPosition('2', 5);
    AddStop(p, 5, 2480, 10, 0, 2500);
    TradingOptions.StopTrigger = 1;
    const std::string before = Nodes(p);

    area_->Events().Session().AutoOrdersArmed = false;
    Tick(2530);
    Tick(2400);
    EXPECT_EQ(Nodes(p), before) << "before 确认";
    area_->Events().Session().AutoOrdersArmed = true;

    // The key is a copy of the line and its address is handed over, so it must live until the key
    // is cleared below.
    const InvestorPosition_Lite edited = area_->Stores().positions.GetItems()[p];
    area_->Scripts().SetStopDialogKey(&edited);
    Tick(2530);
    Tick(2400);
    EXPECT_EQ(Nodes(p), before) << "while the stop dialog edits the line";
    area_->Scripts().SetStopDialogKey(nullptr);

    // The pointer is kept and put back before the market is used again.
    char(*codes)[21] = GetMarket(0)->extraCodes;
    GetMarket(0)->extraCodes = nullptr;
    Tick(2530);
    Tick(2400);
    GetMarket(0)->extraCodes = codes;
    EXPECT_EQ(Nodes(p), before) << "a market without trading codes";

    // This value does not carry the stop right, while 0x04 below does, and carries nothing else.
    FeatureRightBytes[0] = 0x08;
    Tick(2400);
    EXPECT_EQ(Nodes(p), before) << "without the stop right";
    FeatureRightBytes[0] = 0x04;
    // All five lots go out at the bid, 2389, and the node is gone when the call returns.
    Tick(2390, 2389, 2391);
    EXPECT_EQ(Nodes(p), "") << "with the stop right alone the step is sent in the same call";
    EXPECT_EQ(Sent(), "rb2510@SHFE 11 5 2389.000;");
}

TEST_F(StopMonitorTest, ATrailingStopFollowsInWholeStepsOnlyUpward) {
    const int p = AddPosition('2', 5);
    AddStop(p, 5, 2480, 10, 0, 2500);
    // 2525 is 25 above the reference, two whole steps of 10. Reference and stop both move by 20,
    // to 2520 and 2500; the remaining 5 wait.
    Tick(2525);
    EXPECT_EQ(Nodes(p), "v5 s2500.0 t10.0 p0.0 r2520.0;");
    // Only 9 above the new reference, less than a step, so nothing moves.
    Tick(2529);
    EXPECT_EQ(Nodes(p), "v5 s2500.0 t10.0 p0.0 r2520.0;");
    Tick(2510);
    EXPECT_EQ(Nodes(p), "v5 s2500.0 t10.0 p0.0 r2520.0;") << "a falling price never moves it back";
    // With no reference there is nothing to count steps from. The next quote sets it to the last
    // price and leaves the stop alone.
    At(p).stopList->Head()->reference = 0;
    Tick(2511);
    EXPECT_EQ(Nodes(p), "v5 s2500.0 t10.0 p0.0 r2511.0;") << "a node without a reference is armed at the last";
    const std::string file = market_->Tree().ReadFile("VexaUser/8001/stoporder/rb251021.sto");
    ASSERT_EQ(file.size(), 8u + 56u) << "the move is saved";
    double reference = 0;
    // The reference sits 40 bytes into the node, after the 8 bytes at the start of the file.
    memcpy(&reference, file.data() + 8 + 40, 8);
    EXPECT_DOUBLE_EQ(reference, 2511);
}

// The mirror of the long case: 2475 is two whole steps below 2500, so the stop comes down from
// 2520 to 2500 and the reference to 2480.
TEST_F(StopMonitorTest, AShortTrailingStopFollowsDownward) {
    const int p = AddPosition('3', 2);
    AddStop(p, 2, 2520, 10, 0, 2500);
    Tick(2475);
    EXPECT_EQ(Nodes(p), "v2 s2500.0 t10.0 p0.0 r2480.0;");
}

TEST_F(StopMonitorTest, AReferenceFarFromThePriceMovesInOneGo) {
    // A fine step thousands of steps behind the price lands on the last whole step.
    const int p = AddPosition('2', 1);
    AddStop(p, 1, 900, 0.5, 0, 1000);
    // 2525.2 is 1525.2 above the reference, 3050 whole steps of 0.5. Stop and reference both rise
    // by 1525, to 2425 and 2525.
    Tick(2525.2);
    EXPECT_EQ(Nodes(p), "v1 s2425.0 t0.5 p0.0 r2525.0;");
    // So far out that one step no longer changes the reference: the quote still returns.
    const int q = AddPosition('3', 1);
    // Near 1e18 neighbouring doubles are 128 apart, so taking away 10 gives the same number again,
    // and moving step by step would never end.
    AddStop(q, 1, 1e18 + 1024, 10, 0, 1e18);
    Tick(2475);
    const StopOrder* node = At(q).stopList->Head();
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->reference, 2475, 1000) << "as near as the magnitude allows";
}

// Three lots with two frozen leave one available. The stop asks for five, so one is ordered and
// the shortfall logged. The node goes even though four lots of it were not ordered, because no
// other line shares its list.
TEST_F(StopMonitorTest, ASoleListOrdersWhatIsAvailableAndDropsTheNode) {
    TradingOptions.StopTrigger = 1;
    const int p = AddPosition('2', 3, 2);
    AddStop(p, 5, 2500, 0, 0, 0);
    Tick(2499, 2498, 2500);
    EXPECT_EQ(Nodes(p), "");
    EXPECT_EQ(Sent(), "rb2510@SHFE 11 1 2498.000;");
    ASSERT_EQ(area_->Scripts().Queue().GetCount(), 1);
    EXPECT_STREQ(area_->Scripts().Queue().GetItems()[0].description,
                 "对 rb2510(买) 执行止损（止损触发: 2500.000，浮动: 0.000，方式: 0,0）");
    EXPECT_EQ(Logged(0), "1|可用数量（1）小于止损数量，以可用数量下单;");
}

// A stop for four lots covers two lines of one key. Today's line gives all its 3 lots, sent as 13,
// and yesterday's the remaining 1 of its 2, sent as 11. Each part gets its own log entry.
TEST_F(StopMonitorTest, ASharedListClosesTodaysPartFirstThenYesterdays) {
    TradingOptions.StopTrigger = 1;
    const int yesterday = AddPosition('2', 2, 0, 1);
    const int today = AddPosition('2', 3, 0, 2);
    AddStop(today, 4, 2500, 0, 0, 0);
    ASSERT_EQ(At(yesterday).stopList, At(today).stopList);
    Tick(2499, 2498, 2500);
    EXPECT_EQ(Sent(), "rb2510@SHFE 13 3 2498.000;rb2510@SHFE 11 1 2498.000;");
    EXPECT_EQ(Nodes(today), "");
    const std::string fired = Logged(3009);
    EXPECT_NE(fired.find("7|自动|rb2510|2|1|2|3|2500.000|0.000|0.000|"), std::string::npos) << fired;
    EXPECT_NE(fired.find("7|自动|rb2510|2|1|1|1|2500.000|0.000|0.000|"), std::string::npos) << fired;
}

TEST_F(StopMonitorTest, TheClosingPriceFollowsTheStopPriceSetting) {
    struct Case {
        int setting, offsetTicks;
        char direction;
        const char* sent;
    } cases[] = {
        {0, 2, '2', "rb2510@SHFE 11 1 2499.200;"},  // bid 2499.6 less two ticks of 0.2
        {1, 0, '2', "rb2510@SHFE 11 1 2500.000;"},  // the queue price of a sell: ask 1
        {2, 0, '2', "rb2510@SHFE 11 1 2200.000;"},  // the lower limit
        {2, 0, '3', "rb2510@SHFE 01 1 3300.000;"},  // the upper limit
        {3, 0, '2', "rb2510@SHFE 11 1 2500.600;"},  // 2500.7 cut down to whole ticks of 0.2
    };
    // A tick of 0.2 cannot be held exactly in a double, so the cases also test the rounding to the
    // tick.
    area_->Stores().contracts.GetItems()[0].priceTick = 0.2;
    TradingOptions.StopTrigger = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ReleasePositionStopOrders(area_->Stores().positions);
        area_->Stores().positions.SetCount(0);
        area_->Scripts().Clear();
        // Sent lists everything the broker was given, so orders of the case before have to go.
        broker_.sent.clear();
        TradingOptions.StopLPrice = c.setting;
        TradingOptions.PriceOffsetSSell = c.offsetTicks;
        const int p = AddPosition(c.direction, 1);
        // Each stop lies on the side that the first quote has already passed: 2499.8 is below
        // 2500.7 for a long, and 2500.2 above 2499.3 for a short.
        AddStop(p, 1, c.direction == '2' ? 2500.7 : 2499.3, 0, 0, 0);
        Tick(c.direction == '2' ? 2499.8 : 2500.2, 2499.6, 2500);
        EXPECT_EQ(Sent(), c.sent);
    }
    EXPECT_DOUBLE_EQ(TriggerTickPrice(2500.7, 0.2), 2500.6);
    // A price already on the grid must stay there. A plain division that came out just under a
    // whole number would drop it a tick, to 2500.4.
    EXPECT_DOUBLE_EQ(TriggerTickPrice(2500.6, 0.2), 2500.6);
}

// Both stops lie above 2480 and fire on the same quote, asking for 2 + 2 lots of a position of 3.
// The first order's claim on 2 leaves the second only 1, before any push has frozen a lot.
TEST_F(StopMonitorTest, TwoNodesOnOneQuoteSeeEachOthersClaim) {
    TradingOptions.StopTrigger = 1;
    const int p = AddPosition('2', 3);
    AddStop(p, 2, 2500, 0, 0, 0);
    AddStop(p, 2, 2490, 0, 0, 0);
    Tick(2480, 2479, 2481);
    EXPECT_EQ(Sent(), "rb2510@SHFE 11 2 2479.000;rb2510@SHFE 11 1 2479.000;");
    EXPECT_EQ(Nodes(p), "");
}

TEST_F(StopMonitorTest, UnitsOnTheirWayToBeClosedAreNeverClosedAgain) {
    TradingOptions.StopTrigger = 1;
    const int p = AddPosition('2', 3);
    AddStop(p, 3, 2500, 0, 0, 0);
    Tick(2499, 2498, 2500);
    ASSERT_EQ(broker_.sent.size(), 1u);
    // The closing order is out, but its push has not frozen the units yet; the trader sets a new stop meanwhile.
    AddStop(p, 3, 2495, 0, 0, 0);
    Tick(2490, 2489, 2491);
    EXPECT_EQ(broker_.sent.size(), 1u) << Sent();
    EXPECT_EQ(Nodes(p), "") << "a sole list drops the node it could not order";
    // The push arrives and freezes them: still nothing to close.
    At(p).frozenVolume = 3;
    CVexaOrderField o;
    // Clears the fields not set below.
    memset(&o, 0, sizeof o);
    strcpy(o.code, "rb2510");
    strcpy(o.orderRef, "1");
    strcpy(o.orderSysId, "S1");
    o.orderStatus = '3';
    o.volume = 3;
    area_->Scripts().TrackScriptOrderState(&o);
    // The push names the order by its reference, 1, which is how the claim is found and dropped.
    EXPECT_EQ(area_->Monitor().ClaimedVolume(At(p)), 0);
    AddStop(p, 3, 2485, 0, 0, 0);
    Tick(2480, 2479, 2481);
    EXPECT_EQ(broker_.sent.size(), 1u);
    // One entry for each of the two later stops, at 2495 and 2485, that found nothing to order.
    EXPECT_EQ(Logged(0), "1|可用数量为0，未能转让;1|可用数量为0，未能转让;");
}

// At 2480 both conditions of the node hold, the stop at 2500 and the take-profit at 2450. All lots
// of both lines are frozen, so the stop-loss cannot order, and the take-profit must not be tried
// in its place. Unlike a sole list, the shared one keeps the node for a later quote.
TEST_F(StopMonitorTest, AStopLossThatHeldKeepsTheTakeProfitUntested) {
    TradingOptions.StopTrigger = 1;
    const int yesterday = AddPosition('2', 2, 2, 1);
    const int today = AddPosition('2', 3, 3, 2);
    AddStop(today, 4, 2500, 0, 2450, 0);
    // The outcome depends on the list being shared, so that is checked first.
    ASSERT_EQ(At(yesterday).stopList, At(today).stopList);
    Tick(2480, 2479, 2481);
    EXPECT_EQ(Sent(), "") << "nothing available: the shared node waits";
    EXPECT_EQ(Nodes(today), "v4 s2500.0 t0.0 p2450.0 r0.0;");
    EXPECT_EQ(Logged(3009), "") << "neither a stop-loss nor a take-profit fired";
}

TEST_F(StopMonitorTest, AFiringLogsTheQuoteSnapshot) {
    TradingOptions.StopTrigger = 1;
    const int p = AddPosition('2', 1);
    AddStop(p, 1, 2500, 0, 0, 0);
    // Puts a quote into the history without firing, as 2510 is above the stop.
    Tick(2510, 2509, 2511);
    GetMarket(0)->quotes[0].bid[0].volume = 7;
    GetMarket(0)->quotes[0].ask[0].volume = 9;
    Tick(2499, 2498, 2500);
    // The firing quote comes first with its bid and ask volumes, then the quote before it as last,
    // bid and ask. History that was never filled is written as zeros.
    EXPECT_EQ(Logged(3003),
              "rb2510|2499.000|2498.000|7|2500.000|9|2510.000|2509.000|2511.000|0.000|0.000|0.000|0.000|0.000|0.000|"
              "0.000|0.000|0.000|0.000|0.000|0.000;");
}

}  // namespace

namespace {

TEST_F(StopMonitorTest, TheAutomaticStopDefaultsAreLoggedPerContractKey) {
    AddContract("ag2512", "SHFE", 1, 1);
    AddContract("rb2510", "SHFE", 1, 0);  // a second contract of one key is logged once
    // The values are loss, take-profit and floating ticks. The sell line of rb2510 has no loss
    // ticks, so its 4 floating ticks are logged as 0; ag2512 has only floating ticks, so nothing
    // is left to log. The file has to be written before the defaults are loaded.
    market_->Tree().WriteFile("VexaUser/8001/Consign.ini",
                              "[AutoBuyStop]\r\nrb2510=5,8,2\r\n[AutoSellStop]\r\nrb2510=0,6,4\r\nag2512=0,0,3\r\n");
    area_->Monitor().LoadAutoStopDefaults();
    // Floating ticks count only with loss ticks; a key with nothing set is left out.
    EXPECT_EQ(Logged(3018), "rb2510|2|5|8|2;rb2510|3|0|6|0;;");
}

}  // namespace
