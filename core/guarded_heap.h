// The guarded heap: zero-filled blocks framed by guard words, from which the record buffers of the system come.
#pragma once

#include <cstddef>

#include "win32/wintypes.h"

// A block is 16 bytes of header (size, then the leading guard in its last four bytes), the caller's bytes, and a
// trailing guard; the caller's bytes are aligned for any type.
constexpr size_t kGuardedHeader = 16;

// Zero-filled n bytes framed by "$$$$" guards; null when the heap refuses.
void* GuardedAlloc(size_t n);
// Returns the block to the heap; a damaged guard is reported in the debug log and the block is freed all the same.
BOOL GuardedFree(void* p);
// The usable size of a block (at least the n asked for).
size_t GuardedSize(const void* p);
