// The main frame's small dialogs: the screen capture, the user-information and about boxes, and the test tools'
// simulated market opening, market clock step and fatal error, over the frame's Commands.
#include "commands/commands.h"
#include "core/login_result.h"
#include "mainframe/frame_click.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"

void TMFrame::N71Click(TObject*) {
    Command->CaptureScreen();
}

void TMFrame::MenuItem170Click(TObject*) {
    Command->ShowUserInfo(GetConnectionState(), Shell->LoginUserName, AccountExpiryDate);
}

void TMFrame::N72Click(TObject*) {
    Command->ShowAbout(ProgramBuildNumber());
}

void TMFrame::O3Click(TObject*) {
    if (Command->SimulateMarketOpening()) Shell->CodeTableRefreshSoon = 1;
}

void TMFrame::N111Click(TObject*) {
    if (Command->MarketClockDayBack()) Shell->CodeTableRefreshSoon = 1;
}

void TMFrame::E1Click(TObject*) {
    Command->RaiseFatalError();
}

const FrameHandlerBlock& SmallDialogsHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"N71Click", BindMemberClick<&TMFrame::N71Click>},
        {"MenuItem170Click", BindMemberClick<&TMFrame::MenuItem170Click>},
        {"N72Click", BindMemberClick<&TMFrame::N72Click>},
        {"O3Click", BindMemberClick<&TMFrame::O3Click>},
        {"N111Click", BindMemberClick<&TMFrame::N111Click>},
        {"E1Click", BindMemberClick<&TMFrame::E1Click>},
    };
    return block;
}
