// The guarded heap over the process heap.
#include "core/guarded_heap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32/layer.h"

namespace {

constexpr char kGuard[4] = {'$', '$', '$', '$'};

unsigned char* BlockStart(const void* p) {
    return static_cast<unsigned char*>(const_cast<void*>(p)) - kGuardedHeader;
}

// The header holds the size and its complement, so a damaged size is seen before the trailing guard is looked for.
bool ReadSize(const unsigned char* block, uint32_t& size) {
    uint32_t check;
    memcpy(&size, block, sizeof size);
    memcpy(&check, block + sizeof size, sizeof check);
    return check == ~size;
}

}  // namespace

void* GuardedAlloc(size_t n) {
    if (VxFaultHit(VxFault::Allocation)) return nullptr;
    if (n > UINT32_MAX) return nullptr;
    // malloc hands out 16-byte aligned memory on 64-bit, so the caller's bytes after the 16-byte header are too.
    auto* block = static_cast<unsigned char*>(calloc(1, kGuardedHeader + n + sizeof kGuard));
    if (!block) return nullptr;
    uint32_t size = static_cast<uint32_t>(n), check = ~size;
    memcpy(block, &size, sizeof size);
    memcpy(block + sizeof size, &check, sizeof check);
    memcpy(block + kGuardedHeader - sizeof kGuard, kGuard, sizeof kGuard);
    memcpy(block + kGuardedHeader + n, kGuard, sizeof kGuard);
    return block + kGuardedHeader;
}

BOOL GuardedFree(void* p) {
    if (!p) return FALSE;
    unsigned char* block = BlockStart(p);
    uint32_t size;
    bool sizeOk = ReadSize(block, size);
    bool leadingOk = memcmp(block + kGuardedHeader - sizeof kGuard, kGuard, sizeof kGuard) == 0;
    bool trailingOk = sizeOk && memcmp(block + kGuardedHeader + size, kGuard, sizeof kGuard) == 0;
    if (!leadingOk || !trailingOk)
        fprintf(stderr, "GuardedFree: damaged %s of block %p\n",
                !leadingOk ? "leading guard"
                : !sizeOk  ? "header"
                           : "trailing guard",
                p);
    free(block);
    return TRUE;
}

size_t GuardedSize(const void* p) {
    if (!p) return 0;
    uint32_t size;
    return ReadSize(BlockStart(p), size) ? size : 0;
}
