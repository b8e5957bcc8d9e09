// The crash-report dialog: its texts, its place above every other window, and its one working button.
#include "commands/global_err_rpt_dlg.h"

#include "controls/xp_button.h"
#include "controls/xp_memo.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "win32/winuser.h"

// Shows a modal message with the path of a crash report and waits until the user closes it.
// ShowCrashReport drives it: it builds the dialog without an owner, puts the path into Memo1 and
// runs it until XPButton2Click sets ModalResult. XPButton1 is disabled and has no handler.
// CreateParams and the topmost placement keep the dialog independent of the program's other
// windows.
TGlobalErrRptDlg::TGlobalErrRptDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"GlobalErrRptDlg", "程序运行出现错误", 420, 188, "宋体", bsDialog, 0});
    BorderIcons = 0;
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 16, 16, 388, 30, "衡舟 在运行期间出现了一个错误。程序无法从错误中恢复，必须关闭。"},
        {Label2, "Label2", 16, 52, 388, 14, "我们已经生成了一个错误报告文件。该文件位于："},
        {Memo1, "Memo1", 16, 72, 388, 30},
        {Label3, "Label3", 16, 110, 388, 30, "您可以将它通过电子邮件等方式寄给客服人员，以便获得更快速有效的响应。"},
        {XPButton1, "XPButton1", 236, 152, 80, 24, "发送报告"},
        ComponentRow{XPButton2, "XPButton2", 324, 152, 80, 24, "关闭程序"}.Click([this](TObject* s) {
            XPButton2Click(s);
        }),
    });
    // clang-format on
    Position = poScreenCenter;
    Label1->WordWrap = true;
    Label3->WordWrap = true;
    Memo1->ReadOnly = true;
    Memo1->BorderStyle = bsNone;
    Memo1->Color = Color;
    XPButton1->Enabled = false;
    XPButton2->Default = true;
    FormStyle = fsStayOnTop;
    DoCreate();
    // Whatever window was active when the fault came, the report shows above it.
    SetWindowPos(Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TGlobalErrRptDlg::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Cleared after the base call, which fills params and would otherwise overwrite it.
    params.WndParent = nullptr;
}

void TGlobalErrRptDlg::SetText(const char* text) {
    // A null path shows as an empty box instead of being read as a string.
    Memo1->Text = text ? text : "";
}

void TGlobalErrRptDlg::XPButton2Click(TObject*) {
    // A nonzero ModalResult ends ShowModal, after which ShowCrashReport returns.
    ModalResult = mrOk;
}

void ShowCrashReport(const char* dumpPath) {
    TGlobalErrRptDlg dialog(nullptr);
    dialog.Prepare();
    dialog.SetText(dumpPath);
    dialog.ShowModal();
}
