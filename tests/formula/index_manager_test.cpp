// The indicator manager dialog driven by clicks, keys and menu commands: the import/export menu's setting, groups
// and their "其它", the indicators that cannot be modified or deleted, the questions before a guarded change, the
// reload announcements, export and import through the file dialogs, and the one save after a change.
#include "formula/index_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/window_messages.h"
#include "form_input.h"
#include "formula/index_editor.h"
#include "formula/index_record.h"
#include "formula/input_text_dlg.h"
#include "index_store_fixture.h"
#include "win32/commdlg.h"
#include "win32/winuser.h"

using forminput::ClickOn;
using forminput::TypeInto;
using forminput::TypeText;
using namespace storefixture;

namespace {

// The main frame as far as the dialog's announcements go.
class TReloadSink : public TForm {
  public:
    explicit TReloadSink(TComponent* owner) : TForm(owner) {}
    // Names in order of arrival, so a test can check both which indicators were announced and how
    // often.
    std::vector<std::string> names;
    void WndProc(TMessage& message) override {
        if (message.Msg == WM_INDEX_RELOAD) {
            // WParam carries the address of a NUL-terminated name. It is copied into a string
            // here, so nothing kept in the list depends on the sender's buffer.
            names.push_back(reinterpret_cast<const char*>(message.WParam));
            message.Result = 0;
            return;
        }
        TForm::WndProc(message);
    }
};

// Drives the real dialog. Open builds it, Run shows it modally and performs the test's steps from
// inside the modal loop, and Close deletes it. ClickNode, ShowTab and SelectItems pump messages
// until their effect can be seen, so the next step starts from a settled dialog.
class IndexManager : public StoreTest {
  protected:
    // The responders set by the tests capture locals by reference. Putting the default back keeps
    // a later modal form from calling into a test that has already returned.
    void TearDown() override { vxtest::InstallDefaultModalFormResponder(); }

    // The caller owns the dialog and must hand it to Close. The false asks for the managing form
    // of the dialog; true gives the one that picks an indicator.
    TIndexManagerDlg* Open() {
        auto* d = new TIndexManagerDlg(nullptr, false);
        d->reloadTarget = sink.Handle;
        return d;
    }
    // Deletes the dialog and, when it changed the store, waits for the save it starts.
    void Close(TIndexManagerDlg* d) {
        // Has to be read before the delete, as the dialog cannot be asked afterwards.
        const bool saving = d->Modified();
        const std::string user = tree.User() + "/vxindexu.dat";
        // With an earlier copy gone, the file's presence below can only come from a new save.
        std::filesystem::remove(user);
        delete d;
        if (saving) {
            // The save may still be running when the destructor returns, hence the wait. Without
            // it the next test could meet a half-finished save.
            EXPECT_TRUE(vxtest::PumpUntil([&] { return std::filesystem::exists(user); }));
        }
    }
    // The body runs from the responder once the dialog is showing. It must end by clicking a
    // closing button, since the responder's mrNone leaves the modal result to those clicks.
    // Another modal form that turns up meanwhile is answered with mrCancel.
    static void Run(TIndexManagerDlg* d, const std::function<void()>& body) {
        SetModalFormResponder([&](TCustomForm* form) {
            if (form == d) body();
            return form == d ? mrNone : mrCancel;
        });
        d->ShowModal();
    }
    // Posts rather than sends, so it returns before the command has run and a command that opens a
    // modal box does not block the test. Callers queue their answers first and then pump until the
    // result shows.
    static void Menu(TIndexManagerDlg* d, TMenuItem* item) {
        PostMessageA(d->Handle, WM_COMMAND, item->GetCommand(), 0);
    }
    // Compares the whole text and returns the first match. An indicator filled in at opening reads
    // as name, space, description, so one without a description is looked up as "MY " with the
    // trailing space, while a group has its bare name.
    static TTreeNode* Node(TIndexManagerDlg* d, const std::string& text) {
        for (int i = 0; i < d->TreeView1->Items->Count; ++i) {
            TTreeNode* node = d->TreeView1->Items->Item[i];
            if (std::string(AnsiString(node->Text).c_str()) == text) return node;
        }
        return nullptr;
    }
    static void ClickNode(TIndexManagerDlg* d, const std::string& text) {
        TTreeNode* node = Node(d, text);
        ASSERT_NE(node, nullptr) << text;
        // A child of a collapsed node has no place on the screen to click, so its group is opened
        // before the rectangle is taken.
        if (node->Parent) node->Parent->Expanded = true;
        TRect r = d->TreeView1->NodeRect(node, true);
        vxtest::Click(d->TreeView1->Handle, r.left + 3, (r.top + r.bottom) / 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return d->TreeView1->Selected == node; }));
    }
    // The wait matters because a list on another tab cannot take clicks until the tab has changed.
    // A failed assertion here leaves this helper, not the calling test.
    static void ShowTab(TIndexManagerDlg* d, int tab) {
        const TRect r = d->TabControl1->TabRect(tab);
        vxtest::Click(d->TabControl1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return d->TabControl1->TabIndex == tab; }));
    }
    // Ctrl-clicks the items of a list whose text starts with the names.
    static void SelectItems(TXPListBox* list, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            int at = -1;
            for (int i = 0; i < list->Items->Count; ++i) {
                std::string item = AnsiString(list->Items->Strings[i]).c_str();
                // Compares the text up to the first space, so "MA 均线" answers to "MA" and "K" does
                // not pick up a longer name. Without a space find gives npos and substr returns
                // the whole text.
                if (item.substr(0, item.find(' ')) == name) at = i;
            }
            ASSERT_GE(at, 0) << name;
            TRect r = list->ItemRect(at);
            // The Ctrl key adds the item to the selection; a plain click would drop the ones
            // chosen before it.
            vxtest::Click(list->Handle, r.left + 3, (r.top + r.bottom) / 2, 1, MK_CONTROL);
            ASSERT_TRUE(vxtest::PumpUntil([&] { return list->Selected[at]; })) << name;
        }
    }

    // A member of the fixture, so its window outlives the dialogs that the test body opens and
    // closes.
    TReloadSink sink{nullptr};
};

}  // namespace

