// The clock and time-zone check: at start-up a worker thread makes sure the computer keeps China time (UTC+8) and
// that its clock is within five minutes of a time server, and offers the user to fix either.
#pragma once

#include <cstdint>
#include <string>

#include "startup/ntp_timestamp.h"
#include "win32/wintypes.h"

constexpr uint16_t kNtpPort = 123;
constexpr uint32_t kClockCheckTimeoutMs = 5000;
extern const char* const kDefaultTimeServer;

struct ClockCheckTarget {
    std::string host;
    uint16_t port = kNtpPort;
    uint32_t timeoutMs = kClockCheckTimeoutMs;
};

// The time server: ..\cfg\Setting.ini [Parameter] TimeServer, the public service when unset.
std::string ClockServerHost();

// The thread routine; the argument is not read. Returns 0.
DWORD ClockCheckThread(LPVOID);
// The check itself against one server, on the calling thread.
void RunClockCheck(const ClockCheckTarget& target);

// Sets the system clock (UTC) to the time; the system's result.
bool SetSystemClock(const NtpTimestamp& time);
// Makes China Standard Time the system's zone from the zone table in the registry.
bool SetChinaTimeZone();
