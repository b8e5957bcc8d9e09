// TTrackBar.
#include "vcl/trackbar.h"

#include <algorithm>

#include "win32/commctrl.h"
#include "win32/wingdi.h"

namespace {

// Draws a slider and turns mouse and key input into positions. Dispatch works out a target and a
// scroll code and hands them to UserMove, which stores the value through SetPosition and then
// tells the parent window. ValueToPixel and PositionAt convert in opposite directions over the
// same span of pixels, so they must be changed together. Painting and hit testing share ThumbRect,
// which keeps the visible thumb and the one that can be grabbed the same.
constexpr int kThumbLength = 11;  // along the channel
constexpr int kThumbDepth = 20;   // across it
constexpr int kMargin = 8;        // channel inset from the ends

}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TCustomControl(owner) {
    width_ = 150;
    height_ = 45;
    tabStop_ = true;
    controlStyle_ &= ~csAcceptsControls;
}

void TTrackBar::SetMin(int v) {
    min_ = v;
    // The limits must be in order before SetPosition, as std::clamp needs min <= max. With a range
    // of 0 to 10, SetMin(20) makes both limits 20 and moves the position to 20, which also fires
    // OnChange.
    if (max_ < min_) max_ = min_;
    SetPosition(position_);
    Invalidate();
}

void TTrackBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetPosition(position_);
    Invalidate();
}

void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, min_, max_);
    // An unchanged value ends here, so OnChange reports real changes only, whether they come from
    // code or from the user.
    if (v == position_) return;
    position_ = v;
    Invalidate();
    if (OnChange) OnChange(this);
}

void TTrackBar::SetFrequency(int v) {
    // Paint steps its tick loop by this value; with zero the loop would never reach the maximum.
    frequency_ = std::max(v, 1);
    Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    // Swaps width and height, so a 150 by 45 bar becomes 45 by 150.
    SetBounds(left_, top_, height_, width_);
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle s) {
    tickStyle_ = s;
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark m) {
    tickMarks_ = m;
    Invalidate();
}

TRect TTrackBar::ChannelRect() const {
    TRect c = GetClientRect();
    bool h = orientation_ == trHorizontal;
    // Half the thumb's depth plus a border: 14 normally, 18 when ticks need room above or to the
    // left of the thumb.
    int across = kThumbDepth / 2 + (tickMarks_ == tmTopLeft || tickMarks_ == tmBoth ? 8 : 4);
    if (h) return TRect(kMargin, across - 2, c.right - kMargin, across + 2);
    return TRect(across - 2, kMargin, across + 2, c.bottom - kMargin);
}

int TTrackBar::ValueToPixel(int v) const {
    TRect ch = ChannelRect();
    bool h = orientation_ == trHorizontal;
    // These are thumb centres, held half a thumb inside the channel so that it never sticks out.
    // In a client area 150 wide the channel runs from 8 to 142, so first is 13 and last is 136.
    int first = (h ? ch.left : ch.top) + kThumbLength / 2, last = (h ? ch.right : ch.bottom) - kThumbLength / 2 - 1;
    if (max_ == min_) return first;
    // The product is taken in 64 bits because a large range could overflow an int. With 0 to 10
    // over pixels 13 to 136, value 5 gives 13 + 123 * 5 / 10 = 74.
    return first + static_cast<int>(static_cast<int64_t>(last - first) * (v - min_) / (max_ - min_));
}

int TTrackBar::PositionAt(int along) const {
    TRect ch = ChannelRect();
    bool h = orientation_ == trHorizontal;
    int first = (h ? ch.left : ch.top) + kThumbLength / 2, last = (h ? ch.right : ch.bottom) - kThumbLength / 2 - 1;
    // A control too short for the thumb to travel has no usable span, and the division below could
    // be by zero.
    if (last <= first) return min_;
    int64_t v = static_cast<int64_t>(along - first) * (max_ - min_);
    int range = last - first;
    // Rounds to the nearest position; the half is added with the sign of v because integer
    // division truncates toward zero. For pixel 74 in the same span, (610 + 61) / 123 gives 5.
    // Pixels beyond the ends are clamped.
    int pos = min_ + static_cast<int>((v + (v >= 0 ? range / 2 : -range / 2)) / range);
    return std::clamp(pos, min_, max_);
}

TRect TTrackBar::ThumbRect() const {
    TRect ch = ChannelRect();
    int p = ValueToPixel(position_);
    if (orientation_ == trHorizontal) {
        int cy = (ch.top + ch.bottom) / 2;
        // The odd length puts p in the exact middle: the thumb covers p - 5 up to, but not
        // including, p + 6.
        return TRect(p - kThumbLength / 2, cy - kThumbDepth / 2, p - kThumbLength / 2 + kThumbLength,
                     cy + kThumbDepth / 2);
    }
    int cx = (ch.left + ch.right) / 2;
    return TRect(cx - kThumbDepth / 2, p - kThumbLength / 2, cx + kThumbDepth / 2, p - kThumbLength / 2 + kThumbLength);
}

