// The block menu: the user market tree as menu items, their captions, separators, tags and click handler.
#include "marketdata/block_menus.h"

#include <gtest/gtest.h>

#include "block_fixture.h"
#include "vcl/menus.h"

namespace {

using namespace vxtest;

// A branch with this tail opens a submenu; one without it becomes an item of its own.
const std::string kFolder = "\x01";

// The menu is built under parent, with templateItem giving the built items their click handler. A
// click therefore records the item's Tag in clicked, and the tests compare that with Tag(id).
class BlockMenu : public BlockTables {
  protected:
    BlockMenu() : parent(nullptr), templateItem(nullptr) {
        templateItem.OnClick = [this](TObject* sender) { clicked.push_back(static_cast<TMenuItem*>(sender)->Tag); };
    }
    // This body runs before the base destructor, so the menu manager goes before the user market
    // manager whose nodes it was built from.
    ~BlockMenu() override { CBlockTreeMgr::FreeInstance(); }
    // The tree has to be loaded before the menu can be built from it. The ASSERT leaves just this
    // function, so after a failed load the test goes on with an empty menu.
    void Build(const std::vector<TreeNodeSetup>& nodes) {
        Cfg("usrmkt.dat", TreeFileBytes(nodes));
        ASSERT_EQ(CUserMarketMgr::Instance()->LoadDefault(), 1);
        CBlockTreeMgr::Instance()->BuildMenu(&parent, &templateItem);
    }
    // Direct children alone are listed; a submenu has to be asked for with its own item.
    // Separators appear as "-".
    static std::vector<std::string> Captions(const TMenuItem* item) {
        std::vector<std::string> captions;
        for (int i = 0; i < item->GetCount(); ++i) captions.push_back(item->GetItem(i)->GetCaption().c_str());
        return captions;
    }
    // An item's Tag is the address of its node, so it is valid for the tree now loaded and cannot
    // be written as a constant.
    static NativeInt Tag(int16_t id) { return reinterpret_cast<NativeInt>(CUserMarketMgr::Instance()->FindNode(id)); }

