// How many times the settings files have been read, for tests that show a path reads none.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// Reads of a settings file (each GetPrivateProfile* call) since the process started.
VX_API uint64_t VxProfileReadCount();
// Settings files read from disk whole since the process started: a call answered from the cache reads none.
VX_API uint64_t VxProfileFileReadCount();
