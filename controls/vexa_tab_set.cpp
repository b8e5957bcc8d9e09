// TVexaTabSet: the tab set painted by its form.
#include "controls/vexa_tab_set.h"

#include "controls/self_paint.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Lays out, hit-tests and paints a row of tabs by one rule: start at StartMargin, walk on from
// firstItem_ and stop at the first tab whose right edge passes the usable width. OnPaint decides
// arrows_ and may lower firstItem_, and the mouse code reads both as the last paint or scroll left
// them. WndProc turns mouse messages into hot-item changes, arrow scrolling or the OnLButtonDown
// event.
int TVexaTabSet::ItemWidth(int index) const {
    return 6 * GetTabs()->Get(index).Length() + 24;
}

int TVexaTabSet::UsableWidth() const {
    return arrows_ ? Width - 28 : static_cast<int>(Width);
}

bool TVexaTabSet::GetItemRect(int index, RECT* rect) const {
    if (index < firstItem_ || index >= GetTabs()->GetCount()) return false;
    const int usable = UsableWidth();
    int x = StartMargin;
    // Widths differ from tab to tab, so an edge is known only by adding up those before it. With a
    // start margin of 5 and texts of 4 and 6 bytes, the tabs cover 5 to 53 and 53 to 113.
    for (int j = firstItem_; j <= index; ++j) {
        int right = x + ItemWidth(j);
        if (right > usable) return false;
        if (j == index) {
            if (rect) *rect = RECT{x, 0, right, Height};
            return true;
        }
        x = right;
    }
    return false;
}

int TVexaTabSet::ItemAtPosI(int x, int y, int* offset) const {
    if (x < StartMargin || y < 0 || y >= Height) return -1;
    const int usable = UsableWidth(), count = GetTabs()->GetCount();
    int left = StartMargin;
    for (int j = firstItem_; j < count; ++j) {
        int right = left + ItemWidth(j);
        // Leaves the loop instead of returning, because a point beyond the last whole tab may
        // still lie in an arrow cell.
        if (right > usable) break;
        if (right > x) {
            if (offset) *offset = right - x;
            return j;
        }
        left = right;
    }
    if (!arrows_) return -1;
    const int w = Width;
    if (x >= w - 14) return kRightArrow;
    if (x >= w - 28) return kLeftArrow;
    return -1;
}

bool TVexaTabSet::HotRect(int item, RECT* rect) const {
    const int w = Width, h = Height;
    if (item == kLeftArrow) {
        *rect = RECT{w - 28, 0, w - 14, h};
        return true;
    }
    if (item == kRightArrow) {
        *rect = RECT{w - 14, 0, w, h};
        return true;
    }
    // No item (-1) and tabs that are not shown have no rectangle, so the caller invalidates
    // nothing for them.
    if (item < 0 || !GetItemRect(item, rect)) return false;
    rect->left -= 1;
    return true;
}

void TVexaTabSet::ScrollByArrow(int x, int y) {
    int r = ItemAtPosI(x, y);
    bool changed = false;
    if (r == kLeftArrow && firstItem_ > 0) {
        --firstItem_;
        changed = true;
    } else if (r == kRightArrow) {
        const int usable = UsableWidth(), count = GetTabs()->GetCount();
        int right = StartMargin, j = firstItem_;
        while (j < count && right + ItemWidth(j) <= usable) right += ItemWidth(j++);
        // j reaches count when every tab from firstItem_ on fits; scrolling right stops there,
        // with the last tab fully shown.
        if (j < count) {
            ++firstItem_;
            changed = true;
        }
    }
    if (changed && handle_) {
        InvalidateRect(handle_, nullptr, FALSE);
        UpdateWindow(handle_);
    }
}

void TVexaTabSet::OnLButtonDownI(int x, int y) {
    int offset = 0;
    int r = ItemAtPosI(x, y, &offset);
    // Arrow cells and empty space are negative, so they fall through to ScrollByArrow, which
    // ignores -1.
    if (r >= 0) {
        if (OnLButtonDown) OnLButtonDown(this, r, offset);
        return;
    }
    ScrollByArrow(x, y);
}

