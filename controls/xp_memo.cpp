// TXPMemo: the flat memo.
#include "controls/xp_memo.h"

#include "controls/control_pack.h"

// Gives the memo a flat frame by adjusting the base's creation parameters and painting over the
// base's result after WM_NCPAINT.
void TXPMemo::CreateParams(TCreateParams& params) {
    TMemo::CreateParams(params);
    controlpack::FlatCreateParams(params);
}

void TXPMemo::WndProc(TMessage& message) {
    TMemo::WndProc(message);
    if (message.Msg == WM_NCPAINT && handle_) controlpack::PaintFlatFrame(handle_);
}
