// Record writers by offset.
#include "tools/simtrader/sim_records.h"

#include <cstring>

namespace simtrader {

// Writes texts, characters and numbers at fixed places of a record the caller has already sized,
// with integers and doubles shifted out lowest byte first, so the bytes come out the same on a
// host of either byte order.
void PutText(std::string& r, Field f, const std::string& text) {
    const size_t n = text.size() < size_t(f.width) ? text.size() : size_t(f.width);
    memcpy(&r[size_t(f.offset)], text.data(), n);
}

void PutChar(std::string& r, Field f, char c) {
    r[size_t(f.offset)] = c;
}

void PutInt(std::string& r, Field f, int32_t value) {
    for (int i = 0; i < 4; ++i) r[size_t(f.offset + i)] = char(uint32_t(value) >> (8 * i));
}

void PutDouble(std::string& r, Field f, double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) r[size_t(f.offset + i)] = char(bits >> (8 * i));
}

}  // namespace simtrader
