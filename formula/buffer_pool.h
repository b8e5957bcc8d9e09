// EBufferPool: equal blocks handed out from chunks of virtual memory, so the formula's stateful functions take
// and give back their working state without a heap allocation per call.
#pragma once

#include <cstdint>

#include "core/earray.h"

struct EBufferPoolBlock;

class EBufferPool {
  public:
    EBufferPool(uint32_t blockSize, uint32_t blocksPerChunk, uint32_t laneCount, bool pageAligned);
    virtual ~EBufferPool();
    EBufferPool(const EBufferPool&) = delete;
    EBufferPool& operator=(const EBufferPool&) = delete;

    void* Get();
    void Release(void* block);

    uint32_t BlockSize() const { return blockSize; }
    uint32_t LaneCount() const { return laneCount; }
    int ChunkCount() const { return chunks.GetCount(); }
    // Free blocks over every chunk; a complete pass leaves it where it was.
    uint32_t FreeCount() const;

  private:
    EBufferPoolBlock* AllocateChunk();

    uint32_t pageSize = 0;
    uint32_t blockSize = 0;
    uint32_t blocksPerChunk = 0;
    uint32_t laneCount = 0;
    uint32_t nextLane = 0;
    EBufferPoolBlock* partialHead = nullptr;
    EBufferPoolBlock* partialTail = nullptr;
    EBufferPoolBlock* laneChunk[2] = {};
    EArray<EBufferPoolBlock*> chunks{16};
    uint32_t chunkBytes = 0;
    uint32_t slotStride = 0;
};