TEST_F(IndexManager, TheSharedSettingAloneHidesImportAndExport) {
    struct Case {
        const char* shared;
        const char* user;
        bool visible;
    };
    // The string ends inside the [Index] section, so a shared setting appended to it needs no
    // section header, whereas the user's file has to bring its own. The keys are repeated for each
    // case because every write replaces the file.
    const std::string keys = std::string("[Index]\nStoreKey=") + kStoreKey + "\nExportKey=" + kExportKey + "\n";
    for (const Case& c :
         std::vector<Case>{{"", "", true}, {"ShowIndexIO=0\n", "", false}, {"", "[Index]\nShowIndexIO=0\n", true}}) {
        tree.WriteFile("vexa/cfg/usersetting.ini", keys + c.shared);
        tree.WriteFile("VexaUser/usersetting.ini", c.user);
        // Never shown and never changed, so it can live on the stack without the wait that Close
        // does.
        TIndexManagerDlg d(nullptr, false);
        EXPECT_EQ(d.P1->Visible, c.visible) << c.shared << c.user;
        EXPECT_EQ(AnsiString(d.Caption), "指标管理");
    }
    TIndexManagerDlg select(nullptr, true);
    EXPECT_EQ(AnsiString(select.Caption), "选择指标");
}

TEST_F(IndexManager, ListsAndTreeShowNameAndDescription) {
    Add("趋势", "MA", "MA:CLOSE;")->flags = kIndexSystem;
    strcpy(Store()->FindIndex("MA")->description, "均线");
    // Notes are not the description: they appear in the memo once the indicator is selected, and
    // the list text stays "MY ".
    Add("趋势", "MY", "MY:CLOSE;")->SetNotes("我的说明");
    TIndexManagerDlg* d = Open();
    EXPECT_NE(Node(d, "趋势"), nullptr);
    EXPECT_NE(Node(d, "MA 均线"), nullptr);
    // The first list holds both indicators, the second leaves out MA, which carries kIndexSystem.
    EXPECT_EQ(d->ListBox1->Items->Count, 2);
    ASSERT_EQ(d->ListBox2->Items->Count, 1);
    EXPECT_EQ(AnsiString(d->ListBox2->Items->Strings[0]), "MY ");
    Run(d, [&] {
        ClickNode(d, "MY ");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(d->Memo1->Text) == "我的说明"; }));
        ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
    });
    EXPECT_FALSE(d->Modified());
    Close(d);
}

