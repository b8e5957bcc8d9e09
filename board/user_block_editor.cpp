// The user block editor: its component table, the working member list, the candidates of the chosen source block
// and the checks made before the dialog closes with OK.
#include "board/user_block_editor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/block_market_tree.h"
#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tree_view.h"
#include "core/guarded_heap.h"
#include "core/text_case.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/win32.h"

namespace {

// Null when the instrument has no name entry; AddMember and ListCandidates skip such members.
const NAMEITEM* MemberName(const BLKSTKPTR& m) {
    return GetNameItem(STKPTR(uint8_t(m.market), m.variety, uint16_t(m.index)));
}

// The variety is left out on purpose of identity: equal market and index count as a duplicate even
// if the varieties differ.
bool SameInstrument(const BLKSTKPTR& a, const BLKSTKPTR& b) {
    return a.market == b.market && a.index == b.index;
}

}  // namespace

// The controls must be built before their properties and handlers are set, since the pointers are
// null until then. FormCreate is called directly and has to precede the capacity line, which
// depends on its allocation.
TModiBk::TModiBk(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"ModiBk", "编辑板块股", 661, 315, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 8, 12, 60, 14, "板块名称:"},
        {Edit1, "Edit1", 70, 8, 160, 21},
        {ListBox1, "ListBox1", 8, 58, 222, 250},
        ComponentRow{Button1, "Button1", 238, 64, 80, 24, "全选 <-"}.Click([this](TObject* s) { Button1Click(s); }),
        ComponentRow{Button2, "Button2", 238, 96, 80, 24, "添加 <-"}.Click([this](TObject* s) { Button2Click(s); }),
        ComponentRow{Button3, "Button3", 238, 136, 80, 24, "删除 ->"}.Click([this](TObject* s) { Button3Click(s); }),
        ComponentRow{Button4, "Button4", 238, 168, 80, 24, "全清 ->"}.Click([this](TObject* s) { Button4Click(s); }),
        ComponentRow{Button7, "Button7", 238, 208, 80, 24, "上移"}.Click([this](TObject* s) { Button7Click(s); }),
        ComponentRow{Button8, "Button8", 238, 240, 80, 24, "下移"}.Click([this](TObject* s) { Button8Click(s); }),
        {Label2, "Label2", 326, 12, 60, 14, "商品代码:"},
        {Edit2, "Edit2", 388, 8, 90, 21},
        {Label3, "Label3", 326, 40, 60, 14, "选择板块:"},
        {XPTreeView1, "XPTreeView1", 326, 58, 150, 220},
        {Label4, "Label4", 484, 40, 120, 14, "选择品种(可多选):"},
        {ListBox2, "ListBox2", 484, 58, 169, 220},
        ComponentRow{Button5, "Button5", 492, 285, 75, 24, "确定"}.Click([this](TObject* s) { Button5Click(s); }),
        {Button6, "Button6", 578, 285, 75, 24, "取消"},
    });
    // clang-format on
    Edit1->MaxLength = 15;
    Edit2->MaxLength = 6;
    Edit2->Hint = "键入代码";
    ListBox2->Hint = "待选商品";
    ListBox1->Hint = "已选商品";
    for (TXPListBox* list : {ListBox1, ListBox2}) {
        list->MultiSelect = true;
        list->ShowHint = true;
    }
    ListBox1->Columns = 2;
    ListBox2->Columns = 3;
    Edit2->ShowHint = true;
    XPTreeView1->ReadOnly = true;
    XPTreeView1->RowSelect = true;
    XPTreeView1->HideSelection = false;
    XPTreeView1->Indent = 19;
    XPTreeView1->OnChange = [this](TObject* s, TTreeNode* n) { XPTreeView1Change(s, n); };
    XPTreeView1->OnDblClick = [this](TObject* s) { XPTreeView1DblClick(s); };
    Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
    Edit2->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit2KeyDown(s, k, sh); };
    // A double click in either list does the same as the add or remove button for the selected
    // rows.
    ListBox2->OnDblClick = [this](TObject* s) { Button2Click(s); };
    ListBox1->OnDblClick = [this](TObject* s) { Button3Click(s); };
    SetAnswerButtons(Button5, Button6);
    ActiveControl = Edit2;
    FormCreate(this);
    level2.Load();
    candidateCount = 0;
    confirmed = false;
    // A failed allocation gives a capacity of 0, so the member list counts as full and AddMember
    // refuses everything.
    capacity = members ? kMaxBlockMembers : 0;
    DoCreate();
}

// image.members points at the array released here, so the caller has to take the members over
// while the dialog still exists.
TModiBk::~TModiBk() {
    GuardedFree(members);
    GuardedFree(candidates);
    GuardedFree(candidateNames);
}

