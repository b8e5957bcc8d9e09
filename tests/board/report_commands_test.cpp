// The quote board's periodic commands (automatic paging, re-ranking, the speed request) and its answer to a
// changed block list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/login_result.h"
#include "marketdata/info_client.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "report_fixture.h"

namespace {

using namespace vxtest;

const STKPTR kNone(uint8_t(255), uint8_t(255), uint16_t(0xFFFF));

class BoardPeriodic : public ReportTest {
  protected:
    BoardPeriodic() {
        TheRequestQueue.Reset();
        SetInfoClient(new TNormalClnt);
        memcpy(savedRights, MarketRightTable, sizeof savedRights);
        memset(MarketRightTable, 0, sizeof MarketRightTable);
    }
    ~BoardPeriodic() override {
        if (page) page->ZoomedCell = nullptr;
        TheRequestQueue.Reset();
        DestroyInfoClient();
        memcpy(MarketRightTable, savedRights, sizeof savedRights);
    }
    // The ranking request queued since the last reset, or null.
    const RequestRecord* Queued() {
        if (TheRequestQueue.InFlight() + TheRequestQueue.Waiting() == 0) return nullptr;
        const RequestRecord* r = &TheRequestQueue.Slot(0);
        return r->Kind == kRequestRanking ? r : nullptr;
    }
    // A user block of n members cycling through shfe's four contracts and cffex's two.
    int MixedBlock(int n) {
        const int id = UserBlock("自选");
        BlockRecord* b = BlockFindById(int16_t(id));
        for (int i = 0; i < n; ++i) {
            b->members[i] = {};
            const int k = i % 6;
            const STKPTR p = k < 4 ? Contract(0, uint16_t(k)) : Contract(1, uint16_t(k - 4));
            b->members[i].market = p.market;
            b->members[i].variety = p.variety;
            b->members[i].index = int16_t(p.index);
            b->members[i].position = int16_t(i);
        }
        b->memberCount = uint16_t(n);
        return id;
    }
    MarketRight savedRights[96];
};

TEST_F(BoardPeriodic, AutoPagingPagesDownThenStartsAgainAtTheTop) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    // On the second row a page down keeps the row's offset from the top and lands on the last row.
    Make({copper}, copper, Contract(0, 1));
    // Two rows to a page.
    board->SetBounds(0, 0, 640, 22 + 3 * board->DrawGrid1->DefaultRowHeight);
    ASSERT_LT(board->VisibleRows(), 4);
    int last = board->DrawGrid1->RowCount - 1;
    for (int step = 0; step < 8 && board->DrawGrid1->Row < last; ++step) {
        const int before = board->DrawGrid1->Row;
        board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::NextPage), 0);
        PumpUntil([&] { return board->DrawGrid1->Row != before; });
        ASSERT_GT(board->DrawGrid1->Row, before) << "a page down reaches the grid";
    }
    ASSERT_EQ(board->DrawGrid1->Row, last);
    const int updates = host.subscriptionUpdates;
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::NextPage), 0);
    EXPECT_EQ(board->DrawGrid1->Row, 1);
    EXPECT_EQ(board->DrawGrid1->TopRow, 1);
    EXPECT_EQ(board->DrawGrid1->RowHeights[last], board->DrawGrid1->DefaultRowHeight);
    EXPECT_TRUE(PumpUntil([&] { return host.subscriptionUpdates > updates; }));
}

TEST_F(BoardPeriodic, ReRankingAsksAgainOnlyForServerColumnsOfAnUnzoomedOrZoomedCell) {
    const int market = BlockMakeMarket("上期所", 0);
    Make({market}, market, Contract(0, 0), {0, 9, 6});
    board->attr.sortColumn = 6;
    TheRequestQueue.Reset();
    const int sequence = board->rankingSequence;
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Rerank), 0);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->Param, 6);
    EXPECT_EQ(int32_t(Queued()->RequestId), sequence + 1);

    struct Case {
        int sortColumn;
        bool otherZoomed, client;
    };
    for (const Case c : {Case{0, false, true}, Case{1, false, true}, Case{9, false, true}, Case{6, true, true},
                         Case{6, false, false}}) {
        board->attr.sortColumn = c.sortColumn;
        page->ZoomedCell = c.otherZoomed ? reinterpret_cast<TMultiViewChild*>(&host) : nullptr;
        if (!c.client) DestroyInfoClient();
        TheRequestQueue.Reset();
        const int before = board->rankingSequence;
        board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Rerank), 0);
        EXPECT_EQ(Queued(), nullptr) << c.sortColumn << " " << c.otherZoomed;
        EXPECT_EQ(board->rankingSequence, before) << c.sortColumn;
    }
    SetInfoClient(new TNormalClnt);
    page->ZoomedCell = board;
    board->attr.sortColumn = 6;
    TheRequestQueue.Reset();
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Rerank), 0);
    EXPECT_NE(Queued(), nullptr) << "the zoomed cell itself re-ranks";
}

