// GBK conversions at the layer's edges (Qt speaks UTF-16, XML and the web UTF-8), through iconv.
#include <algorithm>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win32/layer.h"

namespace {

// One converter per thread and direction, opened on first use and closed when the thread ends: opening one per
// text made every measure of a Chinese text on the quote path pay for iconv_open.
iconv_t ThreadConverter(const char* to, const char* from) {
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    struct Converters {
        std::vector<Entry> entries;
        ~Converters() {
            for (Entry& e : entries) iconv_close(e.cd);
        }
    };
    thread_local Converters converters;
    for (Entry& e : converters.entries)
        if (strcmp(e.to, to) == 0 && strcmp(e.from, from) == 0) {
            iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
            return e.cd;
        }
    iconv_t cd = iconv_open(to, from);
    if (cd != (iconv_t)-1) converters.entries.push_back({to, from, cd});
    return cd;
}

// Converts whole text; an input sequence the target lacks (or a broken one) becomes '?' and conversion goes on.
std::string Convert(const char* to, const char* from, const char* data, size_t size, size_t unitSize,
                    const char* replacement, size_t replacementSize) {
    std::string out;
    iconv_t cd = ThreadConverter(to, from);
    if (cd == (iconv_t)-1) return out;
    out.resize(size * 4 + 16);
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        if (r != (size_t)-1) break;
        if (errno == E2BIG) {
            size_t used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: skip one input unit (a whole character where we can tell) and write the replacement.
        size_t skip = unitSize;
        if (unitSize == 1 && inLeft >= 2 && static_cast<unsigned char>(*in) >= 0x81 && from[0] == 'G') skip = 2;
        if (unitSize == 2 && inLeft >= 4) {
            char16_t c;
            memcpy(&c, in, 2);
            if (c >= 0xD800 && c <= 0xDBFF) skip = 4;
        }
        if (unitSize == 1 && from[0] == 'U') {  // UTF-8: skip the whole sequence
            unsigned char lead = static_cast<unsigned char>(*in);
            size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            skip = 1;
            while (skip < len && skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        }
        if (skip > inLeft) skip = inLeft;
        in += skip;
        inLeft -= skip;
        if (outLeft < replacementSize) {
            size_t used = outPtr - out.data();
            out.resize(out.size() * 2 + replacementSize);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
        }
        memcpy(outPtr, replacement, replacementSize);
        outPtr += replacementSize;
        outLeft -= replacementSize;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(outPtr - out.data());
    return out;
}

}  // namespace

std::u16string VxGbkToUtf16(const std::string& gbk) {
    // Plain ASCII (prices, codes, times) is the same in both, without a converter.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(gbk.begin(), gbk.end());
    const char16_t q = u'?';
    std::string bytes = Convert("UTF-16LE", "GBK", gbk.data(), gbk.size(), 1, reinterpret_cast<const char*>(&q), 2);
    std::u16string out(bytes.size() / 2, u'\0');
    if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::string VxUtf16ToGbk(const std::u16string& text) {
    return Convert("GBK", "UTF-16LE", reinterpret_cast<const char*>(text.data()), text.size() * 2, 2, "?", 1);
}

std::string VxGbkToUtf8(const std::string& gbk) {
    return Convert("UTF-8", "GBK", gbk.data(), gbk.size(), 1, "?", 1);
}

std::string VxUtf8ToGbk(const std::string& utf8) {
    return Convert("GBK", "UTF-8", utf8.data(), utf8.size(), 1, "?", 1);
}
