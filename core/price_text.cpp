// Price texts of the charts, the board and the trade marks.
#include "core/price_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Formats a price into the caller's buffer and returns the length that really stands there.
int FormatPriceText(char* out, size_t size, double price, int decimals) {
    if (!out || size == 0) return 0;
    if (!std::isfinite(price)) {
        std::snprintf(out, size, "---");
        return static_cast<int>(std::strlen(out));
    }
    const int n = std::snprintf(out, size, "%.*f", std::clamp(decimals, 0, 9), price);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    // snprintf reports the uncut length: 12 characters for a size of 8 leave 7.
    return static_cast<int>(std::min(static_cast<size_t>(n), size - 1));
}
