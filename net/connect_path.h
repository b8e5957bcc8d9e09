// The ways a network client reaches its quote server: directly, through the user's SOCKS5, SOCKS4 or HTTP CONNECT
// proxy, or through the maker's relay. Blocking, on a worker thread; every failure closes the socket and leaves a
// text for the login form.
#pragma once

#include "net/esock.h"

enum ConnectResult : int {
    kPathOpen = 0,
    kServerUnreachable = 2,  // the server, the relay, or the proxy's onward connection
    kProxyUnreachable = 3,   // the proxy, or a request to it not sent whole
    kProxyRefused = 4,       // the proxy refused the authentication, or the relay the tunnel
};

constexpr int kErrorTextSize = 256;
constexpr int kHostTextLimit = 253;

// One client's socket, receive buffer (kReceiveBufferSize bytes) and error text (kErrorTextSize bytes).
struct ConnectPath {
    ESock& sock;
    char* receiveBuffer;
    int& receiveLength;
    char* errorText;
    // The result of a failed direct connection: the info client reports 2, the real-time client 1.
    int directFailure;

    // address receives the server's address on the direct path only.
    int Via(const char* host, UINT port, ULONG* address);
    int ThroughProxy(const char* host, UINT port, int kind);

  private:
    int Fail(int result, const char* text);
    bool SendAll(const void* data, int length);
    // Receives until want bytes are in the receive buffer, the peer stops, or nothing more comes for a while.
    int ReceiveReply(int want);
    int RelayHandshake();
    int Socks5(const char* host, UINT port, bool authenticate, const char* user, const char* password);
    int Socks4(const char* host, UINT port);
    int HttpConnect(const char* host, UINT port, bool authenticate, const char* user, const char* password);
};
