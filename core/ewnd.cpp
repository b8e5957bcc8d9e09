// The EWnd window class and the binding of windows to their objects between WM_CREATE and WM_NCDESTROY.
#include "core/ewnd.h"

#include <cstring>

namespace {

ATOM gClassAtom = 0;
// The object whose window is being created: non-null only between Create and the window's WM_CREATE.
EWnd* gPendingObject = nullptr;

}  // namespace

EMap<void*, EWnd*>& EWnd::HandleMap() {
    static EMap<void*, EWnd*> map(10);
    return map;
}

ATOM EWnd::ClassAtom() {
    return gClassAtom;
}

EWnd::EWnd() {
    if (gClassAtom != 0) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &EWnd::ClassWindowProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "EWnd";
    gClassAtom = RegisterClassExA(&wc);
    // A failed registration leaves the atom 0 and the next construction tries again.
    if (gClassAtom != 0) HandleMap().InitHashTable(131, true);
}

EWnd::~EWnd() {
    // The object is going already; its window's last message must not delete it a second time.
    autoDelete = 0;
    Destroy();
}

LRESULT EWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool EWnd::Create(DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND parent) {
    gPendingObject = this;
    CreateWindowExA(exStyle, MAKEINTATOM(gClassAtom), nullptr, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    if (hwnd) return true;
    gPendingObject = nullptr;
    return false;
}

void EWnd::Destroy() {
    if (hwnd) DestroyWindow(hwnd);
}

HDC EWnd::GetDC() {
    return ::GetDC(hwnd);
}

void EWnd::ReleaseDC(HDC hdc) {
    ::ReleaseDC(hwnd, hdc);
}

SIZE EWnd::GetTextExtent(const char* text, HDC hdc, HFONT font) {
    SIZE size{0, 0};
    HDC dc = hdc ? hdc : GetDC();
    if (!dc) return size;
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    if (font) SelectObject(dc, previous);
    if (!hdc) ReleaseDC(dc);
    return size;
}

void EWnd::Redraw() {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

EWnd* EWnd::FromHandle(HWND h) {
    EWnd* object = nullptr;
    return HandleMap().Lookup(h, object) ? object : nullptr;
}

LRESULT EWnd::ClassWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE && gPendingObject) {
        EWnd* pending = gPendingObject;
        gPendingObject = nullptr;
        EWnd** slot = HandleMap().GetOrAdd(h);
        // A window the map cannot hold would never reach its object; refusing the creation keeps the two together.
        if (!slot) return -1;
        pending->hwnd = h;
        *slot = pending;
    }
    EWnd* object = FromHandle(h);
    if (!object) return DefWindowProcA(h, message, wParam, lParam);
    if (message == WM_SIZE) {
        object->width = LOWORD(lParam);
        object->height = HIWORD(lParam);
    }
    LRESULT result = object->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        HandleMap().Remove(h);
        object->hwnd = nullptr;
        if (object->autoDelete) delete object;
    }
    return result;
}
