// The position book: trades opening, adding to and closing position lines, the stops attached to new volume, today's
// open part of a line, the profits shown and the order of stop orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/common_calculator.h"
#include "core/logger_library.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "tests/trading/trading_fixture.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "tests/shared/table_fixture.h"
#include "trading/position_book.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trade_lists.h"
#include "trading/trade_words.h"

namespace {

using namespace tradingtest;

// Drives the position book with hand-built lines and trades and compares the outcome as text. Line
// and Fill are short literals that MakeLine and MakeTrade widen into zeroed records; SetLines puts
// lines in the store, Update receives one trade, and Lines, Stops and Calls turn the store, a stop
// list and the recorded notices into strings. The hooks and the frame write into one vector, so
// the order between row changes, dialog notices and subscriptions is checked too. The later tests
// call the calculations directly: script stops, today's open part, profits and the order of stop
// nodes.
std::string Num(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// The nodes of a record's stop list, in order.
std::string Stops(const InvestorPosition_Lite& p) {
    std::string text;
    // A record without a list and a record with an empty list both give an empty text, so tests
    // that care about the difference check the pointer itself.
    for (const StopOrder* n = p.stopList ? p.stopList->Head() : nullptr; n; n = n->next)
        text += "v" + std::to_string(n->volume) + " s" + Num(n->stop) + " t" + Num(n->trail) + " p" + Num(n->profit) +
                " r" + Num(n->reference) + " e" + std::to_string(n->expiry) + ";";
    return text;
}

// Records every call the book makes into the stop dialog, and what the position list is told, in order.
class RecordingHooks : public PositionBookHooks, public vxtest::UnseenListsView {
  public:
    std::vector<std::string> calls;
    bool dialogOpen = false;
    // Must point at the area's lists before a row is shown, because ShowPositionRow reads the
    // row's columns through it.
    const TradeLists* lists = nullptr;

    bool StopDialogOpen() override { return dialogOpen; }
    void CloseStopDialog() override {}
    void StopDialogPositionChanged(InvestorPosition_Lite* p, const StopOrder* added) override {
        calls.push_back(std::string("dialog ") + (p ? p->code : "none") +
                        (added ? " +" + std::to_string(added->volume) : ""));
    }
    void ShowPositionRows() override { calls.push_back("rebuild"); }
    void ShowPositionRow(int index) override {
        // Columns 3 to 6 are the volume, the closable part, the open average and the position
        // average; 7 and 8 are the floating and the position profit. A row index out of range
        // throws instead of reading past the rows.
        const auto& c = lists->PositionRows().at(size_t(index)).columns;
        calls.push_back("row " + std::to_string(index) + " " + c[3] + " " + c[4] + " " + c[5] + " " + c[6] + " [" +
                        c[7] + "|" + c[8] + "]");
    }
};

// The hooks are the position list's view too, and hear of the subscription.
class SubscribingFrame : public vxtest::TradeFrameStandIn {
  public:
    // Both the frame's list view and its subscription notices end up in the hooks' vector, which
    // keeps their relative order.
    explicit SubscribingFrame(RecordingHooks& hooks) : calls(&hooks.calls) { lists = &hooks; }
    std::vector<std::string>* calls;
    void UpdateSubscription(bool incremental) override {
        calls->push_back(incremental ? "subscribe incremental" : "subscribe");
    }
};

// Direction is '2' for long and '3' for short. Kind 0 is a mixed line, 1 yesterday's and 2
// today's. A base average left at 0 takes the matching average of the line, so a base of exactly 0
// cannot be asked for here.
struct Line {
    const char* code;
    char direction;
    uint8_t kind;
    int volume;
    double open, position;
    double baseOpen = 0, basePosition = 0;
    bool stops = false;
};

// Direction is '0' for buy and '1' for sell; offset is '0' for open, '1' for close and '3' for
// close-today. A buy therefore opens a long line or closes a short one.
struct Fill {
    const char* code;
    char direction, offset;
    int volume;
    double price;
    const char* orderRef = "1";
    const char* time = "10:00:00";
};

// Copies the texts with strcpy, so a reference must leave room for its terminator; the test of a
// completely filled reference writes the field itself.
Trade_Lite MakeTrade(const Fill& f) {
    Trade_Lite t;
    memset(&t, 0, sizeof t);
    strcpy(t.code, f.code);
    t.direction = f.direction;
    t.offsetFlag = f.offset;
    t.hedgeFlag = '1';
    strcpy(t.orderRef, f.orderRef);
    strcpy(t.tradeTime, f.time);
    t.price = f.price;
    t.volume = f.volume;
    return t;
}

InvestorPosition_Lite MakeLine(const Line& l) {
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    strcpy(p.code, l.code);
    p.direction = l.direction;
    p.hedgeFlag = '1';
    p.positionKind = l.kind;
    p.volume = l.volume;
    p.openAvgPrice = l.open;
    p.positionAvgPrice = l.position;
    p.baseOpenAvgPrice = l.baseOpen ? l.baseOpen : l.open;
    p.basePositionAvgPrice = l.basePosition ? l.basePosition : l.position;
    // The line is tied to no quote, which is why rows built from it show empty profits, the [|] in
    // the expected calls.
    p.stkptr = kInvalidStkPtr;
    p.stopList = nullptr;
    return p;
}

CContractInfo Contract(const char* code, const char* exchange, double tick) {
    CContractInfo c;
    memset(&c, 0, sizeof c);
    strcpy(c.code, code);
    strcpy(c.exchangeId, exchange);
    c.contractMultiple = 10;
    c.priceTick = tick;
    c.stkptr = kInvalidStkPtr;
    return c;
}

class PositionBook : public ::testing::Test {
  protected:
    void SetUp() override {
        // The user path, the feature rights and the trader functions are globals shared with other
        // tests; TearDown restores the first two and empties the third.
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        memcpy(savedRights_, FeatureRightBytes, sizeof savedRights_);
        // With all rights clear, opening trades get no default stops, so a test sees stops only
        // where it asks for them.
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
        TraderApi = {};
        // The account number names the folder under VexaUser in which the stop files are looked up
        // below.
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        // SHFE keeps today's positions apart, DCE does not.
        TraderApi.ProcessCloseToday = [](const char* exchange) { return strcmp(exchange, "SHFE") == 0 ? 1 : 0; };
        hooks_.lists = &area_.TradingLists();
        area_.Stores().contracts.Add(Contract("cu2405", "SHFE", 10));
        area_.Stores().contracts.Add(Contract("a2405", "DCE", 1));
    }
    void TearDown() override {
        strcpy(UserPath, savedUserPath_);
        memcpy(FeatureRightBytes, savedRights_, sizeof savedRights_);
        TraderApi = {};
    }
    // Lines marked with stops share one list per line: a stop-loss node of 3 units at 1.
    void SetLines(const std::vector<Line>& lines) {
        // The stop lists are reached through the records, so they are released while the records
        // still exist; clearing the store first would lose the pointers.
        ReleasePositionStopOrders(area_.Stores().positions);
        area_.Stores().positions.Clear();
        for (const Line& l : lines) {
            area_.Stores().positions.Add(MakeLine(l));
            if (l.stops) {
                InvestorPosition_Lite& p = Last();
                // A failed assertion here leaves SetLines only; the calling test carries on with
                // the lines added so far.
                ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 3, 1, 0, 0, 0, 0));
            }
        }
        area_.TradingLists().RebuildPositions();
        // The rebuild above is itself reported to the hooks, so the record is emptied to leave
        // only what the tested trade causes.
        hooks_.calls.clear();
    }
    // Needs at least one position; on an empty store the index would be -1.
    InvestorPosition_Lite& Last() {
        EArray<InvestorPosition_Lite>& p = area_.Stores().positions;
        return p.GetItems()[p.GetCount() - 1];
    }
    InvestorPosition_Lite& At(int i) { return area_.Stores().positions.GetItems()[i]; }
    void AddTodaysTrades(const std::vector<Fill>& fills) {
        for (const Fill& f : fills) area_.Stores().trades.Add(MakeTrade(f));
    }
    std::string Lines() const {
        std::string text;
        EArray<InvestorPosition_Lite>& p = const_cast<TradeArea&>(area_).Stores().positions;
        for (int i = 0; i < p.GetCount(); ++i) {
            const InvestorPosition_Lite& l = p.GetItems()[i];
            char one[160];
            // The two flags appear only when set, so an expected text without them also checks
            // that the book left them alone.
            snprintf(one, sizeof one, "%s %c k%d v%d %.4f %.4f%s%s;", l.code, l.direction, l.positionKind, l.volume,
                     l.openAvgPrice, l.positionAvgPrice, l.requeryFlag ? " requery" : "",
                     l.changedFlag ? " changed" : "");
            text += one;
        }
        return text;
    }
    std::string Calls() const {
        std::string text;
        for (const std::string& c : hooks_.calls) text += c + ";";
        return text;
    }

