// The layer's standard control windows ("BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "STATIC"): window classes
// painted through GDI that answer the standard controls' messages and notify their parent as Win32's do, so
// the framework's controls subclass them and the control pack's owner drawing works on them.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "win32/winctrl.h"
#include "win32/winuser.h"

// Registers the classes once; creating a window of one of them needs it first.
void VclRegisterNativeControls();

// Shared by the control procedures.
namespace vcl_native {
// WM_COMMAND to the parent with the control id and a notification code.
void NotifyParent(HWND hwnd, UINT code);
// The brush the parent gives for WM_CTLCOLOR* (its text and background colours set on dc); a default when it
// gives none.
HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT ctlColorMessage);
// WM_PAINT: paints into the DC a caller passes in wParam, else between BeginPaint and EndPaint.
void PaintClient(HWND hwnd, WPARAM wParam, const std::function<void(HDC)>& paint);
// Width of the GBK character starting at byte i of s (1 or 2).
int CharBytes(const std::string& s, size_t i);
// Start of the character before byte i.
size_t PrevChar(const std::string& s, size_t i);
// Each control class keeps its per-window state here, from the window's first message to WM_NCDESTROY.
template <typename State>
std::unordered_map<HWND, State>& ControlStates() {
    static auto* states = new std::unordered_map<HWND, State>;
    return *states;
}
// What every control procedure answers alike: WM_NCDESTROY forgets the window's state, WM_PAINT paints through
// paint, WM_ERASEBKGND leaves the background to WM_PAINT. True, with the result set, when msg was one of them.
template <typename State, typename PaintFn>
bool HandleCommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, PaintFn&& paint, LRESULT& result) {
    switch (msg) {
        case WM_NCDESTROY:
            ControlStates<State>().erase(hwnd);
            result = DefWindowProcA(hwnd, msg, wParam, lParam);
            return true;
        case WM_PAINT:
            PaintClient(hwnd, wParam, paint);
            result = 0;
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        default:
            return false;
    }
}
// WM_SETFONT and WM_GETFONT for a control that keeps its font in its state and repaints with it. True, with the
// result set, when msg was one of them.
template <typename State>
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, State& state, LRESULT& result) {
    switch (msg) {
        case WM_SETFONT:
            state.font = reinterpret_cast<HFONT>(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            result = 0;
            return true;
        case WM_GETFONT:
            result = reinterpret_cast<LRESULT>(state.font);
            return true;
        default:
            return false;
    }
}
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the rich edit: the edit window with paragraph layout and links ----
LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Wrapping: -1 as the edit's style says, 0 off, 1 at the window's width.
void EditSetWrap(HWND hwnd, int mode);
// ES_LEFT, ES_CENTER or ES_RIGHT for every line.
void EditSetAlignment(HWND hwnd, int align);
int EditGetAlignment(HWND hwnd);
// Space kept free at the right of every line of a multi-line edit (a rich edit's paragraph right indent).
void EditSetRightIndent(HWND hwnd, int pixels);
int EditGetRightIndent(HWND hwnd);
// Web addresses in the text shown as links.
void EditSetAutoUrl(HWND hwnd, bool on);
bool EditGetAutoUrl(HWND hwnd);
void EditSetBackground(HWND hwnd, bool use, COLORREF color);
// The byte range of the link under a client point; false when there is none.
bool EditLinkAt(HWND hwnd, int x, int y, size_t& from, size_t& to);
std::string EditText(HWND hwnd);
}  // namespace vcl_native
