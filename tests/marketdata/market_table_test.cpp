// The market table: building it offline and online, the data tree's version, progress and failure messages, and
// the lookups.
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"

#include <gtest/gtest.h>

#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Fields not set here keep the defaults of MarketSetup, including its varieties.
MarketSetup MakeSetup(int16_t id, uint8_t kind, const std::string& folder) {
    MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 8;
    return m;
}

// Picks out one kind of message and keeps the posting order, so the tests can count it whatever
// else the window received.
std::vector<MSG> Only(const std::vector<MSG>& all, UINT message) {
    std::vector<MSG> out;
    for (const MSG& m : all)
        if (m.message == message) out.push_back(m);
    return out;
}

// The stored version 1 is older than the current 2, so the whole data tree is renamed and an empty
// one takes its place. data_0 is already taken here, which makes data_1 the first free name; an
// existing backup is never overwritten or merged into.
TEST(MarketTable, OlderDataTreeMovesToTheNextFreeName) {
    MarketTree tree({MakeSetup(2000, 1, "fut")});
    tree.DataFile("ver.id", U32Bytes(1));
    tree.DataFile("fut/nametbl.vx", NameTableBytes({{"OLD", "n"}}));
    tree.Tree().WriteFile("vexa/data_0/keep", "x");
    ASSERT_TRUE(tree.Init());
    EXPECT_TRUE(tree.Tree().Exists("vexa/data_1/fut/nametbl.vx"));
    EXPECT_EQ(tree.Tree().ReadFile("vexa/data_0/keep"), "x");
    EXPECT_EQ(tree.ReadData("ver.id"), U32Bytes(2));
    EXPECT_EQ(GetMarket(0)->instrumentCount, 0);  // the fresh tree has no name table
}

// The version is written as soon as the fresh tree exists, before the market definitions are read.
// Were it written only after a successful start, the second Init would find no version, move the
// tree again to data_1 and lose the name table stored in between.
TEST(MarketTable, AFreshTreeIsMarkedAtOnceSoAFailedStartKeepsIt) {
    MarketTree tree({MakeSetup(2000, 1, "fut")});
    tree.DataFile("ver.id", "");  // unreadable
    // The definitions file is too short, so Init fails after the data tree has already been
    // replaced.
    tree.Tree().WriteFile("vexa/cfg/mkinfo.cfg", "short");
    EXPECT_FALSE(tree.Init());
    EXPECT_TRUE(tree.Tree().Exists("vexa/data_0/ver.id"));
    EXPECT_EQ(tree.ReadData("ver.id"), U32Bytes(2));
    tree.DataFile("fut/nametbl.vx", NameTableBytes({{"NEW", "n"}}));
    tree.Tree().WriteFile("vexa/cfg/mkinfo.cfg", MakeTableFile({MakeSetup(2000, 1, "fut")}));
    EXPECT_TRUE(tree.Init());
    EXPECT_FALSE(tree.Tree().Exists("vexa/data_1"));
    EXPECT_EQ(GetMarket(0)->instrumentCount, 1);
}

// The table is built directly here because the outcome is read from the static members: errorCode
// becomes -1 and firstInit stays 1. The window handle is valid, so an empty box means that nothing
// was sent, not that sending failed.
TEST(MarketTable, MissingDefinitionsFailWithoutAMessage) {
    MarketTree tree({MakeSetup(2000, 1, "fut")});
    std::remove((tree.Tree().Cfg() + "/mkinfo.cfg").c_str());
    PostBox box;
    {
        TDataIO table(box.Handle());
        EXPECT_EQ(TDataIO::errorCode, -1);
        EXPECT_EQ(TDataIO::firstInit, 1);
    }
    EXPECT_TRUE(box.Take().empty());
}

// With DownEach=0 the two stock exchanges are passed over in the progress messages, yet their
// local name tables are still loaded, as the count of 1 for market 0 shows.
TEST(MarketTable, ProgressIsPostedPerMarketExceptStockExchangesWithoutDownEach) {
    MarketTree tree({MakeSetup(1000, 0, "sh"), MakeSetup(2000, 1, "fut"), MakeSetup(1001, 0, "sz")});
    tree.NameTable("sh", {{"600000", "n"}});
    tree.Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\nDownEach=0\n");
    PostBox box;
    {
        TDataIO table(box.Handle());
        EXPECT_EQ(TDataIO::errorCode, 0);
        EXPECT_EQ(TDataIO::firstInit, 0);
        EXPECT_EQ(GetMarket(0)->instrumentCount, 1);
    }
    std::vector<MSG> progress = Only(box.Take(), WM_LOGIN_PROGRESS_SYNC);
    ASSERT_EQ(progress.size(), 1u);
    // wParam is the number of markets in the table, not the number of messages that will come;
    // lParam is 1, the index of fut.
    EXPECT_EQ(progress[0].wParam, 3u);
    EXPECT_EQ(progress[0].lParam, 1);

    // The setting is read again on each Init, so the same tree now reports all three markets.
    tree.Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\nDownEach=1\n");
    ASSERT_TRUE(tree.Init(box.Handle()));
    EXPECT_EQ(Only(box.Take(), WM_LOGIN_PROGRESS_SYNC).size(), 3u);
}

