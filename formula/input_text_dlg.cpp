// The text-input dialog.
#include "formula/input_text_dlg.h"

#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"

// Builds the prompt form once and sets it up afresh for each question. Prompt creates the dialog
// on first use, runs Setup, shows the form modally, and copies the text and the tick out only when
// the answer is OK.
TInputTextDlg::TInputTextDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"InputTextDlg", "输入", 300, 112, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 12, 12, -1, -1, "请输入:"},
        {Edit1, "Edit1", 12, 30, 276, 21},
        {CheckBox1, "CheckBox1", 12, 60, 200, 17, "全部"},
        {Button1, "Button1", 132, 80, 75, 25, "确定"},
        {Button2, "Button2", 213, 80, 75, 25, "取消"},
    });
    // clang-format on
    CheckBox1->Checked = true;
    SetAnswerButtons(Button1, Button2);
    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

void TInputTextDlg::Setup(const char* caption, const char* prompt, const char* checkCaption, int mode, int maxLength) {
    Caption = caption ? caption : "";
    Label1->Caption = prompt ? prompt : "";
    CheckBox1->Visible = checkCaption != nullptr;
    if (checkCaption) CheckBox1->Caption = checkCaption;
    Edit1->Text = "";
    mode_ = mode;
    // One form serves every question, so 0 must undo the mask that an earlier password question
    // left.
    Edit1->PasswordChar = mode == 1 ? '*' : 0;
    // An edit takes 0 as no limit, so a negative length becomes 0.
    Edit1->MaxLength = maxLength < 0 ? 0 : maxLength;
}

void TInputTextDlg::FormShow(TObject*) {
    Edit1->SetFocus();
}

// Must run while owner_ is alive, because a VCL owner frees the components it owns.
InputTextPrompt::~InputTextPrompt() {
    delete dialog_;
}

bool InputTextPrompt::Prompt(const char* caption, const char* prompt, const char* checkCaption, bool* checked,
                             bool passwordMode, int maxLength, std::string* text) {
    if (!dialog_) dialog_ = new TInputTextDlg(owner_);
    dialog_->Setup(caption, prompt, checkCaption, passwordMode ? 1 : 0, maxLength);
    if (checkCaption && checked) dialog_->CheckBox1->Checked = *checked;
    const bool ok = dialog_->ShowModal() == mrOk;
    if (ok) {
        if (text) *text = AnsiString(dialog_->Edit1->Text).c_str();
        if (checkCaption && checked) *checked = dialog_->CheckBox1->Checked;
    }
    // Runs after the copy above, and on Cancel too, so a typed password never waits in the hidden
    // form.
    if (passwordMode) dialog_->Edit1->Text = "";
    return ok;
}
