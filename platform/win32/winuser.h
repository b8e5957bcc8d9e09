// Windows, window classes, messages, message queues, timers and message boxes.
#pragma once

#include "win32/wintypes.h"

// WINAPI expands to nothing here, so a window procedure is an ordinary function pointer. A lambda
// with captures cannot become one; per-window state usually travels through lpCreateParams and
// then GWLP_USERDATA.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// The arguments are the window, the WM_TIMER message number, the timer id and the tick count, in
// that order.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    // The meaning of wParam and lParam depends on message. Both are pointer-sized, so they can
    // hold handles and addresses, but an address must still be valid when the message is handled.
    WPARAM wParam;
    LPARAM lParam;
    // A 32-bit millisecond count that wraps after about 49.7 days. Compare two times by unsigned
    // subtraction, not with less-than.
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSEXA {
    // The caller sets this to sizeof(WNDCLASSEXA) before use. WNDCLASSA has neither this member
    // nor hIconSm, so a pointer to one structure cannot stand in for the other.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    // cbClsExtra asks for extra bytes shared by the class and cbWndExtra for extra bytes per
    // window. The latter are reached through GetWindowLongPtrA with indexes from zero up.
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    // This may be an integer id packed by MAKEINTRESOURCE instead of text, so check it with
    // IS_INTRESOURCE before reading characters through it.
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA WNDCLASSEX;
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;

// Arrives as the lParam of WM_NCCREATE and WM_CREATE, with lpCreateParams holding the last
// argument of CreateWindowExA. The size comes before the position and y before x, so a positional
// initializer written in the argument order x, y, width, height would swap the values.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCTA* LPCREATESTRUCT;

// The WORD cast keeps the low 16 bits, and the result is a number dressed as a pointer. It must
// not be dereferenced, compared with strcmp or freed.
#define MAKEINTATOM(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
// True when nothing is left above bit 15: 0x7F00 passes and 0x10000 does not. Null passes too, so
// test for null first where the two cases differ.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this class style a window gets a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// The L suffix makes this a 64-bit positive number on 64-bit Linux, while a LONG holding the same
// bits is negative. Convert a style from GetWindowLongA to DWORD before comparing with ==; a bit
// test with & works either way.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER and WS_DLGFRAME together: 0x00800000 | 0x00400000. A plain & test also
// succeeds for a window with just a border, so compare the masked value with WS_CAPTION itself.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Same bit as WS_GROUP, and WS_MAXIMIZEBOX shares its bit with WS_TABSTOP. Which meaning applies
// depends on whether the window is a framed top-level window or a control.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Adds up to 0x00CF0000. WS_OVERLAPPED contributes nothing, being zero, so it cannot be detected
// with a bit test.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000
#define WS_EX_NOACTIVATE 0x08000000L

// The lowest int value, used as a marker in place of a coordinate or size. Check for it before
// doing arithmetic, since subtracting from it overflows.
#define CW_USEDEFAULT ((int)0x80000000)
// A marker passed as the parent to ask for a message-only window. It is not a real window, so do
// not follow it as a pointer.
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xffff)

// Window long slots.
#define GWLP_WNDPROC (-4)
// The predefined slots have negative indexes, which keeps them apart from the window's own extra
// bytes at zero and above.
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// One pointer-sized value for the application's use. It reads as zero until something is stored,
// so a window procedure must cope with messages that arrive before that.
#define GWLP_USERDATA (-21)
// This slot and GWL_USERDATA can hold pointers. Go through GetWindowLongPtrA and
// SetWindowLongPtrA, because the LONG variants carry 32 bits.
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_USERDATA GWLP_USERDATA
#define GWL_ID GWLP_ID
#define GCLP_HBRBACKGROUND (-10)
// Equal to GWLP_ID, with no conflict: class slots and window slots are separate index spaces.
#define GCLP_HCURSOR (-12)

