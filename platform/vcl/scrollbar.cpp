// TScrollBar.
#include "vcl/scrollbar.h"

#include <algorithm>

#include "win32/wingdi.h"

// Runs a self-painted scroll bar: mouse, timer and key messages arrive in Dispatch and lead to
// Scroll, which tells OnScroll first and then calls SetPosition. pressed_ holds the part hit from
// button down to button up, dragging_ marks a thumb drag, and pressedOver_ says whether the
// pointer is still on a held arrow or page area. Hit tests, ThumbRect and painting share Look()
// and BarRect(), so what is drawn and what is clicked agree.
TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
    width_ = 121;
    height_ = 17;
    tabStop_ = true;
}

void TScrollBar::SetParams(int position, int min, int max) {
    if (max < min) max = min;
    // The last page ends at max: 0 to 100 with a page of 10 stops at 91. A page of 0 or 1 lets the
    // position reach max, and one larger than the range pins it at min.
    int last = std::max(min, max - std::max(pageSize_ - 1, 0));
    position = std::clamp(position, min, last);
    bool changed = position != position_;
    position_ = position;
    min_ = min;
    max_ = max;
    Invalidate();
    // Called last, when the fields already hold the new values, so a handler reads a consistent
    // state.
    if (changed && OnChange) OnChange(this);
}

void TScrollBar::SetPageSize(int v) {
    pageSize_ = std::max(v, 0);
    // A larger page lowers the highest position, so the current one has to be limited again.
    SetParams(position_, min_, max_);
}

void TScrollBar::SetKind(TScrollBarKind k) {
    if (kind_ == k) return;
    kind_ = k;
    // Swapping width and height turns the bar about its top-left corner: 121 by 17 becomes 17 by
    // 121.
    SetBounds(left_, top_, height_, width_);
    Invalidate();
}

VxScrollBarLook TScrollBar::Look() const {
    VxScrollBarLook look{min_, max_, pageSize_, position_, !enabled_, kScrollNone};
    // During a drag the thumb is shown where the pointer took it, even if a handler has set
    // another position.
    if (dragging_) look.pos = trackPos_;
    // The thumb has no pressed look, and an arrow or page area has one only while the pointer is
    // on it.
    if (pressed_ != kScrollNone && pressed_ != kScrollThumb && pressedOver_) look.pressed = pressed_;
    return look;
}

RECT TScrollBar::BarRect() const {
    return RECT{0, 0, width_, height_};
}

TRect TScrollBar::ThumbRect() const {
    int first, last;
    VxScrollBarThumb(BarRect(), kind_ == sbVertical, Look(), first, last);
    // first and last run along the bar, so they are x values here and y values for a vertical bar.
    if (kind_ == sbHorizontal) return TRect(first, 0, last, height_);
    return TRect(0, first, width_, last);
}

void TScrollBar::Scroll(TScrollCode code, int pos) {
    // Runs before the move, so position_ still holds the old value, and pos is the request before
    // any limit: a line up from 0 with SmallChange 1 passes -1.
    if (OnScroll) OnScroll(this, code, pos);
    SetPosition(pos);
}

// One step of the part held down, when the pointer is still over it.
void TScrollBar::StepPressed() {
    // Timer ticks carry no mouse point, so the cursor is asked for its place now.
    POINT p;
    GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    // Tested again on each step because the parts move: once paging has brought the thumb under
    // the pointer, the hit no longer matches and the steps stop.
    pressedOver_ = VxScrollBarHit(BarRect(), kind_ == sbVertical, Look(), p) == pressed_;
    if (!pressedOver_) return;
    switch (pressed_) {
        case kScrollLineUp:
            Scroll(scLineUp, position_ - SmallChange);
            break;
        case kScrollLineDown:
            Scroll(scLineDown, position_ + SmallChange);
            break;
        case kScrollPageUp:
            Scroll(scPageUp, position_ - LargeChange);
            break;
        case kScrollPageDown:
            Scroll(scPageDown, position_ + LargeChange);
            break;
        default:
            break;
    }
}

