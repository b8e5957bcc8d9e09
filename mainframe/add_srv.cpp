// The server entry form: its component table and the check of its fields on OK.
#include "mainframe/add_srv.h"

#include <string>

#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"

// The values set after the table describe a new server; FillFrom later overwrites them when a row
// is modified. Button1 has both a click handler and an answer, so Button1Click can still take the
// answer back.
TForm_AddSrv::TForm_AddSrv(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"Form_AddSrv", "新增服务器", 252, 224, "Tahoma", bsSingle, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label2, "Label2", 16, 14, -1, -1, "服务器名称 ( 如: 电信主站 ):"},
        {Edit_Co, "Edit_Co", 16, 32, 220, 21},
        {Label4, "Label4", 16, 66, -1, -1, "网络类型:"},
        {RadioButton1, "RadioButton1", 90, 64, 56, 17, "电信"},
        {RadioButton2, "RadioButton2", 156, 64, 56, 17, "网通"},
        {Label1, "Label1", 16, 94, -1, -1, "服务器地址:"},
        {Edit_IP, "Edit_IP", 16, 112, 220, 21},
        {Label3, "Label3", 16, 144, -1, -1, "服务器端口:"},
        {Edit1, "Edit1", 16, 162, 80, 21},
        ComponentRow{Button1, "Button1", 80, 192, 75, 24, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 161, 192, 75, 24, "取消"},
    });
    // clang-format on
    Edit_Co->MaxLength = kServerNameLimit;
    Edit_IP->MaxLength = kServerAddressLimit;
    Edit1->MaxLength = kPortTextLimit;
    Edit1->Text = "13792";
    RadioButton1->Checked = true;
    SetAnswerButtons(Button1, Button2);
    DoCreate();
}

void TForm_AddSrv::FillFrom(const SpeedServerRow& row) {
    Caption = "修改服务器";
    Edit_Co->Text = row.name;
    Edit_IP->Text = row.quoteAddress;
    Edit1->Text = std::to_string(row.quotePort).c_str();
    // Any network other than 2 selects RadioButton1: a row with 0 is therefore handed to the check
    // as 1 on OK.
    if (row.network == 2)
        RadioButton2->Checked = true;
    else
        RadioButton1->Checked = true;
}

void TForm_AddSrv::Button1Click(TObject*) {
    // The local copies keep the text alive while the check uses the c_str() pointers.
    const AnsiString name = Edit_Co->Text, address = Edit_IP->Text, port = Edit1->Text;
    const char* error =
        CheckServerEntry(name.c_str(), address.c_str(), port.c_str(), RadioButton2->Checked ? 2 : 1, entry_);
    // Null means the entry was accepted, so the answer stands, the form closes and Entry() can be
    // read.
    if (!error) return;
    // The form stays open on the field to mend.
    ModalResult = mrNone;
    MessageBoxA(Handle, error, "错误", MB_ICONERROR | MB_TOPMOST);
}
