// Window classes and the window table: creation with its message sequence, window longs, subclassing,
// destruction, and the default window procedure.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "win32/layer.h"
#include "win32/peer_channel.h"
#include "win32/window_internal.h"

namespace {

// Keeps the registered window classes and a table from handle to shared window data, and takes
// windows from creation to teardown. CreateWindowExA resolves a class, enters the window in the
// table, links it to its parent and runs the creation messages through VxCallWindow, which looks
// the handle up and calls the window's current procedure. DestroyWindow marks the whole subtree,
// sends WM_DESTROY downwards and WM_NCDESTROY upwards, and Unlink then drops each entry. Lookups
// go through a per-thread cache that is emptied once the removal counter has moved.
std::mutex gClassMutex;
std::vector<std::shared_ptr<WindowClassData>> gClasses;
ATOM gNextAtom = 0xC000;

std::shared_mutex gWindowMutex;
std::unordered_map<uintptr_t, std::shared_ptr<WindowData>> gWindows;
// Handles are never reused, so a message that outlives its window finds nothing instead of a stranger.
std::atomic<uintptr_t> gNextHandle{0x10010};
// Counts the windows that left the table; moved under the table's lock.
std::atomic<uint64_t> gWindowsRemoved{0};

// Each thread keeps its recent lookups, so painting asks the shared table once a window rather than once a call.
// An entry is good while no window has left the table since it was filled (a handle never stands for another
// window), so a destroyed window's data is never handed out.
struct LookupCache {
    static constexpr size_t kSlots = 64;
    struct Slot {
        uintptr_t id = 0;
        std::shared_ptr<WindowData> data;
    };
    uint64_t removed = 0;
    Slot slots[kSlots];
};
// The library is loaded with the program, never opened later, so its thread data sits at a fixed offset.
__attribute__((tls_model("initial-exec"))) thread_local LookupCache tLookups;
VxWindowBackend* gBackend = nullptr;

std::mutex gRegisteredMessageMutex;
std::unordered_map<std::string, UINT> gRegisteredMessages;

// Folds ASCII letters only, so the result doesn't depend on the locale. Class and registered
// message names are compared in this form.
std::string Lower(const char* s) {
    std::string out(s ? s : "");
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Accepts a name or an atom packed into the pointer. It locks gClassMutex itself, so a caller must
// not already hold it.
std::shared_ptr<WindowClassData> FindClass(LPCSTR name) {
    std::lock_guard lock(gClassMutex);
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& c : gClasses)
            if (c->atom == atom) return c;
        return nullptr;
    }
    std::string key = Lower(name);
    for (auto& c : gClasses)
        if (c->name == key) return c;
    return nullptr;
}

// The parent's list comes first because it needs VxFindWindowData, which may take gWindowMutex
// shared and could deadlock under the exclusive lock below.
void Unlink(const std::shared_ptr<WindowData>& w) {
    if (w->parent) {
        if (auto p = VxFindWindowData(w->parent)) std::erase(p->children, w->hwnd);
    }
    std::unique_lock lock(gWindowMutex);
    gWindows.erase(reinterpret_cast<uintptr_t>(w->hwnd));
    gWindowsRemoved.fetch_add(1, std::memory_order_release);
}

// A parent gets WM_DESTROY before its children. The child list is read after the parent's handler
// has run and then copied, since handlers may change it during the loop.
void SendDestroy(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return;
    VxCallWindow(hwnd, WM_DESTROY, 0, 0);
    auto children = w->children;
    for (HWND child : children) SendDestroy(child);
}

// Children end before their parent, so WM_NCDESTROY is the last message each window receives.
void SendNcDestroy(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return;
    auto children = w->children;
    for (HWND child : children) SendNcDestroy(child);
    // Timers and input state go before the last message, but the table entry stays until after it:
    // VxCallWindow has to find the window to deliver WM_NCDESTROY.
    VxKillWindowTimers(hwnd);
    VxForgetWindowInput(hwnd);
    VxCallWindow(hwnd, WM_NCDESTROY, 0, 0);
    if (gBackend) gBackend->WindowDestroyed(*w);
    Unlink(w);
}

}  // namespace

