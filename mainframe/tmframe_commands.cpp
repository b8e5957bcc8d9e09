// The main frame's command handlers: the toolbar's news and F10 buttons, the F10 item, "窗口放大还原" and
// "周期设置(&Y)" run their commands through the frame's Commands.
#include "commands/commands.h"
#include "core/hot_keys.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"

void TMFrame::ToolButton5Click(TObject*) {
    Command->Execute(kCmdNews);
}

void TMFrame::ToolButton14Click(TObject*) {
    Command->Execute(kCmdF10);
}

void TMFrame::F101Click(TObject*) {
    Command->Execute(kCmdF10);
}

void TMFrame::N54Click(TObject*) {
    Command->Execute(kCmdZoomCell);
}

void TMFrame::Y1Click(TObject*) {
    Command->OpenCycleOrderDialog();
}

const FrameHandlerBlock& CommandHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"ToolButton5Click", BindMemberClick<&TMFrame::ToolButton5Click>},
        {"ToolButton14Click", BindMemberClick<&TMFrame::ToolButton14Click>},
        {"F101Click", BindMemberClick<&TMFrame::F101Click>},
        {"N54Click", BindMemberClick<&TMFrame::N54Click>},
        {"Y1Click", BindMemberClick<&TMFrame::Y1Click>},
    };
    return block;
}
