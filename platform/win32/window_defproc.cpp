// The default window procedure: text, frames (size, hit-test, paint), background, painting, position changes,
// cursors, context menus, system commands and the colour answers controls ask their parents for.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "win32/layer.h"
#include "win32/window_internal.h"
#include "win32/wingdi.h"

namespace {

// Answers the Win32 messages a window procedure passes on, by switching on the message over the
// window's stored data. FrameWidth is the shared measure: WM_NCCALCSIZE insets the client area by
// it, and DrawDefaultFrame paints rings that add up to it. DefaultHitTest names the part under the
// pointer, and a non-client press acts on such a code by starting a scroll, a menu or a frame
// drag. Wheel, context menu, activation and cursor messages climb from child to parent. Many
// follow-ups are sent as messages, so a window's own procedure can step in before the default
// acts.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

bool IsTopLevel(const WindowData& w) {
    return !(w.style & WS_CHILD) || !w.parent;
}

// A top-level window with a caption is framed by the window manager: its frame lies outside the window rectangle.
bool ManagerFramed(const WindowData& w) {
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so it takes the full comparison; a plain
    // bit test would also match a window with only a border.
    return IsTopLevel(w) && (w.style & WS_CAPTION) == WS_CAPTION;
}

// The first matching border style sets the base and the edge styles add to it: WS_THICKFRAME with
// WS_EX_CLIENTEDGE gives 4 + 2 = 6. A manager-framed window gets 0 even with edge styles.
int FrameWidth(const WindowData& w) {
    if (ManagerFramed(w)) return 0;
    int b = 0;
    if (w.style & WS_THICKFRAME)
        b = 4;
    else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME))
        b = 3;
    else if (w.style & WS_BORDER)
        b = 1;
    if (w.exStyle & WS_EX_CLIENTEDGE) b += 2;
    if (w.exStyle & WS_EX_STATICEDGE) b += 1;
    return b;
}

bool IsMoveOrSizeHit(int hit) {
    return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT);
}