    vxtest::RuntimeTree tree_;
    RecordingHooks hooks_;
    // Declaration order matters: the frame takes the hooks, and the area takes both, so each must
    // be constructed before its user and destroyed after it.
    SubscribingFrame frame_{hooks_};
    TradeArea area_{frame_, hooks_};
    char savedUserPath_[260];
    uint8_t savedRights_[100];
};

// One row a scenario: lines and today's trades before, the pushed trade, the lines and the calls after.
TEST_F(PositionBook, TradesOpenAddToAndCloseLinesAsTheTableSays) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        // Trades already in the store when the tested one arrives. In the re-averaging case the
        // long opens are 4 at 110 and 2 at 120, while the sell-open of 5 belongs to the short
        // side. Of the 7 units left, 6 are today's and 1 comes from the base at 100, so the
        // average is (440 + 240 + 100) / 7 = 111.4286.
        std::vector<Fill> today;
        Fill trade;
        const char* after;
        // An empty text means the view must hear nothing, as when no line matches the trade. A
        // changed line gives one row call, while a line added or deleted gives a rebuild followed
        // by an incremental subscription.
        const char* calls;
    };
    // In the close-today case, opens of 3 at 70100 and 2 at 70300 face an earlier close-today of
    // 4. That takes the first 3 and one at 70300, so the one left sets the average to 70300. Its
    // trade says CU2405, so codes match regardless of case. A partial close marks mixed and
    // yesterday's lines for a new query, but not today's.
    const std::vector<Case> cases = {
        {"a buy-open adds to the long line at the weighted averages",
         {{"a2405", '2', 0, 2, 100, 100}},
         {},
         {"a2405", '0', '0', 3, 110},
         "a2405 2 k0 v5 106.0000 106.0000 changed;",
         "row 0 5 5 106 106 [|];"},
        {"a sell-close of a mixed line re-averages today's opens over the base",
         {{"a2405", '2', 0, 8, 104, 103, 100, 100}},
         {{"a2405", '0', '0', 4, 110}, {"a2405", '0', '0', 2, 120}, {"a2405", '1', '0', 5, 90}},
         {"a2405", '1', '1', 1, 130},
         "a2405 2 k0 v7 111.4286 111.4286 requery changed;",
         "row 0 7 7 111.429 111.429 [|];"},
        {"a close-today of today's line takes today's remaining opens",
         {{"cu2405", '3', 2, 5, 70000, 70000}},
         {{"cu2405", '1', '0', 3, 70100}, {"cu2405", '1', '0', 2, 70300}, {"cu2405", '0', '3', 4, 70000}},
         {"CU2405", '0', '3', 1, 70000},
         "cu2405 3 k2 v4 70300.0000 70300.0000 changed;",
         "row 0 4 4 70300 70300 [|];"},
        {"a close of yesterday's line asks for it again",
         {{"cu2405", '2', 1, 5, 70000, 69000}},
         {},
         {"cu2405", '1', '1', 2, 71000},
         "cu2405 2 k1 v3 70000.0000 69000.0000 requery changed;",
         "row 0 3 3 70000 69000 [|];"},
        {"offset 6 closes a line of any kind",
         {{"cu2405", '2', 1, 5, 70000, 70000}},
         {},
         {"cu2405", '1', '6', 1, 71000},
         "cu2405 2 k1 v4 70000.0000 70000.0000 requery changed;",
         "row 0 4 4 70000 70000 [|];"},
        {"a whole close deletes the line, releases its stops and rebuilds the list",
         {{"a2405", '2', 0, 2, 100, 100, 0, 0, true}, {"a2405", '3', 0, 1, 100, 100}},
         {},
         {"a2405", '1', '1', 2, 101},
         "a2405 3 k0 v1 100.0000 100.0000;",
         "rebuild;subscribe incremental;"},
        {"a new line on a separating exchange is today's, sorted into the store",
         {{"zn2405", '2', 0, 1, 20000, 20000}},
         {},
         {"cu2405", '0', '0', 2, 70000},
         "cu2405 2 k2 v2 70000.0000 70000.0000 changed;zn2405 2 k0 v1 20000.0000 20000.0000;",
         "rebuild;subscribe incremental;"},
        {"a new line elsewhere is mixed",
         {},
         {},
         {"a2405", '1', '0', 2, 100},
         "a2405 3 k0 v2 100.0000 100.0000 changed;",
         "rebuild;subscribe incremental;"},
        {"a new today's line shares the stop list of yesterday's",
         {{"cu2405", '2', 1, 3, 69000, 69000, 0, 0, true}},
         {},
         {"cu2405", '0', '0', 1, 70000},
         "cu2405 2 k1 v3 69000.0000 69000.0000;cu2405 2 k2 v1 70000.0000 70000.0000 changed;",
         "rebuild;subscribe incremental;"},
        {"a buy-close without a short line changes nothing",
         {{"a2405", '2', 0, 2, 100, 100}},
         {},
         {"a2405", '0', '1', 1, 100},
         "a2405 2 k0 v2 100.0000 100.0000;",
         ""},
        {"a close-today does not reduce yesterday's line",
         {{"cu2405", '2', 1, 5, 70000, 70000}},
         {},
         {"cu2405", '1', '3', 1, 70000},
         "cu2405 2 k1 v5 70000.0000 70000.0000;",
         ""},
        {"a contract outside the tradable contracts changes nothing",
         {{"m2405", '2', 0, 2, 3000, 3000}},
         {},
         {"m2405", '0', '0', 1, 3000},
         "m2405 2 k0 v2 3000.0000 3000.0000;",
         ""},
    };
    for (const Case& c : cases) {
        SetLines(c.lines);
        // Averages are worked out from the stored trades, so trades left from the previous case
        // would shift the next result.
        area_.Stores().trades.Clear();
        AddTodaysTrades(c.today);
        hooks_.calls.clear();
        area_.Book().Update(MakeTrade(c.trade));
        EXPECT_EQ(Lines(), c.after) << c.name;
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
}

