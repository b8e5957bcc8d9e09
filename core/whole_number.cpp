// Typed numbers: read whole and range checked, so a slip of the keyboard is refused instead of half read.
#include "core/whole_number.h"

#include <cstdlib>

bool ParseWholeNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
    if (!text) return false;
    const bool negative = *text == '-';
    const char* p = negative ? text + 1 : text;
    if (*p == '\0') return false;
    // Accumulated as a negative number, which reaches INT64_MIN; a digit that would pass it is an overflow.
    int64_t sum = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const int digit = *p - '0';
        if (sum < (INT64_MIN + digit) / 10) return false;
        sum = sum * 10 - digit;
    }
    if (!negative) {
        if (sum == INT64_MIN) return false;
        sum = -sum;
    }
    if (sum < low || sum > high) return false;
    value = sum;
    return true;
}

bool ParseWholeNumber(const char* text, int32_t low, int32_t high, int32_t& value) {
    int64_t wide = 0;
    if (!ParseWholeNumber(text, int64_t(low), int64_t(high), wide)) return false;
    value = int32_t(wide);
    return true;
}

bool ParseWholeDecimal(const char* text, double& value) {
    if (!text) return false;
    const char* p = *text == '-' ? text + 1 : text;
    int digits = 0, points = 0;
    for (const char* q = p; *q; ++q) {
        if (*q >= '0' && *q <= '9')
            ++digits;
        else if (*q == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    if (digits == 0) return false;
    // Only digits and one point are left, which strtod reads whole in the C locale.
    value = std::strtod(text, nullptr);
    return true;
}
