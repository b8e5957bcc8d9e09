// NtpTimestamp: an NTP time value, seconds since 1900-01-01 00:00 UTC and a binary fraction of a second, with the
// conversions the SNTP client needs.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

class NtpTimestamp {
  public:
    uint32_t fraction = 0;
    uint32_t seconds = 0;

    void Clear() { fraction = seconds = 0; }
    uint32_t Seconds() const { return seconds; }
    uint32_t Fraction() const { return fraction; }

    // The system clock's UTC time.
    static NtpTimestamp Now();
    static NtpTimestamp FromSystemTime(const SYSTEMTIME& time);
    SYSTEMTIME ToSystemTime() const;
    // Eight bytes on the wire: seconds first, each in network byte order.
    static NtpTimestamp FromNetwork(const uint8_t* bytes);
    void ToNetwork(uint8_t* bytes) const;

    // a − b in seconds; negative when a is earlier.
    static double Diff(const NtpTimestamp& a, const NtpTimestamp& b);
    // The time moved by the amount as one 64-bit value of seconds and fraction.
    static NtpTimestamp AddSeconds(const NtpTimestamp& time, double amount);

    bool operator==(const NtpTimestamp& other) const { return seconds == other.seconds && fraction == other.fraction; }
    bool IsZero() const { return seconds == 0 && fraction == 0; }
};
