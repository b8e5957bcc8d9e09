// The SNTP client: a client-mode request stamped with our time, one reply, and the offset from the four stamps.
#include "startup/sntp_client.h"

#include <cstring>

#include "startup/ntp_socket.h"
#include "win32/win32.h"

namespace {

constexpr uint8_t kModeServer = 4;

// A reply is used only when it is whole and answers this request: server mode, a version we speak, a
// synchronised stratum, our transmit time echoed as its originate time and a transmit time of its own. Anything
// else (a stray or forged datagram, a kiss-of-death, a short read) would otherwise set the clock from garbage.
bool IsValidReply(const uint8_t* reply, int length, const NtpTimestamp& sent) {
    if (length < kSntpRequestSize) return false;
    int version = (reply[0] >> 3) & 7;
    int mode = reply[0] & 7;
    int stratum = reply[1];
    if (mode != kModeServer || version < 3 || version > 4) return false;
    if (stratum < 1 || stratum > 15) return false;
    if (!(NtpTimestamp::FromNetwork(reply + 24) == sent)) return false;
    return !NtpTimestamp::FromNetwork(reply + 40).IsZero();
}

}  // namespace

bool SntpQuery(const SntpSettings& settings, const char* host, SntpResult& result, uint16_t port) {
    CNtpSocket socket;
    if (!socket.Create()) return false;
    if (!socket.Connect(host, port)) {
        DWORD error = GetLastError();
        socket.Close();
        SetLastError(error);
        return false;
    }
    uint8_t request[kSntpRequestSize] = {};
    request[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
    NtpTimestamp sent = NtpTimestamp::Now();
    sent.ToNetwork(request + 40);
    if (socket.Send(request, sizeof request) != static_cast<int>(sizeof request)) {
        DWORD error = GetLastError();
        socket.Close();
        SetLastError(error);
        return false;
    }
    bool readable = false;
    if (!socket.WaitReadable(settings.timeoutMs, readable) || !readable) {
        socket.Close();
        SetLastError(WSAETIMEDOUT);
        return false;
    }
    NtpTimestamp destination = NtpTimestamp::Now();
    uint8_t reply[kSntpReplyBuffer] = {};
    int received = socket.Receive(reply, sizeof reply);
    if (received <= 0) {
        DWORD error = GetLastError();
        socket.Close();
        SetLastError(error);
        return false;
    }
    socket.Close();
    if (!IsValidReply(reply, received, sent)) {
        SetLastError(kSntpBadReply);
        return false;
    }
    result.leapIndicator = (reply[0] >> 6) & 3;
    result.stratum = reply[1];
    result.originate = NtpTimestamp::FromNetwork(reply + 24);
    result.receive = NtpTimestamp::FromNetwork(reply + 32);
    result.transmit = NtpTimestamp::FromNetwork(reply + 40);
    result.destination = destination;
    result.offset = (NtpTimestamp::Diff(result.receive, result.originate) +
                     NtpTimestamp::Diff(result.transmit, result.destination)) /
                    2;
    return true;
}
