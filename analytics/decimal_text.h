// The decimal value of a text as the system reads numbers out of codes, settings and lists.
#pragma once

#include <cstdint>

// Leading blanks skipped, an optional sign, then decimal digits up to the first other character; 0 when there are
// none. Digits beyond 32 bits wrap instead of overflowing.
int32_t DecimalValue(const char* text);
