// The indicator manager dialog.
#include "formula/index_manager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/window_messages.h"
#include "formula/index_editor.h"
#include "formula/index_export.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "vcl/application.h"
#include "vcl/formbuilder.h"
#include "win32/commdlg.h"
#include "win32/fileapi.h"
#include "win32/winuser.h"
#include "vcl/dialog_setup.h"

namespace {

// Serves both as the caption shown and as the key by which OtherGroup and D1Click recognise the
// group.
const char kOtherGroup[] = "其它";
// Each caption and pattern ends in a zero, and the literal's own terminator adds the second zero
// that closes the list.
const char kPioFilter[] = "指标导出文件(*.pio)\0*.pio\0";

int Ask(HWND owner, const char* text, const char* title, UINT type) {
    return MessageBoxA(owner, text, title, type);
}

std::string ItemText(const CVxIndex* index) {
    return std::string(index->name) + " " + index->description;
}

// The list boxes only carry the pointer. It must be cast back to CVxIndex before use and never be
// used as a TObject.
TObject* AsObject(CVxIndex* index) {
    return reinterpret_cast<TObject*>(index);
}

}  // namespace

// Tells Button4Click whether an edit calls for a reload. A null formula equals an empty one. A
// change to the description or the notes alone gives false, and the own-axis flag counts only for
// placement 1: toggled under placement 2 it changes nothing here.
bool ChangesComputation(const CVxIndex& before, const CVxIndex& after) {
    const char* a = before.formula ? before.formula : "";
    const char* b = after.formula ? after.formula : "";
    if (!SameIndexName(a, b)) return true;
    if (before.paramCount != after.paramCount) return true;
    // Compares the whole array, so a difference in slots beyond paramCount counts as a change too.
    if (memcmp(before.params, after.params, sizeof before.params) != 0) return true;
    const uint32_t placement = before.flags & kIndexPlacementMask;
    if (placement != (after.flags & kIndexPlacementMask)) return true;
    return placement == 1 && ((before.flags ^ after.flags) & kIndexOwnAxis) != 0;
}

TIndexManagerDlg::TIndexManagerDlg(TComponent* owner, bool selectMode)
    : TForm(owner), selectMode_(selectMode), prompt_(this) {
    SetUpDialog(this, {"IndexManagerDlg", "指标管理", 420, 424, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {TabControl1, "TabControl1", 8, 8, 304, 300},
        {TreeView1, "TreeView1", 12, 34, 296, 270},
        {ListBox1, "ListBox1", 12, 34, 296, 270},
        {ListBox2, "ListBox2", 12, 34, 296, 270},
        {Memo1, "Memo1", 8, 316, 304, 100},
        ComponentRow{Button3, "Button3", 326, 34, 85, 25, "新建"}.Click([this](TObject* s) { Button3Click(s); }),
        ComponentRow{Button4, "Button4", 326, 66, 85, 25, "修改"}.Click([this](TObject* s) { Button4Click(s); }),
        ComponentRow{Button5, "Button5", 326, 98, 85, 25, "删除"}.Click([this](TObject* s) { Button5Click(s); }),
        ComponentRow{Button8, "Button8", 326, 358, 85, 25, "确定"}.Click([this](TObject* s) { Button8Click(s); }),
        {Button9, "Button9", 326, 390, 85, 25, "取消"},
        {MainMenu1, "MainMenu1"},
    });
    // clang-format on
    TabControl1->Tabs->Add("分组");
    // The order of the tabs is fixed: the handlers read 0 as the tree, 1 as ListBox1 and anything
    // else as ListBox2.
    TabControl1->Tabs->Add("全部");
    TabControl1->Tabs->Add("自编");
    TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };
    TreeView1->ReadOnly = true;
    TreeView1->HideSelection = false;
    TreeView1->OnChange = [this](TObject*, TTreeNode*) { ShowNotes(); };
    // Both lists share the tree's rectangle and start hidden; TabControl1Change shows one view at
    // a time. As they are sorted, an entry's position says nothing about the store's order, and
    // entries are found by their object.
    for (TXPListBox* list : {ListBox1, ListBox2}) {
        list->Sorted = true;
        list->MultiSelect = true;
        list->OnClick = [this](TObject*) { ShowNotes(); };
        list->OnDblClick = [this](TObject* s) { ViewDblClick(s); };
        list->Visible = false;
    }
    TreeView1->OnDblClick = [this](TObject* s) { ViewDblClick(s); };
    Memo1->ReadOnly = true;
    Memo1->ScrollBars = ssVertical;
    Memo1->Text = "";
    SetAnswerButtons(Button8, Button9);

    // The main menu owns every entry. The two top captions pass a null handler because they only
    // open their submenu.
    auto item = [this](TMenuItem* parent, const char* caption, TNotifyEvent click) {
        auto* entry = new TMenuItem(MainMenu1);
        entry->Caption = caption;
        entry->OnClick = std::move(click);
        parent->Add(entry);
        return entry;
    };
    G1 = item(MainMenu1->Items, "分组管理(&G)", nullptr);
    C1 = item(G1, "新建分组(&C)", [this](TObject* s) { C1Click(s); });
    D1 = item(G1, "删除分组(&D)", [this](TObject* s) { D1Click(s); });
    P1 = item(MainMenu1->Items, "导入导出(&P)", nullptr);
    I1 = item(P1, "导入(&I)", [this](TObject* s) { I1Click(s); });
    O1 = item(P1, "导出(&O)", [this](TObject* s) { O1Click(s); });
    // The shipped file decides; the user's copy of it does not.
    if (ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Index", "ShowIndexIO", 1, true) == 0) P1->Visible = false;
    if (selectMode_) Caption = "选择指标";
    Menu = MainMenu1;
    // Without a main form no target is set here, and AnnounceReload sends nothing while the target
    // is null.
    if (TForm* main = Application->MainForm) reloadTarget = main->Handle;
    FillLists();
    TabControl1->TabIndex = 0;
    // Called by hand so that the visible view and the notes match the tab just set.
    TabControl1Change(nullptr);
    DoCreate();
}

