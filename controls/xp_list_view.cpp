// TXPListView: the flat report list with its painted header.
#include "controls/xp_list_view.h"

#include "controls/scoped_gdi.h"
#include "controls/control_pack.h"
#include "win32/commctrl.h"
#include "win32/sysinfo.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Paints the report list's header by replacing the header window's procedure, and adds a flat
// frame, scroll events and a double-click event to the list. The header is hooked when the window
// is made in report view and tried again at the first WM_NCPAINT, which also sets the extended
// styles. From then on the header's paint and erase messages go to the two static painters, and
// its other messages to the procedure it had before.
void TXPListView::CreateParams(TCreateParams& params) {
    TListView::CreateParams(params);
    controlpack::FlatCreateParams(params);
}

void TXPListView::CreateWnd() {
    TListView::CreateWnd();
    if (GetViewStyle() == vsReport) SubclassHeader();
}

void TXPListView::SubclassHeader() {
    HWND header = reinterpret_cast<HWND>(SendMessageA(handle_, LVM_GETHEADER, 0, 0));
    if (!header) return;
    auto proc = reinterpret_cast<LONG_PTR>(&TXPListView::NewHeadCtrlProc);
    // Makes a repeated call harmless: without this test a second call would store NewHeadCtrlProc
    // as its own predecessor, and passing a message on would recurse without end.
    if (GetWindowLongPtrA(header, GWLP_WNDPROC) == proc) return;
    LONG_PTR old = SetWindowLongPtrA(header, GWLP_WNDPROC, proc);
    // The static procedure has no list object to ask, so the old procedure is kept in the header
    // window itself. Other code must not write to this header's GWLP_USERDATA, or the chain
    // breaks.
    SetWindowLongPtrA(header, GWLP_USERDATA, old);
    InvalidateRect(header, nullptr, TRUE);
}

LRESULT CALLBACK TXPListView::NewHeadCtrlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            // BeginPaint sends WM_ERASEBKGND when an erase is pending, so the band is down before
            // the text. It also validates the region; without it WM_PAINT would keep coming.
            HDC dc = BeginPaint(hwnd, &ps);
            OnHeaderPaint(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            OnHeaderEraseBkgnd(hwnd, reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            break;
    }
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return old ? CallWindowProcA(old, hwnd, msg, wParam, lParam) : 0;
}

void TXPListView::OnHeaderEraseBkgnd(HWND header, HDC dc) {
    RECT r{};
    ::GetClientRect(header, &r);
    FillSolid(dc, r, 0xFFFFFF);
    ScopedPen pen(dc, PS_SOLID, 1, controlpack::kFlatFrameColour);
    // The client rectangle's bottom is exclusive, so the last visible row is r.bottom - 1.
    MoveToEx(dc, 0, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - 1);
}

void TXPListView::OnHeaderPaint(HWND header, HDC dc) {
    int n = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    if (n < 1) return;
    ScopedPen pen(dc, PS_SOLID, 1, controlpack::kFlatFrameColour);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(header, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < n; ++i) {
        char text[260] = {};
        HDITEMA item{};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
        item.pszText = text;
        // Keeps the last byte of the zeroed buffer out of reach, so the text stays terminated for
        // DrawTextA, which is given length -1.
        item.cchTextMax = 259;
        SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        RECT r{};
        SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        r.left += 6;
        r.right -= 6;
        // The whole format is compared: a format with HDF_STRING or an image flag added draws left-aligned.
        UINT align = item.fmt == HDF_CENTER ? DT_CENTER : item.fmt == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
        DrawTextA(dc, text, -1, &r, align | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        // Adding the 6 back returns to the item's own right edge: an item from 100 to 180 has its
        // text between 106 and 174 and its separator at 180.
        MoveToEx(dc, r.right + 6, r.top - 1, nullptr);
        LineTo(dc, r.right + 6, r.bottom);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
}

void TXPListView::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_HSCROLL:
        case WM_VSCROLL: {
            TXPListScrollEvent& handler = message.Msg == WM_VSCROLL ? OnVScroll : OnHScroll;
            if (handler) {
                // Starts false, so a handler that ignores the flag still lets the list scroll. The
                // handler runs before the base here, which is what allows it to stop the
                // scrolling.
                bool handled = false;
                handler(LOWORD(message.WParam), HIWORD(message.WParam), reinterpret_cast<HWND>(message.LParam),
                        &handled);
                if (handled) {
                    message.Result = 0;
                    return;
                }
            }
            break;
        }
        case WM_NCPAINT:
            TListView::WndProc(message);
            if (!extendedStylesSet_ && handle_) {
                // The set message below has a zero mask, which replaces the whole style set, so
                // the current styles are read first and only added to.
                DWORD ex = static_cast<DWORD>(SendMessageA(handle_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
                ex |= LVS_EX_FULLROWSELECT;
                // Flat scroll bars only before Windows Vista.
                if (LOBYTE(LOWORD(GetVersion())) < 6) ex |= LVS_EX_FLATSB;
                SendMessageA(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex));
                extendedStylesSet_ = 1;
                // A list switched to the report view after its window was made gets its header painted too.
                if (GetViewStyle() == vsReport) SubclassHeader();
            }
            // Comes after the base's non-client painting, which would otherwise cover the frame.
            if (handle_) controlpack::PaintFlatFrame(handle_);
            return;
        case WM_LBUTTONDBLCLK:
            TListView::WndProc(message);
            if (OnLButtonDblClk) {
                OnLButtonDblClk(LOWORD(message.LParam), HIWORD(message.LParam));
                message.Result = 0;
            }
            return;
        default:
            break;
    }
    TListView::WndProc(message);
}
