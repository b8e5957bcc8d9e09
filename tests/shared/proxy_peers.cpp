// Starting and ending the proxy processes, and the scripted fake proxy.
#include "tests/shared/proxy_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace peers {

namespace {

namespace fs = std::filesystem;

// Opens a listening socket on the loopback address and reports the port it got. On failure it
// returns -1 and leaves port as it was.
int Listener(uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, which makes the kernel choose a free one;
    // getsockname then reads the choice back.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(at.sin_port);
    return fd;
}

// Tells only that somebody listens on the port; HoldsListener tells whether it is the expected
// process. The probe is closed at once, so a peer sees one short, empty connection.
bool Accepts(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    close(fd);
    return ok;
}

// True when the process itself holds the socket listening on 127.0.0.1 at the port.
bool HoldsListener(pid_t pid, uint16_t port) {
    // Works in two steps: collect the socket inodes that listen on the port, then look for one of
    // them among the process's open descriptors.
    std::set<std::string> sockets;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line of the table holds the column titles.
    std::getline(table, line);
    while (std::getline(table, line)) {
        // sl local remote st tx:rx tr:when retransmits uid timeout inode
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const size_t colon = local.find(':');
        // 0A is the kernel's code for the listening state; connected sockets on the same port are
        // passed over.
        if (state != "0A" || colon == std::string::npos) continue;
        // The local column is address and port in hexadecimal, so 0100007F:1F90 gives 0x1F90, port
        // 8080. The inode is stored in the form in which a descriptor's link names a socket.
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port) sockets.insert("socket:[" + inode + "]");
    }
    if (sockets.empty()) return false;
    std::error_code error;
    // With the error argument a process that has gone or cannot be read ends in false instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        // A descriptor may close between the listing and the reading of its link; such an entry is
        // skipped.
        std::error_code unreadable;
        const fs::path target = fs::read_symlink(entry.path(), unreadable);
        if (!unreadable && sockets.count(target.string())) return true;
    }
    return false;
}

// Only PortTaken makes LaunchOnFreePort try again; Failed ends the start, with the reason in why.
enum class LaunchEnd { Ready, PortTaken, Failed };

// Starts argv in its own process group with output to a log; waits (bounded) until the peer itself listens on the
// port. Another process may take the port between UnusedPort and the peer's own bind (the suites run side by
// side): its listener must not pass for the peer's, so that ends the launch as PortTaken.
LaunchEnd Launch(const std::vector<std::string>& argv, uint16_t port, const std::string& dir, std::string& why,
                 std::unique_ptr<Peer>& started) {
    // Checked before the fork, so that a missing program gives a clear reason instead of a child
    // that exits with 127.
    if (access(argv[0].c_str(), X_OK) != 0) {
        why = argv[0] + " is not installed (scripts/install_deps.sh installs it)";
        return LaunchEnd::Failed;
    }
    std::string log = dir + "/peer.log";
    // The child only makes system calls: the test's threads may hold the allocator's lock at the fork.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        why = "fork failed";
        return LaunchEnd::Failed;
    }
    if (pid == 0) {
        // A group of its own lets the Peer destructor reach the program and its workers with one
        // signal.
        setpgid(0, 0);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    // Parent and child both set the group, so it exists before either goes on, whichever runs
    // first.
    setpgid(pid, pid);
    // From here the Peer owns the process and the folder: a return that neither moves nor releases
    // it ends the process and removes the folder.
    auto peer = std::make_unique<Peer>(pid, port, dir);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Tried before the check for an ended child. A peer that quit because another process took
        // its port is thus still seen as PortTaken, as long as that process answers, and the
        // launch is repeated.
        if (Accepts(port)) {
            if (HoldsListener(pid, port)) {
                started = std::move(peer);
                return LaunchEnd::Ready;
            }
            // Ending the peer also removes its folder.
            why = argv[0] + ": port " + std::to_string(port) + " was taken by another process";
            return LaunchEnd::PortTaken;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The log is read before the folder goes, since the program's own words are the best
            // reason for the failure.
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            why = argv[0] + " ended at start: " + text;
            // waitpid has already reaped the child, so the destructor must not run: it would
            // signal and wait for an id that no longer belongs to it. The folder is therefore
            // removed by hand.
            peer.release();
            fs::remove_all(dir);
            return LaunchEnd::Failed;
        }
        // The peer gives no sign when it is ready, so its port is tried again shortly.
        poll(nullptr, 0, 20);
    }
    why = argv[0] + " did not listen within 20 s";
    return LaunchEnd::Failed;
}

