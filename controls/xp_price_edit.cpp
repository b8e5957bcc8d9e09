// TXPPriceEdit: the filtered price field.
#include "controls/xp_price_edit.h"

#include <cstring>

#include "controls/xp_edit.h"

bool TXPPriceEdit::Accepts(WPARAM c) const {
    if ((c >= '0' && c <= '9') || c == 8) return true;
    if (c == '.') {
        char text[64] = {};
        GetWindowTextA(handle_, text, sizeof text);
        return std::strchr(text, '.') == nullptr;
    }
    // A minus only as the first character typed: the caret at 0 and nothing selected.
    if (c == '-') return SendMessageA(handle_, EM_GETSEL, 0, 0) == 0;
    // Letters and control characters, the clipboard shortcuts among them; the menu's paste is not typed.
    return false;
}

void TXPPriceEdit::WndProc(TMessage& message) {
    if (message.Msg == WM_CHAR && !Accepts(message.WParam)) {
        message.Result = 0;
        return;
    }
    TEdit::WndProc(message);
    if (message.Msg == WM_NCPAINT) PaintXPEditRings(handle_, ColorToRGB(GetColor()));
}
