// Winsock's surface: Winsock's structures, option numbers and fd_set turned into the layer's plain socket calls,
// the per-thread results of inet_ntoa and gethostbyname, start-up, and the byte-order helpers.
#include "win32/winsock.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win32/winsock_internal.h"

// The four helpers swap bytes unconditionally, which would be wrong on a host whose own order is
// already network order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte-order helpers assume a little-endian host");

// Both halves of the layer speak Winsock's numbers; the header and the shared table must agree.
static_assert(WSAEINTR == vxsock::kWsaEIntr && WSAEFAULT == vxsock::kWsaEFault && WSAEINVAL == vxsock::kWsaEInval);
static_assert(WSAEWOULDBLOCK == vxsock::kWsaEWouldBlock && WSAEINPROGRESS == vxsock::kWsaEInProgress);
static_assert(WSAENOTSOCK == vxsock::kWsaENotSock && WSAENOPROTOOPT == vxsock::kWsaENoProtoOpt);
static_assert(WSAEAFNOSUPPORT == vxsock::kWsaEAfNoSupport && WSAEADDRINUSE == vxsock::kWsaEAddrInUse);
static_assert(WSAECONNRESET == vxsock::kWsaEConnReset && WSAECONNREFUSED == vxsock::kWsaEConnRefused);
static_assert(WSAETIMEDOUT == vxsock::kWsaETimedOut && WSAESHUTDOWN == vxsock::kWsaEShutdown);
static_assert(WSAEMSGSIZE == vxsock::kWsaEMsgSize && WSAENOTCONN == vxsock::kWsaENotConn);
static_assert(WSAVERNOTSUPPORTED == vxsock::kWsaVerNotSupported && WSANOTINITIALISED == vxsock::kWsaNotInitialised);
static_assert(WSAHOST_NOT_FOUND == vxsock::kWsaHostNotFound);
static_assert(FD_READ == vxsock::kFdRead && FD_WRITE == vxsock::kFdWrite && FD_OOB == vxsock::kFdOob);
static_assert(FD_ACCEPT == vxsock::kFdAccept && FD_CONNECT == vxsock::kFdConnect && FD_CLOSE == vxsock::kFdClose);
// send, recv and their datagram forms hand the caller's flags on unconverted, so these values have
// to match exactly.
static_assert(MSG_OOB == vxsock::kMsgOob && MSG_PEEK == vxsock::kMsgPeek && MSG_WAITALL == vxsock::kMsgWaitAll);
static_assert(MSG_DONTROUTE == vxsock::kMsgDontRoute);
static_assert(AF_INET == vxsock::kAfInet && SOCK_STREAM == vxsock::kSockStream && SOCK_DGRAM == vxsock::kSockDgram);