void TScrollBar::Dispatch(TMessage& message) {
    constexpr UINT_PTR kRepeatTimer = 1;
    switch (message.Msg) {
        case WM_ERASEBKGND:
            // Reports the background as erased, so it is not cleared before each paint, which
            // would flicker.
            message.Result = 1;
            return;
        case WM_LBUTTONDOWN:
        // The second of two quick presses arrives as a double click and has to count as a press
        // too.
        case WM_LBUTTONDBLCLK: {
            if (CanFocus()) SetFocus();
            POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
            VxScrollBarLook look = Look();
            pressed_ = enabled_ ? VxScrollBarHit(BarRect(), kind_ == sbVertical, look, p) : kScrollNone;
            if (pressed_ == kScrollThumb) {
                dragging_ = true;
                trackPos_ = position_;
                TRect thumb = ThumbRect();
                // How far into the thumb it was grabbed, taken off again on each move so that the
                // thumb does not jump. A press at 45 on a thumb starting at 40 keeps 5.
                dragOffset_ = kind_ == sbHorizontal ? p.x - thumb.left : p.y - thumb.top;
                // Capture keeps the moves and the release coming here after the pointer leaves the
                // bar.
                SetCapture(handle_);
            } else if (pressed_ != kScrollNone) {
                // Held arrows and page areas repeat: a pause, then steady steps.
                SetCapture(handle_);
                // The first step is taken at once, and it also sets pressedOver_ for the repaint
                // below.
                StepPressed();
                repeating_ = false;
                // 400 ms until the first repeat; the WM_TIMER case then sets the same timer again
                // at 50 ms.
                SetTimer(handle_, kRepeatTimer, 400, nullptr);
            }
            Invalidate();
            TWinControl::Dispatch(message);
            return;
        }
        case WM_TIMER:
            if (message.WParam == kRepeatTimer) {
                if (pressed_ == kScrollNone || pressed_ == kScrollThumb) {
                    // A tick can still be queued when the button is let go; it moves nothing.
                    KillTimer(handle_, kRepeatTimer);
                } else {
                    if (!repeating_) {
                        repeating_ = true;
                        SetTimer(handle_, kRepeatTimer, 50, nullptr);
                    }
                    StepPressed();
                    Invalidate();
                }
                return;
            }
            break;
        case WM_MOUSEMOVE:
            if (dragging_) {
                int v = kind_ == sbHorizontal ? GET_X_LPARAM(message.LParam) : GET_Y_LPARAM(message.LParam);
                VxScrollBarLook look{min_, max_, pageSize_, position_, false, kScrollNone};
                int pos = VxScrollBarPosAt(BarRect(), kind_ == sbVertical, look, v - dragOffset_);
                // Several pixels may map to one position, so OnScroll hears only of real changes.
                if (pos != trackPos_) {
                    trackPos_ = pos;
                    Scroll(scTrack, pos);
                }
            } else if (pressed_ != kScrollNone) {
                POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
                bool over = VxScrollBarHit(BarRect(), kind_ == sbVertical, Look(), p) == pressed_;
                if (over != pressedOver_) {
                    // Sliding off a held part only lifts its pressed look. The timer keeps
                    // running, and the steps go on when the pointer comes back.
                    pressedOver_ = over;
                    Invalidate();
                }
            }
            TWinControl::Dispatch(message);
            return;
        case WM_LBUTTONUP: {
            bool held = pressed_ != kScrollNone;
            KillTimer(handle_, kRepeatTimer);
            if (held) ReleaseCapture();
            if (dragging_) {
                // Cleared before Scroll, so that Look() goes back to position_.
                dragging_ = false;
                Scroll(scPosition, trackPos_);
            }
            pressed_ = kScrollNone;
            // Closes each press that hit a part; after a drag it follows scPosition.
            if (held) Scroll(scEndScroll, position_);
            Invalidate();
            TWinControl::Dispatch(message);
            return;
        }
        case WM_KEYDOWN:
            switch (message.WParam) {
                // Both arrow pairs work whichever way the bar lies.
                case VK_LEFT:
                case VK_UP:
                    Scroll(scLineUp, position_ - SmallChange);
                    return;
                case VK_RIGHT:
                case VK_DOWN:
                    Scroll(scLineDown, position_ + SmallChange);
                    return;
                case VK_PRIOR:
                    Scroll(scPageUp, position_ - LargeChange);
                    return;
                case VK_NEXT:
                    Scroll(scPageDown, position_ + LargeChange);
                    return;
                case VK_HOME:
                    Scroll(scTop, min_);
                    return;
                case VK_END:
                    // OnScroll is given max_ itself, not the lower last position that a page size
                    // leaves.
                    Scroll(scBottom, max_);
                    return;
                default:
                    break;
            }
            break;
        case WM_GETDLGCODE:
            // Without this a dialog would take the arrow keys to move the focus.
            message.Result = DLGC_WANTARROWS;
            return;
        default:
            break;
    }
    TWinControl::Dispatch(message);
}

void TScrollBar::PaintWindow(HDC dc) {
    VxPaintScrollBar(dc, BarRect(), kind_ == sbVertical, Look());
}
