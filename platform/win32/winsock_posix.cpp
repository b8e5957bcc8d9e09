// Winsock's POSIX half: the table of sockets (ids never reused), the calls on their descriptors with errno turned
// into Winsock's codes, closing a socket another thread is blocked on, and the watchers that turn readiness into the
// messages WSAAsyncSelect asked for: the GUI thread's own loop for its windows' sockets, one poll thread for the rest.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "win32/layer.h"
#include "win32/winsock_internal.h"
#include "win32/winuser.h"

namespace vxsock {

namespace {

// Where a socket stands decides which readiness means what: an unconnected stream socket polls as writable and
// hung up on Linux, which Winsock never reports.
enum class Phase { Fresh, Connecting, Connected, Listening, Datagram };

struct Sock {
    Id id = 0;
    int fd = -1;
    DWORD creator = 0;
    std::mutex m;  // guards everything below
    Phase phase = Phase::Fresh;
    bool closed = false;
    int uses = 0;  // calls using fd right now; the last one closes it after closesocket
    bool nonBlocking = false;
    bool sendShut = false;
    uint32_t recvTimeoutMs = 0;  // as set: the kernel rounds to its clock tick
    uint32_t sendTimeoutMs = 0;
    // WSAAsyncSelect: the target, and which events may be posted again (Winsock's re-enabling rules).
    HWND hwnd = nullptr;
    UINT message = 0;
    long events = 0;
    int watchedBy = -1;  // the epoll set that watches it: the GUI loop's or the poll thread's
    bool readArmed = false;
    bool writeArmed = false;
    bool acceptArmed = false;
    bool closeArmed = false;
    bool peerClosed = false;
    // Read ahead: while a connected socket's reader asks for FD_READ, the poll thread reads what has arrived on its
    // wake and posts once for all of it; the reader's recv takes the bytes from here without a system call.
    std::unique_ptr<char[]> ahead;
    int aheadBegin = 0, aheadEnd = 0;  // the bytes held, in order
    bool aheadEof = false;             // the peer's end was read after them
    int aheadError = 0;                // errno of a failed read after them, given to the reader once
    bool aheadFull = false;            // stopped with the buffer full: the kernel sends no new edge for what it holds
    int selecting = 0;                 // select calls waiting on it: they see readiness only if nothing reads ahead
};
using SockPtr = std::shared_ptr<Sock>;

std::mutex gTableMutex;  // guards the three below
std::unordered_map<Id, SockPtr> gSockets;
Id gNextId = 0x100;  // 0 is the poll thread's wake tag
int gStartups = 0;

int WsaFromErrno(int e) {
    switch (e) {
        case 0:
            return 0;
        case EINTR:
            return kWsaEIntr;
        case EBADF:
            return kWsaENotSock;
        case EACCES:
        case EPERM:
            return kWsaEAcces;
        case EFAULT:
            return kWsaEFault;
        case EINVAL:
            return kWsaEInval;
        case EMFILE:
        case ENFILE:
            return kWsaEMfile;
        case EAGAIN:
            return kWsaEWouldBlock;
        case EINPROGRESS:
            return kWsaEInProgress;
        case EALREADY:
            return kWsaEAlready;
        case ENOTSOCK:
            return kWsaENotSock;
        case EDESTADDRREQ:
            return kWsaEDestAddrReq;
        case EMSGSIZE:
            return kWsaEMsgSize;
        case EPROTOTYPE:
            return kWsaEProtoType;
        case ENOPROTOOPT:
            return kWsaENoProtoOpt;
        case EPROTONOSUPPORT:
            return kWsaEProtoNoSupport;
        case ESOCKTNOSUPPORT:
            return kWsaESocktNoSupport;
        case EOPNOTSUPP:
            return kWsaEOpNotSupp;
        case EPFNOSUPPORT:
            return kWsaEPfNoSupport;
        case EAFNOSUPPORT:
            return kWsaEAfNoSupport;
        case EADDRINUSE:
            return kWsaEAddrInUse;
        case EADDRNOTAVAIL:
            return kWsaEAddrNotAvail;
        case ENETDOWN:
            return kWsaENetDown;
        case ENETUNREACH:
            return kWsaENetUnreach;
        case ENETRESET:
            return kWsaENetReset;
        case ECONNABORTED:
            return kWsaEConnAborted;
        case ECONNRESET:
        case EPIPE:
            return kWsaEConnReset;
        case ENOBUFS:
        case ENOMEM:
            return kWsaENoBufs;
        case EISCONN:
            return kWsaEIsConn;
        case ENOTCONN:
            return kWsaENotConn;
        case ESHUTDOWN:
            return kWsaEShutdown;
        case ETIMEDOUT:
            return kWsaETimedOut;
        case ECONNREFUSED:
            return kWsaEConnRefused;
        case ENAMETOOLONG:
            return kWsaENameTooLong;
        case EHOSTDOWN:
            return kWsaEHostDown;
        case EHOSTUNREACH:
            return kWsaEHostUnreach;
        default:
            return kWsaEInval;
    }
}

// Winsock's codes where the socket's state changes the meaning of an errno.
int WsaFromErrno(int e, const Sock& s) {
    if (e == EAGAIN) return s.nonBlocking ? kWsaEWouldBlock : kWsaETimedOut;  // a blocking call ran out of time
    if (e == EPIPE && s.sendShut) return kWsaEShutdown;
    if (e == EPIPE && (s.phase == Phase::Fresh || s.phase == Phase::Connecting)) return kWsaENotConn;
    return WsaFromErrno(e);
}

int PosixFlags(int flags) {
    int out = 0;
    if (flags & kMsgOob) out |= MSG_OOB;
    if (flags & kMsgPeek) out |= MSG_PEEK;
    if (flags & kMsgDontRoute) out |= MSG_DONTROUTE;
    if (flags & kMsgWaitAll) out |= MSG_WAITALL;
    return out;
}

sockaddr_in ToSockaddr(const Endpoint& at) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = at.port;
    in.sin_addr.s_addr = at.addr;
    return in;
}

Endpoint FromSockaddr(const sockaddr_in& in) {
    return Endpoint{in.sin_addr.s_addr, in.sin_port};
}

int PendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
    return err;
}

