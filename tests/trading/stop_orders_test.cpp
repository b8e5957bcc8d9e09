// The stop lists of the positions: adding with merging, order, trimming to the held volume, the summary, and the
// account's stop files (their layout, the load on a trading day, the older formats, damaged files and failed saves).
#include "trading/set_stop_order_dlg.h"
#include "trading/stop_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/trade_account.h"
#include "tests/trading/trading_fixture.h"
#include "testing/harness.h"
#include "trading/trade_area.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"

namespace {

using namespace tradingtest;

std::string Num(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// Walks the next links from the head, so the text also shows the list's order. A null list and a
// list without nodes both give "", so tests that care about the difference compare the pointer
// itself.
std::string Nodes(const StopOrderPointer* list) {
    std::string text;
    for (const StopOrder* n = list ? list->Head() : nullptr; n; n = n->next)
        text += "v" + std::to_string(n->volume) + " s" + Num(n->stop) + " t" + Num(n->trail) + " p" + Num(n->profit) +
                " r" + Num(n->reference) + " e" + std::to_string(n->expiry) + ";";
    return text;
}

// Code, direction and hedge flag together name the line's stop file: rb2510, '2' and the default
// '1' give rb251021.sto, and m2601 with '3' gives m260131.sto. The kind does not enter the name.
InvestorPosition_Lite Position(const char* code, char direction, int volume, uint8_t kind = 0, char hedge = '1') {
    return tradetest::PositionLine(code, direction, volume, kind, hedge);
}

// Trail and reference stay zero. The memset also clears whatever padding the struct has, since
// FileOf copies its raw bytes into the file.
StopFileNode FileNode(int volume, double stop, double profit, int expiry) {
    StopFileNode n;
    memset(&n, 0, sizeof n);
    n.volume = volume;
    n.stop = stop;
    n.profit = profit;
    n.expiry = expiry;
    return n;
}

// The magic is copied with its length of 8, so its closing zero byte is kept. Of each node only
// the first size bytes are written: 56 is a whole record, while 48 ends just before the expiry and
// so gives a record of the older format.
std::string FileOf(const std::vector<StopFileNode>& nodes, const char magic[8] = kStopMagic2, size_t size = 56) {
    std::string bytes(magic, 8);
    for (const StopFileNode& n : nodes) bytes.append(reinterpret_cast<const char*>(&n), size);
    return bytes;
}

// Each test fills the position store, works on the stop lists hanging from its records, and then
// reads back nodes, stop files or log. Everything is for account 8001 on 2024-03-12, and the
// clock, the log's day and the expected expiries must keep agreeing on that day.
class StopLists : public ::testing::Test {
  protected:
    void SetUp() override {
        Install(tree_, VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        // The account and day given here decide the path that Logged reads,
        // 8001/tradelog/20240312.phl.
        ASSERT_EQ(area_.Log().Open("8001", 20240312), 1);
    }
    // Runs while area_ still exists, because the fixture's members are destroyed only after
    // TearDown.
    void TearDown() override { ReleasePositionStopOrders(area_.Stores().positions); }
    // Returns the record in the store, not the argument. A list attached through it is therefore
    // the one that Save, Load and At see.
    InvestorPosition_Lite& Add(const InvestorPosition_Lite& p) {
        area_.Stores().positions.Add(p);
        return At(area_.Stores().positions.GetCount() - 1);
    }
    InvestorPosition_Lite& At(int i) { return area_.Stores().positions.GetItems()[i]; }
    // The texts of the log's records of one code, each closed by ';'.
    std::string Logged(int code) {
        // The log is closed before its file is read, so a test calls this only after the actions
        // whose records it wants.
        area_.Log().Close();
        const std::string log = tree_.ReadFile("VexaUser/8001/tradelog/20240312.phl");
        const std::string mark = "|" + std::to_string(code) + "|";
        std::string texts;
        for (size_t at = 0; at < log.size();) {
            const size_t end = log.find("\r\n", at);
            const std::string line = log.substr(at, end - at);
            // The code is compared at the first bar only, so the same number further along a line
            // does not match. What stands before that bar is dropped: "…|3006|rb2510|2" yields
            // "rb2510|2;".
            const size_t bar = line.find('|');
            if (line.compare(bar, mark.size(), mark) == 0) texts += line.substr(bar + mark.size()) + ";";
            // For a last line without a line end, find gives npos: substr has then taken the rest,
            // and at moves to the size to end the loop. Otherwise the two bytes of the line end
            // are skipped.
            at = end == std::string::npos ? log.size() : end + 2;
        }
        return texts;
    }
    std::string StoPath(const char* name) { return std::string("VexaUser/8001/stoporder/") + name; }

    vxtest::RuntimeTree tree_;
    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 0};
    tradetest::Account8001 account_{true};
    vxtest::TradeFrameStandIn frame_;
    // Declared after frame_, which it is built with, so the frame is constructed first and
    // destroyed last.
    TradeArea area_{frame_, ProgramStopDialog()};
};

TEST_F(StopLists, AddingMergesSamePricesUpToAHundredUnits) {
    struct Step {
        int volume;
        double stop, trail, profit;
        // Nonzero makes a day stop, whose expiry becomes the clock's day, 20240312. Zero leaves
        // the expiry at 0, a permanent stop.
        int today;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* nodes;
    };
    // The limit of a merged node is inclusive: 50 + 50 makes one node of 100, but 60 + 60 would be
    // 120 and stays two. Prices are compared after cutting to thousandths: 12.3454 and 12.3456
    // both become 12.345 and merge under the first price, while 12.3449 becomes 12.344 and stays
    // apart. In the last case 0.00005 and 0.0001 count as no price.
    const std::vector<Case> cases = {
        {"5 + 5 at one stop", {{5, 2500, 0, 0, 0}, {5, 2500, 0, 0, 0}}, "v10 s2500 t0 p0 r0 e0;"},
        {"60 + 60 is over a hundred",
         {{60, 2500, 0, 0, 0}, {60, 2500, 0, 0, 0}},
         "v60 s2500 t0 p0 r0 e0;v60 s2500 t0 p0 r0 e0;"},
        {"50 + 50 is a hundred", {{50, 2500, 0, 0, 0}, {50, 2500, 0, 0, 0}}, "v100 s2500 t0 p0 r0 e0;"},
        {"thousandths by truncation",
         {{1, 12.3454, 0, 0, 0}, {1, 12.3456, 0, 0, 0}, {1, 12.3449, 0, 0, 0}},
         "v2 s12.3454 t0 p0 r0 e0;v1 s12.3449 t0 p0 r0 e0;"},
        {"a floating step needs a stop-loss", {{2, 0, 5, 2600, 0}}, "v2 s0 t0 p2600 r0 e0;"},
        {"a trail without reference and no last price is fixed", {{2, 2500, 5, 0, 0}}, "v2 s2500 t0 p0 r0 e0;"},
        {"a day stop and a permanent one stay apart",
         {{1, 2500, 0, 0, 1}, {1, 2500, 0, 0, 0}, {1, 2500, 0, 0, 1}},
         "v2 s2500 t0 p0 r0 e20240312;v1 s2500 t0 p0 r0 e0;"},
        {"no volume or no price adds nothing", {{0, 2500, 0, 0, 0}, {3, 0, 0, 0, 0}, {3, 0.00005, 0, 0.0001, 0}}, ""},
    };
    for (const Case& c : cases) {
        // The lists are reached through the records, so they must be released before Clear drops
        // the records.
        ReleasePositionStopOrders(area_.Stores().positions);
        area_.Stores().positions.Clear();
        // The held volume of 100 is below the 120 of the second case, where both nodes remain:
        // adding does not trim.
        InvestorPosition_Lite& p = Add(Position("rb2510", '2', 100));
        // The answer is true even where nothing is added, as in the last case, so only the node
        // text tells the two apart.
        for (const Step& s : c.steps)
            EXPECT_TRUE(AddStopOrder(area_.Stores().positions, p, s.volume, s.stop, s.trail, s.profit, 0, s.today));
        EXPECT_EQ(Nodes(p.stopList), c.nodes) << c.name;
    }
}

TEST_F(StopLists, ATrailWithoutReferenceArmsAtTheLastPrice) {
    vxtest::MarketSetup shfe;
    shfe.id = 2000;
    shfe.folder = "shfe";
    shfe.varieties = {{100, "RB", {{900, 1500}}}};
    vxtest::MarketTree market({shfe});
    market.NameTable("shfe", {{"rb2510", "螺纹2510"}});
    market.Tree().WriteFile("vexa/cfg/holiday.ini", "");
    ASSERT_TRUE(market.Init());
    // Quotes hold prices as whole thousandths, so this is 3125, the r3125 expected below.
    GetMarket(0)->quotes[0].last = 3125 * 1000;
    InvestorPosition_Lite p = Position("rb2510", '2', 4);
    // The last price is found through this link to the name table. It is set before Add because
    // the store gets its record from p.
    p.stkptr = STKPTR(&GetMarket(0)->nameTable[0]).ToInt();
    InvestorPosition_Lite& line = Add(p);
    // With reference 0 the trail arms at the last price, 3125. The next call gives 3110, which is
    // kept although a last price is known.
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, line, 2, 3100, 5, 0, 0, 0));
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, line, 2, 3090, 5, 0, 3110, 0));
    EXPECT_EQ(Nodes(line.stopList), "v2 s3100 t5 p0 r3125 e0;v2 s3090 t5 p0 r3110 e0;");
}

