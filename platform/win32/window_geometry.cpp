// Window geometry and state: rectangles and coordinate mapping, SetWindowPos with its change messages, showing,
// maximising and restoring, enabling, parents and siblings, and the rectangle helpers.
#include <algorithm>
#include <cstring>

#include "win32/layer.h"
#include "win32/window_internal.h"
#include "win32/wingdi.h"

namespace {

// Negative for a reversed rectangle; nothing is clamped here, so callers that need a real size
// must ensure left <= right first.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

RECT ScreenRect() {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// A WS_CHILD window without a parent counts as top-level too, so code that climbs through parent
// handles stops here before it reaches a null one.
bool IsTopLevel(const WindowData& w) {
    return !(w.style & WS_CHILD) || !w.parent;
}

// Reads the style bits, so they must be updated before the call. WS_MINIMIZE wins when both bits
// are set. The client size is packed as two 16-bit halves: 800 x 600 puts 800 in the low word and
// 600 in the high word.
void SendSizeMessage(HWND hwnd, const WindowData& w) {
    WPARAM kind = (w.style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    VxCallWindow(hwnd, WM_SIZE, kind, MAKELPARAM(Width(w.client), Height(w.client)));
}

// A window that comes into view is painted whole, its shown children with it: what they were asked to paint
// while an ancestor hid them (a frame laid out before its first show) was never painted.
void InvalidateShownTree(HWND hwnd) {
    VxInvalidateWindowAll(hwnd, true);
    auto w = VxFindWindowData(hwnd);
    if (!w) return;
    // Walks a copy of the child list, so a change to the list during the recursion can't upset the
    // loop. A hidden child is skipped together with everything below it.
    for (HWND c : std::vector<HWND>(w->children))
        if (auto cd = VxFindWindowData(c); cd && (cd->style & WS_VISIBLE)) InvalidateShownTree(c);
}

}  // namespace

// A fixed marker handle. The rectangle and mapping functions compare against it before they look
// up window data, and treat it as the screen with its origin at 0,0.
HWND VxDesktopWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000));
}

