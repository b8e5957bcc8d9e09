// The one-shot listener on 127.0.0.1 that captures the request line the account library sends, so that the
// program can forward it over its own connection path.
#pragma once

#include <atomic>
#include <cstdint>

#include "win32/wintypes.h"

constexpr int kLoopbackWaitLimitMs = 15000;

struct LoopbackRequestBlock {
    std::atomic<uint8_t> ready{0};  // set after the line and its NUL are stored
    char line[128] = {};
    std::atomic<int32_t> port{0};   // published before the listener accepts
    std::atomic<int32_t> error{0};  // 0, or the failure that ended the listener (its last action)
    // How long the listener waits for the library's connection and its whole line together.
    int32_t waitLimitMs = kLoopbackWaitLimitMs;
};

enum LoopbackError : int32_t {
    kLoopbackStartupFailed = 1,
    kLoopbackNoSocket = 2,
    kLoopbackNoPort = 3,
    kLoopbackListenFailed = 4,
    kLoopbackAcceptFailed = 5,  // also: no connection of this user within the limit
    kLoopbackLineFailed = 6,    // closed, failed, timed out, or 127 bytes without a line feed
};

// Thread routine; the parameter is the LoopbackRequestBlock, which must live until ready or error is set.
DWORD WINAPI LoopbackListenerThread(LPVOID block);

// Starts the listener thread detached on the block; false (and error 2) when no thread could be started.
bool StartLoopbackListener(LoopbackRequestBlock& block);