// Messages.
#define WM_NULL 0x0000
// Comes after WM_NCCREATE, while CreateWindowExA is still running. Returning -1 here makes the
// creation fail, whereas WM_NCCREATE signals failure by returning 0.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
// A nonzero answer says the background is done. Returning zero leaves the erase pending, which
// BeginPaint then reports in fErase.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
// The last message a window gets, after WM_DESTROY and after its children are gone. State reached
// through GWLP_USERDATA is best freed here, as messages can still arrive between the two.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
// A range bound with the same value as WM_KEYDOWN, so the two cannot both be case labels in one
// switch.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
// Passing WM_KEYFIRST and WM_KEYLAST as a filter selects 0x0100 to 0x0109. WM_IME_CHAR and the IME
// composition messages lie outside that range.
#define WM_KEYLAST 0x0109
#define WM_IME_CHAR 0x0286
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
// The WM_CTLCOLOR messages are consecutive, 0x0132 to 0x0138, so a range test can catch the group.
// The answer to them is a brush handle returned as an LRESULT.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
// Ends the mouse range at the vertical wheel. A filter built from WM_MOUSEFIRST and WM_MOUSELAST
// therefore misses WM_MOUSEHWHEEL, WM_MOUSEHOVER and WM_MOUSELEAVE.
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
// Private application messages start here. Numbers from WM_USER up to 0x7FFF belong to the
// individual window class, so the same number can mean different things to different controls.
#define WM_APP 0x8000
#define WM_USER 0x0400

// Peek and queue flags.
#define PM_NOREMOVE 0x0000
// The flag to test: PM_NOREMOVE is zero and cannot be seen with &. Without PM_REMOVE a peeked
// message stays queued and the next peek finds it again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define QS_ALLINPUT 0x04FF
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

// Message boxes.
#define MB_OK 0x00000000L
// The button sets are numbers, not combinable bits: MB_OKCANCEL | MB_YESNO is 5, which is
// MB_RETRYCANCEL. Extract the set with MB_TYPEMASK and compare it whole.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// 0x30 contains the bits of both MB_ICONHAND and MB_ICONQUESTION, so mask with MB_ICONMASK and
// compare for equality.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDOK 1
// Every button id is nonzero, so the result of MessageBoxA cannot serve as a yes or no by itself:
// IDNO is 7 and would count as true. Compare with the expected id; zero reports that the box
// failed.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Zero means the registration failed, for example because the class name is already taken. The
// class must exist before CreateWindowExA names it.
WINAPI_EXPORT ATOM RegisterClassExA(const WNDCLASSEXA* wc);
WINAPI_EXPORT ATOM RegisterClassA(const WNDCLASSA* wc);
WINAPI_EXPORT BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
WINAPI_EXPORT BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* wc);
// The window procedure runs before this returns, so a variable that will receive the handle is not
// yet set during WM_NCCREATE and WM_CREATE; use the hwnd argument there. The result is null on
// failure.
WINAPI_EXPORT HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Must be called on the thread that created the window. It also destroys the child windows, and
// their procedures run during the call.
WINAPI_EXPORT BOOL DestroyWindow(HWND hwnd);
WINAPI_EXPORT BOOL IsWindow(HWND hwnd);
// A window procedure passes on what it does not handle and returns this result. Leaving out the
// call for WM_NCCREATE makes the creation fail, because returning 0 there refuses the window.
WINAPI_EXPORT LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Used by a subclassing procedure to reach the one it replaced. Calling the current procedure of
// the window instead would recurse.
WINAPI_EXPORT LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Returns the previous value, so replacing GWLP_WNDPROC also yields the procedure to pass to
// CallWindowProcA. Zero can be a real old value or a failure; call SetLastError(0) first and check
// GetLastError to tell them apart.
WINAPI_EXPORT LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
WINAPI_EXPORT LONG GetWindowLongA(HWND hwnd, int index);
WINAPI_EXPORT LONG SetWindowLongA(HWND hwnd, int index, LONG value);
WINAPI_EXPORT int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
WINAPI_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
WINAPI_EXPORT BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
// size counts the terminating zero and the result does not. Allocate GetWindowTextLengthA + 1
// bytes, and expect truncation when the buffer is smaller.
WINAPI_EXPORT int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
WINAPI_EXPORT int GetWindowTextLengthA(HWND hwnd);
WINAPI_EXPORT HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// The next child of parent after childAfter (top-level windows when parent is null) of the class and caption given
// (null: any); the class compares without case.
WINAPI_EXPORT HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
// For a popup this gives the owner, not a parent. GetAncestor with GA_PARENT leaves owners out.
WINAPI_EXPORT HWND GetParent(HWND hwnd);
WINAPI_EXPORT BOOL IsChild(HWND parent, HWND hwnd);

