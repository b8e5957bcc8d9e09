// Random bytes as the head of a picture file, with the file's size taken from the input: the header checks that
// LoadImage makes before it lets the reader allocate. A header they accept never states a side past 8192 pixels
// or uncompressed rows the file cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "win32/bitmap_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t fileSize;
    memcpy(&fileSize, data, 4);
    std::vector<uint8_t> head(data + 4, data + size);
    if (!VxBitmapHeaderFits(head.data(), head.size(), fileSize)) return 0;
    if (head.size() < 26) abort();
    int32_t width, height;
    uint16_t bits;
    uint32_t compression = 0, pixelsAt;
    memcpy(&pixelsAt, &head[10], 4);
    uint32_t infoSize;
    memcpy(&infoSize, &head[14], 4);
    if (infoSize == 12) {
        uint16_t w;
        int16_t h;
        memcpy(&w, &head[18], 2);
        memcpy(&h, &head[20], 2);
        width = w;
        height = h;
        memcpy(&bits, &head[24], 2);
    } else {
        if (head.size() < 54) abort();
        memcpy(&width, &head[18], 4);
        memcpy(&height, &head[22], 4);
        memcpy(&bits, &head[28], 2);
        memcpy(&compression, &head[30], 4);
    }
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width <= 0 || width > 8192 || rows <= 0 || rows > 8192) abort();
    if (compression != 1 && compression != 2) {
        const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
        if (pixelsAt > fileSize || stride * uint64_t(rows) > fileSize - pixelsAt) abort();
    }
    return 0;
}