namespace {

// The two sides have their own marker for no socket, so the invalid id is translated rather than
// cast.
SOCKET ToSocket(vxsock::Id id) {
    return id == vxsock::kInvalidId ? INVALID_SOCKET : static_cast<SOCKET>(id);
}

// Records the error itself, so callers just return SOCKET_ERROR. Address and port stay in network
// byte order on the way through, and a length above sizeof(sockaddr_in) is accepted.
bool ReadEndpoint(const sockaddr* name, int nameLen, vxsock::Endpoint& at) {
    if (!name || nameLen < static_cast<int>(sizeof(sockaddr_in))) {
        vxsock::Fail(WSAEFAULT);
        return false;
    }
    sockaddr_in in;
    // Copying avoids reading the caller's buffer through a sockaddr_in pointer, which could be
    // misaligned.
    memcpy(&in, name, sizeof in);
    if (in.sin_family != AF_INET) {
        vxsock::Fail(WSAEAFNOSUPPORT);
        return false;
    }
    at.addr = in.sin_addr.s_addr;
    at.port = in.sin_port;
    return true;
}

// Writes an address where the caller asked for one; a buffer too small for it is WSAEFAULT.
bool WriteEndpoint(const vxsock::Endpoint& at, sockaddr* name, int* nameLen) {
    // Both pointers null means the caller does not want the address, which succeeds. One null
    // without the other is a fault.
    if (!name && !nameLen) return true;
    if (!name || !nameLen || *nameLen < static_cast<int>(sizeof(sockaddr_in))) {
        vxsock::Fail(WSAEFAULT);
        return false;
    }
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = at.port;
    in.sin_addr.s_addr = at.addr;
    memcpy(name, &in, sizeof in);
    *nameLen = sizeof in;
    return true;
}

// A false return leaves option unset and records no error; the callers turn it into
// WSAENOPROTOOPT.
bool ToOption(int level, int optName, vxsock::Option& option) {
    if (level == SOL_SOCKET) {
        switch (optName) {
            case SO_REUSEADDR:
                option = vxsock::Option::ReuseAddr;
                return true;
            case SO_BROADCAST:
                option = vxsock::Option::Broadcast;
                return true;
            case SO_SNDBUF:
                option = vxsock::Option::SndBuf;
                return true;
            case SO_RCVBUF:
                option = vxsock::Option::RcvBuf;
                return true;
            case SO_SNDTIMEO:
                option = vxsock::Option::SndTimeo;
                return true;
            case SO_RCVTIMEO:
                option = vxsock::Option::RcvTimeo;
                return true;
            case SO_ERROR:
                option = vxsock::Option::Error;
                return true;
            default:
                return false;
        }
    }
    if (level == IPPROTO_TCP && optName == TCP_NODELAY) {
        option = vxsock::Option::NoDelay;
        return true;
    }
    return false;
}

bool IsFlag(vxsock::Option option) {
    return option == vxsock::Option::ReuseAddr || option == vxsock::Option::Broadcast ||
           option == vxsock::Option::NoDelay;
}

void ReadSet(const fd_set* set, std::vector<vxsock::Id>& ids) {
    if (!set) return;
    // The count comes from the caller's structure, so it is capped at FD_SETSIZE to keep the loop
    // inside fd_array.
    u_int count = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    for (u_int i = 0; i < count; ++i) ids.push_back(set->fd_array[i]);
}

// Replaces the set's contents. There is no bounds check, so ids must hold at most FD_SETSIZE
// entries, which relies on Select returning no more than it was given.
void WriteSet(fd_set* set, const std::vector<vxsock::Id>& ids) {
    if (!set) return;
    set->fd_count = 0;
    for (auto id : ids) set->fd_array[set->fd_count++] = static_cast<SOCKET>(id);
}

// Owns the storage that entry points into. Copying a filled result would leave the copy's pointers
// aimed at the source object.
struct HostResult {
    std::string name;
    std::vector<uint32_t> addrs;
    std::vector<char*> addrList;
    char* aliases[1] = {nullptr};
    hostent entry{};
};

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    BYTE major = LOBYTE(versionRequested);
    BYTE minor = HIBYTE(versionRequested);
    if (!data) return WSAEFAULT;
    // The low byte is the major version. Anything below 1.1 is refused, and the code is the return
    // value itself rather than the thread's last error.
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    memset(data, 0, sizeof *data);
    // Requests from 2.2 upwards settle on 2.2 and lower ones are granted as asked: 1.1 stays 1.1,
    // 2.0 stays 2.0, 3.0 becomes 2.2.
    data->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    strcpy(data->szDescription, "WinSock 2.0");
    strcpy(data->szSystemStatus, "Running");
    // Reached after the checks, so a refused call leaves nothing for WSACleanup to undo.
    vxsock::Startup();
    return 0;
}

int WSACleanup() {
    return vxsock::Cleanup() ? 0 : vxsock::Fail(WSANOTINITIALISED);
}

// As on Windows, the Winsock error is the thread's last error.
int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}
void WSASetLastError(int error) {
    SetLastError(static_cast<DWORD>(error));
}

SOCKET socket(int af, int type, int protocol) {
    return ToSocket(vxsock::Open(af, type, protocol));
}

int closesocket(SOCKET s) {
    return vxsock::Close(s);
}

int bind(SOCKET s, const sockaddr* name, int nameLen) {
    vxsock::Endpoint at;
    if (!ReadEndpoint(name, nameLen, at)) return SOCKET_ERROR;
    return vxsock::Bind(s, at);
}

int listen(SOCKET s, int backlog) {
    return vxsock::Listen(s, backlog);
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrLen) {
    // Checked before accepting: if the address buffer were found too small afterwards, a
    // connection would already have been taken and its socket lost to the caller.
    if ((addr || addrLen) && (!addr || !addrLen || *addrLen < static_cast<int>(sizeof(sockaddr_in)))) {
        vxsock::Fail(WSAEFAULT);
        return INVALID_SOCKET;
    }
    vxsock::Endpoint peer;
    SOCKET accepted = ToSocket(vxsock::Accept(s, &peer));
    if (accepted != INVALID_SOCKET) WriteEndpoint(peer, addr, addrLen);
    return accepted;
}