TEST_F(BoardPeriodic, TheSpeedRequestListsTheVisibleRowsTheUserHasRightsTo) {
    MarketRightTable[0] = {3100, 0xFFFFFFFFu};  // shfe only
    const int mine = MixedBlock(60);
    Make({mine}, mine, Contract(0, 0));
    ASSERT_NE(std::count(board->attr.columnIds, board->attr.columnIds + board->attr.columnCount, 21), 0);
    board->DrawGrid1->TopRow = 7;
    const int visible = board->VisibleRows();
    ASSERT_LT(visible, 54);
    TheRequestQueue.Reset();
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Speeds), 0);
    const RequestRecord* r = Queued();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Param, 21);
    EXPECT_EQ(r->Market, 1) << "speed replies go to the info client itself";
    EXPECT_EQ(r->RequestId, 0u);
    EXPECT_EQ(int32_t(r->Requester), board->requestBase);
    // The list itself is freed once the request is sent; the rows of cffex are left out of it.
    int granted = 0;
    for (int i = 6; i < 6 + visible && i < board->rowCount; ++i) granted += board->rows[i].market == 0;
    EXPECT_EQ(r->Count, granted);
    EXPECT_LT(granted, visible);

    // Nothing is asked without the column, while sorted by it, or when no row is granted.
    board->attr.sortColumn = 21;
    TheRequestQueue.Reset();
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Speeds), 0);
    EXPECT_EQ(Queued(), nullptr);
    board->attr.sortColumn = 0;
    MarketRightTable[0] = {};
    TheRequestQueue.Reset();
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Speeds), 0);
    EXPECT_EQ(Queued(), nullptr);
    MarketRightTable[0] = {3100, 0xFFFFFFFFu};
    for (uint8_t& id : board->attr.columnIds)
        if (id == 21) id = 6;
    TheRequestQueue.Reset();
    board->ViewCommand(ViewCommand::Periodic, kNone, int32_t(PeriodicTask::Speeds), 0);
    EXPECT_EQ(Queued(), nullptr);
}

class BoardBlockList : public ReportTest {
  protected:
    std::string Caption(int tab) {
        const AnsiString text = board->Tabs->Tabs->Strings[tab];
        return text.c_str();
    }
    void Rename(int id, const char* name) { CopyBlockName(BlockFindById(int16_t(id))->name, name); }
};

TEST_F(BoardBlockList, TabsFollowTheirBlocksByIdThenCaptionThenBlockZero) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    const int index = ListBlock("股指", 1, {0, 1});
    const int stray = ListBlock("港股", 3, {0});
    const int market = BlockMakeMarket("上期所市场", 0);
    Make({copper, index, stray, market}, copper, Contract(0, 0));
    ASSERT_EQ(Caption(3), "上期所");
    // The reload gave the two lists each other's ids, and "港股" is gone.
    Rename(copper, "股指");
    Rename(index, "铜");
    Rename(stray, "其它");
    board->ViewCommand(ViewCommand::BlocksChanged, kNone, copper, 0);

    const int zero = BlockFindById(0)->blockId;
    const std::vector<int> ids = {index, copper, zero, market};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(board->tabBlockIds[i], ids[size_t(i)]) << i;
        EXPECT_EQ(board->attr.blockIds[i], ids[size_t(i)]) << i;
        EXPECT_EQ(cell.blockIds[i], ids[size_t(i)]) << i;
    }
    EXPECT_EQ(Caption(0), "铜");
    EXPECT_EQ(Caption(2), BlockFindById(0)->name);
    EXPECT_EQ(Caption(3), "上期所") << "a market's tab without its suffix still names it";
    // The shown tab was the changed block's: it is loaded again, from the block now named as it.
    EXPECT_EQ(board->block, BlockFindById(int16_t(index)));
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"IF2401", "T2403"}));
}