TEST_F(PositionBook, AWholeCloseOfASharedListTrimsItAndTellsTheDialog) {
    hooks_.dialogOpen = true;
    SetLines({{"cu2405", '2', 1, 2, 69000, 69000, 0, 0, true}, {"cu2405", '2', 2, 1, 70000, 70000, 0, 0, true}});
    // The rest of the test rests on both lines holding the same list; two separate lists would
    // make the trimming below meaningless.
    ASSERT_EQ(At(0).stopList, At(1).stopList);
    // A plain close on SHFE goes to yesterday's line and takes its 2 units whole. One unit of
    // today's line remains, which caps the volume of the shared stops.
    area_.Book().Update(MakeTrade({"cu2405", '1', '1', 2, 71000}));
    EXPECT_EQ(Lines(), "cu2405 2 k2 v1 70000.0000 70000.0000;");
    // The dialog is told of the surviving line first, with no added node, and the list is rebuilt
    // after that.
    EXPECT_EQ(Calls(), "dialog cu2405;rebuild;subscribe incremental;");
    ASSERT_TRUE(At(0).stopList);
    EXPECT_EQ(At(0).stopList->Count(), 1);
    EXPECT_EQ(Stops(At(0)), "v1 s1 t0 p0 r0 e0;") << "cut down to the part left";
    // An eight-byte header and one node of 56 bytes. The file name is the contract code followed
    // by 21, matching the line's direction and hedge flag.
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/stoporder/cu240521.sto").size(), 8u + 56u);
}