// Edits go straight into the store, so closing with the cancel button does not undo them. Saving
// from the destructor covers every way the dialog can end.
TIndexManagerDlg::~TIndexManagerDlg() {
    FormDestroy(this);
}

// Rebuilds all three views from the store. Their entries hold plain pointers to its groups and
// indicators, so whoever removes or replaces one must patch the views or call this again. ListBox2
// gets only indicators without the system flag.
void TIndexManagerDlg::FillLists() {
    TreeView1->Items->BeginUpdate();
    TreeView1->Items->Clear();
    ListBox1->Items->BeginUpdate();
    ListBox2->Items->BeginUpdate();
    ListBox1->Items->Clear();
    ListBox2->Items->Clear();
    for (CVxIndexGroup* group = CVxIndexManager::Instance()->firstGroup; group; group = group->next) {
        TTreeNode* node = TreeView1->Items->AddObject(nullptr, group->name, group);
        for (CVxIndex* index = group->first; index; index = index->next) {
            const std::string text = ItemText(index);
            TreeView1->Items->AddChildObject(node, text.c_str(), index);
            ListBox1->Items->AddObject(text.c_str(), AsObject(index));
            if (!(index->flags & kIndexSystem)) ListBox2->Items->AddObject(text.c_str(), AsObject(index));
        }
    }
    ListBox2->Items->EndUpdate();
    ListBox1->Items->EndUpdate();
    TreeView1->Items->EndUpdate();
    // The first item is current, not selected: it takes the focus mark without a choice made for the user.
    for (TXPListBox* list : {ListBox1, ListBox2}) list->ItemIndex = list->Items->Count > 0 ? 0 : -1;
}

// Null for a group node or when nothing is chosen. In a list the current item need not be
// selected, as after FillLists, hence the second test. With several selected, only the current one
// counts.
CVxIndex* TIndexManagerDlg::SelectedIndex() const {
    if (TabControl1->TabIndex == 0) {
        TTreeNode* node = TreeView1->Selected;
        return node && node->Level > 0 ? static_cast<CVxIndex*>(node->GetData()) : nullptr;
    }
    TXPListBox* list = TabControl1->TabIndex == 1 ? ListBox1 : ListBox2;
    const int current = list->ItemIndex;
    if (current < 0 || !list->Selected[current]) return nullptr;
    return reinterpret_cast<CVxIndex*>(list->Items->GetObject(current));
}

void TIndexManagerDlg::ShowNotes() {
    CVxIndex* index = SelectedIndex();
    Memo1->Text = index && index->notes ? index->notes : "";
}