// The heads are asked for once, before any name table, since their answer decides which tables are
// stale. Only markets whose refresh flag is still set afterwards are downloaded, apart from the
// stock exchange while DownEach is 0.
TEST(MarketTable, OnlineNameTablesDownloadWhenStaleOrMissing) {
    MarketTree tree(
        {MakeSetup(2000, 1, "cur"), MakeSetup(2001, 1, "old"), MakeSetup(2002, 1, "none"), MakeSetup(1000, 8, "sh")});
    tree.NameTable("cur", {{"A", "n"}});
    tree.NameTable("old", {{"B", "n"}});
    tree.NameTable("sh", {{"C", "n"}});
    tree.Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\nDownEach=0\n");
    MarketSetup bonds = MakeSetup(2003, 8, "bond");
    bonds.varieties = {{202, "B", {{930, 1500}}}};
    ScriptedClient::Log log;
    auto* client = new ScriptedClient(&log);
    // The heads say "cur" is up to date; the others keep their refresh flag.
    client->onHeads = [] { GetMarket(0)->nameTableRefresh = 0; };
    SetInfoClient(client);
    ASSERT_TRUE(tree.Init());
    EXPECT_EQ(log.heads, 1);
    EXPECT_EQ(log.nameTables, (std::vector<int>{1, 2}));  // the stock exchange keeps its local table
    EXPECT_TRUE(log.financeTables.empty());
    EXPECT_EQ(GetMarket(0)->instrumentCount, 1);
    EXPECT_EQ(GetMarket(0)->nameTableRefresh, 0);
    // The hook cleared the flag of market 0 alone; this one falls with the download of market 1,
    // so the table is not fetched again without need.
    EXPECT_EQ(GetMarket(1)->nameTableRefresh, 0);
    EXPECT_EQ(GetInfoClient(), client);
}

// The request carries the market's id, 2003, while the name table calls log the market's index.
// The futures market has no bond variety and is not asked about.
TEST(MarketTable, BondValuesAreAskedForMarketsWithBondVarieties) {
    MarketSetup bonds = MakeSetup(2003, 8, "bond");
    bonds.varieties = {{202, "B", {{930, 1500}}}};
    MarketTree tree({MakeSetup(2000, 1, "fut"), bonds});
    ScriptedClient::Log log;
    SetInfoClient(new ScriptedClient(&log));
    ASSERT_TRUE(tree.Init());
    EXPECT_EQ(log.bondValues, (std::vector<int>{2003}));
    // The first Init asked without this test setting the option; a value of 0 turns the requests
    // off.
    tree.Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\nEnableBonds=0\n");
    log.bondValues.clear();
    ASSERT_TRUE(tree.Init());
    EXPECT_TRUE(log.bondValues.empty());
}

// Market 1 fails, so market 2 is never tried. The client is deleted and the global pointer
// cleared, so the local client pointer must not be used after Init; the log is a separate object
// and can still be read.
TEST(MarketTable, FailedNameTableDownloadDropsTheClientAndStops) {
    MarketTree tree({MakeSetup(2000, 1, "a"), MakeSetup(2001, 1, "b"), MakeSetup(2002, 1, "c")});
    ScriptedClient::Log log;
    auto* client = new ScriptedClient(&log);
    client->nameTableResult = [](int m) { return m == 1 ? -1 : 0; };
    SetInfoClient(client);
    PostBox box;
    EXPECT_FALSE(tree.Init(box.Handle()));
    EXPECT_TRUE(log.deleted);
    EXPECT_EQ(GetInfoClient(), nullptr);
    EXPECT_EQ(log.nameTables, (std::vector<int>{0, 1}));
    std::vector<MSG> failed = Only(box.Take(), WM_LOGIN_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    // The message hands over a heap text in wParam, and with it the duty to release it through
    // GuardedFree.
    char* text = reinterpret_cast<char*>(failed[0].wParam);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "下载市场信息失败");
    EXPECT_EQ(failed[0].lParam, 0);
    GuardedFree(text);  // the receiver's part
}