TEST_F(PositionBook, AWholeCloseOfALineAloneFreesItsListAndLeavesAnEmptyFile) {
    SetLines({{"a2405", '2', 0, 2, 100, 100, 0, 0, true}});
    area_.Book().Update(MakeTrade({"a2405", '1', '1', 2, 101}));
    EXPECT_EQ(Lines(), "");
    // The length is passed explicitly because the header ends in a zero byte, which a plain C
    // string would drop.
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/stoporder/a240521.sto"), std::string("vxstop2\0", 8));
}

TEST_F(PositionBook, ANewTodaysLineSharesTheListOfYesterdays) {
    SetLines({{"cu2405", '2', 1, 3, 69000, 69000, 0, 0, true}});
    area_.Book().Update(MakeTrade({"cu2405", '0', '0', 1, 70000}));
    ASSERT_EQ(area_.Stores().positions.GetCount(), 2);
    ASSERT_TRUE(At(0).stopList);
    EXPECT_EQ(At(0).stopList, At(1).stopList);
    // Two lines now hold the list. The trade brings no stop node of its own, as the rights are
    // clear and this contract has no stop distances.
    EXPECT_EQ(At(0).stopList->Count(), 2);
}

class PositionStops : public PositionBook {
  protected:
    void SetUp() override {
        // Has to run first: it clears the rights and adds the contracts whose distances are set
        // below.
        PositionBook::SetUp();
        Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        ASSERT_EQ(area_.Log().Open("8001", 20240312), 1);
        // Index 1 is a2405, the second contract added by the base SetUp. Its price tick is 1, so
        // the tick counts below are also price distances.
        CContractInfo& a = area_.Stores().contracts.GetItems()[1];
        a.buyStopTicks = 5;
        a.buyProfitTicks = 10;
        a.buyTrailTicks = 2;
        a.sellStopTicks = 4;
        a.sellProfitTicks = 0;
        a.sellTrailTicks = 1;
        area_.StopExpiredDefault = 0;
    }
    // The 3009 records of the day's log, their texts joined.
    std::string Logged() {
        // The log is closed before its file is read, so call this once, after the last trade of a
        // test.
        area_.Log().Close();
        std::string log = tree_.ReadFile("VexaUser/8001/tradelog/20240312.phl"), texts;
        // The marker is six characters long, so the text starts at at + 6 and runs to the line
        // break. One entry per record also shows how many were written.
        for (size_t at = log.find("|3009|"); at != std::string::npos; at = log.find("|3009|", at + 1))
            texts += log.substr(at + 6, log.find("\r\n", at) - at - 6) + ";";
        return texts;
    }
    // Stands on the same day as the log opened in SetUp, and is constructed before SetUp runs.
    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 0};
};