// Also called directly after code sets TabIndex. Focus moves only when the tab really changed, and
// only if the view can take it: SetFocus raises an exception on a control that cannot, such as one
// on a form not yet shown.
void TIndexManagerDlg::TabControl1Change(TObject*) {
    const int tab = TabControl1->TabIndex;
    TWinControl* views[3] = {TreeView1, ListBox1, ListBox2};
    for (int i = 0; i < 3; ++i) views[i]->Visible = i == tab;
    if (tab != shownTab_ && tab >= 0 && tab < 3 && views[tab]->CanFocus()) views[tab]->SetFocus();
    shownTab_ = tab;
    ShowNotes();
}

// Matches the group's address, not its caption. Only root nodes stand for groups.
TTreeNode* TIndexManagerDlg::GroupNode(CVxIndexGroup* group) const {
    for (TTreeNode* node : TreeView1->Items->Roots())
        if (node->GetData() == group) return node;
    return nullptr;
}

// Walks every chain, so it finds an indicator only while it is still linked into the store.
CVxIndexGroup* TIndexManagerDlg::GroupOf(CVxIndex* index) const {
    for (CVxIndexGroup* group = CVxIndexManager::Instance()->firstGroup; group; group = group->next)
        for (CVxIndex* member = group->first; member; member = member->next)
            if (member == index) return group;
    return nullptr;
}

// A group created here goes into the store and the tree together, so GroupNode finds it at once.
// Setting modified_ is left to the callers.
CVxIndexGroup* TIndexManagerDlg::OtherGroup(bool create) {
    CVxIndexManager* store = CVxIndexManager::Instance();
    if (CVxIndexGroup* other = store->FindGroup(kOtherGroup)) return other;
    if (!create) return nullptr;
    auto* other = new CVxIndexGroup;
    other->SetName(kOtherGroup);
    store->AddGroup(other);
    TreeView1->Items->AddObject(nullptr, kOtherGroup, other);
    return other;
}

void TIndexManagerDlg::AnnounceReload(const char* name, bool wait) {
    // The receiver of a posted message reads the name later: each goes into a buffer of its own that outlives it.
    static char names[64][16];
    static int next = 0;
    // The 64 buffers are used in turn, so a posted name lasts until 64 further announcements have
    // been made. Copying at most 15 characters into a cleared buffer keeps the terminator.
    char* buffer = names[next];
    next = (next + 1) % 64;
    memset(buffer, 0, 16);
    strncpy(buffer, name, 15);
    if (!reloadTarget) return;
    // SendMessageA returns only after the receiver has handled the reload, which DeleteIndex needs
    // before it frees the indicator. PostMessageA returns at once.
    if (wait)
        SendMessageA(reloadTarget, WM_INDEX_RELOAD, reinterpret_cast<WPARAM>(buffer), 0);
    else
        PostMessageA(reloadTarget, WM_INDEX_RELOAD, reinterpret_cast<WPARAM>(buffer), 0);
}

void TIndexManagerDlg::C1Click(TObject*) {
    // The new group is going to be selected in the tree, so that view has to be showing first.
    if (TabControl1->TabIndex != 0) {
        TabControl1->TabIndex = 0;
        TabControl1Change(nullptr);
    }
    CVxIndexManager* store = CVxIndexManager::Instance();
    for (;;) {
        std::string name;
        if (!prompt_.Prompt("新建指标分组", "请输入指标分组名称:", nullptr, nullptr, false, 31, &name)) return;
        // A name already taken asks again. Cancelling the prompt is the way out, and leaves the
        // store as it was.
        if (store->FindGroup(name.c_str())) {
            Ask(Handle, "同名的指标分组已经存在。  ", "错误", MB_ICONWARNING);
            continue;
        }
        auto* group = new CVxIndexGroup;
        group->SetName(name.c_str());
        store->AddGroup(group);
        TTreeNode* node = TreeView1->Items->AddObject(nullptr, group->name, group);
        TreeView1->Selected = node;
        TreeView1->SetFocus();
        modified_ = true;
        return;
    }
}

