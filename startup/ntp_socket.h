// CNtpSocket: the UDP socket of the SNTP client, connected to one server.
#pragma once

#include <cstdint>

#include "win32/winsock.h"

class CNtpSocket {
  public:
    CNtpSocket() = default;
    ~CNtpSocket() { Close(); }
    CNtpSocket(const CNtpSocket&) = delete;
    CNtpSocket& operator=(const CNtpSocket&) = delete;

    bool Create();
    // A dotted address, or else the first address the host name resolves to.
    bool Connect(const char* host, uint16_t port);
    int Send(const void* data, int length);
    int Receive(void* buffer, int length);
    // False only when the wait itself fails; readable tells whether data (or an error) arrived in time.
    bool WaitReadable(uint32_t timeoutMs, bool& readable);
    void Close();

  private:
    SOCKET socket_ = INVALID_SOCKET;
};
