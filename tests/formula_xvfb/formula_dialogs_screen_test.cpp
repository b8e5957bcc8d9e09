// The formula dialogs on the display server: the manager opened by a host holding the store's lock, an indicator
// typed in by keys with a GBK comment, its compile error shown as the selected span, then accepted, exported,
// deleted, imported and saved; and the small dialogs as they show. Grabs go to VX_GRAB_DIR when it is set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formula/func_picker.h"
#include "formula/index_editor.h"
#include "formula/index_manager.h"
#include "formula/input_text_dlg.h"
#include "formula/param_dlg.h"
#include "formula/ref_line_dlg.h"
#include "tests/shared/png_grab.h"
#include "tests/formula/form_input.h"
#include "tests/formula/index_store_fixture.h"
#include "win32/waitable.h"
#include "win32/winuser.h"

using forminput::ClickOn;
using forminput::TypeInto;
using forminput::TypeText;
using namespace storefixture;

namespace {

// Waits until the window has something painted and saves that same image. A failed wait returns
// from this helper only; the calling test goes on.
void Grab(TWinControl* form, const char* name) {
    vxtest::WindowImage image;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        image = vxtest::GrabWindow(form->Handle);
        // Painted: more than the background shows.
        if (!image.Valid()) return false;
        for (COLORREF c : image.pixels)
            if (c != image.pixels[0]) return true;
        return false;
    }));
    packgrab::SavePng(name, image.pixels, image.width, image.height);
}

// Walks the tree's flat item list, children included, and returns the first exact match or null.
// Trailing spaces count, so "MYIND" and "MYIND " are different nodes.
TTreeNode* Node(TIndexManagerDlg* d, const std::string& text) {
    for (int i = 0; i < d->TreeView1->Items->Count; ++i) {
        TTreeNode* node = d->TreeView1->Items->Item[i];
        if (std::string(AnsiString(node->Text).c_str()) == text) return node;
    }
    return nullptr;
}

void ClickNode(TIndexManagerDlg* d, const std::string& text) {
    TTreeNode* node = Node(d, text);
    ASSERT_NE(node, nullptr) << text;
    // The group is opened first, since a node under a closed parent has no place on the screen to
    // click.
    if (node->Parent) node->Parent->Expanded = true;
    TRect r = d->TreeView1->NodeRect(node, true);
    vxtest::Click(d->TreeView1->Handle, r.left + 3, (r.top + r.bottom) / 2);
    // Waits for the selection, because the menu commands and buttons used next act on the selected
    // node.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return d->TreeView1->Selected == node; }));
}

class FormulaScreens : public StoreTest {
  protected:
    // The test's responder refers to local variables of the test body, so it must not stay
    // installed after the test.
    void TearDown() override { vxtest::InstallDefaultModalFormResponder(); }
};

}  // namespace

