// The screen as the system asks about it: system metrics, the work area, monitors, and clipboard text.
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <cstring>
#include <mutex>

#include "win32/layer.h"
#include "win32/memoryapi.h"
#include "win32/winuser.h"

namespace {

// Answers metric, monitor and clipboard calls from Qt's screen list and clipboard. Without an
// application or a primary screen, the geometry falls back to a fixed 1920 by 1080 rectangle, so
// metrics and monitor queries still work. Monitor calls pass around handles that encode an index
// into the current screen list. Clipboard text is converted between GBK and UTF-16 on its way
// through, and setting or reading it requires OpenClipboard first.
QRect ScreenGeometry(bool work) {
    if (!VxHasApplication()) return QRect(0, 0, 1920, 1080);
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return QRect(0, 0, 1920, 1080);
    return work ? s->availableGeometry() : s->geometry();
}

// RECT edges are exclusive while QRect::right() is the last pixel inside, so the width is added
// instead: a 1920-wide screen at 0 gives right 1920, not 1919.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// An empty list means no application or no screens; callers then act as if there were one monitor
// with index 0.
QList<QScreen*> Screens() {
    return VxHasApplication() ? QGuiApplication::screens() : QList<QScreen*>{};
}

// Monitor handles are the screen's position plus one, so a handle never names another screen while it lives.
HMONITOR MonitorHandle(int index) {
    // The first screen is 0x4D00 and the second 0x4D01, so no valid handle equals null.
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x4D00 + index));
}

int MonitorIndex(HMONITOR m) {
    auto v = reinterpret_cast<uintptr_t>(m);
    if (v < 0x4D00) return -1;
    int i = static_cast<int>(v - 0x4D00);
    // The limit is at least one, so 0x4D00 stays valid with no screens, while a handle beyond the
    // current list gives -1.
    return i < std::max<int>(1, static_cast<int>(Screens().size())) ? i : -1;
}

// The mutex is held only within a call; the flag is what spans the time from OpenClipboard to
// CloseClipboard.
std::mutex gClipMutex;
bool gClipOpen = false;

}  // namespace

int GetSystemMetrics(int index) {
    QRect screen = ScreenGeometry(false);
    QRect work = ScreenGeometry(true);
    switch (index) {
        case SM_CXSCREEN:
            return screen.width();
        case SM_CYSCREEN:
            return screen.height();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CXHTHUMB:
        case SM_CYVTHUMB:
            return 17;
        case SM_CYCAPTION:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYMENU:
            return 20;
        case SM_CXFULLSCREEN:
            return work.width();
        // Takes off the caption height reported by SM_CYCAPTION: a work area 1080 high leaves
        // 1061. Keep the two numbers in step.
        case SM_CYFULLSCREEN:
            return work.height() - 19;
        case SM_CXMIN:
            return 112;
        case SM_CYMIN:
            return 27;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_CXMINTRACK:
            return 112;
        case SM_CYMINTRACK:
            return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        // The extra 8 equals the 4-pixel frame of SM_CXFRAME on both sides, so a 1920-wide work
        // area gives 1928.
        case SM_CXMAXIMIZED:
            return work.width() + 8;
        case SM_CYMAXIMIZED:
            return work.height() + 8;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK:
            return 13;
        case SM_XVIRTUALSCREEN:
        // The origin can be negative: a 1280-wide screen at -1280 beside a 1920-wide one at 0
        // gives left -1280 and, for SM_CXVIRTUALSCREEN, width 3200. With no screens the union is
        // null and the fallback rectangle is used.
        case SM_YVIRTUALSCREEN: {
            QRect all;
            for (QScreen* s : Screens()) all |= s->geometry();
            if (all.isNull()) all = screen;
            return index == SM_XVIRTUALSCREEN ? all.left() : all.top();
        }
        case SM_CXVIRTUALSCREEN:
        case SM_CYVIRTUALSCREEN: {
            QRect all;
            for (QScreen* s : Screens()) all |= s->geometry();
            if (all.isNull()) all = screen;
            return index == SM_CXVIRTUALSCREEN ? all.width() : all.height();
        }
        case SM_CMONITORS:
            return std::max<int>(1, static_cast<int>(Screens().size()));
        default:
            return 0;
    }
}

// Only these two queries are answered; other actions return FALSE and leave the caller's data
// untouched.
BOOL SystemParametersInfoA(UINT action, UINT, LPVOID data, UINT) {
    switch (action) {
        case SPI_GETWORKAREA:
            if (!data) return FALSE;
            *static_cast<RECT*>(data) = ToRect(ScreenGeometry(true));
            return TRUE;
        case SPI_GETMENUANIMATION:
            if (!data) return FALSE;
            *static_cast<BOOL*>(data) = FALSE;
            return TRUE;
        default:
            return FALSE;
    }
}

