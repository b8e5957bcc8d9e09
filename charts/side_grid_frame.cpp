/*
 * Draws the two-pixel frame of a browsed row one cell at a time, so that neighbouring cells join
 * into a single rectangle.
 */
#include "charts/side_grid_frame.h"

#include "controls/scoped_gdi.h"
#include "win32/win32.h"

void DrawBrowsedRowFrame(HDC dc, const RECT& cell, int left, bool firstColumn, bool lastColumn, COLORREF colour) {
    ScopedPen pen(dc, PS_SOLID, 1, colour);
    // LineTo leaves out its end point, so cell.right itself stays unpainted.
    for (int y : {cell.top, cell.top + 1, cell.bottom - 1, cell.bottom - 2}) {
        MoveToEx(dc, left, y, nullptr);
        LineTo(dc, cell.right, y);
    }
    auto vertical = [&](int x) {
        MoveToEx(dc, x, cell.top, nullptr);
        LineTo(dc, x, cell.bottom);
    };
    if (firstColumn) vertical(cell.left + 1), vertical(cell.left + 2);
    if (lastColumn) vertical(cell.right - 1), vertical(cell.right - 2);
}