// mkdtemp replaces the six X characters in place with a unique ending and creates the folder; an
// empty string reports failure.
std::string PeerDir(const char* name) {
    std::string dir = (fs::temp_directory_path() / (std::string("vxnet-") + name + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) return {};
    return dir;
}

}  // namespace

// Asks the whole group to end, waits for its leader, and removes the folder last, when the leader
// can no longer write there.
Peer::~Peer() {
    if (pid_ > 0) {
        // A negative id addresses the process group that Launch set up.
        kill(-pid_, SIGTERM);
        int status = 0;
        // Waits without a time limit and reaps the child, so no zombie is left.
        waitpid(pid_, &status, 0);
        // Workers a peer forked leave with their group.
        kill(-pid_, SIGKILL);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
}

// The port is free again on return and nothing reserves it, so another process may take it before
// the caller binds. 0 means that no listener could be opened.
uint16_t UnusedPort() {
    uint16_t port = 0;
    int fd = Listener(port);
    if (fd >= 0) close(fd);
    return port;
}

namespace {

// Launches the peer that command makes for a fresh folder and port, on another port when one was taken.
using PeerCommand = std::function<std::vector<std::string>(uint16_t port, const std::string& dir)>;

// Makes up to five attempts. A ready peer is returned; a failed start returns null at once, and so
// do five taken ports, with the last reason in why.
std::unique_ptr<Peer> LaunchOnFreePort(const char* name, const PeerCommand& command, std::string& why) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt needs a new folder, because a launch that lost its port has removed the one
        // it had.
        const std::string dir = PeerDir(name);
        const uint16_t port = UnusedPort();
        std::unique_ptr<Peer> peer;
        // The command writes any configuration file while the arguments are evaluated, so it is on
        // disk before Launch forks. The peer is set only when the launch was Ready, hence null on
        // Failed.
        if (Launch(command(port, dir), port, dir, why, peer) != LaunchEnd::PortTaken) return peer;
    }
    return nullptr;
}

}  // namespace

// The proxy asks for a name and password only when user is not empty; with an empty user the
// password is ignored.
std::unique_ptr<Peer> StartMicrosocks(const std::string& user, const std::string& password, std::string& why) {
    return LaunchOnFreePort(
        "microsocks",
        [&](uint16_t port, const std::string&) {
            std::vector<std::string> argv{"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
            if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
            return argv;
        },
        why);
}

// Accepts clients from the loopback address without authentication and relays only to the loopback
// address, so a test cannot reach another machine through it.
std::unique_ptr<Peer> StartDanted(std::string& why) {
    return LaunchOnFreePort(
        "danted",
        [](uint16_t port, const std::string& dir) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the program reads it.
            std::ofstream(dir + "/danted.conf") << "logoutput: " << dir << "/danted.log\n"
                                                << "internal: 127.0.0.1 port = " << port << "\n"
                                                << "external: 127.0.0.1\n"
                                                << "clientmethod: none\n"
                                                << "socksmethod: none\n"
                                                << "user.privileged: root\n"
                                                << "user.unprivileged: nobody\n"
                                                << "client pass { from: 127.0.0.1/32 to: 0.0.0.0/0 }\n"
                                                << "socks pass { from: 127.0.0.1/32 to: 127.0.0.1/32 }\n";
            return std::vector<std::string>{
                "/usr/sbin/danted", "-f", dir + "/danted.conf", "-p", dir + "/danted.pid", "-N", "1"};
        },
        why);
}

