// The price-volume count: the size threshold and the predecessor of a skipped deal, deal natures and their parts by
// the open-interest change, the recent and range windows (across midnight of a night session), the nearest counted
// price, the side averages, and settings kept to the dialog's ranges.
#include "charts/price_volume_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The open interest is the total standing after the deal, not the change, which the count derives
// from the deal before. The seconds are always 0, so window edges are tested to the minute.
TickRecord Deal(int hour, int minute, uint8_t side, int32_t price, double volume, uint32_t openInterest, int month = 3,
                int day = 12) {
    TickRecord r{};
    r.time = DateTimeParts(2024, month, day, hour, minute, 0).ToTickTime().Value();
    r.side = side;
    r.price = price;
    r.volume = volume;
    r.openInterest = openInterest;
    return r;
}

// The baseline is a day session closing at minute 900, 15:00. An open interest of 1000 stands in
// for the predecessor of the first deal, and a price scale of 1000 makes a stored 3000 average as
// 3.0.
PriceVolumeMarket Futures() {
    PriceVolumeMarket m;
    m.futures = true;
    m.priceScale = 1000;
    m.openInterestBefore = 1000;
    m.clock = DateTimeParts(2024, 3, 12, 14, 0, 0);
    m.closeMinute = 900;
    return m;
}

// Starts from empty statistics and expects success, so it suits lists with at least one deal. The
// empty list has a test of its own that calls the builder directly.
PriceVolumeStats Count(const std::vector<TickRecord>& deals, const PriceVolumeMarket& m,
                       const PriceVolumeSettings& s = {}) {
    PriceVolumeStats stats;
    EXPECT_TRUE(BuildPriceVolumeStatistics(deals.data(), static_cast<int>(deals.size()), m, s, stats));
    return stats;
}

TEST(PriceVolumeCount, ADealAtTheThresholdCountsAndOneBelowStillServesAsThePredecessor) {
    PriceVolumeMarket m = Futures();
    // This value tells the two possible predecessors apart. Against the skipped deal the change is
    // 1002 - 1000 = 2, equal to the volume. Against the opening figure it would be 102, and the
    // deal would not be a double open.
    m.openInterestBefore = 900;
    // The second deal's open interest rises by its volume from the first (skipped) deal's: 双开.
    const auto stats = Count({Deal(10, 0, 1, 3500000, 1, 1000), Deal(10, 1, 1, 3501000, 2, 1002)}, m, {2, 0, 0, 0});
    EXPECT_EQ(stats.all.size(), 1u);
    EXPECT_EQ(stats.all.at(3501000), 2);
    EXPECT_FLOAT_EQ(stats.shares[kPvDoubleOpen], 100.0f);
}

TEST(PriceVolumeCount, DealNaturesAndTheirPartsFollowTheOpenInterestChange) {
    const struct {
        uint8_t side;
        int change;
        int nature, part;
        float natureShare, partShare;
    } cases[] = {
        {1, 0, kPvLongSwap, -1, 100, 0},
        {2, 0, kPvShortSwap, -1, 100, 0},
        {2, 10, kPvDoubleOpen, -1, 100, 0},
        {1, -10, kPvDoubleClose, -1, 100, 0},
        {1, 3, kPvLongOpen, kPvLongOpenPart, 100, 70},  // 10 to 多开, 7 to its part
        {2, 3, kPvShortOpen, kPvShortOpenPart, 100, 70},
        {1, -3, kPvShortClose, kPvShortClosePart, 100, 70},
        {2, -3, kPvLongClose, kPvLongClosePart, 100, 70},
        {1, 12, kPvLongOpen, kPvLongOpenPart, 100, 0},  // a rise above the volume adds no part
    };
    // The volume is 10 throughout. No change is a swap and a change of the full volume either way
    // is a double open or close. In between, side and direction decide: side 1 with a rise is a
    // long open, with a fall a short close; side 2 with a rise is a short open, with a fall a long
    // close. The part is the volume less the size of the change, 10 - 3 = 7, hence 70 percent.
    for (const auto& c : cases) {
        const auto stats = Count({Deal(10, 0, c.side, 3500000, 10, uint32_t(1000 + c.change))}, Futures());
        EXPECT_FLOAT_EQ(stats.shares[c.nature], c.natureShare) << int(c.side) << " " << c.change;
        // A part of -1 marks a nature that has none, and must not be used as an index.
        if (c.part >= 0) {
            EXPECT_FLOAT_EQ(stats.shares[c.part], c.partShare) << int(c.side) << " " << c.change;
        }
    }
    // Outside domestic futures no shares.
    PriceVolumeMarket stock = Futures();
    stock.futures = false;
    EXPECT_FLOAT_EQ(Count({Deal(10, 0, 1, 3500000, 10, 1003)}, stock).shares[kPvLongOpen], 0.0f);
}

TEST(PriceVolumeCount, TheRecentWindowCountsBackFromTheLastDeal) {
    const std::vector<TickRecord> deals = {Deal(10, 0, 1, 1000, 1, 0), Deal(10, 29, 1, 2000, 1, 0),
                                           Deal(10, 30, 2, 3000, 1, 0), Deal(11, 0, 1, 4000, 1, 0)};
    // Mode 1 with 30 minutes reaches from the last deal at 11:00 back to 10:30, that minute
    // included, so 10:29 falls out. The market clock of 14:00 is not the anchor: counted from
    // there, no deal would be left.
    const auto stats = Count(deals, Futures(), {0, 1, 30, 0});
    std::vector<int32_t> prices;
    for (const auto& [price, volume] : stats.all) prices.push_back(price);
    EXPECT_EQ(prices, (std::vector<int32_t>{3000, 4000}));
}

