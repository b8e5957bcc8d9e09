// What the screen shows in a rectangle (screen coordinates), as 0x00BBGGRR colours row by row; for tests that
// check a real window under a display server.
#pragma once

#include <vector>

#include "win32/wintypes.h"

VX_API bool VclGrabScreen(int x, int y, int width, int height, std::vector<COLORREF>& pixels);