// Waits for the window procedure and returns its answer. For a window of another thread, that
// thread must be handling messages, so holding a lock it needs, or having both threads send to
// each other without pumping, can deadlock.
WINAPI_EXPORT LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The return value tells whether the call completed, and the procedure's own answer goes to
// result. They are separate because zero is a legitimate answer from a procedure.
WINAPI_EXPORT LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                                          DWORD_PTR* result);
// Returns without waiting for the message to be handled. A pointer to a local variable in lParam
// may be dead by then, so pass heap memory with a clear owner or plain values.
WINAPI_EXPORT BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message arrives with a null hwnd, so DispatchMessageA has no window to give it to. The loop
// must handle it itself, and a modal loop that does not know it will lose it.
WINAPI_EXPORT BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Marks the queue so that GetMessageA returns 0 and the loop ends. The exit code comes back in the
// wParam of WM_QUIT.
WINAPI_EXPORT void PostQuitMessage(int exitCode);
// Returns a positive value for a message, 0 for WM_QUIT and -1 on error. Write the loop as > 0,
// since -1 counts as true. A zero filterMin and filterMax mean no filtering.
WINAPI_EXPORT BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Returns at once, with FALSE when nothing is waiting. WM_QUIT comes back as an ordinary message
// with a TRUE result, so a peeking loop must look for it explicitly.
WINAPI_EXPORT BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Turns key messages into character messages by posting them, leaving msg as it is. Call it before
// DispatchMessageA, or edit fields get WM_KEYDOWN but no WM_CHAR.
WINAPI_EXPORT BOOL TranslateMessage(const MSG* msg);
WINAPI_EXPORT LRESULT DispatchMessageA(const MSG* msg);
WINAPI_EXPORT BOOL WaitMessage();
WINAPI_EXPORT BOOL InSendMessage();
WINAPI_EXPORT DWORD GetMessageTime();
// The same name gives the same number to different callers, who can then agree on a message
// without a shared constant. The value is known at run time, so it cannot be a case label; zero is
// failure.
WINAPI_EXPORT UINT RegisterWindowMessageA(LPCSTR name);

// Setting an existing id on the same window replaces that timer. With a null hwnd the id is chosen
// by the system, so keep the returned value: KillTimer needs it.
WINAPI_EXPORT UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// A WM_TIMER already in the queue may still arrive afterwards, so a handler should tolerate a tick
// for a timer it has stopped.
WINAPI_EXPORT BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Runs its own message loop until the box closes. The caller's windows keep getting messages
// meanwhile, so a handler that opens a box can be entered again.
WINAPI_EXPORT int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);
WINAPI_EXPORT BOOL MessageBeep(UINT type);

// ---- Windows that paint: geometry, painting, input, focus, cursors, screen, clipboard, menus ----

