// The layer's window table: what an HWND stands for, shared by the message core and the GUI half.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win32/winuser.h"

struct WindowClassData {
    std::string name;
    WNDCLASSEXA wc;
    ATOM atom;
};

struct WindowData {
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClassData> cls;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR menuOrId = 0;
    std::string text;
    RECT rect{};  // window rectangle, in the parent's client coordinates (screen for top-level windows)
    DWORD thread = 0;
    std::vector<HWND> children;
    std::vector<unsigned char> extra;  // cbWndExtra bytes
    bool destroying = false;
    void* native = nullptr;  // the GUI half's binding (widget) of this window
};

// Hooks the GUI half sets so windows get their widgets; every hook runs on the window's thread.
struct VxWindowBackend {
    virtual ~VxWindowBackend() = default;
    virtual void WindowCreated(WindowData& w) = 0;    // before WM_NCCREATE
    virtual void WindowDestroyed(WindowData& w) = 0;  // after WM_NCDESTROY
};
VX_API void VxSetWindowBackend(VxWindowBackend* backend);

VX_API std::shared_ptr<WindowData> VxFindWindowData(HWND hwnd);
VX_API std::vector<HWND> VxAllWindows();
// Calls the window procedure of hwnd on this thread; 0 when hwnd is gone.
VX_API LRESULT VxCallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Message core pieces the window table uses.
void VxKillWindowTimers(HWND hwnd);
