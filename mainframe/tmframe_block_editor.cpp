// The main frame's block editor command: the tools menu's 板块设置, which the quote board's item of that name also
// runs, lists the user's blocks for creating, changing and deleting them.
#include "board/block_picker.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"

void TMFrame::MenuItem144Click(TObject*) {
    auto* editor = new TEdtBlk(this, kBlockUser, kBlockUser, 1);
    // No hot key or typed character may reach the frame while the editor is up; a caller that had them held
    // keeps them held after it.
    DialogHold hold;
    editor->ShowModal();
    BuildUserBlockMenu();
    delete editor;
}

const FrameHandlerBlock& BlockEditorHandlerBlock() {
    static const FrameHandlerBlock block = {{"MenuItem144Click", BindMemberClick<&TMFrame::MenuItem144Click>}};
    return block;
}
