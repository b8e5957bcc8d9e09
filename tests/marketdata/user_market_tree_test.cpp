// The user market tree: loading usrmkt.dat, the links of branches to their children, and the blocks each kind of
// node makes.
#include "marketdata/user_market_tree.h"

#include <gtest/gtest.h>

#include <cstring>

#include "block_fixture.h"

namespace {

using namespace vxtest;

// As the code of a branch this marks a folder, whose children make blocks of their own. A branch
// without it is merged into one list block.
const std::string kFolder = "\x01";

class UserMarketTree : public BlockTables {
  protected:
    // The manager is a single shared instance, so every load replaces the tree left by the
    // previous one, also across tests.
    CUserMarketMgr* Load(const std::vector<TreeNodeSetup>& nodes) {
        Cfg("usrmkt.dat", TreeFileBytes(nodes));
        EXPECT_EQ(CUserMarketMgr::Instance()->LoadDefault(), 1);
        return CUserMarketMgr::Instance();
    }
    static std::vector<int16_t> Ids(const std::vector<CUserMarketBaseNode*>& nodes) {
        std::vector<int16_t> ids;
        for (CUserMarketBaseNode* n : nodes) ids.push_back(n->Id());
        return ids;
    }
};

// The members follow the order of the children: first the whole of market 1000, then the contracts
// of variety m. A parent of -1 makes a node a root, and ALLGRP in place of a variety code stands
// for every instrument of the market.
TEST_F(UserMarketTree, MergedBranchMakesOneListBlockNamedAfterItself) {
    Load({{1, -1, "我的组合", kNodeBranch},
          {2, 1, "所有品种", kNodeGroup, 1000, "ALLGRP"},
          {3, 1, "豆粕", kNodeGroup, 2100, "m"}});
    CUserMarketMgr::Instance()->MakeBlocks();
    BlockRecord* block = BlockFindByName("我的组合");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kind, kBlockList);
    EXPECT_EQ(Members(block), (std::vector<std::string>{"600000", "600036", "000300", "m2405", "m2409"}));
    EXPECT_EQ(CUserMarketMgr::Instance()->FindNode(1)->blockId, block->blockId);
    EXPECT_EQ(BlockCount, 1);  // the children of a merged branch make no blocks of their own
}

// Codes are matched without regard to case, so "allgrp" is the whole market and "C" finds c2405.
// An unknown variety and an unknown market leave blockId at -1 and do not disturb their
// neighbours.
TEST_F(UserMarketTree, FolderLetsEachChildMakeItsBlock) {
    Load({{1, -1, "大商所", kNodeBranch, 0, kFolder},
          {2, 1, "所有品种", kNodeGroup, 2100, "allgrp"},
          {3, 1, "玉米", kNodeGroup, 2100, "C"},
          {4, 1, "未知", kNodeGroup, 2100, "zz"},
          {5, 1, "所有品种", kNodeBranch},
          {6, 5, "银行", kNodeStock, 1000, "600036"},
          {7, -1, "无市场", kNodeGroup, 4444, "ALLGRP"}});
    CUserMarketMgr::Instance()->MakeBlocks();
    // Nodes 2 and 5 both end up with their folder's name, so a search by name could return either
    // block; the id tells them apart.
    BlockRecord* market = BlockFindById(static_cast<int16_t>(CUserMarketMgr::Instance()->FindNode(2)->blockId));
    ASSERT_NE(market, nullptr);
    EXPECT_STREQ(market->name, "大商所");  // a whole market is named after its branch
    EXPECT_EQ(market->kind, kBlockMarket);
    EXPECT_EQ(Members(BlockFindByName("玉米")), (std::vector<std::string>{"c2405"}));
    EXPECT_EQ(CUserMarketMgr::Instance()->FindNode(4)->blockId, -1);
    EXPECT_EQ(CUserMarketMgr::Instance()->FindNode(7)->blockId, -1);
    // A merged "所有品种" takes its folder's name.
    BlockRecord* merged = BlockFindById(static_cast<int16_t>(CUserMarketMgr::Instance()->FindNode(5)->blockId));
    ASSERT_NE(merged, nullptr);
    EXPECT_STREQ(merged->name, "大商所");
    EXPECT_EQ(merged->kind, kBlockList);
    EXPECT_EQ(Members(merged), (std::vector<std::string>{"600036"}));
}

