// The GUI thread's ownership of shared state that has no guard: the entry points of such state assert it.
// Screens, views and their program-wide tables (PageList, QuoteTableDefs, ViewFonts and the other globals of the
// screen folders) are the GUI thread's: a worker never reads or writes them, it posts a message to a window that
// owns the work (a re-login's thread fetches, the GUI thread applies). Their writers call AssertGuiThread().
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
