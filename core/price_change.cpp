// Differences of server prices, widened before the subtraction.
#include "core/price_change.h"

double PriceChange(int32_t price, int32_t reference) {
    return double(price) - double(reference);
}

double PriceChangePercent(int32_t price, int32_t reference) {
    return reference != 0 ? PriceChange(price, reference) * 100.0 / reference : 0.0;
}
