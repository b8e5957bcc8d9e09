// Differences of server prices, for the charts, the boards and the strip.
#pragma once

#include <cstdint>

// The change of a server price from its reference, and that change in percent of the reference (0 for a zero
// reference). Prices come from the wire unchecked: both are widened before the subtraction, so no pair of 32-bit
// prices overflows.
double PriceChange(int32_t price, int32_t reference);
double PriceChangePercent(int32_t price, int32_t reference);