void TModiBk::FormCreate(TObject*) {
    members = static_cast<BLKSTKPTR*>(GuardedAlloc(sizeof(BLKSTKPTR) * kMaxBlockMembers));
    candidates = static_cast<BLKSTKPTR*>(GuardedAlloc(sizeof(BLKSTKPTR) * kEditorCandidates));
    candidateNames = static_cast<NAMEITEM*>(GuardedAlloc(sizeof(NAMEITEM) * kEditorCandidates));
    // The two candidate arrays exist together or not at all, because AddCandidate tests only the
    // first before writing to both.
    if (!candidates || !candidateNames) {
        GuardedFree(candidates);
        GuardedFree(candidateNames);
        candidates = nullptr;
        candidateNames = nullptr;
    }
    ListBox1->Items->Clear();
    // Comes after the allocations, because a change of the tree's selection runs ListCandidates,
    // which stores into those buffers.
    FillBlockMarketTree(XPTreeView1);
}

// Resets the working list and fills image with name, kind and id; its other fields stay zero apart
// from the members. An index outside the table is treated like -1 and starts a new block.
void TModiBk::LoadBlock(int blockIndex) {
    memset(&image, 0, sizeof image);
    memberCount = 0;
    ListBox1->Items->Clear();
    const BlockRecord* block = blockIndex >= 0 && blockIndex < BlockCount ? &Blocks[blockIndex] : nullptr;
    editing_ = block ? blockIndex : -1;
    if (!block) {
        CopyBlockName(image.name, "新板块");
        image.kind = kBlockUser;
        // A new block takes the index just past the current table.
        image.blockId = int16_t(BlockCount);
    } else {
        memcpy(image.name, block->name, sizeof image.name);
        image.kind = block->kind;
        image.blockId = int16_t(blockIndex);
        // Members pass through AddMember, so duplicates and instruments without a name entry are
        // dropped and memberCount may end below the block's own.
        for (int i = 0; block->members && i < block->memberCount; ++i) AddMember(block->members[i]);
    }
    Edit1->Text = BlockNameText(image.name);
    image.memberCount = uint16_t(memberCount);
    image.members = members;
}

// Row i of ListBox1 shows members[i]. The buttons rely on that, so any change to one must be made
// to the other.
bool TModiBk::AddMember(const BLKSTKPTR& member) {
    if (!members || memberCount >= capacity) return false;
    for (int i = 0; i < memberCount; ++i)
        if (SameInstrument(members[i], member)) return false;
    const NAMEITEM* item = MemberName(member);
    if (!item) return false;
    members[memberCount++] = member;
    ListBox1->Items->Add(item->name);
    return true;
}

// Keeps row i of ListBox2, candidates[i] and candidateNames[i] in step; candidates past the limit
// are not listed.
void TModiBk::AddCandidate(const BLKSTKPTR& member, const NAMEITEM& item) {
    if (!candidates || candidateCount >= kEditorCandidates) return;
    candidates[candidateCount] = member;
    candidateNames[candidateCount++] = item;
    ListBox2->Items->Add(item.name);
}

// The members of the selected block whose code, name, trading code or initials begin with the text; all of
// them for an empty text.
void TModiBk::ListCandidates(const char* text) {
    ListBox2->Items->Clear();
    candidateCount = 0;
    const BlockRecord* block = NodeBlock(XPTreeView1->Selected);
    const int n = static_cast<int>(strlen(text));
    for (int i = 0; block && block->members && i < block->memberCount; ++i) {
        const BLKSTKPTR& m = block->members[i];
        const NAMEITEM* item = MemberName(m);
        // An instrument that has no name entry could not be added anyway, so it is not offered.
        if (!item) continue;
        if (n > 0) {
            const char* trading = GetExtCode(STKPTR(uint8_t(m.market), m.variety, uint16_t(m.index)));
            // A member stays if one of the four tests holds. Initials may match anywhere in the
            // name, while code, name and trading code must begin with the text.
            if (!StartsWithNoCase(text, item->code) && !StartsWithNoCase(text, item->name) &&
                !(trading && StartsWithNoCase(text, trading)) && !MatchPinyin(&level2, item->name, text, n))
                continue;
        }
        AddCandidate(m, *item);
    }
}

void TModiBk::XPTreeView1Change(TObject*, TTreeNode*) {
    ListCandidates("");
    // Preselects the first candidate, so the add button works without another click.
    if (ListBox2->Items->Count > 0) ListBox2->Selected[0] = true;
}

void TModiBk::XPTreeView1DblClick(TObject*) {
    TTreeNode* node = XPTreeView1->Selected;
    // Acts on an expanded node that carries no data: the selection moves to its first child.
    if (node && !node->GetData() && node->GetExpanded() && node->getFirstChild())
        XPTreeView1->Selected = node->getFirstChild();
}

void TModiBk::SearchBlock(const char* text) {
    ListCandidates(text);
}

void TModiBk::Edit2Change(TObject*) {
    char text[9] = {};
    // Cuts the text to eight bytes and a terminator.
    snprintf(text, sizeof text, "%s", AnsiString(Edit2->Text).c_str());
    if (!text[0]) {
        // Going through the tree's handler shows the whole block again and also selects its first
        // row, which SearchBlock does not.
        XPTreeView1Change(XPTreeView1, XPTreeView1->Selected);
        return;
    }
    SearchBlock(text);
    if (candidateCount == 0 && Edit2->CanFocus()) Edit2->SetFocus();
}