// CONNECT requests are allowed only to connectPort; credentials are required only when user is not
// empty.
std::unique_ptr<Peer> StartTinyproxy(uint16_t connectPort, const std::string& user, const std::string& password,
                                     std::string& why) {
    return LaunchOnFreePort(
        "tinyproxy",
        [&](uint16_t port, const std::string& dir) {
            std::ofstream conf(dir + "/tinyproxy.conf");
            conf << "Port " << port << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 8\nAllow 127.0.0.1\n"
                 << "LogLevel Info\nLogFile \"" << dir << "/tinyproxy.log\"\n"
                 << "ConnectPort " << connectPort << "\n";
            // Only a process started as root can change its user, so these lines are left out for
            // an ordinary account.
            if (getuid() == 0) conf << "User nobody\nGroup nogroup\n";
            if (!user.empty()) conf << "BasicAuth " << user << " " << password << "\n";
            // -d keeps the program in the foreground; if it went to the background, the launched
            // process would end and Launch would report a failure.
            return std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", dir + "/tinyproxy.conf"};
        },
        why);
}

// Serves root as static files; serverDirectives are pasted into the server block as they stand, so
// each needs its own semicolon or braces.
std::unique_ptr<Peer> StartNginx(const std::string& root, const std::string& serverDirectives, std::string& why) {
    return LaunchOnFreePort(
        "nginx",
        [&](uint16_t port, const std::string& dir) {
            const char* echo = "/usr/lib/nginx/modules/ngx_http_echo_module.so";
            std::ofstream conf(dir + "/nginx.conf");
            // The echo module is optional here, but directives that use it work only where it is
            // installed. load_module has to stand before the events and http blocks.
            if (access(echo, R_OK) == 0) conf << "load_module " << echo << ";\n";
            // Without daemon and master process the launched process itself holds the listener,
            // which is what HoldsListener looks for. The pid, log and temporary paths all lie in
            // the peer's folder, so parallel runs do not share them.
            conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\n"
                 << "error_log " << dir << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                 << "  access_log off;\n"
                 << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
                 << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
                 << "  scgi_temp_path " << dir << "/scgi;\n"
                 << "  types { text/html html htm; text/css css; image/bmp bmp; image/png png; text/plain txt; }\n"
                 << "  default_type application/octet-stream;\n"
                 << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root << ";\n"
                 << serverDirectives << "\n  }\n}\n";
            return std::vector<std::string>{"/usr/sbin/nginx",  "-p", dir, "-e", dir + "/error.log", "-c",
                                            dir + "/nginx.conf"};
        },
        why);
}

// Shared by the object and its detached thread. Each holds a reference, so the state outlives the
// object if the destructor's wait runs out first.
struct FakeProxy::State {
    std::mutex m;
    std::condition_variable cv;
    // Set together with received under the mutex when the thread has finished; until then received
    // is empty.
    bool done = false;
    std::string received;
    int listener = -1;
};

FakeProxy::FakeProxy(std::vector<Step> script) : state_(std::make_shared<State>()) {
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns.
    state_->listener = Listener(port_);
    auto state = state_;
    std::thread([state, script = std::move(script)] {
        pollfd p{state->listener, POLLIN, 0};
        // Serves a single connection and waits 30 s for it. poll ignores a negative descriptor, so
        // without a listener this merely times out, and the script is then skipped.
        int fd = poll(&p, 1, 30000) == 1 ? accept4(state->listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        std::string got;
        for (const Step& step : script) {
            if (fd < 0) break;
            if (step.kind == Step::Read || step.kind == Step::ReadHeaders) {
                // Only bytes of this step count: a Read of 3 after 10 recorded bytes ends at 13,
                // and a header end found by an earlier step does not satisfy this one.
                size_t start = got.size();
                for (;;) {
                    if (step.kind == Step::Read && got.size() - start >= static_cast<size_t>(step.count)) break;
                    if (step.kind == Step::ReadHeaders && got.find("\r\n\r\n", start) != std::string::npos) break;
                    pollfd q{fd, POLLIN, 0};
                    char c;
                    // Reading single bytes keeps a step from swallowing what belongs to the next.
                    // A timeout or a closed connection ends only this step; the script goes on
                    // with the following one.
                    if (poll(&q, 1, 30000) != 1 || recv(fd, &c, 1, 0) != 1) break;
                    got.push_back(c);
                }
            } else if (step.kind == Step::Write) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
                // signal that would end the test program. This break ends the script.
                if (send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) break;
            } else {
                close(fd);
                // The negative descriptor stops the script at the next step and skips the final
                // reading.
                fd = -1;
            }
        }
        if (fd >= 0) {
            // What the client still sends until it closes belongs to the record too.
            char buffer[256];
            pollfd q{fd, POLLIN, 0};
            // Stops after 200 ms of silence, or when the client closes.
            while (poll(&q, 1, 200) == 1) {
                ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                got.append(buffer, static_cast<size_t>(n));
            }
            close(fd);
        }
        // The record is published once, complete, so a waiting Received never sees part of it.
        std::lock_guard lock(state->m);
        state->received = got;
        state->done = true;
        state->cv.notify_all();
    }).detach();
}

