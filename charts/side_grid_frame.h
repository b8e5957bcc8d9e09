// The frame around the browsed row of a side-panel list (the deal list, the related-contract grid).
#pragma once

#include "win32/wintypes.h"

// Two-pixel lines above and below the cell from left, and two at the outer edge of the first and last column.
void DrawBrowsedRowFrame(HDC dc, const RECT& cell, int left, bool firstColumn, bool lastColumn, COLORREF colour);
