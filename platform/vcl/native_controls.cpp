// Registration and shared helpers of the layer's standard control windows.
#include "vcl/native_controls.h"

#include <mutex>

#include "win32/wingdi.h"

namespace vcl_native {

// Links the control procedures to their window classes and gives them a shared way to reach the
// parent, paint and step through GBK text. Notifications and colour requests are sent, so the
// parent's handler has finished when the helper returns; a window without a parent notifies nobody
// and gets default colours.
void NotifyParent(HWND hwnd, UINT code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    int id = static_cast<int>(GetWindowLongPtrA(hwnd, GWLP_ID));
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT ctlColorMessage) {
    HWND parent = GetParent(hwnd);
    LRESULT r =
        parent ? SendMessageA(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd))
               : 0;
    if (r) return reinterpret_cast<HBRUSH>(r);
    bool window = ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
}

void PaintClient(HWND hwnd, WPARAM wParam, const std::function<void(HDC)>& paint) {
    // A DC passed in belongs to the caller, so BeginPaint and EndPaint are left out for it.
    if (wParam) {
        paint(reinterpret_cast<HDC>(wParam));
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    paint(dc);
    EndPaint(hwnd, &ps);
}

int CharBytes(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte at the very end of s counts as 1, so stepping by this width never passes the
    // end.
    return (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) ? 2 : 1;
}

size_t PrevChar(const std::string& s, size_t i) {
    size_t p = 0, prev = 0;
    // Walks from the start, because a second byte can look like a lead byte: in 0x81 0x81 0x41 the
    // character before byte 2 starts at 0, not 1. For i = 0 the result is 0.
    while (p < i && p < s.size()) {
        prev = p;
        p += static_cast<size_t>(CharBytes(s, p));
    }
    return prev;
}

}  // namespace vcl_native

void VclRegisterNativeControls() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct Entry {
            const char* name;
            WNDPROC proc;
            UINT style;
        };
        for (auto e :
             {Entry{"BUTTON", vcl_native::ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
              Entry{"EDIT", vcl_native::EditProc, CS_DBLCLKS}, Entry{"LISTBOX", vcl_native::ListBoxProc, CS_DBLCLKS},
              Entry{"COMBOBOX", vcl_native::ComboBoxProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
              Entry{"STATIC", vcl_native::StaticProc, CS_HREDRAW | CS_VREDRAW},
              Entry{"RichEdit20A", vcl_native::RichEditProc, CS_DBLCLKS}}) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            // CS_GLOBALCLASS lets other modules of the process create these windows by name.
            wc.style = e.style | CS_GLOBALCLASS;
            wc.lpfnWndProc = e.proc;
            wc.lpszClassName = e.name;
            RegisterClassExA(&wc);
        }
    });
}
