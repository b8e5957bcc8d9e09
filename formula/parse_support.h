// What the formula parsers share: byte tests on the text and the error report that ends a parse.
#pragma once

#include <cstdint>

#include "formula/index_record.h"

namespace parse {

inline bool IsUpper(unsigned char b) {
    return b >= 'A' && b <= 'Z';
}
inline bool IsDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}
inline unsigned char At(const char* p) {
    return static_cast<unsigned char>(*p);
}

// An error span of one byte, or of none at the text's end.
inline int32_t SpanAt(const char* p) {
    return *p ? 1 : 0;
}

// Records the error at its offset from base; 0, which the parser returns.
inline int Fail(CVxIndex* index, const char* message, const char* base, const char* at, int32_t length) {
    index->SetError(message, static_cast<int32_t>(at - base), length);
    return 0;
}

}  // namespace parse