// A screen containing the point wins whatever the flags say; they matter only when the point lies
// outside them all.
HMONITOR MonitorFromPoint(POINT p, DWORD flags) {
    auto screens = Screens();
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(QPoint(p.x, p.y))) return MonitorHandle(i);
    // With no screen list, the fallback rectangle stands for monitor 0.
    if (screens.isEmpty() && ScreenGeometry(false).contains(QPoint(p.x, p.y))) return MonitorHandle(0);
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTONEAREST && !screens.isEmpty()) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < screens.size(); ++i) {
            QRect g = screens[i]->geometry();
            // Each distance is 0 while the point lies within the screen's span on that axis.
            // QRect::right() is inclusive, so x 1930 against a screen ending at 1919 gives 11.
            long dx = std::max({0, g.left() - p.x, p.x - g.right()});
            long dy = std::max({0, g.top() - p.y, p.y - g.bottom()});
            // Squared distances order the screens just as real ones would, without a square root.
            // The strict comparison lets the earlier screen win a tie.
            if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = i;
            }
        }
        return MonitorHandle(best);
    }
    // Reached for the primary default, or for the nearest when there are no screens; index 0 then
    // serves as the primary.
    int primary = 0;
    if (VxHasApplication())
        for (int i = 0; i < screens.size(); ++i)
            if (screens[i] == QGuiApplication::primaryScreen()) primary = i;
    return MonitorHandle(primary);
}

HMONITOR MonitorFromRect(LPCRECT r, DWORD flags) {
    if (!r) return nullptr;
    // The centre point decides, not the overlap: a rectangle from 1800 to 2400 has its centre at
    // 2100 and belongs to a second screen starting at 1920.
    return MonitorFromPoint(POINT{(r->left + r->right) / 2, (r->top + r->bottom) / 2}, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    // A window without a rectangle is treated as being at the origin, unless the caller asked for
    // null.
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, flags);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    int i = MonitorIndex(monitor);
    // The caller must set cbSize beforehand. A larger structure is accepted, but only the
    // MONITORINFO fields are filled.
    if (i < 0 || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    auto screens = Screens();
    // The other branch serves the index 0 that MonitorIndex accepts when there are no screens.
    if (i < screens.size()) {
        info->rcMonitor = ToRect(screens[i]->geometry());
        info->rcWork = ToRect(screens[i]->availableGeometry());
        info->dwFlags = screens[i] == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    } else {
        info->rcMonitor = ToRect(ScreenGeometry(false));
        info->rcWork = ToRect(ScreenGeometry(true));
        info->dwFlags = MONITORINFOF_PRIMARY;
    }
    return TRUE;
}

// ---- clipboard ----

// The clipboard owns the block a caller hands it and the block it hands out, until the next EmptyClipboard
// (or the next read); a caller's plain text pointer is copied as it always was.
namespace {
HGLOBAL gClipOwned = nullptr;
HGLOBAL gClipOut = nullptr;
// Takes the handle by reference and nulls it, so a repeated call cannot free the same block twice.
void FreeClipBlock(HGLOBAL& block) {
    if (block) GlobalFree(block);
    block = nullptr;
}
}  // namespace

BOOL OpenClipboard(HWND) {
    std::lock_guard lock(gClipMutex);
    // Fails at once instead of waiting, even for the caller that already has it open, so each
    // successful open needs one CloseClipboard.
    if (gClipOpen) return FALSE;
    gClipOpen = true;
    return TRUE;
}

// Frees no blocks, so one obtained from GetClipboardData remains valid after closing.
BOOL CloseClipboard() {
    std::lock_guard lock(gClipMutex);
    bool was = gClipOpen;
    gClipOpen = false;
    return was ? TRUE : FALSE;
}

BOOL EmptyClipboard() {
    std::lock_guard lock(gClipMutex);
    if (!gClipOpen) return FALSE;
    // Releases only the block handed in by a caller; the one given out by GetClipboardData lasts
    // until the next successful read replaces it.
    FreeClipBlock(gClipOwned);
    if (VxHasApplication()) QGuiApplication::clipboard()->clear();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT && format != CF_OEMTEXT && format != CF_UNICODETEXT) return FALSE;
    return VxHasApplication() && !QGuiApplication::clipboard()->text().isEmpty();
}

// When data locks as a global block, the clipboard takes ownership and the caller must not free it
// afterwards; a plain text pointer stays with the caller.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard lock(gClipMutex);
    if (!gClipOpen || !data || (format != CF_TEXT && format != CF_OEMTEXT)) return nullptr;
    // A null result from GlobalLock means data is taken as a plain NUL-terminated string.
    auto* locked = static_cast<const char*>(GlobalLock(data));
    const char* text = locked ? locked : static_cast<const char*>(data);
    SIZE_T size = locked ? GlobalSize(data) : strlen(text) + 1;
    // Reading stops at the first NUL or the end of the block, so a block without a terminator is
    // not overrun. The text must be converted before the unlock below, since it points into the
    // block.
    std::u16string wide = VxGbkToUtf16(std::string(text, strnlen(text, size)));
    if (locked) {
        GlobalUnlock(data);
        FreeClipBlock(gClipOwned);
        gClipOwned = data;
    }
    if (VxHasApplication())
        QGuiApplication::clipboard()->setText(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard lock(gClipMutex);
    if (!gClipOpen || (format != CF_TEXT && format != CF_OEMTEXT) || !VxHasApplication()) return nullptr;
    QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return nullptr;
    std::string gbk =
        VxUtf16ToGbk(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
    // Each successful read invalidates the block returned by the previous one, so callers must
    // copy text they want to keep.
    FreeClipBlock(gClipOut);
    // The extra byte holds the NUL: two 2-byte GBK characters need 5 bytes.
    gClipOut = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
    if (!gClipOut) return nullptr;
    memcpy(gClipOut, gbk.c_str(), gbk.size() + 1);
    return gClipOut;
}
