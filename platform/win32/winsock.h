// Winsock as the system calls it: sockets are layer ids that are never reused, addresses and host entries are laid
// out as Winsock lays them out, errors are Winsock's codes, and WSAAsyncSelect posts readiness to a window.
#pragma once

// The C library declares its own fd_set, select, FD_* macros and u_long (64-bit) through <cstdlib>; they are seen
// first so that Winsock's fd_set and macros below replace them. The names the C library owns (socket, send,
// select, htons …) are C++ overloads here, so they never stand in for the C library's own functions.
#include <cstdlib>

#include "win32/wintypes.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
typedef WSADATA* LPWSADATA;

struct in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            USHORT s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr
typedef in_addr IN_ADDR;
typedef in_addr* PIN_ADDR;
typedef in_addr* LPIN_ADDR;

struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};
typedef sockaddr SOCKADDR;
typedef sockaddr* PSOCKADDR;
typedef sockaddr* LPSOCKADDR;

struct sockaddr_in {
    SHORT sin_family;
    USHORT sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
typedef sockaddr_in SOCKADDR_IN;
typedef sockaddr_in* PSOCKADDR_IN;
typedef sockaddr_in* LPSOCKADDR_IN;

struct hostent {
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef hostent HOSTENT;
typedef hostent* PHOSTENT;
typedef hostent* LPHOSTENT;

static_assert(sizeof(in_addr) == 4);
static_assert(sizeof(sockaddr) == 16);
static_assert(sizeof(sockaddr_in) == 16);

// Winsock's fd_set: a count and an array of sockets, not a bit mask.
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64
struct VxWinsockFdSet {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
#define fd_set VxWinsockFdSet
typedef fd_set FD_SET;
typedef fd_set* PFD_SET;
typedef fd_set* LPFD_SET;

inline int VxFdIsSet(SOCKET s, const fd_set* set) {
    for (u_int i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}
inline void VxFdSetAdd(SOCKET s, fd_set* set) {
    if (VxFdIsSet(s, set) || set->fd_count >= FD_SETSIZE) return;
    set->fd_array[set->fd_count++] = s;
}
inline void VxFdSetRemove(SOCKET s, fd_set* set) {
    for (u_int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] != s) continue;
        for (u_int j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
        --set->fd_count;
        return;
    }
}
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_SET(s, set) VxFdSetAdd((SOCKET)(s), (fd_set*)(set))
#define FD_CLR(s, set) VxFdSetRemove((SOCKET)(s), (fd_set*)(set))
#define FD_ISSET(s, set) VxFdIsSet((SOCKET)(s), (const fd_set*)(set))

// Families, types and protocols.
#define AF_UNSPEC 0
#define AF_INET 2
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_BROADCAST ((ULONG)0xffffffff)
#define INADDR_NONE ((ULONG)0xffffffff)

// Options (Winsock's numbers, not the C library's).
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define TCP_NODELAY 0x0001

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_WAITALL 0x8

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define FIONREAD ((long)0x4004667FL)
#define FIONBIO ((long)0x8004667EL)

// WSAAsyncSelect events; the message's lParam carries the event in its low word and the error in its high word.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define WSAMAKESELECTREPLY(event, error) ((LONG)MAKELONG(event, error))
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// Errors (WSAGetLastError).
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003

WINAPI_EXPORT int WSAStartup(WORD versionRequested, LPWSADATA data);
WINAPI_EXPORT int WSACleanup();
WINAPI_EXPORT int WSAGetLastError();
WINAPI_EXPORT void WSASetLastError(int error);
WINAPI_EXPORT int closesocket(SOCKET s);
WINAPI_EXPORT int ioctlsocket(SOCKET s, long cmd, u_long* argp);
WINAPI_EXPORT int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, long events);

VX_API SOCKET socket(int af, int type, int protocol);
VX_API int bind(SOCKET s, const sockaddr* name, int nameLen);
VX_API int listen(SOCKET s, int backlog);
VX_API SOCKET accept(SOCKET s, sockaddr* addr, int* addrLen);
VX_API int connect(SOCKET s, const sockaddr* name, int nameLen);
VX_API int send(SOCKET s, const char* buf, int len, int flags);
VX_API int recv(SOCKET s, char* buf, int len, int flags);
VX_API int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int toLen);
VX_API int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromLen);
VX_API int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);
VX_API int shutdown(SOCKET s, int how);
VX_API int setsockopt(SOCKET s, int level, int optName, const char* optVal, int optLen);
VX_API int getsockopt(SOCKET s, int level, int optName, char* optVal, int* optLen);
VX_API int getsockname(SOCKET s, sockaddr* name, int* nameLen);
VX_API int getpeername(SOCKET s, sockaddr* name, int* nameLen);
VX_API USHORT htons(USHORT host);
VX_API USHORT ntohs(USHORT net);
VX_API ULONG htonl(ULONG host);
VX_API ULONG ntohl(ULONG net);
VX_API ULONG inet_addr(const char* text);
VX_API char* inet_ntoa(in_addr in);               // a buffer per thread, valid until the thread's next call
VX_API hostent* gethostbyname(const char* name);  // a result per thread, valid until the thread's next call
VX_API int gethostname(char* name, int nameLen);

// Winsock's u_long is 32-bit; a caller that counts FIONREAD in a DWORD gets the same call.
inline int ioctlsocket(SOCKET s, long cmd, ULONG* argp) {
    u_long value = argp ? *argp : 0;
    int result = ioctlsocket(s, cmd, &value);
    if (argp) *argp = static_cast<ULONG>(value);
    return result;
}
