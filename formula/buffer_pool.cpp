// EBufferPool: equal blocks handed out from chunks of virtual memory.
#include "formula/buffer_pool.h"

#include "win32/memoryapi.h"

// A chunk: this header, then its slots. A slot is the owning chunk's address and the free-list link, then the
// block, so a block finds its chunk from its own address.
struct EBufferPoolBlock {
    uint32_t capacity;
    uint32_t freeCount;
    struct Slot* freeHead;
    EBufferPoolBlock* nextPartial;
};

struct Slot {
    EBufferPoolBlock* chunk;
    Slot* nextFree;
};

namespace {
// Pointers are 8 bytes here, so the slot header is 16 where a 32-bit build had 8; the header area grows alike.
constexpr uint32_t kSlotHeader = sizeof(Slot);
constexpr uint32_t kChunkHeader = 32;
static_assert(sizeof(EBufferPoolBlock) <= kChunkHeader);

uint32_t RoundUp(uint32_t value, uint32_t unit) {
    return (value + unit - 1) / unit * unit;
}
}  // namespace

EBufferPool::EBufferPool(uint32_t blockSize_, uint32_t blocksPerChunk_, uint32_t laneCount_, bool pageAligned) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    pageSize = pageAligned ? info.dwPageSize : 0;
    blockSize = blockSize_;
    if (blockSize == 0)
        blockSize = pageAligned ? pageSize - kSlotHeader : 4088;
    else if (pageAligned)
        blockSize = RoundUp(blockSize + kSlotHeader, pageSize) - kSlotHeader;
    blocksPerChunk = blocksPerChunk_ ? blocksPerChunk_ : 1;
    laneCount = laneCount_ == 0 ? info.dwNumberOfProcessors + 2 : laneCount_;
    if (laneCount > 2) laneCount = 2;
    // Blocks hold doubles and pointers: every slot starts on an 8-byte boundary.
    slotStride = RoundUp(blockSize + kSlotHeader, 8);
    const uint32_t header = pageAligned ? RoundUp(kChunkHeader, pageSize) : kChunkHeader;
    chunkBytes = header + blocksPerChunk * slotStride;
    const uint32_t wanted = laneCount;
    for (uint32_t lane = 0; lane < wanted; ++lane) {
        EBufferPoolBlock* chunk = AllocateChunk();
        if (!chunk) {
            laneCount = lane;
            break;
        }
        laneChunk[lane] = chunk;
    }
}

EBufferPool::~EBufferPool() {
    for (int i = 0; i < chunks.GetCount(); ++i) {
        EBufferPoolBlock* chunk = chunks.GetAt(i);
        VirtualFree(chunk, chunkBytes, MEM_DECOMMIT);
        VirtualFree(chunk, 0, MEM_RELEASE);
    }
    chunks.Clear();
}

EBufferPoolBlock* EBufferPool::AllocateChunk() {
    void* memory = VirtualAlloc(nullptr, chunkBytes, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    if (!memory) return nullptr;
    auto* chunk = static_cast<EBufferPoolBlock*>(memory);
    chunk->capacity = blocksPerChunk;
    chunk->freeCount = blocksPerChunk;
    chunk->nextPartial = nullptr;
    char* slots = static_cast<char*>(memory) + (chunkBytes - blocksPerChunk * slotStride);
    chunk->freeHead = nullptr;
    for (uint32_t i = blocksPerChunk; i-- > 0;) {
        auto* slot = reinterpret_cast<Slot*>(slots + static_cast<size_t>(i) * slotStride);
        slot->chunk = chunk;
        slot->nextFree = chunk->freeHead;
        chunk->freeHead = slot;
    }
    if (chunks.Add(chunk) < 0) {
        VirtualFree(memory, 0, MEM_RELEASE);
        return nullptr;
    }
    return chunk;
}

void* EBufferPool::Get() {
    for (uint32_t tries = 0; tries < laneCount; ++tries) {
        const uint32_t lane = nextLane++ % laneCount;
        EBufferPoolBlock* chunk = laneChunk[lane];
        if (!chunk || !chunk->freeHead) continue;
        Slot* slot = chunk->freeHead;
        chunk->freeHead = slot->nextFree;
        --chunk->freeCount;
        if (!chunk->freeHead) {
            EBufferPoolBlock* replacement = partialHead;
            if (replacement) {
                partialHead = replacement->nextPartial;
                if (!partialHead) partialTail = nullptr;
                replacement->nextPartial = nullptr;
            } else {
                replacement = AllocateChunk();
            }
            if (replacement) laneChunk[lane] = replacement;
        }
        return reinterpret_cast<char*>(slot) + kSlotHeader;
    }
    return nullptr;
}

void EBufferPool::Release(void* block) {
    if (!block) return;
    auto* slot = reinterpret_cast<Slot*>(static_cast<char*>(block) - kSlotHeader);
    EBufferPoolBlock* chunk = slot->chunk;
    slot->nextFree = chunk->freeHead;
    chunk->freeHead = slot;
    // A chunk that a lane is handing out from is not put on the partial list: it is current already.
    if (chunk->freeCount == 0 && chunk != laneChunk[0] && chunk != laneChunk[1]) {
        chunk->nextPartial = nullptr;
        if (partialTail)
            partialTail->nextPartial = chunk;
        else
            partialHead = chunk;
        partialTail = chunk;
    }
    ++chunk->freeCount;
}

uint32_t EBufferPool::FreeCount() const {
    uint32_t total = 0;
    for (int i = 0; i < chunks.GetCount(); ++i) total += chunks.GetAt(i)->freeCount;
    return total;
}
