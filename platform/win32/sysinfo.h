// The Windows version the layer reports: 6.1, build 7601, wherever the system asks.
#pragma once

#include "win32/wintypes.h"

// Major version in the low byte, minor in the next, the build in the high word (bit 31 clear: an NT system).
WINAPI_EXPORT DWORD GetVersion();
