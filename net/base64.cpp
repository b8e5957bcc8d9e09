// Base64 encoding.
#include "net/base64.h"

#include <cstring>

namespace {

// Turns zero-terminated text into base64 in one pass over three-byte groups; the full output size
// is worked out first, so a result too large for the buffer leaves only an empty text.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 18 groups of four characters make one line.
constexpr int kGroupsPerLine = 18;

}  // namespace

int Base64Encode(const char* text, char* out, int outSize) {
    if (!out || outSize <= 0) return -1;
    out[0] = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text ? text : "");
    size_t length = strlen(text ? text : "");
    size_t groups = (length + 2) / 3;
    // Breaks stand only between lines: 54 bytes make 18 groups and no break, while 55 make 19
    // groups and one break, needing 76 + 2 + 1 = 79 bytes.
    size_t breaks = groups > 0 ? (groups - 1) / kGroupsPerLine : 0;
    if (groups * 4 + breaks * 2 + 1 > static_cast<size_t>(outSize)) return -1;
    char* p = out;
    for (size_t g = 0; g < groups; ++g) {
        if (g > 0 && g % kGroupsPerLine == 0) {
            *p++ = '\r';
            *p++ = '\n';
        }
        size_t i = g * 3;
        unsigned a = in[i];
        unsigned b = i + 1 < length ? in[i + 1] : 0;
        unsigned c = i + 2 < length ? in[i + 2] : 0;
        *p++ = kAlphabet[a >> 2];
        *p++ = kAlphabet[((a & 3) << 4) | (b >> 4)];
        *p++ = i + 1 < length ? kAlphabet[((b & 15) << 2) | (c >> 6)] : '=';
        *p++ = i + 2 < length ? kAlphabet[c & 63] : '=';
    }
    *p = 0;
    return static_cast<int>(p - out);
}
