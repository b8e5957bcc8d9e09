// Bar files: the day-bar search, reading the newest bars, loading a chart period and grouping bars.
#include "marketdata/bar_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/guarded_heap.h"
#include "marketdata/bar_aggregate.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// The raw packed value goes straight into BarRecord::time and into the searches. With hour and
// minute left at 0, At(2024, 3, 1) is the plain date stamp that DayBars gives its bars.
uint32_t At(int y, int mo, int d, int h = 0, int mi = 0) {
    return PackedDateTime::Make(y, mo, d, h, mi).Value();
}

// Most fields are offsets from the price, so a merged bar shows which source bar a field came
// from: price 1001 gives open 1001, close 1002, high 1006, low 996, settlement 1003 and open
// interest 2002. Volume and amount are fixed at 10 and 100, so their sums tell how many bars were
// merged.
BarRecord Bar(uint32_t time, int32_t price) {
    BarRecord b;
    // The record is later written to disk byte by byte through Bytes, so whatever the assignments
    // below do not set must have a fixed value.
    memset(&b, 0, sizeof b);
    b.time = time;
    b.open = price;
    b.close = price + 1;
    b.high = price + 5;
    b.low = price - 5;
    b.volume = 10;
    b.amount = 100;
    b.openInterest = static_cast<uint32_t>(price * 2);
    b.settlement = price + 2;
    b.separateVolume = static_cast<float>(price);
    return b;
}

// A bar file in these tests is a plain run of records with no header and no count, so the reader
// has to take the number of bars from the file size. An empty vector makes an empty file.
std::string Bytes(const std::vector<BarRecord>& bars) {
    return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(BarRecord));
}

// Trading days of March 2024 from the 1st on, n of them.
std::vector<BarRecord> DayBars(int n) {
    std::vector<BarRecord> bars;
    // March 1, 2024 is a Friday; the modulo drops weekday numbers 0 and 6, the weekend, so five
    // bars fall on the 1st, 4th, 5th, 6th and 7th. Nothing stops d at the end of the month: March
    // has 21 such days, so n must stay at 21 or below. The price 1000 + d rises with the date.
    for (int d = 1; static_cast<int>(bars.size()) < n; ++d)
        if (WeekdayOf(2024, 3, d) % 6 != 0) bars.push_back(Bar(At(2024, 3, d), 1000 + d));
    return bars;
}

