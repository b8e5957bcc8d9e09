// User-input services: the tick of the last real input (for idle locks) and the rectangle the pointer is
// confined to (ClipCursor), which the layer enforces by moving the pointer back inside.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "win32/systime.h"
#include "win32/window_internal.h"
#include "win32/winuser.h"

namespace {
std::atomic<DWORD> gLastInputTick{0};
std::atomic<bool> gLastInputKnown{false};
std::mutex gClipMutex;
bool gClipping = false;
RECT gClip{};
}  // namespace

void VxNoteUserInput() {
    gLastInputTick = GetTickCount();
    gLastInputKnown = true;
}

bool VxClampToCursorClip(POINT& p) {
    std::lock_guard lock(gClipMutex);
    if (!gClipping) return false;
    POINT q{std::clamp(p.x, gClip.left, gClip.right - 1), std::clamp(p.y, gClip.top, gClip.bottom - 1)};
    bool moved = q.x != p.x || q.y != p.y;
    p = q;
    return moved;
}

BOOL GetLastInputInfo(PLASTINPUTINFO info) {
    if (!info || info->cbSize != sizeof(LASTINPUTINFO)) return FALSE;
    // Before any input the session counts as active from the start.
    if (!gLastInputKnown) VxNoteUserInput();
    info->dwTime = gLastInputTick;
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    {
        std::lock_guard lock(gClipMutex);
        gClipping = rect && rect->right > rect->left && rect->bottom > rect->top;
        if (gClipping) gClip = *rect;
    }
    POINT p{};
    if (gClipping && GetCursorPos(&p) && VxClampToCursorClip(p)) SetCursorPos(p.x, p.y);
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
    if (!rect) return FALSE;
    std::lock_guard lock(gClipMutex);
    if (gClipping) {
        *rect = gClip;
    } else {
        int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        *rect = RECT{0, 0, w > 0 ? w : GetSystemMetrics(SM_CXSCREEN), h > 0 ? h : GetSystemMetrics(SM_CYSCREEN)};
    }
    return TRUE;
}
