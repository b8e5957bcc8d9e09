// TOwnerDrawPanel: the event-painted panel.
#include "controls/owner_draw_panel.h"

#include "controls/scoped_gdi.h"
#include "controls/self_paint.h"
#include "win32/wingdi.h"

// Paints a panel through its form's handler and offers the form some window messages before TPanel
// gets them. WndProc lets HandleSelfPaint go first, which calls OnPaint, and then tries the event
// for the message. With no handler set, the message goes on to TPanel.
void TOwnerDrawPanel::OnPaint(HDC dc) {
    RECT rect{0, 0, width_, height_};
    if (OnDraw) {
        OnDraw(this, dc, &rect);
        return;
    }
    FillSolid(dc, rect, ColorToRGB(color_));
}

void TOwnerDrawPanel::WndProc(TMessage& message) {
    // Mouse positions are the words of lParam taken unsigned.
    int x = LOWORD(message.LParam), y = HIWORD(message.LParam);
    if (HandleSelfPaint(handle_, message, true, [this](HDC dc) { OnPaint(dc); })) return;
    switch (message.Msg) {
        case WM_SETCURSOR:
            if (OnSetCursor) {
                // Starts false, so the panel's own cursor handling goes on unless the handler
                // claims the message. Result 1 then stops further cursor processing.
                bool handled = false;
                OnSetCursor(this, LOWORD(message.LParam), handled);
                if (handled) {
                    message.Result = 1;
                    return;
                }
            }
            break;
        case WM_NCHITTEST:
            if (OnNcHittest) {
                // The handler starts from the result already in the message, and its answer is
                // final: TPanel is not asked. For this message x and y are screen coordinates.
                int result = static_cast<int>(message.Result);
                OnNcHittest(this, x, y, result);
                message.Result = result;
                return;
            }
            break;
        case WM_GETMINMAXINFO:
            if (OnGetMinMaxInfo) {
                OnGetMinMaxInfo(this, reinterpret_cast<MINMAXINFO*>(message.LParam));
                message.Result = 0;
                return;
            }
            break;
        case WM_LBUTTONDOWN:
            if (OnLButtonDown) {
                OnLButtonDown(this, x, y);
                message.Result = 0;
                return;
            }
            break;
        case WM_LBUTTONUP:
            if (OnLButtonUp) {
                OnLButtonUp(this, x, y);
                message.Result = 0;
                return;
            }
            break;
        default:
            break;
    }
    TPanel::WndProc(message);
}
