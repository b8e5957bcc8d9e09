// Serves one connection at a time; every read waits a bounded time, so a silent client cannot hold it.
#include "tools/quotesim/account_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace quotesim {

namespace {

// In milliseconds, for each read and not for the request as a whole.
constexpr int kReadWaitMs = 5000;

// An empty field between two bars is kept, but one after the last bar is dropped: "V|a|b|" gives
// three fields, not four, so Handle does not take it for a verify request.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|')) fields.push_back(field);
    return fields;
}

}  // namespace

AccountServer::~AccountServer() {
    Stop();
}

bool AccountServer::Start(uint16_t port) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    // With port 0 the system picks the port at bind, and getsockname writes it into the address,
    // from where port_ takes it.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(at.sin_port);
    // The thread starts last because Serve polls both the listener and the wake pipe from its
    // first step.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void AccountServer::Stop() {
    if (thread_.joinable()) {
        // A byte in the pipe ends the poll without timeout in Serve. The descriptors are closed
        // only after the join, since the thread uses them until then; set to -1, they are passed
        // over by a second Stop.
        char byte = 0;
        if (write(wake_[1], &byte, 1) < 0) {
        }
        thread_.join();
    }
    for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void AccountServer::AddAccount(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    accounts_[user] = password;
}

std::string AccountServer::PasswordOf(const std::string& user) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(user);
    return it == accounts_.end() ? std::string() : it->second;
}

std::vector<std::string> AccountServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void AccountServer::SetFixedReply(const std::string& line) {
    std::lock_guard lock(mutex_);
    fixedReply_ = line;
}

std::string AccountServer::LastVerified() const {
    std::lock_guard lock(mutex_);
    return lastVerified_;
}

std::string AccountServer::Handle(const std::string& line) {
    std::lock_guard lock(mutex_);
    // Recorded before any check, so malformed lines and those given the fixed reply are listed
    // too.
    requests_.push_back(line);
    std::vector<std::string> f = Split(line);
    const bool verify = f.size() == 4 && f[0] == "V";
    if (!fixedReply_.empty()) {
        // A fixed acceptance counts as a verified user even when the account is unknown.
        if (verify && fixedReply_.rfind("V|0|", 0) == 0) lastVerified_ = f[1];
        return fixedReply_;
    }
    if (verify) {
        auto it = accounts_.find(f[1]);
        if (it == accounts_.end() || it->second != f[2]) return "V|-1|用户名或密码错误。";
        lastVerified_ = f[1];
        return "V|0|";
    }
    if (f.size() == 5 && f[0] == "M") {
        auto it = accounts_.find(f[1]);
        if (it == accounts_.end() || it->second != f[2]) return "M|-1|原密码错误。";
        // Reached only with the right old password; the empty field survives Split because a fifth
        // one follows it.
        if (f[3].empty()) return "M|-2|新密码不能为空。";
        it->second = f[3];
        return "M|0|";
    }
    return "x|-9|请求不正确。";
}

void AccountServer::Serve() {
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) continue;
        // Looked at before the listener, so a stop goes ahead of a connection still waiting.
        if (waits[1].revents) return;
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string line;
        // Reading goes on until the data ends in a line feed, 512 bytes are in, the client closes
        // or a wait runs out. Without the line feed the connection is closed unanswered.
        while (line.size() < 512 && (line.empty() || line.back() != '\n')) {
            pollfd in{client, POLLIN, 0};
            if (poll(&in, 1, kReadWaitMs) <= 0) break;
            char buffer[512];
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            line.append(buffer, static_cast<size_t>(n));
        }
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            std::string reply = Handle(line) + "\n";
            // MSG_NOSIGNAL turns a client that has already gone into a failed send; otherwise
            // SIGPIPE could end the process.
            if (send(client, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
            }
        }
        close(client);
    }
}

}  // namespace quotesim