SockPtr Find(Id id) {
    std::lock_guard lock(gTableMutex);
    auto it = gSockets.find(id);
    return it == gSockets.end() ? nullptr : it->second;
}

void ReleaseFd(Sock& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

// ---- reading ahead ----

constexpr int kAheadSize = 64 * 1024;

int Held(const Sock& s) {
    return s.aheadEnd - s.aheadBegin;
}

bool ReadsAhead(const Sock& s) {
    return s.phase == Phase::Connected && !s.closed && s.fd >= 0 && s.hwnd && (s.events & kFdRead) && s.selecting == 0;
}

// Whether what the socket has to read is known from the bytes read ahead rather than from the system.
bool AheadDecides(const Sock& s) {
    return ReadsAhead(s) || Held(s) > 0 || s.aheadEof || s.aheadError;
}

// Reads whatever has arrived into the buffer, up to its size, without blocking. Called with s.m held, so the
// reader's own recv never takes bytes between two of these reads and the order holds.
void ReadAhead(Sock& s) {
    if (!ReadsAhead(s) || s.aheadEof || s.aheadError) return;
    if (!s.ahead) s.ahead = std::make_unique<char[]>(kAheadSize);
    for (;;) {
        if (s.aheadBegin > 0 && (s.aheadEnd == kAheadSize || s.aheadBegin == s.aheadEnd)) {
            memmove(s.ahead.get(), s.ahead.get() + s.aheadBegin, static_cast<size_t>(Held(s)));
            s.aheadEnd -= s.aheadBegin;
            s.aheadBegin = 0;
        }
        const int room = kAheadSize - s.aheadEnd;
        if (room == 0) {
            s.aheadFull = true;
            return;
        }
        ssize_t r = ::recv(s.fd, s.ahead.get() + s.aheadEnd, static_cast<size_t>(room), MSG_DONTWAIT);
        if (r > 0) {
            s.aheadEnd += static_cast<int>(r);
            if (r < room) return;  // a short read emptied the socket; what comes later brings a new edge
            continue;
        }
        if (r == 0) {
            s.aheadEof = true;
            s.peerClosed = true;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            s.aheadError = errno;
            s.peerClosed = true;
        }
        return;
    }
}

// The reader's recv from the bytes read ahead: -1 when it must ask the system (nothing was read ahead and the
// socket is not at its end), else what recv returns, with err set for a failure.
ssize_t TakeAhead(Sock& s, char* buf, int len, bool peek, int& err) {
    err = 0;
    const int held = Held(s);
    if (held == 0) {
        if (s.aheadError) {
            err = s.aheadError;
            if (!peek) {
                s.aheadError = 0;
                s.aheadEof = true;  // as a reset connection reads after its error
            }
            return -2;
        }
        if (s.aheadEof) return 0;
        return -1;
    }
    const int n = std::min(held, len);
    memcpy(buf, s.ahead.get() + s.aheadBegin, static_cast<size_t>(n));
    if (!peek) s.aheadBegin += n;
    if (!peek && s.aheadFull && Held(s) == 0) {
        s.aheadFull = false;
        ReadAhead(s);
    }
    return n;
}

// ---- WSAAsyncSelect: one poll thread for every socket, and the evaluation that posts ----

void Post(Sock& s, long event, int error) {
    PostNotice(s.hwnd, s.message, static_cast<WPARAM>(s.id),
               static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(event, error))));
}

// Posts every armed event whose condition holds now and disarms it until its re-enabling call. Called with s.m
// held by the poll thread on readiness and by every call that changes a socket's state or re-enables an event.
void Evaluate(Sock& s) {
    if (s.closed || !s.hwnd || !s.events || s.fd < 0) return;
    pollfd p{s.fd, POLLIN | POLLOUT | POLLPRI | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) < 0) return;
    const short ready = p.revents;
    auto wants = [&](long event) { return (s.events & event) != 0; };
    switch (s.phase) {
        case Phase::Fresh:
            return;
        case Phase::Listening:
            if (wants(kFdAccept) && s.acceptArmed && (ready & POLLIN)) {
                s.acceptArmed = false;
                Post(s, kFdAccept, 0);
            }
            return;
        case Phase::Connecting: {
            if (!(ready & (POLLOUT | POLLERR | POLLHUP))) return;
            int err = PendingError(s.fd);
            s.phase = err ? Phase::Fresh : Phase::Connected;
            if (wants(kFdConnect)) Post(s, kFdConnect, WsaFromErrno(err));
            if (err) return;
            [[fallthrough]];
        }
        case Phase::Connected: {
            int pending = 0;
            ReadAhead(s);
            if (AheadDecides(s))
                pending = Held(s);
            else if (ioctl(s.fd, FIONREAD, &pending) < 0)
                pending = 0;
            if (ready & (POLLRDHUP | POLLERR)) s.peerClosed = true;
            if (wants(kFdRead) && s.readArmed && pending > 0) {
                s.readArmed = false;
                Post(s, kFdRead, 0);
            }
            if (wants(kFdWrite) && s.writeArmed && (ready & POLLOUT)) {
                s.writeArmed = false;
                Post(s, kFdWrite, 0);
            }
            // The close comes after the last of the peer's data has been read, so a reader never loses the tail.
            if (wants(kFdClose) && s.closeArmed && s.peerClosed && pending == 0) {
                s.closeArmed = false;
                int error = s.aheadError        ? WsaFromErrno(s.aheadError)
                            : (ready & POLLERR) ? WsaFromErrno(PendingError(s.fd))
                                                : 0;
                Post(s, kFdClose, error);
            }
            return;
        }
        case Phase::Datagram:
            if (wants(kFdRead) && s.readArmed && (ready & POLLIN)) {
                s.readArmed = false;
                Post(s, kFdRead, 0);
            }
            if (wants(kFdWrite) && s.writeArmed && (ready & POLLOUT)) {
                s.writeArmed = false;
                Post(s, kFdWrite, 0);
            }
            return;
    }
}

