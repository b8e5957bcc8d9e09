// User blocks: the editor's members taken from the market tree's blocks and its checks, the block picker's lists
// and its creating, changing and deleting of user blocks, and a board adding a tab through the picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/block_market_tree.h"
#include "board/block_picker.h"
#include "board/user_block_editor.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tree_view.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "report_fixture.h"
#include "tests/shared/board_services_fake.h"
#include "tests/shared/edit_typing.h"
#include "views/board_services.h"

namespace {

using namespace vxtest;

// Drives the user block editor (TModiBk) and the block picker (TEdtBlk) with clicks and keys, and
// checks the block table, the saved blocks.ini and what the rest of the program is told. The
// fixture writes a blocks.ini, loads the groups and installs a recording board service. Some tests
// open an editor or picker directly; in the others a form opens from a button, menu or key, and a
// modal form responder set beforehand works its controls. Blocks are handled by index into Blocks,
// by block id or by name, and the three must not be mixed up.
std::vector<std::string> Items(TXPListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->Items->Count; ++i) out.push_back(list->Items->Get(i).c_str());
    return out;
}

// Drains the button's messages after the click, so that a test can look at the effect on its next
// line.
void ClickButton(TXPButton* button) {
    Click(button->Handle, 5, 5);
    vxtest::Drain(button->Handle);
}

// Clicks an item of a list, with Ctrl to add it to the selection.
void ClickItem(TXPListBox* list, int index, bool add = false) {
    // The rectangle is asked for at the time of the click, as the items move when the list is
    // changed or scrolled.
    const TRect r = list->ItemRect(index);
    Click(list->Handle, r.left + 4, r.top + 3, 1, add ? MK_CONTROL : 0);
    vxtest::Drain(list->Handle);
}

// The user's blocks "Fav" (cu2405, cu2406), "AllCu" (every copper contract) and "^Hid" (600000); a list block "铜"
// of every copper contract, outside the tree's groups.
class UserBlocks : public ReportTest {
  protected:
    UserBlocks() {
        tree.Tree().WriteFile("VexaUser/blocks.ini",
                              "[FileInfo]\r\nVersion=1\r\n[Fav]\r\nI1=shfe cu2405\r\nI2=shfe cu2406\r\n[AllCu]\r\n"
                              "I1=shfe cu2405\r\nI2=shfe cu2406\r\nI3=shfe cu2407\r\nI4=shfe cu2409\r\n[^Hid]\r\n"
                              "I1=sh 600000\r\n");
        // Reads the blocks.ini written just above, so it has to come after the write and before
        // anything looks up a block by name.
        BlockLoadGroups();
        copper = ListBlock("铜", 0, {0, 1, 2, 3});
        SetQuoteBoardServices(&boardServices);
    }
    // The responder may hold references to a finished test's locals, and the service pointer
    // refers to a member of this fixture. Both are taken back here, before the members are
    // destroyed, so that neither outlives what it points to.
    ~UserBlocks() override {
        SetModalFormResponder(nullptr);
        SetQuoteBoardServices(nullptr);
    }
    // Gives -1 for a name that no block has, so a test can tell a missing block from one with id
    // 0.
    int Id(const char* name) { return BlockFindByName(name) ? BlockFindByName(name)->blockId : -1; }
    // Gives the codes of the block's members in their stored order. An unknown name gives an empty
    // list, the same as a block without members.
    std::vector<std::string> Members(const char* name) {
        std::vector<std::string> out;
        const BlockRecord* b = BlockFindByName(name);
        for (int i = 0; b && i < b->memberCount; ++i)
            out.push_back(
                GetNameItem(STKPTR(uint8_t(b->members[i].market), b->members[i].variety, uint16_t(b->members[i].index)))
                    ->code);
        return out;
    }
    // The editor as the picker shows it, on a block (-1: a new one), shown so that it takes input.
    std::unique_ptr<TModiBk> Editor(int blockIndex) {
        // LoadBlock takes a place in the Blocks array, not a block id; callers that hold a record
        // pass its distance from Blocks.
        auto editor = std::make_unique<TModiBk>(nullptr);
        editor->LoadBlock(blockIndex);
        editor->Show();
        vxtest::Drain(editor->Handle);
        return editor;
    }
    // Selects the tree's node of the block by a click on it.
    void ChooseSource(TModiBk* editor, const char* name) {
        TTreeView* tree = editor->XPTreeView1;
        for (int i = 0; i < tree->Items->Count; ++i) {
            TTreeNode* node = tree->Items->GetItem(i);
            if (std::string(node->GetText().c_str()) != name) continue;
            // A node under a collapsed parent has no place on the screen to click. The parent is
            // opened and the tree drained first, so that the rectangle read next is the final one.
            if (node->GetParent()) node->GetParent()->SetExpanded(true);
            vxtest::Drain(tree->Handle);
            const TRect r = node->DisplayRect(true);
            Click(tree->Handle, r.left + 2, r.top + 3);
            // A failed assertion leaves this helper but not the test that called it, which then
            // goes on with the old source.
            ASSERT_TRUE(PumpUntil([&] { return tree->Selected == node; }));
            return;
        }
        FAIL() << name;
    }

