// The contract picker: its option panels by layout, the market tree without "^" blocks, the block given at opening
// selected with its first member chosen, a click choosing a member, SelectStock moving only to a block that holds
// the contract, OK with no block handing back the cleared contract, and the members laid out in four columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/sel_stock_dlg.h"
#include "tests/board/board_fixture.h"
#include "testing/harness.h"

namespace {

// Fixture that fills the board's tables with one user group before a dialog is built, since the
// tests look at tree and selection straight after construction. The group holds three blocks, one
// with a "^" name, each made from contracts of the loaded markets. A test then builds the dialog
// with a layout and a block id, -1 for none, and deletes it itself. Tests that click first show
// the window and wait until it is visible, then pump messages until the effect of the click can be
// seen.
class ContractPickerTest : public vxtest::BoardTables {
  protected:
    ContractPickerTest() {
        // The slot is counted in before it is filled, so this group is the last one and a test can
        // reach it again as BlockGroups[BlockGroupCount - 1].
        BlockGroupRecord& group = BlockGroups[BlockGroupCount++];
        memset(&group, 0, sizeof group);
        strcpy(group.name, "自定义板块");
        group.kind = kGroupUser;
        copper = Add(group, "铜", {Contract(0, 0), Contract(0, 1)});
        // The id is not kept: the block is here only so that its absence from the tree can be
        // checked.
        Add(group, "^隐藏", {Contract(0, 2)});
        liquor = Add(group, "白酒", {Contract(2, 1)});
    }
    // Makes a user block and enters its id at the end of the group's list; the returned id is what
    // the dialog takes as its opening block.
    int Add(BlockGroupRecord& group, const char* name, std::vector<STKPTR> members) {
        const int id = UserBlock(name, members);
        group.blockIds[group.blockCount++] = int16_t(id);
        return id;
    }
    // GetNext walks into children as well as siblings, so a group's name comes just before the
    // names of its blocks, whether or not the node is expanded.
    std::vector<std::string> TreeTexts(TSelStockDlg* d) {
        std::vector<std::string> texts;
        for (TTreeNode* n = d->XPTreeView1->Items->GetFirstNode(); n; n = n->GetNext())
            texts.push_back(AnsiString(n->Text).c_str());
        return texts;
    }
    // Looks the code up in the market's name table, so a contract of a loaded market must be
    // chosen when this is called.
    std::string ChosenCode(TSelStockDlg* d) { return GetMarket(d->Chosen.market)->nameTable[d->Chosen.index].code; }

    int copper = -1, liquor = -1;
};

TEST_F(ContractPickerTest, EachLayoutShowsItsPanelsAndPlacesTheHintButtonsAndHeight) {
    struct Case {
        int layout;
        bool axis, dataItem, type;
        int hintTop;
    };
    const Case cases[] = {{0, false, false, false, 330},
                          {1, true, false, false, 356},
                          {2, false, true, true, 379},
                          {3, false, false, false, 340}};
    for (const Case& c : cases) {
        // The layout is fixed at construction, so each case needs a dialog of its own.
        auto* d = new TSelStockDlg(nullptr, c.layout, -1);
        EXPECT_EQ(d->Panel3->Visible, c.axis) << c.layout;
        EXPECT_EQ(d->Panel2->Visible, c.dataItem) << c.layout;
        EXPECT_EQ(d->Panel1->Visible, c.type) << c.layout;
        EXPECT_EQ(d->Label1->Top, c.hintTop) << c.layout;
        // The button sits 4 pixels above the hint, so layout 1 with its hint at 356 has the button
        // at 352.
        EXPECT_EQ(d->Button1->Top, c.hintTop - 4) << c.layout;
        EXPECT_EQ(d->Height, d->Button1->Top + d->Button1->Height + 40) << c.layout;
        if (c.layout == 2) {
            EXPECT_EQ(d->Panel2->Top, 326) << "数据项 where 坐标 would be";
            EXPECT_EQ(d->Panel1->Top, 326 + 16 + 5) << "类型 below it";
        }
        delete d;
    }
}

TEST_F(ContractPickerTest, NoBlockGivesAnEmptyListAndOkHandsBackTheClearedContract) {
    auto* d = new TSelStockDlg(nullptr, 0, -1);
    EXPECT_EQ(d->XPTreeView1->Selected, nullptr);
    EXPECT_EQ(d->ListBox1->Items->Count, 0);
    EXPECT_EQ(TreeTexts(d), (std::vector<std::string>{"自定义板块", "铜", "白酒"})) << "no ^ block in the tree";
    // Show rather than ShowModal: the test keeps control, and ModalResult can be read after the
    // click while the dialog still exists.
    d->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d->GetHandle()) != FALSE; }));
    vxtest::Click(d->Button1->Handle, 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return d->ModalResult == mrOk; }));
    EXPECT_EQ(d->Chosen.ToInt(), 0u);
    delete d;
}

