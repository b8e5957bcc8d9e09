// SntpQuery: one exchange with a time server by the Simple Network Time Protocol over UDP, giving the server's
// stamps and the local clock's offset from the server.
#pragma once

#include <cstdint>

#include "startup/ntp_timestamp.h"

struct SntpSettings {
    uint32_t timeoutMs = 5000;
};

struct SntpResult {
    int32_t leapIndicator = 0;
    int32_t stratum = 0;
    NtpTimestamp originate;    // T1, our transmit time as the server echoed it
    NtpTimestamp receive;      // T2
    NtpTimestamp transmit;     // T3
    NtpTimestamp destination;  // T4, when the reply became readable
    double offset = 0;         // seconds: the server's time minus ours
};

constexpr int kSntpRequestSize = 48;
constexpr int kSntpReplyBuffer = 68;
// The thread's last error when a reply came but was not a whole, valid answer to our request.
constexpr DWORD kSntpBadReply = 13;  // ERROR_INVALID_DATA

// True with the result filled; false with the last error set: 10060 when no reply came within the time-out.
bool SntpQuery(const SntpSettings& settings, const char* host, SntpResult& result, uint16_t port);
