// The checks a bitmap file's headers pass before LoadImage lets the reader allocate its pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/wintypes.h"

// A bitmap file's headers (its first bytes, at most 54 are read) against the file's size: false when they are not
// a bitmap's, state a picture wider or taller than 8192 pixels, or pixel rows that the file cannot hold.
VX_API bool VxBitmapHeaderFits(const uint8_t* head, size_t headLength, uint64_t fileSize);
