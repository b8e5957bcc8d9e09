// Appending the fields of the little-endian records the simulator writes and serves.
#pragma once

#include <cstring>
#include <string>

namespace marketgen {

template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A zero-padded text field that always keeps its terminator.
inline void PutText(std::string& out, const std::string& text, size_t width) {
    std::string field(width, '\0');
    memcpy(field.data(), text.data(), text.size() < width - 1 ? text.size() : width - 1);
    out += field;
}

}  // namespace marketgen