// Unlike a failed name table, a failed finance table leaves the connection in place, though Init
// still reports failure.
TEST(MarketTable, FailedFinanceDownloadStopsButKeepsTheClient) {
    MarketTree tree({MakeSetup(1000, 0, "sh")});
    ScriptedClient::Log log;
    auto* client = new ScriptedClient(&log);
    client->financeResult = -1;
    SetInfoClient(client);
    EXPECT_FALSE(tree.Init());
    EXPECT_EQ(log.financeTables, (std::vector<int>{0}));
    EXPECT_EQ(GetInfoClient(), client);
}

// Ownership of the text passes to the receiver only when the post succeeds. For a window that no
// longer exists the sender has to free it.
TEST(MarketTable, FailureTextIsFreedWhenItCannotBePosted) {
    MarketTree tree({MakeSetup(2000, 1, "a")});
    ScriptedClient::Log log;
    auto* client = new ScriptedClient(&log);
    client->nameTableResult = [](int) { return -1; };
    SetInfoClient(client);
    HWND gone;
    {
        PostBox box;
        // The handle is copied out of the scope, and the window is destroyed before Init posts to
        // it.
        gone = box.Handle();
    }
    // The leak checker sees the text if it is left behind.
    EXPECT_FALSE(tree.Init(gone));
}

// Listed ids come first in the order given: 2200 is index 2, 2000 is 0 and 2100 is 1. Unknown,
// negative and unreadable entries are skipped. Futures markets not named follow in table order,
// here index 3.
TEST(MarketTable, ContractMapPriorityOrdersTheFuturesList) {
    MarketTree tree({MakeSetup(2000, 1, "dce"), MakeSetup(2100, 4, "lme"), MakeSetup(2200, 1, "shfe"),
                     MakeSetup(2300, 1, "cffex")});
    tree.Tree().WriteFile("vexa/cfg/Trading.ini", "[Option]\nContractMapPriority=2200,9999,-5,x,2000,2100\n");
    ASSERT_TRUE(tree.Init());
    std::vector<int> list;
    for (unsigned i = 0; i < GetFuturesMarketCount(); ++i) list.push_back(GetFuturesMarketIndex(i));
    EXPECT_EQ(list, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_NE(GetMarket(1)->extraCodes, nullptr);  // listed, though not of the futures kind
    // A position past the end gives 0, which is also a valid market index, so loops must stop at
    // GetFuturesMarketCount.
    EXPECT_EQ(GetFuturesMarketIndex(99), 0);
    // Market 0 already stands at position 1, and adding it again returns 1.
    EXPECT_EQ(AddFuturesMarket(0), 1);
}

// Each lookup has its own answer for a miss: GetMarket falls back to market 0, GetMarketCode gives
// 0, FindMarketByCode 255 and the pointer lookups null. Test for 255 before using it as an index,
// because GetMarket would not reveal the mistake.
TEST(MarketTable, Lookups) {
    MarketTree tree({MakeSetup(2000, 1, "DCE"), MakeSetup(2100, 1, "shfe")});
    ASSERT_TRUE(tree.Init());
    EXPECT_EQ(GetMarket(5), GetMarket(0));
    EXPECT_EQ(GetMarketCode(1), 2100);
    EXPECT_EQ(GetMarketCode(2), 0);
    EXPECT_EQ(FindMarketByCode(2100), 1);
    EXPECT_EQ(FindMarketByCode(4242), 255);
    EXPECT_EQ(GetMarketByCode(2000), GetMarket(0));
    EXPECT_EQ(GetMarketByCode(4242), nullptr);
    EXPECT_EQ(FindMarketByName("dce"), GetMarket(0));
    EXPECT_EQ(FindMarketByName("SHFE"), GetMarket(1));
    EXPECT_EQ(FindMarketByName(""), nullptr);
    EXPECT_EQ(FindMarketByName("czce"), nullptr);
}

// A folder name that could lead out of the data tree leaves its market without files but does not
// fail the load. Joined to the data folder, ".." would reach vexa itself, so a table is planted
// there to show that it is not read.
TEST(MarketTable, UnsafeFolderNamesTouchNoFiles) {
    MarketTree tree({MakeSetup(2000, 1, ".."), MakeSetup(2001, 1, "a\\b")});
    tree.Tree().WriteFile("vexa/nametbl.vx", NameTableBytes({{"X", "n"}}));
    ASSERT_TRUE(tree.Init());
    EXPECT_EQ(GetMarket(0)->instrumentCount, 0);
    // Destroying the markets is the moment when real.vx could be written, so the check for it
    // comes afterwards.
    DestroyMarkets();
    EXPECT_FALSE(tree.Tree().Exists("vexa/real.vx"));
}

}  // namespace