struct PAINTSTRUCT {
    // Valid between BeginPaint and EndPaint. Do not hand it to ReleaseDC or keep it past EndPaint.
    HDC hdc;
    BOOL fErase;
    // The area that needs repainting, in client coordinates. Drawing outside the update region is
    // clipped away.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// WM_WINDOWPOSCHANGING passes this by pointer so the handler can adjust the move in place. A
// changed x, y, cx or cy has no effect if flags still has SWP_NOMOVE or SWP_NOSIZE.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct NCCALCSIZE_PARAMS {
    // For WM_NCCALCSIZE with a nonzero wParam, rgrc[0] comes in as the new window rectangle and
    // goes out as the client rectangle. With a zero wParam, lParam points to a single RECT.
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

// Filled with defaults before WM_GETMINMAXINFO is sent, so a handler changes just the limits it
// cares about. That message can come before WM_NCCREATE, when no per-window state exists yet.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

struct MONITORINFO {
    // Set this before GetMonitorInfoA. rcMonitor and rcWork are in virtual-screen coordinates and
    // can be negative for a monitor left of or above the primary one.
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// One layout serves controls and menus. When CtlType is ODT_MENU, hwndItem carries the menu handle
// rather than a window. Restore whatever is selected into hDC before returning.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// The handler fills in itemWidth and itemHeight. No device context is supplied, so measuring text
// needs one from GetDC, released again before returning.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};

struct SCROLLINFO {
    UINT cbSize;
    // Chooses which members take part in a get or a set; the others are left alone. A forgotten
    // bit shows up as a value that does not change.
    UINT fMask;
    int nMin;
    int nMax;
    // The page size limits how far the position can go: with nMin 0, nMax 99 and nPage 10 the last
    // position is 99 - 10 + 1 = 90. Convert it to int before mixing it with the signed members.
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

// The members run in the opposite order to the start of MSG, so the two cannot be cast to each
// other.
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

// Menus.
struct MENUITEMINFOA {
    UINT cbSize;
    // Says which members are meaningful, both when setting and when querying. The MIIM_ constants
    // are its bits, and a member without its bit is ignored.
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    // On a text query this goes in as the buffer size and comes out as the text length. Set it
    // again before reusing the structure for the next item.
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOA MENUITEMINFO;
typedef MENUITEMINFOA* LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

// Messages of the GUI half not listed above.
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_SYSDEADCHAR 0x0107
// Same number as WM_KEYLAST, so a key range filter includes it.
#define WM_UNICHAR 0x0109
#define WM_NCMOUSELEAVE 0x02A2
#define WM_SIZING 0x0214
#define WM_NEXTDLGCTL 0x0028
#define WM_CHILDACTIVATE 0x0022
#define WM_QUERYOPEN 0x0013
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_DISPLAYCHANGE 0x007E
#define WM_MOUSEHWHEEL 0x020E
#define MN_SIZEWINDOW 0x01E2
#define MN_SELECTITEM 0x01E5

// WM_ACTIVATE states.
#define WA_INACTIVE 0
// The state is in the low word of wParam, and the high word says whether the window is minimized.
// Compare LOWORD(wParam), not the whole value.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATEANDEAT 4
#define MA_NOACTIVATE 3

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Mouse key flags.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
// The signed cast matters: a high word of 0xFF88 is -120, one notch back, and would read as 65416
// unsigned. Fine-grained wheels report less than WHEEL_DELTA, so add up the remainders.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// Hit-test codes.
#define HTERROR (-2)
// Hit-test results can be negative, so keep them in a signed type. This one passes the point on to
// another window of the same thread beneath.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight sizing borders and corners are consecutive, HTLEFT 10 to HTBOTTOMRIGHT 17, so a range
// test covers them. HTBORDER at 18 is not a sizing area.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// WM_SYSCOMMAND codes.
#define SC_SIZE 0xF000
// The low four bits of the WM_SYSCOMMAND wParam are used by the system. Mask before comparing:
// 0xF012 & 0xFFF0 is 0xF010, a move.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_SCREENSAVE 0xF140

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define SWP_NOSIZE 0x0001
// The NO flags switch parts of SetWindowPos off, so flags of 0 moves, resizes, restacks and
// activates in one call. State each part that should stay as it is.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Needed after a frame style is changed with SetWindowLongA. Without it the client area keeps the
// size worked out for the old frame.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
// Null, the same value as HWND_DESKTOP. The parameter decides the meaning: a place in the z-order
// for SetWindowPos, the screen for MapWindowPoints.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_DESKTOP ((HWND)0)

// GetWindow.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
// Gives the owner of a top-level window, which is a different relation from the parent of a child
// window.
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
// The flags come in opposing pairs: this undoes RDW_INVALIDATE, and RDW_NOERASE undoes RDW_ERASE.
// RDW_ERASE needs RDW_INVALIDATE beside it to take effect.
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// WM_PRINT flags.
#define PRF_CHECKVISIBLE 0x00000001L
#define PRF_NONCLIENT 0x00000002L
#define PRF_CLIENT 0x00000004L
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CHILDREN 0x00000010L
#define PRF_OWNED 0x00000020L

// TrackMouseEvent.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
// Combined with the kind of tracking to stop, such as TME_CANCEL | TME_LEAVE. The literal is
// unsigned, as it does not fit a signed int.
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Owner draw.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
// State bits combine, so test them with &: an item can be selected, grayed and focused at once.
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Scroll bars and scroll messages.
#define SB_HORZ 0
#define SB_VERT 1
// These select a bar, while the SB_LINEUP family names a scroll action. The values overlap (SB_CTL
// and SB_PAGEUP are both 2), so keep the two kinds of argument apart.
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// The position beside this code is packed into 16 bits. For ranges above 65535, take nTrackPos
// from GetScrollInfo with SIF_TRACKPOS.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// Adds up to 0x17. SIF_DISABLENOSCROLL is left out, since it is an instruction for setting and not
// a value to fetch.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key. Presses with it held normally arrive as WM_SYSKEYDOWN rather than WM_KEYDOWN.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
// The keypad digits are consecutive, so subtracting VK_NUMPAD0 gives the digit: 0x65 - 0x60 is 5.
// The digits of the main row have other codes, equal to their ASCII values.
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
// Function keys are consecutive: key n is VK_F1 + n - 1, so F12 is 0x70 + 11 = 0x7B.
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The sided codes are meant for GetKeyState and GetAsyncKeyState. Key messages carry the unsided
// VK_SHIFT, VK_CONTROL and VK_MENU.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The characters on the OEM keys depend on the keyboard layout. Use WM_CHAR when the typed
// character matters, not the key.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
// Reported when an input method has taken the key. Do not treat it as a shortcut; the text follows
// through the IME messages.
#define VK_PROCESSKEY 0xE5

// Cursors (LoadCursor ids).
#define IDC_ARROW MAKEINTRESOURCE(32512)
// The cursor ids are integers packed as pointers, and LoadCursorA takes them with a null instance.
// They must not be printed as strings.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
// The virtual screen's left edge, which is negative when a monitor stands left of the primary. Add
// SM_CXVIRTUALSCREEN to it to get the right edge.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// SystemParametersInfo.
#define SPI_GETWORKAREA 0x0030
#define SPI_GETMENUANIMATION 0x1002
#define SPI_GETNONCLIENTMETRICS 0x0029

// Monitors.
#define MONITOR_DEFAULTTONULL 0x00000000
// With this or MONITOR_DEFAULTTONEAREST a point off the monitors still yields a handle.
// MONITOR_DEFAULTTONULL gives null, which the caller must check.
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

// Clipboard formats.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_UNICODETEXT 13

// Menu item flags (AppendMenu, CheckMenuItem, EnableMenuItem, GetMenuState).
#define MF_INSERT 0x00000000L
// Several MF_ values share a bit: MF_CHANGE with MF_HILITE, MF_APPEND with MF_OWNERDRAW, MF_DELETE
// with MF_USECHECKBITMAPS and MF_REMOVE with MF_DEFAULT. The call that takes the flag decides
// which one is meant.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
// Zero, so lookup by command id is what happens when neither choice is given. Test for
// MF_BYPOSITION to tell the modes apart.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
// Covers MF_GRAYED and MF_DISABLED, 1 | 2 = 3. Clearing just one of the bits does not give
// MFS_ENABLED.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
// The older way to ask for type and content together. Do not combine it with MIIM_STRING,
// MIIM_BITMAP or MIIM_FTYPE, which split the same information.
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
// Makes TrackPopupMenu return the chosen command id instead of a success value. BOOL is a 32-bit
// integer, so the id fits; zero means nothing was chosen.
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L

// Hooks (the menu skin registers with the layer instead; see vxgui.h).
#define WH_CALLWNDPROC 4
#define HC_ACTION 0

// Call this in WM_PAINT even if nothing is drawn, and pair it with EndPaint. It validates the
// update region; without that, WM_PAINT keeps coming back.
WINAPI_EXPORT HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
WINAPI_EXPORT BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Adds to the update region and returns without painting; several calls merge into one later
// WM_PAINT. A null rect means the whole client area.
WINAPI_EXPORT BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
WINAPI_EXPORT BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
WINAPI_EXPORT BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT straight to the window procedure if something is invalid, so painting is finished
// when this returns. With an empty update region it does nothing.
WINAPI_EXPORT BOOL UpdateWindow(HWND hwnd);
WINAPI_EXPORT BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
WINAPI_EXPORT BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Match each successful call with ReleaseDC, using the same hwnd. A null hwnd gives the whole
// screen.
WINAPI_EXPORT HDC GetDC(HWND hwnd);
WINAPI_EXPORT HDC GetWindowDC(HWND hwnd);
WINAPI_EXPORT HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
WINAPI_EXPORT int ReleaseDC(HWND hwnd, HDC dc);
WINAPI_EXPORT HWND WindowFromDC(HDC dc);

// Left and top come back as zero, so right and bottom are the client width and height.
// GetWindowRect uses screen coordinates and includes the frame; convert before comparing the two.
WINAPI_EXPORT BOOL GetClientRect(HWND hwnd, LPRECT rect);
WINAPI_EXPORT BOOL GetWindowRect(HWND hwnd, LPRECT rect);
WINAPI_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WINAPI_EXPORT BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Returns whether the window was visible before, not whether the call worked.
WINAPI_EXPORT BOOL ShowWindow(HWND hwnd, int command);
WINAPI_EXPORT BOOL IsWindowVisible(HWND hwnd);
WINAPI_EXPORT BOOL IsIconic(HWND hwnd);
WINAPI_EXPORT BOOL IsZoomed(HWND hwnd);
WINAPI_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
WINAPI_EXPORT BOOL IsWindowEnabled(HWND hwnd);
WINAPI_EXPORT HWND SetParent(HWND child, HWND newParent);
WINAPI_EXPORT HWND GetWindow(HWND hwnd, UINT command);
WINAPI_EXPORT HWND GetAncestor(HWND hwnd, UINT flags);
WINAPI_EXPORT HWND GetTopWindow(HWND hwnd);
WINAPI_EXPORT HWND GetDesktopWindow();
WINAPI_EXPORT HWND GetDlgItem(HWND dialog, int id);
WINAPI_EXPORT int GetDlgCtrlID(HWND hwnd);
WINAPI_EXPORT BOOL ClientToScreen(HWND hwnd, LPPOINT point);
WINAPI_EXPORT BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// A RECT can be passed as two points with a count of 2, because its four LONGs lie in the order of
// two POINTs. A null window stands for the screen.
WINAPI_EXPORT int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WINAPI_EXPORT HWND WindowFromPoint(POINT point);
WINAPI_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT point);
WINAPI_EXPORT BOOL BringWindowToTop(HWND hwnd);
WINAPI_EXPORT BOOL SetForegroundWindow(HWND hwnd);
WINAPI_EXPORT HWND GetForegroundWindow();
WINAPI_EXPORT HWND SetActiveWindow(HWND hwnd);
WINAPI_EXPORT HWND GetActiveWindow();
WINAPI_EXPORT BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
WINAPI_EXPORT BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// The callback returns nonzero to continue and zero to stop. Descendants are visited as well as
// direct children.
WINAPI_EXPORT BOOL EnumChildWindows(HWND parent, BOOL (*proc)(HWND, LPARAM), LPARAM lParam);

#define SW_SCROLLCHILDREN 0x0001
// These three go to ScrollWindowEx and are unrelated to the ShowWindow commands with the same
// prefix: SW_INVALIDATE and SW_SHOWMINIMIZED are both 2.
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
// Scroll bars of a window keep their range, page and position; the layer does not draw them.
WINAPI_EXPORT int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// Set cbSize and fMask in info first, as they are inputs; the remaining members are filled
// according to the mask.
WINAPI_EXPORT BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
WINAPI_EXPORT int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINAPI_EXPORT int GetScrollPos(HWND hwnd, int bar);
WINAPI_EXPORT BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
WINAPI_EXPORT BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
WINAPI_EXPORT BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
WINAPI_EXPORT BOOL EnableScrollBar(HWND hwnd, UINT bars, UINT arrows);
WINAPI_EXPORT BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);
WINAPI_EXPORT int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip, HRGN update,
                                 LPRECT updateRect, UINT flags);

WINAPI_EXPORT HWND SetFocus(HWND hwnd);
WINAPI_EXPORT HWND GetFocus();
// Sends mouse input to this window even when the pointer leaves it. Release it on button up, and
// treat WM_CAPTURECHANGED as the end of a drag, since capture can be taken away.
WINAPI_EXPORT HWND SetCapture(HWND hwnd);
WINAPI_EXPORT BOOL ReleaseCapture();
WINAPI_EXPORT HWND GetCapture();
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
// Synthesizes one transition. A press needs a second call with KEYEVENTF_KEYUP, or the key stays
// down.
WINAPI_EXPORT void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, ULONG_PTR extraInfo);

