// The "BUTTON" window: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#include <unordered_map>

#include "vcl/native_controls.h"
#include "win32/wingdi.h"

namespace vcl_native {
namespace {

// Window procedures for the button kinds and for static text. ButtonProc fetches the window's
// ButtonState, offers the message to the shared handlers and then handles input and the BM_
// messages itself, which change the state and invalidate the window. Paint draws from that state
// and from the style bits, which are read from the window afresh rather than copied. Mouse, space
// bar and BM_CLICK all end in Clicked, which updates the check state and notifies the parent.
// StaticProc is separate and remembers only a font.
struct ButtonState {
    // One of the BST_ check values. The pressed and focus bits are kept apart and joined to it
    // only in BM_GETSTATE.
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    // True from a mouse press to its release, even while the pointer is outside. pushed is what is
    // drawn, so the two differ when the pointer is dragged off the button.
    bool tracking = false;
    HFONT font = nullptr;
};

// The button kinds are numbers within the masked bits, not separate flags, so callers compare the
// result with == and do not test single bits.
UINT Kind(HWND hwnd) {
    return static_cast<UINT>(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsRadioKind(UINT k) {
    return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}

std::string Text(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One byte more than the reported length, for the terminator. The string is then cut to the
    // count really copied, since the reported length may be larger than the text.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowTextA(hwnd, s.data(), n + 1)));
    return s;
}

void Paint(HWND hwnd, HDC dc, ButtonState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    UINT kind = Kind(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    // The parent draws an owner-drawn button completely: it gets the state as ODS_ flags and this
    // device context, with the button's font already selected. The font must be put back on this
    // early return too.
    if (kind == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetWindowLongPtrA(hwnd, GWLP_ID));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (st.pushed ? ODS_SELECTED : 0) | (st.focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        if (oldFont) SelectObject(dc, oldFont);
        return;
    }
    std::string text = Text(hwnd);
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_PUSHBOX) {
        HBRUSH brush = ParentBrush(hwnd, dc, WM_CTLCOLORBTN);
        FillRect(dc, &rc, brush);
        RECT edge = rc;
        // A default button has a black frame on its outermost pixel, so its edge moves in by 1 and
        // its face starts 3 pixels in instead of 2.
        if (kind == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &edge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&edge, -1, -1);
        }
        DrawEdge(dc, &edge, st.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // The face inside the edge is the system's button face whatever the parent's background.
        InflateRect(&edge, -2, -2);
        FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNFACE));
        RECT t = rc;
        // The caption moves one pixel right and down with the pressed look.
        if (st.pushed) OffsetRect(&t, 1, 1);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (st.focus) {
            RECT f = rc;
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
    } else if (kind == BS_GROUPBOX) {
        HBRUSH brush = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC);
        SIZE sz{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        // The frame's top line runs through the middle of the caption: with text 13 high it lies 6
        // pixels down. The filled label then cuts a gap in that line, and without text the line
        // stays whole. The inside of the box is not painted here.
        RECT frame{rc.left, rc.top + sz.cy / 2, rc.right, rc.bottom};
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT label{rc.left + 8, rc.top, rc.left + 8 + sz.cx + 4, rc.top + sz.cy};
        if (!text.empty()) {
            FillRect(dc, &label, brush);
            SetBkMode(dc, TRANSPARENT);
            TextOutA(dc, label.left + 2, label.top, text.c_str(), static_cast<int>(text.size()));
        }
    } else {
        HBRUSH brush = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, brush);
        int box = 13;
        // Centres the 13-pixel box on the control's height: a height of 17 puts it 2 pixels down.
        int top = (rc.bottom - box) / 2;
        RECT b{0, top, box, top + box};
        FillRect(dc, &b, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        if (IsRadioKind(kind)) {
            // A null brush leaves only the circle's outline. The brush returned here is the one to
            // restore at the end, which is why the result of the next SelectObject is not kept.
            // The dot spans 4 to 9, the middle of the 13 pixels.
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
            if (st.check == BST_CHECKED) {
                SelectObject(dc, GetStockObject(BLACK_BRUSH));
                Ellipse(dc, 4, top + 4, 9, top + 9);
            }
            SelectObject(dc, oldBrush);
        } else {
            FrameRect(dc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
            if (st.check != BST_UNCHECKED) {
                // Three copies of the same two strokes, each a pixel lower, make the tick thicker.
                for (int i = 0; i < 3; ++i) {
                    MoveToEx(dc, 3, top + 5 + i, nullptr);
                    LineTo(dc, 5, top + 7 + i);
                    LineTo(dc, 10, top + 2 + i);
                }
            }
        }
        RECT t{box + 4, 0, rc.right, rc.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (st.focus) {
            SIZE sz{};
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
            // The focus rectangle surrounds the text, not the whole control: at height 17 with
            // text 13 high it runs from 1 to 16.
            RECT f{t.left - 1, (rc.bottom - sz.cy) / 2 - 1, t.left + sz.cx + 1, (rc.bottom + sz.cy) / 2 + 1};
            DrawFocusRect(dc, &f);
        }
    }
    if (oldFont) SelectObject(dc, oldFont);
}

// A click: auto check boxes toggle, auto radio buttons check themselves and clear their group, then the parent
// hears BN_CLICKED.
void Clicked(HWND hwnd, ButtonState& st) {
    // Only the auto kinds change their own check state. For the others it stays as it is until a
    // BM_SETCHECK arrives.
    UINT kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        st.check = st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (kind == BS_AUTO3STATE) {
        // Steps through unchecked 0, checked 1, indeterminate 2 and back to 0.
        st.check = (st.check + 1) % 3;
    } else if (kind == BS_AUTORADIOBUTTON) {
        st.check = BST_CHECKED;
        if (HWND parent = GetParent(hwnd)) {
            for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (child == hwnd) continue;
                // This test must come before Kind, because the low style bits mean something else
                // in other window classes and could match BS_AUTORADIOBUTTON by chance. It relies
                // on ButtonProc answering WM_GETDLGCODE with DLGC_RADIOBUTTON.
                if (!(SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
                if (Kind(child) == BS_AUTORADIOBUTTON && SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    SendMessageA(child, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // The notification comes last, because the parent's handler may change or destroy this window.
    // Neither this function nor its callers touch st afterwards, and that must stay so.
    NotifyParent(hwnd, BN_CLICKED);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The first message for a window creates its state with the defaults.
    auto& st = ControlStates<ButtonState>()[hwnd];
    LRESULT common = 0;
    // The shared handlers come before the switch. When one of them returns true the message is
    // finished and its result is in common. Paint is passed in as a callback.
    if (HandleCommonMessage<ButtonState>(
            hwnd, msg, wParam, lParam, [&](HDC dc) { Paint(hwnd, dc, st); }, common) ||
        HandleFontMessage(hwnd, msg, wParam, lParam, st, common))
        return common;
    switch (msg) {
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE: {
            UINT kind = Kind(hwnd);
            if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadioKind(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (kind == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        }
        case WM_SETFOCUS:
            st.focus = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            st.focus = false;
            // Losing the focus while space is held cancels the press: the later WM_KEYUP finds
            // pushed false and does not click.
            if (st.pushed) st.pushed = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
        // The second press of a double click counts as an ordinary press, so fast clicking loses
        // none.
        case WM_LBUTTONDBLCLK:
            if (Kind(hwnd) == BS_GROUPBOX) return 0;
            // Capture brings the moves and the release here even when the pointer has left the
            // button.
            SetCapture(hwnd);
            st.tracking = true;
            st.pushed = true;
            if (GetFocus() != hwnd) SetFocus(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (st.tracking) {
                RECT rc{};
                GetClientRect(hwnd, &rc);
                // The coordinates are read as signed values, since captured moves left of or above
                // the window are negative. On a button 80 wide, dragging to 95 draws it raised and
                // coming back draws it pressed again.
                bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                if (inside != st.pushed) {
                    st.pushed = inside;
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            // A release whose press did not start on this button is ignored.
            if (!st.tracking) return 0;
            st.tracking = false;
            // Whether to click is noted before pushed is cleared. The press and the capture are
            // both ended before Clicked, so a handler that opens another window does not run with
            // the mouse still held by this button.
            bool click = st.pushed;
            st.pushed = false;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
            if (click) Clicked(hwnd, st);
            return 0;
        }
        case WM_KEYDOWN:
            // Key repeat only sets pushed again; the click comes once, on release. tracking stays
            // false, so mouse moves do not disturb a press made with the space bar.
            if (wParam == VK_SPACE) {
                st.pushed = true;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && st.pushed) {
                st.pushed = false;
                Clicked(hwnd, st);
            }
            return 0;
        case BM_GETCHECK:
            return st.check;
        case BM_SETCHECK:
            // Sends no BN_CLICKED, so Clicked can clear the other radio buttons without the parent
            // hearing a click from each.
            if (st.check != static_cast<int>(wParam)) {
                st.check = static_cast<int>(wParam);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case BM_GETSTATE:
            // The check value fills the low two bits, with pushed (4) and focus (8) above it: a
            // checked button with the focus returns 9.
            return st.check | (st.pushed ? BST_PUSHED : 0) | (st.focus ? BST_FOCUS : 0);
        case BM_SETSTATE:
            st.pushed = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case BM_SETSTYLE: {
            LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            // Replaces only the low 16 bits, the button's own styles, and keeps the general window
            // styles above them: 0x50010000 with wParam 1 becomes 0x50010001.
            SetWindowLongA(hwnd, GWL_STYLE, (style & ~0xFFFF) | static_cast<LONG>(wParam & 0xFFFF));
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK:
            // A disabled button ignores the message. An enabled one goes straight to Clicked
            // without showing a press.
            if (IsWindowEnabled(hwnd)) Clicked(hwnd, st);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

namespace {
struct StaticState {
    HFONT font = nullptr;
};
}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCDESTROY:
            // The last message a window gets. The entry is erased so that a later window given the
            // same handle value does not inherit this font.
            ControlStates<StaticState>().erase(hwnd);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_SETFONT:
            ControlStates<StaticState>()[hwnd].font = reinterpret_cast<HFONT>(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: {
            auto& states = ControlStates<StaticState>();
            // Looks the window up with find rather than [], so asking for the font adds no entry
            // for a window that never got one.
            auto it = states.find(hwnd);
            return it == states.end() ? 0 : reinterpret_cast<LRESULT>(it->second.font);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            // A device context passed in wParam is drawn on directly; BeginPaint, and EndPaint
            // below, are used only when there is none.
            HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
            RECT rc{};
            GetClientRect(hwnd, &rc);
            FillRect(dc, &rc, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
            std::string text = Text(hwnd);
            LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            // The low two bits choose the alignment: 1 centres, 2 aligns right, and 0 or 3 falls
            // to the left.
            UINT align = (style & 3) == SS_CENTER ? DT_CENTER : ((style & 3) == SS_RIGHT ? DT_RIGHT : DT_LEFT);
            if (style & SS_NOPREFIX) align |= DT_NOPREFIX;
            SetBkMode(dc, TRANSPARENT);
            auto& states = ControlStates<StaticState>();
            auto it = states.find(hwnd);
            HGDIOBJ oldFont = it != states.end() && it->second.font ? SelectObject(dc, it->second.font) : nullptr;
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, align | DT_WORDBREAK);
            if (oldFont) SelectObject(dc, oldFont);
            if (!wParam) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ERASEBKGND:
            // Reports the background as erased, because WM_PAINT fills the whole client area
            // itself and a separate erase would only add flicker.
            return 1;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vcl_native
