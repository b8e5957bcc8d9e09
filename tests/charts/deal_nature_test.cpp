// Deal nature from the open-interest change and the side, and the big-order rows of the deal list.
#include <gtest/gtest.h>

#include <vector>

#include "charts/deal_nature.h"
#include "core/guarded_heap.h"
#include "testing/harness.h"

namespace {

TEST(DealNature, FollowsTheChangeAndTheSide) {
    // A change as large as the volume, 10 of 10, counts as double whatever the side. A smaller
    // one, 3 of 10, is named by side and sign, and 0 is a switch. Side 3 reads like side 2 in
    // these rows.
    const struct {
        int side, change, volume;
        const char *futures, *spot;
    } cases[] = {
        {1, 3, 10, "多开", "多订"},  {1, -3, 10, "空平", "空转"},  {2, 3, 10, "空开", "空订"},
        {2, -3, 10, "多平", "多转"}, {3, 3, 10, "空开", "空订"},   {1, 10, 10, "双开", "双订"},
        {2, 10, 10, "双开", "双订"}, {1, -10, 10, "双平", "双转"}, {3, -10, 10, "双平", "双转"},
        {1, 0, 10, "多换", "多换"},  {2, 0, 10, "空换", "空换"},   {3, 0, 10, "空换", "空换"},
    };
    for (const auto& c : cases) {
        const DealNature nature = ClassifyDeal(c.side, c.change, c.volume);
        // The flag picks the spot wording; the two switch texts are the same in both.
        EXPECT_STREQ(DealNatureText(nature, false), c.futures) << c.side << " " << c.change;
        EXPECT_STREQ(DealNatureText(nature, true), c.spot) << c.side << " " << c.change;
    }
}

TEST(DealNature, TheFirstRecordTakesItsChangeAgainstTheOpenInterestBeforeTheDay) {
    std::vector<TickRecord> deals(3);
    deals[0].openInterest = 1005;
    deals[1].openInterest = 1000;
    // The result must be wider than 32 bits: 4294967280 - 1000 does not fit an int.
    deals[2].openInterest = 0xFFFFFFF0u;  // read unsigned: a rise, never a wrapped fall
    EXPECT_EQ(OpenInterestChange(deals.data(), 0, 1000), 5);
    // After the first record the base is the record before, so this is 1000 - 1005 = -5.
    EXPECT_EQ(OpenInterestChange(deals.data(), 1, 1000), -5);
    EXPECT_EQ(OpenInterestChange(deals.data(), 2, 1000), 4294967280.0 - 1000);
}

TEST(BigOrders, ListDealsOfAtLeastTheThresholdAndGrowTheirRows) {
    std::vector<TickRecord> deals(5000);
    // Odd indexes get 30 and even ones 29, so a threshold of 30 takes exactly half of them, from
    // record 1 to 4999.
    for (size_t i = 0; i < deals.size(); ++i) deals[i].volume = i % 2 ? 30 : 29;
    uint32_t capacity = 1024;
    int* rows = static_cast<int*>(GuardedAlloc(capacity * sizeof(int)));
    const int listed = CollectBigOrders(deals.data(), static_cast<int>(deals.size()), 3 * 10, rows, capacity);
    EXPECT_EQ(listed, 2500);
    // 2500 rows do not fit the 1024 passed in, so the call changes the capacity held here.
    EXPECT_EQ(capacity, 4096u);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[2499], 4999);
    GuardedFree(rows);
}

TEST(BigOrders, RowsThatCannotGrowEndTheList) {
    std::vector<TickRecord> deals(10);
    for (auto& d : deals) d.volume = 50;
    uint32_t capacity = 0;
    // No room at all lists nothing and leaves the null pointer alone.
    int* rows = nullptr;
    EXPECT_EQ(CollectBigOrders(deals.data(), 10, 20, rows, capacity), 0);
    capacity = 4;
    rows = static_cast<int*>(GuardedAlloc(capacity * sizeof(int)));
    {
        // Armed after the setup allocation, so that the failure meets the growth for a fifth row.
        vxtest::ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_EQ(CollectBigOrders(deals.data(), 10, 20, rows, capacity), 4);
    }
    // A failed growth keeps the old block and its size, and the four rows written stay usable.
    EXPECT_EQ(capacity, 4u);
    GuardedFree(rows);
}

}  // namespace