// Synthesized pointer input at the cursor: it takes the path a real pointer's input takes, so the window under
// the cursor is activated, focused and captured as by a real click. Moves are relative, or with
// MOUSEEVENTF_ABSOLUTE in 0..65535 across the primary screen.
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_ABSOLUTE 0x8000
// dx and dy are unsigned, yet relative moves can be negative: -5 travels as 0xFFFFFFFB and reads
// as -5 again once converted to LONG.
WINAPI_EXPORT void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);

#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct HARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};
struct INPUT {
    // Tells which union member is valid: INPUT_MOUSE for mi, INPUT_KEYBOARD for ki. Reading
    // another one reinterprets its bytes.
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};
typedef INPUT* LPINPUT;
// Plays the events in order, as mouse_event and keybd_event would; returns how many were taken (0 when the
// record size is not sizeof(INPUT)).
WINAPI_EXPORT UINT SendInput(UINT count, LPINPUT inputs, int size);
// VK_NUMLOCK's toggled bit is the keyboard's own NumLock state (read from the X server where there is one), and
// keypad keys arrive as digits or as navigation keys by it.
WINAPI_EXPORT SHORT GetKeyState(int virtualKey);
// Reports the key as it is now, while GetKeyState follows the messages the thread has taken from
// its queue. In both the top bit means down, so the SHORT is negative: test < 0.
WINAPI_EXPORT SHORT GetAsyncKeyState(int virtualKey);
// One request gives one WM_MOUSELEAVE or WM_MOUSEHOVER. Ask again when the pointer returns,
// typically on the next WM_MOUSEMOVE.
WINAPI_EXPORT BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
WINAPI_EXPORT BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track);
WINAPI_EXPORT BOOL GetCursorPos(LPPOINT point);
WINAPI_EXPORT BOOL SetCursorPos(int x, int y);

