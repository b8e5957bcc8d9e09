// Decimal values of texts.
#include "analytics/decimal_text.h"

// Accumulates the digits in unsigned arithmetic and applies the sign last, so " -12x" gives -12
// and "4294967297" wraps to 1.
int32_t DecimalValue(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