TEST_F(PositionStops, AnOrderScriptsOwnStopsComeFirst) {
    // The key is the order reference and the value is stop, trail and profit. For reference 7
    // these win over the contract's distances, which would have put the stop at 105 for a buy at
    // 110.
    tree_.WriteFile("VexaUser/8001/scriptorder.ini", "[Order]\r\n7=95.000,2.000,120.000\r\n8=0,2,120\r\n");
    FeatureRightBytes[0] = 0x04;
    SetLines({{"a2405", '2', 0, 2, 100, 100}});
    area_.Book().Update(MakeTrade({"a2405", '0', '0', 3, 110, "7"}));
    area_.Book().Update(MakeTrade({"a2405", '0', '0', 1, 100, "8"}));
    // The averages run on from trade to trade: (2 * 100 + 3 * 110) / 5 = 106, then (530 + 100) / 6
    // = 105.
    EXPECT_EQ(Calls(), "row 0 5 5 106 106 [|];row 0 6 6 105 105 [|];");
    EXPECT_EQ(Stops(At(0)), "v3 s95 t2 p120 r110 e0;v1 s0 t0 p120 r100 e0;") << "a trail without a stop is dropped";
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/stoporder/a240521.sto").size(), 8u + 2 * 56u);
    EXPECT_EQ(Logged(), "0|条件单;0|条件单;");
}

TEST_F(PositionStops, AnOrderReferenceFillingItsFieldIsReadToTheFieldsEnd) {
    const std::string ref(32, '9');
    // The second key is a trap: a read running past the 32-character reference would pick up the X
    // and find a stop of 80 instead of 95.
    tree_.WriteFile("VexaUser/8001/scriptorder.ini", "[Order]\r\n" + ref + "=95,0,0\r\n" + ref + "X=80,0,0\r\n");
    Trade_Lite trade = MakeTrade({"a2405", '0', '0', 1, 100});
    memcpy(trade.orderRef, ref.data(), sizeof trade.orderRef);
    trade.orderSysId[0] = 'X';  // the byte after the field is not part of the reference
    area_.Book().Update(trade);
    // The feature rights are still clear here, so stops from the script file do not depend on the
    // stop-loss right.
    EXPECT_EQ(Stops(At(0)), "v1 s95 t0 p0 r100 e0;");
}

// A new line's stops are saved at once, as a growing line's are.
TEST_F(PositionStops, TheContractsDefaultsNeedTheStopLossRight) {
    struct Case {
        // Goes into the first rights byte. 0x04 sets only the stop-loss bit and 0xFB sets every
        // other bit, so the last case shows that no other right in this byte stands in for it.
        uint8_t rights;
        Fill trade;
        const char* add;
        const char* logged;
    };
    // A buy at 100 gets a stop of 100 - 5 = 95 and a profit of 100 + 10 = 110. A sell gets its
    // stop on the other side, 100 + 4 = 104, and no profit because its distance is 0.
    const std::vector<Case> cases = {
        {0x04, {"a2405", '0', '0', 2, 100}, "v2 s95 t2 p110 r100 e0;", "0|自动;"},
        {0x04, {"a2405", '1', '0', 2, 100}, "v2 s104 t1 p0 r100 e0;", "0|自动;"},
        {0xFB, {"a2405", '0', '0', 2, 100}, "", ""},
    };
    for (const Case& c : cases) {
        FeatureRightBytes[0] = c.rights;
        SetLines({});
        hooks_.calls.clear();
        area_.Book().Update(MakeTrade(c.trade));
        EXPECT_EQ(Stops(At(0)), c.add) << int(c.rights) << c.trade.direction;
    }
    // Three trades leave two entries: the one made without the right is not logged either.
    EXPECT_EQ(Logged(), "0|自动;0|自动;");
}

