// The history-trend file: reading a past day, merging downloaded days, and what a damaged or outdated file becomes.
#include "marketdata/hist_trend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/crash_saves.h"
#include "tests/shared/table_fixture.h"
#include "win32/fileapi.h"

namespace {

using namespace vxtest;

// Sessions 09:00-10:15: 75 minutes, 76 points a day.
constexpr uint32_t kPoints = 76;
// Bytes one day takes in the file: 76 points of 52 bytes and a 49-byte day header, 3952 + 49 =
// 4001. The file itself starts with a 4-byte point count, so n days make 4 + n * 4001 bytes.
constexpr size_t kBlock = kPoints * 52 + 49;

// One futures market with a variety of 76 points a day and one whose sessions are far too long for
// a day. Instruments choose between them by variety position, 0 or 1.
MarketSetup Futures() {
    MarketSetup m;
    m.id = 2000;
    m.folder = "shfe";
    m.varieties = {{100, "cu", {{900, 1015}}}, {10, "idx", {{0, 2400}, {2400, 4000}}}};  // the second: 2400 minutes
    return m;
}

// The values a test varies; MakePoint derives the other fields from them.
struct Point {
    int32_t price;
    double volume;
    uint32_t openInterest;
};

// Derived fields get values that can be told apart after a read: the average is price + 1, the
// amount ten times the volume, and the two part volumes add up to the volume. An empty point
// therefore still has average 1 and indexCount1 7, so only its price and volume mark it as empty.
HistTrendPoint MakePoint(const Point& p) {
    HistTrendPoint out;
    // Clears every byte first, because the struct is written to files as raw memory and compared
    // byte for byte in the kill test.
    memset(&out, 0, sizeof out);
    out.price = p.price;
    out.averagePrice = p.price + 1;
    out.volume = p.volume;
    out.amount = p.volume * 10;
    out.restVolume = p.volume / 2;
    out.separateVolume = p.volume / 2;
    out.openInterest = p.openInterest;
    out.indexCount1 = 7;
    return out;
}

// The header as it stands in a file, both in a download and at the start of each stored day.
// Fields not set here stay zero.
std::string DayHeader(const DateTimeParts& day, int32_t prevClose, int32_t prevSettlement) {
    TrendFileHeader h{};
    h.clock = day;
    h.prevClose = prevClose;
    h.prevSettlement = prevSettlement;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// Joins the points without a header or a count, so fewer than 76 give a download that stops early.
std::string Points(const std::vector<Point>& points) {
    std::string bytes;
    for (const Point& p : points) {
        HistTrendPoint h = MakePoint(p);
        bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
    }
    return bytes;
}

// A full day whose every point has the given price.
std::vector<Point> FlatDay(int32_t price) {
    return std::vector<Point>(kPoints, Point{price, 1, 100});
}

// Holds the market tree, the buffers a read fills and helpers for the first instrument, cu2405. A
// test writes a download, merges it into the history file, then reads a day back or looks at the
// file's bytes directly.
class HistTrend : public ::testing::Test {
  protected:
    HistTrend() : tree({Futures()}) {
        // The last field is the variety: cu2405 at position 0 has the 76-point day, idx at
        // position 1 the 2401-point day.
        tree.NameTable("shfe", {{"cu2405", "铜", 0}, {"idx", "指数", 1}});
        EXPECT_TRUE(tree.Init());
    }
    // A test that stops at a failed ASSERT skips its own reset; this one still runs, so the next
    // test does not meet a client left over from it.
    ~HistTrend() override { SetInfoClient(nullptr); }
    std::string HistPath() const { return "vexa/data/shfe/htrend/cu2405.ot4"; }
    // Writes the file a merge takes as its input: the code followed by the packed date as a
    // number, in the same folder as the history file. The settlement is set 5 above the close, so
    // a test can tell which of the two was used.
    void Download(const DateTimeParts& day, const std::string& points, int32_t prevClose = 3000,
                  const std::string& code = "cu2405") {
        tree.Tree().WriteFile("vexa/data/shfe/htrend/" + code + std::to_string(day.ToPacked().Value()) + ".ot4",
                              DayHeader(day, prevClose, prevClose + 5) + points);
    }
    // Downloads and merges in one step and returns the merge's own result, so callers can assert
    // on it.
    bool Merge(const DateTimeParts& day, const std::string& points, int32_t prevClose = 3000) {
        Download(day, points, prevClose);
        return UpdateHistTrendFiles(STKPTR(0, 0, 0), day);
    }
    // Resets count and basePrice so that values of an earlier read cannot pass for this one's. The
    // points are not reset, so they mean something only after a read that returned true.
    bool Read(const DateTimeParts& day, TrendFileHeader* header = nullptr, int tag = 0) {
        count = 0;
        basePrice = 0;
        return LoadHistTrend(STKPTR(0, 0, 0), day, points, count, basePrice, tag, header);
    }
    size_t FileSize() const { return tree.Tree().ReadFile(HistPath()).size(); }
    // Walks the file block by block after the 4-byte count and returns each header's day of the
    // month, in file order. A block cut short at the end is not counted, and the month is ignored,
    // so a test should keep to one month.
    std::vector<int> StoredDays() const {
        std::string bytes = tree.Tree().ReadFile(HistPath());
        std::vector<int> days;
        for (size_t at = 4; at + kBlock <= bytes.size(); at += kBlock) {
            DateTimeParts d;
            // The date is the first field of a day's header, so it can be copied from the start of
            // the block.
            memcpy(&d, &bytes[at], sizeof d);
            days.push_back(d.day);
        }
        return days;
    }

    MarketTree tree;
    // One buffer for all reads of a test, as large as the longest day LoadHistTrend may return.
    HistTrendPoint points[kMaxHistTrendPoints];
    int count = 0;
    int32_t basePrice = 0;
};

// The second merge must replace the block and not add one: the file stays at 4 + 4001 = 4005
// bytes, with price, close and settlement all from the second download.
TEST_F(HistTrend, SameDateTwiceKeepsOneBlockWithTheSecondCopy) {
    DateTimeParts day(2024, 3, 11);
    ASSERT_TRUE(Merge(day, Points(FlatDay(3100))));
    ASSERT_TRUE(Merge(day, Points(FlatDay(3200)), 3150));
    EXPECT_EQ(FileSize(), 4 + kBlock);
    TrendFileHeader header;
    ASSERT_TRUE(Read(DateTimeParts(2024, 3, 11, 14, 30, 0), &header));  // the time of day does not count
    EXPECT_EQ(count, static_cast<int>(kPoints));
    EXPECT_EQ(+points[0].price, 3200);
    EXPECT_EQ(+points[kPoints - 1].price, 3200);
    EXPECT_EQ(+header.prevClose, 3150);
    EXPECT_EQ(basePrice, 3155);  // futures count from the previous settlement
}

// The four merges cover a first day, one before it, one after the last and one in between, so the
// order cannot come from appending alone.
TEST_F(HistTrend, DaysStayInDateOrder) {
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 12), Points(FlatDay(12))));
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 8), Points(FlatDay(8))));
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 14), Points(FlatDay(14))));
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 11), Points(FlatDay(11))));
    EXPECT_EQ(StoredDays(), (std::vector<int>{8, 11, 12, 14}));
    for (int d : {8, 11, 12, 14}) {
        ASSERT_TRUE(Read(DateTimeParts(2024, 3, d))) << d;
        EXPECT_EQ(+points[5].price, d);
    }
    // Days before the first, in a gap on either side of 11 and 12, and after the last: a search
    // must not settle for a neighbour.
    for (int d : {7, 9, 13, 15}) EXPECT_FALSE(Read(DateTimeParts(2024, 3, d))) << d;
}

