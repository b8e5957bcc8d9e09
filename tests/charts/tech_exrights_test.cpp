// Ex-rights adjustment: weight records from bytes, the two price formulas over bars, the range test and the tip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charts/tech_exrights.h"
#include "core/packed_date_time.h"
#include "marketdata/data_records.h"

namespace {

// The packed value of the day without a time, so a record and a day bar of the same date compare
// equal.
uint32_t Day(int y, int m, int d) {
    return PackedDateTime::Make(y, m, d).Value();
}

// The bonus is in ten-thousandths of a share per 10 held: 10000 means one new share for every ten.
WeightRecord Bonus(uint32_t date, uint32_t bonus) {
    WeightRecord r{};
    r.date = date;
    r.bonus = bonus;
    return r;
}

// All four prices are equal, so a test can check whichever one it likes; the volume of 5 is there
// to show that an adjustment leaves it alone.
BarRecord Bar(uint32_t time, int32_t price) {
    BarRecord b{};
    b.time = time;
    b.open = b.high = b.low = b.close = price;
    b.volume = 5;
    return b;
}

std::string Bytes(const std::vector<WeightRecord>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(WeightRecord));
}

TEST(ExRights, WholeRecordsInDateOrderAreTaken) {
    WeightTable t;
    std::string bytes = Bytes({Bonus(Day(2020, 1, 1), 1), Bonus(Day(2021, 1, 1), 2)});
    // 71 bytes hold one whole record and part of the next; the rest is dropped without making Take
    // fail.
    ASSERT_TRUE(t.Take(reinterpret_cast<const uint8_t*>(bytes.data()), 71));  // a partial second record
    EXPECT_EQ(t.count, 1u);
    bytes = Bytes(
        {Bonus(Day(2020, 1, 1), 1), Bonus(Day(2021, 1, 1), 2), Bonus(Day(2019, 1, 1), 3), Bonus(Day(2022, 1, 1), 4)});
    // The 2019 record stops the reading, so the 2022 one after it is not taken either, though its
    // date is in order again. The count of 2 also shows that Take replaces the earlier table and
    // does not add to it.
    ASSERT_TRUE(t.Take(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(t.count, 2u);  // a record dated before its predecessor ends the list
    // No data is a valid input and empties the table.
    ASSERT_TRUE(t.Take(nullptr, 0));
    EXPECT_EQ(t.count, 0u);
}

TEST(ExRights, PriceFormulas) {
    const WeightRecord bonus = Bonus(Day(2024, 6, 3), 10000);
    // One bonus share per ten: 1100 * 10 / 11 = 1000, and backward 1000 * 11 / 10 = 1100.
    EXPECT_EQ(ExRightsForwardPrice(1100, bonus), 1000);
    EXPECT_EQ(ExRightsBackwardPrice(1000, bonus), 1100);
    WeightRecord rights{};
    rights.rights = 30000;                                 // 3 per 10
    rights.rightsPrice = 800;                              // at 8.00
    rights.dividend = 500;                                 // 5.00 per 10 shares
    EXPECT_EQ(ExRightsForwardPrice(1300, rights), 1146);   // (13000 - 500 + 2400) / 13
    // Both results are truncated, 1146.15 to 1146 and 1299.8 to 1299, so going forward and back
    // again does not return the 1300 it began with.
    EXPECT_EQ(ExRightsBackwardPrice(1146, rights), 1299);  // (14898 - 2400 + 500) / 10
    WeightRecord shares{};
    shares.totalShares = 5000;
    // A record that carries only share capital leaves the price as it is.
    EXPECT_EQ(ExRightsForwardPrice(1234, shares), 1234);
    WeightRecord huge{};
    huge.dividend = 0xFFFFFFFFu;  // saturates instead of wrapping
    // Unclamped, this would be (21474830000 + 4294967295) / 10, about 2576979729, which is beyond
    // a 32-bit price.
    EXPECT_EQ(ExRightsBackwardPrice(2147483000, huge), 2147483647);
    EXPECT_EQ(ExRightsForwardPrice(-2147483000, huge), -2147483648);
}

TEST(ExRights, ForwardAdjustsBarsBeforeTheExDay) {
    const WeightRecord w[] = {Bonus(Day(2024, 6, 3), 10000), Bonus(Day(2024, 6, 5), 10000)};
    std::vector<BarRecord> bars = {Bar(Day(2024, 5, 31), 1210), Bar(Day(2024, 6, 3), 1100), Bar(Day(2024, 6, 4), 1100),
                                   Bar(Day(2024, 6, 5), 1000)};
    // The first bar goes through the events in date order: 1210 * 10 / 11 = 1100, then 1100 * 10 /
    // 11 = 1000. The last bar lies on the second ex-day and keeps its price.
    ApplyForwardAdjustment(bars.data(), 4, w, 2);
    EXPECT_EQ(bars[0].close, 1000);  // both events
    EXPECT_EQ(bars[1].close, 1000);  // the ex-day itself: only the later event
    EXPECT_EQ(bars[2].open, 1000);
    EXPECT_EQ(bars[3].high, 1000);
    const double volume = bars[0].volume;
    EXPECT_EQ(volume, 5);
    EXPECT_EQ(bars[0].time, Day(2024, 5, 31));
}

// The whole-series pass takes each event in turn over many bars at once; every bar must still come out exactly as
// its own chain of events gives it, truncated after each event, saturating at the ends of the 32-bit prices.
TEST(ExRights, ForwardSeriesMatchesEachBarsOwnChain) {
    // Twelve events nine days apart, from 2020-01-06 to 2020-04-14, mixing the kinds of event by
    // the remainder of i.
    std::vector<WeightRecord> w;
    PackedDateTime day = PackedDateTime::Make(2020, 1, 6);
    for (uint32_t i = 0; i < 12; ++i) {
        WeightRecord r = Bonus(day.Value(), 1000 + 977 * i);
        r.rights = i % 3 ? 0 : 4000;
        r.rightsPrice = 3 + 17 * i;
        // Events 1, 5 and 9 carry the largest possible dividend, which drives prices far below
        // zero and the lowest ones into saturation.
        r.dividend = i % 4 == 1 ? 0xFFFFFFFFu : 37 * i;
        r.capitalisation = i % 5 ? 0 : 2500;
        w.push_back(r);
        for (int d = 0; d < 9; ++d) NextDay(day);
    }
    std::vector<BarRecord> bars;
    PackedDateTime t = PackedDateTime::Make(2019, 10, 8, 9, 30);  // batches of bars before the first event
    const int32_t extremes[] = {2147483647, -2147483647 - 1, 0, -1, 7};
    // Ten bars a day for 240 days, 2019-10-08 to 2020-06-03: the first 900 precede all events and
    // the last ones follow them all.
    for (uint32_t i = 0; i < 2400; ++i) {  // several bars a day, past the last event too
        BarRecord b = Bar(t.Value(), static_cast<int32_t>(1000 + (i * 7919) % 90001));
        b.high = b.close + static_cast<int32_t>(i % 13);
        // Every fiftieth low is an extreme value, with no regard to the bar's other prices, to
        // reach both ends of the 32-bit range.
        b.low = i % 50 == 0 ? extremes[(i / 50) % 5] : b.close - 3;
        bars.push_back(b);
        if (i % 10 == 9) NextDay(t);
    }
    // The copy has to be made before the series pass, which changes the bars in place.
    std::vector<BarRecord> expected = bars;
    for (BarRecord& b : expected) AdjustBarForward(b, w.data(), static_cast<uint32_t>(w.size()));
    ApplyForwardAdjustment(bars.data(), static_cast<uint32_t>(bars.size()), w.data(), static_cast<uint32_t>(w.size()));
    // Comparing the whole record also proves that times and volumes stay untouched.
    for (size_t i = 0; i < bars.size(); ++i) ASSERT_EQ(std::memcmp(&bars[i], &expected[i], sizeof(BarRecord)), 0) << i;
}

TEST(ExRights, BackwardAdjustsBarsFromTheExDay) {
    const WeightRecord w[] = {Bonus(Day(2024, 6, 3), 10000), Bonus(Day(2024, 6, 5), 10000)};
    std::vector<BarRecord> bars = {Bar(Day(2024, 5, 31), 1000), Bar(Day(2024, 6, 3), 1000),
                                   Bar(Day(2024, 6, 5) + 0x3C0 /* 15:00 */, 1000)};
    // The last bar is stamped inside the second ex-day and still counts as belonging to it: 1000
    // becomes 1100, then 1210.
    ApplyBackwardAdjustment(bars.data(), 3, w, 2);
    EXPECT_EQ(bars[0].close, 1000);
    EXPECT_EQ(bars[1].close, 1100);
    EXPECT_EQ(bars[2].low, 1210);
}

TEST(ExRights, RangeTest) {
    const WeightRecord w[] = {Bonus(Day(2024, 6, 3), 1), Bonus(Day(2024, 9, 3), 1)};
    struct Case {
        uint32_t from, to;
        bool has;
    };
    // Both ends of a range are included: one that ends on the ex-day, or consists of it alone, has
    // the event.
    for (auto c : std::vector<Case>{{Day(2024, 6, 1), Day(2024, 6, 2), false},
                                    {Day(2024, 6, 1), Day(2024, 6, 3), true},
                                    {Day(2024, 6, 3), Day(2024, 6, 3), true},
                                    {Day(2024, 6, 4), Day(2024, 9, 2), false},
                                    {Day(2024, 9, 4), Day(2024, 12, 1), false}})
        EXPECT_EQ(HasExRightsInRange(w, 2, c.from, c.to), c.has) << c.from << ".." << c.to;
    // A null table with a count of zero is allowed, even for the widest range.
    EXPECT_FALSE(HasExRightsInRange(nullptr, 0, 0, 0xFFFFFFFFu));
}

TEST(ExRights, TipShowsAtMostThreeEvents) {
    NAMEITEM entry{};
    entry.decimals = 2;
    entry.divisor = 100;
    std::vector<WeightRecord> w(4);
    for (int i = 0; i < 4; ++i) w[i] = Bonus(Day(2024, 1 + i, 2), 0);
    w[0].bonus = 10000;
    w[1].rights = 20000;
    w[1].rightsPrice = 850;
    w[2].dividend = 123;
    w[3].capitalisation = 5000;
    char text[1024];
    // The range covers all four events, but the text stops after the third, so April's
    // capitalisation does not appear.
    ASSERT_TRUE(FormatExRightsText(w.data(), 4, &entry, text, sizeof text, Day(2024, 1, 1), Day(2024, 12, 31)));
    EXPECT_STREQ(text,
                 "除权日 2024-01-02\r\n每10股送1.000股\r\n\r\n"
                 "除权日 2024-02-02\r\n每10股配2.000股\r\n配股价8.50元\r\n\r\n"
                 "除权日 2024-03-02\r\n每10股送红利1.23元");
    entry.divisor = 0;  // no price scale: the stored units
    // With a divisor of 0 the dividend of 123 prints as 123.00, where the divisor of 100 gave
    // 1.23.
    ASSERT_TRUE(FormatExRightsText(w.data(), 4, &entry, text, sizeof text, Day(2024, 3, 2), Day(2024, 3, 2)));
    EXPECT_STREQ(text, "除权日 2024-03-02\r\n每10股送红利123.00元");
    EXPECT_FALSE(FormatExRightsText(w.data(), 4, &entry, text, sizeof text, Day(2024, 4, 3), Day(2024, 4, 9)));
}

TEST(ExRights, TipOfAShareCapitalRecordAndAShortBuffer) {
    WeightRecord r{};
    r.date = Day(2023, 7, 1);
    r.floatShares = 120;
    r.totalShares = 450;
    char text[64];
    // The name entry may be null here.
    ASSERT_TRUE(FormatExRightsText(&r, 1, nullptr, text, sizeof text, Day(2023, 7, 1), Day(2023, 7, 1)));
    EXPECT_STREQ(text, "除权日 2023-07-01\r\n上市后流通股本120万股\r\n上市后总股本450万股");
    char shortText[24];  // the date line fits, the next does not: the text ends there
    // A text cut short still counts as success, and it ends after a whole line with no line break
    // left behind.
    ASSERT_TRUE(FormatExRightsText(&r, 1, nullptr, shortText, sizeof shortText, Day(2023, 7, 1), Day(2023, 7, 1)));
    EXPECT_STREQ(shortText, "除权日 2023-07-01");
}

}  // namespace
