// TXPCheckListBox: the flat check list box.
#include "controls/xp_check_list_box.h"

#include "controls/control_pack.h"

// Leaves checks and items to the base, adding only flat-frame creation parameters and a frame
// repaint after the base's own WM_NCPAINT handling.
void TXPCheckListBox::CreateParams(TCreateParams& params) {
    TCheckListBox::CreateParams(params);
    controlpack::FlatCreateParams(params);
}

void TXPCheckListBox::WndProc(TMessage& message) {
    TCheckListBox::WndProc(message);
    if (message.Msg == WM_NCPAINT && handle_) controlpack::PaintFlatFrame(handle_);
}
