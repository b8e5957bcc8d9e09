// The value range an indicator pane must show over the visible bars, and whether a mouse point hits one of the
// indicator's drawn lines or sticks.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BarRecord;
class CVxIndex;

// False when there is nothing to scale; the outputs then stay 0.
bool CalcIndexRange(CVxIndex* index, const RECT& pane, uint32_t first, uint32_t visible, const uint32_t* times,
                    uint32_t timeCount, const BarRecord* bars, uint32_t barCount, double* min, double* max,
                    uint8_t reverse, uint8_t withChain);

// min and max are the pane's range as the chart stored it; a relative overlay uses its own.
bool HitTestIndex(CVxIndex* index, POINT point, const RECT& pane, uint32_t first, uint32_t visible,
                  const uint32_t* times, uint32_t timeCount, const BarRecord* bars, uint32_t barCount, double barWidth,
                  double gap, double min, double max, uint8_t reverse);
