// Anonymous pipes over a connected pair of local stream sockets, each end shut in the direction it does not
// carry: unlike a POSIX pipe, a socket lets PeekNamedPipe look at waiting bytes without taking them, and a write
// to a pipe nobody reads fails with an error code instead of a signal.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "win32/files_internal.h"

namespace vxfiles {

BOOL ReadPipe(const FileObject& pipe, char* buffer, DWORD size, LPDWORD read) {
    if (size == 0) return TRUE;
    ssize_t n;
    do n = ::read(pipe.fd, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(errno == ENOTCONN || errno == ECONNRESET ? ERROR_BROKEN_PIPE : ErrorFromErrno(errno));
    if (n == 0) return Fail(ERROR_BROKEN_PIPE);  // the write end is closed and everything was read
    if (read) *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL WritePipe(const FileObject& pipe, const char* data, DWORD size, LPDWORD written) {
    DWORD total = 0;
    while (total < size) {
        ssize_t n = send(pipe.fd, data + total, size - total, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (written) *written = total;
            return Fail(errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN ? ERROR_NO_DATA
                                                                                   : ErrorFromErrno(errno));
        }
        total += static_cast<DWORD>(n);
    }
    if (written) *written = total;
    return TRUE;
}

}  // namespace vxfiles

using namespace vxfiles;

BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize) {
    if (!hReadPipe || !hWritePipe) return Fail(ERROR_INVALID_PARAMETER);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return Fail(ErrorFromErrno(errno));
    shutdown(fds[0], SHUT_WR);
    shutdown(fds[1], SHUT_RD);
    if (nSize > 0) {
        int size = static_cast<int>(std::min<DWORD>(nSize, 1u << 20));
        setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    const bool inheritable = lpPipeAttributes && lpPipeAttributes->bInheritHandle;
    HANDLE ends[2];
    for (int i = 0; i < 2; ++i) {
        auto end = std::make_shared<FileObject>();
        end->fd = fds[i];
        end->pipe = true;
        end->inheritable = inheritable;
        ends[i] = VxHandleInsert(end);
    }
    *hReadPipe = ends[0];
    *hWritePipe = ends[1];
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead,
                   LPDWORD lpTotalBytesAvail, LPDWORD lpBytesLeftThisMessage) {
    auto pipe = VxHandleGet<FileObject>(hNamedPipe);
    if (!pipe || !pipe->pipe) return Fail(ERROR_INVALID_HANDLE);
    if (lpBytesRead) *lpBytesRead = 0;
    if (lpBytesLeftThisMessage) *lpBytesLeftThisMessage = 0;
    int waiting = 0;
    if (ioctl(pipe->fd, FIONREAD, &waiting) != 0) return Fail(ErrorFromErrno(errno));
    if (waiting == 0) {
        // Nothing waiting: a closed write end shows as a readable end-of-file.
        pollfd p{pipe->fd, POLLIN, 0};
        char probe;
        if (poll(&p, 1, 0) == 1 && recv(pipe->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            return Fail(ERROR_BROKEN_PIPE);
    }
    if (lpTotalBytesAvail) *lpTotalBytesAvail = static_cast<DWORD>(waiting);
    if (lpBuffer && nBufferSize > 0 && waiting > 0) {
        ssize_t n = recv(pipe->fd, lpBuffer, nBufferSize, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0 && lpBytesRead) *lpBytesRead = static_cast<DWORD>(n);
    }
    return TRUE;
}
