// Threads and synchronisation: handles, waits on threads, events, mutexes, semaphores and processes, critical
// sections, interlocked operations, and waits on the GUI thread that serve workers' calls.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

struct Probe : VxHandleObject {
    int* closes;
    explicit Probe(int* c) : closes(c) {}
    bool Close() override {
        ++*closes;
        return true;
    }
};

}  // namespace

TEST(Handles, CloseRunsTheObjectsCloseOnceAndIdsAreNeverReused) {
    int closes = 0;
    std::set<HANDLE> seen;
    for (int i = 0; i < 50; ++i) {
        HANDLE h = VxHandleInsert(std::make_shared<Probe>(&closes));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(seen.insert(h).second);
        EXPECT_NE(VxHandleGet<Probe>(h), nullptr);
        EXPECT_TRUE(CloseHandle(h));
        EXPECT_EQ(VxHandleLookup(h), nullptr);
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(closes, 50);
}