void VxSetWindowBackend(VxWindowBackend* backend) {
    gBackend = backend;
}

VxWindowBackend* VxGetWindowBackend() {
    return gBackend;
}

// Tries the thread's cache, then the table. Null, unknown and destroyed handles give null; a miss
// isn't cached, so a new window is found as soon as it enters the table.
std::shared_ptr<WindowData> VxFindWindowData(HWND hwnd) {
    if (!hwnd) return nullptr;
    const auto id = reinterpret_cast<uintptr_t>(hwnd);
    auto& cache = tLookups;
    if (const uint64_t removed = gWindowsRemoved.load(std::memory_order_acquire); removed != cache.removed) {
        for (auto& slot : cache.slots) slot = {};
        cache.removed = removed;
    }
    // Handles step by 4, so dropping two bits gives neighbours separate slots: 0x10010 >> 2 is
    // 16388, slot 4, and 0x10014 is slot 5. 0x10110, 64 handles on, returns to slot 4 and replaces
    // what was there.
    auto& slot = cache.slots[(id >> 2) % LookupCache::kSlots];
    if (slot.id == id) return slot.data;
    std::shared_lock lock(gWindowMutex);
    auto it = gWindows.find(id);
    if (it == gWindows.end()) return nullptr;
    // Under the lock no window leaves, so the entry holds only if none left since the cache was emptied.
    if (gWindowsRemoved.load(std::memory_order_relaxed) == cache.removed) slot = {id, it->second};
    return it->second;
}

std::vector<HWND> VxAllWindows() {
    std::shared_lock lock(gWindowMutex);
    std::vector<HWND> out;
    for (auto& [id, w] : gWindows) out.push_back(w->hwnd);
    // Handles only grow, so this is the order in which they were given out; the map alone has no
    // stable order. FindWindowA and FindWindowExA rely on it to return the oldest match.
    std::sort(out.begin(), out.end());
    return out;
}