    RecordingBoardServices boardServices;
    int copper = -1;
};

TEST_F(UserBlocks, TheTreeShowsTheGroupsBlocksButNoneNamedWithACaret) {
    auto editor = Editor(-1);
    std::vector<std::string> texts;
    for (int i = 0; i < editor->XPTreeView1->Items->Count; ++i)
        texts.push_back(editor->XPTreeView1->Items->GetItem(i)->GetText().c_str());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Fav"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "^Hid"), texts.end());
    EXPECT_EQ(EditText(editor->Edit1), "新板块");
    EXPECT_EQ(editor->image.kind, kBlockUser);
    // A new block takes the count of blocks as its id for now, one past the last when ids run from
    // 0.
    EXPECT_EQ(editor->image.blockId, BlockCount);
}

// A name of 16 bytes fills its field without a terminator; the record's next fields (group and block ids) must not
// show in the tree, the picker or the editor.
TEST_F(UserBlocks, ASixteenByteNameShowsWholeAndNoMore) {
    const char* sixteen = "一二三四五六七八";
    BlockRecord* block = BlockFindByName("AllCu");
    ASSERT_NE(block, nullptr);
    // The bytes after the name must not be zero for this test to mean anything: a zero there would
    // end an overlong read just as a terminator does, and the fault would not show.
    ASSERT_NE(block->groupId, 0);
    CopyBlockName(block->name, sixteen);
    auto editor = Editor(-1);
    std::vector<std::string> texts;
    for (int i = 0; i < editor->XPTreeView1->Items->Count; ++i)
        texts.push_back(editor->XPTreeView1->Items->GetItem(i)->GetText().c_str());
    EXPECT_NE(std::find(texts.begin(), texts.end(), sixteen), texts.end());
    TEdtBlk users(nullptr, kBlockUser, kBlockMarket, 1);
    // The blocks keep the order of the file, and the caret of ^Hid is left off, though the
    // editor's tree omits that block altogether.
    EXPECT_EQ(Items(users.ListBox1), (std::vector<std::string>{"Fav", sixteen, "Hid"}));
    auto edited = Editor(int(block - Blocks));
    EXPECT_EQ(EditText(edited->Edit1), sixteen);
}

