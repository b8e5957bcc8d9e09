// TXPPageControl: the XP-painted page control.
#include "controls/xp_page_control.h"

#include "controls/xp_tab_painter.h"
#include "vcl/native_controls.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

TXPPageControl::TXPPageControl(TComponent* owner) : TPageControl(owner) {
    SetColor(static_cast<TColor>(0xFFFFFF));
}

void TXPPageControl::OnPaint(HDC dc) {
    PaintXPTabs(*this, dc, XPTabLook::Page);
}

void TXPPageControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_PAINT:
            if (handle_) {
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
    TPageControl::WndProc(message);
}
