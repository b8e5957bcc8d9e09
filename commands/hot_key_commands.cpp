// The hot-key and help commands: the hot-key dialog, the one help window of the keys, the manual and the feedback
// mail.
#include <string>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/help_menu.h"
#include "commands/hot_key_dialogs.h"
#include "core/dialog_hold.h"
#include "core/openable_address.h"
#include "trading/trade_hooks.h"
#include "views/mv_main.h"
#include "win32/peer_channel.h"
#include "win32/process.h"
#include "win32/winuser.h"

Commands::~Commands() {
    delete hotKeyHelp_;
    if (siblingChannel_) VxPeerStop();
}

void Commands::EditHotKeys() {
    TSetHotkeyDlg dialog(frame_.DialogOwner());
    int result;
    {
        DialogHold hold;
        result = dialog.ShowModal();
    }
    if (result == mrOk) UpdateHotkeyCaptions();
}

void Commands::ToggleHotKeyHelp() {
    if (hotKeyHelp_ && hotKeyHelp_->Visible) {
        hotKeyHelp_->Close();
        delete hotKeyHelp_;
        hotKeyHelp_ = nullptr;
        return;
    }
    if (!hotKeyHelp_) {
        hotKeyHelp_ = new Thotkeydlg(frame_.DialogOwner(), [this] { EditHotKeys(); });
        // A hidden window hands the keyboard to nobody: the page's active cell takes it back, as before the window
        // came, or the arrows and Esc stay dead until a click.
        hotKeyHelp_->OnClose = [this](TObject*, TCloseAction&) {
            const HWND main = frame_.Handle();
            if (!main || !IsWindowVisible(main) || !IsWindowEnabled(main)) return;
            SetForegroundWindow(main);
            if (TMultiViewMain* page = frame_.PageView()) page->FocusActiveCell();
        };
    }
    hotKeyHelp_->Show();
}

void Commands::OpenManual() {
    if (!OpenAddress(ManualAddress()))
        MessageBoxA(frame_.Handle(), "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void Commands::WriteFeedback() {
    // Only a mail or web address is handed on: a setting naming a program or a file would run it.
    const std::string address = MailAddress();
    if (!OpenableAddress(address) || reinterpret_cast<intptr_t>(ShellExecuteA(frame_.Handle(), "open", address.c_str(),
                                                                              nullptr, nullptr, SW_SHOWDEFAULT)) <= 32)
        MessageBoxA(frame_.Handle(), "无法启动邮件编辑程序。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}