// After a read on a connected socket only FD_READ can have become due, and FD_CLOSE once the last byte is gone: the
// poll thread has seen every other change of readiness and noted a hang-up, so the bytes waiting tell it all.
void EvaluateAfterRead(Sock& s) {
    if (s.closed || !s.hwnd || !s.events || s.fd < 0 || s.phase != Phase::Connected) return Evaluate(s);
    int pending = 0;
    if (AheadDecides(s))
        pending = Held(s);
    else if (ioctl(s.fd, FIONREAD, &pending) < 0)
        return Evaluate(s);
    // The close (with its error, if any) is the full evaluation's: it is rare.
    if (s.peerClosed && pending == 0) return Evaluate(s);
    if ((s.events & kFdRead) && s.readArmed && pending > 0) {
        s.readArmed = false;
        Post(s, kFdRead, 0);
    }
}

// Readiness that can post nothing: more bytes on a connected socket whose reader has not yet read since its last
// FD_READ (the read that re-enables it looks at the bytes waiting), or room to write where no send has failed. A
// busy feed wakes the poll thread for every frame, mostly before the reader has read.
bool Unchanged(const Sock& s, uint32_t ready) {
    if (s.phase != Phase::Connected || (ready & (EPOLLRDHUP | EPOLLERR | EPOLLHUP | EPOLLPRI))) return false;
    return !s.readArmed && !(s.writeArmed && (ready & EPOLLOUT));
}

// What one wake of a watcher found on a socket. Called without s.m, by the poll thread or by the GUI thread's loop.
void OnReady(Id id, uint32_t ready) {
    // The id, not the descriptor, names the socket: an event that outlives its socket finds nothing.
    SockPtr s = Find(id);
    if (!s) return;
    std::lock_guard lock(s->m);
    if (ReadsAhead(*s)) {
        ReadAhead(*s);
        // Plain data on a socket read ahead: one FD_READ for all that came, no look at the socket.
        if (!(ready & (EPOLLRDHUP | EPOLLERR | EPOLLHUP | EPOLLPRI)) && !s->aheadEof && !s->aheadError &&
            !(s->writeArmed && (ready & EPOLLOUT))) {
            if (s->readArmed && Held(*s) > 0) {
                s->readArmed = false;
                Post(*s, kFdRead, 0);
            }
            return;
        }
    }
    if (!Unchanged(*s, ready)) Evaluate(*s);
}

// Edge-triggered: every change of readiness wakes the watcher once, and Evaluate looks at the whole state.
constexpr uint32_t kWatchedEvents = EPOLLIN | EPOLLOUT | EPOLLPRI | EPOLLRDHUP | EPOLLET;

class Poller {
  public:
    static Poller& Instance() {
        static Poller poller;
        return poller;
    }
    int Set() const { return epoll_; }

  private:
    Poller() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = 0;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
        thread_ = std::thread([this] { Run(); });
    }
    ~Poller() {
        uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {
            // The counter cannot overflow with one write; nothing else can fail here.
        }
        thread_.join();
        ::close(wake_);
        ::close(epoll_);
    }

    void Run() {
        epoll_event events[64];
        for (;;) {
            int n = epoll_wait(epoll_, events, 64, -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                return;
            }
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == 0) return;
                OnReady(events[i].data.u64, events[i].events);
            }
        }
    }

    int epoll_ = -1;
    int wake_ = -1;
    std::thread thread_;
};

// The GUI thread's loop watches this set's descriptor, so a record for one of its windows wakes that thread alone
// (through the poll thread it woke two, the second by the post). Kept open for the process: a socket's call may
// still be choosing its set while the loop ends.
std::atomic<int> gGuiLoopSet{-1};
std::atomic<DWORD> gGuiLoopThread{0};

int SetFor(const Sock& s) {
    const DWORD gui = gGuiLoopThread.load();
    if (gui != 0 && s.hwnd && GetWindowThreadProcessId(s.hwnd, nullptr) == gui) return gGuiLoopSet.load();
    return Poller::Instance().Set();
}

// Puts the socket in the set its window's thread calls for, moving it there if another set watched it. Called with
// s.m held.
void Watch(Sock& s) {
    const int set = SetFor(s);
    if (s.watchedBy == set || s.fd < 0) return;
    if (s.watchedBy >= 0) epoll_ctl(s.watchedBy, EPOLL_CTL_DEL, s.fd, nullptr);
    epoll_event ev{};
    ev.events = kWatchedEvents;
    ev.data.u64 = s.id;
    // Adding a socket that is ready already reports it to the new set at once, so nothing is lost in the move.
    epoll_ctl(set, EPOLL_CTL_ADD, s.fd, &ev);
    s.watchedBy = set;
}