// Enter adds the instrument once the typed text has narrowed the list to a single one; otherwise
// the key is left untouched.
void TModiBk::Edit2KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_RETURN || candidateCount != 1) return;
    // Must run before the text is cleared, since a change of the text can relist the candidates.
    // The text is cleared even if the member was already there.
    AddMember(candidates[0]);
    Edit2->Text = "";
    // Zero marks the key as handled in the VCL manner.
    Key = 0;
}

void TModiBk::Button1Click(TObject*) {
    // Instruments already in the list are refused one by one, so repeating the click adds no
    // duplicates.
    for (int i = 0; i < candidateCount; ++i) AddMember(candidates[i]);
}

void TModiBk::Button2Click(TObject*) {
    for (int i = 0; i < candidateCount && i < ListBox2->Items->Count; ++i) {
        if (!ListBox2->Selected[i]) continue;
        AddMember(candidates[i]);
        // Clears the row whether or not the member was accepted.
        ListBox2->Selected[i] = false;
    }
}

void TModiBk::Button3Click(TObject*) {
    // Runs from the end because a deletion shifts the rows after it: with rows 1 and 3 selected, 3
    // goes first and 1 keeps its index.
    for (int i = memberCount - 1; i >= 0; --i) {
        if (i >= ListBox1->Items->Count || !ListBox1->Selected[i]) continue;
        memmove(&members[i], &members[i + 1], sizeof(BLKSTKPTR) * size_t(memberCount - i - 1));
        --memberCount;
        ListBox1->Items->Delete(i);
    }
}

// Empties the candidates as well. The tree keeps its selection, so they return with the next
// change of node or text.
void TModiBk::Button4Click(TObject*) {
    memberCount = 0;
    ListBox1->Items->Clear();
    ListBox2->Items->Clear();
    candidateCount = 0;
}

// Exchanges the array entries, the row texts and the selection marks, so a moved row stays
// selected and can be moved again.
void TModiBk::SwapMembers(int a, int b) {
    const BLKSTKPTR m = members[a];
    members[a] = members[b];
    members[b] = m;
    // Replacing an item's text drops its selection: read both first.
    const bool selectedA = ListBox1->Selected[a], selectedB = ListBox1->Selected[b];
    const AnsiString text = ListBox1->Items->Strings[a];
    ListBox1->Items->Strings[a] = ListBox1->Items->Strings[b];
    ListBox1->Items->Strings[b] = text;
    ListBox1->Selected[a] = selectedB;
    ListBox1->Selected[b] = selectedA;
}

void TModiBk::Button7Click(TObject*) {
    // Going upward in index moves a run as one: with rows 2 and 3 selected, 2 swaps with 1, then 3
    // finds row 2 free. A run that starts at row 0 stays put.
    for (int i = 1; i < memberCount; ++i)
        if (ListBox1->Selected[i] && !ListBox1->Selected[i - 1]) SwapMembers(i, i - 1);
}

void TModiBk::Button8Click(TObject*) {
    // The mirror of the move up: the run's lowest row has to move first to free the place for the
    // one above it. With fewer than two members the loop does not run.
    for (int i = memberCount - 2; i >= 0; --i)
        if (ListBox1->Selected[i] && !ListBox1->Selected[i + 1]) SwapMembers(i, i + 1);
}

// Checks the list and the name, and keeps the dialog open on a failure. The image is filled before
// the name check, so it is valid for the caller only when confirmed is set.
void TModiBk::Button5Click(TObject*) {
    if (memberCount == 0) {
        MessageBoxA(GetHandle(), "请先选择商品。  ", "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        ModalResult = mrNone;  // the button's own result would close the dialog
        return;
    }
    CopyBlockName(image.name, AnsiString(Edit1->Text).c_str());
    image.memberCount = uint16_t(memberCount);
    image.members = members;
    // Numbers the members in the order shown, after any moves and removals.
    for (int i = 0; i < memberCount; ++i) members[i].position = int16_t(i);
    // Reads the name back from the image, so the comparison uses it as CopyBlockName stored it and
    // not as typed.
    const std::string name = BlockNameText(image.name);
    for (int i = 0; i < BlockCount; ++i) {
        // Skips the block being edited, which may keep its name, and unused slots. For a new block
        // editing_ is -1 and excludes nothing.
        if (i == editing_ || !Blocks[i].inUse || !EqualsNoCase(BlockNameText(Blocks[i].name), name)) continue;
        char text[96];
        snprintf(text, sizeof text, "板块“%s”已存在，请使用其它的板块名称。  ", name.c_str());
        MessageBoxA(GetHandle(), text, "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        ModalResult = mrNone;
        return;
    }
    // Reached only when both checks passed.
    confirmed = true;
}
