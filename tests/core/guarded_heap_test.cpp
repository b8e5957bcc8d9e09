// The guarded heap and the block-chain allocator.
#include "core/guarded_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/plex.h"
#include "testing/harness.h"

namespace {

// The tests allocate from the guarded heap and the block chain, inspect or damage the bytes around
// a block, then free it and read what was logged to stderr. A block carries four '$' on each side
// of the caller's bytes, and this helper returns both groups joined by a bar. It needs a live
// block and the exact size requested, since the trailing guard starts right after the last
// requested byte.
std::string Around(const void* p, size_t n) {
    auto* bytes = static_cast<const char*>(p);
    return std::string(bytes - 4, 4) + "|" + std::string(bytes + n, 4);
}

TEST(GuardedHeap, BlocksAreZeroedFramedAndAligned) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{48}, size_t{1000}}) {
        void* p = GuardedAlloc(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
        EXPECT_EQ(Around(p, n), "$$$$|$$$$") << n;
        EXPECT_GE(GuardedSize(p), n);
        std::string zeros(n, '\0');
        EXPECT_EQ(memcmp(p, zeros.data(), n), 0) << n;
        EXPECT_TRUE(GuardedFree(p));
    }
}

TEST(GuardedHeap, FailedAllocationGivesNull) {
    // The count starts at 1 and hits one allocation alone: the second call gets null, while the
    // first and third succeed.
    vxtest::ScopedFault fault(VxFault::Allocation, 2);
    void* first = GuardedAlloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(GuardedAlloc(16), nullptr);
    void* third = GuardedAlloc(16);
    EXPECT_NE(third, nullptr);
    GuardedFree(first);
    GuardedFree(third);
}

TEST(GuardedHeap, DamagedGuardIsReportedAndStillFreed) {
    struct Case {
        int offset;  // from the caller's pointer, for a block of 8 bytes
        const char* report;
    };
    // With 8 bytes requested, -1 is the last byte of the leading guard (-4 to -1), 8 is the first
    // of the trailing guard, and -16 lies before the leading guard, in the header.
    for (auto c : {Case{-1, "leading guard"}, Case{8, "trailing guard"}, Case{-16, "header"}}) {
        auto* p = static_cast<char*>(GuardedAlloc(8));
        ASSERT_NE(p, nullptr);
        p[c.offset] = 'X';
        testing::internal::CaptureStderr();
        EXPECT_TRUE(GuardedFree(p));  // ASan reports a leak if the block were kept
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.report), std::string::npos) << log;
    }
}

TEST(GuardedHeap, IntactBlockFreesSilently) {
    void* p = GuardedAlloc(32);
    testing::internal::CaptureStderr();
    GuardedFree(p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Plex, ChainLinksNewestFirstAndFreesEveryBlock) {
    void* head = nullptr;
    void* blocks[3];
    for (auto& b : blocks) {
        b = PlexAlloc(head, 10, 24);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(head, b);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(PlexEntries(b)) % 16, 0u);
        memset(PlexEntries(b), 0xAB, 10 * 24);  // the entries are the caller's to fill
    }
    // Damaged leading guards make each free visible in the log, in the order the chain is walked.
    for (auto* b : blocks) static_cast<char*>(b)[-1] = 'X';
    testing::internal::CaptureStderr();
    PlexFreeChain(head);
    std::string log = testing::internal::GetCapturedStderr();
    char names[3][32];
    for (int i = 0; i < 3; ++i) snprintf(names[i], sizeof names[i], "%p", blocks[i]);
    // For a missing name find gives npos, the largest size_t, so asserting the oldest and then
    // newest < middle < oldest proves that all three addresses were logged.
    size_t newest = log.find(names[2]), middle = log.find(names[1]), oldest = log.find(names[0]);
    ASSERT_NE(oldest, std::string::npos) << log;
    EXPECT_LT(newest, middle);
    EXPECT_LT(middle, oldest);
}

TEST(Plex, FailedAllocationLeavesTheChain) {
    void* head = nullptr;
    void* first = PlexAlloc(head, 4, 8);
    ASSERT_NE(first, nullptr);
    {
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_EQ(PlexAlloc(head, 4, 8), nullptr);
    }
    // A failed call must not touch the head, or the block already linked could no longer be
    // reached and freed.
    EXPECT_EQ(head, first);
    PlexFreeChain(head);
}

}  // namespace
