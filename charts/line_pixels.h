// Pixel arithmetic of the drawing tools: values saturate far outside any screen, so that differences and
// products of two pixel positions never overflow whatever price range or time the chart hands them.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

constexpr double kLinePixelLimit = 1e7;

// Truncated toward zero and held within the limit; a value that is not a number is 0.
int32_t LinePixel(double value);
// Colour 0 of the scheme is dark by the chart's luminance test.
bool IsDarkBackground(COLORREF background);
