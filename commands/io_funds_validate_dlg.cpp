// The fund-transfer password prompt: a masked edit of at most 40 characters and its one button.
#include "commands/io_funds_validate_dlg.h"

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "core/dialog_hold.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "win32/winuser.h"

namespace {

constexpr int kFundsPasswordLength = 40;

}  // namespace

TIOfundsValidateDiag::TIOfundsValidateDiag(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"IOfundsValidateDiag", "出入金密码验证", 228, 84, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 16, 20, -1, -1, "出入金密码:"},
        {XPEdit1, "XPEdit1", 90, 16, 122, 21},
        ComponentRow{XPButton1, "XPButton1", 76, 50, 75, 24, "确定"}.Click([this](TObject* s) { XPButton1Click(s); }),
    });
    // clang-format on
    SetAnswerButtons(XPButton1, nullptr);
    XPEdit1->MaxLength = kFundsPasswordLength;
    XPEdit1->PasswordChar = '*';
    ActiveControl = XPEdit1;
    DoCreate();
}

void TIOfundsValidateDiag::XPButton1Click(TObject*) {
    if (GetWindowTextLengthA(XPEdit1->Handle) > 0) return;
    // An empty text would reach the broker's check as a password; the trader is asked again instead.
    ModalResult = mrNone;
    MessageBoxA(Handle, "请输入出入金密码。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    XPEdit1->SetFocus();
}

bool AskFundsPassword(TComponent* owner, std::string& password) {
    auto* dialog = new TIOfundsValidateDiag(owner);
    bool ok = false;
    {
        DialogHold hold;
        ok = dialog->ShowModal() == mrOk;
    }
    if (ok) password = AnsiString(dialog->XPEdit1->Text).c_str();
    dialog->XPEdit1->Text = "";
    delete dialog;
    return ok;
}