// A node that finds no instrument is skipped, and its branch is built from the rest. Only a branch
// with nothing left gets no block.
TEST_F(UserMarketTree, UnresolvedNodesContributeNothing) {
    Load({{1, -1, "混合", kNodeBranch},
          {2, 1, "无此码", kNodeStock, 1000, "999999"},
          {3, 1, "无此市场", kNodeStock, 4444, "600000"},
          {4, 1, "无此品种", kNodeGroup, 2100, "zz"},
          {5, 1, "招行", kNodeStock, 1000, "600036"},
          {6, -1, "全空", kNodeBranch},
          {7, 6, "无此码", kNodeStock, 1000, "999999"}});
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    EXPECT_EQ(mgr->FindNode(2)->blockId, -1);
    // A null buffer asks only for the number of instruments. Of the four children just node 5
    // resolves, which gives 1.
    EXPECT_EQ(mgr->FindNode(1)->ListStkPtrs(nullptr), 1);
    mgr->MakeBlocks();
    EXPECT_EQ(Members(BlockFindByName("混合")), (std::vector<std::string>{"600036"}));
    EXPECT_EQ(mgr->FindNode(6)->blockId, -1);  // nothing to list: no block
    auto* stock = static_cast<CUserMarketStockNode*>(mgr->FindNode(5));
    // 600036 is the second entry of market 0's name table.
    EXPECT_EQ(stock->GetStkPtr(), STKPTR(GetMarket(0)->nameTable + 1));
}

// Children are linked in the order of the file, not of their ids, hence 7, 3, 5. A branch has room
// for 32 links, and further children are left unlinked without failing the load.
TEST_F(UserMarketTree, ChildrenKeepFileOrderAndLinksStopAtThirtyTwo) {
    std::vector<TreeNodeSetup> nodes = {{1, -1, "根", kNodeBranch, 0, kFolder},
                                        {7, 1, "七", kNodeBranch},
                                        {3, 1, "三", kNodeBranch},
                                        {5, 1, "五", kNodeBranch},
                                        {9, -1, "大", kNodeBranch, 0, kFolder}};
    // Ids run from 100 to 139, so the last linked child, at position 31, is 131 and the remaining
    // eight are dropped.
    for (int16_t i = 0; i < 40; ++i) nodes.push_back({static_cast<int16_t>(100 + i), 9, "子", kNodeBranch});
    CUserMarketMgr* mgr = Load(nodes);
    CUserMarketBaseNode* root = mgr->FindNode(1);
    EXPECT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetMenuChildCount(), 3);
    EXPECT_EQ((std::vector<int16_t>{root->GetChildId(0), root->GetChildId(1), root->GetChildId(2)}),
              (std::vector<int16_t>{7, 3, 5}));
    EXPECT_EQ(Ids(mgr->GetChildren(1)), (std::vector<int16_t>{7, 3, 5}));
    EXPECT_EQ(Ids(mgr->GetRootNodes()), (std::vector<int16_t>{1, 9}));
    CUserMarketBaseNode* big = mgr->FindNode(9);
    EXPECT_EQ(big->GetChildCount(), 32);
    EXPECT_EQ(big->GetChildId(31), 131);
    EXPECT_EQ(big->GetChildId(32), -1);
    EXPECT_EQ(mgr->FindNode(7)->GetMenuChildCount(), 0);
    // The position counts the loaded nodes from zero: 1, 7, then 3. An id that is absent gives -1.
    EXPECT_EQ(mgr->IndexOf(3), 2);
    EXPECT_EQ(mgr->IndexOf(4), -1);
}