TEST_F(IndexManager, DeletingAGroupMovesItsIndicatorsIntoOtherCreatedWhenMissing) {
    Add("趋势", "A", "A:CLOSE;");
    Add("趋势", "B", "B:CLOSE;");
    Add("能量", "C", "C:CLOSE;");
    TIndexManagerDlg* d = Open();
    vxtest::MessageBoxes boxes;
    Run(d, [&] {
        // Selecting an indicator is enough: the command acts on the group that contains it.
        ClickNode(d, "A ");
        // Queued before the command is posted, because the question comes up while the command is
        // being handled.
        boxes.Answer(IDYES);
        Menu(d, d->D1);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return Node(d, "趋势") == nullptr; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "确定要删除指标组“趋势”吗？\r\n\r\n删除后，其中的指标将被移至“其它”组中。");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "确认");
        EXPECT_NE(Node(d, "其它"), nullptr);
        // A moved indicator's node is found without the trailing space it had when the tree was
        // first filled.
        EXPECT_NE(Node(d, "A"), nullptr);
        ClickOn(d->Button8, [&] { return d->ModalResult == mrOk; });
    });
    // The new group is added at the end, after the untouched one, and the moved indicators keep
    // their order.
    EXPECT_EQ(Layout(), "能量:C|其它:A,B");
    EXPECT_EQ(Store()->FindGroup("其它")->count, 2u);
    // Lookup by running number must still reach all three indicators after the move, so none of 0,
    // 1 and 2 may come back null.
    for (uint32_t n = 0; n < 3; ++n) EXPECT_NE(Store()->GetIndexAt(n), nullptr) << n;
    EXPECT_TRUE(d->Modified());
    Close(d);
}

TEST_F(IndexManager, OtherIsDeletedOnlyEmptyAndByTheAdministrator) {
    struct Case {
        bool admin;
        bool holds;
        bool deleted;
    };
    for (const Case& c : std::vector<Case>{{false, false, false}, {true, false, true}, {true, true, false}}) {
        // The store outlives each pass of the loop, so the groups of the previous case are removed
        // first.
        Store()->Clear();
        tree.WriteFile("vexa/cfg/Setting.ini", c.admin ? "[Parameter]\nIndexAdmin=1\n" : "");
        // The user's copy grants nothing.
        tree.WriteFile("VexaUser/Setting.ini", "[Parameter]\nIndexAdmin=1\n");
        Add("G", "A", "A:CLOSE;");
        // Add files an indicator under the group it names, so the empty group has to be built by
        // hand.
        if (c.holds)
            Add("其它", "O", "O:CLOSE;");
        else
            Store()->AddGroup([] {
                auto* g = new CVxIndexGroup;
                g->SetName("其它");
                return g;
            }());
        TIndexManagerDlg* d = Open();
        vxtest::MessageBoxes boxes;
        boxes.AnswerAllWith(IDYES);
        Run(d, [&] {
            ClickNode(d, "其它");
            Menu(d, d->D1);
            // One box appears in every case: the question when the deletion goes ahead, the error
            // when it is refused. A refusal therefore comes without a question before it.
            EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
            if (!c.deleted) {
                EXPECT_EQ(boxes.Asked()[0].textGbk, "分组“其它”不可删除。  ");
                EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
            }
            ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
        });
        EXPECT_EQ(Store()->FindGroup("其它") == nullptr, c.deleted) << c.admin << c.holds;
        Close(d);
    }
}

