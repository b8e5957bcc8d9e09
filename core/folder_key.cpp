// Case-insensitive comparison of folder-name keys: ASCII letters fold, a GBK character compares byte for byte.
#include "core/folder_key.h"

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char lead = static_cast<unsigned char>(a[i]);
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < a.size()) {
            // A trail byte may look like a letter; it must not fold.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}
