// The page manager dialog: its component table, the checks of a new page's name, deleting a page and moving pages.
#include "views/page_manager.h"

#include <cstdio>
#include <cstring>

#include "core/string_helpers.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/win32.h"

namespace {

// Serves two jobs with one dialog: naming a page to be saved or, once SetManageMode has been
// called, deleting and reordering saved pages. The constructor copies the names in PageList into
// the list box row for row, and the handlers use a row's index as its PageList index, so each
// change is made in both. A typed name ends up in Chosen, while changes to the list raise
// Modified; nothing here writes the index file. Button1Click picks its job from the button's
// caption.
bool SamePathText(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a == '/' ? '\\' : *a, y = *b == '/' ? '\\' : *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace

TPageMngr::TPageMngr(TComponent* owner) : TForm(owner) {
    memset(&Chosen, 0, sizeof Chosen);
    memset(CurrentPath, 0, sizeof CurrentPath);
    SetUpDialog(this, {"PageMngr", "页面管理", 307, 225, "Tahoma", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label2, "Label2", 8, 10, -1, -1, "页面名称:"},
        {Edit1, "Edit1", 8, 27, 208, 21},
        {Label1, "Label1", 8, 56, -1, -1, "已保存的页面:"},
        ComponentRow{ListBox1, "ListBox1", 8, 73, 208, 144}.Click([this](TObject* s) { ListBox1Click(s); }),
        ComponentRow{Button1, "Button1", 224, 26, 75, 24, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 224, 193, 75, 24, "取消"},
        ComponentRow{XPButton1, "XPButton1", 224, 73, 75, 24, "上移"}.Click([this](TObject* s) { XPButton1Click(s); }),
        ComponentRow{XPButton2, "XPButton2", 224, 103, 75, 24, "下移"}.Click([this](TObject* s) { XPButton2Click(s); }),
    });
    // clang-format on
    Edit1->MaxLength = 10;
    ListBox1->ItemHeight = 14;
    SetAnswerButtons(Button1, Button2);
    for (int i = 0; i < PageCount; ++i) ListBox1->Items->Add(PageList[i].name);
    DoCreate();
}

// Runs after the constructor has laid out the naming form. Button1 drops from 26 to 193, and the
// list, starting at 73, shrinks from 144 to 193 - 8 - 73 = 112 so the two do not overlap.
void TPageMngr::SetManageMode(const char* currentPagePath) {
    Button1->Left = 144;
    Button1->Top = 193;
    // 删除 sits beside 关闭 on the bottom line: the list ends above it.
    ListBox1->Height = Button1->Top - 8 - ListBox1->Top;
    // Button1Click compares this caption to choose between deleting and naming, so both places
    // must hold the same text.
    Button1->Caption = "删除";
    Button1->Default = false;
    // Without a modal result a click on 删除 leaves the dialog open for further deletions.
    Button1->ModalResult = mrNone;
    Button2->Default = true;
    Button2->Caption = "关闭";
    Edit1->Enabled = false;
    memset(CurrentPath, 0, sizeof CurrentPath);
    if (currentPagePath) CopyTextToBuffer(currentPagePath, CurrentPath);
}

void TPageMngr::ListBox1Click(TObject*) {
    const int i = ListBox1->ItemIndex;
    if (i < 0) return;
    Edit1->Text = ListBox1->Items->Get(i);
    // A disabled field cannot take the focus, so manage mode skips this.
    if (Edit1->Enabled) Edit1->SetFocus();
}

void TPageMngr::Button1Click(TObject*) {
    if (AnsiString(Button1->Caption) == "删除") {
        const int i = ListBox1->ItemIndex;
        if (i < 0 || i >= PageCount) return;
        const CPageData& page = PageList[i];
        if (strstr(page.path, "..\\cfg\\vxpage")) {
            MessageBoxA(Handle, "不允许删除系统页面。  ", "提示", MB_TOPMOST | MB_ICONINFORMATION);
            return;
        }
        if (SamePathText(page.path, CurrentPath)) {
            MessageBoxA(Handle, "您不能删除当前正在使用的页面。  ", "提示", MB_TOPMOST | MB_ICONINFORMATION);
            return;
        }
        char question[160];
        snprintf(question, sizeof question, "确定删除页面 %s 吗？  ", page.name);
        if (MessageBoxA(Handle, question, "确认", MB_TOPMOST | MB_ICONQUESTION | MB_YESNO) != IDYES) return;
        // page refers into PageList, and RemovePage shifts the next entry into its place, so the
        // file is deleted by its path first.
        DeleteFileA(page.path);
        RemovePage(i);
        ListBox1->Items->Delete(i);
        Modified = 1;
        return;
    }
    const AnsiString typed = Edit1->Text;
    const char* message = nullptr;
    const char* title = "提示";
    UINT style = MB_TOPMOST | MB_ICONINFORMATION;
    if (typed.IsEmpty()) {
        message = "请指定页面文件的名称。  ";
        title = "未命名";
        style = MB_TOPMOST | MB_ICONWARNING;
    } else {
        memset(Chosen.name, 0, sizeof Chosen.name);
        CopyTextToBuffer(typed.c_str(), Chosen.name);
        for (int i = 0; i < ListBox1->Items->GetCount(); ++i)
            if (ListBox1->Items->Get(i) == AnsiString(Chosen.name)) message = "同名页面已存在，请使用其它名称。  ";
    }
    if (!message) return;
    MessageBoxA(Handle, message, title, style);
    // Takes back the button's answer so the dialog stays open for another name.
    ModalResult = mrNone;
    Edit1->SetFocus();
}

void TPageMngr::SwapEntries(int a, int b) {
    CPageData held = PageList[a];
    PageList[a] = PageList[b];
    PageList[b] = held;
    ListBox1->Items->Put(a, PageList[a].name);
    ListBox1->Items->Put(b, PageList[b].name);
    // The selection follows the moved entry, so repeated clicks carry it on: 上移 on row 3 swaps 3
    // and 2 and selects 2.
    ListBox1->ItemIndex = b;
    Modified = 1;
}

void TPageMngr::XPButton1Click(TObject*) {
    const int i = ListBox1->ItemIndex;
    // Row 0 has nothing above it, and no selection gives a negative index; both are left alone.
    if (i >= 1 && i < PageCount) SwapEntries(i, i - 1);
}

void TPageMngr::XPButton2Click(TObject*) {
    const int i = ListBox1->ItemIndex;
    if (i >= 0 && i + 1 < PageCount && i + 1 < ListBox1->Items->GetCount()) SwapEntries(i, i + 1);
}