TEST_F(PositionStops, OnlyAProfitDistanceGivesAProfitAlone) {
    CContractInfo& a = area_.Stores().contracts.GetItems()[1];
    a.buyStopTicks = 0;
    FeatureRightBytes[0] = 0x04;
    area_.Book().Update(MakeTrade({"a2405", '0', '0', 2, 100}));
    // The trail distance of 2 is still set on the contract, but without a stop neither a trail nor
    // a reference price is stored. The profit is 100 + 10 = 110.
    EXPECT_EQ(Stops(At(0)), "v2 s0 t0 p110 r0 e0;");
    EXPECT_EQ(Logged(), "0|自动;");
}

// The row of a changed line shows its volume, the part not held by close orders, the averages and the profits at the
// contract's live quote, prices divided by the contract's scale.
TEST(PositionRow, ShowsTheClosablePartAndTheProfitsAtTheQuote) {
    vxtest::MarketSetup shfe;
    shfe.id = 2000;
    shfe.folder = "shfe";
    shfe.varieties = {{100, "CU", {{900, 1500}}}};
    vxtest::MarketTree market({shfe});
    market.NameTable("shfe", {{"cu2405", "沪铜2405"}});
    market.Tree().WriteFile("vexa/cfg/holiday.ini", "");
    ASSERT_TRUE(market.Init());
    QuoteRecord& quote = GetMarket(0)->quotes[0];
    // The feed holds prices as whole numbers, 1000 to one unit of price for this contract.
    quote.last = 71000 * 1000;
    quote.prevClose = 70000 * 1000;
    // This test has no fixture, so it saves the rights itself and puts them back on its last line.
    uint8_t rights[100];
    memcpy(rights, FeatureRightBytes, sizeof rights);
    memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
    TraderApi = {};

    RecordingHooks hooks;
    SubscribingFrame frame(hooks);
    TradeArea area(frame, hooks);
    hooks.lists = &area.TradingLists();
    CContractInfo contract = Contract("cu2405", "SHFE", 10);
    contract.contractMultiple = 5;
    area.Stores().contracts.Add(contract);
    InvestorPosition_Lite line = MakeLine({"cu2405", '2', 0, 2, 70000, 69500});
    line.frozenVolume = 1;
    // Ties the line to the quote set above; without it the profit columns would stay empty.
    line.stkptr = STKPTR(&GetMarket(0)->nameTable[0]).ToInt();
    area.Stores().positions.Add(line);
    area.TradingLists().RebuildPositions();
    hooks.calls.clear();

    // The averages become (2 * 70000 + 70300) / 3 = 70100 and (2 * 69500 + 70300) / 3 = 69766.667.
    // At 71000 with a multiple of 5, the profits are 900 * 3 * 5 = 13500 and 1233.333 * 3 * 5 =
    // 18500. One unit is frozen, so 2 of 3 can be closed.
    area.Book().Update(MakeTrade({"cu2405", '0', '0', 1, 70300}));
    quote.last = InvalidQuoteValue;  // no deal yet on the feed
    // No trades of today are in the store, so the averages fall back to the base, 70000 and 69500.
    // At the previous close of 70000 that gives 0 and 500 * 2 * 5 = 5000.
    area.Book().Update(MakeTrade({"cu2405", '1', '1', 1, 70600}));
    std::string calls;
    for (const std::string& c : hooks.calls) calls += c + ";";
    EXPECT_EQ(calls,
              "row 0 3 2 70100 69766.667 [13500|18500];"
              "row 0 2 1 70000 69500 [0|5000];")
        << "after the close the previous close stands in for the missing last price";
    memcpy(FeatureRightBytes, rights, sizeof rights);
}