int connect(SOCKET s, const sockaddr* name, int nameLen) {
    vxsock::Endpoint to;
    if (!ReadEndpoint(name, nameLen, to)) return SOCKET_ERROR;
    return vxsock::Connect(s, to);
}

int send(SOCKET s, const char* buf, int len, int flags) {
    return vxsock::Send(s, buf, len, flags);
}
int recv(SOCKET s, char* buf, int len, int flags) {
    return vxsock::Recv(s, buf, len, flags);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int toLen) {
    vxsock::Endpoint at;
    // The destination is required here, even on a connected socket: a null address fails with
    // WSAEFAULT.
    if (!ReadEndpoint(to, toLen, at)) return SOCKET_ERROR;
    return vxsock::SendTo(s, buf, len, flags, at);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromLen) {
    // Tested before receiving, since a datagram taken from the queue could not be put back when
    // the address buffer turns out unusable.
    if ((from || fromLen) && (!from || !fromLen || *fromLen < static_cast<int>(sizeof(sockaddr_in))))
        return vxsock::Fail(WSAEFAULT);
    vxsock::Endpoint at;
    int received = vxsock::RecvFrom(s, buf, len, flags, &at);
    // A datagram cut to fit the buffer reports WSAEMSGSIZE but still has a sender, so the address
    // is written in that case too.
    if (received >= 0 || WSAGetLastError() == WSAEMSGSIZE) WriteEndpoint(at, from, fromLen);
    return received;
}

int select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
    std::vector<vxsock::Id> readable, writable, failed;
    ReadSet(readfds, readable);
    ReadSet(writefds, writable);
    ReadSet(exceptfds, failed);
    // With no socket in any set the call fails at once, so it cannot serve as a sleep.
    if (readable.empty() && writable.empty() && failed.empty()) return vxsock::Fail(WSAEINVAL);
    // Stays -1, no time limit, when the caller passes no timeout.
    int timeoutMs = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return vxsock::Fail(WSAEINVAL);
        // Microseconds round up, so a wait of 1 becomes 1 ms instead of a poll, while 0 stays 0.
        // One second and 500 microseconds give 1000 + 1499 / 1000 = 1001. The wide type keeps the
        // multiplication from overflowing before the cap at INT_MAX.
        long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
        timeoutMs = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    // Each list is both input and output: it goes in with the sockets to watch and is written back
    // to its set afterwards. A set the caller left out is passed as null.
    int ready = vxsock::Select(readfds ? &readable : nullptr, writefds ? &writable : nullptr,
                               exceptfds ? &failed : nullptr, timeoutMs);
    // On failure the caller's sets keep their contents.
    if (ready < 0) return SOCKET_ERROR;
    WriteSet(readfds, readable);
    WriteSet(writefds, writable);
    WriteSet(exceptfds, failed);
    return ready;
}

int shutdown(SOCKET s, int how) {
    return vxsock::Shutdown(s, how);
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    if (!argp) return vxsock::Fail(WSAEFAULT);
    // FIONBIO has its top bit set, so as a long it may be negative or positive depending on the
    // width of long. Cutting both sides to 32 bits makes them compare equal.
    switch (static_cast<uint32_t>(cmd)) {
        case static_cast<uint32_t>(FIONBIO):
            return vxsock::SetNonBlocking(s, *argp != 0);
        case static_cast<uint32_t>(FIONREAD): {
            uint32_t count = 0;
            if (vxsock::PendingBytes(s, count) < 0) return SOCKET_ERROR;
            *argp = count;
            return 0;
        }
        default:
            return vxsock::Fail(WSAEINVAL);
    }
}

int setsockopt(SOCKET s, int level, int optName, const char* optVal, int optLen) {
    vxsock::Option option;
    // Error can be read but not set, so it is refused like an unknown option.
    if (!ToOption(level, optName, option) || option == vxsock::Option::Error) return vxsock::Fail(WSAENOPROTOOPT);
    // A flag may come as a one-byte BOOL; every other option is a 32-bit integer (time-outs in milliseconds).
    int minLen = IsFlag(option) ? 1 : 4;
    if (!optVal || optLen < minLen) return vxsock::Fail(WSAEFAULT);
    int32_t value = 0;
    // Fewer than four bytes gets this far for flags alone, and then just the first byte counts.
    if (optLen >= 4) {
        memcpy(&value, optVal, 4);
    } else {
        value = optVal[0];
    }
    // Any nonzero value switches a flag on, so 256 or a byte of 0xFF becomes 1.
    if (IsFlag(option)) value = value != 0;
    return vxsock::SetOption(s, option, value);
}