// Records belong to one line when code, direction and hedge flag agree. The code is compared
// without regard to case and the kind does not count, so the first two records share one list.
TEST_F(StopLists, ANewListGoesToEveryRecordOfTheLine) {
    InvestorPosition_Lite& a = Add(Position("rb2510", '2', 3, 1));
    Add(Position("RB2510", '2', 2, 2));
    Add(Position("rb2510", '3', 2));
    Add(Position("rb2510", '2', 2, 0, '3'));
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, a, 2, 3000, 0, 0, 0, 0));
    EXPECT_EQ(At(0).stopList, At(1).stopList);
    // Only one node was added, so Count is here the number of records holding the list and not the
    // number of nodes.
    EXPECT_EQ(At(0).stopList->Count(), 2);
    EXPECT_EQ(At(2).stopList, nullptr) << "the other direction";
    EXPECT_EQ(At(3).stopList, nullptr) << "the other hedge flag";
}

TEST_F(StopLists, OrderAndSummaryFollowTheDirection) {
    struct Case {
        char direction;
        std::vector<std::pair<double, double>> nodes;  // stop, profit; volumes 5, 3, 2, 1 …
        const char* sorted;
        double stop;
        int stopVolume;
        double profit;
        int profitVolume;
    };
    // Stops come first, nearest to the market at the head: falling for direction '2', rising for
    // '3'. Nodes with only a profit follow, rising for '2' and falling for '3'. The summary takes
    // the nearest price of each sort, wherever its node stands: in the third case 2600 wins over
    // the 2650 at the head. In the last case the two 2600 stops merged on adding, 2 + 1 = 3.
    const std::vector<Case> cases = {
        {'2', {{2480, 0}, {2490, 0}, {0, 2600}}, "2490/0;2480/0;0/2600;", 2490, 3, 2600, 2},
        {'3', {{2520, 0}, {2510, 0}}, "2510/0;2520/0;", 2510, 3, 0, 0},
        {'2', {{0, 2700}, {0, 2600}, {2480, 2650}}, "2480/2650;0/2600;0/2700;", 2480, 2, 2600, 3},
        {'3', {{0, 2400}, {0, 2500}, {2600, 0}, {2600, 0}}, "2600/0;0/2500;0/2400;", 2600, 3, 2500, 3},
    };
    // The volumes differ so that the summary's volume shows which node it came from.
    const int volumes[] = {5, 3, 2, 1};
    for (const Case& c : cases) {
        ReleasePositionStopOrders(area_.Stores().positions);
        area_.Stores().positions.Clear();
        InvestorPosition_Lite& p = Add(Position("rb2510", c.direction, 20));
        for (size_t i = 0; i < c.nodes.size(); ++i)
            ASSERT_TRUE(
                AddStopOrder(area_.Stores().positions, p, volumes[i], c.nodes[i].first, 0, c.nodes[i].second, 0, 0));
        // Adding leaves the ordering to this call, so it comes before the walk that reads the
        // order.
        SortStopOrders(p);
        std::string sorted;
        for (const StopOrder* n = p.stopList->Head(); n; n = n->next)
            sorted += Num(n->stop) + "/" + Num(n->profit) + ";";
        EXPECT_EQ(sorted, c.sorted) << c.direction;
        double stop, profit;
        int stopVolume, profitVolume;
        GetStopSummary(p, stop, stopVolume, profit, profitVolume);
        EXPECT_EQ(stop, c.stop) << c.sorted;
        EXPECT_EQ(stopVolume, c.stopVolume) << c.sorted;
        EXPECT_EQ(profit, c.profit) << c.sorted;
        EXPECT_EQ(profitVolume, c.profitVolume) << c.sorted;
    }
}

