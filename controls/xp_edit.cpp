// TXPEdit: the flat single-line edit.
#include "controls/xp_edit.h"

#include "controls/scoped_gdi.h"
#include "controls/control_pack.h"
#include "win32/wingdi.h"

// Paints two one-pixel rings over the edge once the base has handled WM_NCPAINT, using a window
// DC.
void PaintXPEditRings(HWND hwnd, COLORREF inner) {
    if (!hwnd) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved to (0,
    // 0).
    OffsetRect(&r, -r.left, -r.top);
    FrameSolid(dc, r, controlpack::kFlatFrameColour);
    InflateRect(&r, -1, -1);
    FrameSolid(dc, r, inner);
    ReleaseDC(hwnd, dc);
}

void TXPEdit::WndProc(TMessage& message) {
    TEdit::WndProc(message);
    if (message.Msg == WM_NCPAINT) PaintXPEditRings(handle_, ColorToRGB(GetColor()));
}