// The rings must add up to FrameWidth, or the frame would leave a gap or run into the client area.
// EDGE_RAISED takes 2 pixels and the loop adds 2 for a sizing frame or 1 for a dialog frame,
// giving 4 or 3; EDGE_SUNKEN adds 2 and BDR_SUNKENOUTER 1. BF_ADJUST shrinks r, so the next ring
// falls inside the last.
void DrawDefaultFrame(HWND hwnd, const WindowData& w) {
    if (FrameWidth(w) == 0) return;
    HDC dc = GetWindowDC(hwnd);
    RECT r{0, 0, Width(w.rect), Height(w.rect)};
    if (w.style & (WS_THICKFRAME | WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        int rest = (w.style & WS_THICKFRAME) ? 2 : 1;
        for (int i = 0; i < rest; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    } else if (w.style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (w.exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (w.exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    ReleaseDC(hwnd, dc);
}

// Tries the client area, menu bar and scroll bars before the sizing edges. w.client is relative to
// the window's corner, so the screen point is shifted first.
int DefaultHitTest(const WindowData& w, POINT screen, HWND hwnd) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    if (!PtInRect(&wr, screen)) return HTNOWHERE;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    if (PtInRect(&w.client, p)) return HTCLIENT;
    if (VxMenuBarHitTest(hwnd, p) >= 0) return HTMENU;
    if (int bar = VxScrollBarsHitTest(w, p)) return bar;
    if ((w.style & WS_THICKFRAME) && !(w.style & WS_MAXIMIZE)) {
        int b = 4, corner = 16;
        int W = Width(wr), H = Height(wr);
        // Corners are tested before edges and reach 16 pixels along them. In a 200 by 100 window,
        // (10, 2) is HTTOPLEFT, (100, 2) is HTTOP and (197, 50) is HTRIGHT.
        bool left = p.x < b, right = p.x >= W - b, top = p.y < b, bottom = p.y >= H - b;
        bool nearLeft = p.x < corner, nearRight = p.x >= W - corner;
        bool nearTop = p.y < corner, nearBottom = p.y >= H - corner;
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return HTBORDER;
}

// The text background and the returned brush use the same system colour, so the area behind the
// letters matches the rest of the control.
LRESULT CtlColor(UINT msg, WPARAM wParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // This pointer keeps the window's data alive for the whole call, even when a nested message
    // destroys the window.
    auto w = VxFindWindowData(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (FrameWidth(*w)) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            return TRUE;
        case WM_GETTEXT: {
            // wParam counts the terminator, so zero must leave early or the subtraction below
            // would wrap to a huge length. With "Hello" and a size of 4, "Hel" is copied and 3
            // returned.
            if (wParam == 0 || !lParam) return 0;
            auto* out = reinterpret_cast<char*>(lParam);
            size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
            memcpy(out, w->text.data(), n);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());

        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] leads NCCALCSIZE_PARAMS either way
            if (!r) return 0;
            // Frame, menu bar and scroll bars each take from what the last one left. A 100 by 50
            // rectangle at 0, 0 with a frame of 3 becomes 3, 3, 97, 47, and a 20-pixel menu bar
            // moves the top to 23. The clamps leave a window smaller than its frame with an empty
            // client area, not an inverted one.
            int b = FrameWidth(*w);
            r->left += b;
            r->top += b;
            r->right = std::max(r->left, r->right - b);
            r->bottom = std::max(r->top, r->bottom - b);
            r->top = std::min(r->bottom, r->top + VxMenuBarHeight(*w, r->right - r->left));
            VxScrollBarsNcCalc(*w, *r);
            return 0;
        }
        case WM_NCHITTEST:
            return DefaultHitTest(*w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, hwnd);
        case WM_NCPAINT:
            DrawDefaultFrame(hwnd, *w);
            VxPaintMenuBar(hwnd);
            VxPaintWindowScrollBars(hwnd);
            return 0;
        case WM_NCACTIVATE:
            return TRUE;
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls->wc.hbrBackground;
            // Without a class brush nothing is drawn, and 0 says the background is still not
            // erased.
            if (!brush) return 0;
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The pair is needed even with nothing to draw: in Win32 it validates the update
            // region, and without it WM_PAINT would keep coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINT: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
            POINT old;
            if (lParam & PRF_ERASEBKGND) {
                // The handler draws from the client corner, so the origin is moved for the message
                // and then put back from old; a shift left in place would displace the parts
                // printed next.
                OffsetViewportOrgEx(dc, w->client.left, w->client.top, &old);
                SendMessageA(hwnd, WM_ERASEBKGND, wParam, 0);
                SetViewportOrgEx(dc, old.x, old.y, nullptr);
            }
            if (lParam & PRF_CLIENT) {
                OffsetViewportOrgEx(dc, w->client.left, w->client.top, &old);
                SendMessageA(hwnd, WM_PRINTCLIENT, wParam, lParam);
                SetViewportOrgEx(dc, old.x, old.y, nullptr);
            }
            if (lParam & PRF_CHILDREN) {
                // Copied, since a handler may change the list. Child rectangles are relative to
                // this client area: a client left of 3 and a child left of 10 put the child at 13.
                // The offset adds to the current origin, so nested children accumulate.
                auto children = w->children;
                for (HWND c : children) {
                    auto cd = VxFindWindowData(c);
                    if (!cd || !(cd->style & WS_VISIBLE)) continue;
                    OffsetViewportOrgEx(dc, w->client.left + cd->rect.left, w->client.top + cd->rect.top, &old);
                    SendMessageA(c, WM_PRINT, wParam, lParam | PRF_NONCLIENT);
                    SetViewportOrgEx(dc, old.x, old.y, nullptr);
                }
            }
            return 0;
        }
        case WM_SETREDRAW:
            w->redraw = wParam != 0;
            return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!pos) return 0;
            // A procedure that keeps WM_WINDOWPOSCHANGED to itself doesn't get the WM_MOVE and
            // WM_SIZE sent here.
            if (!(pos->flags & SWP_NOMOVE))
                VxCallWindow(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
            if (!(pos->flags & SWP_NOSIZE)) {
                WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                              : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                         : SIZE_RESTORED;
                VxCallWindow(hwnd, WM_SIZE, kind, MAKELPARAM(Width(w->client), Height(w->client)));
            }
            return 0;
        }
        case WM_SETCURSOR: {
            // The parent is asked first and a non-zero answer ends the matter, so a parent can
            // override its child's cursor.
            if (!IsTopLevel(*w) && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            int hit = static_cast<short>(LOWORD(lParam));
            LPCSTR shape = nullptr;
            switch (hit) {
                case HTLEFT:
                case HTRIGHT:
                    shape = IDC_SIZEWE;
                    break;
                case HTTOP:
                case HTBOTTOM:
                    shape = IDC_SIZENS;
                    break;
                case HTTOPLEFT:
                case HTBOTTOMRIGHT:
                    shape = IDC_SIZENWSE;
                    break;
                case HTTOPRIGHT:
                case HTBOTTOMLEFT:
                    shape = IDC_SIZENESW;
                    break;
                case HTCLIENT:
                    if (w->cls->wc.hCursor) {
                        SetCursor(w->cls->wc.hCursor);
                        return TRUE;
                    }
                    return FALSE;
                default:
                    shape = IDC_ARROW;
                    break;
            }
            SetCursor(LoadCursorA(nullptr, shape));
            return TRUE;
        }
        case WM_MOUSEACTIVATE:
            if (!IsTopLevel(*w)) {
                LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_MOUSEWHEEL:
            // Climbs one parent at a time until a procedure keeps the message; a top-level window
            // ends the climb.
            if (!IsTopLevel(*w)) return SendMessageA(w->parent, msg, wParam, lParam);
            return 0;
        case WM_RBUTTONUP: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // WM_RBUTTONUP carries client coordinates, WM_CONTEXTMENU screen coordinates.
            ClientToScreen(hwnd, &p);
            SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
            return 0;
        }
        case WM_CONTEXTMENU:
            if (!IsTopLevel(*w)) return SendMessageA(w->parent, msg, wParam, lParam);
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
                VxBeginScrollTrack(hwnd, static_cast<int>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            }
            if (wParam == HTMENU && msg == WM_NCLBUTTONDOWN) {
                POINT origin = VxWindowOriginOnScreen(hwnd);
                VxMenuBarClick(hwnd, POINT{GET_X_LPARAM(lParam) - origin.x, GET_Y_LPARAM(lParam) - origin.y});
                return 0;
            }
            if (msg == WM_NCLBUTTONDBLCLK) {
                if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && IsTopLevel(*w))
                    SendMessageA(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
                return 0;
            }
            if (IsMoveOrSizeHit(static_cast<int>(wParam))) VxBeginFrameDrag(hwnd, static_cast<int>(wParam));
            return 0;
        case WM_NCLBUTTONUP:
            VxEndScrollTrack(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // Win32 uses the low four bits of the command itself, so they are masked off before
            // comparing; SC_SIZE keeps its direction there.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessageA(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    return 0;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_MAXIMIZE);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    return 0;
                case SC_MOVE:
                    VxBeginFrameDrag(hwnd, HTCAPTION);
                    return 0;
                case SC_KEYMENU:
                    VxMenuBarKey(hwnd, static_cast<char>(lParam));
                    return 0;
                case SC_SIZE: {
                    static const int kSizeHits[] = {HTBOTTOMRIGHT, HTLEFT,   HTRIGHT,      HTTOP,        HTTOPLEFT,
                                                    HTTOPRIGHT,    HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
                    // 0xF001 is SC_SIZE with direction 1, HTLEFT; 0xF000 has direction 0 and drags
                    // the bottom right corner. Values above 8 are held to the last entry, so the
                    // index stays inside the table.
                    VxBeginFrameDrag(hwnd, kSizeHits[std::min<WPARAM>(wParam & 0xF, 8)]);
                    return 0;
                }
                default:
                    return 0;
            }
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window the focused control lies in, not the control.
            if (wParam == VK_F4 && (lParam & (1 << 29))) {
                HWND top = IsTopLevel(*w) ? hwnd : GetAncestor(hwnd, GA_ROOT);
                if (top) SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCHAR: {
            // Alt+letter opens the menu-bar item it is the mnemonic of, from whichever window has the focus.
            HWND top = IsTopLevel(*w) ? hwnd : GetAncestor(hwnd, GA_ROOT);
            // The range test has to come before isalnum, which is defined only for unsigned char
            // values and EOF.
            if (top && wParam < 0x80 && isalnum(static_cast<int>(wParam)) && GetMenu(top))
                SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
            return 0;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // A position of -1 tells the receiver that the menu was asked for from the keyboard,
            // so there is no click point.
            if (wParam == VK_APPS || (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)))
                SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
            return 0;
        case WM_CANCELMODE:
            VxEndScrollTrack(hwnd);
            // Capture held by another window is left alone.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return CtlColor(msg, wParam);
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        default:
            return 0;
    }
}
