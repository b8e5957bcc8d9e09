// One reader for every leading-number input, so "nan", "inf" or a huge exponent never reach a range check.
#include "formula/leading_number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Copies the decimal number at the start of a text into a string of its own and has strtod convert
// only that copy, so the words and hexadecimal forms strtod would accept never reach it.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

double ReadLeadingNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    std::string number;
    if (*p == '+' || *p == '-') number.push_back(*p++);
    bool digits = false;
    while (IsDigit(*p)) {
        number.push_back(*p++);
        digits = true;
    }
    if (*p == '.') {
        number.push_back(*p++);
        while (IsDigit(*p)) {
            number.push_back(*p++);
            digits = true;
        }
    }
    if (!digits) return 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // The exponent counts only with a digit in it: "2e+" reads 2, "2e+3" reads 2000.
        if (IsDigit(*q)) {
            number.append(p, static_cast<size_t>(q - p));
            while (IsDigit(*q)) number.push_back(*q++);
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // "1e999" overflows to infinity and so reads 0.
    return std::isfinite(value) ? value : 0;
}
