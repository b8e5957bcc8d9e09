// Price texts of the charts, the board and the trade marks: one bounded formatting of a price with its decimals.
#pragma once

#include <cstddef>

// Writes the price with decimals clamped to 0..9 into out (always terminated, cut to size); a price that is not
// finite writes "---". Returns the length written.
int FormatPriceText(char* out, size_t size, double price, int decimals);
