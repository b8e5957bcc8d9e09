// The 螺历 panel: for one date, the dates a whole number of cycles later (the square roots of nine Fibonacci numbers
// times the periods of the sun, the moon and Mercury), drawn as a small table at the top left of the main pane.
#pragma once

#include "win32/wintypes.h"

// A date yyyymmdd moved by a cycle, with the hundreds of days that did not fit in the day field kept apart.
struct LuoliDays {
    int value = 0;
    int carry = 0;
};

// date plus sqrt(factor of the row) x period of the column days, the fraction dropped; a row outside 0..8 is 0.
LuoliDays AddLuoliDays(double date, int row, int column);
// "yy-mm-dd" with the carried days walked through the months; the buffer takes at least 16 bytes.
void FormatLuoliDate(char* buffer, LuoliDays days);
// The panel at (left, top) for the date yyyymmdd; returns the rectangle drawn.
RECT DrawLuoliPanel(HDC dc, int left, int top, double date);
