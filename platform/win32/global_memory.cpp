// Global memory blocks: the payloads handed to the clipboard and carried by drag and drop. The layer keeps the
// set of live blocks, so a handle that is not one (freed, or never allocated here) is refused, not trusted.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/memoryapi.h"

namespace {

struct Block {
    SIZE_T size;
    int locks;
};

std::mutex gBlocksMutex;
std::unordered_map<void*, Block>& Blocks() {
    static auto* blocks = new std::unordered_map<void*, Block>;
    return *blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    void* data = (flags & GMEM_ZEROINIT) ? calloc(bytes ? bytes : 1, 1) : malloc(bytes ? bytes : 1);
    if (!data) return nullptr;
    std::lock_guard lock(gBlocksMutex);
    Blocks()[data] = Block{bytes, 0};
    return data;
}

LPVOID GlobalLock(HGLOBAL block) {
    std::lock_guard lock(gBlocksMutex);
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return nullptr;
    ++it->second.locks;
    return block;
}

BOOL GlobalUnlock(HGLOBAL block) {
    std::lock_guard lock(gBlocksMutex);
    auto it = Blocks().find(block);
    if (it == Blocks().end() || it->second.locks == 0) return FALSE;
    return --it->second.locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    {
        std::lock_guard lock(gBlocksMutex);
        if (!Blocks().erase(block)) return block;
    }
    free(block);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block) {
    std::lock_guard lock(gBlocksMutex);
    auto it = Blocks().find(block);
    return it == Blocks().end() ? 0 : it->second.size;
}
