// The boards' scroll-bar gesture.
#include "views/scroll_gesture.h"

#include "core/emap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// The window procedures the bars had before they were watched.
EMap<HWND, WNDPROC>& PreviousScrollBarProcs() {
    static EMap<HWND, WNDPROC> procs(10);
    return procs;
}

LRESULT CALLBACK ScrollBarSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Set before the old procedure runs, because a standard scroll bar follows the mouse inside
    // its own handling of the button press.
    if (msg == WM_LBUTTONDOWN) ScrollingInProgress = 1;
    // lParam is the window gaining the capture, null when none does, so losing it either way ends
    // the gesture.
    if (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != hwnd) {
        ScrollingInProgress = 0;
        PostToMainFrame(WM_UPDATE_SUBSCRIPTION);
    }
    WNDPROC previous = nullptr;
    if (!PreviousScrollBarProcs().Lookup(hwnd, previous) || !previous) return 0;
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

}  // namespace

void WatchScrollGesture(HWND bar) {
    // Watch a bar once only: a second call would record this procedure as its own predecessor and
    // calls would never end.
    if (WNDPROC* slot = PreviousScrollBarProcs().GetOrAdd(bar))
        *slot = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollBarSubclassProc)));
}

void UnwatchScrollGesture(HWND bar) {
    WNDPROC previous = nullptr;
    if (!PreviousScrollBarProcs().Lookup(bar, previous)) return;
    // Restored before the entry goes, so no message meets the watching procedure without a
    // predecessor.
    SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    PreviousScrollBarProcs().Remove(bar);
}
