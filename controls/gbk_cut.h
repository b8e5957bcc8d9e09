// Where a GBK text cut to a byte limit must end so that no double-byte character is split.
#pragma once

#include <cstddef>

namespace gbk {

// The length of text[0..length) shortened to at most limit bytes, ending on a character boundary.
inline size_t CutLength(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t i = 0;
    while (i < limit) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t step = (c >= 0x81 && c <= 0xFE && i + 1 < length) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

}  // namespace gbk
