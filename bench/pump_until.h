#pragma once
// The GUI thread's events run until a condition holds, within a time limit.
#include <chrono>
#include <functional>

#include "win32/layer.h"
#include "win32/vxgui.h"

namespace bench {

inline bool PumpUntil(const std::function<bool()>& holds, int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end) return holds();
        VxProcessEvents();
        VxWaitServing([] { return false; }, 1);
    }
    return true;
}

}  // namespace bench