// A read with tag 0 fails quietly; with another tag it also asks the live client for the day and
// passes the tag on. A day already stored is not asked for again.
TEST_F(HistTrend, AMissingDayIsAskedForWithTheTag) {
    struct HistoryClient : ScriptedClient {
        using ScriptedClient::ScriptedClient;
        std::vector<uint32_t> asked;
        void RequestHistoryTrend(int market, int instrument, PackedDateTime date, int tag) override {
            // Market, instrument and tag share one number, so the first instrument with tag 7
            // gives 0 * 1000 + 0 * 100 + 7 = 7. The date follows as a second entry.
            asked.push_back(static_cast<uint32_t>(market * 1000 + instrument * 100 + tag));
            asked.push_back(date.Value());
        }
    };
    ScriptedClient::Log log;
    auto* client = new HistoryClient(&log);
    SetInfoClient(client);
    EXPECT_FALSE(Read(DateTimeParts(2024, 3, 11), nullptr, 0));
    EXPECT_TRUE(client->asked.empty());
    EXPECT_FALSE(Read(DateTimeParts(2024, 3, 11), nullptr, 7));
    EXPECT_EQ(client->asked, (std::vector<uint32_t>{7, PackedDateTime::Make(2024, 3, 11).Value()}));
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 11), Points(FlatDay(1))));
    EXPECT_TRUE(Read(DateTimeParts(2024, 3, 11), nullptr, 7));
    // One request leaves two entries, so a size of 2 means the read of the stored day added none.
    EXPECT_EQ(client->asked.size(), 2u);
    // Unregistered before it is deleted, so the registry never points at a dead client.
    SetInfoClient(nullptr);
    delete client;
}

