// The real-time subscription: the sources' priority over 256 candidates, the right test of the filtered sources,
// the local link's code lookup, and what an incremental run sends.
#include "mainframe/subscription_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "core/login_result.h"
#include "marketdata/blocks.h"
#include "marketdata/data_agent.h"
#include "marketdata/info_client.h"
#include "marketdata/instrument_lookup.h"
#include "net/real_clnt.h"
#include "tests/shared/table_fixture.h"

namespace {

using Entries = std::vector<std::pair<int, int>>;  // market, instrument

Entries EntriesOf(const EArray<STKMS>& list) {
    Entries out;
    for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetAt(i).market, list.GetAt(i).index);
    return out;
}

// Stands in for the real-time client and owns the list handed to it: a new Subscribe deletes the
// previous list, and the destructor the last one. sent keeps copies of the entries, so a test can
// still read earlier runs whose lists are gone.
class FakeClient : public SubscriptionClient {
  public:
    struct Sent {
        Entries entries;
        int fresh;
    };
    ~FakeClient() override { delete current; }
    const EArray<STKMS>* Subscription() const override { return current; }
    int Subscribe(EArray<STKMS>* list, uint16_t freshCount) override {
        // The old list goes first, so the builder must hand over a newly allocated list and never
        // the pointer Subscription returned.
        delete current;
        current = list;
        sent.push_back({EntriesOf(*list), freshCount});
        return 0;
    }
    bool HasMarketRight(int market, int variety) const override { return !denied.count({market, variety}); }

    EArray<STKMS>* current = nullptr;
    std::vector<Sent> sent;
    std::set<std::pair<int, int>> denied;
};

// Serves the builder's sources from plain fields. The builder asks again on a later run, so a test
// changes what is wanted between two UpdateSubscription calls by editing the fields.
class FakeSources : public SubscriptionSources {
  public:
    // Without a fake, the live client.
    SubscriptionClient* RealtimeClient() override { return client ? client : LiveRealtimeClient(); }
    bool PageExists() const override { return page; }
    std::string LocalLinkSsb() const override { return ssb; }
    std::vector<STKPTR> PositionInstruments() const override { return positions; }
    std::vector<STKMS> ConditionOrderInstruments() const override { return conditionOrders; }
    std::vector<STKPTR> PendingAlarmInstruments() const override { return alarms; }
    int CellCount() const override { return static_cast<int>(cells.size()); }
    void CollectStocks(int cell, EArray<STKMS>& list) override {
        for (const STKMS& s : cells[cell]) list.Add(s);
    }
    const BlockRecord* QuoteStripBlock(int& cellCount) const override {
        cellCount = stripCells;
        return strip;
    }

    SubscriptionClient* client = nullptr;
    bool page = true;
    std::string ssb;
    std::vector<STKPTR> positions, alarms;
    std::vector<STKMS> conditionOrders;
    std::vector<std::vector<STKMS>> cells;
    const BlockRecord* strip = nullptr;
    int stripCells = 0;
};

// Positions: 0 sse (1000; variety 0 indexes 000001 and 000300, variety 1 the stocks 600000 on), 1 shfe (2000, SR1505
// in variety 0, CU1506 in variety 1), 2 cffex (2300, the four notional-bond codes and IF1506).
constexpr int kSse = 0, kShfe = 1, kCffex = 2;
// More stocks than the 256 entries a subscription holds, so a single view can overflow it.
constexpr int kStocks = 400;

// The order of the returned setups gives the market positions, so it must match kSse, kShfe and
// kCffex; the ids 1000, 2000 and 2300 are a separate numbering.
std::vector<vxtest::MarketSetup> Markets() {
    std::vector<vxtest::SessionSetup> day = {{900, 1130}, {1300, 1500}};
    vxtest::MarketSetup sse, shfe, cffex;
    sse.id = 1000;
    sse.kind = 0;
    sse.folder = "sse";
    sse.capacity = 1000;
    sse.varieties = {{1, "ZS", day}, {2, "GP", day}};
    shfe.id = 2000;
    shfe.folder = "shfe";
    shfe.varieties = {{100, "SR", day}, {100, "CU", day}};
    cffex.id = 2300;
    cffex.folder = "cffex";
    cffex.varieties = {{100, "TF", day}, {100, "IF", day}};
    return {sse, shfe, cffex};
}

