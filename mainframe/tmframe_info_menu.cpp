// The main frame's information and web-link commands: the news items, the disclaimer and the FAQ, the six web-link
// items of the menu bar, the information panel's links, 网上开户, and the re-login watchdog.
#include "commands/commands.h"
#include "core/hot_keys.h"
#include "mainframe/frame_click.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/timer.h"

// Routes the information and web clicks to the frame's Commands, to the toolbar button's own
// handler, or to the system message dialog. The web items pass themselves and a fixed number,
// while the two labels pass their current caption as the address. Timer3 is separate from the
// clicks: its tick ends a re-login attempt through Shell.
void TMFrame::N26Click(TObject*) {
    ToolButton5Click(ToolButton5);
}

void TMFrame::N161Click(TObject*) {
    Command->Execute(kCmdInfoMines);
}

void TMFrame::N44Click(TObject*) {
    Command->Execute(kCmdShInfo);
}

void TMFrame::N45Click(TObject*) {
    Command->Execute(kCmdSzInfo);
}

// Label27Click shows this same kind 'c' notice when the settings hold no disclaimer caption.
void TMFrame::N63Click(TObject*) {
    ShowSystemMessages('c', "免责公告");
}

void TMFrame::N66Click(TObject*) {
    Command->OpenFaq();
}

// The numbers 1 to 6 given by this handler and the next five must agree with the order in
// WebMenuNumber, which maps the same items back to numbers: N92 is 1 there and N25 is 6.
void TMFrame::N92Click(TObject*) {
    Command->OpenWebLink(N92, 1);
}

void TMFrame::N91Click(TObject*) {
    Command->OpenWebLink(N91, 2);
}

void TMFrame::N90Click(TObject*) {
    Command->OpenWebLink(N90, 3);
}

void TMFrame::N50Click(TObject*) {
    Command->OpenWebLink(N50, 4);
}

void TMFrame::N93Click(TObject*) {
    Command->OpenWebLink(N93, 5);
}

void TMFrame::N25Click(TObject*) {
    Command->OpenWebLink(N25, 6);
}

void TMFrame::Label38Click(TObject*) {
    // The temporary AnsiString lives until the call returns, so its c_str() stays valid for the
    // whole of OpenInBrowser. A false result sends the focus back to the trade area.
    if (!Command->OpenInBrowser(AnsiString(Label38->Caption).c_str())) RestoreTradeAreaFocus();
}

void TMFrame::Label41Click(TObject*) {
    if (!Command->OpenInBrowser(AnsiString(Label41->Caption).c_str())) RestoreTradeAreaFocus();
}

void TMFrame::XPButton28Click(TObject*) {
    Command->OpenAccountOnNet();
}

void TMFrame::Timer3Timer(TObject*) {
    // Switched off first, so each enabling gives a single tick, 4000 ms later with the interval
    // set in the constructor.
    Timer3->Enabled = false;
    Shell->StopReLogin();
}

void TMFrame::ShowIE(const char*, bool) {
    // The desktop keeps no collection of browser windows whose bars could be switched; nothing calls this.
}

// The names must match the handler names in the form's event strings exactly; BindEvents skips an
// unmatched one without an error.
const FrameHandlerBlock& InfoMenuHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"N26Click", BindMemberClick<&TMFrame::N26Click>},
        {"N161Click", BindMemberClick<&TMFrame::N161Click>},
        {"N44Click", BindMemberClick<&TMFrame::N44Click>},
        {"N45Click", BindMemberClick<&TMFrame::N45Click>},
        {"N63Click", BindMemberClick<&TMFrame::N63Click>},
        {"N66Click", BindMemberClick<&TMFrame::N66Click>},
        {"N92Click", BindMemberClick<&TMFrame::N92Click>},
        {"N91Click", BindMemberClick<&TMFrame::N91Click>},
        {"N90Click", BindMemberClick<&TMFrame::N90Click>},
        {"N50Click", BindMemberClick<&TMFrame::N50Click>},
        {"N93Click", BindMemberClick<&TMFrame::N93Click>},
        {"N25Click", BindMemberClick<&TMFrame::N25Click>},
        {"Label38Click", BindMemberNotify<&TMFrame::Label38Click>},
        {"Label41Click", BindMemberNotify<&TMFrame::Label41Click>},
        {"XPButton28Click", BindMemberNotify<&TMFrame::XPButton28Click>},
        {"Timer3Timer", BindMemberNotify<&TMFrame::Timer3Timer>},
    };
    return block;
}
