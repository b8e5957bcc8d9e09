// TXPRichEdit: the flat rich edit.
#include "controls/xp_rich_edit.h"

#include "controls/control_pack.h"

// Gives the rich edit a flat frame unless it has no border; creation and painting make the same
// borderStyle_ test and must stay in agreement.
void TXPRichEdit::CreateParams(TCreateParams& params) {
    TRichEdit::CreateParams(params);
    if (borderStyle_ != bsNone) controlpack::FlatCreateParams(params);
}

void TXPRichEdit::WndProc(TMessage& message) {
    TRichEdit::WndProc(message);
    if (message.Msg == WM_NCPAINT && handle_ && borderStyle_ != bsNone) controlpack::PaintFlatFrame(handle_);
}
