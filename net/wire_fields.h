// Little-endian fields of the servers' reply bodies, read from any byte position.
#pragma once

#include <cstdint>
#include <cstring>

template <typename T>
inline T WireField(const void* p) {
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

inline uint16_t Get16(const void* p) {
    return WireField<uint16_t>(p);
}
inline uint32_t Get32(const void* p) {
    return WireField<uint32_t>(p);
}
inline int16_t GetI16(const void* p) {
    return WireField<int16_t>(p);
}
inline int32_t GetI32(const void* p) {
    return WireField<int32_t>(p);
}
inline double GetDouble(const void* p) {
    return WireField<double>(p);
}
