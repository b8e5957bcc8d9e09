// A field of a packed record read from any byte position: casting an unaligned pointer is undefined behaviour.
#pragma once

#include <cstring>

template <typename T>
inline T FieldAt(const void* p) {
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}