class SubscriptionBuilderTest : public testing::Test {
  protected:
    // Writes the name tables to disk before SetUp loads them. An instrument's index is its place
    // in its table: 000001 is 0, 000300 is 1 and 600000 is 2, which Stock and Ref rely on.
    // Inserting a row shifts the indexes the tests expect.
    SubscriptionBuilderTest() : tree_(Markets()) {
        std::vector<vxtest::InstrumentSetup> stocks = {{"000001", "上证指数", 0}, {"000300", "沪深300", 0}};
        for (int i = 0; i < kStocks; ++i) stocks.push_back({std::to_string(600000 + i), "股票", 1});
        tree_.NameTable("sse", stocks);
        tree_.NameTable("shfe", {{"SR1505", "白糖1505", 0}, {"CU1506", "铜1506", 1}});
        tree_.DataFile("shfe/nametble.vx", ExtraCode("SR1505") + ExtraCode("CU1506"));
        tree_.NameTable("cffex", {{"040203", "TF03", 0},
                                  {"040206", "TF06", 0},
                                  {"040209", "TF09", 0},
                                  {"040212", "TF12", 0},
                                  {"IF1506", "沪深1506", 1}});
        tree_.DataFile("cffex/nametble.vx", ExtraCode("TF03") + ExtraCode("TF06") + ExtraCode("TF09") +
                                                ExtraCode("TF12") + ExtraCode("IF1506"));
    }
    void SetUp() override {
        ASSERT_TRUE(tree_.Init());
        SetInfoClient(new vxtest::ScriptedClient(&infoLog_));
        sources_.client = &client_;
    }
    // The info client, the agent table and the data centre are process-wide; left filled, they
    // would put instruments of one test into the next one's list.
    ~SubscriptionBuilderTest() override {
        DestroyInfoClient();
        DataAgentTable().Clear();
        DataCenter::FreeInstance();
    }

    static std::string ExtraCode(const std::string& code) {
        std::string field(21, '\0');
        memcpy(&field[0], code.data(), code.size());
        return field;
    }
    static STKMS Stock(int i) { return STKMS(kSse, static_cast<uint16_t>(2 + i)); }
    static STKPTR Ref(int market, int index) {
        return STKPTR(static_cast<uint8_t>(market), 0, static_cast<uint16_t>(index));
    }
    static std::pair<int, int> E(const STKMS& s) { return {s.market, s.index}; }
    // No source asks for these four; the builder adds them itself, after the local link and the
    // positions and before the condition orders.
    static Entries Bonds() { return {{kCffex, 0}, {kCffex, 1}, {kCffex, 2}, {kCffex, 3}}; }
    static std::string SsbRow(const std::string& code) {
        std::string row(44, '\0');
        memcpy(&row[0], code.data(), code.size() < 44 ? code.size() : 44);
        return row;
    }
    static void AddAgent(const STKMS& s, bool active) {
        CDataAgent agent;
        agent.stock = Ref(s.market, s.index).ToInt();
        agent.windowCount = active ? 1 : 0;
        DataAgentTable().Add(agent);
    }
    static void ShowStatusBar() { GetCenterByType(GetDataCenter(), kSBStockDataCenter)->Init(nullptr); }
    // A view cell showing stocks [from, from + n).
    void View(int from, int n) {
        std::vector<STKMS> cell;
        for (int i = from; i < from + n; ++i) cell.push_back(Stock(i));
        sources_.cells.push_back(cell);
    }
    const FakeClient::Sent& Last() const { return client_.sent.back(); }

