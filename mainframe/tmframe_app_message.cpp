// The application's message hook of the main window.
#include "commands/app_message.h"
#include "mainframe/tmframe.h"
#include "vcl/application.h"
#include "win32/winuser.h"

void TMFrame::OnAppMessage(MSG& msg, bool& handled) {
    if (AppHook) AppHook->Run(msg, handled);
}

void TMFrame::InstallAppMessageHook() {
    if (!appHookSide_) appHookSide_ = MakeAppHookSide(*this);
    if (!AppHook) AppHook = std::make_unique<AppMessageHook>(*appHookSide_, *Command);
    // A hook installed later (a news view's) passes on what it leaves; it may outlive the frame.
    hookedFrame_ = std::make_shared<TMFrame*>(this);
    Application->OnMessage = [frame = hookedFrame_](MSG& msg, bool& handled) {
        if (*frame) (*frame)->OnAppMessage(msg, handled);
    };
}
