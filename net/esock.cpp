// The socket layer's sockets: creation into the socket table, blocking connect with name lookup, and closing
// that another thread may use to break a blocking call.
#include "net/esock.h"

#include <cstring>

#include "net/esock_wnd.h"
#include "win32/systime.h"

MyMutex NetworkMutex;
// Entries 0 to count - 1 are in use without gaps. The table points to the sockets but does not own
// them, and it is changed under NetworkMutex.
SocketTableState SocketTable{};

namespace {

constexpr int kLookupAttempts = 3;
// Ten steps of 50 ms make a pause of half a second between lookups.
constexpr int kLookupPauseSteps = 10;
constexpr DWORD kLookupPauseStepMs = 50;

}  // namespace

ESock::ESock() = default;

ESock::~ESock() {
    // Also takes this object out of the table, which would otherwise keep a pointer to a destroyed
    // socket.
    if (socket_ != INVALID_SOCKET) ESock::Close();
}

bool ESock::Create(int type, int protocol, int family) {
    MyLock lock(NetworkMutex, 1);
    if (!ESockWnd::Shared() || SocketTable.count >= kMaxSockets) return false;
    SOCKET s = socket(family, type, protocol);
    // Winsock is started on demand: the first failure for that reason starts it, and the creation
    // is tried once more.
    if (s == INVALID_SOCKET && WSAGetLastError() == WSANOTINITIALISED) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) == 0) s = socket(family, type, protocol);
    }
    if (s == INVALID_SOCKET) return false;
    socket_ = s;
    SocketTable.items[SocketTable.count++] = this;
    return true;
}

void ESock::Close() {
    MyLock lock(NetworkMutex, 1);
    SOCKET s = socket_;
    // Makes a second Close harmless, whichever thread comes first.
    if (s == INVALID_SOCKET) return;
    for (int i = 0; i < SocketTable.count; ++i) {
        if (SocketTable.items[i] != this) continue;
        memmove(&SocketTable.items[i], &SocketTable.items[i + 1], sizeof(ESock*) * (SocketTable.count - i - 1));
        --SocketTable.count;
        break;
    }
    // Marked invalid before the handle is closed, so the lookup loop in Connect sees it and gives
    // up; closesocket then breaks a call blocked on the socket.
    socket_ = INVALID_SOCKET;
    closesocket(s);
}

bool ESock::Connect(const char* host, UINT port, ULONG* address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // A dotted address is used directly; anything else comes back as INADDR_NONE and goes through
    // name lookup.
    to.sin_addr.s_addr = inet_addr(host);
    if (to.sin_addr.s_addr == INADDR_NONE) {
        hostent* entry = nullptr;
        for (int attempt = 0; attempt < kLookupAttempts && socket_ != INVALID_SOCKET; ++attempt) {
            entry = gethostbyname(host);
            if (entry || attempt + 1 == kLookupAttempts) break;
            // Sleeps in short steps so that a Close from another thread is noticed within about 50
            // ms.
            for (int step = 0; step < kLookupPauseSteps && socket_ != INVALID_SOCKET; ++step) Sleep(kLookupPauseStepMs);
        }
        if (socket_ == INVALID_SOCKET) return false;
        if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
            WSASetLastError(WSAEINVAL);
            return false;
        }
        memcpy(&to.sin_addr.s_addr, entry->h_addr_list[0], 4);
    }
    // Filled in before connecting, so the caller has the address, in network byte order, even when
    // the connection fails.
    if (address) *address = to.sin_addr.s_addr;
    to.sin_port = htons(static_cast<USHORT>(port));
    return connect(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

int ESock::Receive(void* buffer, int length, int flags) {
    return recv(socket_, static_cast<char*>(buffer), length, flags);
}

int ESock::Send(const void* buffer, int length, int flags) {
    return send(socket_, static_cast<const char*>(buffer), length, flags);
}

bool ESock::Accept(ESock& target, sockaddr* address, int* addressLength) {
    SOCKET s = accept(socket_, address, addressLength);
    if (s == INVALID_SOCKET) {
        SetLastError(static_cast<DWORD>(WSAGetLastError()));
        return false;
    }
    target.socket_ = s;
    return true;
}

bool ESock::AsyncSelect(long events) {
    MyLock lock(NetworkMutex, 1);
    ESockWnd* window = ESockWnd::Shared();
    // WSAAsyncSelect also switches the socket to non-blocking mode, so later calls on it may
    // return at once with WSAEWOULDBLOCK.
    return WSAAsyncSelect(socket_, window ? window->hwnd : nullptr, WM_SOCKET_EVENT, events) != SOCKET_ERROR;
}

ESock* ESock::FindBySocket(SOCKET s) {
    MyLock lock(NetworkMutex, 1);
    for (int i = 0; i < SocketTable.count; ++i)
        if (SocketTable.items[i]->socket_ == s) return SocketTable.items[i];
    return nullptr;
}
