// TXPEditEx: the stepping edit.
#include "controls/xp_edit_ex.h"

// Catches keys, characters, wheel turns and focus loss ahead of the base edit and turns them into
// events or posted step messages. Arrow keys and refused characters stop in WndProc; everything
// else continues to TXPEdit. An alignment set before the window exists is simply stored, and
// CreateParams picks it up later.
void TXPEditEx::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    if (HandleAllocated()) RecreateWnd();
}

void TXPEditEx::CreateParams(TCreateParams& params) {
    TXPEdit::CreateParams(params);
    if (alignment_ == taRightJustify)
        params.Style |= ES_RIGHT;
    else if (alignment_ == taCenter)
        params.Style |= ES_CENTER;
}

void TXPEditEx::PostStep(UINT message) {
    // Without a window or a parent the step is dropped. Posting lets the key or wheel message
    // finish before the parent acts on it.
    HWND parent = handle_ ? ::GetParent(handle_) : nullptr;
    if (parent) PostMessageA(parent, message, reinterpret_cast<WPARAM>(handle_), 0);
}

void TXPEditEx::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_KILLFOCUS:
            if (OnAccept) OnAccept(this);
            break;
        case WM_KEYDOWN:
            switch (message.WParam) {
                case VK_UP:
                    PostStep(WM_EDITEX_NOTIFY_UP);
                    message.Result = 0;
                    // Returning here keeps the arrow from the base edit, so the caret does not
                    // move.
                    return;
                case VK_DOWN:
                    PostStep(WM_EDITEX_NOTIFY_DOWN);
                    message.Result = 0;
                    return;
                case VK_RIGHT:
                    PostStep(WM_EDITEX_NOTIFY_RIGHT);
                    message.Result = 0;
                    return;
                case VK_LEFT:
                    PostStep(WM_EDITEX_NOTIFY_LEFT);
                    message.Result = 0;
                    return;
                case VK_RETURN:
                    // Enter still goes on to the base. Leaving the field afterwards raises
                    // OnAccept again, so a handler must cope with a repeated call for the same
                    // text.
                    if (OnAccept) OnAccept(this);
                    break;
                default:
                    break;
            }
            break;
        case WM_CHAR: {
            WPARAM c = message.WParam;
            if (c == 27 && OnCancel) OnCancel(this);
            // Only typed characters are filtered: text pasted through the menu arrives as WM_PASTE.
            if (numberOnly_ && c != 8 && (c < '0' || c > '9')) {
                message.Result = 0;
                return;
            }
            break;
        }
        case WM_MOUSEWHEEL: {
            int delta = GET_WHEEL_DELTA_WPARAM(message.WParam);
            // Only the sign counts: a delta of 240 posts one step, just as 120 does.
            if (delta < 0)
                PostStep(WM_EDITEX_NOTIFY_LEFT);
            else if (delta > 0)
                PostStep(WM_EDITEX_NOTIFY_RIGHT);
            break;
        }
        default:
            break;
    }
    TXPEdit::WndProc(message);
}
