// The base calculator.
#include "core/common_calculator.h"

#include <cstring>

int32_t CommonCalculator::ValueOrZero(int32_t value) const {
    // The bytes are compared with the marker as a whole, so only the exact value 0x80000000
    // becomes 0 and other negative values pass unchanged.
    return memcmp(&value, &invalidValue_, sizeof value) == 0 ? 0 : value;
}

bool CommonCalculator::SplitString(const char* text, const char* delimiters, std::vector<std::string>& out) const {
    if (!text) return true;
    if (!delimiters) delimiters = "";
    std::string item;
    char quote = 0;
    // Byte by byte: a GBK trail byte equal to a backslash counts as one, as the settings were always read.
    for (const char* p = text;; ++p) {
        char c = *p;
        if (c == '\0') {
            if (!item.empty()) out.push_back(item);
            return quote == 0;
        }
        if (!quote && (c == '"' || c == '\'')) {
            quote = c;
        } else if (!quote && c == '\\' && (p[1] == '\'' || p[1] == '"')) {
            item += *++p;
        } else if (quote && c == '\\' && p[1] == quote) {
            // Inside quotes only the quote that opened them can be escaped: between double quotes,
            // \' keeps its backslash.
            item += *++p;
        } else if (quote && c == quote) {
            // The item goes on after the closing quote, so with "," as delimiter a"b,c"d gives the
            // one item ab,cd.
            quote = 0;
        } else if (!quote && strchr(delimiters, c)) {
            if (!item.empty()) out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
}

bool CommonCalculator::GetProductPrefix(const char* code, std::string& out) const {
    out.clear();
    if (!code || !*code) return false;
    // A code that starts with a digit still returns true, with out left empty.
    for (const char* p = code; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) out += *p;
    return true;
}
