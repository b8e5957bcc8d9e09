// The socket window: creation of the shared instance, the event queue, and dispatch of queued readiness events to
// the registered sockets.
#include "net/esock_wnd.h"

#include <array>
#include <utility>

#include "core/gui_thread.h"
#include "net/esock.h"

namespace {

ESockWnd* gSocketWindow = nullptr;

// Few areas hand work to the socket window; a short table keeps the lookup trivial. Registered and read on the
// GUI thread only, like the window itself, so no lock is taken in the window procedure.
std::array<std::pair<UINT, SocketWindowHandler>, 4> gHandlers{};

SocketWindowHandler HandlerOf(UINT message) {
    for (const auto& [m, handler] : gHandlers)
        if (handler && m == message) return handler;
    return nullptr;
}

// The queue grows instead of dropping events, so no readiness is lost when many arrive before a drain.
EArray<SocketEvent>& EventQueue() {
    static EArray<SocketEvent> queue(64);
    return queue;
}

}  // namespace

ESockWnd* ESockWnd::Shared() {
    MyLock lock(NetworkMutex, 1);
    return gSocketWindow;
}

void ESockWnd::CreateShared() {
    MyLock lock(NetworkMutex, 1);
    if (gSocketWindow) return;
    auto* window = new ESockWnd;
    if (window->Create(0, 0, 0, 0, 0, 0, nullptr)) {
        window->autoDelete = 0;
        gSocketWindow = window;
        return;
    }
    MessageBoxA(nullptr, "网络窗口初始化失败。  ", "错误", MB_TOPMOST | MB_ICONERROR);
    delete window;
}

void ESockWnd::DeleteShared() {
    MyLock lock(NetworkMutex, 1);
    delete gSocketWindow;
    gSocketWindow = nullptr;
}

void ESockWnd::RegisterHandler(UINT message, SocketWindowHandler handler) {
    AssertGuiThread();
    for (auto& entry : gHandlers)
        if (entry.second && entry.first == message) {
            entry.second = handler;
            return;
        }
    if (!handler) return;
    for (auto& entry : gHandlers)
        if (!entry.second) {
            entry = {message, handler};
            return;
        }
}

LRESULT ESockWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SOCKET_EVENT) {
        if (SocketWindowHandler handler = HandlerOf(message)) {
            handler(wParam, lParam);
            return 0;
        }
    }
    if (message != WM_SOCKET_EVENT) return EWnd::WindowProc(message, wParam, lParam);
    QueueEvent(WM_SOCKET_EVENT, wParam, lParam);
    DrainQueue();
    return 0;
}

void ESockWnd::QueueEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    MyLock lock(NetworkMutex, 1);
    EventQueue().Add(SocketEvent{message, wParam, lParam});
}

int ESockWnd::QueuedEventCount() {
    MyLock lock(NetworkMutex, 1);
    return EventQueue().GetCount();
}

void ESockWnd::DrainQueue() {
    MyLock lock(NetworkMutex, 1);
    auto& queue = EventQueue();
    // Each event leaves the queue before its handler runs: a handler that pumps messages (a message box) drains
    // the rest itself, and no event is dispatched twice.
    while (queue.GetCount() > 0) {
        SocketEvent event = queue.GetAt(0);
        queue.Delete(0, 1);
        if (event.message == WM_SOCKET_EVENT) DispatchEvent(event.wParam, event.lParam);
    }
}

void ESockWnd::DispatchEvent(WPARAM socket, LPARAM lParam) {
    if (socket == 0 && lParam == 0) return;
    ESock* target = ESock::FindBySocket(static_cast<SOCKET>(socket));
    if (!target) return;
    int error = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
        case FD_READ: {
            ULONG pending = 0;
            if (ioctlsocket(static_cast<SOCKET>(socket), FIONREAD, &pending) != 0) error = WSAGetLastError();
            if (pending == 0 && error == 0) return;
            target->OnReceive(error);
            return;
        }
        case FD_WRITE:
            target->OnSend(error);
            return;
        case FD_OOB:
            target->OnOutOfBand(error);
            return;
        case FD_ACCEPT:
            target->OnAccept(error);
            return;
        case FD_CONNECT:
            target->OnConnect(error);
            return;
        case FD_CLOSE:
            target->OnClose(error);
            return;
        default:
            return;
    }
}