TEST(PriceVolumeCount, ARangeAcrossMidnightOfANightSessionCountsTheSmallHours) {
    PriceVolumeMarket m = Futures();
    m.nightSession = true;
    m.closeMinute = 1590;                             // 02:30 past midnight
    m.clock = DateTimeParts(2024, 3, 12, 24, 40, 0);  // 00:40 of the 13th on the session's date
    const std::vector<TickRecord> deals = {Deal(20, 59, 1, 1000, 1, 0), Deal(21, 30, 1, 2000, 1, 0),
                                           Deal(0, 30, 1, 3000, 1, 0, 3, 13), Deal(1, 30, 1, 4000, 1, 0, 3, 13)};
    // The range runs from minute 1260, 21:00, to 1500, 01:00 of the next day. The deals fall on
    // minutes 1259, 1290, 1470 and 1530 of the session's scale, so the middle two count. Without
    // the added day, 00:30 would be minute 30 and be lost.
    const auto stats = Count(deals, m, {0, 2, 1260, 1500});
    std::vector<int32_t> prices;
    for (const auto& [price, volume] : stats.all) prices.push_back(price);
    EXPECT_EQ(prices, (std::vector<int32_t>{2000, 3000}));
}

TEST(PriceVolumeCount, SidesAveragesAndLargestVolumes) {
    const auto stats = Count({Deal(10, 0, 1, 3000, 2, 0), Deal(10, 1, 1, 5000, 2, 0), Deal(10, 2, 2, 4000, 5, 0),
                              Deal(10, 3, 3, 4000, 1, 0)},
                             Futures());
    // Two lots at 3000 and two at 5000 give 16000 / 4 = 4000, which the price scale turns into
    // 4.0.
    EXPECT_DOUBLE_EQ(stats.buyAverage, 4.0);
    EXPECT_DOUBLE_EQ(stats.sellAverage, 4.0);
    EXPECT_EQ(stats.sell.at(4000), 6);  // side 3 counts with the sellers
    EXPECT_EQ(stats.largestSide, 6);
    EXPECT_EQ(stats.largestTotal, 6);
    EXPECT_DOUBLE_EQ(stats.buyVolume, 4);
}

TEST(PriceVolumeCount, NoDealsEmptiesTheMapsAndKeepsTheOtherFigures) {
    // The statistics are filled first, so that the failing call has earlier figures to leave
    // behind.
    PriceVolumeStats stats = Count({Deal(10, 0, 1, 3000, 2, 1002)}, Futures());
    EXPECT_FALSE(BuildPriceVolumeStatistics(nullptr, 0, Futures(), {}, stats));
    EXPECT_TRUE(stats.all.empty());
    // The average still comes from the first count. A caller that reuses one object must therefore
    // look at the returned value rather than at the figures.
    EXPECT_DOUBLE_EQ(stats.buyAverage, 3.0);
}

TEST(PriceVolumeCount, TheCursorTakesTheNearestCountedPriceAndTheLowerOnATie) {
    const std::map<int32_t, int32_t> all = {{100, 1}, {110, 1}, {130, 1}};
    const struct { int32_t target, price; } cases[] = {{105, 100}, {106, 110}, {120, 110}, {500, 130}, {-5, 100}};
    // 105 lies 5 from both 100 and 110 and takes the lower, as does 120 between 110 and 130, while
    // 106 is nearer to 110. Targets beyond either end take the end price.
    for (const auto& c : cases) EXPECT_EQ(NearestCountedPrice(all, c.target), c.price) << c.target;
    // With nothing counted there is no price to choose, and the result is 0.
    EXPECT_EQ(NearestCountedPrice({}, 50), 0);
}

TEST(PriceVolumeCount, StoredSettingsAreKeptToTheDialogsRanges) {
    // The bound of the first parameter depends on the mode: recent minutes stop at 1440, one full
    // day, and a range start at 2879, the last minute of a second day, which leaves room for times
    // past midnight. Negative values become 0. An unknown mode falls back to 0 and leaves its
    // parameters as they were.
    const struct {
        PriceVolumeSettings in, out;
    } cases[] = {
        {{40000, 0, 0, 0}, {32767, 0, 0, 0}},
        {{-3, 3, 5, 6}, {0, 0, 5, 6}},  // an unknown mode counts everything
        {{0, 1, 99999999, 0}, {0, 1, 1440, 0}},
        {{0, 2, 5000, -1}, {0, 2, 2879, 0}},
    };
    for (const auto& c : cases) {
        const PriceVolumeSettings s = ClampPriceVolumeSettings(c.in);
        EXPECT_EQ(s.volLimit, c.out.volLimit);
        EXPECT_EQ(s.timeMode, c.out.timeMode);
        EXPECT_EQ(s.timeParam1, c.out.timeParam1) << c.in.timeParam1;
        EXPECT_EQ(s.timeParam2, c.out.timeParam2);
    }
}

}  // namespace
