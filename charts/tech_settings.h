// The candlestick charts' process-wide settings of clrfont.ini section Parameter, read by the first chart built
// and again by every style change.
#pragma once

#include <cstdint>

class CVxIndex;

// -1 until the first chart reads the settings.
extern int32_t ChartKLineMode;
extern bool ChartReverseSub;
extern bool ChartMaOnK;
extern bool ChartAntiAlias;

// withReverse: ReverseSub too (the first chart only).
void ReadChartSettings(bool withReverse);
// MaOnK set and written.
void WriteChartMaOnK(bool on);

// Gives every drawn line of one overlay the colour start (4 to 10, then 4 again); returns the next overlay's.
uint32_t AssignOverlayColours(CVxIndex* index, uint32_t start);
