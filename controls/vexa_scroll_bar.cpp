// TVexaScrollBar: the scroll bar painted through OnDraw.
#include "controls/vexa_scroll_bar.h"

#include "controls/self_paint.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Passes painting to the OnDraw handler; with none set WM_PAINT goes to the base class, while
// WM_ERASEBKGND is answered here either way.
void TVexaScrollBar::OnPaint(HDC dc) {
    RECT r{0, 0, Width, Height};
    if (OnDraw) OnDraw(this, dc, &r);
}

void TVexaScrollBar::WndProc(TMessage& message) {
    if (HandleSelfPaint(handle_, message, OnDraw != nullptr, [this](HDC dc) { OnPaint(dc); })) return;
    TScrollBar::WndProc(message);
}
