// TScrollBar.
#include "vcl/scrollbar.h"

#include <algorithm>

#include "win32/wingdi.h"

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
    width_ = 121;
    height_ = 17;
    tabStop_ = true;
}

int TScrollBar::Length() const {
    return kind_ == sbHorizontal ? width_ : height_;
}
int TScrollBar::ArrowSize() const {
    return std::min(kind_ == sbHorizontal ? height_ : width_, Length() / 2);
}

void TScrollBar::SetParams(int position, int min, int max) {
    if (max < min) max = min;
    int last = std::max(min, max - std::max(pageSize_ - 1, 0));
    position = std::clamp(position, min, last);
    bool changed = position != position_;
    position_ = position;
    min_ = min;
    max_ = max;
    Invalidate();
    if (changed && OnChange) OnChange(this);
}

void TScrollBar::SetPageSize(int v) {
    pageSize_ = std::max(v, 0);
    SetParams(position_, min_, max_);
}

void TScrollBar::SetKind(TScrollBarKind k) {
    if (kind_ == k) return;
    kind_ = k;
    SetBounds(left_, top_, height_, width_);
    Invalidate();
}

TRect TScrollBar::ThumbRect() const {
    int arrow = ArrowSize();
    int track = Length() - 2 * arrow;
    int range = std::max(max_ - min_ + 1, 1);
    int thumb = pageSize_ > 0 ? std::max(track * pageSize_ / range, 8) : std::max(arrow, 8);
    thumb = std::min(thumb, track);
    int span = std::max(range - std::max(pageSize_, 1), 1);
    int offset = arrow + (track - thumb) * (position_ - min_) / span;
    if (kind_ == sbHorizontal) return TRect(offset, 0, offset + thumb, height_);
    return TRect(0, offset, width_, offset + thumb);
}

void TScrollBar::Scroll(TScrollCode code, int pos) {
    if (OnScroll) OnScroll(this, code, pos);
    SetPosition(pos);
}

void TScrollBar::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_ERASEBKGND:
            message.Result = 1;
            return;
        case WM_LBUTTONDOWN: {
            if (CanFocus()) SetFocus();
            int v = kind_ == sbHorizontal ? GET_X_LPARAM(message.LParam) : GET_Y_LPARAM(message.LParam);
            TRect thumb = ThumbRect();
            int t0 = kind_ == sbHorizontal ? thumb.left : thumb.top;
            int t1 = kind_ == sbHorizontal ? thumb.right : thumb.bottom;
            if (v < ArrowSize())
                Scroll(scLineUp, position_ - SmallChange);
            else if (v >= Length() - ArrowSize())
                Scroll(scLineDown, position_ + SmallChange);
            else if (v < t0)
                Scroll(scPageUp, position_ - LargeChange);
            else if (v >= t1)
                Scroll(scPageDown, position_ + LargeChange);
            else {
                dragging_ = true;
                dragOffset_ = v - t0;
                SetCapture(handle_);
            }
            TWinControl::Dispatch(message);
            return;
        }
        case WM_MOUSEMOVE:
            if (dragging_) {
                int v = kind_ == sbHorizontal ? GET_X_LPARAM(message.LParam) : GET_Y_LPARAM(message.LParam);
                TRect thumb = ThumbRect();
                int size = kind_ == sbHorizontal ? thumb.Width() : thumb.Height();
                int track = std::max(Length() - 2 * ArrowSize() - size, 1);
                int range = std::max(max_ - min_ + 1 - std::max(pageSize_, 1), 0);
                int pos = min_ + (v - dragOffset_ - ArrowSize()) * range / track;
                Scroll(scTrack, pos);
            }
            TWinControl::Dispatch(message);
            return;
        case WM_LBUTTONUP:
            if (dragging_) {
                dragging_ = false;
                ReleaseCapture();
                Scroll(scPosition, position_);
            }
            Scroll(scEndScroll, position_);
            TWinControl::Dispatch(message);
            return;
        case WM_KEYDOWN:
            switch (message.WParam) {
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
                    Scroll(scBottom, max_);
                    return;
                default:
                    break;
            }
            break;
        case WM_GETDLGCODE:
            message.Result = DLGC_WANTARROWS;
            return;
        default:
            break;
    }
    TWinControl::Dispatch(message);
}

void TScrollBar::PaintWindow(HDC dc) {
    RECT all{0, 0, width_, height_};
    FillRect(dc, &all, GetSysColorBrush(COLOR_SCROLLBAR));
    int a = ArrowSize();
    RECT first = kind_ == sbHorizontal ? RECT{0, 0, a, height_} : RECT{0, 0, width_, a};
    RECT last = kind_ == sbHorizontal ? RECT{width_ - a, 0, width_, height_} : RECT{0, height_ - a, width_, height_};
    for (RECT* r : {&first, &last}) {
        FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
    }
    RECT thumb = ThumbRect();
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}
