// EArray: growth, deletion and the record operations.
#include "core/earray.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "testing/harness.h"

namespace {

// Checks how EArray keeps its count, capacity and grow step in agreement while items are added,
// deleted or brought back by setting the count. Items copies the live range for comparison, and
// the buffer pointer is checked where a call must not reallocate. ScopedFault makes an allocation
// fail, to show that the array stays usable afterwards. Rec compares by a alone, so b tells which
// of two equal records was removed.
struct Rec {
    int a;
    short b;
    bool operator==(const Rec& o) const { return a == o.a; }  // b does not take part
};

std::vector<int> Items(const EArray<int>& arr) {
    return std::vector<int>(arr.GetItems(), arr.GetItems() + arr.GetCount());
}

void Fill(EArray<int>& arr, int n) {
    for (int i = 0; i < n; ++i) arr.Add(i);
}

TEST(EArray, GrowthDoublesTheCapacityAndTheStep) {
    EArray<int> arr(32);
    EXPECT_EQ(arr.GetCapacity(), 32);
    // Add returns the index of the new item. The 33rd item does not fit, so the capacity grows by
    // the step to 32 + 32 = 64 and the step doubles to 64; the 65th then takes it to 128.
    for (int i = 0; i < 33; ++i) EXPECT_EQ(arr.Add(i * 10), i);
    EXPECT_EQ(arr.GetCapacity(), 64);
    EXPECT_EQ(arr.GetGrowStep(), 64);
    for (int i = 33; i < 65; ++i) arr.Add(i * 10);
    EXPECT_EQ(arr.GetCapacity(), 128);
    EXPECT_EQ(arr.GetAt(0), 0);
    EXPECT_EQ(arr.GetAt(64), 640);
}

TEST(EArray, NonPositiveStepMeans128) {
    for (int step : {0, -5}) {
        EArray<int> arr(step);
        EXPECT_EQ(arr.GetCapacity(), 128);
        EXPECT_EQ(arr.GetGrowStep(), 128);
    }
}

TEST(EArray, DeleteCases) {
    struct Case {
        int index, n;
        std::vector<int> left;
    };
    // A count past the end is cut, so deleting 10 from index 2 removes items 2 to 4. An index of
    // -1, or of 5 with five items, removes nothing.
    for (auto c : std::vector<Case>{{2, 10, {0, 1}},
                                    {5, 1, {0, 1, 2, 3, 4}},
                                    {1, 2, {0, 3, 4}},
                                    {0, 0, {0, 1, 2, 3, 4}},
                                    {4, 1, {0, 1, 2, 3}},
                                    {-1, 1, {0, 1, 2, 3, 4}}}) {
        EArray<int> arr(4);
        Fill(arr, 5);
        arr.Delete(c.index, c.n);
        EXPECT_EQ(Items(arr), c.left) << c.index << "," << c.n;
    }
}

TEST(EArray, RemoveLastAndDeleteLast) {
    EArray<int> arr(8);
    Fill(arr, 5);
    arr.RemoveLast(2);
    EXPECT_EQ(Items(arr), (std::vector<int>{0, 1, 2}));
    // Three items are left, so asking for ten simply empties the array.
    arr.DeleteLast(10);
    EXPECT_TRUE(arr.IsEmpty());
}

TEST(EArray, SetCountKeepsTheBuffer) {
    EArray<int> arr(4);
    Fill(arr, 4);
    int* buffer = arr.GetItems();
    EXPECT_EQ(arr.SetCount(0), 0);
    EXPECT_EQ(arr.GetItems(), buffer);
    EXPECT_EQ(arr.SetCount(3), 3);  // what the buffer held comes back
    EXPECT_EQ(Items(arr), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(arr.SetCount(10), 10);  // grows to n + step without changing the step
    // The asked count of 10 plus the step of 4.
    EXPECT_EQ(arr.GetCapacity(), 14);
    EXPECT_EQ(arr.GetGrowStep(), 4);
    // The count was 3 when the buffer grew, yet item 3 is still there: growing copies the old
    // capacity, not just the counted items. Slots beyond it read as zero.
    EXPECT_EQ(arr.GetAt(3), 3);
    EXPECT_EQ(arr.GetAt(9), 0);
}

TEST(EArray, FailedGrowthLeavesTheArray) {
    EArray<int> arr(2);
    Fill(arr, 2);
    {
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        // A failed growth reports -1 and adds nothing; the old buffer and count stay in place.
        EXPECT_EQ(arr.Add(7), -1);
    }
    EXPECT_EQ(Items(arr), (std::vector<int>{0, 1}));
    {
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_EQ(arr.SetCount(50), 2);  // the old capacity
    }
    EXPECT_EQ(arr.Add(7), 2);
}

TEST(EArray, CountsOutOfRangeNeitherCopyNorGrow) {
    struct Case {
        int n, count;
    };
    // Negative counts become 0, and counts too large to grow to stop at the capacity of 4. INT_MAX
    // - 3 is itself a valid int, but adding the step of 4 would overflow.
    for (auto c : std::vector<Case>{{-1, 0}, {INT_MIN, 0}, {INT_MAX, 4}, {INT_MAX - 3, 4}}) {
        EArray<int> arr(4);
        Fill(arr, 4);
        int* buffer = arr.GetItems();
        EXPECT_EQ(arr.SetCount(c.n), c.count) << c.n;
        EXPECT_EQ(arr.GetItems(), buffer) << c.n;
        EXPECT_EQ(arr.GetCapacity(), 4) << c.n;
        // Raising the count again brings the old items into view, which proves the buffer was not
        // touched.
        EXPECT_EQ(arr.SetCount(4), 4);
        EXPECT_EQ(Items(arr), (std::vector<int>{0, 1, 2, 3})) << c.n;
    }
}

TEST(EArray, FailedConstructionStaysUsable) {
    vxtest::ScopedFault fault(VxFault::Allocation, 1);
    EArray<int> arr(16);
    EXPECT_EQ(arr.GetCapacity(), 0);
    EXPECT_EQ(arr.GetItems(), nullptr);
    // The fault took only the constructor's allocation, so this Add obtains the 16 slots that the
    // constructor could not.
    EXPECT_EQ(arr.Add(5), 0);
    EXPECT_EQ(arr.GetCapacity(), 16);
    EXPECT_EQ(arr.GetLast(), 5);
}

TEST(EArray, RemoveSetAtAndGetLastUseRecordEquality) {
    EArray<Rec> arr(4);
    arr.Add({1, 0});
    arr.Add({2, 0});
    arr.Add({1, 9});
    arr.Remove({1, 5});  // equal by a only: the first one goes
    ASSERT_EQ(arr.GetCount(), 2);
    EXPECT_EQ(arr.GetAt(0).a, 2);
    // The 9 shows that the later of the two equal records survived.
    EXPECT_EQ(arr.GetLast().b, 9);
    arr.Remove({42, 0});
    EXPECT_EQ(arr.GetCount(), 2);
    arr.SetAt(0, {7, 7});
    arr.SetAt(5, {8, 8});  // past the end: ignored
    EXPECT_EQ(arr.GetAt(0).b, 7);
    EXPECT_EQ(arr.GetCount(), 2);
}

}  // namespace