TEST_F(FormulaScreens, AnIndicatorIsWrittenTestedExportedDeletedImportedAndSaved) {
    WriteSystem(StoreHeader() + StoreGroup("趋势", {{"MA", "MA1:MA(CLOSE,5);", kIndexSystem}}));
    WriteUser(StoreHeader());
    ASSERT_TRUE(LoadIndexFiles());
    vxtest::MessageBoxes boxes;
    vxtest::CommonDialogs dialogs;
    // The '\r' stands for the Enter key. The wrong text leaves a '+' without a right side; the
    // right one differs only in that.
    const std::string wrong = "{均线}\rX:MA(CLOSE,5)+;", right = "{均线}\rX:MA(CLOSE,5);";
    // Serves both dialogs. The manager comes first; clicking its Button3 opens the editor, so this
    // function is entered a second time while the first call is still waiting for the new node. It
    // returns mrNone where a button has already set the form's result.
    SetModalFormResponder([&](TCustomForm* form) {
        if (auto* editor = dynamic_cast<TIndexEditorDlg*>(form)) {
            TypeInto(editor->Edit1, "MYIND");
            vxtest::Click(editor->RichEdit1->Handle, 5, 5);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == editor->RichEdit1->Handle; }));
            TypeText(editor->RichEdit1->Handle, wrong);
            // Emptied first, so that any text appearing here comes from the click on Button3.
            editor->StaticText1->Caption = "";
            ClickOn(editor->Button3, [&] { return AnsiString(editor->StaticText1->Caption).Length() > 0; });
            const std::string text = AnsiString(editor->RichEdit1->Text).c_str();
            // The error span is cut out of the text by bytes. The GBK comment in front of it takes
            // two bytes a letter, so a selection counted in letters would land elsewhere.
            EXPECT_EQ(AnsiString(editor->RichEdit1->SelText),
                      text.substr(editor->index.errorPos, editor->index.errorLen).c_str());
            EXPECT_GT(editor->RichEdit1->SelLength, 0);
            Grab(editor, "index_editor_error");
            // Ctrl+A selects the whole text, so the typing that follows replaces the wrong formula
            // instead of adding to it.
            vxtest::PressKey(editor->RichEdit1->Handle, 'A', "\x01", MK_CONTROL);
            TypeText(editor->RichEdit1->Handle, right);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(editor->RichEdit1->Text).Length() > 0; }));
            ClickOn(editor->Button1, [&] { return editor->ModalResult == mrOk; });
            return mrNone;
        }
        auto* d = dynamic_cast<TIndexManagerDlg*>(form);
        EXPECT_NE(d, nullptr);
        if (!d) return mrCancel;
        Grab(d, "index_manager");
        // The wait ends only when the editor has been accepted and its indicator is in the tree.
        ClickOn(d->Button3, [&] { return Node(d, "MYIND") != nullptr; });
        EXPECT_EQ(Node(d, "MYIND")->Parent, Node(d, "其它"));
        ClickNode(d, "MYIND");
        // Answers are lined up before the command is posted, because the command opens the dialogs
        // that use them. The name is given without an extension; the import below finds the file
        // as "mine.pio".
        dialogs.Choose("mine");
        boxes.Answer(IDOK);
        PostMessageA(d->Handle, WM_COMMAND, d->O1->GetCommand(), 0);
        // Counts the boxes so far: the export's report is the first, the question before deleting
        // the second, the import's report the third.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("共导出 1 个指标。  "));
        boxes.Answer(IDYES);
        ClickOn(d->Button5, [&] { return Node(d, "MYIND") == nullptr; });
        dialogs.Choose("mine.pio");
        boxes.Answer(IDOK);
        PostMessageA(d->Handle, WM_COMMAND, d->I1->GetCommand(), 0);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 3; }));
        EXPECT_EQ(boxes.LastText(), VxGbkToUtf8("共导入 1 个指标。  "));
        // The imported indicator appears with a space after its name, so the earlier lookup for
        // "MYIND" would not find it.
        EXPECT_NE(Node(d, "MYIND "), nullptr);
        Grab(d, "index_manager_imported");
        ClickOn(d->Button8, [&] { return d->ModalResult == mrOk; });
        return mrNone;
    });
    // The host holds the store's lock around the command as well: the save started on closing waits for it, so
    // exactly one save is under way and nothing is written until the host lets go.
    ASSERT_TRUE(vxtest::PumpUntil([] { return VxUnfinishedThreads() == 0; }));
    {
        // Held only to the end of this block; leaving it lets the waiting save go on.
        EAutoLock host(Store()->Lock());
        RunIndexManager(nullptr);
        EXPECT_EQ(VxUnfinishedThreads(), 1);
        EXPECT_EQ(UserPlain().find("MYIND"), std::string::npos);
    }
    // The user file may be read only after the save thread has ended.
    ASSERT_TRUE(vxtest::PumpUntil([] { return VxUnfinishedThreads() == 0; }));
    ASSERT_NE(UserPlain().find("MYIND"), std::string::npos);
    // Empties the store in memory, so that what is checked next can only come from the files.
    Store()->Clear();
    ASSERT_TRUE(LoadIndexFiles());
    EXPECT_EQ(Layout(), "趋势:MA|其它:MYIND");
    // The lookup ignores case, and the single '\r' typed for Enter is stored as "\r\n".
    EXPECT_STREQ(Store()->FindIndex("myind")->formula, "{均线}\r\nX:MA(CLOSE,5);");
}

TEST_F(FormulaScreens, TheSmallDialogsShowTheirTextsAndSizes) {
    CVxIndex index;
    strcpy(index.name, "MACD");
    index.SetNotes("DIF线与DEA线的交叉");
    for (const char* name : {"SHORT", "LONG", "MID"}) {
        CVxIndexParam p{};
        strcpy(p.name, name);
        p.minimum = 2;
        p.maximum = 200;
        p.defaultValue = p.value = 12;
        index.AddParam(p);
    }
    index.AddRefLine(80, 0);
    index.AddRefLine(-20.5, 1);
    auto* param = new TIndexParamDlg(&index, nullptr, 8);
    param->Show();
    Grab(param, "index_param");
    {
        RECT r{};
        GetWindowRect(param->Handle, &r);
        // The window ends 40 pixels below the button's lower edge, so its height follows from
        // where the button was placed.
        EXPECT_EQ(r.bottom - r.top, param->Button1->Top + param->Button1->Height + 40);
    }
    EXPECT_EQ(AnsiString(param->Caption), "MACD 指标参数（日线）");
    delete param;
    // Has no parameters, to show the dialog with nothing to list.
    CVxIndex bare;
    strcpy(bare.name, "OBV");
    param = new TIndexParamDlg(&bare, nullptr, 0);
    param->Show();
    Grab(param, "index_param_none");
    delete param;
    auto* lines = new TIndexRefLineDlg(&index, nullptr);
    lines->Show();
    Grab(lines, "index_ref_lines");
    // Column 1, row 2 holds the second line's value: the lines start at row 1, in the order they
    // were added.
    EXPECT_EQ(AnsiString(lines->StringGrid1->Cells[1][2]), "-20.5");
    delete lines;
    auto* input = new TInputTextDlg(nullptr);
    input->Setup("输入密码", "请输入指标 MACD 的密码:", "所有加密指标均使用此密码", 1, 31);
    input->Show();
    Grab(input, "input_text");
    delete input;
    auto* picker = new TIndexFunctionDlg(nullptr);
    picker->Show();
    Grab(picker, "function_picker");
    delete picker;
}