TEST_F(StopLists, TrimmingCutsStopsFirstThenProfitsAlone) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::pair<double, double>>> nodes;
        bool changed;
        const char* after;
    };
    // Stops and profits are each held to 4 on their own. In the first case the stops total 6, so
    // the head loses 2 (3 to 1), and the profit node goes from 5 to 4. In the second the node with
    // both prices already uses all 4 for profits, so the 2 of the profit-only node go. In the
    // third 2 and 4 both fit, although together they are 6.
    const std::vector<Case> cases = {
        {"stop-losses from the head, then the profit",
         {{3, {2500, 0}}, {3, {2490, 0}}, {5, {0, 2600}}},
         true,
         "v1 s2500 t0 p0 r0 e0;v3 s2490 t0 p0 r0 e0;v4 s0 t0 p2600 r0 e0;"},
        {"a profit-only node cut to nothing goes",
         {{4, {2500, 2600}}, {2, {0, 2700}}},
         true,
         "v4 s2500 t0 p2600 r0 e0;"},
        {"within the held volume nothing changes",
         {{2, {2500, 0}}, {4, {0, 2600}}},
         false,
         "v2 s2500 t0 p0 r0 e0;v4 s0 t0 p2600 r0 e0;"},
    };
    for (const Case& c : cases) {
        ReleasePositionStopOrders(area_.Stores().positions);
        area_.Stores().positions.Clear();
        // Held 4: 3 yesterday's and 1 today's; another contract's volume does not count.
        InvestorPosition_Lite& p = Add(Position("rb2510", '2', 3, 1));
        for (const auto& [volume, prices] : c.nodes)
            ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, volume, prices.first, 0, prices.second, 0, 0));
        Add(Position("rb2510", '2', 1, 2));
        Add(Position("rb2601", '2', 9));
        EXPECT_EQ(TrimStopOrders(area_.Stores().positions, At(0)), c.changed) << c.name;
        EXPECT_EQ(Nodes(At(0).stopList), c.after) << c.name;
    }
}

