// TGlobalErrRptDlg ("程序运行出现错误"): after a fatal error, tells the user the program must close and where the
// crash report was written. The program's crash-report mode shows it, top-most and without an owner.
#pragma once

#include "vcl/form.h"

class TLabel;
class TXPButton;
class TXPMemo;

class TGlobalErrRptDlg : public TForm {
  public:
    explicit TGlobalErrRptDlg(TComponent* owner);

    int Prepare() { return 1; }
    // The report file's path.
    void SetText(const char* text);
    void XPButton2Click(TObject* Sender);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TXPMemo* Memo1 = nullptr;
    TLabel* Label3 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TXPButton* XPButton2 = nullptr;

  protected:
    void CreateParams(TCreateParams& params) override;
};

// The crash report of a program that ended on a fault: the dialog with the report's path (empty: none was
// written), until "关闭程序".
void ShowCrashReport(const char* dumpPath);
