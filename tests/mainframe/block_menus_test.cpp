// The block items of the main menu: a user block from "自选板块" shown as a tab of the page's board, or as a new
// board of that block alone, a 65th tab refused; the block tree's items showing their block, or their contract on
// a linked trend chart in the mode "闪电图优先(&T)" asks for.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "board/report_form.h"
#include "commands/commands.h"
#include "marketdata/blocks.h"
#include "marketdata/user_market_tree.h"
#include "tests/board/report_fixture.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "vcl/menus.h"
#include "win32/winuser.h"

namespace {

// A page whose board and linked trend cell the test places; it records what the commands ask of it.
class MenuPage : public paneltest::FakePage {
  public:
    // -1 stands for "no such cell", so a fresh page has no board, no linked trend chart and no
    // zoomed cell.
    int boardCell = -1, trendCell = -1, zoomed = -1;
    TMultiViewChild* board = nullptr;
    std::vector<int> activated, toggled;
    // Records are copied, since the commands pass a pointer that need not outlive the call.
    std::vector<VIEW_ATTR_15> blockViews;
    std::vector<std::pair<uint32_t, bool>> broadcasts;  // contract, zoom hand-over
    std::map<int, bool> ticks;

    // Answers two questions: a quote board with any set, and a trend chart with any clear. Every
    // other combination finds nothing, so a command that changes how it asks will fail these
    // tests.
    int FindView(ViewKind kind, bool any) const override {
        if (kind == ViewKind::QuoteBoard && any) return boardCell;
        if (kind == ViewKind::Trend && !any) return trendCell;
        return -1;
    }
    TMultiViewChild* CellView(int cell) const override { return cell == boardCell ? board : nullptr; }
    void ActivateCell(int cell) override { activated.push_back(cell); }
    int CreateBlockViewInActiveCell(LPARAM record) override {
        blockViews.push_back(*reinterpret_cast<const VIEW_ATTR_15*>(record));
        return 0;
    }
    bool HasZoomedCell() const override { return zoomed >= 0; }
    int ZoomedCell() const override { return zoomed; }
    int BroadcastStock(LPARAM record, bool zoom) override {
        // The contract is kept in its packed integer form, which the tests compare with
        // STKPTR::ToInt.
        broadcasts.emplace_back(reinterpret_cast<const VIEW_ATTR_15*>(record)->contract.Get().ToInt(), zoom);
        return 0;
    }
    // A cell without an entry counts as showing minutes.
    bool TrendShowsTicks(int cell) const override {
        auto at = ticks.find(cell);
        return at != ticks.end() && at->second;
    }
    // The toggle is recorded but ticks is left alone, so TrendShowsTicks keeps giving the answer
    // the test set.
    void ToggleTrendTicks(int cell) override { toggled.push_back(cell); }
};

class BlockMenus : public vxtest::BoardOn<paneltest::FrameWithPanels> {
  protected:
    // User blocks are global, so leftovers of earlier tests are cleared before the frame is made.
    // Make is qualified to build the frame, as the three-argument Make used in the tests builds a
    // board. The page can be swapped only once the frame exists.
    BlockMenus() {
        BlockClearAll(true);
        paneltest::FrameWithPanels::Make();
        frame_->Page = &menuPage;
    }
    // menuPage is destroyed before the base class parts, so the frame gets its former page back
    // first and never holds a dangling pointer.
    ~BlockMenus() override {
        frame_->Page = &page_;
        CUserMarketMgr::Instance()->Clear();
        BlockClearAll(true);
    }
    // User blocks; the menu made again from them.
    std::vector<int> UserBlocks(int n) {
        // Ids are returned in allocation order, and the tests rely on menu item i standing for
        // ids[i]. The menu is rebuilt after the last allocation so that it lists them all.
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            BlockRecord* block = BlockAllocate();
            EXPECT_NE(block, nullptr);
            if (block) ids.push_back(block->blockId);
        }
        frame_->BuildUserBlockMenu();
        return ids;
    }
    // The item is looked for in the last place of N2 alone. An empty menu or a last item with
    // another caption gives null.
    TMenuItem* MineItem() {
        TMenuItem* last = frame_->N2->Count > 0 ? frame_->N2->Items[frame_->N2->Count - 1] : nullptr;
        return last && AnsiString(last->Caption) == "自选板块" ? last : nullptr;
    }

