// EWnd: the own base of the plain windows that are not forms (socket window, menu bar, tooltip, cell button strips);
// one window class "EWnd" whose procedure finds the object through a map from window handle.
#pragma once

#include "core/emap.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

class EWnd {
  public:
    EWnd();
    virtual ~EWnd();
    EWnd(const EWnd&) = delete;
    EWnd& operator=(const EWnd&) = delete;

    // Derived windows handle what they know and pass the rest here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    bool Create(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent);
    void Destroy();
    HDC GetDC();
    void ReleaseDC(HDC hdc);
    // The size of a zero-terminated text; without hdc the window's own DC is taken, and a font is selected only
    // for the measurement.
    SIZE GetTextExtent(const char* text, HDC hdc, HFONT font);
    // Invalidates, erases and repaints at once.
    void Redraw();
    static EWnd* FromHandle(HWND hwnd);

    static ATOM ClassAtom();
    static EMap<void*, EWnd*>& HandleMap();

    HWND hwnd = nullptr;
    // Set by a window that deletes itself after WM_NCDESTROY.
    int32_t autoDelete = 0;
    // Client size from the last WM_SIZE, stored before the object sees the message.
    int32_t width = 0;
    int32_t height = 0;

  private:
    static LRESULT ClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