    TMenuItem parent;
    TMenuItem templateItem;
    std::vector<NativeInt> clicked;
};

TEST_F(BlockMenu, FolderWithThreeChildrenOpensASubMenuOfThree) {
    Build({{1, -1, "大商所", kNodeBranch, 0, kFolder},
           {2, 1, "豆粕", kNodeGroup, 2100, "m"},
           {3, 1, "玉米", kNodeGroup, 2100, "c"},
           {4, 1, "豆粕2405", kNodeStock, 2100, "m2405"},
           {5, -1, "自选", kNodeBranch}});
    EXPECT_EQ(Captions(&parent), (std::vector<std::string>{"大商所", "自选"}));
    TMenuItem* folder = parent.GetItem(0);
    EXPECT_EQ(Captions(folder), (std::vector<std::string>{"豆粕", "玉米", "豆粕2405"}));
    EXPECT_EQ(folder->Tag, Tag(1));
    EXPECT_EQ(folder->GetItem(2)->Tag, Tag(4));
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    // Nodes point back at their items for folders and groups, so node and item can be reached from
    // each other.
    EXPECT_EQ(mgr->FindNode(1)->menuItem, folder);
    EXPECT_EQ(mgr->FindNode(3)->menuItem, folder->GetItem(1));
    EXPECT_EQ(mgr->FindNode(4)->menuItem, nullptr);  // contract items are not kept in their node
    // Neither item has a handler of its own in the test, so the two recorded tags show that the
    // template's handler works at both menu levels.
    folder->GetItem(1)->Click();
    parent.GetItem(1)->Click();
    EXPECT_EQ(clicked, (std::vector<NativeInt>{Tag(3), Tag(5)}));
}

TEST_F(BlockMenu, MergedFirstChildIsFollowedByASeparatorAFolderIsNot) {
    Build({{1, -1, "期货", kNodeBranch, 0, kFolder},
           {2, 1, "全部期货", kNodeBranch},
           {3, 1, "豆粕", kNodeGroup, 2100, "m"},
           {4, -1, "股票", kNodeBranch, 0, kFolder},
           {5, 4, "分类", kNodeBranch, 0, kFolder},
           {6, 4, "银行", kNodeStock, 1000, "600036"},
           {7, -1, "单独", kNodeBranch, 0, kFolder},
           {8, 7, "唯一合并", kNodeBranch}});
    // The first child is a branch without the folder tail and has a sibling, so two nodes give
    // three items. In the next menu the first child is a folder and no separator is added.
    EXPECT_EQ(Captions(parent.GetItem(0)), (std::vector<std::string>{"全部期货", "-", "豆粕"}));
    EXPECT_EQ(Captions(parent.GetItem(1)), (std::vector<std::string>{"分类", "银行"}));
    EXPECT_EQ(Captions(parent.GetItem(2)), (std::vector<std::string>{"唯一合并"}));  // an only child stands alone
}

// The tail is matched in either case, and the item takes a fixed caption in place of the node's
// name. As with a merged first child, the separator appears when other entries follow.
TEST_F(BlockMenu, WholeMarketEntryShowsAllVarietiesAndASeparatorAmongSeveral) {
    Build({{1, -1, "大商所", kNodeBranch, 0, kFolder},
           {2, 1, "大商所全部", kNodeGroup, 2100, "allgrp"},
           {3, 1, "豆粕", kNodeGroup, 2100, "m"},
           {4, -1, "上交所", kNodeBranch, 0, kFolder},
           {5, 4, "上交所全部", kNodeGroup, 1000, "ALLGRP"}});
    EXPECT_EQ(Captions(parent.GetItem(0)), (std::vector<std::string>{"所有品种", "-", "豆粕"}));
    EXPECT_EQ(Captions(parent.GetItem(1)), (std::vector<std::string>{"所有品种"}));
    EXPECT_EQ(parent.GetItem(0)->GetItem(0)->Tag, Tag(2));
}

// The third record repeats id 1 under node 2, which closes a loop 1, 2, 1. The build ends because
// a node that already has its item is not built a second time.
TEST_F(BlockMenu, RepeatedIdsBuildEachNodeOnce) {
    Build({{1, -1, "根", kNodeBranch, 0, kFolder},
           {2, 1, "子", kNodeBranch, 0, kFolder},
           {1, 2, "回环", kNodeBranch, 0, kFolder}});
    ASSERT_EQ(Captions(&parent), (std::vector<std::string>{"根"}));
    TMenuItem* child = parent.GetItem(0)->GetItem(0);
    ASSERT_NE(child, nullptr);
    // The inner "1" leads back to the root, which already has its item.
    EXPECT_EQ(Captions(child), (std::vector<std::string>{}));
}

}  // namespace

TEST_F(BlockTables, UserBlockItemsListTheUserBlocksAloneInPlaceOfTheOldItemsAndHandTheirIdsOnClick) {
    TMenuItem menu(nullptr);
    // This leftover item must be gone after the fill, which the count of 1 below confirms.
    menu.Add(new TMenuItem(nullptr));
    ASSERT_GE(BlockMakeMarket("上证", 0), 0);
    BlockRecord* mine = BlockAllocate();
    ASSERT_NE(mine, nullptr);
    CopyBlockName(mine->name, "自选");
    BlockRecord* dropped = BlockAllocate();
    ASSERT_NE(dropped, nullptr);
    // A record out of use keeps its place in the table, so the listing has to check the flag; the
    // market block made above is left out as well because it is no user block.
    dropped->inUse = 0;
    std::vector<int> chosen;
    FillUserBlockItems(&menu, nullptr, [&](int blockId) { chosen.push_back(blockId); });
    ASSERT_EQ(menu.GetCount(), 1);
    EXPECT_EQ(std::string(menu.GetItem(0)->GetCaption().c_str()), "自选");
    // The click passes the block's id to the callback, so the menu needs no node or Tag as the
    // tree menu does.
    menu.GetItem(0)->Click();
    EXPECT_EQ(chosen, std::vector<int>{mine->blockId});
}