TEST_F(BoardBlockList, AnotherBlocksChangeLeavesTheShownTabAlone) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    const int index = ListBlock("股指", 1, {0, 1});
    Make({copper, index}, copper, Contract(0, 0));
    BlockFindById(int16_t(copper))->memberCount = 2;
    board->ViewCommand(ViewCommand::BlocksChanged, kNone, index, 0);
    EXPECT_EQ(board->rowCount, 4) << "not reloaded";
    board->ViewCommand(ViewCommand::BlocksChanged, kNone, copper, 0);
    EXPECT_EQ(board->rowCount, 2);
}

}  // namespace

namespace {

// A block-file group (a market's sub-blocks): its blocks of kind 2.
class BoardSubBlocks : public ReportTest {
  protected:
    int SubBlock(const char* name, std::vector<uint16_t> members) {
        if (!group) {
            group = &BlockGroups[BlockGroupCount];
            memset(group, 0, sizeof *group);
            group->groupId = int16_t(BlockGroupCount++);
            group->kind = kGroupBlockType;
        }
        const int id = ListBlock(name, 0, members);
        BlockRecord* b = BlockFindById(int16_t(id));
        b->kind = kBlockFile;
        b->groupId = group->groupId;
        group->blockIds[group->blockCount++] = int16_t(id);
        return id;
    }
    // A click near the tab's right edge, where a sub-block tab offers its siblings.
    void ClickTabEdge(int i) {
        RECT tab{};
        ASSERT_TRUE(board->Tabs->GetItemRect(i, &tab));
        Click(board->Tabs->GetHandle(), tab.right - 10, (tab.top + tab.bottom) / 2);
    }
    BlockGroupRecord* group = nullptr;
};

TEST_F(BoardSubBlocks, AGroupTabOffersItsSubBlocksAndACancelKeepsTheShownOne) {
    const int index = ListBlock("股指", 1, {0, 1});
    const int near = SubBlock("近月", {0, 1});
    const int far = SubBlock("远月", {2, 3});
    Make({index, near}, index, Contract(1, 0));
    ASSERT_EQ(board->Tabs->TabIndex, 0);

    PopupMenus menus;
    menus.Choose(UINT(far));
    RECT tab{};
    ASSERT_TRUE(board->Tabs->GetItemRect(1, &tab));
    ClickTabEdge(1);
    ASSERT_TRUE(PumpUntil([&] { return board->attr.blockShown == far; }));
    ASSERT_EQ(menus.Shown().size(), 1u);
    POINT corner{tab.left, tab.top};
    ClientToScreen(board->Tabs->GetHandle(), &corner);
    EXPECT_EQ(menus.Shown()[0].x, corner.x);
    EXPECT_EQ(menus.Shown()[0].y, corner.y);
    EXPECT_EQ(board->tabBlockIds[1], far);
    EXPECT_EQ(board->attr.blockIds[1], far);
    EXPECT_EQ(std::string(AnsiString(board->Tabs->Tabs->Strings[1]).c_str()), "^远月");
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2407", "cu2409"}));

    // A click on the shown group tab offers the list again; a cancel keeps what is shown.
    menus.Choose(0);
    ClickTabEdge(1);
    ASSERT_TRUE(PumpUntil([&] { return menus.Shown().size() == 2u; }));
    vxtest::Drain(board->GetHandle());
    EXPECT_EQ(board->attr.blockShown, far);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2407", "cu2409"}));

    // Called without a sender (not by the user), the tab's own block is shown without asking.
    bool allow = true;
    board->TabsChange(nullptr, 0, allow);
    EXPECT_EQ(menus.Shown().size(), 2u);
    EXPECT_EQ(board->attr.blockShown, index);
}

// The shown tab is refreshed without the user: a market reload (the frame's block-changed command), the column
// editor's OK and showing hidden contracts again rebuild the board in place and never drop the group's list, which
// would hold the keys and clicks in its modal loop.
TEST_F(BoardSubBlocks, ARefreshOfAShownGroupTabOpensNoMenu) {
    const int index = ListBlock("股指", 1, {0, 1});
    const int near = SubBlock("近月", {0, 1});
    SubBlock("远月", {2, 3});
    Make({index, near}, near, Contract(0, 0));
    ASSERT_EQ(board->Tabs->TabIndex, 1);
    PopupMenus menus;
    menus.Choose(0);
    board->ViewCommand(ViewCommand::BlocksChanged, kNone, near, 0);
    board->W1Click(nullptr);
    vxtest::Drain(board->GetHandle());
    EXPECT_TRUE(menus.Shown().empty());
    EXPECT_EQ(board->attr.blockShown, near);
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2405", "cu2406"}));
}

// Clicks on a sub-block tab as the user makes them: near its right edge the siblings are offered (a cancel keeps
// the tab shown before), further in the sub-block itself is shown without asking.
TEST_F(BoardSubBlocks, AClickNearASubBlockTabsRightEdgeOffersItsSiblings) {
    const int index = ListBlock("股指", 1, {0, 1});
    const int near = SubBlock("近月", {0, 1});
    const int far = SubBlock("远月", {2, 3});
    Make({index, near}, index, Contract(1, 0));
    ASSERT_EQ(std::string(AnsiString(board->Tabs->Tabs->Strings[1]).c_str()), "^近月");
    RECT tab{};
    ASSERT_TRUE(board->Tabs->GetItemRect(1, &tab));
    const HWND strip = board->Tabs->GetHandle();
    const int y = (tab.top + tab.bottom) / 2;

    PopupMenus menus;
    menus.Choose(0);
    Click(strip, tab.right - 10, y);
    ASSERT_TRUE(PumpUntil([&] { return menus.Shown().size() == 1u; }));
    vxtest::Drain(strip);
    EXPECT_EQ(board->attr.blockShown, index) << "cancelled";
    EXPECT_EQ(board->Tabs->TabIndex, 0);

    menus.Choose(UINT(far));
    Click(strip, tab.right - 10, y);
    ASSERT_TRUE(PumpUntil([&] { return board->attr.blockShown == far; }));
    EXPECT_EQ(menus.Shown().size(), 2u);

    board->Tabs->TabIndex = 0;
    ASSERT_EQ(board->attr.blockShown, index);
    ASSERT_TRUE(board->Tabs->GetItemRect(1, &tab));
    Click(strip, tab.right - 20, y);
    ASSERT_TRUE(PumpUntil([&] { return board->attr.blockShown == far; }));
    EXPECT_EQ(menus.Shown().size(), 2u) << "no menu 20 pixels in";
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2407", "cu2409"}));
}

// Two sibling sub-blocks, each in a tab of its own: the second picked from the first tab's list is shown in its own
// tab, and the first tab keeps its block, so no block shows in two tabs.
TEST_F(BoardSubBlocks, ASiblingPickedThatAnotherTabShowsIsShownInThatTab) {
    const int near = SubBlock("近月", {0, 1});
    const int far = SubBlock("远月", {2, 3});
    Make({near, far}, near, Contract(0, 0));
    ASSERT_EQ(board->Tabs->TabIndex, 0);
    PopupMenus menus;
    menus.Choose(UINT(far));
    ClickTabEdge(0);
    ASSERT_TRUE(PumpUntil([&] { return board->attr.blockShown == far; }));
    EXPECT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(board->Tabs->TabIndex, 1);
    EXPECT_EQ(board->tabBlockIds[0], near);
    EXPECT_EQ(board->attr.blockIds[0], near);
    EXPECT_EQ(std::string(AnsiString(board->Tabs->Tabs->Strings[0]).c_str()), "^近月");
    EXPECT_EQ(RowCodes(), (std::vector<std::string>{"cu2407", "cu2409"}));
}

// Thirty-four sub-blocks: the 17th and the 33rd each start a new column at the menu's top.
TEST_F(BoardSubBlocks, EverySeventeenthSiblingStartsANewMenuColumn) {
    const int index = ListBlock("股指", 1, {0, 1});
    std::vector<int> subs;
    for (int i = 0; i < 34; ++i) subs.push_back(SubBlock(("子" + std::to_string(i)).c_str(), {0}));
    Make({index, subs[0]}, index, Contract(1, 0));
    std::vector<RECT> items;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        for (int i = 0; i < GetMenuItemCount(r.menu); ++i) {
            RECT rect{};
            EXPECT_TRUE(GetMenuItemRect(nullptr, r.menu, UINT(i), &rect));
            items.push_back(rect);
        }
        command = 0;
        return true;
    });
    ClickTabEdge(1);
    ASSERT_TRUE(PumpUntil([&] { return !items.empty(); }));
    InstallDefaultPopupMenuChooser();
    ASSERT_EQ(items.size(), 34u);
    for (size_t i : {16u, 32u}) {
        EXPECT_EQ(items[i].top, items[0].top) << i;
        EXPECT_GT(items[i].left, items[i - 1].left) << i;
    }
    for (size_t i : {1u, 15u, 17u, 31u, 33u}) {
        EXPECT_EQ(items[i].left, items[i - 1].left) << i;
        EXPECT_GT(items[i].top, items[i - 1].top) << i;
    }
}

}  // namespace