TEST(ExpressStopValue, NeedsTwoCommasAndReadsNothingElseAsANumber) {
    struct Case {
        const char* value;
        double stop, trail, profit;
    };
    // With fewer than two commas the whole value counts as nothing. With two, each part stands
    // alone: a part that is empty, not a number or too large for a double becomes 0 and the others
    // are kept.
    for (const Case& c : std::vector<Case>{{"95.000,2.000,120.000", 95, 2, 120},
                                           {"95,2", 0, 0, 0},
                                           {"", 0, 0, 0},
                                           {"abc,2,x", 0, 2, 0},
                                           {",,7", 0, 0, 7},
                                           {"1e999,1,1", 0, 1, 1}}) {
        const ExpressStop e = ParseExpressStop(c.value);
        EXPECT_EQ(e.stop, c.stop) << c.value;
        EXPECT_EQ(e.trail, c.trail) << c.value;
        EXPECT_EQ(e.profit, c.profit) << c.value;
    }
}

InvestorPosition_Lite Position(char direction, int volume) {
    return MakeLine({"a2405", direction, 0, volume, 0, 0});
}

TEST(TodaysOpenPart, CloseTodayTradesTakeOffTheFirstOpens) {
    EArray<Trade_Lite> trades(256);
    // The close-today of 4 takes the 3 at 100 and then 1 at 110, although that open comes later in
    // the list, which leaves 1 at 110. The plain close of 9 takes nothing off.
    for (const Fill& f : std::vector<Fill>{{"a2405", '0', '0', 3, 100},
                                           {"A2405", '1', '3', 4, 0},
                                           {"a2405", '0', '0', 2, 110},
                                           {"a2405", '0', '0', 5, 90, "1"},
                                           {"a2405", '1', '1', 9, 0}})
        trades.Add(MakeTrade(f));
    trades.GetItems()[3].hedgeFlag = '3';  // another hedge flag's open does not count
    // Left uninitialised on purpose of the check: both results must be written even when no open
    // matches, as in the short query below.
    int32_t volume;
    double average;
    SumTradesForPosition(trades, "a2405", '2', '1', 1, Position('2', 5), volume, average);
    EXPECT_EQ(volume, 1);
    EXPECT_DOUBLE_EQ(average, 110);
    SumTradesForPosition(trades, "a2405", '3', '1', 1, Position('3', 5), volume, average);
    EXPECT_EQ(volume, 0) << "no short opens today";
    EXPECT_EQ(average, 0);
}

TEST(TodaysOpenPart, APartBeyondThePositionIsTakenFromTheLatestOpens) {
    EArray<Trade_Lite> trades(256);
    for (const Fill& f : std::vector<Fill>{{"a2405", '0', '0', 3, 100}, {"a2405", '0', '0', 2, 110}})
        trades.Add(MakeTrade(f));
    int32_t volume;
    double average;
    // The opens make 5 units against a position of 4. Counting back from the latest gives 2 at 110
    // and 2 at 100, an average of 105.
    SumTradesForPosition(trades, "a2405", '2', '1', 1, Position('2', 4), volume, average);
    EXPECT_EQ(volume, 4);
    EXPECT_DOUBLE_EQ(average, (2 * 110 + 2 * 100) / 4.0);
    SumTradesForPosition(trades, "a2405", '2', '1', 0, Position('2', 4), volume, average);
    EXPECT_EQ(volume, 4) << "the opens beyond the position are taken off the first";
    EXPECT_DOUBLE_EQ(average, (2 * 100 + 2 * 110) / 4.0);
    // A position larger than today's opens does not stretch them: the result stays at 5 units,
    // averaging (3 * 100 + 2 * 110) / 5 = 104.
    SumTradesForPosition(trades, "a2405", '2', '1', 0, Position('2', 7), volume, average);
    EXPECT_EQ(volume, 5);
    EXPECT_DOUBLE_EQ(average, 104);
}

