// A bare client of the quote simulator's real-time channel over loopback, speaking frames over a blocking socket of
// its own (every read waits at most a minute): it logs in with an issued token, subscribes, and reads the frames
// pushed to it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/quotesim/frame_writer.h"
#include "win32/winsock.h"

namespace vxtest {

// A subscription body: (market, position) entries, then their count at byte 1024.
inline std::string SubscriptionBody(const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
    std::string body(1030, '\0');
    for (size_t i = 0; i < entries.size() && i < 256; ++i) {
        memcpy(&body[4 * i], &entries[i].first, 2);
        memcpy(&body[4 * i + 2], &entries[i].second, 2);
    }
    const uint16_t count = uint16_t(entries.size());
    memcpy(&body[1024], &count, 2);
    return body;
}

class RealtimeClient {
  public:
    explicit RealtimeClient(uint16_t port) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const DWORD limitMs = 60000;
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    ~RealtimeClient() {
        closesocket(fd_);
        WSACleanup();
    }
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    bool Connected() const { return connected_; }
    void Send(uint8_t type, const std::string& body) {
        quotesim::FrameFields f;
        f.type = type;
        const std::string bytes = quotesim::FrameBytes(f, body);
        EXPECT_EQ(send(fd_, bytes.data(), int(bytes.size()), 0), int(bytes.size()));
    }
    // The login frame of the user (at most 16 bytes) with the token the simulator issued.
    void Login(uint32_t token, const std::string& user = "trader") {
        std::string body(86, '\0');
        const uint16_t one = 1;
        memcpy(&body[0], &one, 2);
        memcpy(&body[2], &token, 4);
        memcpy(&body[6], user.data(), std::min<size_t>(user.size(), 16));
        Send(103, body);
    }
    // The next frame's header and body; false once the wait ends or the server closed.
    bool Next(quotesim::FrameFields& f, std::string& body) {
        std::string header;
        if (!Read(quotesim::kHeaderSize, header)) return false;
        f = quotesim::ParseHeader(header.data());
        return Read(f.bodyLength, body);
    }

  private:
    bool Read(size_t n, std::string& out) {
        out.assign(n, '\0');
        for (size_t done = 0; done < n;) {
            const int got = recv(fd_, &out[done], int(n - done), 0);
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    }
    SOCKET fd_ = INVALID_SOCKET;
    bool connected_ = false;
};

}  // namespace vxtest