void Unwatch(Sock& s) {
    if (s.watchedBy >= 0 && s.fd >= 0) epoll_ctl(s.watchedBy, EPOLL_CTL_DEL, s.fd, nullptr);
    s.watchedBy = -1;
}

// Every watched socket goes to the set its window now calls for, when the GUI loop starts or ends its watch.
void RehomeWatched() {
    std::vector<SockPtr> all;
    {
        std::lock_guard lock(gTableMutex);
        for (auto& [id, s] : gSockets) all.push_back(s);
    }
    for (auto& s : all) {
        std::lock_guard lock(s->m);
        if (!s->closed && s->watchedBy >= 0) Watch(*s);
    }
}

// ---- calls on a socket ----

// Holds a socket's descriptor open for one call. closesocket from another thread shuts the socket down, which ends
// a blocked call at once, and leaves closing the number to the last call still using it.
class InUse {
  public:
    explicit InUse(Id id) {
        {
            std::lock_guard lock(gTableMutex);
            if (gStartups == 0) {
                error_ = kWsaNotInitialised;
                return;
            }
            auto it = gSockets.find(id);
            if (it != gSockets.end()) sock_ = it->second;
        }
        error_ = kWsaENotSock;
        if (!sock_) return;
        std::lock_guard lock(sock_->m);
        if (sock_->closed) {
            sock_.reset();
            return;
        }
        ++sock_->uses;
        fd_ = sock_->fd;
    }
    ~InUse() {
        if (!sock_) return;
        std::lock_guard lock(sock_->m);
        if (--sock_->uses == 0 && sock_->closed) ReleaseFd(*sock_);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

    explicit operator bool() const { return sock_ != nullptr; }
    int Failure() const { return Fail(error_); }
    Sock& sock() { return *sock_; }
    int fd() const { return fd_; }
    bool Closed() {
        std::lock_guard lock(sock_->m);
        return sock_->closed;
    }

    // Runs a system call, again after a signal, unless the socket was closed meanwhile; keeps its errno.
    template <typename Call>
    ssize_t Run(Call call, int& err) {
        for (;;) {
            ssize_t r = call();
            err = r < 0 ? errno : 0;
            if (r >= 0 || err != EINTR || Closed()) return r;
        }
    }

  private:
    SockPtr sock_;
    int fd_ = -1;
    int error_ = 0;
};

enum class Rearm { Read, Write };

// Ends a data call, with s.m held: a socket closed meanwhile fails with WSAEINTR, and the call re-enables its event
// (even when it failed, as Winsock does). Gives the error to set, or 0.
int ConcludeLocked(Sock& s, ssize_t result, int err, Rearm rearm) {
    int wsa = 0;
    if (s.closed) {
        if (result <= 0) wsa = kWsaEIntr;
    } else {
        if (result < 0) wsa = WsaFromErrno(err, s);
        if (rearm == Rearm::Read) s.readArmed = true;
        if (rearm == Rearm::Write && wsa == kWsaEWouldBlock) s.writeArmed = true;
        if (rearm == Rearm::Read)
            EvaluateAfterRead(s);
        else
            Evaluate(s);
    }
    return wsa;
}

// The same, taking s.m; the error is set last so that nothing posted on the way can overwrite it.
int Conclude(InUse& use, ssize_t result, int err, Rearm rearm) {
    Sock& s = use.sock();
    int wsa = 0;
    {
        std::lock_guard lock(s.m);
        wsa = ConcludeLocked(s, result, err, rearm);
    }
    if (wsa) return Fail(wsa);
    return static_cast<int>(result);
}

bool BadBuffer(const char* buf, int len) {
    return len < 0 || (!buf && len > 0);
}

// Closes a socket already taken out of the table.
void CloseRemoved(Sock& s) {
    DWORD creator;
    {
        std::lock_guard lock(s.m);
        s.closed = true;
        s.ahead.reset();
        s.aheadBegin = s.aheadEnd = 0;
        Unwatch(s);
        if (s.uses > 0) {
            ::shutdown(s.fd, SHUT_RDWR);
        } else {
            ReleaseFd(s);
        }
        creator = s.creator;
    }
    // A worker resolving a name for the socket it created gives up when another thread closes that socket.
    if (creator != GetCurrentThreadId()) AbandonLookup(creator);
}

Id Register(int fd, Phase phase) {
    auto s = std::make_shared<Sock>();
    s->fd = fd;
    s->phase = phase;
    s->creator = GetCurrentThreadId();
    std::lock_guard lock(gTableMutex);
    s->id = gNextId;
    gNextId += 4;
    gSockets.emplace(s->id, s);
    return s->id;
}

}  // namespace

int Fail(int wsaError) {
    SetLastError(static_cast<DWORD>(wsaError));
    return -1;
}

bool Startup() {
    std::lock_guard lock(gTableMutex);
    ++gStartups;
    return true;
}

// The last cleanup closes every socket still open, as Winsock does.
bool Cleanup() {
    std::vector<SockPtr> orphans;
    {
        std::lock_guard lock(gTableMutex);
        if (gStartups == 0) return false;
        if (--gStartups == 0) {
            for (auto& [id, s] : gSockets) orphans.push_back(s);
            gSockets.clear();
        }
    }
    for (auto& s : orphans) CloseRemoved(*s);
    return true;
}

bool Started() {
    std::lock_guard lock(gTableMutex);
    return gStartups > 0;
}