TEST_F(UserBlocks, MembersComeFromTheSourceBlockOnceEachAndACodeWithOneHitAddsOnEnter) {
    auto editor = Editor(-1);
    ChooseSource(editor.get(), "Fav");
    EXPECT_EQ(Items(editor->ListBox2), (std::vector<std::string>{"沪铜2405", "沪铜2406"}));
    ClickButton(editor->Button1);
    // The second click offers the same two instruments again, and the list must stay at two.
    ClickButton(editor->Button1);
    EXPECT_EQ(Items(editor->ListBox1), (std::vector<std::string>{"沪铜2405", "沪铜2406"})) << "each instrument once";

    // Typing narrows the candidates to the source block's members; one hit and Enter adds it and empties the field.
    TypeInto(editor->Edit2, "cu2405");
    EXPECT_EQ(Items(editor->ListBox2), (std::vector<std::string>{"沪铜2405"}));
    // The members are emptied here so that the count of 1 awaited below can come from the Enter
    // key alone.
    ClickButton(editor->Button4);  // 全清
    EXPECT_TRUE(Items(editor->ListBox1).empty());
    TypeInto(editor->Edit2, "cu2406");
    PressKey(editor->Edit2->Handle, VK_RETURN, "\r");
    ASSERT_TRUE(PumpUntil([&] { return editor->memberCount == 1; }));
    EXPECT_EQ(Items(editor->ListBox1), (std::vector<std::string>{"沪铜2406"}));
    EXPECT_EQ(EditText(editor->Edit2), "");
    // 600000 begins with 600 and is known to the program through the block ^Hid, but it is not in
    // Fav, the chosen source.
    TypeInto(editor->Edit2, "600");
    EXPECT_TRUE(Items(editor->ListBox2).empty()) << "only the source block's members";
}

TEST_F(UserBlocks, MovingARunFromTheTopKeepsItAndDeletingTakesTheSelectedMembers) {
    auto editor = Editor(int(BlockFindById(int16_t(copper)) - Blocks));
    ASSERT_EQ(Items(editor->ListBox1), (std::vector<std::string>{"沪铜2405", "沪铜2406", "沪铜2407", "沪铜2409"}));
    ClickItem(editor->ListBox1, 0);
    ClickItem(editor->ListBox1, 1, true);
    ClickButton(editor->Button7);  // 上移
    // The selected run already touches the top. Moving its items one by one would let the second
    // change places with the first, so the whole run has to stay where it is.
    EXPECT_EQ(Items(editor->ListBox1)[0], "沪铜2405");
    ClickButton(editor->Button8);  // 下移
    // Moving the run down by one puts the item below it, 沪铜2407, in front of it.
    EXPECT_EQ(Items(editor->ListBox1), (std::vector<std::string>{"沪铜2407", "沪铜2405", "沪铜2406", "沪铜2409"}));
    EXPECT_TRUE(editor->ListBox1->Selected[1] && editor->ListBox1->Selected[2]) << "the selection moves along";
    // The members array must follow the order of the list, since it is what gets saved: 沪铜2407 is
    // instrument 2, counted from 0.
    EXPECT_EQ(int(editor->members[0].index), 2);
    ClickButton(editor->Button3);  // 删除
    EXPECT_EQ(Items(editor->ListBox1), (std::vector<std::string>{"沪铜2407", "沪铜2409"}));
    EXPECT_EQ(int(editor->members[1].index), 3);
}

TEST_F(UserBlocks, OkRefusesAnEmptyListAndAnotherBlocksNameInOtherCase) {
    const int own = int(BlockFindByName("Fav") - Blocks);
    auto editor = Editor(own);
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    // Empties the member list, so that the OK click after it meets an editor with a valid name and
    // nothing chosen.
    ClickButton(editor->Button4);
    ClickButton(editor->Button5);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "请先选择商品。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "警告");
    EXPECT_FALSE(editor->confirmed);
    EXPECT_EQ(editor->ModalResult, mrNone);

    ChooseSource(editor.get(), "AllCu");
    ClickButton(editor->Button1);
    BlockRecord* other = BlockAllocate();
    CopyBlockName(other->name, "Mine");
    // The stored name is Mine, so this clashes only if the comparison ignores case; the message
    // quotes the name as typed.
    TypeInto(editor->Edit1, "MINE");
    ClickButton(editor->Button5);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[1].textGbk, "板块“MINE”已存在，请使用其它的板块名称。  ");
    EXPECT_FALSE(editor->confirmed);

    TypeInto(editor->Edit1, "Fav");
    ClickButton(editor->Button5);
    EXPECT_EQ(boxes.Count(), 2u) << "its own name is no clash";
    EXPECT_TRUE(editor->confirmed);
    EXPECT_EQ(editor->image.memberCount, 4);
    // A member's position is its place in the list counted from 0, so the fourth of the four
    // copper contracts has 3.
    EXPECT_EQ(int(editor->members[3].position), 3);
}