// Chinese characters take two bytes each here. The name of 14 bytes stays whole, while 16 bytes
// and more are cut to the end of the name. For 17 bytes the cut would fall at byte 5, the second
// half of the third character, so it moves on to byte 6.
TEST_F(UserMarketTree, ShortNameKeepsTheLastTwelveBytesOfLongNames) {
    struct Case {
        const char* name;
        const char* shortName;
    };
    for (Case c : std::vector<Case>{{"上海期货交易所", "上海期货交易所"},      // 14 bytes
                                    {"中国金融期货交易所股", "期货交易所股"},  // 20 bytes
                                    {"abcdefghijklmnop", "efghijklmnop"},
                                    // 17 bytes: the last 12 would begin inside a character, so 11 are kept
                                    {"上海期货交易所股a", "货交易所股a"}})
        EXPECT_EQ(CUserMarketBaseNode::ShortName(c.name), c.shortName) << c.name;
    Load({{1, -1, "中国金融期货交易所股", kNodeGroup, 2100, "m"}});
    CUserMarketMgr::Instance()->MakeBlocks();
    // Blocks are stored under the shortened name, so a lookup has to use that and not the full
    // one.
    EXPECT_NE(BlockFindByName("期货交易所股"), nullptr);
}

// A load is checked in full before it replaces the tree. The file is a header of 40 bytes followed
// by records of 93 bytes. A file shorter than its header is refused, while a header alone is a
// valid empty tree.
TEST_F(UserMarketTree, DamagedFilesKeepTheTreeLoadedBefore) {
    std::string whole = TreeFileBytes({{1, -1, "根", kNodeBranch}, {2, 1, "子", kNodeBranch}});
    // A name that fills its field without its end would be read on into the rest of the record.
    std::string endlessName = whole;
    // In the second record the name starts at offset 4, and 21 bytes fill it completely.
    memset(&endlessName[40 + 93 + 4], 'a', 21);
    std::string endlessCode = TreeFileBytes({{1, -1, "根", kNodeBranch}, {2, 1, "豆粕", kNodeGroup, 2100, "m"}});
    // The code starts at offset 28 and its 65 bytes reach the end of the record at 93. This is
    // also the last record, so reading on would leave the file.
    memset(&endlessCode[40 + 93 + 28], 'm', 65);
    struct Case {
        std::string bytes;
        int result;
        size_t nodes;
    };
    // Each case loads after the whole file; a damaged one leaves its two nodes.
    for (const Case& c : std::vector<Case>{{whole.substr(0, 30), 0, 2},
                                           {whole.substr(0, 40), 1, 0},
                                           {whole.substr(0, 40 + 93 + 50), 1, 1},  // a partial record is not counted
                                           {endlessName, 0, 2},
                                           {endlessCode, 0, 2},
                                           {whole, 1, 2}}) {
        // Loading the whole file again makes the cases independent: two nodes afterwards mean
        // kept, not left over from an earlier case.
        Cfg("usrmkt.dat", whole);
        ASSERT_EQ(CUserMarketMgr::Instance()->LoadDefault(), 1);
        Cfg("usrmkt.dat", c.bytes);
        EXPECT_EQ(CUserMarketMgr::Instance()->LoadDefault(), c.result) << c.bytes.size();
        EXPECT_EQ(CUserMarketMgr::Instance()->Nodes().size(), c.nodes) << c.bytes.size();
        EXPECT_EQ(CUserMarketMgr::Instance()->header[0], 'H') << c.bytes.size();
    }
    // A missing file counts as an empty tree and not as damage, so it succeeds and clears what was
    // loaded.
    EXPECT_EQ(CUserMarketMgr::Instance()->Load("..\\cfg\\none.dat"), 1);
    EXPECT_TRUE(CUserMarketMgr::Instance()->Nodes().empty());
}