    vxtest::ScriptedClient::Log infoLog_;
    vxtest::MarketTree tree_;
    FakeClient client_;
    FakeSources sources_;
    SubscriptionBuilder builder_{sources_};
};

TEST_F(SubscriptionBuilderTest, AddStockUniqueFindsAnEqualEntryFromTheEnd) {
    EArray<STKMS> list(4);
    EXPECT_EQ(SubscriptionBuilder::AddStockUnique(list, STKMS(1, 2)), 0);
    // Market and index are both compared: (2, 1) is not (1, 2) and is appended at position 1,
    // while the repeated (1, 2) yields its old position 0.
    EXPECT_EQ(SubscriptionBuilder::AddStockUnique(list, STKMS(2, 1)), 1);
    EXPECT_EQ(SubscriptionBuilder::AddStockUnique(list, STKMS(1, 2)), 0);
    EXPECT_EQ(SubscriptionBuilder::AddInstrumentByCode(list, kShfe, "CU1506"), 2);
    EXPECT_EQ(SubscriptionBuilder::AddInstrumentByCode(list, kShfe, "AL1506"), -1);
    EXPECT_EQ(SubscriptionBuilder::AddInstrumentByCode(list, 255, "CU1506"), -1);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(SubscriptionBuilderTest, SourcesAreCollectedInPriorityOrder) {
    sources_.ssb = SsbRow("CU1506");
    sources_.positions = {Ref(kSse, 10), Ref(255, 0), Ref(kShfe, 0)};
    sources_.conditionOrders = {STKMS(kSse, 11), STKMS(kSse, 10)};
    sources_.alarms = {Ref(kCffex, 4)};
    View(20, 2);  // first cell: collected last
    View(30, 1);
    AddAgent(Stock(40), true);
    AddAgent(Stock(41), false);  // a released slot
    ShowStatusBar();
    // Three members but a strip of two cells: the instruments 50 and 51 are on show, and 52 is not
    // sent.
    std::vector<BLKSTKPTR> members = {{kSse, 1, 50, 0, {}}, {kSse, 1, 51, 1, {}}, {kSse, 1, 52, 2, {}}};
    BlockRecord block{};
    block.memberCount = 3;
    block.members = members.data();
    sources_.strip = &block;
    sources_.stripCells = 2;

    builder_.UpdateSubscription(false);
    ASSERT_EQ(client_.sent.size(), 1u);
    // CU1506 from the local link, then the two valid positions; the view cells follow further down
    // as 30, 20, 21 because the last cell is collected first.
    Entries expected = {{kShfe, 1}, {kSse, 10}, {kShfe, 0}};
    for (auto e : Bonds()) expected.push_back(e);
    for (auto e : Entries{{kSse, 11},
                          {kCffex, 4},
                          E(Stock(30)),
                          E(Stock(20)),
                          E(Stock(21)),
                          E(Stock(40)),
                          {kSse, 0},
                          {kSse, 1},
                          {kSse, 50},
                          {kSse, 51}})
        expected.push_back(e);
    EXPECT_EQ(Last().entries, expected);
    EXPECT_EQ(Last().fresh, static_cast<int>(expected.size()));
}

// The limit cuts from the end: position, four bonds, condition order and alarm take 7 slots, which
// leaves 249 for the view. Stock(3) is already there as the position, so those 249 run from
// Stock(0) to Stock(249) without it, and the agent and the status bar find no room.
TEST_F(SubscriptionBuilderTest, OverTheLimitTheEarlierSourcesWin) {
    sources_.positions = {Ref(kSse, 5)};
    sources_.conditionOrders = {STKMS(kShfe, 0)};
    sources_.alarms = {Ref(kShfe, 1)};
    View(0, 300);
    AddAgent(STKMS(kCffex, 4), true);
    ShowStatusBar();

    builder_.UpdateSubscription(false);
    Entries sent = Last().entries;
    ASSERT_EQ(sent.size(), 256u);
    Entries head = {{kSse, 5}};
    for (auto e : Bonds()) head.push_back(e);
    head.push_back({kShfe, 0});
    head.push_back({kShfe, 1});
    EXPECT_EQ(Entries(sent.begin(), sent.begin() + 7), head);
    EXPECT_EQ(sent[7], E(Stock(0)));
    // The view's Stock(3) is the position's instrument: listed once, it leaves its slot to the next.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), E(Stock(3))), 1);
    EXPECT_EQ(sent.back(), E(Stock(249)));
    EXPECT_EQ(Last().fresh, 256);
}

// The local link, positions, condition orders, alarms and agents are tested for the right, while
// the view cells and the status bar are not. All of the former name a denied variety here.
TEST_F(SubscriptionBuilderTest, MissingRightDropsOnlyFromFilteredSources) {
    client_.denied = {{kSse, 1}, {kShfe, 1}};
    sources_.ssb = SsbRow("CU1506");
    sources_.positions = {Ref(kSse, 2)};
    sources_.conditionOrders = {STKMS(kSse, 3)};
    sources_.alarms = {Ref(kSse, 4)};
    AddAgent(STKMS(kSse, 5), true);
    sources_.cells = {{STKMS(kSse, 6), STKMS(kShfe, 1)}};
    ShowStatusBar();
    // Replaces the bar's first row: market id 1000 and code 600005 resolve to index 2 + 5 = 7, the
    // {kSse, 7} expected below.
    static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter))
        ->SetRow(0, "股,1000,600005,2");

    builder_.UpdateSubscription(false);
    Entries expected = Bonds();
    for (auto e : Entries{{kSse, 6}, {kShfe, 1}, {kSse, 7}, {kSse, 1}}) expected.push_back(e);
    EXPECT_EQ(Last().entries, expected);
}