Id Open(int family, int type, int protocol) {
    if (!Started()) {
        Fail(kWsaNotInitialised);
        return kInvalidId;
    }
    if (family != kAfInet) {
        Fail(kWsaEAfNoSupport);
        return kInvalidId;
    }
    if (type != kSockStream && type != kSockDgram) {
        Fail(kWsaESocktNoSupport);
        return kInvalidId;
    }
    // Close-on-exec, so a started program never inherits a connection or a listener.
    int fd = ::socket(AF_INET, (type == kSockStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        Fail(WsaFromErrno(errno));
        return kInvalidId;
    }
    return Register(fd, type == kSockStream ? Phase::Fresh : Phase::Datagram);
}

int Close(Id id) {
    SockPtr s;
    {
        std::lock_guard lock(gTableMutex);
        if (gStartups == 0) return Fail(kWsaNotInitialised);
        auto it = gSockets.find(id);
        if (it == gSockets.end()) return Fail(kWsaENotSock);
        s = it->second;
        gSockets.erase(it);
    }
    CloseRemoved(*s);
    return 0;
}

int Bind(Id id, const Endpoint& at) {
    InUse use(id);
    if (!use) return use.Failure();
    sockaddr_in in = ToSockaddr(at);
    if (::bind(use.fd(), reinterpret_cast<const sockaddr*>(&in), sizeof in) < 0) return Fail(WsaFromErrno(errno));
    return 0;
}

int Listen(Id id, int backlog) {
    InUse use(id);
    if (!use) return use.Failure();
    Sock& s = use.sock();
    if (::listen(use.fd(), backlog) < 0) return Fail(WsaFromErrno(errno));
    std::lock_guard lock(s.m);
    s.phase = Phase::Listening;
    Evaluate(s);
    return 0;
}

Id Accept(Id id, Endpoint* peer) {
    InUse use(id);
    if (!use) {
        use.Failure();
        return kInvalidId;
    }
    Sock& listener = use.sock();
    {
        std::lock_guard lock(listener.m);
        if (listener.phase != Phase::Listening) {
            Fail(kWsaEInval);
            return kInvalidId;
        }
    }
    sockaddr_in in{};
    socklen_t len = sizeof in;
    int err = 0;
    int fd = static_cast<int>(
        use.Run([&] { return ::accept4(use.fd(), reinterpret_cast<sockaddr*>(&in), &len, SOCK_CLOEXEC); }, err));
    // The accepted socket takes the listener's blocking mode and WSAAsyncSelect events, as in Winsock.
    HWND hwnd = nullptr;
    UINT message = 0;
    long events = 0;
    bool nonBlocking = false;
    int wsa = 0;
    {
        std::lock_guard lock(listener.m);
        if (listener.closed) {
            wsa = kWsaEIntr;
        } else {
            if (fd < 0) wsa = WsaFromErrno(err, listener);
            listener.acceptArmed = true;
            Evaluate(listener);
            hwnd = listener.hwnd;
            message = listener.message;
            events = listener.events;
            nonBlocking = listener.nonBlocking;
        }
    }
    if (wsa) {
        if (fd >= 0) ::close(fd);
        Fail(wsa);
        return kInvalidId;
    }
    if (nonBlocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    Id accepted = Register(fd, Phase::Connected);
    if (peer) *peer = FromSockaddr(in);
    if (hwnd && events) {
        SockPtr s = Find(accepted);
        std::lock_guard lock(s->m);
        s->nonBlocking = true;
        s->hwnd = hwnd;
        s->message = message;
        s->events = events;
        s->readArmed = s->writeArmed = s->acceptArmed = s->closeArmed = true;
        Watch(*s);
        Evaluate(*s);
    } else if (nonBlocking) {
        SockPtr s = Find(accepted);
        std::lock_guard lock(s->m);
        s->nonBlocking = true;
    }
    return accepted;
}

// A blocking connect started on a socket still closed to the system would not be ended by closesocket's shutdown,
// so the attempt starts without blocking, the close is looked for once it runs, and only then is its outcome waited
// for, as long as the socket's send timeout allows.
int BlockingConnect(InUse& use, const sockaddr_in& in, int& err) {
    int fd = use.fd();
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in);
    err = r < 0 ? errno : 0;
    if (err == EINPROGRESS || err == EINTR) {
        timeval tv{};
        socklen_t len = sizeof tv;
        int wait = -1;
        if (getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, &len) == 0 && (tv.tv_sec || tv.tv_usec))
            wait = static_cast<int>(std::min<long long>(INT_MAX, tv.tv_sec * 1000LL + (tv.tv_usec + 999) / 1000));
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait < 0 ? 0 : wait);
        pollfd p{fd, POLLOUT, 0};
        int n = 0;
        while (!use.Closed()) {
            int left = wait;
            if (wait >= 0)
                left = static_cast<int>(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                           .count()));
            n = ::poll(&p, 1, left);
            if (n >= 0 || errno != EINTR) break;
        }
        if (n == 0 && !use.Closed()) {
            err = ETIMEDOUT;
        } else {
            err = PendingError(fd);
        }
        r = err ? -1 : 0;
    }
    fcntl(fd, F_SETFL, flags);
    return r;
}