FakeProxy::~FakeProxy() {
    // A script nobody connected to ends at once.
    if (state_->listener >= 0) shutdown(state_->listener, SHUT_RDWR);
    // Shutting the listener down wakes the thread's poll and makes its accept fail, so the thread
    // soon sets done.
    std::unique_lock lock(state_->m);
    state_->cv.wait_for(lock, std::chrono::seconds(40), [&] { return state_->done; });
    // Closed only after the wait, because the thread uses this descriptor until it has its
    // connection.
    if (state_->listener >= 0) close(state_->listener);
}

// Blocks until the script has finished, for at most 40 s; if the time runs out the result is
// empty.
std::string FakeProxy::Received() {
    std::unique_lock lock(state_->m);
    state_->cv.wait_for(lock, std::chrono::seconds(40), [&] { return state_->done; });
    return state_->received;
}

struct SilentPeer::State {
    // Guards received and stopping, which the reader thread and the test's thread both use.
    std::mutex mutex;
    std::string received;
    int listener = -1;
    // Written only by the reader thread; the destructor touches it after joining that thread.
    int connection = -1;
    bool stopping = false;
    std::thread reader;
};

// Listens but neither accepts nor reads. The kernel still completes a client's connection, and
// what the client sends piles up until the small receive buffer is full and its sending stalls.
SilentPeer::SilentPeer() : state_(std::make_shared<State>()) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 2048;
    // Set before listening, so the accepted connection starts with the small window.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        // The listener then stays -1, so the destructor has nothing to close.
        if (fd >= 0) close(fd);
        return;
    }
    state_->listener = fd;
    port_ = ntohs(at.sin_port);
}

SilentPeer::~SilentPeer() {
    {
        // The lock is released before the join: the reader takes the same mutex to see stopping,
        // and holding it here would block both for ever.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    // The descriptors are closed only after the reader has ended, since it polls them. It notices
    // stopping within one poll, about 100 ms while it waits for a client and 50 ms while it reads.
    if (state_->reader.joinable()) state_->reader.join();
    if (state_->connection >= 0) close(state_->connection);
    if (state_->listener >= 0) close(state_->listener);
}

// Starts taking in what the client has sent so far and goes on until it closes. Call it once per
// object: assigning over a running thread ends the program.
void SilentPeer::StartReading() {
    auto state = state_;
    state->reader = std::thread([state] {
        // 200 waits of 100 ms give a client about 20 s to connect; one that is already queued is
        // accepted at once.
        for (int waited = 0; state->connection < 0 && waited < 200; ++waited) {
            pollfd p{state->listener, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) state->connection = accept4(state->listener, nullptr, nullptr, SOCK_CLOEXEC);
            std::lock_guard lock(state->mutex);
            if (state->stopping) return;
        }
        for (;;) {
            {
                // The lock is held only for the check and not during the poll, so Received does
                // not have to wait for data to arrive.
                std::lock_guard lock(state->mutex);
                if (state->stopping || state->connection < 0) return;
            }
            pollfd p{state->connection, POLLIN, 0};
            // Silence is no end here: the loop goes round to look at stopping again.
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            ssize_t n = recv(state->connection, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            std::lock_guard lock(state->mutex);
            state->received.append(buffer, size_t(n));
        }
    });
}

// Returns a copy of what has arrived so far without waiting for more, unlike FakeProxy::Received,
// so a test that expects a certain amount has to ask repeatedly.
std::string SilentPeer::Received() {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

}  // namespace peers
