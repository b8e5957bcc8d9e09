// The block-chain allocator over the guarded heap.
#include "core/plex.h"

#include <cstdint>
#include <cstring>

#include "core/guarded_heap.h"

// Each block carries the link to the next in its own first bytes, so the head pointer alone is
// enough to free the whole chain.
void* PlexAlloc(void*& head, int count, int size) {
    if (count < 0 || size < 0) return nullptr;
    uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size) + kPlexHeader;
    if (bytes > UINT32_MAX) return nullptr;
    void* block = GuardedAlloc(static_cast<size_t>(bytes));
    if (!block) return nullptr;
    memcpy(block, &head, sizeof head);
    head = block;
    return block;
}

void PlexFreeChain(void* first) {
    while (first) {
        void* next;
        // Read before the free, because the link lies inside the block.
        memcpy(&next, first, sizeof next);
        GuardedFree(first);
        first = next;
    }
}
