// The trading area's window hooks: list headers, contract-box hints and statement links.
#include "trading/trade_hooks.h"

#include <cstring>
#include <unordered_map>

#include "controls/xp_list_view.h"
#include "core/openable_address.h"
#include "trading/trade_nav.h"
#include "win32/commctrl.h"
#include "win32/process.h"
#include "win32/richedit.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// The procedure each hooked window had before, called for every message a hook passes on.
std::unordered_map<HWND, WNDPROC>& Previous() {
    // Shared by PassOn and Hook. An entry lasts from the moment a window is hooked until its
    // WM_NCDESTROY, so the map holds only live hooked windows.
    static std::unordered_map<HWND, WNDPROC> previous;
    return previous;
}

// Hands a message to the procedure the hook replaced. A window with no entry, or one whose stored
// procedure is null, gets the default handling instead.
LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Previous().find(window);
    if (it == Previous().end() || !it->second) return DefWindowProcA(window, message, wParam, lParam);
    WNDPROC proc = it->second;
    // A window going away takes its entry with it, so a handle used again later is hooked afresh.
    if (message == WM_NCDESTROY) Previous().erase(it);
    // Calls the copy in proc, because after the erase above the iterator no longer points at an
    // entry.
    return CallWindowProcA(proc, window, message, wParam, lParam);
}

void Hook(HWND window, WNDPROC hook) {
    // Hooking a window twice would store the hook as its own predecessor, and PassOn would then
    // call it without end.
    if (!window || Previous().count(window)) return;
    Previous()[window] = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWL_WNDPROC, LONG_PTR(hook)));
}

bool EditEmpty(HWND edit) {
    // Only the first byte matters, so a four-byte buffer is enough and a longer text is simply
    // cut.
    char text[4] = {};
    GetWindowTextA(edit, text, sizeof text);
    return text[0] == 0;
}

void DrawHint(HWND edit, HDC dc) {
    // The font and the text colour are put back at the end because the device context may belong
    // to whoever sent WM_ERASEBKGND.
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(edit, WM_GETFONT, 0, 0)));
    const COLORREF colour = SetTextColor(dc, kContractBoxHintColour);
    TextOutA(dc, 0, 0, kContractBoxHint, int(strlen(kContractBoxHint)));
    SetTextColor(dc, colour);
    SelectObject(dc, old);
}

// Draws nothing itself: the erase message comes back through ContractComboEditProc, which reads
// the text again and draws the hint only if the edit is still empty.
void RedrawHint(HWND edit) {
    HDC dc = GetDC(edit);
    SendMessageA(edit, WM_ERASEBKGND, WPARAM(dc), 0);
    ReleaseDC(edit, dc);
}

}  // namespace

LRESULT CALLBACK TradeListHeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        TXPListView::OnHeaderPaint(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        TXPListView::OnHeaderEraseBkgnd(window, HDC(wParam));
        return 1;
    }
    return PassOn(window, message, wParam, lParam);
}

LRESULT CALLBACK ContractComboEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the messages that depend on it read the text: reading it sends WM_GETTEXT through this procedure.
    switch (message) {
        case WM_PAINT:
            // An empty edit never reaches its own painting, which would draw over the hint; with
            // text in it the message goes on to the old procedure.
            if (EditEmpty(window)) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(window, &ps);
                DrawHint(window, dc);
                EndPaint(window, &ps);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            if (EditEmpty(window)) {
                DrawHint(window, HDC(wParam));
                return 1;
            }
            break;
        case WM_KEYUP:
            // By the key's release the edit has already handled the press, so the text read here
            // is what the deletion left.
            if ((wParam == VK_DELETE || wParam == VK_BACK) && EditEmpty(window)) RedrawHint(window);
            break;
        default:
            break;
    }
    // The old procedure runs first, so that the new text or focus state is in place before the
    // hint is drawn over it.
    const LRESULT result = PassOn(window, message, wParam, lParam);
    // For the two text messages only the incoming string is tested. An empty EM_REPLACESEL may
    // remove just a selection; the redraw is then harmless, as the erase handler checks the whole
    // text.
    bool emptied = false;
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
        emptied = IsWindow(window) && EditEmpty(window);
    else if (message == WM_SETTEXT || message == EM_REPLACESEL)
        emptied = !lParam || !*reinterpret_cast<const char*>(lParam);
    if (emptied && IsWindow(window)) RedrawHint(window);
    return result;
}

// Runs on the rich edit's parent, since EN_LINK arrives there as WM_NOTIFY. Link messages other
// than the left press return 0 and stay with the edit; the press returns 1, so the edit does not
// act on it as well.
LRESULT CALLBACK RichEditLinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == EN_LINK) {
        const auto* link = reinterpret_cast<const ENLINK*>(lParam);
        if (link->msg != WM_LBUTTONDOWN) return 0;
        const LONG length = link->chrg.cpMax - link->chrg.cpMin;
        // A range ending at -1 gives a negative length, and a length equal to the limit would
        // leave no place for the closing zero.
        if (length < 0 || length >= kLinkTextLimit) {
            MessageBoxA(window, "链接地址太长。  ", "错误", MB_OK | MB_ICONWARNING);
            return 1;
        }
        char text[kLinkTextLimit] = {};
        TEXTRANGEA range{link->chrg, text};
        SendMessageA(link->nmhdr.hwndFrom, EM_GETTEXTRANGE, 0, LPARAM(&range));
        text[kLinkTextLimit - 1] = 0;
        if (!OpenAddress(text)) MessageBoxA(window, "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR);
        return 1;
    }
    return PassOn(window, message, wParam, lParam);
}

void SubclassTradeWindows(const TradeHookedWindows& windows) {
    // The header and the edit are child windows, so they are looked up from the list or box given.
    // Hook ignores a null result, and running this again hooks only windows not yet hooked.
    for (HWND list : windows.lists)
        if (list) Hook(HWND(SendMessageA(list, LVM_GETHEADER, 0, 0)), TradeListHeaderProc);
    for (HWND box : windows.contractBoxes)
        if (box) Hook(GetWindow(box, GW_CHILD), ContractComboEditProc);
    Hook(windows.linkParent, RichEditLinkProc);
}

HINSTANCE ShellOpenFile(const char* file) {
    // The returned value is a status rather than a usable instance handle: above 32 means the file
    // was opened.
    return ShellExecuteA(nullptr, nullptr, file, nullptr, nullptr, SW_SHOW);
}
