// How many whole-file replacements the layer has completed, so tests can see how often a file is saved.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Completed since the process started, across all threads.
VX_API uint64_t VxWholeFileReplaceCount();