int Connect(Id id, const Endpoint& to) {
    InUse use(id);
    if (!use) return use.Failure();
    Sock& s = use.sock();
    bool nonBlocking;
    {
        std::lock_guard lock(s.m);
        if (s.phase == Phase::Listening) return Fail(kWsaEInval);
        nonBlocking = s.nonBlocking;
    }
    if (VxFaultHit(VxFault::SocketCall)) return Fail(kWsaEConnRefused);
    sockaddr_in in = ToSockaddr(to);
    int r;
    int err;
    if (nonBlocking) {
        r = ::connect(use.fd(), reinterpret_cast<const sockaddr*>(&in), sizeof in);
        err = r < 0 ? errno : 0;
    } else {
        r = BlockingConnect(use, in, err);
    }
    int wsa = 0;
    {
        std::lock_guard lock(s.m);
        if (s.closed) {
            wsa = kWsaEIntr;  // closed by another thread while connecting
        } else if (s.phase == Phase::Datagram) {
            wsa = WsaFromErrno(err);
        } else if (r == 0 || err == EINPROGRESS) {
            // A non-blocking connect is reported later: FD_CONNECT and FD_WRITE, or select's write set.
            bool reported = err == EINPROGRESS || (nonBlocking && s.watchedBy >= 0);
            s.phase = reported ? Phase::Connecting : Phase::Connected;
            if (err == EINPROGRESS) wsa = kWsaEWouldBlock;
            Evaluate(s);
        } else {
            if (err == EISCONN) s.phase = Phase::Connected;
            wsa = WsaFromErrno(err, s);
        }
    }
    if (wsa) return Fail(wsa);
    return 0;
}

int Send(Id id, const char* buf, int len, int flags) {
    InUse use(id);
    if (!use) return use.Failure();
    if (BadBuffer(buf, len)) return Fail(kWsaEFault);
    if (VxFaultHit(VxFault::SocketCall)) return Fail(kWsaEConnReset);
    int err = 0;
    // MSG_NOSIGNAL: a peer that went away is an error code, never SIGPIPE.
    ssize_t r =
        use.Run([&] { return ::send(use.fd(), buf, static_cast<size_t>(len), PosixFlags(flags) | MSG_NOSIGNAL); }, err);
    return Conclude(use, r, err, Rearm::Write);
}

int Recv(Id id, char* buf, int len, int flags) {
    InUse use(id);
    if (!use) return use.Failure();
    if (BadBuffer(buf, len)) return Fail(kWsaEFault);
    if (VxFaultHit(VxFault::SocketCall)) return Fail(kWsaEConnReset);
    int err = 0;
    if (!(flags & kMsgOob)) {
        Sock& s = use.sock();
        int wsa = 0;
        ssize_t r = 0;
        {
            std::lock_guard lock(s.m);
            if (!s.closed && AheadDecides(s)) {
                r = TakeAhead(s, buf, len, (flags & kMsgPeek) != 0, err);
                // Nothing read ahead yet: the system's bytes, still under the lock so none come before them.
                if (r == -1) r = ::recv(use.fd(), buf, static_cast<size_t>(len), PosixFlags(flags) | MSG_DONTWAIT);
                if (r == -1) err = errno;
                if (r == -2) r = -1;
                wsa = ConcludeLocked(s, r, err, Rearm::Read);
                if (wsa) return Fail(wsa);
                return static_cast<int>(r);
            }
        }
    }
    ssize_t r = use.Run([&] { return ::recv(use.fd(), buf, static_cast<size_t>(len), PosixFlags(flags)); }, err);
    return Conclude(use, r, err, Rearm::Read);
}

int SendTo(Id id, const char* buf, int len, int flags, const Endpoint& to) {
    InUse use(id);
    if (!use) return use.Failure();
    if (BadBuffer(buf, len)) return Fail(kWsaEFault);
    sockaddr_in in = ToSockaddr(to);
    int err = 0;
    ssize_t r = use.Run(
        [&] {
            return ::sendto(use.fd(), buf, static_cast<size_t>(len), PosixFlags(flags) | MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&in), sizeof in);
        },
        err);
    return Conclude(use, r, err, Rearm::Write);
}

int RecvFrom(Id id, char* buf, int len, int flags, Endpoint* from) {
    InUse use(id);
    if (!use) return use.Failure();
    if (BadBuffer(buf, len)) return Fail(kWsaEFault);
    bool datagram;
    {
        std::lock_guard lock(use.sock().m);
        datagram = use.sock().phase == Phase::Datagram;
    }
    sockaddr_in in{};
    socklen_t inLen = sizeof in;
    int err = 0;
    // MSG_TRUNC gives a datagram's real length, so one larger than the buffer is WSAEMSGSIZE as in Winsock.
    int posixFlags = PosixFlags(flags) | (datagram ? MSG_TRUNC : 0);
    ssize_t r = use.Run(
        [&] {
            return ::recvfrom(use.fd(), buf, static_cast<size_t>(len), posixFlags, reinterpret_cast<sockaddr*>(&in),
                              &inLen);
        },
        err);
    if (from) *from = FromSockaddr(in);
    if (datagram && r > len) {
        Conclude(use, len, 0, Rearm::Read);
        return Fail(kWsaEMsgSize);
    }
    return Conclude(use, r, err, Rearm::Read);
}

int Shutdown(Id id, int how) {
    InUse use(id);
    if (!use) return use.Failure();
    if (how < 0 || how > 2) return Fail(kWsaEInval);
    int posixHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(use.fd(), posixHow) < 0) return Fail(WsaFromErrno(errno));
    std::lock_guard lock(use.sock().m);
    if (how != 0) use.sock().sendShut = true;
    return 0;
}