TEST(BarSearch, BinarySearchByTime) {
    std::vector<BarRecord> bars = DayBars(10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(FindBarByTime(bars.data(), 10, bars[i].time), i);
    EXPECT_EQ(FindBarByTime(bars.data(), 10, At(2024, 3, 2)), -1);  // a Saturday
    // The ten bars run from March 1 to March 14, so this date lies before the first and the next
    // one after the last: both ends of the search must give -1 and not the nearest bar.
    EXPECT_EQ(FindBarByTime(bars.data(), 10, At(2024, 2, 1)), -1);
    EXPECT_EQ(FindBarByTime(bars.data(), 10, At(2025, 1, 1)), -1);
    EXPECT_EQ(FindBarByTime(bars.data(), 0, bars[0].time), -1);
    EXPECT_EQ(FindBarByTime(nullptr, 10, bars[0].time), -1);
}

// Twelve bars in groups of five give 5, 5 and 2: three groups, and a complete flag of 0 because
// the last one is short. Ten bars fill two groups exactly and the flag turns to 1.
TEST(BarGroups, EveryNDaysFlagsAShortLastGroup) {
    std::vector<BarRecord> bars = DayBars(12);
    BarRecord out[12];
    // Starting at -1, a value that is neither expected result, shows that the call itself sets the
    // flag.
    int count = 0, complete = -1;
    AggregateBars(kBarsNDays, 5, bars.data(), 12, out, count, -1, complete);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(complete, 0);
    // A group: open and volume split of its first bar, close, time, open interest and settlement of its last.
    EXPECT_EQ(+out[0].open, bars[0].open);
    // The unary plus hands EXPECT_EQ a copy of the field's value; without it the macro would bind
    // a reference to the record's field.
    EXPECT_EQ(+out[0].separateVolume, bars[0].separateVolume);
    EXPECT_EQ(+out[0].close, bars[4].close);
    EXPECT_EQ(+out[0].time, bars[4].time);
    EXPECT_EQ(+out[0].openInterest, bars[4].openInterest);
    EXPECT_EQ(+out[0].settlement, bars[4].settlement);
    // Prices rise through the group, so the highest high is that of the fifth bar (1007 + 5 =
    // 1012) and the lowest low that of the first (1001 - 5 = 996).
    EXPECT_EQ(+out[0].high, bars[4].high);
    EXPECT_EQ(+out[0].low, bars[0].low);
    // Volume and amount are summed over the group: 5 times 10 and 5 times 100.
    EXPECT_EQ(+out[0].volume, 50);
    EXPECT_EQ(+out[0].amount, 500);
    // The short group still becomes a bar, stamped with the last day it has, March 18.
    EXPECT_EQ(+out[2].time, bars[11].time);
    AggregateBars(kBarsNDays, 5, bars.data(), 10, out, count, -1, complete);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(complete, 1);
    AggregateBars(kBarsNDays, 0, bars.data(), 3, out, count, -1, complete);  // no group of 0 days
    EXPECT_EQ(count, 3);
}

TEST(BarGroups, CalendarPeriodsAndCopies) {
    std::vector<BarRecord> bars = DayBars(12);  // 03-01 .. 03-18: four weeks, one month
    // April 1 and July 1 each open a new week, month and quarter, so the two extra bars add two
    // groups to every calendar period.
    bars.push_back(Bar(At(2024, 4, 1), 2000));
    bars.push_back(Bar(At(2024, 7, 1), 3000));
    BarRecord out[16];
    int count = 0, complete = 0;
    struct Case {
        int type, n, count;
    };
    // The March bars fall into the weeks of the 1st, 4th, 11th and 18th, which with the two later
    // bars makes 6 weeks, but 3 months and 3 quarters. The last three kinds leave the 14 bars
    // apart: the 60-minute groups do so because no two bars share a trading day. The complete flag
    // stays 1 even where the last week holds a single bar.
    for (auto c : std::vector<Case>{{kBarsWeek, 0, 6},
                                    {kBarsMonth, 0, 3},
                                    {kBarsQuarter, 0, 3},
                                    {kBarsDay, 0, 14},
                                    {kBarsNDays, 1, 14},
                                    {kBarsNMin, 60, 14}}) {
        AggregateBars(c.type, c.n, bars.data(), 14, out, count, -1, complete);
        EXPECT_EQ(count, c.count) << c.type;
        EXPECT_EQ(complete, 1) << c.type;
        EXPECT_EQ(+out[count - 1].time, At(2024, 7, 1)) << c.type;
    }
}

// Bars lists this market first, so it has index 0. Its 240 session minutes are the figure behind
// the room that ReadingTheNewestBarsLeavesRoomForTheDay expects.
MarketSetup DayMarket() {
    MarketSetup m;
    m.id = 2300;
    m.folder = "day";
    m.varieties = {{100, "IF", {{930, 1130}, {1300, 1500}}}};  // 240 minutes
    return m;
}

// Hours run on past 24 for the part after midnight: 2500 is 01:00 and 3900 is 15:00 of the next
// day, 39 * 60 = 2340 minutes. The trading day therefore starts at 21:00 on one date and ends on
// the next.
MarketSetup NightMarket() {
    MarketSetup m;
    m.id = 2000;
    m.folder = "night";
    m.open = 2100;
    m.close = 3900;  // close minute 2340
    m.varieties = {{100, "cu", {{2100, 2500}, {900, 1015}, {1030, 1130}, {1330, 1500}}}};
    return m;
}

class Bars : public ::testing::Test {
  protected:
    Bars() : tree({DayMarket(), NightMarket()}) {
        tree.NameTable("day", {{"IF2403", "沪深300"}});
        tree.NameTable("night", {{"cu2405", "铜"}});
        // A gtest ASSERT returns from its function with a value, which a constructor does not
        // allow, so a failed Init is reported here without stopping the test.
        EXPECT_TRUE(tree.Init());
    }
    // A test that leaves early through an ASSERT skips its own reset; clearing the client here
    // keeps later tests from calling one whose log has gone out of scope.
    ~Bars() override { SetInfoClient(nullptr); }
    // Files go under the folder of market 0, so the relative path still names the period's folder:
    // "day/IF2403.da2" ends up in vexa/data/day/day.
    void File(const std::string& relative, const std::vector<BarRecord>& bars) {
        tree.Tree().WriteFile("vexa/data/day/" + relative, Bytes(bars));
    }
    MarketTree tree;
};

TEST_F(Bars, MinuteGroupsNeverCrossATradingDay) {
    // A day market: 14:58, 14:59 and the next morning's 09:30 in groups of three.
    std::vector<BarRecord> day = {Bar(At(2024, 3, 11, 14, 58), 1), Bar(At(2024, 3, 11, 14, 59), 2),
                                  Bar(At(2024, 3, 12, 9, 30), 3), Bar(At(2024, 3, 12, 9, 31), 4)};
    BarRecord out[8];
    int count = 0;
    // The last argument is the market index, which decides where a trading day ends. The first
    // group closes after two of its three bars because the next bar belongs to March 12.
    MergeMinuteBars(kBars3Min, 0, day.data(), 4, out, count, 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(+out[0].time, At(2024, 3, 11, 14, 59));
    EXPECT_EQ(+out[1].open, 3);

    // A night market: 14:58 closes the trading day begun the evening before; 21:00 of the same date opens the next.
    std::vector<BarRecord> night = {Bar(At(2024, 3, 12, 14, 57), 1), Bar(At(2024, 3, 12, 14, 58), 2),
                                    Bar(At(2024, 3, 12, 21, 0), 3), Bar(At(2024, 3, 12, 21, 1), 4),
                                    Bar(At(2024, 3, 13, 0, 59), 5)};
    int complete = 0;
    // The first group is 14:57 and 14:58, the second 21:00, 21:01 and 00:59. Bars are grouped by
    // count within the trading day and not by clock span, which is why 00:59 joins 21:01 nearly
    // four hours later.
    AggregateBars(kBars3Min, 0, night.data(), 5, out, count, 1, complete);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(+out[0].time, At(2024, 3, 12, 14, 58));
    EXPECT_EQ(+out[1].open, 3);
    EXPECT_EQ(+out[1].time, At(2024, 3, 13, 0, 59));  // past midnight, still the session of the 12th
    EXPECT_EQ(+out[1].volume, 30);

    // The trading days hold 2 and 3 bars: groups of five leave one short group for each day,
    // groups of one keep 5 bars, and groups of two give 1 + 2 = 3.
    MergeMinuteBars(kBars5Min, 0, night.data(), 5, out, count, 1);
    EXPECT_EQ(count, 2);
    MergeMinuteBars(kBars1Min, 0, night.data(), 5, out, count, 1);
    EXPECT_EQ(count, 5);
    MergeMinuteBars(kBarsNMin, 2, night.data(), 5, out, count, 1);
    EXPECT_EQ(count, 3);
}

TEST_F(Bars, DayBarOfADateWithTheDayBefore) {
    std::vector<BarRecord> bars = DayBars(5);
    File("day/IF2403.da2", bars);
    BarRecord two[2];
    // The fill pattern makes a field that FindDayBar leaves unwritten show up as a wrong value.
    memset(two, 0x55, sizeof two);
    // The result is a pair in date order: two[1] is the day asked for and two[0] the bar before
    // it.
    ASSERT_TRUE(FindDayBar(0, "IF2403", PackedDateTime::FromValue(bars[3].time), two));
    EXPECT_EQ(+two[1].time, bars[3].time);
    EXPECT_EQ(+two[0].time, bars[2].time);
    ASSERT_TRUE(FindDayBar(0, "if2403", PackedDateTime::FromValue(At(2024, 3, 1, 10, 30)), two));  // time ignored
    EXPECT_EQ(+two[1].time, bars[0].time);
    EXPECT_EQ(+two[0].close, bars[0].open);  // the first day counts from its own open
    // With no earlier bar, close and settlement of the previous day are both filled with the first
    // day's open, 1001, so changes are counted from there.
    EXPECT_EQ(+two[0].settlement, bars[0].open);
    // Each way to miss fails by itself: a Saturday without a bar, a contract without a file, a
    // code with a path in it, an empty code, and index 2 where just markets 0 and 1 exist.
    EXPECT_FALSE(FindDayBar(0, "IF2403", PackedDateTime::FromValue(At(2024, 3, 2)), two));
    EXPECT_FALSE(FindDayBar(0, "IF2406", PackedDateTime::FromValue(bars[0].time), two));
    EXPECT_FALSE(FindDayBar(0, "..\\IF2403", PackedDateTime::FromValue(bars[0].time), two));
    EXPECT_FALSE(FindDayBar(0, "", PackedDateTime::FromValue(bars[0].time), two));
    EXPECT_FALSE(FindDayBar(2, "IF2403", PackedDateTime::FromValue(bars[0].time), two));
    File("day/EMPTY.da2", {});
    EXPECT_FALSE(FindDayBar(0, "EMPTY", PackedDateTime::FromValue(bars[0].time), two));
}

TEST_F(Bars, ReadingTheNewestBarsLeavesRoomForTheDay) {
    File("day/IF2403.da2", DayBars(20));
    TMarketData* m = GetMarket(0);
    int room = 240 + 16;  // the longest variety and a margin
    struct Case {
        int wanted, count;
    };
    // The wanted number includes the room: 256 leaves nothing for old bars, 261 leaves 5, and 306
    // would leave 50 but the file has 20. Zero means the whole file, and a negative number reads
    // nothing yet still succeeds.
    for (auto c : std::vector<Case>{{0, 20}, {room, 0}, {room + 5, 5}, {room + 50, 20}, {-3, 0}}) {
        // A null pointer makes ReadBarFile allocate the buffer; the caller then owns it and must
        // release it with GuardedFree.
        BarRecord* buffer = nullptr;
        int count = -1;
        ASSERT_TRUE(m->ReadBarFile(&buffer, "IF2403", count, kBarsDay, c.wanted)) << c.wanted;
        EXPECT_EQ(count, c.count) << c.wanted;
        ASSERT_NE(buffer, nullptr);
        EXPECT_GE(GuardedSize(buffer), static_cast<size_t>(room + count) * sizeof(BarRecord));
        if (count > 0) {
            EXPECT_EQ(+buffer[count - 1].time, DayBars(20)[19].time) << c.wanted;  // the newest bars
        }
        GuardedFree(buffer);
    }
    BarRecord* buffer = nullptr;
    int count = -1;
    ASSERT_TRUE(m->ReadBarFile(&buffer, "IF2406", count, kBarsDay, 0));  // no file: room for the day only
    EXPECT_EQ(count, 0);
    EXPECT_GE(GuardedSize(buffer), static_cast<size_t>(room) * sizeof(BarRecord));
    GuardedFree(buffer);
    EXPECT_FALSE(m->ReadBarFile(&buffer, "IF2403", count, kBarsWeek, 0));  // not a stored period
}

TEST_F(Bars, ACallersBufferIsNeverWrittenPast) {
    File("day/IF2403.da2", DayBars(20));
    auto* buffer = static_cast<BarRecord*>(GuardedAlloc(3 * sizeof(BarRecord)));
    int count = 0;
    // A buffer that is not null is used as it is, and its guarded size sets the limit. Zero asks
    // for all 20 bars, but three records fit, so the three newest are kept and none of the space
    // is held back as room.
    ASSERT_TRUE(GetMarket(0)->ReadBarFile(&buffer, "IF2403", count, kBarsDay, 0));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(+buffer[2].time, DayBars(20)[19].time);
    GuardedFree(buffer);
}

TEST_F(Bars, LoadingAPeriodReadsItsSourceFileAndAsksForNewerBars) {
    struct BarClient : ScriptedClient {
        using ScriptedClient::ScriptedClient;
        std::vector<std::vector<int>> asked;
        // Keeping the arguments in one row per call lets the test compare a whole request at once
        // and count the requests made.
        void RequestHistoryBars(int market, int instrument, int refresh, int kind, int multiple, int extend,
                                int tag) override {
            asked.push_back({market, instrument, refresh, kind, multiple, extend, tag});
        }
    };
    ScriptedClient::Log log;
    auto* client = new BarClient(&log);
    SetInfoClient(client);
    File("day/IF2403.da2", DayBars(12));
    BarRecord* buffer = nullptr;
    int count = 0, complete = -1;
    // The 12 day bars from the file are grouped by five on the way, which gives the 3 bars and the
    // complete flag of 0 seen in BarGroups.
    ASSERT_TRUE(LoadBars(&buffer, 0, "IF2403", count, kBarsNDays, 5, 1000, 1, 9, complete, 2));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(complete, 0);
    // The code IF2403 has become instrument index 0, while kind, multiple 5 and tag 9 arrive as
    // passed to LoadBars.
    EXPECT_EQ(client->asked, (std::vector<std::vector<int>>{{0, 0, 1, kBarsNDays, 5, 1, 9}}));
    GuardedFree(buffer);

    // No file of the period's source: nothing read, the bars asked for all the same.
    buffer = nullptr;
    ASSERT_TRUE(LoadBars(&buffer, 0, "IF2403", count, kBars15Min, 0, 1000, 0, 4, complete, 0));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(client->asked.size(), 2u);
    EXPECT_EQ(client->asked[1][3], kBars15Min);
    EXPECT_FALSE(LoadBars(&buffer, 0, "", count, kBarsDay, 0, 1000, 0, 0, complete, 0));
    EXPECT_FALSE(LoadBars(&buffer, 5, "IF2403", count, kBarsDay, 0, 1000, 0, 0, complete, 0));
    EXPECT_FALSE(LoadBars(nullptr, 0, "IF2403", count, kBarsDay, 0, 1000, 0, 0, complete, 0));
    // The refused calls (empty code, unknown market, no buffer pointer) return before anything is
    // requested, so the count is still 2.
    EXPECT_EQ(client->asked.size(), 2u);
    // The client must be unset before it is deleted, or the global would point to freed memory.
    SetInfoClient(nullptr);
    delete client;
    if (buffer) GuardedFree(buffer);
}

}  // namespace
