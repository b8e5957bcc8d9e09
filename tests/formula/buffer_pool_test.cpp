#include "formula/buffer_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/guarded_heap.h"
#include "formula/eval_state.h"
#include "testing/harness.h"

TEST(BufferPool, DefaultsAndLaneLimits) {
    EBufferPool pool(0, 4, 5, false);
    EXPECT_EQ(pool.BlockSize(), 4088u);
    EXPECT_EQ(pool.LaneCount(), 2u);
    EXPECT_EQ(pool.ChunkCount(), 2);
    EBufferPool automatic(64, 4, 0, false);
    EXPECT_EQ(automatic.LaneCount(), 2u);
    EBufferPool aligned(100, 2, 1, true);
    EXPECT_GE(aligned.BlockSize(), 100u);
    EXPECT_EQ((aligned.BlockSize() + 16) % 4096, 0u);
    void* block = pool.Get();
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, pool.BlockSize());  // every usable byte is writable
    pool.Release(block);
    pool.Release(nullptr);
}

TEST(BufferPool, ReleasedBlocksAreReusedAndChunksReturnToThePartialList) {
    EBufferPool pool(40, 3, 1, false);
    const uint32_t freeAtStart = pool.FreeCount();
    std::vector<void*> blocks;
    for (int i = 0; i < 7; ++i) blocks.push_back(pool.Get());
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 7u);
    for (void* b : blocks) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    }
    const int chunks = pool.ChunkCount();
    EXPECT_EQ(chunks, 3);
    // The first chunk is full and no lane's current one: releasing a block puts it on the partial list, and the
    // lane takes it from there before asking for a new chunk.
    pool.Release(blocks[1]);
    blocks.push_back(pool.Get());
    blocks.push_back(pool.Get());  // the third chunk's last slot: the lane moves on to the partial chunk
    void* fromPartial = pool.Get();
    EXPECT_EQ(fromPartial, blocks[1]);
    // Only that slot was free there, so the lane now moves on to a fourth chunk.
    EXPECT_EQ(pool.ChunkCount(), chunks + 1);
    for (void* b : blocks) pool.Release(b);
    EXPECT_EQ(pool.FreeCount(), freeAtStart + 3 * 3);
}

TEST(BufferPool, APoolWithoutMemoryHandsOutNothing) {
    // The chunk list's own buffer is the first allocation, the chunk the second.
    vxtest::ScopedFault fault(VxFault::Allocation, 2);
    EBufferPool pool(40, 3, 1, false);
    EXPECT_EQ(pool.LaneCount(), 0u);
    EXPECT_EQ(pool.Get(), nullptr);
}

TEST(EvalState, ANewSerialDropsWhatAnEarlierPassLeft) {
    ResetEvalStateForTest();
    static EvalStateList list(EvalStateList::Kind::Window);
    static EvalStateList zig(EvalStateList::Kind::Pivot);
    const uint32_t freeBefore = WindowPool().FreeCount();
    int siteA = 0, siteB = 0;
    list.BeginCall(1);
    ASSERT_NE(list.Take(1, &siteA, 0), nullptr);
    ASSERT_NE(list.Take(1, &siteB, 0), nullptr);
    EXPECT_EQ(list.Find(&siteB)->owner, &siteB);
    list.BeginCall(1);
    EXPECT_EQ(list.Count(), 2);
    list.BeginCall(2);  // the pass of serial 1 was interrupted
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find(&siteA), nullptr);
    EXPECT_EQ(WindowPool().FreeCount(), freeBefore);

    auto* pivots = reinterpret_cast<PivotBlock*>(zig.Take(3, &siteA, 0));
    ASSERT_NE(pivots, nullptr);
    EXPECT_EQ(pivots->pivots, nullptr);
    pivots->pivots = static_cast<ZigPivot*>(GuardedAlloc(10 * sizeof(ZigPivot)));
    zig.Release(&pivots->header);  // frees the heap array with the block; ASan sees any leak
    EXPECT_EQ(zig.Count(), 0);
}
