// The main frame's window, to which the network clients send and post their notices; null until the main frame
// exists (and in tests that do not set it).
#pragma once

#include "win32/wintypes.h"

// The main frame's window: set by the GUI thread when the frame is made and cleared when it goes, before any
// worker starts and after the last has stopped; workers only post to it.
extern HWND MainFrameHandle;