// Two views showing one instrument, a view listing one twice, and later sources asking for them again: the server
// would push a repeated entry as often again, so each instrument is listed once, where it first came.
TEST_F(SubscriptionBuilderTest, EachInstrumentIsListedOnceWhereItFirstCame) {
    sources_.positions = {Ref(kSse, Stock(7).index)};
    // The second cell is collected first and gives 8 and 3; the first cell then has nothing new,
    // since 7 is a position and 3 is listed.
    sources_.cells = {{Stock(3), Stock(7), Stock(3)}, {Stock(8), Stock(3)}};
    AddAgent(Stock(3), true);
    AddAgent(Stock(9), true);
    AddAgent(Stock(7), true);
    std::vector<BLKSTKPTR> members = {{kSse, 1, 7 + 2, 0, {}}, {kSse, 1, 9 + 2, 1, {}}};
    BlockRecord block{};
    block.memberCount = 2;
    block.members = members.data();
    sources_.strip = &block;
    sources_.stripCells = 2;

    builder_.UpdateSubscription(false);
    Entries expected = {E(Stock(7))};
    for (auto e : Bonds()) expected.push_back(e);
    for (auto e : Entries{E(Stock(8)), E(Stock(3)), E(Stock(9))}) expected.push_back(e);
    EXPECT_EQ(Last().entries, expected);
    EXPECT_EQ(Last().fresh, static_cast<int>(expected.size()));
}

TEST_F(SubscriptionBuilderTest, LocalLinkTriesAOneDigitYearCodeWithTheDecade) {
    std::string unterminated(44, 'X');
    // SR505 is found as SR1505. The empty row and the row without a terminator are passed over and
    // reading goes on behind them; the last row is cut to 20 of its 44 bytes and is ignored
    // although its code is whole.
    sources_.ssb = SsbRow("SR505") + SsbRow("") + unterminated + SsbRow("IF1506") + SsbRow("CU1506").substr(0, 20);

    builder_.UpdateSubscription(false);
    Entries expected = {{kShfe, 0}, {kCffex, 4}};
    for (auto e : Bonds()) expected.push_back(e);
    EXPECT_EQ(Last().entries, expected);
}

