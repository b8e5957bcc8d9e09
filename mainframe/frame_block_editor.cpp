// The main frame's block editor command.
#include "mainframe/frame_block_editor.h"

#include "board/block_picker.h"
#include "core/util_globals.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"

namespace {

void MenuItem144Click(TMFrame& frame, TObject*) {
    auto* editor = new TEdtBlk(&frame, kBlockUser, kBlockUser, 1);
    // No hot key or typed character may reach the frame while the editor is up.
    HotKeysBlocked = 1;
    ModalDialogActive = 1;
    editor->ShowModal();
    if (auto& rebuild = MainFrameLaterEntries().BuildUserBlockMenu) rebuild(frame);
    HotKeysBlocked = 0;
    ModalDialogActive = 0;
    delete editor;
}

}  // namespace

const FrameHandlerBlock& BlockEditorHandlerBlock() {
    static const FrameHandlerBlock block = {{"MenuItem144Click", BindFrameClick<&MenuItem144Click>}};
    return block;
}
