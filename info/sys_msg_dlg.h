// TSysMsgDlg: the one top-most window of system messages: the message page of the web news server, or the text of
// the update notes, the trading advertisement or the notice, offering the address a text names on its first line.
#pragma once

#include "vcl/form.h"

class TButton;
class TXPButton;
class TXPRichEdit;
class TCppWebBrowser;

class TSysMsgDlg : public TForm {
  public:
    // kind: 'a' the message page (becomes '0' when none can be built), 'u' .\update.txt, 'd' .\tradead.txt, any
    // other .\notice.txt.
    TSysMsgDlg(TComponent* owner, char kind);

    bool BuildSystemMessagePage();

    void Button1Click(TObject* sender);
    void XPButton2Click(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);

    TButton* Button1 = nullptr;
    TXPButton* XPButton2 = nullptr;
    TXPRichEdit* XPRichEdit1 = nullptr;
    TCppWebBrowser* CppWebBrowser1 = nullptr;

    char url[512] = {};
    char kind = 0;

  protected:
    void WndProc(TMessage& message) override;

  private:
    void LoadText(const char* path, bool addressLine);
    void GiveKeysBack();

    HWND focusBefore_ = nullptr;
};
