// Window scroll bars as state (range, page, position) and scrolling a window's contents by repainting them.
#include <algorithm>

#include "win32/window_internal.h"

namespace {

WindowData::ScrollBarState* Bar(HWND hwnd, int bar) {
    auto w = VxFindWindowData(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &w->scroll[bar];
}

// The position stays within what the page leaves of the range, as Win32 keeps it.
void Clamp(WindowData::ScrollBarState& s) {
    s.page = std::clamp(s.page, 0, std::max(0, s.max - s.min + 1));
    int top = s.max - std::max(s.page - 1, 0);
    s.pos = std::clamp(s.pos, s.min, std::max(s.min, top));
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
    auto* s = Bar(hwnd, bar);
    if (!s || !info) return 0;
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->page = static_cast<int>(info->nPage);
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    Clamp(*s);
    s->shown = s->max > s->min || (info->fMask & SIF_DISABLENOSCROLL);
    return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    auto* s = Bar(hwnd, bar);
    if (!s || !info) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(s->page);
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->track;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    auto* s = Bar(hwnd, bar);
    if (!s) return 0;
    int old = s->pos;
    s->pos = pos;
    Clamp(*s);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    auto* s = Bar(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL) {
    auto* s = Bar(hwnd, bar);
    if (!s) return FALSE;
    s->min = minPos;
    s->max = maxPos;
    Clamp(*s);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    auto* s = Bar(hwnd, bar);
    if (!s || !minPos || !maxPos) return FALSE;
    *minPos = s->min;
    *maxPos = s->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == b || bar == SB_BOTH)
            if (auto* s = Bar(hwnd, b)) s->shown = show;
    return IsWindow(hwnd);
}

BOOL EnableScrollBar(HWND hwnd, UINT bars, UINT arrows) {
    for (int b : {SB_HORZ, SB_VERT})
        if (static_cast<int>(bars) == b || bars == SB_BOTH)
            if (auto* s = Bar(hwnd, b)) s->disabled = arrows == ESB_DISABLE_BOTH;
    return IsWindow(hwnd);
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rect, const RECT*, HRGN, LPRECT updateRect, UINT flags) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return 0;
    // Children move with the contents; the contents are painted again in their new place.
    if ((flags & SW_SCROLLCHILDREN) || !rect) {
        auto children = w->children;
        for (HWND c : children)
            if (auto cd = VxFindWindowData(c))
                SetWindowPos(c, nullptr, cd->rect.left + dx, cd->rect.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, rect, (flags & SW_ERASE) ? TRUE : FALSE);
    if (updateRect) {
        RECT client;
        GetClientRect(hwnd, &client);
        *updateRect = rect ? *rect : client;
    }
    return 2;  // SIMPLEREGION
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
    return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr, rect ? 0 : SW_SCROLLCHILDREN) != 0;
}