    MenuPage menuPage;
};

TEST_F(BlockMenus, AUserBlockShowsOnTheBoardOfThePageOrBecomesABoardOfItsOwn) {
    EXPECT_EQ(MineItem(), nullptr) << "no user block, no item";
    // 66 blocks are enough to fill a board's 64 tabs and leave items 64 and 65 over.
    const std::vector<int> ids = UserBlocks(66);
    TMenuItem* mine = MineItem();
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->Count, 66);

    mine->Items[1]->Click();
    ASSERT_EQ(menuPage.blockViews.size(), 1u) << "no board: the active cell becomes one";
    const VIEW_ATTR_15& made = menuPage.blockViews[0];
    EXPECT_EQ(made.kind, ViewKind::QuoteBoard);
    EXPECT_EQ(made.blockCount, 1);
    EXPECT_EQ(made.blockIds[0], ids[1]);

    // With a board of one block in cell 2, the same click adds a tab (1 becomes 2), shows it and
    // activates that cell. The number of created views stays at 1.
    Make({ids[0]}, ids[0], STKPTR());
    menuPage.boardCell = 2;
    menuPage.board = board;
    mine->Items[1]->Click();
    EXPECT_EQ(menuPage.activated, std::vector<int>{2});
    EXPECT_EQ(board->attr.blockShown, ids[1]);
    EXPECT_EQ(board->tabCount, 2);
    EXPECT_EQ(menuPage.blockViews.size(), 1u);

    // menuPage.board still points to the deleted board until it is set again below, so no click
    // may come in between.
    delete board;
    board = nullptr;
    Make(std::vector<int>(ids.begin(), ids.begin() + 64), ids[0], STKPTR());
    menuPage.board = board;
    ASSERT_EQ(board->tabCount, 64);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // The tabs hold ids[0] to ids[63]. Item 65 is not among them and would need a 65th tab, so a
    // box appears and both the tab count and the shown block stay as they were.
    mine->Items[65]->Click();
    ASSERT_EQ(boxes.Count(), 1u);
    const VxMessageBoxRequest box = boxes.Asked()[0];
    EXPECT_EQ(box.textGbk, "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ");
    EXPECT_EQ(box.captionGbk, "提示");
    EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(box.type & MB_TOPMOST, 0u);
    EXPECT_EQ(board->tabCount, 64) << "the board unchanged";
    EXPECT_EQ(board->attr.blockShown, ids[0]);
}

