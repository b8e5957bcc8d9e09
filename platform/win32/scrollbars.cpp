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

// Shows or hides a window's own bar as Win32 does: the style bit is the bar; the client area gives way to it and
// the window hears WM_SIZE when its client changes.
thread_local int tFrameChanges = 0;
void ShowBar(HWND hwnd, int bar, bool show) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return;
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    w->scroll[bar].shown = show;
    if (((w->style & bit) != 0) == show) return;
    // A WM_SIZE answer that asks for the other bar may ask again; past a few rounds the bars stay as they are.
    if (tFrameChanges > 4) return;
    ++tFrameChanges;
    if (show)
        w->style |= bit;
    else
        w->style &= ~bit;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    --tFrameChanges;
}

// A bar is needed while the page does not cover the range.
bool Needed(const WindowData::ScrollBarState& s) {
    return s.max > s.min && (s.page == 0 || s.page <= s.max - s.min);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    auto* s = Bar(hwnd, bar);
    if (!s || !info) return 0;
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->page = static_cast<int>(info->nPage);
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    Clamp(*s);
    int pos = s->pos;
    // SIF_DISABLENOSCROLL keeps a bar that is not needed, drawn without its thumb.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) ShowBar(hwnd, bar, Needed(*s) || (info->fMask & SIF_DISABLENOSCROLL));
    if (redraw) VxPaintWindowScrollBars(hwnd);
    return pos;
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

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    auto* s = Bar(hwnd, bar);
    if (!s) return 0;
    int old = s->pos;
    s->pos = pos;
    Clamp(*s);
    if (redraw && s->pos != old) VxPaintWindowScrollBars(hwnd);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    auto* s = Bar(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    auto* s = Bar(hwnd, bar);
    if (!s) return FALSE;
    s->min = minPos;
    s->max = maxPos;
    Clamp(*s);
    ShowBar(hwnd, bar, Needed(*s));
    if (redraw) VxPaintWindowScrollBars(hwnd);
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
        if (bar == b || bar == SB_BOTH) ShowBar(hwnd, b, show);
    return IsWindow(hwnd);
}

BOOL EnableScrollBar(HWND hwnd, UINT bars, UINT arrows) {
    for (int b : {SB_HORZ, SB_VERT})
        if (static_cast<int>(bars) == b || bars == SB_BOTH)
            if (auto* s = Bar(hwnd, b)) s->disabled = arrows == ESB_DISABLE_BOTH;
    VxPaintWindowScrollBars(hwnd);
    return IsWindow(hwnd);
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip, HRGN, LPRECT updateRect, UINT flags) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return 0;
    // Children move with the contents.
    if ((flags & SW_SCROLLCHILDREN) || !rect) {
        auto children = w->children;
        for (HWND c : children)
            if (auto cd = VxFindWindowData(c))
                SetWindowPos(c, nullptr, cd->rect.left + dx, cd->rect.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    RECT area = rect ? *rect : client;
    if (clip) IntersectRect(&area, &area, clip);
    IntersectRect(&area, &area, &client);
    RECT uncovered = VxScrollWindowPixels(hwnd, dx, dy, area, (flags & SW_INVALIDATE) != 0, (flags & SW_ERASE) != 0);
    if (updateRect) *updateRect = uncovered;
    return IsRectEmpty(&uncovered) ? 1 : 2;  // NULLREGION, SIMPLEREGION
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
    return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr, SW_INVALIDATE | (rect ? 0 : SW_SCROLLCHILDREN)) !=
           0;
}
