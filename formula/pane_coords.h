// Pane coordinates of the indicator painters and the search of a bar by time.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BarRecord;

// The charts keep this many pixels free at the top of every pane.
constexpr int PaneTopMargin = 17;

int PaneYFromOffset(bool reversed, const RECT& pane, int offset);
int FillRectNormalized(HDC dc, const RECT& rect, HBRUSH brush);
int FrameRectNormalized(HDC dc, const RECT& rect, HBRUSH brush);
// Index of the last bar whose time is not after time; -1 when there is none.
int FindBarAtOrBefore(const BarRecord* bars, int count, uint32_t time);
