// The channel to sibling programs over a Unix-domain packet socket: the terminal's listener (tokens, aliases, the
// roles' lists, a bounded queue per peer handed to the windows' thread), a sibling's connection, and the check of
// what one connection sends. Frames keep their boundaries on the socket, so a short or oversized one is refused
// whole and never shifts the frames after it.
#include "win32/peer_channel.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "win32/window_internal.h"
#include "win32/winuser.h"

// VxPeerListen opens the socket and starts Serve, the one thread that accepts connections and
// passes each record to its peer's reader. A message that passes is queued in Terminal and crosses
// by a posted message to the thread that called VxPeerListen, where PumpProc sends it to its
// window. Each side keeps its state in one object behind one mutex, which is released before an
// observer is called or a queued message is sent. A sibling calls VxPeerConnect with the variables
// made by VxPeerIssue, and a detached thread then posts what the terminal sends. VxPeerPost serves
// both directions.
extern char** environ;

namespace {

constexpr char kSocketVariable[] = "VX_PEER_SOCKET";
constexpr char kTokenVariable[] = "VX_PEER_TOKEN";
constexpr UINT kPumpMessage = WM_USER + 1;
// Counts open connections, also those that have not sent a greeting yet: with 16 open, Accept
// closes the next one.
constexpr size_t kMaxPeers = 16;

using Token = std::array<uint8_t, kVxPeerTokenSize>;

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Accepts just the form Hex writes: two lowercase digits a byte, so 16 bytes need 32 characters
// and an uppercase digit fails. "3f" gives 3 << 4 | 15, which is 63. A bad digit leaves the bytes
// before it already written, so the output counts only when the result is true.
bool Unhex(const std::string& text, uint8_t* bytes, size_t size) {
    if (text.size() != size * 2) return false;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < size; ++i) {
        int high = nibble(text[2 * i]), low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

const char* RoleName(VxPeerRole role) {
    switch (role) {
        case VxPeerRole::ColourTool:
            return "colour tool";
        case VxPeerRole::Messenger:
            return "messenger";
        case VxPeerRole::SupportClient:
            return "support client";
        case VxPeerRole::OnlineSupport:
            return "online support";
        case VxPeerRole::Forum:
            return "forum";
        default:
            return "unknown";
    }
}

// ---- the terminal's side ----

struct Peer {
    int fd = -1;
    DWORD pid = 0;
    // The key in Terminal::peers. It only counts up, so a queued message finds its own sender or
    // none, even after the system has given the fd or pid to another.
    uint64_t serial = 0;
    // While this is null the connection is left out of VxPeerAliases, and its end is not reported
    // as Closed.
    HWND alias = nullptr;  // once admitted
    std::unique_ptr<VxPeerConnectionReader> reader;
    // Messages of this peer not yet sent to their windows: Receive raises the count and PumpProc
    // lowers it just before each send.
    size_t pending = 0;
    bool dropLogged = false;
};

// The pid and role are copies, because the peer may be closed and erased before its message is
// sent, and the Delivered event still needs them.
struct Pending {
    uint64_t serial;
    DWORD pid;
    VxPeerRole role;
    HWND target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct Rules {
    std::vector<VxPeerRule> fromPeer, toPeer;
};

struct Terminal {
    // Guards the state shared by callers, the serving thread and the pump's thread. It is not
    // recursive, so Notify, which takes it, must not be called while it is held.
    std::mutex mutex;
    bool listening = false;
    int listenFd = -1;
    // A pipe whose read end Serve polls beside the sockets. One byte from VxPeerStop ends a poll
    // that otherwise has no timeout.
    int wake[2] = {-1, -1};
    std::string socketPath;
    std::thread thread;
    // A used token stays here with its mark until VxPeerStop clears the map, so a second greeting
    // with it finds the mark and gets no role.
    std::map<Token, std::pair<VxPeerRole, bool>> tokens;  // role, used
    std::map<uintptr_t, HWND> aliasToWindow;
    std::map<HWND, uintptr_t> windowToAlias;
    std::map<VxPeerRole, Rules> rules;
    std::map<uint64_t, Peer> peers;
    uint64_t nextSerial = 1;
    std::deque<Pending> pending;
    HWND pump = nullptr;
    // True while a pump message is on its way, so a burst of frames costs one posted message. It
    // changes under the same lock as the queue it describes.
    bool pumpPosted = false;
    std::function<void(const VxPeerEvent&)> observer;
};

Terminal& T() {
    // Never deleted, so threads still running while the process exits find the mutex and the maps
    // intact.
    static auto* t = new Terminal;
    return *t;
}

// Calls a copy of the observer with the mutex released, so the observer may use functions here
// that lock it. It runs on the thread where the event arises: Delivered on the pump's thread, the
// others on the serving thread.
void Notify(VxPeerEventKind kind, DWORD pid, VxPeerRole role, const std::string& reason) {
    std::function<void(const VxPeerEvent&)> observer;
    {
        std::lock_guard lock(T().mutex);
        observer = T().observer;
    }
    if (observer) observer(VxPeerEvent{kind, pid, role, reason});
}

LRESULT CALLBACK PumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kPumpMessage) return DefWindowProcA(hwnd, message, wParam, lParam);
    std::deque<Pending> batch;
    {
        std::lock_guard lock(T().mutex);
        // Taking the queue and clearing the flag in one locked step loses no wakeup: a frame
        // queued from now on sees the flag false and posts a new message. With the flag cleared
        // after the loop instead, frames arriving meanwhile would lie in the queue until a later
        // one came.
        batch.swap(T().pending);
        T().pumpPosted = false;
    }
    for (const Pending& p : batch) {
        {
            std::lock_guard lock(T().mutex);
            auto it = T().peers.find(p.serial);
            // The sender may be gone by now; its message is still sent and only the count is
            // skipped.
            if (it != T().peers.end() && it->second.pending) --it->second.pending;
        }
        // On the window's own thread, as a posted message would be handled.
        SendMessageA(p.target, p.message, p.wParam, p.lParam);
        Notify(VxPeerEventKind::Delivered, p.pid, p.role, std::string());
    }
    return 0;
}

void ClosePeerLocked(Terminal& t, uint64_t serial) {
    auto it = t.peers.find(serial);
    if (it == t.peers.end()) return;
    close(it->second.fd);
    t.peers.erase(it);
}

// Needs the mutex held, since it changes the peer. It limits stderr alone: the callers still
// report each drop to the observer.
void LogDropOnce(Peer& peer, const char* why) {
    if (peer.dropLogged) return;
    peer.dropLogged = true;
    fprintf(stderr, "sibling program %u (%s): a frame was dropped (%s); further drops from it are not logged\n",
            unsigned(peer.pid), RoleName(peer.reader ? peer.reader->Role() : VxPeerRole::None), why);
}

void Accept(Terminal& t) {
    // The listening socket does not block, so a connection that vanished after the poll gives an
    // error here and the thread goes on. If several wait, the next poll returns at once for the
    // rest.
    int fd = accept4(t.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred cred{};
    socklen_t size = sizeof cred;
    std::string refusal;
    // The kernel supplies these values, so a program cannot claim another pid or user in what it
    // sends. If the call fails, cred stays zeroed and the refusal is reported with pid 0.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        refusal = "its credentials cannot be read";
    else if (cred.uid != geteuid())
        refusal = "another user's program";
    std::unique_lock lock(t.mutex);
    if (refusal.empty() && t.peers.size() >= kMaxPeers) refusal = "too many sibling programs";
    if (!refusal.empty()) {
        lock.unlock();
        close(fd);
        fprintf(stderr, "sibling program %u refused: %s\n", unsigned(cred.pid), refusal.c_str());
        Notify(VxPeerEventKind::Refused, DWORD(cred.pid), VxPeerRole::None, refusal);
        return;
    }
    Peer peer;
    peer.fd = fd;
    peer.pid = DWORD(cred.pid);
    peer.serial = t.nextSerial++;
    Terminal* terminal = &t;
    // Both lookups run inside Read, which Receive calls with the mutex held; locking in them would
    // deadlock. They capture the Terminal and not the local peer, which is moved into the map
    // below.
    peer.reader = std::make_unique<VxPeerConnectionReader>(
        [terminal](const uint8_t* bytes) {
            // Called with the mutex held.
            Token token;
            memcpy(token.data(), bytes, token.size());
            auto it = terminal->tokens.find(token);
            if (it == terminal->tokens.end() || it->second.second) return VxPeerRole::None;
            // Marked in the same locked step as the lookup, so two connections presenting one
            // token cannot both be admitted.
            it->second.second = true;
            return it->second.first;
        },
        [terminal](uint64_t handle) -> HWND {
            auto it = terminal->aliasToWindow.find(uintptr_t(handle));
            return it == terminal->aliasToWindow.end() ? nullptr : it->second;
        });
    t.peers.emplace(peer.serial, std::move(peer));
}

// Reads what one peer sent; false when the peer is gone.
void Receive(Terminal& t, uint64_t serial) {
    // Twice a frame, 64 bytes. MSG_TRUNC makes recv return the record's real length: one of 100
    // bytes gives length 100 with 64 copied, and the reader sees that it is too long.
    uint8_t bytes[sizeof(VxPeerFrame) * 2];
    int fd;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.peers.find(serial);
        if (it == t.peers.end()) return;
        fd = it->second.fd;
    }
    for (;;) {
        ssize_t length = recv(fd, bytes, sizeof bytes, MSG_TRUNC | MSG_DONTWAIT);
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        std::unique_lock lock(t.mutex);
        // Looked up again because the lock was not held during recv. The reference below is valid
        // only until the peer is erased.
        auto it = t.peers.find(serial);
        if (it == t.peers.end()) return;
        Peer& peer = it->second;
        // Copied now, since ClosePeerLocked destroys the peer and its reader while the events
        // still need these. Before the greeting the role is None.
        const DWORD pid = peer.pid;
        const VxPeerRole role = peer.reader->Role();
        // Zero means the other end closed; a record of no bytes reads the same way and also ends
        // the connection.
        if (length <= 0) {
            const bool wasAdmitted = peer.alias != nullptr;
            ClosePeerLocked(t, serial);
            lock.unlock();
            if (wasAdmitted) Notify(VxPeerEventKind::Closed, pid, role, std::string());
            return;
        }
        const size_t copied = std::min(size_t(length), sizeof bytes);
        // The list is looked up for each record, so a change by VxPeerAllow applies from the next
        // frame of a peer already connected.
        const auto verdict = peer.reader->Read(bytes, copied, size_t(length), t.rules[role].fromPeer);
        switch (verdict) {
            case VxPeerConnectionReader::Verdict::Admitted: {
                // Serial 1 gives 0x78000000 + 4, or 0x78000004. As serials are not reused, an
                // alias kept after its peer left does not come to name the next one.
                peer.alias = reinterpret_cast<HWND>(kVxPeerAliasFirst + 4 * serial);
                const VxPeerRole admitted = peer.reader->Role();
                lock.unlock();
                Notify(VxPeerEventKind::Admitted, pid, admitted, std::string());
                break;
            }
            case VxPeerConnectionReader::Verdict::Refused:
            case VxPeerConnectionReader::Verdict::NeedHello: {
                std::string why = peer.reader->Why();
                ClosePeerLocked(t, serial);
                lock.unlock();
                fprintf(stderr, "sibling program %u refused: %s\n", unsigned(pid), why.c_str());
                Notify(VxPeerEventKind::Refused, pid, VxPeerRole::None, why);
                return;
            }
            // A bad frame costs only itself: the loop goes on and the connection stays open,
            // unlike a bad greeting, which closes it.
            case VxPeerConnectionReader::Verdict::Drop: {
                std::string why = peer.reader->Why();
                LogDropOnce(peer, why.c_str());
                lock.unlock();
                Notify(VxPeerEventKind::Dropped, pid, role, why);
                break;
            }
            case VxPeerConnectionReader::Verdict::Deliver: {
                // With 64 messages waiting, the 65th is dropped, so a fast sender cannot grow the
                // queue without bound while the pump's thread is busy.
                if (peer.pending >= kVxPeerQueueLimit) {
                    LogDropOnce(peer, "its queue is full");
                    lock.unlock();
                    Notify(VxPeerEventKind::Dropped, pid, role, "its queue is full");
                    break;
                }
                ++peer.pending;
                // This refers to the reader's own buffer, which the next Read overwrites, so the
                // values are copied into the queue before the lock is released.
                const VxPeerFrame& f = peer.reader->Frame();
                t.pending.push_back(
                    Pending{serial, pid, role, peer.reader->Target(), f.message, WPARAM(f.wParam), LPARAM(f.lParam)});
                // During VxPeerStop the pump is already null, so the flag stays false and nothing
                // is posted to a window about to be destroyed.
                const bool post = !t.pumpPosted && t.pump;
                if (post) t.pumpPosted = true;
                HWND pump = t.pump;
                lock.unlock();
                if (post) PostMessageA(pump, kPumpMessage, 0, 0);
                break;
            }
        }
    }
}

// Rebuilds the poll list each round from the current peers: entry 0 is the wake pipe, 1 the
// listener, and entry i belongs to serials[i - 2]. A peer accepted in this round is polled in the
// next. The lock is not held during poll, so callers are not kept waiting by an idle channel.
void Serve(Terminal* t) {
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<uint64_t> serials;
        {
            std::lock_guard lock(t->mutex);
            fds.push_back({t->wake[0], POLLIN, 0});
            fds.push_back({t->listenFd, POLLIN, 0});
            for (auto& [serial, peer] : t->peers) {
                fds.push_back({peer.fd, POLLIN, 0});
                serials.push_back(serial);
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (fds[1].revents & POLLIN) Accept(*t);
        for (size_t i = 2; i < fds.size(); ++i)
            if (fds[i].revents) Receive(*t, serials[i - 2]);
    }
}

// Sockets of terminals that are gone: a connect is refused. A live terminal's socket is never touched.
void RemoveStaleSockets(int folderFd, const std::string& folder) {
    // closedir closes the descriptor given to fdopendir, so it gets a duplicate and the caller
    // keeps its own.
    int listFd = dup(folderFd);
    if (listFd < 0) return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The prefix and the ending take five characters each, so 10 is the shortest length at
        // which they do not overlap.
        if (name.rfind("vexa-", 0) != 0 || name.size() < 10 || name.substr(name.size() - 5) != ".sock") continue;
        struct stat st {};
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        std::string path = folder + "/" + name;
        sockaddr_un address{};
        if (path.size() >= sizeof address.sun_path) continue;
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (probe < 0) continue;
        // Only a refusal proves that nobody listens. A live terminal with a full backlog gives a
        // different error on this non-blocking socket, and its file stays.
        if (connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED)
            unlinkat(folderFd, name.c_str(), 0);
        close(probe);
    }
    closedir(dir);
}

// The private folder: the user's own, mode exactly 0700, never through a link.
int OpenPrivateFolder(std::string& folder, std::string* error) {
    if (folder.empty()) {
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        if (runtime && *runtime) {
            folder = runtime;
        } else {
            const char* temp = getenv("TMPDIR");
            folder = std::string(temp && *temp ? temp : "/tmp") + "/vexa-" + std::to_string(geteuid());
            // A folder that already exists is accepted here, since the owner and mode checks below
            // apply to it just as well.
            if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
                if (error) *error = "the private folder " + folder + " cannot be made: " + strerror(errno);
                return -1;
            }
        }
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes had to go first: with one, the system would follow a link in the last place
    // despite O_NOFOLLOW. The checks below use the descriptor, so they describe the folder
    // actually opened, whatever its name leads to later.
    int fd = open(folder.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "the private folder " + folder + " cannot be opened: " + strerror(errno);
        return -1;
    }
    struct stat st {};
    // The mask takes in the setuid, setgid and sticky bits too, so 02700 fails as 0755 does.
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700) {
        close(fd);
        if (error) *error = "the folder " + folder + " is not private to this user (owner and mode 0700)";
        return -1;
    }
    return fd;
}