// Recurses with VxClientOriginOnScreen up to the top-level window, whose rect is in screen
// coordinates; a child's rect is relative to its parent's client area. With a top-level window at
// (100,50), its client area at (8,30) inside it and a child at (10,20), the child's origin is
// (118,100). The recursion ends only if the parent chain has no cycle, which SetParent guards.
POINT VxWindowOriginOnScreen(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return POINT{0, 0};
    if (IsTopLevel(*w)) return POINT{w->rect.left, w->rect.top};
    POINT p = VxClientOriginOnScreen(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

// The client rectangle is stored relative to the window's own top-left corner, so this adds one
// offset to the window origin.
POINT VxClientOriginOnScreen(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return POINT{0, 0};
    POINT p = VxWindowOriginOnScreen(hwnd);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

// Asks the window procedure to cut the frame off the window rectangle, then stores the answer
// relative to the window's corner. A window at (100,50,500,350) whose handler answers
// (108,80,492,342) gets the client rectangle (8,30,392,292). Must run after w->rect has its new
// value.
void VxRecalcClient(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return;
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = w->rect;
    params.rgrc[1] = w->rect;
    params.rgrc[2] = w->rect;
    VxCallWindow(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
    RECT c = params.rgrc[0];
    // The handler's answer is forced inside the window. Left and top are settled first because
    // they are the lower bounds for right and bottom, so the client size can't be negative.
    // std::clamp needs ordered bounds, hence w->rect itself must not be reversed.
    c.left = std::clamp(c.left, w->rect.left, w->rect.right);
    c.right = std::clamp(c.right, c.left, w->rect.right);
    c.top = std::clamp(c.top, w->rect.top, w->rect.bottom);
    c.bottom = std::clamp(c.bottom, c.top, w->rect.bottom);
    w->client = RECT{c.left - w->rect.left, c.top - w->rect.top, c.right - w->rect.left, c.bottom - w->rect.top};
}

// Fills in defaults and then lets the window procedure overwrite them, so info holds the handler's
// word on return. The handler can run arbitrary code; ShowWindow checks that the window still
// exists afterwards.
void VxQueryMinMax(HWND hwnd, MINMAXINFO& info) {
    RECT work{};
    // A maximised child window fills its parent's client area; a top-level one the work area.
    auto w = VxFindWindowData(hwnd);
    if (w && !IsTopLevel(*w))
        GetClientRect(w->parent, &work);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    info = MINMAXINFO{};
    info.ptMaxSize = POINT{Width(work), Height(work)};
    // For a child, work comes from GetClientRect and starts at 0,0, so this position is in the
    // parent's client coordinates, the same space as the child's rect.
    info.ptMaxPosition = POINT{work.left, work.top};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 12, GetSystemMetrics(SM_CYVIRTUALSCREEN) + 12};
    VxCallWindow(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
}

// ---- rectangles and mapping ----

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    if (hwnd == VxDesktopWindow()) {
        *rect = ScreenRect();
        return TRUE;
    }
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the size is taken from w->rect; for a child its corner is relative to the parent and
    // would be wrong as a screen position.
    POINT o = VxWindowOriginOnScreen(hwnd);
    *rect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
    return TRUE;
}

// Gives the size only: left and top are zero even when the client area sits inside a frame.
// ClientToScreen supplies the position.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    if (hwnd == VxDesktopWindow()) {
        *rect = ScreenRect();
        return TRUE;
    }
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!point || (!IsWindow(hwnd) && hwnd != VxDesktopWindow())) return FALSE;
    POINT o = hwnd == VxDesktopWindow() ? POINT{0, 0} : VxClientOriginOnScreen(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!point || (!IsWindow(hwnd) && hwnd != VxDesktopWindow())) return FALSE;
    POINT o = hwnd == VxDesktopWindow() ? POINT{0, 0} : VxClientOriginOnScreen(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null or desktop handle stands for screen coordinates. Each point moves by the difference of
// the two client origins: from (108,80) to (300,200) the shift is (-192,-120), so (200,150)
// becomes (8,30).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = from && from != VxDesktopWindow() ? VxClientOriginOnScreen(from) : POINT{0, 0};
    POINT b = to && to != VxDesktopWindow() ? VxClientOriginOnScreen(to) : POINT{0, 0};
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Zero is a valid result when both origins coincide, so the last error is cleared to keep a
    // caller from taking a stale code for a failure.
    SetLastError(0);
    // Horizontal shift in the low word, vertical in the high word; only 16 bits of each survive.
    return MAKELONG(dx, dy);
}

// ---- SetWindowPos ----

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // This is the proposal shown to the window in WM_WINDOWPOSCHANGING. The handler may edit it,
    // and position, size and flags are read back from it below.
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    // The ignored arguments are replaced by current values, so the handler sees real numbers and
    // the new rectangle can be built without testing these flags again. Callers may therefore pass
    // zeros.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = Width(w->rect);
        pos.cy = Height(w->rect);
    }
    if (!(flags & SWP_NOSENDCHANGING)) VxCallWindow(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The handler may have destroyed the window; nothing may be written to it or reported to the
    // backend in that case.
    if (!IsWindow(hwnd)) return FALSE;
    flags = pos.flags;
    // A negative size becomes zero, which keeps left <= right and top <= bottom as
    // VxRecalcClient's clamping requires.
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    RECT old = w->rect;
    RECT next{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved = next.left != old.left || next.top != old.top;
    bool sized = Width(next) != Width(old) || Height(next) != Height(old);
    w->rect = next;
    // Kept because a frame change can alter the client area while the outer size stays the same.
    RECT oldClient = w->client;
    // A pure move needs no recalculation, since the client rectangle is relative to the window.
    if (sized || (flags & SWP_FRAMECHANGED)) VxRecalcClient(hwnd);
    bool clientSized = Width(w->client) != Width(oldClient) || Height(w->client) != Height(oldClient);
    auto* backend = VxGetWindowBackend();
    // Comes after both rectangles are updated, because the backend is handed the window data
    // itself. There may be no backend.
    if (backend && (moved || sized || (flags & SWP_FRAMECHANGED))) backend->GeometryChanged(*w, sized || clientSized);
    if (!(flags & SWP_NOZORDER)) {
        // The topmost bit is changed before ZOrderChanged so that the backend reads the new state.
        if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
        // HWND_TOP is a null handle, so a null insertAfter raises the window unless SWP_NOZORDER
        // is set. Callers here that pass nullptr set that flag for this reason.
        if (w->parent && (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM || IsWindow(insertAfter))) {
            if (auto p = VxFindWindowData(w->parent)) {
                auto& c = p->children;
                // Removed before it is inserted again, so that a child appears in the list once.
                std::erase(c, hwnd);
                if (insertAfter == HWND_TOP) {
                    c.push_back(hwnd);
                } else if (insertAfter == HWND_BOTTOM) {
                    c.insert(c.begin(), hwnd);
                } else {
                    // Children run bottom to top. Placing C after B in [A,B,C] first leaves [A,B],
                    // then gives [A,C,B], with C directly beneath B. If insertAfter isn't a
                    // sibling, find returns the end and the window lands on top.
                    auto it = std::find(c.begin(), c.end(), insertAfter);
                    c.insert(it, hwnd);  // below insertAfter: earlier in the list
                }
            }
        }
        if (backend) backend->ZOrderChanged(*w, insertAfter);
    }
    // Acts only on a real change of visibility, and showing wins if both flags are given. The bit
    // is set before the backend call and the invalidation, as both concern a window that is
    // already visible.
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
        w->style |= WS_VISIBLE;
        if (backend) backend->VisibilityChanged(*w);
        InvalidateShownTree(hwnd);
    } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        if (backend) backend->VisibilityChanged(*w);
    }
    if ((sized || clientSized || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW))
        VxInvalidateWindowAll(hwnd, true);
    // Describes the final state rather than the request.
    WINDOWPOS changed{hwnd, insertAfter, w->rect.left, w->rect.top, Width(w->rect), Height(w->rect), flags};
    // The "no change" bits are added from what actually happened: asking for 400 x 300 on a window
    // that already has that size is reported with SWP_NOSIZE.
    if (!moved) changed.flags |= SWP_NOMOVE;
    if (!sized && !clientSized) changed.flags |= SWP_NOSIZE;
    // A call that only changes the stacking order, or changes nothing, sends no
    // WM_WINDOWPOSCHANGED.
    if (moved || sized || clientSized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
        VxCallWindow(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
    return TRUE;
}

// Leaves the stacking order alone. Without repaint, SWP_NOREDRAW suppresses the invalidation that
// a new size would cause.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- showing ----

BOOL ShowWindow(HWND hwnd, int command) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return FALSE;
    // Taken before any message is sent, because the return value reports the earlier visibility
    // and not success.
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    auto* backend = VxGetWindowBackend();
    // WM_SHOWWINDOW goes out while WS_VISIBLE is still clear; SetWindowPos then sets the bit,
    // tells the backend and invalidates the tree. The handler may destroy the window, hence the
    // check between the two. Does nothing for a window already visible.
    auto show = [&] {
        if (w->style & WS_VISIBLE) return;
        VxCallWindow(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (IsWindow(hwnd))
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    };
    switch (command) {
        case SW_HIDE:
            if (!wasVisible) return FALSE;
            VxCallWindow(hwnd, WM_SHOWWINDOW, FALSE, 0);
            if (IsWindow(hwnd))
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
            return wasVisible;
        case SW_MAXIMIZE: {
            // The normal rectangle is saved only from the normal state. Maximising twice would
            // otherwise store the maximised rectangle, and restoring would have no smaller size to
            // go back to.
            if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normalRect = w->rect;
            MINMAXINFO mmi{};
            VxQueryMinMax(hwnd, mmi);
            if (!IsWindow(hwnd)) return FALSE;
            // Set before show() and SetWindowPos, so handlers of their messages already see the
            // window as maximised.
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            show();
            // SWP_FRAMECHANGED forces the client area to be recalculated even if the outer size
            // happens to be the same.
            SetWindowPos(hwnd, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                         SWP_NOZORDER | SWP_FRAMECHANGED);
            if (backend) backend->StyleChanged(*w);
            break;
        }
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // A maximised window that gets minimised keeps the normal rectangle saved when it was
            // maximised.
            if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normalRect = w->rect;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            show();
            if (backend) backend->StyleChanged(*w);
            // Minimising leaves w->rect as it is and makes no size change through SetWindowPos, so
            // WM_SIZE is sent by hand.
            SendSizeMessage(hwnd, *w);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            if (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
                // Both bits are cleared first, so that SendSizeMessage below reports
                // SIZE_RESTORED.
                w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
                show();
                RECT r = w->normalRect;
                SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_FRAMECHANGED);
                if (backend) backend->StyleChanged(*w);
                // Sent explicitly because the rectangle may not have changed: a window minimised
                // from its normal state still has the rectangle it is restored to.
                SendSizeMessage(hwnd, *w);
                break;
            }
            show();
            break;
        default:
            show();
            break;
    }
    return wasVisible;
}