TEST_F(StopLists, ACopyTakesOnlyValidNodesAndEmptyOnesAreRemoved) {
    InvestorPosition_Lite& p = Add(Position("rb2510", '2', 10));
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 2, 2500, 0, 0, 0, 0));
    // AddStop on the list itself accepts a node without prices, which AddStopOrder would leave
    // out.
    ASSERT_TRUE(p.stopList->AddStop(p.stkptr, 1, 0, 0, 0, 0, 0));  // an empty row as the dialog makes
    ASSERT_TRUE(p.stopList->AddStop(p.stkptr, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(p.stopList->PricedVolume(), 2);
    // The two empty rows did not merge and count here with 1 each, 2 + 1 + 1 = 4, while
    // PricedVolume leaves them out.
    EXPECT_EQ(p.stopList->TotalVolume(), 4);
    StopOrderPointer copy(*p.stopList);
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(Nodes(&copy), "v2 s2500 t0 p0 r0 e0;");
    // Two empty rows stand after the priced node. The argument spares one of them, so that a row
    // still being edited can survive the clean-up.
    p.stopList->RemoveEmpty(2);
    EXPECT_EQ(Nodes(p.stopList), "v2 s2500 t0 p0 r0 e0;v1 s0 t0 p0 r0 e0;") << "the kept row stays";
}

TEST_F(StopLists, TheFileHoldsTheMagicAndEachValidNodeAtItsOffsets) {
    InvestorPosition_Lite& p = Add(Position("rb2510", '2', 10));
    Add(Position("m2601", '3', 1));
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 3, 3100.5, 2, 3300, 3120, 1));
    ASSERT_TRUE(p.stopList->AddStop(p.stkptr, 1, 0, 0, 0, 0, 0));  // invalid: not written
    // A null position saves the files of all lines, here two. The answer false means that nothing
    // failed.
    EXPECT_FALSE(area_.Stops().Save(nullptr, false));
    const std::string bytes = tree_.ReadFile(StoPath("rb251021.sto"));
    ASSERT_EQ(bytes.size(), 8u + 56u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("vxstop2\0", 8));
    // Offsets count from the start of the record, after the 8 bytes of the magic. memcpy is used
    // since the string's bytes need not be aligned for the type.
    auto i32 = [&](size_t at) {
        int32_t v;
        memcpy(&v, bytes.data() + 8 + at, 4);
        return v;
    };
    auto f64 = [&](size_t at) {
        double v;
        memcpy(&v, bytes.data() + 8 + at, 8);
        return v;
    };
    // 2024-03-12 09:30:00 packed second to year.
    EXPECT_EQ(uint32_t(i32(4)), (0u) | (30u << 6) | (9u << 12) | (12u << 17) | (3u << 22) | (24u << 26));
    EXPECT_EQ(i32(0), 0);
    EXPECT_EQ(i32(8), 3);
    EXPECT_EQ(i32(12), 0) << "the link word";
    EXPECT_EQ(f64(16), 3100.5);
    EXPECT_EQ(f64(24), 2);
    EXPECT_EQ(f64(32), 3300);
    EXPECT_EQ(f64(40), 3120);
    // The day stop's expiry starts at byte 48, exactly where a record of the older format ends.
    EXPECT_EQ(i32(48), 20240312);
    EXPECT_EQ(i32(52), 0);
    EXPECT_EQ(tree_.ReadFile(StoPath("m260131.sto")), std::string("vxstop2\0", 8)) << "no stops: the magic alone";
}

