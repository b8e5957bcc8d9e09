// What the screen shows in a rectangle (screen coordinates), as 0x00BBGGRR colours row by row; for tests that
// check a real window under a display server and for the screen capture.
#pragma once

#include <vector>

#include "win32/wintypes.h"

VX_API bool VclGrabScreen(int x, int y, int width, int height, std::vector<COLORREF>& pixels);

// Returns once the windows closed or hidden before the call have left the screen and the windows under them have
// repainted there: the display server told and waited for, and the exposed windows' paints run and drawn. A screen
// copied after it shows no window that was already gone (the menu that ran a command).
VX_API void VclSettleScreen();
