// TVexaScrollBar: the scroll bar painted through OnDraw.
#include "controls/vexa_scroll_bar.h"

#include "vcl/native_controls.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

void TVexaScrollBar::OnPaint(HDC dc) {
    RECT r{0, 0, Width, Height};
    if (OnDraw) OnDraw(this, dc, &r);
}

void TVexaScrollBar::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_PAINT:
            if (OnDraw && handle_) {
                vcl_native::PaintClient(handle_, message.WParam, [this](HDC dc) { OnPaint(dc); });
                message.Result = 0;
                return;
            }
            break;
        case WM_ERASEBKGND:
            message.Result = 1;
            return;
        default:
            break;
    }
    TScrollBar::WndProc(message);
}