void TVexaTabSet::OnLButtonDblClk(int x, int y) {
    // The second of two quick presses arrives as a double-click; without this an arrow would miss
    // it.
    if (ItemAtPosI(x, y) < 0) ScrollByArrow(x, y);
}

void TVexaTabSet::OnMouseMove(WPARAM, int x, int y) {
    if (!tracking_ && handle_) {
        // A tracking request ends with the one WM_MOUSELEAVE it delivers. The flag avoids asking
        // again on each move, and OnMouseLeave clears it so that the next entry asks anew.
        tracking_ = 1;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, HOVER_DEFAULT};
        _TrackMouseEvent(&track);
    }
    int h = ItemAtPosI(x, y);
    if (h == hotItem_) return;
    RECT r{};
    // Both the old and the new hot item need repainting. hotItem_ has to change before
    // UpdateWindow, since that paints at once and OnPaint reads it.
    if (handle_ && HotRect(hotItem_, &r)) InvalidateRect(handle_, &r, FALSE);
    if (handle_ && HotRect(h, &r)) InvalidateRect(handle_, &r, FALSE);
    hotItem_ = h;
    if (handle_) UpdateWindow(handle_);
}

void TVexaTabSet::OnMouseLeave() {
    tracking_ = 0;
    if (hotItem_ == -1) return;
    hotItem_ = -1;
    if (handle_) {
        InvalidateRect(handle_, nullptr, FALSE);
        UpdateWindow(handle_);
    }
}

void TVexaTabSet::OnPaint(HDC dc) {
    const int w = Width, h = Height, count = GetTabs()->GetCount();
    // The overflow test takes the full width, while the tabs shown with arrows have Width - 28.
    arrows_ = 0;
    int sum = StartMargin;
    for (int j = 0; j < count; ++j) sum += ItemWidth(j);
    if (sum > w) arrows_ = 1;
    if (!arrows_) {
        firstItem_ = 0;
    } else if (firstItem_ > 0) {
        // With 172 usable, 100 used and hidden tabs of 48 each, one tab comes back (148) and the
        // next stays hidden, as it would reach 196.
        const int usable = w - 28;
        int used = StartMargin;
        for (int j = firstItem_; j < count; ++j) used += ItemWidth(j);
        // Everything from the first item fits: bring earlier tabs back into the free space at the end.
        if (used <= usable)
            while (firstItem_ > 0 && used + ItemWidth(firstItem_ - 1) <= usable) used += ItemWidth(--firstItem_);
    }
    RECT all{0, 0, w, h};
    if (OnDrawBackGround) OnDrawBackGround(this, dc, &all);
    if (!OnDrawItem) return;
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_SWISS, "宋体");
    HGDIOBJ oldFont = SelectObject(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    const int usable = UsableWidth();
    int left = StartMargin;
    for (int j = firstItem_; j < count; ++j) {
        int right = left + ItemWidth(j);
        if (right > usable) break;
        RECT r{left, 0, right, h};
        OnDrawItem(this, dc, r, GetTabs()->Get(j), TabIndex == j, hotItem_ == j);
        left = right;
    }
    if (arrows_) {
        RECT l{w - 28, 0, w - 14, h}, r{w - 14, 0, w, h};
        OnDrawItem(this, dc, l, "<", false, hotItem_ == kLeftArrow);
        OnDrawItem(this, dc, r, ">", false, hotItem_ == kRightArrow);
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void TVexaTabSet::WndProc(TMessage& message) {
    const int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
    // OnDrawBackGround alone decides who paints: with only OnDrawItem set, WM_PAINT goes to the
    // base class.
    if (HandleSelfPaint(handle_, message, OnDrawBackGround != nullptr, [this](HDC dc) { OnPaint(dc); })) return;
    switch (message.Msg) {
        case WM_MOUSEMOVE:
            OnMouseMove(message.WParam, x, y);
            break;
        case WM_LBUTTONDOWN:
            if (OnLButtonDown) {
                // With a handler set the press stops here and does not reach TTabSet, so acting on
                // the tab is left to the handler.
                OnLButtonDownI(x, y);
                message.Result = 0;
                return;
            }
            break;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(x, y);
            break;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            message.Result = 0;
            return;
        default:
            break;
    }
    TTabSet::WndProc(message);
}
