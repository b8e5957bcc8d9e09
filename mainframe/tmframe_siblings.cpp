// The main frame's sibling programs: "颜色字体(&T)", the online-support item and its hidden tool button, over the
// frame's Commands.
#include "commands/commands.h"
#include "core/util_globals.h"
#include "mainframe/frame_click.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"

void TMFrame::N67Click(TObject*) {
    Command->RunColourTool(LastTheme);
}

void TMFrame::N64Click(TObject*) {
    Command->StartOnlineSupport(OnlineSrvMode, GetConnectionState() != 0, Shell->LoginUserName);
}

void TMFrame::ToolButton18Click(TObject*) {
    N64Click(nullptr);
}

const FrameHandlerBlock& SiblingHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"N67Click", BindMemberClick<&TMFrame::N67Click>},
        {"N64Click", BindMemberClick<&TMFrame::N64Click>},
        {"ToolButton18Click", BindMemberClick<&TMFrame::ToolButton18Click>},
    };
    return block;
}