TEST_F(UserBlocks, ThePickerListsItsKindsWithoutTheCaretAndHandsBackTheChosenBlock) {
    TEdtBlk picker(nullptr, kBlockUser, kBlockMarket, 0);
    EXPECT_EQ(std::string(AnsiString(picker.Caption).c_str()), "选择板块");
    EXPECT_FALSE(picker.Button3->Visible);
    const std::vector<std::string> names = Items(picker.ListBox1);
    // The picker offers the caret block under its bare name, while the editor's tree leaves it
    // out.
    EXPECT_NE(std::find(names.begin(), names.end(), "Hid"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "铜"), names.end());
    picker.Show();
    vxtest::Drain(picker.Handle);
    const int at = int(std::find(names.begin(), names.end(), "铜") - names.begin());
    const TRect r = picker.ListBox1->ItemRect(at);
    DoubleClick(picker.ListBox1->Handle, r.left + 4, r.top + 3);
    ASSERT_TRUE(PumpUntil([&] { return picker.chosen; }));
    // What is handed back is the block's id, not its row in the list, so the caller needs no
    // knowledge of the picker's order.
    EXPECT_EQ(picker.chosenId, copper);
    EXPECT_EQ(picker.ModalResult, mrOk);

    TEdtBlk users(nullptr, kBlockUser, kBlockMarket, 1);
    EXPECT_EQ(Items(users.ListBox1), (std::vector<std::string>{"Fav", "AllCu", "Hid"}))
        << "mode 1 lists user blocks only";
    EXPECT_TRUE(users.Button5->Visible);
}

TEST_F(UserBlocks, NewChangedAndDeletedUserBlocksAreSavedAndTold) {
    TEdtBlk picker(nullptr, kBlockUser, kBlockUser, 1);
    picker.Show();
    vxtest::Drain(picker.Handle);
    // 新建: the editor takes the copper block's members under a name of its own.
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* editor = dynamic_cast<TModiBk*>(form);
        if (!editor) return mrCancel;
        ChooseSource(editor, "AllCu");
        ClickButton(editor->Button1);
        TypeInto(editor->Edit1, "NewCu");
        ClickButton(editor->Button5);
        // The block is created although mrCancel is returned, as the checks below show: the OK
        // click inside the editor decides, not this value.
        return mrCancel;
    });
    ClickButton(picker.Button3);
    EXPECT_EQ(Members("NewCu"), (std::vector<std::string>{"cu2405", "cu2406", "cu2407", "cu2409"}));
    EXPECT_EQ(Items(picker.ListBox1).back(), "NewCu");
    // The new block is left selected, and the change and delete steps below rely on that, as they
    // click no item first.
    EXPECT_EQ(picker.ListBox1->ItemIndex, picker.count - 1);
    EXPECT_NE(UserFile("blocks.ini").find("[NewCu]"), std::string::npos);
    EXPECT_EQ(boardServices.menuBuilds, 1);
    EXPECT_TRUE(boardServices.notices.empty()) << "a new block only rebuilds the menu";

    // 修改: the selected block renamed, in the menu too; the views are told the block list changed.
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* editor = dynamic_cast<TModiBk*>(form);
        if (!editor) return mrCancel;
        TypeInto(editor->Edit1, "OldCu");
        ClickButton(editor->Button5);
        return mrCancel;
    });
    ClickButton(picker.Button4);
    const int id = Id("OldCu");
    ASSERT_GE(id, 0);
    EXPECT_EQ(Items(picker.ListBox1).back(), "OldCu");
    EXPECT_EQ(boardServices.menuBuilds, 2);
    ASSERT_EQ(boardServices.notices.size(), 1u);
    EXPECT_EQ(boardServices.notices[0].code, 10);
    EXPECT_EQ(boardServices.notices[0].a, id);

    // 删除 after Yes: gone from the list, the group and the file; the frame hears of it.
    MessageBoxes boxes;
    boxes.Answer(IDYES);
    ClickButton(picker.Button5);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked().back().textGbk, "确实要删除选中的板块吗？  ");
    // The one entry is the deletion; creating and renaming the block did not reach the host this
    // way.
    EXPECT_EQ(host.blockChanges, std::vector<int>{id});
    EXPECT_EQ(BlockFindByName("OldCu"), nullptr);
    EXPECT_EQ(UserFile("blocks.ini").find("OldCu"), std::string::npos);
    EXPECT_EQ(boardServices.menuBuilds, 3);
}