// ---- last input and pointer confinement ----
struct LASTINPUTINFO {
    UINT cbSize;
    // Subtract it from the current tick count as a DWORD to get the idle time, which stays right
    // across a wrap of the counter.
    DWORD dwTime;  // GetTickCount of the last key or mouse input
};
typedef LASTINPUTINFO* PLASTINPUTINFO;
WINAPI_EXPORT BOOL GetLastInputInfo(PLASTINPUTINFO info);
// Confines the pointer to a screen rectangle; null releases it.
WINAPI_EXPORT BOOL ClipCursor(const RECT* rect);
WINAPI_EXPORT BOOL GetClipCursor(LPRECT rect);
WINAPI_EXPORT HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Lasts until the next change. A window that wants its own cursor sets it in WM_SETCURSOR, because
// default handling restores the class cursor on mouse moves.
WINAPI_EXPORT HCURSOR SetCursor(HCURSOR cursor);
WINAPI_EXPORT HCURSOR GetCursor();
// Keeps a counter rather than a switch: the cursor shows while the count is zero or more. Pair
// each hide with one show, or the cursor stays hidden.
WINAPI_EXPORT int ShowCursor(BOOL show);
WINAPI_EXPORT UINT GetDoubleClickTime();

WINAPI_EXPORT int GetSystemMetrics(int index);
// The type behind data depends on action; for SPI_GETWORKAREA it is a RECT. A wrong type writes
// over unrelated memory.
WINAPI_EXPORT BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT winIni);
WINAPI_EXPORT HMONITOR MonitorFromPoint(POINT point, DWORD flags);
WINAPI_EXPORT HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
WINAPI_EXPORT HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
WINAPI_EXPORT BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
WINAPI_EXPORT DWORD GetSysColor(int index);
// The brush belongs to the system, so do not delete it.
WINAPI_EXPORT HBRUSH GetSysColorBrush(int index);

