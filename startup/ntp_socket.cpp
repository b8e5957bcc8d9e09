// The SNTP client's socket over Winsock.
#include "startup/ntp_socket.h"

#include <cstring>

// Wraps one UDP socket for a request and its reply. Create must succeed before Connect, which
// fixes the peer that Send and Receive then use without an address. WaitReadable bounds the wait
// before a blocking Receive. Create closes an earlier socket first, so an object can be reused.
bool CNtpSocket::Create() {
    Close();
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    return socket_ != INVALID_SOCKET;
}

bool CNtpSocket::Connect(const char* host, uint16_t port) {
    if (socket_ == INVALID_SOCKET || !host || !*host) return false;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(host);
    // Text that is not a dotted address, such as a host name, gives INADDR_NONE and goes to the
    // resolver.
    if (address.sin_addr.s_addr == INADDR_NONE) {
        hostent* entry = gethostbyname(host);
        if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) return false;
        memcpy(&address.sin_addr.s_addr, entry->h_addr_list[0], 4);
    }
    // Connecting a UDP socket sends nothing, so success does not show that the server answers.
    return connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

int CNtpSocket::Send(const void* data, int length) {
    return send(socket_, static_cast<const char*>(data), length, 0);
}

int CNtpSocket::Receive(void* buffer, int length) {
    return recv(socket_, static_cast<char*>(buffer), length, 0);
}

bool CNtpSocket::WaitReadable(uint32_t timeoutMs, bool& readable) {
    readable = false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    timeval timeout;
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 and 500000.
    timeout.tv_sec = static_cast<long>(timeoutMs / 1000);
    timeout.tv_usec = static_cast<long>(timeoutMs % 1000) * 1000;
    int ready = select(0, &set, nullptr, nullptr, &timeout);
    if (ready == SOCKET_ERROR) return false;
    readable = ready > 0 && FD_ISSET(socket_, &set);
    return true;
}

void CNtpSocket::Close() {
    if (socket_ == INVALID_SOCKET) return;
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
}