TEST(PositionProfits, ByLastPriceElsePreviousCloseWithTheTaxFactor) {
    struct Case {
        char direction;
        double last, prevClose, positionAvg, tax;
        const char* floating;
        const char* position;
    };
    // Volume 2, multiple 10 and an open average of 100 give (105 - 100) * 20 = 100 and (105 - 98)
    // * 20 = 140. A tax of 25 divides both by 1.25, giving 80 and 112. At -100 that divisor would
    // be 0, so the rate is ignored. Without a last price and a previous close, or without a
    // position average, the text concerned is empty.
    for (const Case& c : std::vector<Case>{{'2', 105, 99, 98, 0, "100", "140"},
                                           {'3', 105, 99, 98, 0, "-100", "-140"},
                                           {'2', 0, 99, 98, 0, "-20", "20"},
                                           {'2', 0, 0, 98, 0, "", ""},
                                           {'2', 105, 99, 0, 0, "100", ""},
                                           {'2', 105, 99, 98, 25, "80", "112"},
                                           {'2', 105.333, 99, 98, 0, "106.66", "146.66"},
                                           {'2', 105, 99, 98, -100, "100", "140"}}) {
        InvestorPosition_Lite p = MakeLine({"a2405", c.direction, 0, 2, 100, c.positionAvg});
        PositionQuote q;
        q.last = c.last;
        q.prevClose = c.prevClose;
        char floating[32], position[32];
        PositionProfitTexts(p, &q, 10, c.tax, 0, floating, position);
        EXPECT_STREQ(floating, c.floating) << c.direction << c.last << " tax " << c.tax;
        EXPECT_STREQ(position, c.position) << c.direction << c.last << " tax " << c.tax;
    }
    // Filled beforehand to show that the call empties the text instead of leaving it untouched.
    char floating[32] = "x", position[32] = "x";
    PositionProfitTexts(Position('2', 2), nullptr, 10, 0, 0, floating, position);
    EXPECT_STREQ(floating, "") << "no quote contract, no profit";
}

TEST(PositionProfits, ForlinkTakesItsOwnPricesByTheAccountFlag) {
    // A global that other tests read, reset on the last line; the checks between are EXPECTs, so a
    // failed one does not skip the reset.
    IsForlinkSystem = 1;
    PositionQuote q;
    q.last = 105;
    q.prevClose = 99;
    q.prevSettlement = 102;
    q.settlement = 104;
    InvestorPosition_Lite p = MakeLine({"a2405", '2', 0, 2, 100, 98});
    // Scales the result: the first floating profit is (105 - 100) * 2 * 10 * 0.5 = 50.
    p.plFactor = 0.5;
    char floating[32], position[32];
    PositionProfitTexts(p, &q, 10, 0, '3', floating, position);
    EXPECT_STREQ(floating, "50");
    EXPECT_STREQ(position, "20");
    PositionProfitTexts(p, &q, 10, 0, '1', floating, position);
    EXPECT_STREQ(floating, "40");
    EXPECT_STREQ(position, "40");
    p.positionKind = 2;
    PositionProfitTexts(p, &q, 10, 0, '4', floating, position);
    EXPECT_STREQ(position, "-");
    IsForlinkSystem = 0;
}

TEST(PositionProfits, ATaxRateOfMinusAHundredOrBelowCountsAsNone) {
    vxtest::RuntimeTree tree;
    // The limit is exact: -99.5 is still accepted, since 1 - 0.995 leaves a positive factor, while
    // -100 and anything lower, like text that is no number, reads as 0.
    for (const auto& [text, rate] : std::vector<std::pair<std::string, double>>{
             {"12.5", 12.5}, {"-100", 0}, {"-250", 0}, {"abc", 0}, {"-99.5", -99.5}}) {
        tree.WriteFile("vexa/cfg/usersetting.ini", "[Parameter]\r\nTaxRate=" + text + "\r\n");
        EXPECT_EQ(ReadTaxRate(), rate) << text;
    }
}

TEST(StopNodeOrder, StopsFirstThenNearestByDirection) {
    struct Case {
        char direction;
        double stopA, profitA, stopB, profitB;
        int sign;
    };
    // A negative sign puts A first. A node with a stop precedes one with only a profit. On a long
    // line the higher stop comes first, as a falling price meets 96 before 95, and the lower
    // profit comes first; a short line reverses both. Equal stops tie even when their profits
    // differ.
    for (const Case& c : std::vector<Case>{{'2', 95, 0, 0, 110, -1},
                                           {'2', 0, 110, 95, 0, 1},
                                           {'2', 96, 0, 95, 0, -1},
                                           {'3', 96, 0, 95, 0, 1},
                                           {'2', 95, 120, 95, 110, 0},
                                           {'2', 0, 110, 0, 120, -1},
                                           {'3', 0, 110, 0, 120, 1}}) {
        const int r = CompareStopNodes(c.direction, c.stopA, c.profitA, c.stopB, c.profitB);
        // Reduces the result to -1, 0 or 1, as only its sign matters to the order.
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << c.direction << " " << c.stopA << "/" << c.profitA << " vs " << c.stopB << "/" << c.profitB;
    }
}

}  // namespace