TEST_F(StopLists, LoadingOnATradingDayDropsEarlierDayStopsAndRewrites) {
    // Of the four nodes, the one that expired on the 11th and the one with volume 0 are dropped.
    // The one expiring on the loaded day still holds, and expiry 0 does not run out.
    tree_.WriteFile(StoPath("rb251021.sto"), FileOf({FileNode(2, 3100, 0, 20240311), FileNode(3, 3090, 0, 20240312),
                                                     FileNode(4, 0, 3300, 0), FileNode(0, 3000, 0, 0)}));
    Add(Position("rb2510", '2', 10));
    EXPECT_FALSE(area_.Stops().Load(20240312, true));
    EXPECT_EQ(Nodes(At(0).stopList), "v3 s3090 t0 p0 r0 e20240312;v4 s0 t0 p3300 r0 e0;");
    EXPECT_EQ(tree_.ReadFile(StoPath("rb251021.sto")).size(), 8u + 2 * 56u) << "rewritten without the dropped node";
}

TEST_F(StopLists, AnOlderFileIsConvertedWithoutExpiry) {
    // Cut to 48 bytes, the record loses its expiry of the 11th. The node therefore loads as a
    // permanent stop instead of being dropped as expired, and the file is rewritten with the new
    // magic.
    tree_.WriteFile(StoPath("rb251021.sto"), FileOf({FileNode(2, 3100, 0, 20240311)}, kStopMagic1, 48));
    Add(Position("rb2510", '2', 10));
    area_.Stops().Load(20240312, true);
    EXPECT_EQ(Nodes(At(0).stopList), "v2 s3100 t0 p0 r0 e0;");
    EXPECT_EQ(tree_.ReadFile(StoPath("rb251021.sto")).substr(0, 8), std::string("vxstop2\0", 8));
}

