// Ending on request: SIGTERM asks the program to close as a user's quit does.
#pragma once

#include <functional>

#include "win32/wintypes.h"

// SIGTERM as a request to end (GUI thread, once): the first one runs onRequest from the message loop (with none,
// the loop quits), so the program closes as a user's quit does. A second SIGTERM, or the process still running
// graceSeconds after the first, ends the process at once by the signal. False when it could not be set up.
VX_API bool VxCatchEndSignal(std::function<void()> onRequest, unsigned graceSeconds);
