// The candlestick chart's one invalidation entry: the message that draws what changed once the queue turns.
#pragma once

#include "win32/win32.h"

// The chart to itself, behind the messages that changed it: the picture, the window and the information box take
// what they brought. 0, 0. Posted.
constexpr UINT WM_CHART_RENDER = WM_APP + 0x51;