TEST_F(StopLists, TheOldIniWinsWithOneWholeVolumeNodeAndIsDeleted) {
    tree_.WriteFile(StoPath("rb251021.sto"), FileOf({FileNode(2, 3100, 0, 0)}));
    // The values are stop, trail, profit and reference, and the text after the fourth comma is not
    // used. The node takes the line's whole volume, 7, and replaces the 3100 stop of the .sto
    // file. For m2601 the stop is 0, so its trail of 5 is dropped too.
    tree_.WriteFile("VexaUser/8001/stopordr.ini",
                    "[Stop]\r\nrb251021=3000,5,3400,3050,x\r\nm260131=0,5,2800,0,0\r\nc260121=3000,5\r\n");
    Add(Position("rb2510", '2', 7));
    Add(Position("m2601", '3', 2));
    Add(Position("c2601", '2', 2));
    area_.Stops().Load(20240312, true);
    EXPECT_EQ(Nodes(At(0).stopList), "v7 s3000 t5 p3400 r3050 e0;");
    EXPECT_EQ(Nodes(At(1).stopList), "v2 s0 t0 p2800 r0 e0;") << "no stop-loss, no floating step";
    EXPECT_EQ(At(2).stopList, nullptr) << "fewer than four commas";
    EXPECT_FALSE(tree_.Exists("VexaUser/8001/stopordr.ini"));
}

TEST_F(StopLists, FilesOfLinesNoLongerHeldAreDeletedButShortNamesAreLeft) {
    tree_.WriteFile(StoPath("rb251021.sto"), FileOf({FileNode(2, 3100, 0, 0)}));
    tree_.WriteFile(StoPath("rb251031.sto"), FileOf({FileNode(2, 3100, 0, 0)}));
    // A name shorter than those of the other files is left alone, even though no position matches
    // it.
    tree_.WriteFile(StoPath("m90521.sto"), FileOf({}));
    Add(Position("rb2510", '3', 1));
    area_.Stops().Load(20240312, true);
    EXPECT_FALSE(tree_.Exists(StoPath("rb251021.sto")));
    EXPECT_TRUE(tree_.Exists(StoPath("rb251031.sto")));
    EXPECT_TRUE(tree_.Exists(StoPath("m90521.sto")));
    // The log text names the line from the file name alone: rb2510, then the direction for 2 and
    // the hedge flag for 1.
    EXPECT_EQ(Logged(0), "1|由于没有持仓，删除rb2510买投机止损设置;");
}

TEST_F(StopLists, APositionsListThatWasNotWholeDeletesNoFile) {
    tree_.WriteFile(StoPath("rb251021.sto"), FileOf({FileNode(2, 3100, 0, 0)}));
    tree_.WriteFile(StoPath("m260131.sto"), FileOf({FileNode(1, 2900, 0, 0)}));
    Add(Position("m2601", '3', 1));
    // With false the list of positions may be incomplete, so a file without a matching line does
    // not prove that the line is closed. It is neither deleted nor logged.
    area_.Stops().Load(20240312, false);
    EXPECT_TRUE(tree_.Exists(StoPath("rb251021.sto"))) << "the line may be held: it was not in the list";
    EXPECT_EQ(Logged(0), "");
    EXPECT_EQ(Nodes(At(0).stopList), "v1 s2900 t0 p0 r0 e0;") << "the lines listed still get their stops";
}

TEST_F(StopLists, TheLogHasEachNodeASharedListOnceThenAnEmptyRecord) {
    tree_.WriteFile(StoPath("rb251021.sto"), FileOf({FileNode(2, 3100, 0, 0), FileNode(1, 0, 3300, 0)}));
    // 2900.0015 lies just below the half in binary: written as printf writes it, 2900.001, not rounded up.
    tree_.WriteFile(StoPath("m260131.sto"), FileOf({FileNode(1, 2900.0015, 0, 20240312)}));
    Add(Position("rb2510", '2', 2, 1));
    Add(Position("rb2510", '2', 1, 2));
    Add(Position("m2601", '3', 1));
    area_.Stops().Load(20240312, true);
    EXPECT_EQ(At(0).stopList, At(1).stopList);
    // The fields are code, direction, hedge flag, volume, stop, trail, profit, reference and
    // expiry. The two rb2510 records share a list, so its two nodes appear once and not twice. The
    // second ';' at the end comes from the closing empty record.
    EXPECT_EQ(Logged(3006),
              "rb2510|2|1|2|3100.000|0.000|0.000|0.000|0;rb2510|2|1|1|0.000|0.000|3300.000|0.000|0;"
              "m2601|3|1|1|2900.001|0.000|0.000|0.000|20240312;;");
}

