// The block-chain allocator: blocks of entries linked newest first and freed all at once.
#pragma once

#include <cstddef>

// A block starts with the link to the block allocated before it, in a 16-byte header, so the entries that follow
// are aligned for any type.
constexpr size_t kPlexHeader = 16;

// Allocates a block for count entries of size bytes from the guarded heap and links it in front of the chain;
// null, with the chain unchanged, when the allocation fails.
void* PlexAlloc(void*& head, int count, int size);
// The first entry of a block.
inline void* PlexEntries(void* block) {
    return static_cast<char*>(block) + kPlexHeader;
}
// Frees every block of the chain, following the links until null.
void PlexFreeChain(void* first);
