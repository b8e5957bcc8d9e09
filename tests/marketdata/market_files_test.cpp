// The tick and trend files of instruments: the stale test, counts, reads and the data agents' loaders.
#include <gtest/gtest.h>

#include "core/guarded_heap.h"
#include "marketdata/data_loaders.h"
#include "tests/shared/table_fixture.h"

namespace {

using namespace vxtest;

// Builds a tick file in memory: the header with its creation time and total, then the records.
// Prices rise by one from 1000, so a price tells which record was read; record 39 has 1039.
std::string TickFile(const DateTimeParts& created, int ticks) {
    TickFileHeader header;
    header.clock = created;
    header.dayTotal = static_cast<uint32_t>(ticks);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int i = 0; i < ticks; ++i) {
        TickRecord t{};
        t.price = 1000 + i;
        t.side = 1;
        bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
    }
    return bytes;
}

// Same scheme for trend files, with prices rising from 3500. With zero points the result is a bare
// header, which the tests also cut short.
std::string TrendFile(const DateTimeParts& created, int points) {
    TrendFileHeader header{};
    header.clock = created;
    header.prevClose = 3500;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int i = 0; i < points; ++i) {
        TrendPoint p{};
        p.price = 3500 + i;
        bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return bytes;
}

class InstrumentFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        MarketSetup night;
        night.id = 2100;
        night.folder = "night";
        night.zone = 0;
        night.open = 2100;
        night.close = 3900;
        night.varieties = {{100, "cu", {{2100, 2630}, {900, 1500}}}};
        tree = std::make_unique<MarketTree>(std::vector<MarketSetup>{night});
        tree->NameTable("night", {{"cu2405", "n"}, {"cu2406", "n"}});
        // The clock must be set before Init. Monday 22:30 is an hour and a half into the night
        // session, so the trading day is the 11th and began at 21:00.
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 11, 22, 30);  // Monday
        ASSERT_TRUE(tree->Init());
        m = GetMarket(0);
        ASSERT_EQ(m->instrumentCount, 2);
    }
    void TearDown() override { tree.reset(); }
    std::unique_ptr<MarketTree> tree;
    TMarketData* m = nullptr;
    // Five minutes after the open and before the current clock, so files stamped with this time
    // belong to the running day and aren't stale.
    const DateTimeParts today{2024, 3, 11, 21, 5, 0};
};

TEST_F(InstrumentFiles, YesterdaysTicksAreDeletedWhenCounted) {
    // Counting has a side effect: the file's header is checked first, and one from an earlier
    // trading day, here Friday the 8th, is deleted and counted as 0.
    tree->DataFile("night/tick/cu2405.tk1", TickFile(DateTimeParts(2024, 3, 8, 21, 5, 0), 10));
    EXPECT_EQ(m->CountTicks(0), 0);
    EXPECT_FALSE(tree->DataExists("night/tick/cu2405.tk1"));
    tree->DataFile("night/tick/cu2405.tk1", TickFile(today, 10));
    EXPECT_EQ(m->CountTicks(0), 10);
    EXPECT_EQ(m->CountTicks(1), 0);  // no file
    EXPECT_EQ(m->CountTicks(2), 0);  // no instrument
}

TEST_F(InstrumentFiles, FilesBegunBeforeTheOpenAreStaleWhileDormantOrRunning) {
    for (uint8_t state : {kMarketDormant, kMarketInitialising, kMarketRunning}) {
        m->marketState = state;
        // The file carries today's date but was begun at 20:55, five minutes before the open. It
        // is written anew in each round because the round before may have deleted it. While the
        // market is initialising it must survive.
        tree->DataFile("night/tick/cu2405.nt2", TickFile(DateTimeParts(2024, 3, 11, 20, 55, 0), 3));
        m->DeleteStaleTickDetail(0);
        EXPECT_EQ(tree->DataExists("night/tick/cu2405.nt2"), state == kMarketInitialising) << int(state);
    }
}

TEST_F(InstrumentFiles, ReadingMoreTicksThanTheFileHoldsGivesWhatItHolds) {
    tree->DataFile("night/tick/cu2405.tk1", TickFile(today, 40));
    std::vector<TickRecord> buffer(100);
    // The count goes both ways: the caller passes how many records the buffer can take and gets
    // back how many were read. It therefore has to be set again before a further call, or the last
    // result would limit the next read.
    int count = 100;
    ASSERT_TRUE(m->ReadTicks(buffer.data(), 0, count));
    EXPECT_EQ(count, 40);
    EXPECT_EQ(+buffer[0].price, 1000);
    EXPECT_EQ(+buffer[39].price, 1039);
    count = 5;
    ASSERT_TRUE(m->ReadTicks(buffer.data(), 0, count));
    EXPECT_EQ(count, 5);
    // A torn last record is not counted.
    tree->DataFile("night/tick/cu2405.tk1", TickFile(today, 40) + "torn");
    count = 100;
    ASSERT_TRUE(m->ReadTicks(buffer.data(), 0, count));
    EXPECT_EQ(count, 40);
    EXPECT_FALSE(m->ReadTicks(nullptr, 0, count));
    EXPECT_FALSE(m->ReadTicks(buffer.data(), 1, count));  // no file
    EXPECT_FALSE(m->ReadTicks(buffer.data(), 7, count));  // no instrument
}

