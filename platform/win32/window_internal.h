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
    RECT rect{};         // window rectangle, in the parent's client coordinates (screen for top-level windows)
    RECT client{};       // client rectangle in window coordinates (its left and top are the frame's width)
    RECT normalRect{};   // the rectangle a maximised or minimised window restores to
    bool redraw = true;  // WM_SETREDRAW
    struct ScrollBarState {
        int min = 0, max = 100, page = 0, pos = 0, track = 0;
        bool shown = false, disabled = false;
    } scroll[2];  // SB_HORZ, SB_VERT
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
    virtual void GeometryChanged(WindowData&, bool /*sized*/) {}
    virtual void VisibilityChanged(WindowData&) {}
    virtual void ParentChanged(WindowData&) {}
    virtual void StyleChanged(WindowData&) {}
    virtual void ZOrderChanged(WindowData&, HWND /*insertAfter*/) {}
};
VX_API void VxSetWindowBackend(VxWindowBackend* backend);
VxWindowBackend* VxGetWindowBackend();

// A modal form stays over the window it was opened from until told otherwise (a null opener: over its owner).
VX_API void VxStackOverOpener(HWND modal, HWND opener);

VX_API std::shared_ptr<WindowData> VxFindWindowData(HWND hwnd);
VX_API std::vector<HWND> VxAllWindows();
// Calls the window procedure of hwnd on this thread; 0 when hwnd is gone.
VX_API LRESULT VxCallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Keyboard input carries the modifier state of its moment: posted with it, and handed back when the message leaves
// the queue, so GetKeyState answers as of the message being handled. modifiers: bit 0 Shift, 1 Ctrl, 2 Alt.
bool VxPostInputMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t modifiers);
void VxInputMessageTaken(uint32_t modifiers);
// A typed character: for the window posted to, for the window its key went to (as a translated key's character
// follows the key), or for the focus of the moment it is taken.
enum class TypedCharTarget { Window, ItsKey, Focus };
bool VxPostTypedChar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TypedCharTarget to);
// Keyboard input goes to the window that has the focus when it leaves the queue, not when it was typed: a click
// queued ahead of it may move the focus (a cell's editor opening), and the keys typed after the click belong there.
HWND VxKeyboardTargetNow(HWND posted);

// Window geometry helpers shared by the window table and the GUI half.
VX_API POINT VxClientOriginOnScreen(HWND hwnd);
VX_API POINT VxWindowOriginOnScreen(HWND hwnd);
// Asks the window for its client area (WM_NCCALCSIZE) and stores it.
void VxRecalcClient(HWND hwnd);
// The default maximised and tracking sizes, then the window's answer to WM_GETMINMAXINFO.
void VxQueryMinMax(HWND hwnd, MINMAXINFO& info);
// GUI-half pieces the window table calls.
void VxInvalidateWindowAll(HWND hwnd, bool frame);
void VxForgetWindowInput(HWND hwnd);  // focus, capture, hover and drag state of a window that goes
// Starts the layer's own move or size of a window by its frame (hit is an HT code), from the current pointer.
void VxBeginFrameDrag(HWND hwnd, int hit);
HWND VxDesktopWindow();
// The menu bar of a top-level window (menus.cpp): its height for a width (0 without a bar), the item under a
// window point (-1 off the bar), its painting, a click on it, and Alt+letter: true when an item took the letter.
int VxMenuBarHeight(const WindowData& w, int width);
int VxMenuBarHitTest(HWND hwnd, POINT windowPoint);
void VxPaintMenuBar(HWND hwnd);
void VxMenuBarClick(HWND hwnd, POINT windowPoint);
bool VxMenuBarKey(HWND hwnd, char letter);
// The open popup menu's window, which takes the keyboard while a menu is tracked; null otherwise.
HWND VxMenuKeyTarget();
// While a drag runs, the pointer and the keys go to it (screen point, MK_ buttons of the event); true if taken.
bool VxDragMouseInput(POINT screen, UINT keys);
bool VxDragKeyInput(int virtualKey, bool down);
// Text dragged in from another program: whether a window (or a parent) takes drops, and the drag's steps for
// the registered target; each answers the effect the target chose (DROPEFFECT_COPY or none).
bool VxAcceptsDrops(HWND hwnd);
DWORD VxForeignDragEnter(HWND hwnd, const std::string& textGbk, DWORD keys, POINT screen);
DWORD VxForeignDragOver(DWORD keys, POINT screen);
void VxForeignDragLeave();
DWORD VxForeignDrop(DWORD keys, POINT screen);
// The widget a window is shown by (null for message-only windows); a control that hosts a Qt view puts it inside.
class QWidget;
QWidget* VxWindowWidget(HWND hwnd);
// Drops the widgets of every window still open (the application is ending); the windows stay message-only.
void VxReleaseWindowWidgets();

// Message core pieces the window table uses.
void VxKillWindowTimers(HWND hwnd);
// A thread that makes a window has a message queue from then on, so a send to that window can reach it.
void VxEnsureThreadQueue();

// Window scroll bars in the non-client area (scrollbar_frame.cpp).
// Takes the shown bars off a window's client rectangle (r in the coordinates WM_NCCALCSIZE uses).
void VxScrollBarsNcCalc(const WindowData& w, RECT& r);
// HTVSCROLL / HTHSCROLL for a point over a shown bar (window coordinates), else 0.
int VxScrollBarsHitTest(const WindowData& w, POINT windowPoint);
void VxPaintWindowScrollBars(HWND hwnd);
// The left button pressed on a bar: steps, repeats and thumb drags until the button is let go.
void VxBeginScrollTrack(HWND hwnd, int hit, POINT screen);
// Pointer input while a bar is tracked (WM_MOUSEMOVE / WM_LBUTTONUP); false when none is.
bool VxScrollTrackInput(UINT msg, POINT screen);
void VxEndScrollTrack(HWND hwnd);  // null: whatever bar is tracked
bool VxScrollTracking(HWND hwnd);
// Moves the pixels of area (client coordinates) by dx, dy in the backing image, and the pending update with them;
// the strip left uncovered is invalidated when asked. Returns the uncovered strip's bounds.
RECT VxScrollWindowPixels(HWND hwnd, int dx, int dy, const RECT& area, bool invalidate, bool erase);

// ---- user input services (input_services.cpp) ----
// Real input arrived (a key or the mouse): GetLastInputInfo's tick.
void VxNoteUserInput();
// Moves p inside the ClipCursor rectangle; true when it had to move.
bool VxClampToCursorClip(POINT& p);
