// The peers of the clock-check tests: a real NTP server (chronyd, leaving the system clock alone) on a loopback
// port, a scripted UDP stub for replies no real server sends, and a scoped process time zone.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "startup/ntp_timestamp.h"
#include "startup/sntp_client.h"
#include "testing/harness.h"
#include "win32/win32.h"

extern char** environ;

namespace vxtest {

inline sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    return a;
}

// A UDP port on 127.0.0.1 that was free a moment ago.
inline uint16_t FreeUdpPort() {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a = Loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    closesocket(s);
    return ntohs(a.sin_port);
}

// A well-formed server reply to a request: the request's transmit time echoed, the server's stamps at that time
// plus the offset.
inline std::string ServerReply(const std::string& request, double offset) {
    std::string reply(48, '\0');
    reply[0] = 0x1C;  // leap 0, version 3, server
    reply[1] = 2;
    memcpy(&reply[24], &request[40], 8);
    NtpTimestamp sent = NtpTimestamp::FromNetwork(reinterpret_cast<const uint8_t*>(&request[40]));
    NtpTimestamp server = NtpTimestamp::AddSeconds(sent, offset);
    server.ToNetwork(reinterpret_cast<uint8_t*>(&reply[32]));
    server.ToNetwork(reinterpret_cast<uint8_t*>(&reply[40]));
    return reply;
}

// Answers each request with what the script returns for it; an empty answer sends nothing.
class UdpStub {
  public:
    using Script = std::function<std::string(const std::string& request)>;
    explicit UdpStub(Script script) : script_(std::move(script)) {
        socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a = Loopback(0);
        bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~UdpStub() {
        stop_ = true;
        thread_.join();
        closesocket(socket_);
    }
    uint16_t Port() const { return port_; }
    int Requests() const { return requests_; }

  private:
    void Serve() {
        while (!stop_) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(socket_, &set);
            timeval wait{0, 50000};
            if (select(0, &set, nullptr, nullptr, &wait) <= 0) continue;
            char buffer[512];
            sockaddr_in from;
            int fromLen = sizeof from;
            int n = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0) continue;
            ++requests_;
            std::string answer = script_(std::string(buffer, static_cast<size_t>(n)));
            if (!answer.empty())
                sendto(socket_, answer.data(), static_cast<int>(answer.size()), 0, reinterpret_cast<sockaddr*>(&from),
                       fromLen);
        }
    }

    Script script_;
    SOCKET socket_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// chronyd on a loopback port with its own configuration, pid and drift files; -x leaves the system clock alone.
class ChronyServer {
  public:
    ChronyServer() {
        const char* binary = "/usr/sbin/chronyd";
        if (access(binary, X_OK) != 0) {
            why_ = "chronyd is not installed (Debian package chrony; ./test.sh installs it)";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vxchrony-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            why_ = "no temporary folder for chronyd";
            return;
        }
        dir_ = buf.data();
        port_ = FreeUdpPort();
        std::ofstream(dir_ + "/chrony.conf") << "port " << port_ << "\nbindaddress 127.0.0.1\nallow 127.0.0.1\n"
                                             << "local stratum 8\ncmdport 0\npidfile " << dir_ << "/chronyd.pid\n"
                                             << "driftfile " << dir_ << "/chrony.drift\n";
        std::string conf = dir_ + "/chrony.conf", log = dir_ + "/chronyd.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {binary, "-x", "-d", "-f", conf};
        if (geteuid() != 0) {
            args.push_back("-u");
            args.push_back(getenv("USER") ? getenv("USER") : "nobody");
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ <= 0) {
            why_ = "chronyd could not be started";
            return;
        }
        // Ready once it answers a whole, valid reply; each try waits on the socket, bounded in all.
        SntpSettings quick;
        quick.timeoutMs = 200;
        // A port not yet bound refuses at once, so the tries are paced and bounded by a deadline.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            SntpResult r;
            if (SntpQuery(quick, "127.0.0.1", r, port_)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "chronyd ended at start: " + Log();
                return;
            }
        }
        why_ = "chronyd did not answer within 20 s: " + Log();
        silent_ = true;
    }
    ~ChronyServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool Ready() const { return why_.empty(); }
    // Started but never answered: a fault, not a missing peer.
    bool Silent() const { return silent_; }
    const std::string& WhyNot() const { return why_; }
    uint16_t Port() const { return port_; }

  private:
    std::string Log() const {
        std::ifstream in(dir_ + "/chronyd.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir_;
    std::string why_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool silent_ = false;
};

// Skips where chronyd cannot run here at all; fails when it ran but never answered.
#define VX_REQUIRE_CHRONY(server)                                 \
    do {                                                          \
        if ((server).Silent()) FAIL() << (server).WhyNot();       \
        if (!(server).Ready()) GTEST_SKIP() << (server).WhyNot(); \
    } while (0)

}  // namespace vxtest