// ---- a sibling's side ----

struct Sibling {
    std::mutex mutex;
    int fd = -1;
    bool connected = false;
};

Sibling& S() {
    static auto* s = new Sibling;
    return *s;
}

// Blocks in recv until the terminal closes or an error comes. The handle in the frame is not
// looked at: each top-level window gets the message.
void ReadFromTerminal(int fd) {
    for (;;) {
        VxPeerFrame frame{};
        ssize_t length = recv(fd, &frame, sizeof frame, MSG_TRUNC);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) break;
        if (size_t(length) != sizeof frame) continue;
        for (HWND window : VxAllWindows()) {
            auto data = VxFindWindowData(window);
            if (data && !(data->style & WS_CHILD))
                PostMessageA(window, UINT(frame.message), WPARAM(frame.wParam), LPARAM(frame.lParam));
        }
    }
    // From here VxPeerPost fails on this side instead of writing to a connection that has ended.
    std::lock_guard lock(S().mutex);
    S().connected = false;
}

bool SendFrame(int fd, const VxPeerFrame& frame) {
    return send(fd, &frame, sizeof frame, MSG_NOSIGNAL) == ssize_t(sizeof frame);
}

}  // namespace

// ---- the terminal's side ----

bool VxPeerListen(const std::string& givenFolder, std::string* error) {
    Terminal& t = T();
    if (VxPeerListening()) return true;
    std::string folder = givenFolder;
    int folderFd = OpenPrivateFolder(folder, error);
    if (folderFd < 0) return false;
    const std::string path = folder + "/vexa-" + std::to_string(getpid()) + ".sock";
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        close(folderFd);
        if (error) *error = "the socket's path " + path + " is longer than 107 bytes";
        return false;
    }
    RemoveStaleSockets(folderFd, folder);
    close(folderFd);
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int wake[2] = {-1, -1};
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + strerror(errno);
        if (fd >= 0) close(fd);
        if (wake[0] >= 0) close(wake[0]), close(wake[1]);
        return false;
    };
    if (fd < 0) return fail("no socket");
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("the socket cannot be bound");
    // Until listen succeeds a connect is refused, so the mode 0600 is in place before the first
    // connection can be made.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        unlink(path.c_str());
        return fail("the socket cannot listen");
    }
    if (pipe2(wake, O_CLOEXEC) != 0) {
        unlink(path.c_str());
        return fail("no pipe");
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = PumpProc;
    wc.lpszClassName = "VxPeerPump";
    RegisterClassA(&wc);
    // A message-only window belongs to the thread that creates it, so the caller of VxPeerListen
    // must run a message loop for admitted messages to be delivered.
    HWND pump = CreateWindowExA(0, "VxPeerPump", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::lock_guard lock(t.mutex);
    t.listenFd = fd;
    t.wake[0] = wake[0];
    t.wake[1] = wake[1];
    t.socketPath = path;
    t.pump = pump;
    t.pumpPosted = false;
    t.listening = true;
    // Started with the mutex held: Serve begins by taking it and so sees the fields above set.
    t.thread = std::thread(Serve, &t);
    return true;
}

// Does nothing when the channel is closed. It must not be called from an observer running on the
// serving thread, which would then wait for itself. Window aliases, role lists and the observer
// outlast it; connections, unsent messages and tokens do not.
void VxPeerStop() {
    Terminal& t = T();
    std::thread thread;
    HWND pump;
    {
        std::lock_guard lock(t.mutex);
        if (!t.listening) return;
        t.listening = false;
        thread = std::move(t.thread);
        pump = t.pump;
        t.pump = nullptr;
    }
    char byte = 0;
    if (write(t.wake[1], &byte, 1) < 0) {
    }
    // Joined without the mutex, because Serve may need it to finish its round. Only after this may
    // the descriptors be closed, or the thread could poll numbers that already belong to something
    // else.
    if (thread.joinable()) thread.join();
    std::lock_guard lock(t.mutex);
    for (auto& [serial, peer] : t.peers) close(peer.fd);
    t.peers.clear();
    t.pending.clear();
    t.tokens.clear();
    close(t.listenFd);
    close(t.wake[0]);
    close(t.wake[1]);
    t.listenFd = t.wake[0] = t.wake[1] = -1;
    unlink(t.socketPath.c_str());
    t.socketPath.clear();
    if (pump) DestroyWindow(pump);
}

bool VxPeerListening() {
    std::lock_guard lock(T().mutex);
    return T().listening;
}

std::string VxPeerSocketPath() {
    std::lock_guard lock(T().mutex);
    return T().socketPath;
}

// Replaces both lists of the role. A fromPeer rule is compared with the terminal's real window,
// after the alias has been resolved, and a toPeer rule with the peer's alias.
void VxPeerAllow(VxPeerRole role, std::vector<VxPeerRule> fromPeer, std::vector<VxPeerRule> toPeer) {
    std::lock_guard lock(T().mutex);
    T().rules[role] = Rules{std::move(fromPeer), std::move(toPeer)};
}

HWND VxPeerAlias(HWND window) {
    Terminal& t = T();
    std::lock_guard lock(t.mutex);
    auto it = t.windowToAlias.find(window);
    if (it != t.windowToAlias.end()) return reinterpret_cast<HWND>(it->second);
    // The first window gets 0x70000004, the second 0x70000008. Entries are not removed, so the
    // size of the map serves as the counter and no number is given twice.
    const uintptr_t alias = kVxAliasFirst + 4 * (t.windowToAlias.size() + 1);
    // The peers' aliases start here, so the range for windows ends at 0x77FFFFFC and a further
    // window gets null.
    if (alias >= kVxPeerAliasFirst) return nullptr;
    t.windowToAlias[window] = alias;
    t.aliasToWindow[alias] = window;
    return reinterpret_cast<HWND>(alias);
}

// The token is stored before the block is returned, so the started program may connect at once. A
// later VxPeerStop makes the block worthless, as it clears the tokens.
std::string VxPeerIssue(VxPeerRole role) {
    Terminal& t = T();
    Token token;
    if (getrandom(token.data(), token.size(), 0) != ssize_t(token.size())) return std::string();
    std::string path;
    {
        std::lock_guard lock(t.mutex);
        if (!t.listening) return std::string();
        t.tokens[token] = {role, false};
        path = t.socketPath;
    }
    std::string block;
    for (char** entry = environ; entry && *entry; ++entry) {
        // Leaves out any such entry inherited by the caller, so the block holds one socket path
        // and one token.
        if (strncmp(*entry, "VX_PEER_", 8) == 0) continue;
        block += *entry;
        block += '\0';
    }
    block += std::string(kSocketVariable) + "=" + path;
    block += '\0';
    block += std::string(kTokenVariable) + "=" + Hex(token.data(), token.size());
    block += '\0';
    block += '\0';
    return block;
}

// Finds the token in the block by its variable name and marks it used, which makes the reader
// refuse it as if it had been presented. A block without a readable token, an empty one included,
// changes nothing.
void VxPeerWithdraw(const std::string& block) {
    const std::string key = std::string(kTokenVariable) + "=";
    for (size_t at = 0; at < block.size();) {
        size_t end = block.find('\0', at);
        if (end == std::string::npos) end = block.size();
        std::string entry = block.substr(at, end - at);
        Token token;
        if (entry.rfind(key, 0) == 0 && Unhex(entry.substr(key.size()), token.data(), token.size())) {
            std::lock_guard lock(T().mutex);
            auto it = T().tokens.find(token);
            if (it != T().tokens.end()) it->second.second = true;
        }
        at = end + 1;
    }
}

std::vector<HWND> VxPeerAliases() {
    std::lock_guard lock(T().mutex);
    std::vector<HWND> out;
    for (auto& [serial, peer] : T().peers)
        if (peer.alias) out.push_back(peer.alias);
    return out;
}

DWORD VxPeerProcessId(HWND alias) {
    std::lock_guard lock(T().mutex);
    for (auto& [serial, peer] : T().peers)
        if (peer.alias == alias) return peer.pid;
    return 0;
}

void VxPeerSetObserver(std::function<void(const VxPeerEvent&)> observer) {
    std::lock_guard lock(T().mutex);
    T().observer = std::move(observer);
}

// ---- a sibling's side ----

bool VxPeerConnect() {
    Sibling& s = S();
    std::lock_guard lock(s.mutex);
    if (s.connected) return true;
    const char* socketText = getenv(kSocketVariable);
    const char* tokenText = getenv(kTokenVariable);
    if (!socketText || !tokenText) return false;
    // Copied before the variables are removed, since getenv returns pointers into the environment.
    // Removal comes before the attempt, so a failed connect cannot be repeated with the same
    // ticket.
    const std::string path = socketText, tokenHex = tokenText;
    // The ticket serves this program once; programs it starts never see it.
    unsetenv(kSocketVariable);
    unsetenv(kTokenVariable);
    uint8_t hello[sizeof(VxPeerFrame)] = {};
    memcpy(hello, kVxPeerHelloMagic, 8);
    sockaddr_un address{};
    if (!Unhex(tokenHex, hello + 8, kVxPeerTokenSize) || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ucred cred{};
    socklen_t size = sizeof cred;
    // Only a terminal of this user may hear from this program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || cred.uid != geteuid() ||
        send(fd, hello, sizeof hello, MSG_NOSIGNAL) != ssize_t(sizeof hello)) {
        close(fd);
        return false;
    }
    // The terminal sends no answer to the greeting, so success means it was sent, not accepted. A
    // refused token shows later, when the terminal closes the connection and ReadFromTerminal
    // clears the flag.
    s.fd = fd;
    s.connected = true;
    std::thread(ReadFromTerminal, fd).detach();
    return true;
}

bool VxPeerConnected() {
    std::lock_guard lock(S().mutex);
    return S().connected;
}

// ---- both ----

BOOL VxPeerPost(HWND alias, UINT message, WPARAM wParam, LPARAM lParam) {
    const VxPeerFrame frame{uint64_t(reinterpret_cast<uintptr_t>(alias)), message, 0, uint64_t(wParam),
                            int64_t(lParam)};
    {
        Terminal& t = T();
        std::unique_lock lock(t.mutex);
        if (t.listening) {
            auto own = t.aliasToWindow.find(reinterpret_cast<uintptr_t>(alias));
            if (own != t.aliasToWindow.end()) {
                HWND window = own->second;
                // Released first, so the post to a window of this process runs without the
                // channel's lock.
                lock.unlock();
                return PostMessageA(window, message, wParam, lParam);
            }
            for (auto& [serial, peer] : t.peers) {
                if (peer.alias != alias) continue;
                bool admitted = false;
                // A role without a list gets an empty one here, so nothing may be posted to its
                // peers until VxPeerAllow has been called.
                for (const VxPeerRule& rule : t.rules[peer.reader->Role()].toPeer)
                    admitted = admitted || VxPeerRuleMatches(rule, alias, frame);
                if (!admitted) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    return FALSE;
                }
                // Never wait on a sibling that does not read.
                if (send(peer.fd, &frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(sizeof frame))
                    return TRUE;
                // A full socket buffer ends here as well as a broken connection, so this error
                // does not prove that the peer is gone.
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
        }
    }
    Sibling& s = S();
    std::lock_guard lock(s.mutex);
    // The alias is not checked on this side: TRUE means the frame was sent, and the terminal may
    // still drop it.
    if (s.connected && SendFrame(s.fd, frame)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