int SetNonBlocking(Id id, bool on) {
    InUse use(id);
    if (!use) return use.Failure();
    Sock& s = use.sock();
    std::lock_guard lock(s.m);
    // A socket that posts its events stays non-blocking, as in Winsock.
    if (!on && s.hwnd && s.events) return Fail(kWsaEInval);
    int fl = fcntl(use.fd(), F_GETFL);
    if (fl < 0 || fcntl(use.fd(), F_SETFL, on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK)) < 0)
        return Fail(WsaFromErrno(errno));
    s.nonBlocking = on;
    return 0;
}

int PendingBytes(Id id, uint32_t& count) {
    InUse use(id);
    if (!use) return use.Failure();
    int pending = 0;
    {
        Sock& s = use.sock();
        std::lock_guard lock(s.m);
        if (s.phase == Phase::Listening || s.phase == Phase::Fresh) {
            count = 0;
            return 0;
        }
        if (Held(s) > 0 || s.aheadEof || s.aheadError) {
            count = static_cast<uint32_t>(Held(s));
            return 0;
        }
    }
    if (ioctl(use.fd(), FIONREAD, &pending) < 0) return Fail(WsaFromErrno(errno));
    count = static_cast<uint32_t>(pending);
    return 0;
}

int SetOption(Id id, Option option, int value) {
    InUse use(id);
    if (!use) return use.Failure();
    int fd = use.fd();
    int r = 0;
    switch (option) {
        case Option::ReuseAddr:
            r = setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
            break;
        case Option::Broadcast:
            r = setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
            break;
        case Option::RcvBuf:
            r = setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof value);
            break;
        case Option::SndBuf:
            r = setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &value, sizeof value);
            break;
        case Option::NoDelay:
            r = setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
            break;
        case Option::RcvTimeo:
        case Option::SndTimeo: {
            // Winsock's time-outs are DWORD milliseconds; 0 waits without limit.
            uint32_t ms = static_cast<uint32_t>(value);
            timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
            r = setsockopt(fd, SOL_SOCKET, option == Option::RcvTimeo ? SO_RCVTIMEO : SO_SNDTIMEO, &tv, sizeof tv);
            if (r == 0) {
                std::lock_guard lock(use.sock().m);
                (option == Option::RcvTimeo ? use.sock().recvTimeoutMs : use.sock().sendTimeoutMs) = ms;
            }
            break;
        }
        case Option::Error:
            return Fail(kWsaENoProtoOpt);
    }
    if (r < 0) return Fail(errno == ENOPROTOOPT || errno == EOPNOTSUPP ? kWsaENoProtoOpt : WsaFromErrno(errno));
    return 0;
}

int GetOption(Id id, Option option, int& value) {
    InUse use(id);
    if (!use) return use.Failure();
    int fd = use.fd();
    int v = 0;
    socklen_t len = sizeof v;
    int r = 0;
    switch (option) {
        case Option::ReuseAddr:
            r = getsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &v, &len);
            break;
        case Option::Broadcast:
            r = getsockopt(fd, SOL_SOCKET, SO_BROADCAST, &v, &len);
            break;
        case Option::RcvBuf:
        case Option::SndBuf:
            r = getsockopt(fd, SOL_SOCKET, option == Option::RcvBuf ? SO_RCVBUF : SO_SNDBUF, &v, &len);
            v /= 2;  // Linux reports twice what was asked for (its bookkeeping share); Winsock reports the size asked
            break;
        case Option::NoDelay:
            r = getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, &len);
            break;
        case Option::RcvTimeo:
        case Option::SndTimeo: {
            std::lock_guard lock(use.sock().m);
            v = static_cast<int>(option == Option::RcvTimeo ? use.sock().recvTimeoutMs : use.sock().sendTimeoutMs);
            break;
        }
        case Option::Error:
            r = getsockopt(fd, SOL_SOCKET, SO_ERROR, &v, &len);
            v = WsaFromErrno(v);
            break;
    }
    if (r < 0) return Fail(errno == ENOPROTOOPT || errno == EOPNOTSUPP ? kWsaENoProtoOpt : WsaFromErrno(errno));
    if (option == Option::ReuseAddr || option == Option::Broadcast || option == Option::NoDelay) v = v != 0;
    value = v;
    return 0;
}

int LocalName(Id id, Endpoint& at) {
    InUse use(id);
    if (!use) return use.Failure();
    sockaddr_in in{};
    socklen_t len = sizeof in;
    if (getsockname(use.fd(), reinterpret_cast<sockaddr*>(&in), &len) < 0) return Fail(WsaFromErrno(errno));
    at = FromSockaddr(in);
    return 0;
}

int PeerName(Id id, Endpoint& at) {
    InUse use(id);
    if (!use) return use.Failure();
    sockaddr_in in{};
    socklen_t len = sizeof in;
    if (getpeername(use.fd(), reinterpret_cast<sockaddr*>(&in), &len) < 0) return Fail(WsaFromErrno(errno));
    at = FromSockaddr(in);
    return 0;
}

