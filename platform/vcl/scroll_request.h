// Where a scroll bar request moves a scrolled view: the one reading of WM_VSCROLL and WM_HSCROLL codes that the
// grids, list views and tree views share.
#pragma once

#include <optional>

#include "win32/wintypes.h"

// The position a request with this code asks of a view at pos on the window's bar (SB_VERT or SB_HORZ): a line or a
// page either way, the thumb's tracking position, the start, or last for the end. None for a code that moves
// nothing.
std::optional<int> ScrollRequestTarget(HWND hwnd, int bar, int code, int pos, int line, int page, int last);