// The user market tree of a folder holding one contract.
void LoadTree(const vxtest::RuntimeTree& tree) {
    // The file is a header of fixed length, filled here with a dummy letter, followed by the raw
    // bytes of each node record.
    std::string bytes(kUserMarketHeader, 'H');
    for (const auto& [id, parent, type] :
         std::vector<std::tuple<int16_t, int16_t, uint8_t>>{{1, -1, kNodeBranch}, {2, 1, kNodeStock}}) {
        USERMKTNODE r;
        // The whole record is written out as bytes, so the fields not set below must be zero
        // rather than stack contents.
        memset(&r, 0, sizeof r);
        r.id = id;
        r.parentId = parent;
        strcpy(r.name, type == kNodeBranch ? "期货" : "豆粕");
        r.type = type;
        r.tail[0] = type == kNodeBranch ? 1 : 'm';
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    tree.WriteFile("vexa/cfg/usrmkt.dat", bytes);
    // A failed assertion leaves this helper but not the calling test, which therefore checks both
    // nodes for null itself.
    ASSERT_EQ(CUserMarketMgr::Instance()->LoadDefault(), 1);
    ASSERT_EQ(CUserMarketMgr::Instance()->Nodes().size(), 2u);
}

TEST_F(BlockMenus, ABlockTreeItemShowsItsBlockOrItsContractOnALinkedTrendChart) {
    LoadTree(tree_);
    CUserMarketBaseNode* folder = CUserMarketMgr::Instance()->FindNode(1);
    CUserMarketBaseNode* contract = CUserMarketMgr::Instance()->FindNode(2);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(contract, nullptr);
    const int id = UserBlocks(1)[0];
    const STKPTR shown(1, 0, 7);
    // The same field serves two purposes: a folder holds a user block's id in it, a contract node
    // the packed contract.
    contract->blockId = int(shown.ToInt());
    auto* item = new TMenuItem(frame_);
    // A menu item carries its node as a pointer in Tag, so one item can stand in for any node.
    const auto click = [&](CUserMarketBaseNode* node) {
        item->Tag = reinterpret_cast<NativeInt>(node);
        frame_->OnBlockTreeClick(item);
    };

    // A folder with -1 has no block to show, so the click must create and broadcast nothing.
    folder->blockId = -1;
    click(folder);
    USERMKTNODE stranger{};
    // The handler has to recognise that this address belongs to no node in the tree and do
    // nothing.
    item->Tag = reinterpret_cast<NativeInt>(&stranger);  // no node of the tree
    frame_->OnBlockTreeClick(item);
    EXPECT_TRUE(menuPage.blockViews.empty());
    EXPECT_TRUE(menuPage.broadcasts.empty());
    folder->blockId = id;
    click(folder);
    ASSERT_EQ(menuPage.blockViews.size(), 1u);
    EXPECT_EQ(menuPage.blockViews[0].blockIds[0], id);

    // No linked trend chart: one is made in the active cell and leaves the tick chart unless ticks come first.
    struct Case {
        bool tickFirst, linked, showsTicks, zoomed;
        bool toggled;
    };
    // The chart is toggled exactly when tickFirst and showsTicks differ. Row four wants ticks
    // while cell 1 shows minutes, so cell 1 is toggled; row five already shows ticks and is left
    // alone.
    for (const Case& c : std::vector<Case>{{true, false, true, false, false},
                                           {false, false, true, false, true},
                                           {false, false, false, false, false},
                                           {true, true, false, true, true},
                                           {true, true, true, false, false},
                                           {false, true, true, false, true}}) {
        const std::string label = std::string(c.tickFirst ? "ticks first" : "minutes first") +
                                  (c.linked ? ", linked trend" : ", new trend") +
                                  (c.showsTicks ? " showing ticks" : " showing minutes");
        // The page lives through all rows, so its logs are emptied to let the counts below speak
        // for one click.
        menuPage.records.clear();
        menuPage.broadcasts.clear();
        menuPage.activated.clear();
        menuPage.toggled.clear();
        frame_->T1->Checked = c.tickFirst;
        menuPage.trendCell = c.linked ? 1 : -1;
        menuPage.zoomed = c.zoomed ? 3 : -1;
        // A linked chart sits in cell 1; a chart made by the click is expected in cell 0.
        const int cell = c.linked ? 1 : 0;
        menuPage.ticks = {{cell, c.showsTicks}};
        click(contract);
        ASSERT_EQ(menuPage.broadcasts.size(), 1u) << label;
        // The contract is broadcast once in both situations, and the zoom flag is true only if the
        // page had a zoomed cell, as in row four.
        EXPECT_EQ(menuPage.broadcasts[0], std::make_pair(shown.ToInt(), c.zoomed)) << label;
        // A missing chart leads to one trend record for the contract and no activation. An
        // existing one is activated and nothing is created.
        EXPECT_EQ(menuPage.records.size(), c.linked ? 0u : 1u) << label;
        if (!c.linked) {
            EXPECT_EQ(menuPage.records[0].kind, ViewKind::Trend) << label;
            EXPECT_EQ(menuPage.records[0].contract, shown) << label;
        }
        EXPECT_EQ(menuPage.activated, c.linked ? std::vector<int>{1} : std::vector<int>{}) << label;
        EXPECT_EQ(menuPage.toggled, c.toggled ? std::vector<int>{cell} : std::vector<int>{}) << label;
    }
}

}  // namespace
