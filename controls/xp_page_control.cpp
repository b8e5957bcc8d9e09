// TXPPageControl: the XP-painted page control.
#include "controls/xp_page_control.h"

#include "controls/xp_tab_painter.h"
#include "controls/self_paint.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Takes over the page control's painting: HandleSelfPaint is offered each message first and paints
// through OnPaint, which leaves the drawing to PaintXPTabs; what it does not take goes to the
// base.
TXPPageControl::TXPPageControl(TComponent* owner) : TPageControl(owner) {
    SetColor(static_cast<TColor>(0xFFFFFF));
}

void TXPPageControl::OnPaint(HDC dc) {
    PaintXPTabs(*this, dc, XPTabLook::Page);
}

void TXPPageControl::WndProc(TMessage& message) {
    if (HandleSelfPaint(handle_, message, true, [this](HDC dc) { OnPaint(dc); })) return;
    TPageControl::WndProc(message);
}