// Keep the clipboard open briefly and call CloseClipboard on each path after success. Call
// EmptyClipboard before SetClipboardData, so old formats do not remain beside the new data.
WINAPI_EXPORT BOOL OpenClipboard(HWND owner);
WINAPI_EXPORT BOOL CloseClipboard();
WINAPI_EXPORT BOOL EmptyClipboard();
WINAPI_EXPORT BOOL IsClipboardFormatAvailable(UINT format);
// CF_TEXT data is a GBK string; the handle stays the clipboard's until the next EmptyClipboard.
WINAPI_EXPORT HANDLE SetClipboardData(UINT format, HANDLE data);
WINAPI_EXPORT HANDLE GetClipboardData(UINT format);

WINAPI_EXPORT BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL SetRectEmpty(LPRECT rect);
WINAPI_EXPORT BOOL CopyRect(LPRECT dst, const RECT* src);
WINAPI_EXPORT BOOL OffsetRect(LPRECT rect, int dx, int dy);
WINAPI_EXPORT BOOL InflateRect(LPRECT rect, int dx, int dy);
// Returns FALSE and empties dst when there is no common area. Rectangles that merely touch at an
// edge do not intersect: {0,0,10,10} and {10,0,20,10} give nothing.
WINAPI_EXPORT BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// Subtracts b just when it covers a across the full width or height, so that one rectangle
// remains. Otherwise dst becomes a copy of a.
WINAPI_EXPORT BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL IsRectEmpty(const RECT* rect);
WINAPI_EXPORT BOOL EqualRect(const RECT* a, const RECT* b);
// Left and top count as inside, right and bottom do not: {0,0,10,10} contains (9,9) but not
// (10,10). Adjacent rectangles therefore share no point.
WINAPI_EXPORT BOOL PtInRect(const RECT* rect, POINT point);

