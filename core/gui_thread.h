// The GUI thread's ownership of shared state that has no guard: the entry points of such state assert it.
#pragma once

#include <cassert>

#include "win32/layer.h"

// Before an application exists (tools, fuzz targets) and after it has ended, the one thread that runs counts as it.
inline bool OnGuiThread() {
    return !VxHasApplication() || VxIsGuiThread();
}

inline void AssertGuiThread() {
    assert(OnGuiThread());
}