int Select(std::vector<Id>* readable, std::vector<Id>* writable, std::vector<Id>* failed, int timeoutMs) {
    if (!Started()) return Fail(kWsaNotInitialised);
    std::vector<std::unique_ptr<InUse>> uses;
    std::vector<pollfd> polls;
    std::vector<Phase> phases;
    std::vector<char> heldReady;  // read ahead already: readable whatever the system says
    std::unordered_map<Id, size_t> slots;
    // While select waits on a socket, nothing reads ahead from it, or the poll thread could take the bytes it waits
    // for; afterwards the reading ahead takes up what came meanwhile.
    struct Selecting {
        std::vector<Sock*> socks;
        ~Selecting() {
            for (Sock* s : socks) {
                std::lock_guard lock(s->m);
                if (--s->selecting == 0) Evaluate(*s);
            }
        }
    } selecting;
    auto add = [&](std::vector<Id>* ids, short events) -> bool {
        if (!ids) return true;
        for (Id id : *ids) {
            auto it = slots.find(id);
            if (it == slots.end()) {
                auto use = std::make_unique<InUse>(id);
                if (!*use) {
                    use->Failure();
                    return false;
                }
                {
                    Sock& s = use->sock();
                    std::lock_guard lock(s.m);
                    phases.push_back(s.phase);
                    heldReady.push_back((events & POLLIN) && (Held(s) > 0 || s.aheadEof || s.aheadError));
                    ++s.selecting;
                    selecting.socks.push_back(&s);
                }
                polls.push_back(pollfd{use->fd(), 0, 0});
                uses.push_back(std::move(use));
                it = slots.emplace(id, polls.size() - 1).first;
            }
            polls[it->second].events |= events;
        }
        return true;
    };
    if (!add(readable, POLLIN | POLLRDHUP) || !add(writable, POLLOUT) || !add(failed, POLLPRI)) return -1;

    const bool anyHeld = readable && std::find(heldReady.begin(), heldReady.end(), 1) != heldReady.end();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (anyHeld) {
            wait = 0;
        } else if (timeoutMs >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() < 0 ? 0 : static_cast<int>(left.count());
        }
        int n = ::poll(polls.data(), polls.size(), wait);
        if (n >= 0) break;
        if (errno != EINTR) return Fail(WsaFromErrno(errno));
    }

    // Winsock's meanings: readable includes a pending connection and a closed or reset connection; a connect in
    // progress is writable when it succeeded and failed (the except set) when it did not; an unconnected stream
    // socket is neither.
    int total = 0;
    auto keep = [&](std::vector<Id>* ids, auto ready) {
        if (!ids) return;
        std::vector<Id> kept;
        for (Id id : *ids) {
            size_t slot = slots[id];
            if (phases[slot] != Phase::Fresh && ready(polls[slot].revents, phases[slot])) kept.push_back(id);
        }
        total += static_cast<int>(kept.size());
        *ids = std::move(kept);
    };
    // A connect that select saw succeed is connected from now on (an async socket learns it from its FD_CONNECT).
    for (size_t i = 0; i < polls.size(); ++i) {
        short r = polls[i].revents;
        if (phases[i] != Phase::Connecting || !(r & POLLOUT) || (r & (POLLERR | POLLHUP))) continue;
        Sock& s = uses[i]->sock();
        std::lock_guard lock(s.m);
        if (s.phase == Phase::Connecting && !(s.hwnd && s.events)) s.phase = Phase::Connected;
    }
    for (size_t i = 0; i < polls.size(); ++i)
        if (heldReady[i]) polls[i].revents |= POLLIN;
    keep(readable, [](short r, Phase) { return (r & (POLLIN | POLLHUP | POLLERR | POLLRDHUP)) != 0; });
    keep(writable, [](short r, Phase phase) {
        if (phase == Phase::Connecting) return (r & POLLOUT) && !(r & (POLLERR | POLLHUP));
        return (r & POLLOUT) != 0;
    });
    keep(failed, [](short r, Phase phase) {
        return (r & POLLPRI) || (phase == Phase::Connecting && (r & (POLLERR | POLLHUP)));
    });
    return total;
}

int AsyncSelect(Id id, HWND hwnd, UINT message, long events) {
    InUse use(id);
    if (!use) return use.Failure();
    Sock& s = use.sock();
    std::lock_guard lock(s.m);
    // A reader re-enables its events after every read: a socket already non-blocking is not asked again.
    if (!s.nonBlocking) {
        int fl = fcntl(use.fd(), F_GETFL);
        if (fl < 0 || fcntl(use.fd(), F_SETFL, fl | O_NONBLOCK) < 0) return Fail(WsaFromErrno(errno));
        s.nonBlocking = true;
    }
    s.hwnd = hwnd;
    s.message = message;
    s.events = hwnd ? events : 0;
    // Each call arms every event again, so whatever already holds is posted at once.
    s.readArmed = s.writeArmed = s.acceptArmed = s.closeArmed = true;
    // A window of another thread moves the socket to the set that thread's events come from.
    if (s.events) Watch(s);
    Evaluate(s);
    return 0;
}

int HostName(char* name, int size) {
    if (!Started()) return Fail(kWsaNotInitialised);
    if (!name || size <= 0) return Fail(kWsaEFault);
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) < 0) return Fail(WsaFromErrno(errno));
    if (strlen(host) + 1 > static_cast<size_t>(size)) return Fail(kWsaEFault);
    memcpy(name, host, strlen(host) + 1);
    return 0;
}

int GuiLoopWatch(DWORD guiThread) {
    int set = gGuiLoopSet.load();
    if (set < 0) {
        set = epoll_create1(EPOLL_CLOEXEC);
        gGuiLoopSet = set;
    }
    gGuiLoopThread = set < 0 ? 0 : guiThread;
    RehomeWatched();
    return set;
}

void ServeGuiLoop() {
    const int set = gGuiLoopSet.load();
    if (set < 0) return;
    epoll_event events[64];
    for (;;) {
        const int n = epoll_wait(set, events, 64, 0);
        if (n < 0 && errno == EINTR) continue;
        for (int i = 0; i < n; ++i) OnReady(events[i].data.u64, events[i].events);
        if (n < 64) return;
    }
}

void EndGuiLoopWatch() {
    gGuiLoopThread = 0;
    RehomeWatched();
}

}  // namespace vxsock
