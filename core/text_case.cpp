// Letter-case-blind comparison that keeps GBK characters whole.
#include "core/text_case.h"

namespace {

// Compares two texts in step, folding a to z byte by byte, while a byte from 0x81 to 0xFE takes
// the next one with it and both must match exactly. So 81 61 and 81 41 differ, though 61 and 41
// alone are equal.
unsigned char Upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool IsLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Compares n bytes of a and b, which both hold at least n bytes.
bool SameBytesNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // A lead byte at the very end has no partner and is compared alone.
        if (IsLead(x) && i + 1 < n) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (Upper(x) != Upper(y)) return false;
    }
    return true;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytesNoCase(a.data(), b.data(), a.size());
}

bool EqualsNoCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (IsLead(x) && a[1] != '\0') {
            // b[1] is read only after x == y, so b has not ended yet.
            if (x != y || a[1] != b[1]) return false;
            ++a, ++b;
            continue;
        }
        if (Upper(x) != Upper(y)) return false;
        if (x == 0) return true;
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameBytesNoCase(text.data(), prefix.data(), prefix.size());
}