// The leading count tells which sessions a file was written for. Here it says 50 while the variety
// now has 76 points, so the blocks cannot be walked with today's size.
TEST_F(HistTrend, AFileOfOtherSessionsIsKeptByReadsAndRebuiltByTheNextMerge) {
    uint32_t oldN = 50;
    std::string old = U32Bytes(oldN) + DayHeader(DateTimeParts(2024, 3, 8), 1, 1) + std::string(oldN * 52, '\1');
    tree.Tree().WriteFile(HistPath(), old);
    EXPECT_FALSE(Read(DateTimeParts(2024, 3, 8)));
    // The failed read must not touch the file: the bytes are the same as before.
    EXPECT_EQ(tree.Tree().ReadFile(HistPath()), old);
    // A merge into a file of another count drops the older days.
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 11), Points(FlatDay(11))));
    EXPECT_EQ(FileSize(), 4 + kBlock);
    EXPECT_EQ(StoredDays(), (std::vector<int>{11}));
    EXPECT_EQ(tree.Tree().ReadFile(HistPath()).substr(0, 4), U32Bytes(kPoints));
}

// The sessions run from 0:00 to 24:00 and on to 40:00, which is 1440 + 960 = 2400 minutes and so
// 2401 points. The stored count agrees with that, so only the limit on a day's points can refuse
// it.
TEST_F(HistTrend, MoreThan1441PointsADayAreRefused) {
    // The second variety's sessions add up to 2400 minutes: no day has that many.
    std::string path = "vexa/data/shfe/htrend/idx.ot4";
    tree.Tree().WriteFile(path,
                          U32Bytes(2401) + DayHeader(DateTimeParts(2024, 3, 8), 1, 1) + std::string(2401 * 52, '\1'));
    const std::string stored = tree.Tree().ReadFile(path);
    EXPECT_FALSE(LoadHistTrend(STKPTR(0, 0, 1), DateTimeParts(2024, 3, 8), points, count, basePrice, 0, nullptr));
    Download(DateTimeParts(2024, 3, 8), std::string(2401 * 52, '\1'), 1, "idx");
    // The result is left unchecked on purpose of what follows: the day must stay unreadable and
    // the stored bytes unchanged.
    UpdateHistTrendFiles(STKPTR(0, 0, 1), DateTimeParts(2024, 3, 8));
    EXPECT_FALSE(LoadHistTrend(STKPTR(0, 0, 1), DateTimeParts(2024, 3, 8), points, count, basePrice, 0, nullptr));
    // Neither the refused read nor the refused merge shortens the file.
    EXPECT_EQ(tree.Tree().ReadFile(path), stored);
}

// Points 0 and 1 have nothing before them and take price and open interest from the first deal,
// 3100 and 50. Point 4 copies point 3, and points 6 to 75 copy point 5, where the download ended.
TEST_F(HistTrend, MissingAndEmptyMinutesAreFilledFromThePointBefore) {
    // Two empty minutes open the day, one falls in the middle, and the download stops after six points.
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 11),
                      Points({{0, 0, 0}, {0, 0, 0}, {3100, 2, 50}, {3110, 3, 55}, {0, 0, 0}, {3120, 4, 60}})));
    ASSERT_TRUE(Read(DateTimeParts(2024, 3, 11)));
    struct Case {
        int index;
        int32_t price;
        double volume;
        uint32_t openInterest;
    };
    for (auto c : std::vector<Case>{{0, 3100, 0, 50},
                                    {1, 3100, 0, 50},
                                    {2, 3100, 2, 50},
                                    {4, 3110, 0, 55},
                                    {5, 3120, 4, 60},
                                    {6, 3120, 0, 60},
                                    {static_cast<int>(kPoints) - 1, 3120, 0, 60}}) {
        const HistTrendPoint& p = points[c.index];
        EXPECT_EQ(+p.price, c.price) << c.index;
        EXPECT_EQ(+p.averagePrice, c.price + 1) << c.index;
        EXPECT_EQ(+p.volume, c.volume) << c.index;
        EXPECT_EQ(+p.openInterest, c.openInterest) << c.index;
        EXPECT_EQ(+p.indexCount1, 7) << c.index;
        // A filled minute repeats the price but not the trading: volumes and amount are per minute
        // here, so a copy of them would count the same deals twice.
        if (c.volume == 0) {
            EXPECT_EQ(+p.amount, 0) << c.index;
            EXPECT_EQ(+p.restVolume + p.separateVolume, 0) << c.index;
        }
    }
}

