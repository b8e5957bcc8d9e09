// TXPUpDown: the drawn spin buttons.
#include "controls/xp_up_down.h"

#include "controls/scoped_gdi.h"
#include "controls/self_paint.h"
#include "controls/control_pack.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Draws a pair of spin buttons and keeps the state that picks their look. Mouse messages turn a
// position into a half through HalfAt and store 0 to 4 in state_, which OnPaint hands to
// DrawXPUpDown. Apart from painting handled here and WM_MOUSELEAVE, messages go on to the base
// after the state is set, so the base still does the counting.
constexpr COLORREF kFace = 0xFBCFB7;
constexpr COLORREF kPressedBrush = 0xF4A58A, kPressedPen = 0xD99285;
constexpr COLORREF kHotBrush = 0xFDEFDD, kHotPen = 0xE4B198;
constexpr COLORREF kArrow = 0x85614D;

void Run(HDC dc, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) SetPixelV(dc, x, y, kArrow);
}

}  // namespace

// For c = 21, positions below 10 give 1, 11 and up give 2, and 10 gives 0; an even extent has no
// middle. Positions outside the extent still give 1 or 2.
int XPUpDownHalf(int v, int c) {
    if (v < (c >> 1)) return 1;
    if (v >= c - (c >> 1)) return 2;
    return 0;
}

void DrawXPUpDown(HDC dc, int w, int h, int state) {
    RECT all{0, 0, w, h};
    FillSolid(dc, all, kFace);

    // Top, right and bottom: the left side lies against the edit.
    HPEN frame = CreatePen(PS_SOLID, 1, controlpack::kFlatFrameColour);
    HGDIOBJ oldPen = SelectObject(dc, frame);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, w - 1, 0);
    LineTo(dc, w - 1, h - 1);
    // The end pixel is left out, so -1 is needed to paint column 0.
    LineTo(dc, -1, h - 1);
    SelectObject(dc, oldPen);
    DeleteObject(frame);

    if (state >= 1 && state <= 4) {
        // Rounded up, so in an odd height both halves take in the middle row: with h = 21 the
        // first covers rows 1 to 10 and the second 10 to 19.
        int half = (h + 1) >> 1;
        bool first = state == 1 || state == 3;
        bool pressed = state <= 2;
        HBRUSH brush = CreateSolidBrush(pressed ? kPressedBrush : kHotBrush);
        HPEN pen = CreatePen(PS_SOLID, 1, pressed ? kPressedPen : kHotPen);
        HGDIOBJ ob = SelectObject(dc, brush);
        HGDIOBJ op = SelectObject(dc, pen);
        if (first)
            Rectangle(dc, 0, 1, w - 1, half);
        else
            Rectangle(dc, 0, h - half, w - 1, h - 1);
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
        DeleteObject(brush);
    }

    // With w = 17 and h = 20 this gives cx 8, ya 5 and yb 14: the upper arrow runs from its tip in
    // row 4 down to row 7, and the lower mirrors it from row 15 up to 12.
    int cx = (w - 1) >> 1, ya = h >> 2, yb = h - ya - 1;
    SetPixelV(dc, cx, ya - 1, kArrow);
    Run(dc, cx - 1, cx + 1, ya);
    Run(dc, cx - 2, cx + 2, ya + 1);
    Run(dc, cx - 3, cx - 1, ya + 2);
    Run(dc, cx + 1, cx + 3, ya + 2);
    SetPixelV(dc, cx, yb + 1, kArrow);
    Run(dc, cx - 1, cx + 1, yb);
    Run(dc, cx - 2, cx + 2, yb - 1);
    Run(dc, cx - 3, cx - 1, yb - 2);
    Run(dc, cx + 1, cx + 3, yb - 2);
}

int TXPUpDown::HalfAt(int x, int y) const {
    return GetOrientation() == udVertical ? XPUpDownHalf(y, height_) : XPUpDownHalf(x, width_);
}

void TXPUpDown::SetState(int state) {
    if (state == state_) return;
    state_ = state;
    controlpack::Repaint(handle_);
}

// TME_LEAVE reports one leave and then ends, so tracking_ lets each visit of the pointer ask for
// it once.
void TXPUpDown::OnMouseMove(WPARAM keys, int x, int y) {
    if (!tracking_) {
        tracking_ = 1;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, HOVER_DEFAULT};
        _TrackMouseEvent(&track);
    }
    bool held = (keys & MK_LBUTTON) != 0;
    int half = HalfAt(x, y);
    SetState(half == 1 ? (held ? 1 : 3) : half == 2 ? (held ? 2 : 4) : 0);
}

void TXPUpDown::OnMouseLeave() {
    if (!tracking_) return;
    tracking_ = 0;
    state_ = 0;
    controlpack::Repaint(handle_);
}

void TXPUpDown::WndProc(TMessage& message) {
    // A quick second click is a second press, for the drawn face and for the counting alike.
    if (message.Msg == WM_LBUTTONDBLCLK) message.Msg = WM_LBUTTONDOWN;
    switch (message.Msg) {
        // A new window has no leave request yet, so the flag must be clear for the next move to
        // make one.
        case WM_CREATE:
            tracking_ = 0;
            state_ = 0;
            break;
        case WM_PAINT:
        case WM_ERASEBKGND:
            if (HandleSelfPaint(handle_, message, true, [this](HDC dc) { OnPaint(dc); })) return;
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(message.WParam, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
            break;
        case WM_LBUTTONDOWN: {
            // No repaint of our own: the native press that follows repaints.
            int half = HalfAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
            state_ = half;
            break;
        }
        case WM_LBUTTONUP: {
            int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
            // A release can arrive from outside while the mouse is captured, and HalfAt would
            // still name a half there.
            if (x < 0 || x >= width_ || y < 0 || y >= height_) {
                state_ = 0;
            } else {
                int half = HalfAt(x, y);
                state_ = half == 1 ? 3 : half == 2 ? 4 : 0;
            }
            break;
        }
        case WM_MOUSELEAVE:
            OnMouseLeave();
            message.Result = 0;
            return;
        default:
            break;
    }
    TUpDown::WndProc(message);
}

void TXPUpDown::OnPaint(HDC dc) {
    // A horizontal control is left unpainted.
    if (GetOrientation() != udVertical) return;
    DrawXPUpDown(dc, width_, height_, state_);
}