// Calls the procedure directly on the current thread, without handing over to the window's own.
// The local pointer keeps the data alive if the procedure destroys its window.
LRESULT VxCallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = VxFindWindowData(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(gClassMutex);
    std::string key = Lower(wc->lpszClassName);
    for (auto& c : gClasses)
        if (c->name == key) {
            SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
            return 0;
        }
    auto c = std::make_shared<WindowClassData>();
    c->name = key;
    c->wc = *wc;
    // The caller's strings may not outlive this call, so neither pointer is kept; the name lives
    // on in c->name.
    c->wc.lpszClassName = nullptr;
    c->wc.lpszMenuName = nullptr;
    c->atom = gNextAtom++;
    gClasses.push_back(c);
    return c->atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return 0;
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

// FindClass must finish before the lock is taken, as it locks the same mutex. Existing windows
// keep their class through their own shared pointer.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    auto c = FindClass(className);
    if (!c) return FALSE;
    std::lock_guard lock(gClassMutex);
    std::erase(gClasses, c);
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* wc) {
    auto c = FindClass(className);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    wc->lpszClassName = className;
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (!cls) {
        SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    // HWND_MESSAGE is a marker, not a real handle, so it is dropped before the lookup below would
    // reject it. With WS_CHILD set, the request then fails as parentless.
    if (parent == HWND_MESSAGE) parent = nullptr;
    if (parent && !VxFindWindowData(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    auto w = std::make_shared<WindowData>();
    w->hwnd = reinterpret_cast<HWND>(gNextHandle.fetch_add(4));
    // The handles above belong to the sibling programs' aliases.
    if (VxIsAlias(w->hwnd) || reinterpret_cast<uintptr_t>(w->hwnd) > kVxAliasLast) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    if (style & WS_CHILD) {
        w->parent = parent;
        w->menuOrId = reinterpret_cast<LONG_PTR>(menu);
    } else {
        w->owner = parent;
    }
    w->instance = instance;
    w->text = windowName ? windowName : "";
    // CW_USEDEFAULT in x discards y as well, and in width discards height: a default x with y 50
    // gives 0, 0. A negative size makes an empty rectangle, while CREATESTRUCTA still shows the
    // size as given.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->thread = GetCurrentThreadId();
    VxEnsureThreadQueue();
    w->extra.assign(std::max(cls->wc.cbWndExtra, 0), 0);
    {
        // The window must be in the table before its first message, because VxCallWindow finds the
        // procedure by handle.
        std::unique_lock lock(gWindowMutex);
        gWindows[reinterpret_cast<uintptr_t>(w->hwnd)] = w;
    }
    if (w->parent) VxFindWindowData(w->parent)->children.push_back(w->hwnd);
    if (gBackend) gBackend->WindowCreated(*w);

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    HWND hwnd = w->hwnd;
    // A refused creation still ends with WM_NCDESTROY and leaves the table. SendNcDestroy does
    // nothing if the handler has already destroyed the window.
    auto fail = [&] {
        SendNcDestroy(hwnd);
        SetLastError(1400);
        return static_cast<HWND>(nullptr);
    };
    // WS_VISIBLE takes effect at the end, through ShowWindow, as in Win32.
    w->style &= ~WS_VISIBLE;
    if (!(style & WS_CHILD)) {
        MINMAXINFO mmi{};
        VxQueryMinMax(hwnd, mmi);
    }
    if (!IsWindow(hwnd)) return nullptr;
    // Zero from WM_NCCREATE refuses the window before WM_CREATE, so it gets no WM_DESTROY; -1 from
    // WM_CREATE brings both closing messages.
    if (!VxCallWindow(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
    VxRecalcClient(hwnd);
    if (VxCallWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        VxCallWindow(hwnd, WM_DESTROY, 0, 0);
        return fail();
    }
    // A WM_CREATE handler may have destroyed its own window. w still holds the data then, so the
    // check has to go by handle.
    if (!IsWindow(hwnd)) return nullptr;
    RECT client = w->client;
    VxCallWindow(hwnd, WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    VxCallWindow(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + client.left, w->rect.top + client.top));
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A handler may call DestroyWindow again while teardown is running; the flag turns that into a
    // successful no-op.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Windows this one owns go first, as Win32 does.
    for (HWND other : VxAllWindows()) {
        auto o = VxFindWindowData(other);
        // Going through DestroyWindow also takes down whatever the owned window owns in turn, and
        // the flag ends a cycle of owners.
        if (o && o->owner == hwnd && !o->destroying) DestroyWindow(other);
    }
    // Walks the subtree by index, because push_back may move the vector's storage during the loop.
    // Everything is marked before the first WM_DESTROY, so a handler that destroys one of its
    // children gets TRUE and the ordered teardown still covers that child.
    std::vector<HWND> tree{hwnd};
    for (size_t i = 0; i < tree.size(); ++i)
        if (auto t = VxFindWindowData(tree[i]))
            for (HWND c : t->children) tree.push_back(c);
    for (HWND h : tree)
        if (auto t = VxFindWindowData(h)) t->destroying = true;
    SendDestroy(hwnd);
    SendNcDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return VxFindWindowData(hwnd) ? TRUE : FALSE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        case GWLP_ID:
            return w->menuOrId;
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        default:
            // The sign test is needed: with an 8-byte LONG_PTR, an index of -4 would wrap round to
            // 4 in the sum and pass. The whole value must fit, so with 16 extra bytes index 8
            // passes and 9 fails.
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
                LONG_PTR v;
                memcpy(&v, w->extra.data() + index, sizeof v);
                return v;
            }
            SetLastError(1413);  // ERROR_INVALID_INDEX
            return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC:
            // Subclassing: the next VxCallWindow uses the new procedure, and the old one returned
            // can be given to CallWindowProcA to chain to it.
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWLP_HWNDPARENT:
            w->owner = reinterpret_cast<HWND>(value);
            break;
        case GWLP_ID:
            w->menuOrId = value;
            break;
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            // The layer keeps visibility itself; a style write never shows or hides the window.
            STYLESTRUCT st{static_cast<DWORD>(old), static_cast<DWORD>(value)};
            if (index == GWL_STYLE) st.styleNew = (st.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
            // The handler gets st by pointer and may alter styleNew, so the visible bit is put
            // back once more when the style is stored.
            VxCallWindow(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&st));
            if (index == GWL_STYLE)
                w->style = (st.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
            else
                w->exStyle = st.styleNew;
            if (gBackend) gBackend->StyleChanged(*w);
            VxCallWindow(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&st));
            break;
        }
        case GWLP_USERDATA:
            w->userData = value;
            break;
        default:
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
                memcpy(w->extra.data() + index, &value, sizeof value);
                break;
            }
            SetLastError(1413);
            return 0;
    }
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    // Extra bytes are read here at the width of a LONG, since the pointer-sized version would
    // refuse the last slot: with 8 extra bytes, a 4-byte LONG fits at index 4 and an 8-byte
    // LONG_PTR doesn't.
    if (index >= 0) {
        auto w = VxFindWindowData(hwnd);
        if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
        LONG v;
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        auto w = VxFindWindowData(hwnd);
        if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
        LONG old;
        memcpy(&old, w->extra.data() + index, sizeof old);
        memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    auto w = VxFindWindowData(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    std::string name;
    {
        std::lock_guard lock(gClassMutex);
        name = w->cls->name;
    }
    // Room is kept for the terminator: a six-letter name in a buffer of 4 yields three letters and
    // a zero, and 3 is returned.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return n;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (VxIsAlias(hwnd)) {
        // A sibling's alias: its process, whose main thread id is the process id.
        const DWORD pid = VxPeerProcessId(hwnd);
        if (processId) *processId = pid;
        return pid;
    }
    auto w = VxFindWindowData(hwnd);
    if (!w) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return w->thread;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// An unregistered class name must end the search at once, as a null cls matches windows of any
// class. A null windowName matches any title.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    auto cls = className ? FindClass(className) : nullptr;
    if (className && !cls) return nullptr;
    for (HWND h : VxAllWindows()) {
        auto w = VxFindWindowData(h);
        if (!w || (w->style & WS_CHILD)) continue;
        if (cls && w->cls != cls) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    auto cls = className ? FindClass(className) : nullptr;
    if (className && !cls) return nullptr;
    // Candidates are passed over until childAfter turns up, and the search begins with the one
    // after it; if it isn't among the candidates, nothing is found. A null parent searches the
    // windows without WS_CHILD.
    bool past = childAfter == nullptr;
    for (HWND h : VxAllWindows()) {
        auto w = VxFindWindowData(h);
        if (!w) continue;
        const bool child = (w->style & WS_CHILD) != 0;
        if (parent ? (!child || w->parent != parent) : child) continue;
        if (!past) {
            past = h == childAfter;
            continue;
        }
        if (cls && w->cls != cls) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

HWND GetParent(HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    auto w = VxFindWindowData(hwnd);
    // Climbs from hwnd, so a grandchild counts, a window isn't its own child, and owners don't
    // count.
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent) return TRUE;
        w = VxFindWindowData(w->parent);
    }
    return FALSE;
}

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) return 0;
    std::lock_guard lock(gRegisteredMessageMutex);
    std::string key = Lower(name);
    auto it = gRegisteredMessages.find(key);
    if (it != gRegisteredMessages.end()) return it->second;
    // Names are never removed, so the table's size gives an unused id: the first name gets 0xC000,
    // the second 0xC001. The mutex keeps lookup and insertion one step.
    UINT id = 0xC000 + static_cast<UINT>(gRegisteredMessages.size());
    gRegisteredMessages[key] = id;
    return id;
}
