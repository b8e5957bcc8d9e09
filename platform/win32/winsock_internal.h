// Where Winsock's surface (winsock.cpp, which sees Winsock's names) meets its POSIX half (winsock_posix.cpp and
// winsock_resolver.cpp, which see the C library's): the two sets of headers cannot share a file, so they meet on
// plain types. Addresses and ports are in network order; errors are Winsock codes in the thread's last error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/wintypes.h"

namespace vxsock {

using Id = uint64_t;  // a SOCKET: a layer id, never reused in a process
constexpr Id kInvalidId = ~Id(0);

// Winsock's own numbers, which both halves use; winsock.cpp checks them against winsock.h.
enum WsaError : int {
    kWsaEIntr = 10004,
    kWsaEBadf = 10009,
    kWsaEAcces = 10013,
    kWsaEFault = 10014,
    kWsaEInval = 10022,
    kWsaEMfile = 10024,
    kWsaEWouldBlock = 10035,
    kWsaEInProgress = 10036,
    kWsaEAlready = 10037,
    kWsaENotSock = 10038,
    kWsaEDestAddrReq = 10039,
    kWsaEMsgSize = 10040,
    kWsaEProtoType = 10041,
    kWsaENoProtoOpt = 10042,
    kWsaEProtoNoSupport = 10043,
    kWsaESocktNoSupport = 10044,
    kWsaEOpNotSupp = 10045,
    kWsaEPfNoSupport = 10046,
    kWsaEAfNoSupport = 10047,
    kWsaEAddrInUse = 10048,
    kWsaEAddrNotAvail = 10049,
    kWsaENetDown = 10050,
    kWsaENetUnreach = 10051,
    kWsaENetReset = 10052,
    kWsaEConnAborted = 10053,
    kWsaEConnReset = 10054,
    kWsaENoBufs = 10055,
    kWsaEIsConn = 10056,
    kWsaENotConn = 10057,
    kWsaEShutdown = 10058,
    kWsaETimedOut = 10060,
    kWsaEConnRefused = 10061,
    kWsaENameTooLong = 10063,
    kWsaEHostDown = 10064,
    kWsaEHostUnreach = 10065,
    kWsaVerNotSupported = 10092,
    kWsaNotInitialised = 10093,
    kWsaHostNotFound = 11001,
    kWsaTryAgain = 11002,
    kWsaNoRecovery = 11003,
};

enum Event : long { kFdRead = 1, kFdWrite = 2, kFdOob = 4, kFdAccept = 8, kFdConnect = 16, kFdClose = 32 };
enum Flag : int { kMsgOob = 1, kMsgPeek = 2, kMsgDontRoute = 4, kMsgWaitAll = 8 };
enum Family : int { kAfInet = 2 };
enum Type : int { kSockStream = 1, kSockDgram = 2 };
enum class Option { ReuseAddr, RcvBuf, SndBuf, NoDelay, RcvTimeo, SndTimeo, Broadcast, Error };

struct Endpoint {
    uint32_t addr = 0;  // network order
    uint16_t port = 0;  // network order
};

// Failure sets the Winsock error and returns -1 (SOCKET_ERROR) or kInvalidId.
int Fail(int wsaError);

bool Startup();
bool Cleanup();
bool Started();

Id Open(int family, int type, int protocol);
int Close(Id s);
int Bind(Id s, const Endpoint& at);
int Listen(Id s, int backlog);
Id Accept(Id s, Endpoint* peer);
int Connect(Id s, const Endpoint& to);
int Send(Id s, const char* buf, int len, int flags);
int Recv(Id s, char* buf, int len, int flags);
int SendTo(Id s, const char* buf, int len, int flags, const Endpoint& to);
int RecvFrom(Id s, char* buf, int len, int flags, Endpoint* from);
int Shutdown(Id s, int how);
int SetNonBlocking(Id s, bool on);
int PendingBytes(Id s, uint32_t& count);
int SetOption(Id s, Option option, int value);
int GetOption(Id s, Option option, int& value);
int LocalName(Id s, Endpoint& at);
int PeerName(Id s, Endpoint& at);
// Keeps in each list the sockets that are ready; returns how many in all, 0 on time-out. timeoutMs < 0 waits on.
int Select(std::vector<Id>* readable, std::vector<Id>* writable, std::vector<Id>* failed, int timeoutMs);
int AsyncSelect(Id s, HWND hwnd, UINT message, long events);

// The GUI thread's event loop watches the sockets whose WSAAsyncSelect windows are that thread's, through the one
// descriptor GuiLoopWatch gives (-1 if none could be made), and calls ServeGuiLoop when it is readable; the other
// sockets stay with the poll thread. EndGuiLoopWatch hands them all to the poll thread as the loop ends.
int GuiLoopWatch(DWORD guiThread);
// Posts a readiness notice to a socket's window. Keyboard and mouse input in the queue goes ahead of such notices: a
// notice only says that bytes are there to read, and a feed that keeps the queue full of them would make a key
// wait for every batch before it.
bool PostNotice(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ServeGuiLoop();
void EndGuiLoopWatch();

// Dotted IPv4 text as Winsock reads it (a, a.b, a.b.c or a.b.c.d, decimal, octal or hex parts).
bool ParseIPv4(const char* text, uint32_t& addr);
std::string FormatIPv4(uint32_t addr);
// A host name's IPv4 addresses: through the resolver hook when one is set, else the system resolver. The calling
// thread waits, and gives up at once when a socket it created is closed by another thread.
bool Resolve(const std::string& host, std::vector<uint32_t>& addrs);
// Ends the lookup the given thread is waiting on, if any.
void AbandonLookup(DWORD threadId);
int HostName(char* name, int size);

}  // namespace vxsock