// These minutes have a price but no volume. Before the first deal, at point 2, the stored 10 and
// 20 give way to that deal's 70; point 3 comes after it and keeps its own 80.
TEST_F(HistTrend, OpenInterestBeforeTheFirstDealIsTheFirstDealsOwn) {
    std::vector<Point> day = FlatDay(3000);
    day[0] = {3000, 0, 10};
    day[1] = {3000, 0, 20};
    day[2] = {3000, 5, 70};
    day[3] = {3000, 0, 80};
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 11), Points(day)));
    ASSERT_TRUE(Read(DateTimeParts(2024, 3, 11)));
    EXPECT_EQ(+points[0].openInterest, 70u);
    EXPECT_EQ(+points[1].openInterest, 70u);
    EXPECT_EQ(+points[3].openInterest, 80u);
}

// The header is complete, but 51 bytes are one short of a single 52-byte point, so there is
// nothing to merge.
TEST_F(HistTrend, ADownloadTooShortIsNotMerged) {
    Download(DateTimeParts(2024, 3, 11), std::string(51, '\0'));  // 100 bytes with the header
    EXPECT_FALSE(UpdateHistTrendFiles(STKPTR(0, 0, 0), DateTimeParts(2024, 3, 11)));
    // Passes when there is no file and also when an empty one was created; only stored bytes fail
    // it.
    EXPECT_FALSE(tree.Tree().Exists(HistPath()) && FileSize() > 0);
}

// Two days take 4 + 2 * 4001 = 8006 bytes. With 100 cut off, the second block has 3901 of its 4001
// bytes and must not be read, while the first is still whole.
TEST_F(HistTrend, ADamagedTailIsCutAtItsDay) {
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 8), Points(FlatDay(8))));
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 11), Points(FlatDay(11))));
    std::string bytes = tree.Tree().ReadFile(HistPath());
    tree.Tree().WriteFile(HistPath(), bytes.substr(0, bytes.size() - 100));  // the second day half there
    EXPECT_FALSE(Read(DateTimeParts(2024, 3, 11)));
    ASSERT_TRUE(Read(DateTimeParts(2024, 3, 8)));
    EXPECT_EQ(+points[0].price, 8);
}

// Stores 28 days first, about 112,000 bytes, so a merge has many older days to lose. After every
// kill the file must equal one of two complete versions.
TEST_F(HistTrend, AMergeKilledHalfWayLeavesTheOldDaysOrTheNew) {
    for (int day = 1; day <= 28; ++day) ASSERT_TRUE(Merge(DateTimeParts(2024, 2, day), Points(FlatDay(day))));
    // The same day downloaded again and again with another price each time: every merge gives one of two files.
    const DateTimeParts day(2024, 2, 10);
    // The expected files come from real merges. The header must match what Merge writes by
    // default, 3000 and 3005, or the later merges would give bytes that equal neither file.
    std::string downloads[2], files[2];
    for (int v = 0; v < 2; ++v) {
        downloads[v] = DayHeader(day, 3000, 3005) + Points(FlatDay(100 + v));
        ASSERT_TRUE(Merge(day, Points(FlatDay(100 + v))));
        files[v] = tree.Tree().ReadFile(HistPath());
    }
    const std::string download =
        tree.Tree().Data() + "/shfe/htrend/cu2405" + std::to_string(day.ToPacked().Value()) + ".ot4";
    // The save number picks the download, so successive merges alternate between the two prices
    // and each changes the file. The last function judges the bytes found after a kill.
    auto failures = vxtest::KillDuringSaves(
        tree.Tree().Root() + "/" + HistPath(), 30, 5,
        [&](uint32_t save) {
            // The download is replaced whole, so only the merge can be cut short.
            VxReplaceFileWhole(download.c_str(), downloads[save % 2].data(), downloads[save % 2].size());
            UpdateHistTrendFiles(STKPTR(0, 0, 0), day);
        },
        [&](const std::string& bytes) { return bytes == files[0] || bytes == files[1]; });
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// ReadTrendHeader goes by code and date and returns only the day's header. A day that is not
// stored and an unknown code both give false.
TEST_F(HistTrend, PastDaysHeaderForTheCharts) {
    ASSERT_TRUE(Merge(DateTimeParts(2024, 3, 8), Points(FlatDay(8)), 2990));
    TrendFileHeader header;
    ASSERT_TRUE(GetMarket(0)->ReadTrendHeader("cu2405", DateTimeParts(2024, 3, 8), &header));
    EXPECT_EQ(+header.prevClose, 2990);
    EXPECT_FALSE(GetMarket(0)->ReadTrendHeader("cu2405", DateTimeParts(2024, 3, 7), &header));
    EXPECT_FALSE(GetMarket(0)->ReadTrendHeader("zz", DateTimeParts(2024, 3, 8), &header));
}

}  // namespace
