// Comma lists of whole numbers.
#include "core/int_list.h"

#include <cstdlib>
#include <cstring>

// Turns comma-separated text into 32-bit integers and back, so a joined list parses to the same
// numbers when n has room for them.
int ParseIntList(const char* text, int32_t* values, int n) {
    if (!text || !values || n <= 0) return 0;
    int stored = 0;
    const char* p = text;
    while (*p && stored < n) {
        if (*p == ',') {
            ++p;
            continue;
        }
        const char* end = strchr(p, ',');
        const size_t length = end ? size_t(end - p) : strlen(p);
        std::string token(p, length);
        values[stored++] = int32_t(strtol(token.c_str(), nullptr, 10));
        // Stops on the comma, which the next pass skips: "5,,7" stores 5 and 7.
        p += length;
    }
    return stored;
}

std::string JoinIntList(const int32_t* values, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i) text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}
