// The listener serves exactly one connection of this user, and every wait ends at the block's limit.
#include "mainframe/loopback_listener.h"

#include "win32/handle_table.h"
#include "win32/synch.h"
#include "win32/systime.h"
#include "win32/user_secrets.h"
#include "win32/winsock.h"

namespace {

// The search for a free port starts here and goes upward.
constexpr int kFirstPort = 800;

// Waits until the socket is readable or the deadline (a GetTickCount64 value) passes; false on time-out or error.
bool WaitReadable(SOCKET s, ULONGLONG deadline) {
    ULONGLONG now = GetTickCount64();
    // This test also keeps the unsigned subtraction below from wrapping round.
    if (now >= deadline) return false;
    ULONGLONG left = deadline - now;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Splits the rest into seconds and microseconds: 1500 ms becomes 1 and 500000. Winsock ignores
    // the first argument of select.
    timeval limit{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &limit) > 0;
}

// Releases whatever the caller had opened, then publishes the code. The store comes last because
// the owner may free the block as soon as it sees an error.
DWORD Fail(LoopbackRequestBlock& block, int32_t code, SOCKET a, SOCKET b, bool started) {
    if (b != INVALID_SOCKET) closesocket(b);
    if (a != INVALID_SOCKET) closesocket(a);
    if (started) WSACleanup();
    block.error.store(code, std::memory_order_release);
    return 0;
}

}  // namespace

// Runs through start-up, bind, accept and read in one pass, and ends by setting either error or
// ready, never both.
DWORD WINAPI LoopbackListenerThread(LPVOID parameter) {
    auto& block = *static_cast<LoopbackRequestBlock*>(parameter);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return Fail(block, kLoopbackStartupFailed, INVALID_SOCKET, INVALID_SOCKET, false);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener == INVALID_SOCKET) return Fail(block, kLoopbackNoSocket, INVALID_SOCKET, INVALID_SOCKET, true);

    int port = kFirstPort;
    for (; port <= 65535; ++port) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<USHORT>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed bind leaves the socket unbound, so the same one can be tried on the next port.
        if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) break;
    }
    if (port > 65535) return Fail(block, kLoopbackNoPort, listener, INVALID_SOCKET, true);
    if (listen(listener, 5) != 0) return Fail(block, kLoopbackListenFailed, listener, INVALID_SOCKET, true);
    // Published only after listen succeeded, so whoever reads a nonzero port can connect at once,
    // even before accept is reached.
    block.port.store(port, std::memory_order_release);

    // One deadline covers both accepting and reading, so dropped connections or a slow sender
    // cannot stretch the wait. A limit of 0 or less expires at once.
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(block.waitLimitMs > 0 ? block.waitLimitMs : 0);
    SOCKET peer = INVALID_SOCKET;
    for (;;) {
        if (!WaitReadable(listener, deadline))
            return Fail(block, kLoopbackAcceptFailed, listener, INVALID_SOCKET, true);
        peer = accept(listener, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return Fail(block, kLoopbackAcceptFailed, listener, INVALID_SOCKET, true);
        // Only the library in a program of this user may hand over a request; anyone else is dropped.
        if (VxLoopbackPeerIsSameUser(peer)) break;
        // The listener stays open and goes on waiting for the right peer with the time that is
        // left.
        closesocket(peer);
    }

    int length = 0;
    // Leaves one byte of the 128 for the closing NUL.
    constexpr int kRoom = static_cast<int>(sizeof block.line) - 1;
    for (;;) {
        if (length >= kRoom || !WaitReadable(peer, deadline))
            return Fail(block, kLoopbackLineFailed, listener, peer, true);
        // The line may arrive in pieces, each appended to the last. A result of 0 means the peer
        // closed before finishing the line.
        int got = recv(peer, block.line + length, kRoom - length, 0);
        if (got <= 0) return Fail(block, kLoopbackLineFailed, listener, peer, true);
        length += got;
        // The line feed stays in the stored line. Leaving here before the room check lets a line
        // of exactly 127 bytes with its line feed pass.
        if (block.line[length - 1] == '\n') break;
    }
    block.line[length] = '\0';
    closesocket(peer);
    closesocket(listener);
    WSACleanup();
    // The release store makes the line visible to a reader that loads ready with acquire. The
    // block must not be touched after it, since its owner may then free it.
    block.ready.store(1, std::memory_order_release);
    return 0;
}

bool StartLoopbackListener(LoopbackRequestBlock& block) {
    HANDLE thread = CreateThread(nullptr, 0, LoopbackListenerThread, &block, 0, nullptr);
    if (!thread) {
        block.error.store(kLoopbackNoSocket, std::memory_order_release);
        return false;
    }
    // Closing the handle does not stop the thread; from here on the block is the only link to it.
    CloseHandle(thread);
    return true;
}
