// The web-page address dialog: its component table and the address taken on OK.
#include "views/news_url_form.h"

#include <cstring>

#include "core/string_helpers.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"

// Asks for a web-page address and keeps it for the caller: Url is zero from construction and is
// filled only when 确定 is clicked, so a cancelled dialog leaves it empty.
TTSetNewsUrlForm::TTSetNewsUrlForm(TComponent* owner) : TForm(owner) {
    memset(Url, 0, sizeof Url);
    SetUpDialog(this, {"TSetNewsUrlForm", "设置新闻地址", 320, 96, "Tahoma", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 12, 14, -1, -1, "新闻窗口地址："},
        {Edit1, "Edit1", 12, 34, 296, 21},
        ComponentRow{Button1, "Button1", 233, 64, 75, 24, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
    });
    // clang-format on
    Edit1->Text = "http://";
    Button1->Default = true;
    DoCreate();
}

void TTSetNewsUrlForm::Button1Click(TObject*) {
    const AnsiString text = Edit1->Text;
    // Cleared first so that a shorter address leaves no tail of an earlier one.
    memset(Url, 0, sizeof Url);
    CopyTextToBuffer(text.c_str(), Url);
    ModalResult = mrOk;
}