// The walks go down from parent to child, so the depth is limited when the file is loaded. One bad
// chain refuses the entire file, even if other nodes are sound, as with node 1 beside the circle
// of 2 and 3.
TEST_F(UserMarketTree, ChainsOfParentsDeeperThanTheBoundOrInACircleAreRefusedWhole) {
    // Builds a single line of folders in which node i + 1 hangs below node i and the first is a
    // root.
    auto chain = [](int levels) {
        std::vector<TreeNodeSetup> nodes;
        for (int i = 0; i < levels; ++i)
            nodes.push_back({int16_t(i + 1), int16_t(i == 0 ? -1 : i), "层", kNodeBranch, 0, kFolder});
        return nodes;
    };
    std::vector<TreeNodeSetup> deepest = chain(kMaxUserMarketDepth);
    // The group sits at the bound itself.
    deepest.push_back({int16_t(kMaxUserMarketDepth + 1), int16_t(kMaxUserMarketDepth), "豆粕", kNodeGroup, 2100, "m"});
    Load(deepest);
    CUserMarketMgr::Instance()->MakeBlocks();
    EXPECT_NE(BlockFindByName("豆粕"), nullptr);
    struct Case {
        const char* what;
        std::vector<TreeNodeSetup> nodes;
    };
    for (const Case& c : std::vector<Case>{
             {"one level too deep", chain(kMaxUserMarketDepth + 2)},
             {"32767 levels", chain(32767)},
             {"a circle", {{1, -1, "根", kNodeBranch}, {2, 3, "甲", kNodeBranch}, {3, 2, "乙", kNodeBranch}}}}) {
        Cfg("usrmkt.dat", TreeFileBytes(c.nodes));
        EXPECT_EQ(CUserMarketMgr::Instance()->LoadDefault(), 0) << c.what;
        // The tree loaded before is the one at the bound, with kMaxUserMarketDepth folders and one
        // group.
        EXPECT_EQ(CUserMarketMgr::Instance()->Nodes().size(), deepest.size()) << c.what;
    }
}

// A full folder takes 1 + 32 * 33 = 1057 records. 62 of them make 65,534, and the last loop adds
// the one record still needed.
TEST_F(UserMarketTree, AFullFileOfWideBranchesLoadsAndMakesItsBlocks) {
    // 65,535 records: 1,985 merged branches of 32 contracts each under folders of up to 32 branches.
    std::vector<TreeNodeSetup> nodes;
    // The id has 16 bits and goes on from -32768 after 32767. The 65,535 values from 1 end at -1,
    // so no id is used twice.
    int16_t next = 1;
    // 34 is the smallest useful folder: itself, one branch and 32 contracts. The inner loop asks
    // for 33, as the folder is already in the list.
    while (nodes.size() + 34 <= 65535) {
        const int16_t folder = next++;
        nodes.push_back({folder, -1, "文件夹", kNodeBranch, 0, kFolder});
        for (int b = 0; b < 32 && nodes.size() + 33 <= 65535; ++b) {
            const int16_t branch = next++;
            nodes.push_back({branch, folder, "组合" + std::to_string(branch), kNodeBranch});
            for (int k = 0; k < 32; ++k) nodes.push_back({next++, branch, "招行", kNodeStock, 1000, "600036"});
        }
    }
    while (nodes.size() < 65535) nodes.push_back({next++, -1, "招行", kNodeStock, 1000, "600036"});
    CUserMarketMgr* mgr = Load(nodes);
    ASSERT_EQ(mgr->Nodes().size(), 65535u);
    EXPECT_EQ(mgr->FindNode(2)->GetChildCount(), 32);
    mgr->MakeBlocks();
    BlockRecord* block = BlockFindByName("组合2");
    ASSERT_NE(block, nullptr);
    // All 32 children name the same instrument and all are listed: a merged block does not remove
    // duplicates.
    EXPECT_EQ(Members(block).size(), 32u);
}