int getsockopt(SOCKET s, int level, int optName, char* optVal, int* optLen) {
    vxsock::Option option;
    if (!ToOption(level, optName, option)) return vxsock::Fail(WSAENOPROTOOPT);
    // Reading needs room for four bytes even for a flag, though setting one accepts a single byte.
    // The length is set to 4 on success.
    if (!optVal || !optLen || *optLen < 4) return vxsock::Fail(WSAEFAULT);
    int value = 0;
    if (vxsock::GetOption(s, option, value) < 0) return SOCKET_ERROR;
    int32_t out = value;
    memcpy(optVal, &out, 4);
    *optLen = 4;
    return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* nameLen) {
    // Needed ahead of WriteEndpoint, which takes two null pointers as a request for nothing and
    // would report success.
    if (!name || !nameLen) return vxsock::Fail(WSAEFAULT);
    vxsock::Endpoint at;
    if (vxsock::LocalName(s, at) < 0) return SOCKET_ERROR;
    return WriteEndpoint(at, name, nameLen) ? 0 : SOCKET_ERROR;
}

int getpeername(SOCKET s, sockaddr* name, int* nameLen) {
    if (!name || !nameLen) return vxsock::Fail(WSAEFAULT);
    vxsock::Endpoint at;
    if (vxsock::PeerName(s, at) < 0) return SOCKET_ERROR;
    return WriteEndpoint(at, name, nameLen) ? 0 : SOCKET_ERROR;
}

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, long events) {
    return vxsock::AsyncSelect(s, hwnd, message, events);
}

USHORT htons(USHORT host) {
    // Port 80 is 0x0050 and becomes 0x5000. The swap undoes itself, so ntohs has the same body.
    return __builtin_bswap16(host);
}
USHORT ntohs(USHORT net) {
    return __builtin_bswap16(net);
}
ULONG htonl(ULONG host) {
    return __builtin_bswap32(host);
}
ULONG ntohl(ULONG net) {
    return __builtin_bswap32(net);
}

ULONG inet_addr(const char* text) {
    uint32_t addr = 0;
    if (!text || !vxsock::ParseIPv4(text, addr)) return INADDR_NONE;
    return addr;
}

char* inet_ntoa(in_addr in) {
    thread_local char buffer[16];
    std::string text = vxsock::FormatIPv4(in.s_addr);
    snprintf(buffer, sizeof buffer, "%s", text.c_str());
    return buffer;
}

hostent* gethostbyname(const char* name) {
    if (!vxsock::Started()) {
        vxsock::Fail(WSANOTINITIALISED);
        return nullptr;
    }
    if (!name || !*name) {
        vxsock::Fail(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    std::vector<uint32_t> addrs;
    uint32_t numeric = 0;
    // A dotted address is its own answer; it never reaches a resolver.
    if (vxsock::ParseIPv4(name, numeric)) {
        addrs.push_back(numeric);
    } else if (!vxsock::Resolve(name, addrs)) {
        return nullptr;
    }
    // Touched once the lookup has succeeded, so a failed call leaves the thread's previous result
    // intact. A successful one replaces it, and the caller must not free what it gets.
    thread_local HostResult result;
    result.name = name;
    result.addrs = std::move(addrs);
    result.addrList.clear();
    // The list points at the elements of addrs, so it is built after that vector has its final
    // contents; growing it later could leave the pointers dangling.
    for (auto& addr : result.addrs) result.addrList.push_back(reinterpret_cast<char*>(&addr));
    // Callers walk the list up to a null pointer, as there is no count in hostent.
    result.addrList.push_back(nullptr);
    result.entry.h_name = result.name.data();
    result.entry.h_aliases = result.aliases;
    result.entry.h_addrtype = AF_INET;
    result.entry.h_length = 4;
    result.entry.h_addr_list = result.addrList.data();
    return &result.entry;
}

int gethostname(char* name, int nameLen) {
    return vxsock::HostName(name, nameLen);
}