// Visible means that the window and each ancestor up to the top-level one have WS_VISIBLE, so a
// shown child of a hidden parent gives FALSE. An unknown handle gives FALSE too.
BOOL IsWindowVisible(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (IsTopLevel(*w)) return TRUE;
        w = VxFindWindowData(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    auto w = VxFindWindowData(hwnd);
    if (!w || !placement) return FALSE;
    placement->flags = 0;
    placement->showCmd = (w->style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                         : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                    : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // normalRect is meaningful only while the window is maximised or minimised; otherwise the
    // current rectangle is the normal one.
    placement->rcNormalPosition = (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? w->normalRect : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    auto w = VxFindWindowData(hwnd);
    if (!w || !placement) return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // A maximised or minimised window just gets a new rectangle to return to. A normal one is
    // moved now, before ShowWindow, so that a maximise command saves the new rectangle as the
    // normal one.
    if (w->style & (WS_MAXIMIZE | WS_MINIMIZE))
        w->normalRect = r;
    else
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

// ---- enabling ----

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return FALSE;
    // The return value is the earlier disabled state, so zero means either that the window was
    // enabled or that the handle is unknown.
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        VxCallWindow(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        // A disabled window must not keep keyboard or mouse input. Focus is dropped also when a
        // descendant holds it, and both are given up before WM_ENABLE arrives.
        if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
        if (GetCapture() == hwnd) ReleaseCapture();
        VxCallWindow(hwnd, WM_ENABLE, FALSE, 0);
    }
    if (auto* backend = VxGetWindowBackend()) backend->StyleChanged(*w);
    return wasDisabled;
}

// Looks at the window's own bit only; a disabled ancestor doesn't change the answer.
BOOL IsWindowEnabled(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- parents, owners and siblings ----

HWND SetParent(HWND child, HWND newParent) {
    auto w = VxFindWindowData(child);
    if (!w) return nullptr;
    // The desktop is stored as a null parent, the form IsTopLevel expects.
    if (newParent == VxDesktopWindow()) newParent = nullptr;
    if (newParent && !VxFindWindowData(newParent)) return nullptr;
    // A window can't go under itself or its own descendant. Such a cycle would keep the loops and
    // recursions that climb to the top-level window from ending.
    if (newParent == child || (newParent && IsChild(child, newParent))) return nullptr;
    // A window without a parent reports the desktop, which keeps null free to mean failure.
    HWND old = w->parent ? w->parent : VxDesktopWindow();
    if (w->parent)
        if (auto p = VxFindWindowData(w->parent)) std::erase(p->children, child);
    w->parent = newParent;
    if (newParent) {
        // The end of the list is the top, so the child arrives above its new siblings. WS_CHILD is
        // left untouched, and IsTopLevel depends on that bit as well as on the parent.
        VxFindWindowData(newParent)->children.push_back(child);
    }
    if (auto* backend = VxGetWindowBackend()) backend->ParentChanged(*w);
    VxInvalidateWindowAll(child, true);
    return old;
}

HWND GetWindow(HWND hwnd, UINT command) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return nullptr;
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
    if (command == GW_OWNER) return IsTopLevel(*w) ? w->owner : nullptr;
    std::vector<HWND> siblings;
    // A child's siblings come from its parent's list; a top-level window's are gathered from all
    // windows that are top-level.
    if (w->parent && (w->style & WS_CHILD)) {
        if (auto p = VxFindWindowData(w->parent)) siblings = p->children;
    } else {
        for (HWND h : VxAllWindows())
            if (auto o = VxFindWindowData(h); o && IsTopLevel(*o)) siblings.push_back(h);
    }
    // Lists run bottom to top; GW_HWNDFIRST is the topmost.
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (command) {
        case GW_HWNDFIRST:
            return siblings.empty() ? nullptr : siblings.back();
        case GW_HWNDLAST:
            return siblings.empty() ? nullptr : siblings.front();
        // Next means further down, so it is the earlier entry. In [A,B,C] with C topmost, asking
        // from B gives A for GW_HWNDNEXT and C for GW_HWNDPREV. Either end of the list gives null.
        case GW_HWNDNEXT:
            return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
        case GW_HWNDPREV:
            return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
        default:
            return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    return hwnd ? GetWindow(hwnd, GW_CHILD) : nullptr;
}

// GA_PARENT goes up one step, with the desktop above a top-level window. Other flags climb to the
// top-level window, and GA_ROOTOWNER then follows owners until one has none.
HWND GetAncestor(HWND hwnd, UINT flags) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return nullptr;
    if (flags == GA_PARENT) return IsTopLevel(*w) ? VxDesktopWindow() : w->parent;
    HWND h = hwnd;
    while (auto d = VxFindWindowData(h)) {
        if (IsTopLevel(*d)) break;
        h = d->parent;
    }
    if (flags == GA_ROOTOWNER)
        while (auto d = VxFindWindowData(h)) {
            if (!d->owner) break;
            h = d->owner;
        }
    return h;
}

HWND GetDesktopWindow() {
    return VxDesktopWindow();
}

HWND GetDlgItem(HWND dialog, int id) {
    auto w = VxFindWindowData(dialog);
    if (!w) return nullptr;
    // Searches direct children only, from the bottom up, so of two children with the same id the
    // lower one is found.
    for (HWND c : w->children)
        if (auto d = VxFindWindowData(c); d && d->menuOrId == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    // menuOrId is read as an id only for WS_CHILD windows; others give 0.
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->menuOrId) : 0;
}

BOOL EnumChildWindows(HWND parent, BOOL (*proc)(HWND, LPARAM), LPARAM lParam) {
    auto w = VxFindWindowData(parent);
    if (!w || !proc) return FALSE;
    // Every descendant, topmost first, as Win32 enumerates them.
    std::vector<HWND> children(w->children.rbegin(), w->children.rend());
    for (HWND c : children) {
        // The loop runs over a copy, so a child destroyed by an earlier callback can still be in
        // it and has to be skipped.
        if (!IsWindow(c)) continue;
        if (!proc(c, lParam)) return FALSE;
        EnumChildWindows(c, proc, lParam);
    }
    return TRUE;
}

// The point is in the parent's client coordinates, as are the child rectangles. Searches one level
// from the top down; outside the client area the result is null, and inside it with no shown child
// hit it is the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    auto w = VxFindWindowData(parent);
    if (!w) return nullptr;
    RECT client{0, 0, Width(w->client), Height(w->client)};
    if (!PtInRect(&client, point)) return nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        auto c = VxFindWindowData(*it);
        if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rect, point)) return *it;
    }
    return parent;
}