TEST_F(InstrumentFiles, ShortTrendFiles) {
    std::vector<TrendPoint> points(10);
    TrendFileHeader header{};
    tree->DataFile("night/trend/cu2405.tr4", TrendFile(today, 0));
    int count = 10;
    ASSERT_TRUE(m->ReadTrend(points.data(), 0, count, &header));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(+header.prevClose, 3500);
    // The file now ends inside its header. The read still succeeds with 0 points but leaves the
    // caller's header alone, which can be seen because prevClose was set to 0 beforehand.
    tree->DataFile("night/trend/cu2405.tr4", TrendFile(today, 0).substr(0, 48));
    count = 10;
    header.prevClose = 0;
    EXPECT_TRUE(m->ReadTrend(points.data(), 0, count, &header));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(+header.prevClose, 0);
    tree->DataFile("night/trend/cu2405.tr4", TrendFile(today, 3));
    count = 10;
    ASSERT_TRUE(m->ReadTrend(points.data(), 0, count, nullptr));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(+points[2].price, 3502);
    EXPECT_EQ(m->CountTrendPoints(0), 3);
    EXPECT_FALSE(m->ReadTrend(points.data(), 1, count, nullptr));
    ASSERT_TRUE(ReadTrendHeader(0, "cu2405", DateTimeParts(2024, 3, 11), &header));
    EXPECT_EQ(+header.prevClose, 3500);
    // The code becomes part of a file name, so an empty one and one holding path characters are
    // refused, as is a market index that doesn't exist.
    EXPECT_FALSE(ReadTrendHeader(0, "", DateTimeParts(2024, 3, 11), &header));
    EXPECT_FALSE(ReadTrendHeader(1, "cu2405", DateTimeParts(2024, 3, 11), &header));
    EXPECT_FALSE(ReadTrendHeader(0, "..\\x", DateTimeParts(2024, 3, 11), &header));
}

TEST_F(InstrumentFiles, LoadersAskTheInfoClientForWhatIsMissing) {
    ScriptedClient::Log log;
    SetInfoClient(new ScriptedClient(&log));
    TickRecord* ticks = nullptr;
    int count = -1;
    // A missing file isn't an error: the loader returns true with no ticks and asks the info
    // client for them. The tag 7 allows that request; with tag 0 none is sent.
    EXPECT_TRUE(LoadTicks(&ticks, STKPTR(0, 0, 1), count, 7));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ticks, nullptr);
    EXPECT_EQ(log.ticks, (std::vector<int>{1}));
    EXPECT_TRUE(LoadTicks(&ticks, STKPTR(0, 0, 1), count, 0));  // no tag: no request
    EXPECT_EQ(log.ticks.size(), 1u);

    tree->DataFile("night/tick/cu2405.tk1", TickFile(today, 40));
    // The buffer has to come from GuardedAlloc, because the loader replaces it when it is smaller
    // than the 40 records need. The caller owns whatever pointer comes back and releases it with
    // GuardedFree.
    ticks = static_cast<TickRecord*>(GuardedAlloc(5 * sizeof(TickRecord)));  // too small: replaced
    ASSERT_TRUE(LoadTicks(&ticks, STKPTR(0, 0, 0), count, 7));
    EXPECT_EQ(count, 40);
    EXPECT_GE(GuardedSize(ticks), 40 * sizeof(TickRecord));
    EXPECT_EQ(+ticks[39].price, 1039);
    EXPECT_EQ(log.ticks, (std::vector<int>{1, 0}));  // and newer ticks asked for
    EXPECT_EQ(CountTicksOf(STKPTR(0, 0, 0).ToInt()), 40);
    EXPECT_EQ(CountTicksOf(STKPTR(3, 0, 0).ToInt()), 0);
    // Unlike a missing file, an instrument that doesn't exist or a null place for the pointer
    // makes the load fail.
    EXPECT_FALSE(LoadTicks(&ticks, STKPTR(0, 0, 9), count, 7));
    EXPECT_FALSE(LoadTicks(nullptr, STKPTR(0, 0, 0), count, 7));
    GuardedFree(ticks);

    TickRecord* detail = nullptr;
    EXPECT_TRUE(LoadTickDetail(&detail, STKPTR(0, 0, 0), count, 3));
    EXPECT_EQ(log.tickDetails, (std::vector<int>{0}));

    tree->DataFile("night/trend/cu2405.tr4", TrendFile(today, 3));
    TrendPoint* points = nullptr;
    TrendFileHeader header{};
    ASSERT_TRUE(LoadTrend(&points, STKPTR(0, 0, 0), count, &header, 4));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(+header.prevClose, 3500);
    EXPECT_EQ(log.trends, (std::vector<int>{0}));
    GuardedFree(points);
}

TEST_F(InstrumentFiles, LoadersReportAllocationFailure) {
    tree->DataFile("night/tick/cu2405.tk1", TickFile(today, 4));
    TickRecord* ticks = nullptr;
    int count = 0;
    // The fault is set after the file is written, so it hits the tick buffer. On failure the
    // pointer stays null and the count 0, although the file holds four ticks, so a caller can't
    // read past a missing buffer.
    ScopedFault fault(VxFault::Allocation, 1);
    EXPECT_FALSE(LoadTicks(&ticks, STKPTR(0, 0, 0), count, 0));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ticks, nullptr);
}

}  // namespace