TEST_F(IndexManager, ChartKindsAreNotModifiedAndKAndVolNotDeletedWhileTheRestGo) {
    // K, VOL and Ox are system indicators and A is not. Of the three, Ox can be deleted though not
    // modified, and here it is left unselected and stays.
    Add("G", "K", "K:CLOSE;", kIndexSystem);
    Add("G", "VOL", "VOL:VOL;", kIndexSystem);
    Add("G", "A", "A:CLOSE;");
    Add("G", "Ox", "OX:CLOSE;", kIndexSystem);
    TIndexManagerDlg* d = Open();
    vxtest::MessageBoxes boxes;
    Run(d, [&] {
        ClickNode(d, "Ox ");
        boxes.Answer(IDOK);
        ClickOn(d->Button4, [&] { return boxes.Count() == 1; });
        EXPECT_EQ(boxes.Asked()[0].textGbk, "指标 Ox 不可修改。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
        ShowTab(d, 1);
        SelectItems(d->ListBox1, {"K", "A", "VOL"});
        // The answers are used in order: yes to the question, then OK to one refusal each for K
        // and VOL. Box 0 was the refused change above, so these are boxes 1 to 3.
        boxes.Answer(IDYES).Answer(IDOK).Answer(IDOK);
        ClickOn(d->Button5, [&] { return boxes.Count() == 4; });
        EXPECT_EQ(boxes.Asked()[1].textGbk, "确实要删除选中的指标吗？  ");
        EXPECT_EQ(boxes.Asked()[2].textGbk, "指标 K 不可删除。  ");
        EXPECT_EQ(boxes.Asked()[3].textGbk, "指标 VOL 不可删除。  ");
        // A refusal does not stop the rest: A goes although K before it was turned down, leaving
        // three of four.
        EXPECT_EQ(d->ListBox1->Items->Count, 3);
        ClickOn(d->Button8, [&] { return d->ModalResult == mrOk; });
    });
    EXPECT_EQ(Layout(), "G:K,VOL,Ox");
    // The deleted indicator is announced; the refused ones are not.
    EXPECT_EQ(sink.names, (std::vector<std::string>{"A"}));
    Close(d);
}

TEST_F(IndexManager, AGuardedSystemIndicatorAsksConfirmationThenThePasswordAndOnlyAComputedChangeReloads) {
    CVxIndex* guarded = Add("G", "SP", "SP:CLOSE;", kIndexSystem | kIndexProtected);
    strcpy(guarded->password, "Secret");
    TIndexManagerDlg* d = Open();
    vxtest::MessageBoxes boxes;
    std::vector<std::string> prompts;
    int step = 0;
    // Modal forms nest here: the button on the manager opens the password prompt and then the
    // editor, and the same responder is called for each. The form's type decides what to do, and
    // step tells the two rounds apart.
    SetModalFormResponder([&](TCustomForm* form) {
        if (auto* input = dynamic_cast<TInputTextDlg*>(form)) {
            prompts.push_back(AnsiString(input->Label1->Caption).c_str());
            EXPECT_EQ(input->Edit1->PasswordChar, '*');
            // The first try fails and brings a second prompt. The second is accepted although the
            // stored password is "Secret", so case does not count.
            TypeText(input->Edit1->Handle, prompts.size() == 1 ? "wrong" : "secret");
            ClickOn(input->Button1, [&] { return input->ModalResult == mrOk; });
            return mrNone;
        }
        if (auto* editor = dynamic_cast<TIndexEditorDlg*>(form)) {
            EXPECT_STREQ(editor->index.name, "SP");
            // Round 0 changes just the description. Round 1 clears it again and also alters the
            // formula.
            if (step == 0)
                TypeInto(editor->Edit2, "只改描述");
            else
                TypeInto(editor->Edit2, "");
            if (step == 1) {
                vxtest::Click(editor->RichEdit1->Handle, 5, 5);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == editor->RichEdit1->Handle; }));
                // Moves the caret to the start of the line so that the typed text lands before
                // "SP:CLOSE;", giving "X:OPEN;SP:CLOSE;".
                vxtest::PressKey(editor->RichEdit1->Handle, VK_HOME);
                TypeText(editor->RichEdit1->Handle, "X:OPEN;");
            }
            ClickOn(editor->Button1, [&] { return editor->ModalResult == mrOk; });
            return mrNone;
        }
        if (form == d) {
            ClickNode(d, "SP ");
            boxes.Answer(IDYES);
            ClickOn(d->Button4, [&] { return prompts.size() == 2 && boxes.Count() == 1; });
            EXPECT_EQ(boxes.Asked()[0].textGbk,
                      "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ");
            EXPECT_EQ(prompts[0], "请输入指标公式的密码:");
            // A new description needs saving but changes no computed value, so the dialog counts
            // as modified and yet nothing is announced.
            EXPECT_TRUE(sink.names.empty());
            EXPECT_TRUE(d->Modified());
            step = 1;
            // Emptied so that the next round again begins with the wrong password and its count of
            // two starts afresh.
            prompts.clear();
            boxes.Answer(IDYES);
            ClickOn(d->Button4, [&] { return step == 1 && prompts.size() == 2; });
            EXPECT_TRUE(vxtest::PumpUntil([&] { return sink.names.size() == 1; }));
            ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
        }
        return mrNone;
    });
    d->ShowModal();
    EXPECT_EQ(sink.names, (std::vector<std::string>{"SP"}));
    // The pointer taken before the dialog opened shows the new formula, so the edit was written
    // into the same indicator, and closing with cancel did not undo it.
    EXPECT_STREQ(guarded->formula, "X:OPEN;SP:CLOSE;");
    EXPECT_STREQ(guarded->description, "");
    Close(d);
}

