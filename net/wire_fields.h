// Little-endian fields of the servers' reply bodies, read from any byte position.
#pragma once

#include <cstdint>

#include "core/field_at.h"

inline uint16_t Get16(const void* p) {
    return FieldAt<uint16_t>(p);
}
inline uint32_t Get32(const void* p) {
    return FieldAt<uint32_t>(p);
}
inline int16_t GetI16(const void* p) {
    return FieldAt<int16_t>(p);
}
inline int32_t GetI32(const void* p) {
    return FieldAt<int32_t>(p);
}
inline double GetDouble(const void* p) {
    return FieldAt<double>(p);
}