TEST_F(StopLists, DamagedFilesAreMovedAsideAndTheirWholeRecordsKept) {
    // The length is given because the text holds a zero byte: 8 bytes of an unknown magic and 7 of
    // garbage. Nothing of this file is used, so the line gets no list and a file with the magic
    // alone.
    tree_.WriteFile(StoPath("rb251021.sto"), std::string("vxstop9\0garbage", 15));
    // One whole record followed by 4 stray bytes. The record is loaded and rewritten, and the tail
    // survives only in the .old file.
    tree_.WriteFile(StoPath("m260131.sto"), FileOf({FileNode(2, 2900, 0, 0)}) + "torn");
    Add(Position("rb2510", '2', 5));
    Add(Position("m2601", '3', 5));
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    area_.Stops().Load(20240312, true);
    EXPECT_EQ(At(0).stopList, nullptr);
    EXPECT_TRUE(tree_.Exists(StoPath("rb251021.old")));
    EXPECT_EQ(tree_.ReadFile(StoPath("rb251021.sto")), std::string("vxstop2\0", 8));
    EXPECT_EQ(Nodes(At(1).stopList), "v2 s2900 t0 p0 r0 e0;");
    EXPECT_TRUE(tree_.Exists(StoPath("m260131.old")));
    EXPECT_EQ(tree_.ReadFile(StoPath("m260131.sto")).size(), 8u + 56u);
}

TEST_F(StopLists, AFailedSaveIsLoggedEachTimeAndShownOnce) {
    // A folder with something in it stands where the file should go, so the file cannot be written
    // there.
    std::filesystem::create_directories(tree_.User() + "/8001/stoporder/rb251021.sto/x");
    InvestorPosition_Lite& p = Add(Position("rb2510", '2', 5));
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 2, 3100, 0, 0, 0, 0));
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    // True reports the failure. The second call fails in the same way and is logged again, but
    // brings no second box.
    EXPECT_TRUE(area_.Stops().Save(&p, false));
    EXPECT_TRUE(area_.Stops().Save(&p, false));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "写文件失败，止损止盈设置无法保存。  ");
    EXPECT_EQ(Logged(0), "2|写文件失败，止损止盈设置无法保存;2|写文件失败，止损止盈设置无法保存;");
}

TEST_F(StopLists, TheFolderIsMadeAndACodeUnfitForAFileNameGetsNone) {
    ASSERT_FALSE(tree_.Exists("VexaUser/8001/stoporder"));
    Add(Position("rb2510", '2', 5));
    Add(Position("..\\..\\x", '2', 5));
    EXPECT_FALSE(area_.Stops().Save(nullptr, false));
    EXPECT_TRUE(tree_.Exists(StoPath("rb251021.sto")));
    // Used as a file name, the code would climb two folders from stoporder and end here. It is
    // skipped and logged, and Save still answers false.
    EXPECT_FALSE(tree_.Exists("VexaUser/x21.sto"));
    EXPECT_NE(Logged(0).find("..\\..\\x"), std::string::npos);
}

TEST(StopIniValue, NeedsFourCommasAndReadsNonNumbersAsZero) {
    struct Case {
        const char* value;
        bool ok;
        double stop, trail, profit, reference;
    };
    // Commas are counted, not numbers: ",,,," is accepted as zeros, while "1,2,3,4" has only three
    // and is refused. 1e999 overflows a double and nan is not a number, so both read as 0.
    for (const Case& c : std::vector<Case>{{"1,2,3,4,5", true, 1, 2, 3, 4},
                                           {"1,2,3,4", false, 0, 0, 0, 0},
                                           {",,,,", true, 0, 0, 0, 0},
                                           {"x,1e999,nan,7,", true, 0, 0, 0, 7},
                                           {"", false, 0, 0, 0, 0}}) {
        // Left unset on purpose of the check: the zeros expected for refused values show that the
        // parser writes its outputs in that case too.
        double s, t, p, r;
        EXPECT_EQ(ParseStopIniValue(c.value, s, t, p, r), c.ok) << c.value;
        EXPECT_EQ(s, c.stop) << c.value;
        EXPECT_EQ(t, c.trail) << c.value;
        EXPECT_EQ(p, c.profit) << c.value;
        EXPECT_EQ(r, c.reference) << c.value;
    }
}

}  // namespace