// Works from the tree tab alone. A selected indicator stands for its group, since the walk goes up
// to the root node.
void TIndexManagerDlg::D1Click(TObject*) {
    TTreeNode* node = TabControl1->TabIndex == 0 ? TreeView1->GetSelected() : nullptr;
    if (!node) {
        Ask(Handle, "请先选中要删除的指标组。  ", "提示", MB_ICONINFORMATION);
        return;
    }
    while (node->Parent) node = node->Parent;
    auto* group = static_cast<CVxIndexGroup*>(node->GetData());
    if (!group) return;
    // "其它" takes the indicators of deleted groups, so it goes only empty and only for the administrator.
    if (SameIndexName(group->name, kOtherGroup) && (!IsIndexAdministrator() || group->first)) {
        Ask(Handle, "分组“其它”不可删除。  ", "错误", MB_ICONERROR);
        return;
    }
    char question[256];
    snprintf(question, sizeof question, "确定要删除指标组“%s”吗？\r\n\r\n删除后，其中的指标将被移至“其它”组中。",
             group->name);
    if (Ask(Handle, question, "确认", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    CVxIndexManager* store = CVxIndexManager::Instance();
    // If the group is "其它" itself, the test above has let it through only when empty, so it is
    // never moved into itself.
    if (group->first) {
        CVxIndexGroup* other = OtherGroup(true);
        TTreeNode* otherNode = GroupNode(other);
        if (!otherNode) return;
        CVxIndex* moving = group->first;
        // The chain is detached before the move, so the group no longer refers to indicators that
        // now belong elsewhere when it is deleted.
        group->first = nullptr;
        group->count = 0;
        while (moving) {
            // Read before AddIndex, which links the indicator into another chain and so changes
            // its next.
            CVxIndex* after = moving->next;
            other->AddIndex(moving);
            TreeView1->Items->AddChildObject(otherNode, moving->name, moving);
            moving = after;
        }
    }
    // Walking the links instead of the groups lets the first group be removed like any other.
    for (CVxIndexGroup** link = &store->firstGroup; *link; link = &(*link)->next) {
        if (*link == group) {
            *link = group->next;
            break;
        }
    }
    // Cleared so that the group being deleted no longer leads to the rest of the store's chain.
    group->next = nullptr;
    delete group;
    modified_ = true;
    // Takes the child nodes along; the moved indicators already have new ones under "其它".
    TreeView1->Items->Delete(node);
    TreeView1->SetFocus();
}

// The editor works on an indicator of its own, so the definition is copied out before the editor
// is deleted. Any answer but OK leaves the store untouched.
void TIndexManagerDlg::Button3Click(TObject*) {
    auto* editor = new TIndexEditorDlg(this);
    const bool ok = editor->ShowModal() == mrOk;
    if (!ok) {
        delete editor;
        return;
    }
    auto* index = new CVxIndex;
    CVxIndex::CopyDefinition(index, &editor->index);
    delete editor;
    CVxIndexGroup* group = nullptr;
    // The new indicator joins the group selected in the tree, or the group of the selected
    // indicator. On the list tabs, or without a selection, it goes to "其它".
    TTreeNode* node = TabControl1->TabIndex == 0 ? TreeView1->GetSelected() : nullptr;
    if (node) {
        while (node->Parent) node = node->Parent;
        group = static_cast<CVxIndexGroup*>(node->GetData());
    }
    if (!group) group = OtherGroup(true);
    group->AddIndex(index);
    // An administrator's indicator becomes a system one without a password. This must come before
    // the lists are filled, because the flag decides whether ListBox2 shows it.
    if (IsIndexAdministrator()) index->flags = (index->flags & ~kIndexProtected) | kIndexSystem;
    if (TTreeNode* groupNode = GroupNode(group)) TreeView1->Items->AddChildObject(groupNode, index->name, index);
    ListBox1->Items->AddObject(index->name, AsObject(index));
    if (!(index->flags & kIndexSystem)) ListBox2->Items->AddObject(index->name, AsObject(index));
    modified_ = true;
}

// The checks run from refusal to question: unmodifiable kinds, a withheld right, the confirmation
// for system indicators, then the password. The editor opens only when all have passed.
void TIndexManagerDlg::Button4Click(TObject*) {
    CVxIndex* index = SelectedIndex();
    if (!index) return;
    char text[128];
    if (IsUnmodifiableIndex(index->name)) {
        snprintf(text, sizeof text, "指标 %s 不可修改。  ", index->name);
        Ask(Handle, text, "提示", MB_ICONWARNING);
        return;
    }
    if (IndexRightWithheld(index->name)) {
        Ask(Handle, "您没有使用此指标的权限。  ", "警告", MB_ICONWARNING);
        return;
    }
    if ((index->flags & kIndexSystem) &&
        Ask(Handle, "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ", "确认",
            MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    if (index->flags & kIndexProtected) {
        // A wrong password asks again without a limit; cancelling gives up the edit.
        for (;;) {
            std::string typed;
            if (!prompt_.Prompt("输入密码", "请输入指标公式的密码:", nullptr, nullptr, true, 31, &typed)) return;
            const bool match = SameIndexName(typed.c_str(), index->password);
            // The typed password is overwritten with zeros as soon as it has been compared.
            typed.assign(typed.size(), '\0');
            if (match) break;
        }
    }
    auto* editor = new TIndexEditorDlg(this);
    editor->SetIndex(index);
    if (editor->ShowModal() == mrOk) {
        // Has to be decided before CopyDefinition, after which both sides would be equal.
        const bool changed = ChangesComputation(*index, editor->index);
        CVxIndex::CopyDefinition(index, &editor->index);
        // Posting is enough here, because the indicator stays in the store and can still be found
        // by name later.
        if (changed) AnnounceReload(index->name, false);
        modified_ = true;
    }
    delete editor;
}

// The tree deletes the one selected indicator, a list all that are selected. A group node in the
// tree ends at the hint below; groups are deleted by D1Click.
void TIndexManagerDlg::Button5Click(TObject*) {
    char text[128];
    if (TabControl1->TabIndex == 0) {
        TTreeNode* node = TreeView1->Selected;
        if (node && node->Level > 0) {
            auto* index = static_cast<CVxIndex*>(node->GetData());
            snprintf(text, sizeof text, "确实要删除指标 %s 吗？  ", index->name);
            if (Ask(Handle, text, "确认", MB_ICONQUESTION | MB_YESNO) == IDYES) {
                DeleteIndex(index);
                // Clears the selection, so another click on delete needs a fresh choice.
                TreeView1->Selected = nullptr;
            }
            return;
        }
    } else {
        TXPListBox* list = TabControl1->TabIndex == 1 ? ListBox1 : ListBox2;
        if (list->SelCount > 0) {
            if (Ask(Handle, "确实要删除选中的指标吗？  ", "确认", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
            // DeleteIndex removes the entry from the list, so the next one slides into place i and
            // i must not advance. With entries 1 and 2 of three selected, both are deleted at i =
            // 1. A refused entry stays and is stepped over.
            for (int i = 0; i < list->Items->Count;) {
                if (list->Selected[i] && DeleteIndex(reinterpret_cast<CVxIndex*>(list->Items->GetObject(i)))) continue;
                ++i;
            }
            return;
        }
    }
    Ask(Handle, "请先选中要删除的指标。  ", "提示", MB_ICONINFORMATION);
}

// Must run while the views still hold the pointer and before the indicator is freed. The inner
// loop stops after a deletion, since the child count and positions have changed. ListBox2 does not
// list system indicators, so a position of -1 is normal.
void TIndexManagerDlg::RemoveFromViews(CVxIndex* index) {
    for (TTreeNode* root : TreeView1->Items->Roots()) {
        for (int i = 0; i < root->Count; ++i) {
            TTreeNode* child = root->Item[i];
            if (child->GetData() == index) {
                TreeView1->Items->Delete(child);
                break;
            }
        }
    }
    for (TXPListBox* list : {ListBox1, ListBox2}) {
        const int at = list->Items->IndexOfObject(AsObject(index));
        if (at >= 0) list->Items->Delete(at);
    }
}

// The order matters: the views let go first, then the reload is announced and waited for, and only
// then is the indicator unlinked and freed. Returns false when nothing was deleted, which
// Button5Click relies on to move on to the next entry.
bool TIndexManagerDlg::DeleteIndex(CVxIndex* index) {
    if (!index) return false;
    if (SameIndexName(index->name, "K") || SameIndexName(index->name, "VOL")) {
        char text[64];
        snprintf(text, sizeof text, "指标 %s 不可删除。  ", index->name);
        Ask(Handle, text, "提示", MB_ICONWARNING);
        return false;
    }
    RemoveFromViews(index);
    modified_ = true;
    AnnounceReload(index->name, true);
    if (CVxIndexGroup* group = GroupOf(index)) {
        for (CVxIndex** link = &group->first; *link; link = &(*link)->next) {
            if (*link == index) {
                *link = index->next;
                --group->count;
                break;
            }
        }
    }
    // As with groups, the freed node must not lead to the chain that stays in the store.
    index->next = nullptr;
    delete index;
    return true;
}

void TIndexManagerDlg::I1Click(TObject*) {
    char file[260] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Handle;
    ofn.lpstrFilter = kPioFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = ".\\";
    ofn.lpstrTitle = "指标导入";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&ofn)) return;
    InputTextPrompt prompt(this);
    // A negative result means that nothing changed, so the views stay valid and nothing needs
    // saving. Any other result, even 0, rebuilds the views, as their pointers may no longer match
    // the store.
    if (ImportIndexFile(Handle, file, &prompt) < 0) return;
    modified_ = true;
    FillLists();
    TabControl1Change(nullptr);
}

// The selection is turned into sections before a file name is asked, so an empty selection ends
// here without a file dialog.
void TIndexManagerDlg::O1Click(TObject*) {
    CVxIndexManager* store = CVxIndexManager::Instance();
    std::vector<IndexExportSection> sections;
    if (TabControl1->TabIndex == 0) {
        TTreeNode* node = TreeView1->Selected;
        if (!node) {
            Ask(Handle, "请先选中要导出的分组或指标。  ", "提示", MB_ICONINFORMATION);
            return;
        }
        if (node->Level == 0)
            sections.push_back(IndexExportGroupSection(static_cast<CVxIndexGroup*>(node->GetData())));
        else
            sections.push_back(IndexExportSingleSection(store, static_cast<CVxIndex*>(node->GetData())));
    } else {
        TXPListBox* list = TabControl1->TabIndex == 1 ? ListBox1 : ListBox2;
        std::vector<CVxIndex*> chosen;
        for (int i = 0; i < list->Items->Count; ++i)
            if (list->Selected[i]) chosen.push_back(reinterpret_cast<CVxIndex*>(list->Items->GetObject(i)));
        if (chosen.empty()) {
            Ask(Handle, "请先选中要导出的指标。  ", "提示", MB_ICONINFORMATION);
            return;
        }
        sections = IndexExportListSections(store, chosen);
    }
    std::string path;
    for (;;) {
        // A new empty buffer for each round, so after a refused overwrite the name is asked
        // afresh.
        char file[260] = {};
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = Handle;
        ofn.lpstrFilter = kPioFilter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = ".\\";
        ofn.lpstrTitle = "指标导出";
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_ENABLESIZING;
        if (!GetSaveFileNameA(&ofn)) return;
        // The dialog's own overwrite question is left off because it would check the name as
        // typed: for "a" the file written is "a.pio". The test therefore runs on the completed
        // name.
        path = WithPioExtension(file);
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
        char question[400];
        snprintf(question, sizeof question, "文件 %s 已存在，覆盖吗？  ", path.c_str());
        if (Ask(Handle, question, "确认", MB_ICONQUESTION | MB_YESNO) == IDYES) break;
    }
    InputTextPrompt prompt(this);
    ExportIndexFile(Handle, path.c_str(), sections, &prompt);
}

void TIndexManagerDlg::Button8Click(TObject*) {
    if (!selectMode_) return;
    CVxIndex* index = SelectedIndex();
    if (!index) {
        // mrNone takes back the button's answer, so the dialog stays open until an indicator is
        // chosen or the user cancels.
        ModalResult = mrNone;
        Ask(Handle, "请先选择一个指标。  ", "提示", MB_ICONWARNING);
        return;
    }
    // The name is copied rather than the pointer kept, so the choice does not depend on the
    // indicator living on. The last byte is zeroed in case the name fills the buffer.
    memcpy(chosenName_, index->name, sizeof chosenName_);
    chosenName_[15] = 0;
}

// When managing, a double click edits. When selecting, it gives the OK button the focus and posts
// a Return key, so the answer takes the same path as one from the keyboard, after this handler has
// returned.
void TIndexManagerDlg::ViewDblClick(TObject* Sender) {
    if (!selectMode_) {
        Button4Click(Sender);
        return;
    }
    if (!SelectedIndex()) return;
    Button8->SetFocus();
    PostMessageA(Handle, WM_KEYDOWN, VK_RETURN, 0);
}

void TIndexManagerDlg::FormDestroy(TObject*) {
    if (!modified_) return;
    // Cleared before saving, so a second call does not save again.
    modified_ = false;
    CVxIndexManager::Instance()->SaveAsync();
}

void RunIndexManager(TComponent* owner) {
    CVxIndexManager* store = CVxIndexManager::Instance();
    // Held for the whole run of the dialog, because its views keep plain pointers into the store.
    // The lock is released only at the end of the function, after the delete, whose destructor
    // starts the save.
    EAutoLock lock(store->Lock());
    auto* dialog = new TIndexManagerDlg(owner, false);
    dialog->ShowModal();
    delete dialog;
}