TEST_F(IndexManager, ANewIndicatorOnAListTabGoesIntoOtherAndCancelStillSavesOnce) {
    WriteSystem(StoreHeader());
    WriteUser(StoreHeader());
    Add("G", "A", "A:CLOSE;");
    // RunIndexManager creates the dialog itself, so the test can reach it only through the
    // responder.
    SetModalFormResponder([&](TCustomForm* form) {
        if (auto* editor = dynamic_cast<TIndexEditorDlg*>(form)) {
            TypeInto(editor->Edit1, "N1");
            vxtest::Click(editor->RichEdit1->Handle, 5, 5);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == editor->RichEdit1->Handle; }));
            TypeText(editor->RichEdit1->Handle, "N1:CLOSE;");
            ClickOn(editor->Button1, [&] { return editor->ModalResult == mrOk; });
            return mrNone;
        }
        auto* d = dynamic_cast<TIndexManagerDlg*>(form);
        EXPECT_NE(d, nullptr);
        if (!d) return mrCancel;
        // The command holds the store's lock while the dialog is open.
        EXPECT_TRUE(Store()->Lock()->Lock());
        // Balances the extra Lock, leaving the command's own hold in place.
        Store()->Lock()->Unlock();
        ShowTab(d, 2);
        ClickOn(d->Button3, [&] { return d->ListBox2->Items->Count == 2; });
        EXPECT_EQ(AnsiString(d->ListBox2->Items->Strings[1]), "N1");
        ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
        return mrNone;
    });
    RunIndexManager(nullptr);
    EXPECT_EQ(Layout(), "G:A|其它:N1");
    // The save goes on after the command has returned, so the decoded user file is polled until
    // the new formula appears.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return UserPlain().find("N1:CLOSE;") != std::string::npos; }));
    // Emptied so that the second layout check is answered from the files and not from memory.
    Store()->Clear();
    ASSERT_TRUE(LoadIndexFiles());
    EXPECT_EQ(Layout(), "G:A|其它:N1");
}