// An incremental run compares the collected set with the client's current list. Equal sets send
// nothing, removals alone send the shorter list with a fresh count of 0, and additions go to the
// front with the fresh count telling how many leading entries are new.
TEST_F(SubscriptionBuilderTest, IncrementalRunSendsOnlyWhatChanged) {
    View(0, 3);
    builder_.UpdateSubscription(true);  // no previous list: sent whole
    ASSERT_EQ(client_.sent.size(), 1u);
    EXPECT_EQ(Last().fresh, 7);

    builder_.UpdateSubscription(true);
    EXPECT_EQ(client_.sent.size(), 1u);

    sources_.cells.clear();
    View(0, 2);
    builder_.UpdateSubscription(true);
    ASSERT_EQ(client_.sent.size(), 2u);
    Entries shrunk = Bonds();
    shrunk.push_back(E(Stock(0)));
    shrunk.push_back(E(Stock(1)));
    EXPECT_EQ(Last().entries, shrunk);
    EXPECT_EQ(Last().fresh, 0);

    View(9, 1);
    View(5, 1);  // collected before the first cell: cells run from the last
    builder_.UpdateSubscription(true);
    ASSERT_EQ(client_.sent.size(), 3u);
    // A complete run would start with the bonds; here the two new entries move ahead of them, so
    // that a count of 2 is enough to mark them.
    Entries reordered = {E(Stock(5)), E(Stock(9))};
    for (auto e : shrunk) reordered.push_back(e);
    EXPECT_EQ(Last().entries, reordered);
    EXPECT_EQ(Last().fresh, 2);

    builder_.UpdateSubscription(false);  // a complete run sends even when nothing changed
    ASSERT_EQ(client_.sent.size(), 4u);
    EXPECT_EQ(Last().fresh, 8);
}

TEST_F(SubscriptionBuilderTest, NothingIsBuiltWithoutBothClientsAndThePage) {
    View(0, 1);
    sources_.page = false;
    builder_.UpdateSubscription(false);
    sources_.page = true;
    // With no fake the live client is asked for, so this step relies on earlier tests having left
    // no real client set.
    sources_.client = nullptr;
    builder_.UpdateSubscription(false);
    sources_.client = &client_;
    DestroyInfoClient();
    builder_.UpdateSubscription(false);
    EXPECT_TRUE(client_.sent.empty());
}

TEST_F(SubscriptionBuilderTest, LiveClientTakesTheListUnderTheLoginsRights) {
    MarketRight saved[96];
    // The table is global and is put back at the end; the array has to be exactly its size, as its
    // sizeof governs the copy.
    memcpy(saved, MarketRightTable, sizeof saved);
    memset(MarketRightTable, 0, sizeof MarketRightTable);
    // The row is keyed by market id, and the top bit stands for variety 0. Index 0 passes; index 2
    // is a stock of variety 1 and is dropped. The bonds are listed although market 2300 has no
    // row, so they do not depend on the right.
    MarketRightTable[0] = {1000, 0x80000000u};  // variety 0 of market 1000 only
    TRealDataClnt client;                       // not connected: the send fails, the list is kept
    SetRealClient(&client);
    FakeSources live;
    live.positions = {Ref(kSse, 0), Ref(kSse, 2)};
    SubscriptionBuilder(live).UpdateSubscription(false);
    // Undone before the first ASSERT, which could return early and leave the global pointing at a
    // client on this stack frame.
    SetRealClient(nullptr);
    memcpy(MarketRightTable, saved, sizeof saved);

    ASSERT_NE(client.Subscription, nullptr);
    Entries expected = {{kSse, 0}};
    for (auto e : Bonds()) expected.push_back(e);
    EXPECT_EQ(EntriesOf(*client.Subscription), expected);
}

}  // namespace
