// TXPEdit: the flat single-line edit.
#include "controls/xp_edit.h"

#include "controls/control_pack.h"
#include "win32/wingdi.h"

void PaintXPEditRings(HWND hwnd, COLORREF inner) {
    if (!hwnd) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    HBRUSH outer = CreateSolidBrush(controlpack::kFlatFrameColour);
    FrameRect(dc, &r, outer);
    DeleteObject(outer);
    InflateRect(&r, -1, -1);
    HBRUSH own = CreateSolidBrush(inner);
    FrameRect(dc, &r, own);
    DeleteObject(own);
    ReleaseDC(hwnd, dc);
}

void TXPEdit::WndProc(TMessage& message) {
    TEdit::WndProc(message);
    if (message.Msg == WM_NCPAINT) PaintXPEditRings(handle_, ColorToRGB(GetColor()));
}