// A record of unknown type is left out of both the node list and its parent's links. Records have
// a fixed size, so the one behind it is still read correctly.
TEST_F(UserMarketTree, UnknownNodeTypesAreIgnored) {
    CUserMarketMgr* mgr =
        Load({{1, -1, "根", kNodeBranch}, {2, 1, "怪", 7}, {3, 1, "招行", kNodeStock, 1000, "600036"}});
    EXPECT_EQ(mgr->Nodes().size(), 2u);
    EXPECT_EQ(mgr->FindNode(1)->GetChildCount(), 1);
}

// The parent chains themselves end at a root, so the depth check accepts this file. The loop
// appears only going down, where children are found by id and both nodes with id 1 lead to the
// same ones.
TEST_F(UserMarketTree, RepeatedIdsCannotMakeTheWalksLoop) {
    // Node 2 hangs below 1 and a second node 1 hangs below 2: every walk from the root meets itself again.
    CUserMarketMgr* mgr = Load({{1, -1, "根", kNodeBranch, 0, kFolder},
                                {2, 1, "合并", kNodeBranch},
                                {1, 2, "回环", kNodeBranch},
                                {3, 1, "招行", kNodeStock, 1000, "600036"},
                                {4, -1, "合并根", kNodeBranch},
                                {5, 4, "子", kNodeBranch},
                                {4, 5, "回环", kNodeBranch},
                                {6, 4, "豆粕", kNodeGroup, 2100, "m"}});
    mgr->MakeBlocks();
    // Node 3 is reached through the second node 1, which shares the children of the first.
    EXPECT_EQ(Members(BlockFindByName("合并")), (std::vector<std::string>{"600036"}));
    // Node 6 can be reached directly below node 4 and again through its double, yet its contracts
    // are listed once.
    EXPECT_EQ(Members(BlockFindByName("合并根")), (std::vector<std::string>{"m2405", "m2409"}));
}

// Node 2 becomes a market block in the tree's own group and the merged node 3 a list block in the
// system group after it; the user's file comes last.
TEST_F(UserMarketTree, BlockGroupLoadsTheTreeAndEveryBlockAndFreesThem) {
    Cfg("usrmkt.dat", TreeFileBytes({{1, -1, "大商所", kNodeBranch, 0, kFolder},
                                     {2, 1, "所有品种", kNodeGroup, 2100, "ALLGRP"},
                                     {3, -1, "组合", kNodeBranch},
                                     {4, 3, "玉米", kNodeGroup, 2100, "c"}}));
    User("blocks.ini", "[FileInfo]\r\nVersion=1\r\n[自选]\r\nI1=sse 600000\r\n");
    {
        // The inner scope ends the object's life before the final checks, which look at the global
        // arrays its destructor has to clean up.
        TBlockGroup blocks;
        EXPECT_EQ(CUserMarketMgr::Instance()->Nodes().size(), 4u);
        std::vector<int> kinds;
        for (int i = 0; i < BlockGroupCount; ++i) kinds.push_back(BlockGroups[i].kind);
        // The tree's list blocks have a system group of their own before the one of ..\cfg\blocks.ini.
        EXPECT_EQ(kinds, (std::vector<int>{kGroupTree, kGroupSystem, kGroupSystem, kGroupUser}));
        EXPECT_EQ(GroupBlockNames(&BlockGroups[0]), (std::vector<std::string>{"大商所"}));
        EXPECT_EQ(GroupBlockNames(&BlockGroups[1]), (std::vector<std::string>{"组合"}));
        EXPECT_EQ(GroupBlockNames(&BlockGroups[3]), (std::vector<std::string>{"自选"}));
        // Reloading replaces the blocks instead of adding to them, so the counts stay at one block
        // each from node 2, node 3 and the user's file.
        BlockReloadAll();
        EXPECT_EQ(BlockCount, 3);
        EXPECT_EQ(BlockGroupCount, 4);
    }
    EXPECT_EQ(BlockGroupCount, 0);
    // The pointer is cleared as well as freed, so nothing can reach the old member list through
    // the array.
    EXPECT_EQ(Blocks[0].members, nullptr);
}

}  // namespace
