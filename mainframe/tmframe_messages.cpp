// The main frame's message windows: the pop-up of the info server's message notices, and the system message dialog
// of the version notice, of "系统消息(&S)" and of the trading area's disclaimer link. The frame keeps one of each and
// replaces it with every new showing.
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "win32/profile.h"
#include "win32/winuser.h"

void TMFrame::ShowPopupMessages(int kind) {
    delete PopupMessages;
    PopupMessages = new TQQMsgDlg(this);
    PopupMessages->SetKind(kind);
    // In front, but the keyboard stays with the user's work.
    SetWindowPos(PopupMessages->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TMFrame::ShowSystemMessages(int kind, const char* caption) {
    delete SystemMessages;
    SystemMessages = new TSysMsgDlg(this, char(kind));
    SystemMessages->SetText(caption);
    SystemMessages->Show();
    SystemMessages->BringToFront();
}

void TMFrame::N52Click(TObject*) {
    if (!ShowSystemMessagePage())
        MessageBoxA(GetHandle(), "无法获取系统消息。  ", "系统消息", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

bool TMFrame::ShowSystemMessagePage() {
    delete SystemMessages;
    SystemMessages = new TSysMsgDlg(this, 'a');
    // No message page to show: the dialog stays hidden until the next one replaces it.
    if (SystemMessages->kind != 'a') return false;
    SystemMessages->SetText("系统消息");
    SystemMessages->Show();
    SystemMessages->BringToFront();
    return true;
}

void TMFrame::Label27Click(TObject*) {
    char caption[32] = {};
    GetPrivateProfileStringA("UserInfo", "TradeAD", "", caption, sizeof caption, "..\\cfg\\usersetting.ini");
    // Without a disclaimer of the trading system the terminal's own notice is shown.
    if (!caption[0]) {
        ShowSystemMessages('c', "免责公告");
        return;
    }
    ShowSystemMessages('d', caption);
}

const FrameHandlerBlock& MessageHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"N52Click", BindMemberClick<&TMFrame::N52Click>},
        {"Label27Click", BindMemberClick<&TMFrame::Label27Click>},
    };
    return block;
}
