// The main frame's window, to which the network clients send and post their notices; null until the main frame
// exists (and in tests that do not set it).
#pragma once

#include "win32/wintypes.h"

extern HWND MainFrameHandle;