void TTrackBar::UserMove(int position, int code) {
    position = std::clamp(position, min_, max_);
    bool moved = position != position_;
    SetPosition(position);
    // A key or drag that changes nothing, such as an arrow key at the limit, sends the parent no
    // message. The two codes that end an action go out regardless.
    if (!moved && code != TB_THUMBPOSITION && code != TB_ENDTRACK) return;
    // Sent after SetPosition, so OnChange has run and position_ is current when the parent hears
    // of it. The message carries only the low 16 bits of the position.
    if (HWND parent = GetParent() ? GetParent()->GetHandle() : nullptr)
        SendMessageA(parent, orientation_ == trHorizontal ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(position_)), reinterpret_cast<LPARAM>(GetHandle()));
}

void TTrackBar::Dispatch(TMessage& message) {
    bool h = orientation_ == trHorizontal;
    switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (CanFocus() && !Focused()) SetFocus();
            int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
            TRect thumb = ThumbRect();
            int along = h ? x : y;
            if (thumb.Contains(x, y)) {
                dragging_ = true;
                // Remembers where on the thumb it was grabbed, so it does not jump to the pointer.
                // Grabbed at 77 with its centre at 74, grab_ is 3, and moving to 90 looks up pixel
                // 87.
                grab_ = along - ValueToPixel(position_);
                // Capture keeps moves and the release coming here when the pointer leaves the
                // control.
                SetCapture(GetHandle());
            } else {
                // A click beside the thumb pages toward the pointer.
                bool before = along < ValueToPixel(position_);
                UserMove(position_ + (before ? -pageSize_ : pageSize_), before ? TB_PAGEUP : TB_PAGEDOWN);
            }
            message.Result = 0;
            return;
        }
        case WM_MOUSEMOVE:
            if (dragging_) {
                int along = h ? GET_X_LPARAM(message.LParam) : GET_Y_LPARAM(message.LParam);
                UserMove(PositionAt(along - grab_), TB_THUMBTRACK);
            }
            break;
        case WM_LBUTTONUP:
            if (dragging_) {
                dragging_ = false;
                ReleaseCapture();
                // The position is already set by the last move. A drag ends with TB_THUMBPOSITION
                // and then TB_ENDTRACK, a click beside the thumb with TB_ENDTRACK alone.
                UserMove(position_, TB_THUMBPOSITION);
            }
            UserMove(position_, TB_ENDTRACK);
            break;
        case WM_GETDLGCODE:
            // Asks a dialog to leave the arrow keys to this control instead of using them to move
            // the focus.
            message.Result = DLGC_WANTARROWS;
            return;
        case WM_KEYDOWN:
            switch (message.WParam) {
                case VK_LEFT:
                case VK_UP:
                    UserMove(position_ - lineSize_, TB_LINEUP);
                    // Handled keys return without reaching the base class; all others fall through
                    // to it. UserMove clamps, so the step may overshoot the range.
                    return;
                case VK_RIGHT:
                case VK_DOWN:
                    UserMove(position_ + lineSize_, TB_LINEDOWN);
                    return;
                case VK_PRIOR:
                    UserMove(position_ - pageSize_, TB_PAGEUP);
                    return;
                case VK_NEXT:
                    UserMove(position_ + pageSize_, TB_PAGEDOWN);
                    return;
                case VK_HOME:
                    UserMove(min_, TB_TOP);
                    return;
                case VK_END:
                    UserMove(max_, TB_BOTTOM);
                    return;
                default:
                    break;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(message);
            Invalidate();
            return;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so a separate erase would only add flicker.
            message.Result = 1;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(message);
}

void TTrackBar::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    TRect client = GetClientRect();
    HBRUSH face = CreateSolidBrush(ColorToRGB(color_));
    FillRect(dc, &client, face);
    DeleteObject(face);
    bool h = orientation_ == trHorizontal;
    RECT channel = ChannelRect();
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    if (tickStyle_ == tsAuto && max_ > min_) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        TRect thumb = ThumbRect();
        for (int v = min_;; v += frequency_) {
            // The last step is cut back to the maximum, so that end gets a tick even when the
            // frequency does not divide the range: 0 to 10 by 4 draws 0, 4, 8 and 10.
            v = std::min(v, max_);
            int p = ValueToPixel(v);
            int len = (v == min_ || v == max_) ? 4 : 3;
            // Each side is ruled out by the opposite setting, so tmBoth passes both tests.
            if (tickMarks_ != tmTopLeft) {
                // Uses only the thumb's edge across the channel, which stays put as the thumb
                // slides, so the ticks do not move with it.
                int from = (h ? thumb.bottom : thumb.right) + 2;
                MoveToEx(dc, h ? p : from, h ? from : p, nullptr);
                LineTo(dc, h ? p : from + len, h ? from + len : p);
            }
            if (tickMarks_ != tmBottomRight) {
                int from = (h ? thumb.top : thumb.left) - 3;
                MoveToEx(dc, h ? p : from, h ? from : p, nullptr);
                LineTo(dc, h ? p : from - len, h ? from - len : p);
            }
            if (v == max_) break;
        }
        // The old pen goes back first, since a pen must not be deleted while selected into a DC.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    RECT thumb = ThumbRect();
    // Drawn after the channel so that the thumb covers it. The system owns this brush, so it is
    // not deleted like the one above.
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    if (Focused()) DrawFocusRect(dc, &client);
}