HWND WindowFromPoint(POINT point) {
    HWND best = nullptr;
    bool bestTopmost = false;
    for (HWND h : VxAllWindows()) {
        auto w = VxFindWindowData(h);
        // A minimised window still has its old rectangle, so without this test it would catch
        // points where it is no longer shown.
        if (!w || !IsTopLevel(*w) || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
        if (!PtInRect(&w->rect, point)) continue;
        // With A normal, B topmost and C normal, in that order and all under the point, A is
        // taken, B replaces it, and C is refused because a topmost window already holds the place.
        bool topmost = w->exStyle & WS_EX_TOPMOST;
        // Later windows lie above earlier ones; topmost windows above all others.
        if (!best || topmost || !bestTopmost) {
            best = h;
            bestTopmost = topmost;
        }
    }
    // Descend to the deepest visible child under the point.
    while (best) {
        // Converted afresh from the screen point at each level, since each window has its own
        // client origin. The descent stops when ChildWindowFromPoint returns null, as over a
        // frame, or the window itself.
        POINT local = point;
        ScreenToClient(best, &local);
        HWND child = ChildWindowFromPoint(best, local);
        if (!child || child == best) break;
        best = child;
    }
    return best;
}

// ---- rectangle helpers ----

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// Moves each edge, so the width changes by twice dx. Negative values shrink: (10,10,50,30) with 5
// and -3 becomes (5,13,55,27). Too large a shrink reverses the rectangle, which IsRectEmpty then
// reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b. Rectangles that merely
    // touch don't intersect: (0,0,10,10) and (10,0,20,10) give left 10 and right 10, which is
    // empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty rectangle is ignored rather than merged; otherwise (0,0,0,0) joined with
    // (10,10,20,20) would stretch to (0,0,20,20).
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    // The overlap must span the full height or width and touch an edge. Taking (60,0,120,50) from
    // (0,0,100,50) overlaps at (60,0,100,50), so right becomes 60. A hole or a cut corner leaves
    // the rectangle whole. If b covers a entirely, left moves to the right edge and the result is
    // empty.
    if (IntersectRect(&i, a, b)) {
        // Only a cut that leaves a rectangle changes it, as in Win32.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dst = r;
    return !IsRectEmpty(dst);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    // RECT is four integers of equal size without padding, so a byte comparison is exact. Two null
    // pointers don't count as equal.
    return a && b && memcmp(a, b, sizeof *a) == 0;
}
// Left and top edges are inside, right and bottom outside, so a point on the border between two
// adjacent rectangles belongs to just one of them.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
