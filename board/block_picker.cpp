// The block picker and user block list: its component table, the listed blocks and the changes made through the
// user block editor.
#include "board/block_picker.h"

#include <cstring>

#include "board/user_block_editor.h"
#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "views/board_services.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Lists blocks for picking one or for editing the user's own, depending on the mode: 0 picks,
// while 1 and 2 show the editing buttons. ids[] runs parallel to the rows of ListBox1, so a row
// added or deleted in one is added or deleted in the other. New and changed blocks are edited in
// the editor's image and copied into the shared records only once it reports confirmed; then the
// user group is saved and the menu rebuilt. PickUserBlock and AddStockToUserBlock wrap the dialog
// for callers that need an id or want a contract added.
void RebuildUserBlockMenu() {
    if (QuoteBoardServices* services = GetQuoteBoardServices()) services->BuildUserBlockMenu();
}

}  // namespace

TEdtBlk::TEdtBlk(TComponent* owner, int highestKind, int lowestKind, int mode_) : TForm(owner), mode(mode_) {
    SetUpDialog(this, {"EdtBlk", "编辑板块", 485, 323, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {ListBox1, "ListBox1", 8, 12, 467, 269},
        ComponentRow{Button3, "Button3", 8, 292, 70, 22, "新建"}.Click([this](TObject* s) { Button3Click(s); }),
        ComponentRow{Button4, "Button4", 84, 292, 70, 22, "修改"}.Click([this](TObject* s) { Button4Click(s); }),
        ComponentRow{Button5, "Button5", 160, 292, 70, 22, "删除"}.Click([this](TObject* s) { Button5Click(s); }),
        {Button2, "Button2", 329, 292, 70, 22, "取消"},
        ComponentRow{Button1, "Button1", 405, 292, 70, 22, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
    });
    // clang-format on
    SetAnswerButtons(Button1, Button2);
    Button2->Visible = false;
    ListBox1->Columns = 4;
    ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
    // Only mode 0 takes the range from the caller, whose highest kind comes before the lowest in
    // the arguments. The other modes list kBlockUser alone.
    lowKind = mode == 0 ? lowestKind : kBlockUser;
    highKind = mode == 0 ? highestKind : kBlockUser;
    for (int i = 0; i < BlockCount; ++i) {
        const BlockRecord& b = Blocks[i];
        // Blocks of kind kBlockFile are left out even when the range spans them.
        if (b.inUse && b.loaded && b.kind >= lowKind && b.kind <= highKind && b.kind != kBlockFile) Append(b);
    }
    if (count > 0) ListBox1->ItemIndex = 0;
    const bool editing = mode == 1 || mode == 2;
    Button3->Visible = editing;
    Button4->Visible = editing;
    Button5->Visible = editing;
    if (mode == 0) Caption = "选择板块";
    DoCreate();
}

// Adds the id and the row together, or neither when ids is full, so the two stay in step. A
// leading '^' is not shown.
void TEdtBlk::Append(const BlockRecord& block) {
    if (count >= kMaxBlocks) return;
    ids[count++] = uint16_t(block.blockId);
    const std::string name = BlockNameText(block.name);
    ListBox1->Items->Add(name.c_str() + (name[0] == '^' ? 1 : 0));
}

// Sets item even when it returns null. The block is looked up by id on each call, and one of a
// kind below kBlockUser gives null, so the edit and delete handlers leave it alone.
BlockRecord* TEdtBlk::SelectedUserBlock(int& item) {
    item = ListBox1->ItemIndex;
    if (item < 0 || item >= count) return nullptr;
    BlockRecord* block = BlockFindById(int16_t(ids[item]));
    return block && block->kind >= kBlockUser ? block : nullptr;
}

// blockIndex is a position in Blocks, not a block id; Button3Click passes -1 for a new block. The
// hold lasts until the modal run has ended.
bool TEdtBlk::RunEditor(TModiBk* editor, int blockIndex) {
    editor->LoadBlock(blockIndex);
    DialogHold hold;
    editor->ShowModal();
    return editor->confirmed;
}

void TEdtBlk::Button1Click(TObject*) {
    const int item = ListBox1->ItemIndex;
    chosen = item >= 0 && item < count;
    // 0 is only a filler when nothing is selected, so callers have to test chosen before using the
    // id.
    chosenId = chosen ? ids[item] : 0;
}

void TEdtBlk::ListBox1DblClick(TObject* sender) {
    if (mode == 1) {
        Button4Click(sender);
    } else {
        Button1Click(sender);
        // The choice is recorded before the result is set, because PickUserBlock reads it once
        // ShowModal has returned.
        ModalResult = mrOk;
    }
}

void TEdtBlk::Button3Click(TObject*) {
    if (BlockCount >= kMaxBlocks) {
        MessageBoxA(GetHandle(), "自定义板块个数达到上限，无法添加。   ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    BlockGroupRecord* group = BlockFindUserGroup();
    if (!group) return;
    TModiBk editor(this);
    if (!RunEditor(&editor, -1)) return;
    // Checked before BlockAllocate, so no record is taken that the group has no room to list.
    if (group->blockCount >= kMaxBlocks) return;
    BlockRecord* block = BlockAllocate();
    if (!block) return;
    const BlockRecord& image = editor.image;
    memcpy(block->name, image.name, sizeof block->name);
    block->kind = image.kind;
    block->memberCount = image.memberCount;
    memcpy(block->members, image.members, sizeof(BLKSTKPTR) * image.memberCount);
    block->groupId = group->groupId;
    // The position is the slot the id takes next: with 3 blocks in the group it is 3, the id goes
    // into blockIds[3] and the count becomes 4.
    block->position = group->blockCount;
    group->blockIds[group->blockCount++] = block->blockId;
    BlockSaveUserGroup();
    Append(*block);
    ListBox1->ItemIndex = count - 1;
    RebuildUserBlockMenu();
}

void TEdtBlk::Button4Click(TObject*) {
    int item = -1;
    BlockRecord* block = SelectedUserBlock(item);
    if (!block) return;
    TModiBk editor(this);
    // The editor wants an index, which the distance from the start of Blocks gives.
    if (!RunEditor(&editor, int(block - Blocks))) return;
    const BlockRecord& image = editor.image;
    memcpy(block->name, image.name, sizeof block->name);
    block->memberCount = image.memberCount;
    if (block->members) memcpy(block->members, image.members, sizeof(BLKSTKPTR) * image.memberCount);
    BlockSaveUserGroup();
    ListBox1->Items->Strings[item] = BlockNameText(block->name);
    ListBox1->ItemIndex = item;  // a replaced item loses its selection
    RebuildUserBlockMenu();      // the block may have a new name
    if (QuoteBoardServices* services = GetQuoteBoardServices())
        services->NotifyViews(ViewCommand::BlocksChanged, STKPTR(uint8_t(255), uint8_t(255), uint16_t(0xFFFF)),
                              block->blockId, 0);
}

void TEdtBlk::Button5Click(TObject*) {
    int item = -1;
    BlockRecord* block = SelectedUserBlock(item);
    if (!block) return;
    if (MessageBoxA(GetHandle(), "确实要删除选中的板块吗？  ", "确认", MB_YESNO | MB_ICONWARNING | MB_TOPMOST) != IDYES)
        return;
    // Kept aside for the search in the group and for the message, both of which come after the
    // record is released.
    const int16_t id = block->blockId;
    ListBox1->Items->Delete(item);
    // Closes the gap that the deleted row leaves: with count 5 and item 1, the three ids behind it
    // move down. It has to run before count drops.
    memmove(&ids[item], &ids[item + 1], sizeof ids[0] * size_t(count - item - 1));
    --count;
    if (count > 0) ListBox1->ItemIndex = 0;
    // Only the flag is cleared; the record stays in Blocks, and the constructor's filter skips it
    // by this flag.
    block->inUse = 0;
    if (BlockGroupRecord* group = BlockFindUserGroup()) {
        for (int i = 0; i < group->blockCount; ++i) {
            if (group->blockIds[i] != id) continue;
            memmove(&group->blockIds[i], &group->blockIds[i + 1],
                    sizeof group->blockIds[0] * size_t(group->blockCount - i - 1));
            --group->blockCount;
            break;
        }
        BlockSaveUserGroup();
    }
    RebuildUserBlockMenu();
    // SendMessageA returns only after the window has handled the message, so the main window has
    // dealt with the change when this handler ends.
    if (ViewServices* services = GetViewServices())
        if (HWND main = services->MainWindow()) SendMessageA(main, WM_BLOCK_CHANGED, WPARAM(id), 0);
}

// Returns the chosen block's id, or -1 when no choice was made. The result is read before the
// picker is deleted, and the inner scope ends the hold before that.
int PickUserBlock(TComponent* owner, const char* caption) {
    auto* picker = new TEdtBlk(owner, kBlockUser, kBlockUser, 0);
    picker->Caption = caption;
    picker->Button3->Visible = false;
    picker->Button4->Visible = false;
    {
        DialogHold hold;
        picker->ShowModal();
    }
    const int id = picker->chosen ? int(picker->chosenId) : -1;
    delete picker;
    return id;
}

void AddStockToUserBlock(TComponent* owner, const STKPTR& contract) {
    const int id = PickUserBlock(owner, "选择板块");
    BlockRecord* block = id < 0 ? nullptr : BlockFindById(int16_t(id));
    if (!block) return;
    bool present = false;
    // A contract counts as present when market and index match; the variety is not compared.
    // Without a member array the loop does not run.
    for (int i = 0; block->members && i < block->memberCount; ++i)
        if (block->members[i].market == contract.market && block->members[i].index == int16_t(contract.index))
            present = true;
    if (!present && block->members && block->memberCount < kMaxBlockMembers) {
        BLKSTKPTR& m = block->members[block->memberCount];
        memset(&m, 0, sizeof m);
        m.market = contract.market;
        m.variety = contract.variety;
        m.index = int16_t(contract.index);
        // The position is the new member's own slot, so it has to be taken before memberCount goes
        // up.
        m.position = int16_t(block->memberCount);
        ++block->memberCount;
        BlockSaveUserGroup();
    }
    // The views are told even when nothing was added because the contract was already there or the
    // block was full.
    if (QuoteBoardServices* services = GetQuoteBoardServices())
        services->NotifyViews(ViewCommand::BlocksChanged, contract, block->blockId, 0);
}