TEST_F(UserBlocks, NoNewBlockAtTheTableLimit) {
    // Every record of the table taken, the ones past the loaded blocks free.
    BlockCount = kMaxBlocks;
    TEdtBlk picker(nullptr, kBlockUser, kBlockUser, 1);
    picker.Show();
    vxtest::Drain(picker.Handle);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    // The record count is at its limit, so the click has to end in the message and not in an
    // editor; no responder is set here to work one.
    ClickButton(picker.Button3);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "自定义板块个数达到上限，无法添加。   ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
}

// The picker chosen by a double click on the named block.
TModalResult ChooseInPicker(TCustomForm* form, const char* name) {
    // The responder is called for whatever modal form opens, so a form that is not the picker is
    // cancelled. So is a picker that does not list the name, which the caller then sees as a
    // change that never comes.
    auto* picker = dynamic_cast<TEdtBlk*>(form);
    if (!picker) return mrCancel;
    const std::vector<std::string> names = Items(picker->ListBox1);
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) return mrCancel;
    const TRect r = picker->ListBox1->ItemRect(int(at - names.begin()));
    DoubleClick(picker->ListBox1->Handle, r.left + 4, r.top + 3);
    PumpUntil([&] { return picker->chosen; });
    return mrOk;
}

TEST_F(UserBlocks, AddingATabChoosesTheBlockInThePicker) {
    Make({copper}, copper, Contract(0, 0));
    SetModalFormResponder([](TCustomForm* form) { return ChooseInPicker(form, "Fav"); });
    PopupMenus menus;
    // The menu's answer is set before the click that opens it, because the menu is run while that
    // click is being handled.
    menus.Choose(board->N1->GetCommand());
    Click(board->DrawGrid1->GetHandle(), 100, 60, 2);
    ASSERT_TRUE(PumpUntil([&] { return board->tabCount == 2; }));
    EXPECT_EQ(board->tabBlockIds[1], Id("Fav"));
    // Adding the tab also switches the board to it, so the block shown is the new one and not the
    // copper block it began with.
    EXPECT_EQ(board->attr.blockShown, Id("Fav"));
}

}  // namespace

namespace {

TEST_F(UserBlocks, AltZPutsTheCurrentRowIntoTheBlockChosenInThePicker) {
    Make({copper}, copper, Contract(0, 0));
    int pickers = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        ++pickers;
        return ChooseInPicker(form, "Fav");
    });
    HWND grid = board->DrawGrid1->GetHandle();
    ::SetFocus(grid);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == grid; }));
    // Two rows down from cu2405 is cu2407, the first contract that Fav does not hold yet; on the
    // rows before it the block would have nothing to gain.
    PressKey(grid, VK_DOWN);
    PressKey(grid, VK_DOWN);
    // Alt is held while the key is read, as a user holds it.
    KeyDown(grid, 'Z', "", 0, true);
    ASSERT_TRUE(PumpUntil([&] { return Members("Fav").size() == 3; }));
    KeyUp(grid, 'Z', 0, true);
    KeyUp(grid, VK_MENU);
    // One press of the keys must open one picker, even though the key message and its character
    // could both be taken for the command.
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(Members("Fav"), (std::vector<std::string>{"cu2405", "cu2406", "cu2407"}));
    ASSERT_FALSE(boardServices.notices.empty());
    EXPECT_EQ(boardServices.notices.back().code, 10);
    // Adding a member is told to the views with the same code 10 and block id as a change made in
    // the picker.
    EXPECT_EQ(boardServices.notices.back().a, Id("Fav"));
}

}  // namespace
