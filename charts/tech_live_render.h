// The candlestick chart's picture on a live feed: the message that ends a turn of the message queue.
#pragma once

#include "win32/win32.h"

// The chart to itself, behind the data messages of one turn of the queue: the picture takes what they brought.
// 0, 0. Posted.
constexpr UINT WM_CHART_LIVE_TURN = WM_APP + 0x51;