WINAPI_EXPORT HMENU CreateMenu();
WINAPI_EXPORT HMENU CreatePopupMenu();
// Takes submenus with it. A menu attached to a window with SetMenu is destroyed along with that
// window, so destroy it by hand just when it is unattached.
WINAPI_EXPORT BOOL DestroyMenu(HMENU menu);
WINAPI_EXPORT BOOL IsMenu(HMENU menu);
// idOrSubMenu is a command id, or an HMENU cast to an integer when flags has MF_POPUP. It is
// pointer-sized for that second case.
WINAPI_EXPORT BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCSTR text);
WINAPI_EXPORT BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCSTR text);
WINAPI_EXPORT BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCSTR text);
WINAPI_EXPORT BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
WINAPI_EXPORT BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
WINAPI_EXPORT BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info);
WINAPI_EXPORT BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches a submenu and leaves it alive for the caller to reuse or destroy, whereas DeleteMenu
// destroys it too.
WINAPI_EXPORT BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
WINAPI_EXPORT int GetMenuItemCount(HMENU menu);
// An item that opens a submenu has no command id and gives 0xFFFFFFFF, which is -1 in the unsigned
// result.
WINAPI_EXPORT UINT GetMenuItemID(HMENU menu, int position);
WINAPI_EXPORT HMENU GetSubMenu(HMENU menu, int position);
// A missing item gives 0xFFFFFFFF, which has every flag set. Check for that value before testing
// MF_CHECKED or another bit.
WINAPI_EXPORT UINT GetMenuState(HMENU menu, UINT item, UINT flags);
WINAPI_EXPORT int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
WINAPI_EXPORT DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
WINAPI_EXPORT BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
WINAPI_EXPORT BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
WINAPI_EXPORT BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
// A top-level window's menu bar, in its non-client area above the client.
WINAPI_EXPORT HMENU GetMenu(HWND hwnd);
WINAPI_EXPORT BOOL SetMenu(HWND hwnd, HMENU menu);
WINAPI_EXPORT BOOL DrawMenuBar(HWND hwnd);
// Returns after the menu has closed. Messages are handled meanwhile, so objects the caller relies
// on can change during the call.
WINAPI_EXPORT BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
WINAPI_EXPORT BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);
WINAPI_EXPORT BOOL EndMenu();

// These renames are textual and ignore scope, so a class method called GetMessage or SendMessage
// is renamed as well. Its declaration and its callers must all see the same macros, or linking
// fails.
#define RegisterClassEx RegisterClassExA
#define RegisterClass RegisterClassA
#define UnregisterClass UnregisterClassA
#define GetClassInfoEx GetClassInfoExA
#define CreateWindowEx CreateWindowExA
// Puts an extended style of 0 in front and passes the rest on. As a function-like macro it has no
// address and needs exactly eleven arguments.
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, l)
#define CreateWindow CreateWindowA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetClassName GetClassNameA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define FindWindow FindWindowA
#define FindWindowEx FindWindowExA
#define SendMessage SendMessageA
#define SendMessageTimeout SendMessageTimeoutA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define RegisterWindowMessage RegisterWindowMessageA
#define MessageBox MessageBoxA
#define LoadCursor LoadCursorA
#define SystemParametersInfo SystemParametersInfoA
#define GetMonitorInfo GetMonitorInfoA
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
#define InsertMenuItem InsertMenuItemA
#define SetMenuItemInfo SetMenuItemInfoA
#define GetMenuItemInfo GetMenuItemInfoA
#define GetMenuString GetMenuStringA
