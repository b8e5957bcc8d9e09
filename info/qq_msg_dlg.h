// TQQMsgDlg: the small borderless top-most window at the main window's bottom-right corner that pages through the
// real-time messages of .\RTMSG.TMP (kind 2) or shows the slow-network notice (kind 3), whose check box asks not to
// be reminded again that day.
#pragma once

#include <vector>

#include "info/message_pages.h"
#include "vcl/form.h"

class TImage;
class TXPRichEdit;
class TCppWebBrowser;
class TXPButton;
class TLabel;
class TBitmap;

// The window's artwork, drawn at build time into the program folder.
constexpr const char* kQQMsgArtwork = ".\\images\\qqmsg.bmp";
constexpr int kQQMsgWidth = 393;
constexpr int kQQMsgHeight = 283;

class TQQMsgDlg : public TForm {
  public:
    // owner: the main frame, whose corner the window takes.
    explicit TQQMsgDlg(TForm* owner);
    ~TQQMsgDlg() override;

    void SetKind(int kind);
    void ShowCurrent();
    void CreateParams(TCreateParams& params) override;

    void FormCreate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void Image1Click(TObject* sender);
    void XPButton1Click(TObject* sender);
    void XPButton2Click(TObject* sender);

    TImage* Image1 = nullptr;
    TXPRichEdit* XPRichEdit1 = nullptr;
    TCppWebBrowser* CppWebBrowser1 = nullptr;
    TXPButton* XPButton1 = nullptr;
    TXPButton* XPButton2 = nullptr;
    TLabel* Label1 = nullptr;

    std::vector<MessageRecord> records;
    int current = -1;
    int kind = 0;
    uint8_t remindOff = 0;
    int blockedUntil = 0;

  protected:
    void WndProc(TMessage& message) override;

  private:
    void DrawCheckBox();
    void ShowCheckBox();
    TForm* main_;
    TBitmap* artwork_ = nullptr;  // the picture as drawn, for the check box of the slow-network notice
};

// Today as yyyymmdd, local date.
int TodayNumber();
