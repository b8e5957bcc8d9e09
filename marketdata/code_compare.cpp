// Letter-case-blind comparison of NUL-terminated codes.
#include "marketdata/code_compare.h"

namespace {
inline unsigned char Fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}
}  // namespace

bool SameTextNoCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        unsigned char x = Fold(static_cast<unsigned char>(*a)), y = Fold(static_cast<unsigned char>(*b));
        if (x != y) return false;
        // Reached only when both bytes match, so the texts end together; "ab" against "ABC" has
        // already failed above on 0 against 'C'.
        if (x == 0) return true;
    }
}