TEST_F(IndexManager, ExportAppendsPioAsksBeforeOverwritingAndImportMarksTheDialogChanged) {
    Add("G", "A", "A:CLOSE;");
    Add("G", "B", "B:CLOSE;");
    tree.WriteFile("vexa/program/old.PIO", "x");
    TIndexManagerDlg* d = Open();
    vxtest::MessageBoxes boxes;
    vxtest::CommonDialogs dialogs;
    Run(d, [&] {
        // Nothing selected on the group tab.
        boxes.Answer(IDOK);
        Menu(d, d->O1);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "请先选中要导出的分组或指标。  ");
        ClickNode(d, "G");
        // Two names are queued because refusing to overwrite the first brings the file dialog up
        // again. "old.PIO" is met as an existing file, so an extension in capitals is accepted as
        // it is, while "new" becomes "new.pio".
        dialogs.Choose("old.PIO").Choose("new");
        boxes.Answer(IDNO).Answer(IDOK);
        Menu(d, d->O1);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 3; }));
        EXPECT_EQ(boxes.Asked()[1].textGbk.find("已存在，覆盖吗？  ") != std::string::npos, true);
        EXPECT_EQ(boxes.Asked()[2].textGbk, "共导出 2 个指标。  ");
        ASSERT_EQ(dialogs.Asked().size(), 2u);
        EXPECT_EQ(dialogs.Asked()[0].titleUtf8, VxGbkToUtf8("指标导出"));
        EXPECT_EQ(dialogs.Asked()[0].filter, "指标导出文件(*.pio)|*.pio");
        EXPECT_EQ(tree.ReadFile("vexa/program/old.PIO"), "x");
        EXPECT_TRUE(tree.Exists("vexa/program/new.pio"));
        EXPECT_FALSE(d->Modified());
        // Deleted and imported back.
        ClickNode(d, "A ");
        // With A gone and B still there, the import meets one new indicator and one that exists,
        // so it asks about B alone and yet counts two.
        boxes.Answer(IDYES);
        ClickOn(d->Button5, [&] { return boxes.Count() == 4; });
        dialogs.Choose("new.pio");
        boxes.Answer(IDYES).Answer(IDOK);
        Menu(d, d->I1);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 6; }));
        EXPECT_EQ(boxes.Asked()[4].textGbk, "指标 B 已存在，是否覆盖？  ");
        EXPECT_EQ(boxes.Asked()[5].textGbk, "共导入 2 个指标。  ");
        EXPECT_EQ(dialogs.Asked()[2].titleUtf8, VxGbkToUtf8("指标导入"));
        // Both start in the program folder with a file-name buffer of 260 characters.
        const DWORD common = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
        // An export may name a file that does not exist yet, so only its folder must; an import
        // needs the file itself.
        EXPECT_EQ(dialogs.Asked()[0].flags, common | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN);
        EXPECT_EQ(dialogs.Asked()[2].flags, common | OFN_FILEMUSTEXIST);
        for (const VxCommonDialogRequest& asked : dialogs.Asked()) {
            EXPECT_EQ(asked.bufferSize, 260u);
            EXPECT_EQ(asked.initialPath, ".\\");
            EXPECT_EQ(asked.filter, "指标导出文件(*.pio)|*.pio");
        }
        EXPECT_NE(Node(d, "A "), nullptr);
        ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
    });
    // B was overwritten where it stood, while A came back at the end of the group.
    EXPECT_EQ(Layout(), "G:B,A");
    EXPECT_TRUE(d->Modified());
    Close(d);
}

TEST_F(IndexManager, AFileRefusedAtItsHeaderChangesNothing) {
    // Wrapped with the export key, so what is wrong is the header inside and not the key.
    tree.WriteFile("vexa/program/bad.pio", Envelope("PiOutprX" + Le32(1), kExportKey));
    TIndexManagerDlg* d = Open();
    vxtest::MessageBoxes boxes;
    vxtest::CommonDialogs dialogs;
    Run(d, [&] {
        dialogs.Choose("bad.pio");
        boxes.Answer(IDOK);
        Menu(d, d->I1);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        // LastText is UTF-8, unlike the GBK text compared in the other tests, so the expected text
        // is converted.
        EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("指标导出文件格式不正确。  "));
        ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
    });
    EXPECT_FALSE(d->Modified());
    Close(d);
}

TEST_F(IndexManager, EachListStartsOnItsFirstItemWithoutSelectingIt) {
    Add("G", "A", "A:CLOSE;", kIndexSystem)->SetNotes("说明A");
    Add("G", "B", "B:CLOSE;", kIndexSystem);
    TIndexManagerDlg* d = Open();
    EXPECT_EQ(d->ListBox1->ItemIndex, 0);
    Run(d, [&] {
        ShowTab(d, 1);
        EXPECT_EQ(d->ListBox1->ItemIndex, 0);
        EXPECT_EQ(d->ListBox1->SelCount, 0);
        // A has notes, but the memo stays empty: being the current item does not count as being
        // selected.
        EXPECT_EQ(AnsiString(d->Memo1->Text), "");
        // Refilled after a choice, the list starts over.
        SelectItems(d->ListBox1, {"B"});
        EXPECT_EQ(d->ListBox1->ItemIndex, 1);
        d->FillLists();
        EXPECT_EQ(d->ListBox1->ItemIndex, 0);
        EXPECT_EQ(d->ListBox1->SelCount, 0);
        ClickOn(d->Button9, [&] { return d->ModalResult == mrCancel; });
    });
    Close(d);
}
