// The price-volume distribution: levels from the highest price down with buy and sell volume, and the
// trade-nature totals of each deal by side and change of open interest.
#include "charts/distribute_price.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/charts/chart_fixture.h"

namespace {

using namespace vxtest;

class Distribution : public ::testing::Test, public ChartMarkets {
  protected:
    Distribution() {
        QuoteRecord& q = Quote(cu);
        q.prevClose = q.prevSettlement = 100000;
        // The first tick of a load is compared with this value, so a tick at 1010 is a change of
        // +10.
        q.prevOpenInterest = 1000;
    }
    static TickRecord Tick(uint8_t side, int32_t price, double volume, uint32_t openInterest) {
        // Zeroing the record first keeps the fields that no test sets from carrying stray values.
        TickRecord t{};
        t.side = side;
        t.price = price;
        t.volume = volume;
        t.openInterest = openInterest;
        return t;
    }
    STKPTR cu = Ref(kBreakMarket, 0);
    CDistributePrice d;
};

TEST_F(Distribution, DealsAreClassifiedBySideAndOpenInterestChange) {
    ASSERT_TRUE(ok);
    struct Case {
        uint16_t unit;
        uint8_t side;
        int change;  // of open interest against the day before
        // A pointer to member lets a row name the total it expects, and the loop reads it with
        // d.*c.total.
        uint32_t CDistributePrice::*total;
        uint32_t amount;
        uint32_t CDistributePrice::*second;  // another total it feeds, with its amount
        uint32_t secondAmount;
    };
    using D = CDistributePrice;
    // With a volume of 10 and a change of 4, the covered part is 10 - 4 = 6. Side 3 shares the
    // deal between buyer and seller: 5 each, and 6 / 2 = 3 covered each. A change equal to the
    // volume goes to a double total unshared, even on side 3.
    const std::vector<Case> cases = {
        {1, 1, 10, &D::doubleOpen, 10, nullptr, 0},
        {1, 3, -10, &D::doubleClose, 10, nullptr, 0},
        {2, 1, -10, &D::doubleClose, 10, nullptr, 0},  // change -5, volume 5 in units of 2
        {1, 1, 0, &D::longSwitch, 10, nullptr, 0},
        {1, 2, 0, &D::shortSwitch, 10, nullptr, 0},
        {1, 3, 0, &D::longSwitch, 5, &D::shortSwitch, 5},
        {1, 1, 4, &D::longOpen, 10, &D::longOpenCovered, 6},
        {1, 2, 4, &D::shortOpen, 10, &D::shortOpenCovered, 6},
        {1, 1, -4, &D::shortClose, 10, &D::shortCloseCovered, 6},
        {1, 2, -4, &D::longClose, 10, &D::longCloseCovered, 6},
        {1, 3, 4, &D::longOpen, 5, &D::shortOpenCovered, 3},
        {1, 3, -4, &D::shortClose, 5, &D::longCloseCovered, 3},
        {0, 1, 10, &D::doubleOpen, 10, nullptr, 0},  // a unit of 0 counts as 1
    };
    for (const Case& c : cases) {
        GetNameItem(cu)->volumeUnit = c.unit;
        TickRecord t = Tick(c.side, 100000, 10, static_cast<uint32_t>(1000 + c.change));
        // The same object serves the whole table, so Build has to start its totals from zero or
        // the amounts of earlier cases would add up.
        ASSERT_TRUE(d.LoadTicks(&t, 1, cu));
        d.Build(cu);
        EXPECT_EQ(d.*c.total, c.amount) << int(c.side) << " " << c.change << " unit " << c.unit;
        if (c.second) {
            EXPECT_EQ(d.*c.second, c.secondAmount) << int(c.side) << " " << c.change;
        }
        // With a unit of 2 the deal is classified as volume 5, yet the totals still count the full
        // 10.
        EXPECT_EQ(d.totalVolume, 10);
        // The covered totals are left out because they are parts of the open and close totals;
        // adding them would count volume twice.
        uint32_t all = d.longSwitch + d.shortSwitch + d.doubleOpen + d.doubleClose + d.longOpen + d.shortOpen +
                       d.shortClose + d.longClose;
        EXPECT_EQ(all, 10u) << int(c.side) << " " << c.change;
    }
}

TEST_F(Distribution, LevelsRunFromTheHighestPriceDown) {
    ASSERT_TRUE(ok);
    std::vector<TickRecord> ticks = {Tick(1, 100000, 4, 1000), Tick(2, 100200, 6, 1000), Tick(3, 99800, 8, 1000),
                                     Tick(1, 100100, 2, 1000), Tick(2, 100000, 3, 1000), Tick(1, 100300, 1, 1000)};
    ASSERT_TRUE(d.LoadTicks(ticks.data(), 6, cu));
    d.Build(cu);
    struct Level {
        int price;
        uint32_t sell, buy;
        uint8_t relation;
    };
    // The two deals at 100000 merge into one level, sell 3 and buy 4. The side 3 deal of 8 at
    // 99800 is split 4 and 4. The last figure compares the price with the previous close and
    // settlement of 100000: 1 above, 2 equal, 3 below.
    const std::vector<Level> expected = {
        {100300, 0, 1, 1}, {100200, 6, 0, 1}, {100100, 0, 2, 1}, {100000, 3, 4, 2}, {99800, 4, 4, 3}};
    ASSERT_EQ(d.bars.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.bars[i].price, expected[i].price) << i;
        EXPECT_EQ(d.bars[i].sellVolume, expected[i].sell) << i;
        EXPECT_EQ(d.bars[i].buyVolume, expected[i].buy) << i;
        EXPECT_EQ(d.bars[i].relation, expected[i].relation) << i;
    }
    // The largest level is measured by both sides together: 4 + 4 at 99800 beats 3 + 4 at 100000.
    EXPECT_EQ(d.largestLevel, 8u);
    EXPECT_EQ(d.totalVolume, 24);
}

TEST_F(Distribution, SecondBuildOnOneLoadGivesTheSameTotals) {
    ASSERT_TRUE(ok);
    // Open interest 1000 -> 1010 -> 1005: a double open, then a close of 5 by a buyer of 8.
    std::vector<TickRecord> ticks = {Tick(1, 100000, 10, 1010), Tick(1, 100100, 8, 1005)};
    ASSERT_TRUE(d.LoadTicks(ticks.data(), 2, cu));
    d.Build(cu);
    EXPECT_EQ(d.doubleOpen, 10u);
    EXPECT_EQ(d.shortClose, 8u);
    // The second tick takes its change from the first, 1005 - 1010 = -5, so 8 - 5 = 3 of its
    // volume is covered.
    EXPECT_EQ(d.shortCloseCovered, 3u);
    // Build must clear its totals and bars and leave the loaded ticks reusable; otherwise 10 would
    // turn into 20 here.
    d.Build(cu);
    EXPECT_EQ(d.doubleOpen, 10u);
    EXPECT_EQ(d.shortClose, 8u);
    EXPECT_EQ(d.bars.size(), 2u);
}

TEST_F(Distribution, RefusedCopyShowsTheMemoryMessageAndBuildsNothing) {
    ASSERT_TRUE(ok);
    MessageBoxes boxes;
    // The answer is queued before the call, since the message box comes up inside LoadTicks.
    boxes.Answer(IDOK);
    TickRecord t = Tick(1, 100000, 10, 1000);
    {
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(d.LoadTicks(&t, 1, cu));
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "内存不足，图形无法显示。");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    // After a refused load Build has to cope with having no ticks.
    d.Build(cu);
    EXPECT_TRUE(d.bars.empty());
}

}  // namespace