TEST_F(ContractPickerTest, TheGivenBlockIsSelectedAndAClickedMemberIsChosen) {
    auto* d = new TSelStockDlg(nullptr, 0, copper);
    ASSERT_NE(d->XPTreeView1->Selected, nullptr);
    EXPECT_EQ(d->XPTreeView1->Selected->Text, "铜");
    EXPECT_EQ(d->ListBox1->Items->Count, 2);
    // The first member is chosen with no click made yet.
    EXPECT_EQ(ChosenCode(d), "cu2405");
    d->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d->GetHandle()) != FALSE; }));
    const TRect second = d->ListBox1->ItemRect(1);
    // 20 pixels in from the item's left edge and halfway down its height, so the click lands
    // inside the second row of the first column.
    vxtest::Click(d->ListBox1->Handle, second.left + 20, (second.top + second.bottom) / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return ChosenCode(d) == "cu2406"; }));

    // cu2405 is asked for while cu2406 is chosen. As the selected block holds both, the call
    // leaves the clicked member chosen.
    d->SelectStock(Contract(0, 0));
    EXPECT_EQ(d->XPTreeView1->Selected->Text, "铜") << "a member of the selected block keeps it";
    EXPECT_EQ(ChosenCode(d), "cu2406");
    d->SelectStock(Contract(3, 0));
    EXPECT_EQ(d->XPTreeView1->Selected->Text, "铜") << "a contract of no block changes nothing";
    // 600519 is the only member of its block, so moving there also makes it the chosen first
    // member.
    d->SelectStock(Contract(2, 1));
    EXPECT_EQ(d->XPTreeView1->Selected->Text, "白酒");
    EXPECT_EQ(ChosenCode(d), "600519");
    delete d;
}

TEST_F(ContractPickerTest, MembersRunDownFourColumnsAndAClickInAColumnChoosesItsMember) {
    std::vector<STKPTR> cycle;
    // Four contracts repeated 20 times, so member n has the code at n % 4. Codes repeat, which is
    // why the clicks below are checked by ItemIndex as well as by code.
    for (int i = 0; i < 80; ++i) cycle.push_back(Contract(0, uint16_t(i % 4)));
    const int many = Add(BlockGroups[BlockGroupCount - 1], "铜全部", cycle);
    auto* d = new TSelStockDlg(nullptr, 0, many);
    d->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d->GetHandle()) != FALSE; }));
    TListBox* list = d->ListBox1;
    ASSERT_EQ(list->Items->Count, 80);
    // Whole rows only: a client height of 200 with rows of 16 would give 12 to a column.
    const int rowHeight = list->ItemRect(0).Height(), perColumn = list->ClientHeight / rowHeight;
    ASSERT_GT(perColumn, 1);
    const int columnWidth = list->ClientWidth / 4;
    struct Case {
        int column, row;
    };
    for (const Case c : {Case{2, 1}, Case{3, 0}, Case{1, 2}}) {
        vxtest::Click(list->Handle, c.column * columnWidth + columnWidth / 2, c.row * rowHeight + rowHeight / 2);
        // Members fill a column before the next one starts. With 12 rows to a column, column 2 row
        // 1 is member 25, whose code is at 25 % 4 = 1.
        const int member = c.column * perColumn + c.row;
        ASSERT_TRUE(vxtest::PumpUntil([&] { return list->ItemIndex == member; })) << c.column << "," << c.row;
        EXPECT_EQ(ChosenCode(d), GetMarket(0)->nameTable[member % 4].code);
    }
    // Members past the fourth column are reached by scrolling a column at a time.
    vxtest::PressKey(list->Handle, VK_END);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return list->ItemIndex == 79; }));
    // A whole number of columns is scrolled off. Zero would pass this check too, so the next one
    // shows that the list did scroll.
    EXPECT_EQ(list->TopIndex % perColumn, 0);
    EXPECT_GT(list->TopIndex, 0);
    // Member 79 is the last of its cycle, 79 % 4 = 3, the fourth contract.
    EXPECT_EQ(ChosenCode(d), "cu2409");
    delete d;
}

}  // namespace
