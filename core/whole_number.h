// The number a user types into a field (an order's volume, an alarm's level, a setting): the whole text or nothing.
#pragma once

#include <cstdint>

// The whole text as a decimal whole number within low..high: an optional '-' then digits, nothing else. Refused
// (false, value untouched): null or empty text, a lone "-", blanks, a fraction or exponent ("1e3"), trailing
// characters ("3500x") and a value outside the range.
bool ParseWholeNumber(const char* text, int64_t low, int64_t high, int64_t& value);
bool ParseWholeNumber(const char* text, int32_t low, int32_t high, int32_t& value);
// The whole text as a plain decimal number: an optional '-', digits with at most one '.', at least one digit, nothing
// else ("10.5", "-3", ".5" and "7." read; "-", ".", "1e3", " 5" and "5x" refused, value untouched).
bool ParseWholeDecimal(const char* text, double& value);
