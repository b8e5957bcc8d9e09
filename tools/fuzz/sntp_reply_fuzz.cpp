// Random bytes as a time server's reply: a UDP peer on 127.0.0.1 answers the client's request with the input (with
// the request's own transmit stamp echoed when the first byte is odd, so that the deeper checks are reached). A
// stray, short or forged datagram must be refused, never crash or set a clock from garbage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "startup/sntp_client.h"
#include "win32/winsock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        WSADATA wsa;
        return WSAStartup(0x0202, &wsa) == 0;
    }();
    if (!ready || size == 0) return 0;
    const SOCKET peer = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (peer == INVALID_SOCKET || bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(peer, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        abort();
    std::thread server([&] {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(peer, &readable);
        timeval limit{5, 0};
        if (select(0, &readable, nullptr, nullptr, &limit) != 1) return;
        char request[kSntpRequestSize];
        sockaddr_in from{};
        int fromLength = sizeof from;
        if (recvfrom(peer, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) !=
            kSntpRequestSize)
            return;
        char reply[kSntpReplyBuffer + 16] = {};
        const size_t n = size - 1 < sizeof reply ? size - 1 : sizeof reply;
        memcpy(reply, data + 1, n);
        if ((data[0] & 1) && n >= 32) memcpy(reply + 24, request + 40, 8);
        sendto(peer, reply, int(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    });
    SntpSettings settings;
    settings.timeoutMs = 2000;
    SntpResult result;
    SntpQuery(settings, "127.0.0.1", result, ntohs(address.sin_port));
    server.join();
    closesocket(peer);
    return 0;
}
