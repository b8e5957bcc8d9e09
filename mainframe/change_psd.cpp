// The password dialog: its component table and the checks on OK, which keep it open on the field to mend.
#include "mainframe/change_psd.h"

#include <cstring>

#include "mainframe/account_library.h"
#include "mainframe/change_password.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"

// Call SetAccount between construction and ShowModal: FormShow puts the name on screen, and the
// check on OK uses the stored password.
TChangeDiag::TChangeDiag(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"ChangeDiag", "更改登录密码", 234, 248, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 20, 14, -1, -1, "用户名:"},
        {Edit1, "Edit1", 20, 30, 194, 21},
        {Label2, "Label2", 20, 60, -1, -1, "当前密码:"},
        {Edit2, "Edit2", 20, 76, 194, 21},
        {Label3, "Label3", 20, 106, -1, -1, "新密码（不少于6位）:"},
        {Edit3, "Edit3", 20, 122, 194, 21},
        {Label4, "Label4", 20, 152, -1, -1, "新密码确认:"},
        {Edit4, "Edit4", 20, 168, 194, 21},
        ComponentRow{Button1, "Button1", 36, 208, 75, 25, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 123, 208, 75, 25, "取消"},
    });
    // clang-format on
    Edit1->Enabled = false;
    // The name is for display only, and without a tab stop the keyboard passes it by.
    Edit1->ReadOnly = true;
    Edit1->TabStop = false;
    Edit1->Color = clBtnFace;
    Edit2->PasswordChar = '*';
    // The two new password fields stop at 11 characters, the upper limit of CheckPasswordEntry.
    // The current password has no such limit here.
    for (TXPEdit* edit : {Edit3, Edit4}) {
        edit->MaxLength = kMaxNewPasswordBytes;
        edit->PasswordChar = '*';
    }
    SetAnswerButtons(Button1, Button2);
    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

// strncpy adds no terminator when the source has 16 characters or more. The cleared 32-byte
// buffers supply it, so keep the memset calls before the copies. A null argument becomes an empty
// string.
void TChangeDiag::SetAccount(const char* user, const char* storedPassword) {
    memset(user_, 0, sizeof user_);
    memset(stored_, 0, sizeof stored_);
    strncpy(user_, user ? user : "", 16);
    strncpy(stored_, storedPassword ? storedPassword : "", 16);
}

void TChangeDiag::FormShow(TObject*) {
    Edit1->Text = user_;
}

void TChangeDiag::Button1Click(TObject*) {
    const AnsiString current = Edit2->Text, fresh = Edit3->Text, confirm = Edit4->Text;
    // The library is looked up at each click, since its presence decides whether the current
    // password is compared here at all.
    const PasswordEntryCheck check =
        CheckPasswordEntry(LoadedAccountLibrary() != nullptr, stored_, current.c_str(), fresh.c_str(), confirm.c_str());
    if (check == PasswordEntryCheck::Accepted) return;
    // Takes back the answer the button gave, so the modal loop goes on; otherwise a refused entry
    // would close the dialog as accepted.
    ModalResult = mrNone;
    MessageBoxA(Handle, PasswordEntryText(check), "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    // A wrong current password clears only that field and keeps the new ones. The other refusals
    // clear both new fields and keep the current one.
    if (check == PasswordEntryCheck::WrongCurrent) {
        Edit2->Text = "";
        Edit2->SetFocus();
        return;
    }
    Edit3->Text = "";
    Edit4->Text = "";
    Edit3->SetFocus();
}

bool AskPasswordChangeDialog(const char* user, const char* storedPassword, std::string& current,
                             std::string& newPassword) {
    // The dialog has no owner that would free it, so it is deleted below, after its fields have
    // been read.
    auto* dialog = new TChangeDiag(nullptr);
    dialog->SetAccount(user, storedPassword);
    const bool ok = dialog->ShowModal() == mrOk;
    // On cancel the caller's strings stay as they were.
    if (ok) {
        current = AnsiString(dialog->Edit2->Text).c_str();
        newPassword = AnsiString(dialog->Edit3->Text).c_str();
    }
    delete dialog;
    return ok;
}
