// Loopback datagrams to the paper library's control port.
#include "tests/trading/control_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>

namespace tradingtest {

namespace {

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

ControlPort::ControlPort() {
    socket_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any = Loopback(0);
    bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any);
    timeval wait{10, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // A free port for the library: taken, then let go just before the library binds it.
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any);
    sockaddr_in taken{};
    socklen_t length = sizeof taken;
    getsockname(probe, reinterpret_cast<sockaddr*>(&taken), &length);
    close(probe);
    port_ = ntohs(taken.sin_port);
    // Connected, so a library not listening (yet, or any more) is said at once by the refused datagram instead of
    // by the wait running out.
    sockaddr_in library = Loopback(port_);
    connect(socket_, reinterpret_cast<sockaddr*>(&library), sizeof library);
    setenv("VX_SIMTRADER_CONTROL_PORT", std::to_string(port_).c_str(), 1);
}

ControlPort::~ControlPort() {
    unsetenv("VX_SIMTRADER_CONTROL_PORT");
    close(socket_);
}

std::string ControlPort::Send(const std::string& command) {
    if (send(socket_, command.data(), command.size(), 0) < 0) return std::string();
    std::string answer(65536, '\0');
    const ssize_t n = recv(socket_, answer.data(), answer.size(), 0);
    answer.resize(n > 0 ? size_t(n) : 0);
    return answer;
}

}  // namespace tradingtest
