// Virtual memory and the system information call.
#include <gtest/gtest.h>

#include <cstring>

#include "win32/memoryapi.h"

// Takes three pages of virtual memory through commit, decommit, a second commit and release,
// checking the contents or the result at each stage. The steps depend on their order, since one
// address range is reused until the final release ends it.
TEST(VirtualMemory, CommitDecommitAndRelease) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    ASSERT_GT(info.dwPageSize, 0u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    const size_t size = 3 * info.dwPageSize;
    auto* memory = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory[size - 1], 0);
    // Filling with 7 gives the later zero check its meaning: pages that were never really given
    // back would still read 7.
    std::memset(memory, 7, size);
    EXPECT_TRUE(VirtualFree(memory, size, MEM_DECOMMIT));
    ASSERT_NE(VirtualAlloc(memory, size, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(memory[10], 0);                              // committed again: zero
    EXPECT_FALSE(VirtualFree(memory, size, MEM_RELEASE));  // a release names no size
    EXPECT_TRUE(VirtualFree(memory, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(memory, 0, MEM_RELEASE));
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
}
