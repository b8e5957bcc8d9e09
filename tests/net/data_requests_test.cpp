// Data requests: bar classes, the trimming of a bar file before it is asked for again, the planning of the times
// asked for at day edges, the bar merge, and what the tick, trend, weights, message and password requests queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/util_globals.h"
#include "net/data_requests.h"
#include "net/normal_clnt.h"
#include "tests/net/history_fixture.h"

namespace {

using nettest::BarFile;
using nettest::Bars;

// The year is fixed at 2026. Leaving out hour and minute gives midnight, the form in which the day
// bars of these tests are written.
PackedDateTime At(int month, int day, int hour = 0, int minute = 0) {
    return PackedDateTime::Make(2026, month, day, hour, minute);
}

// n one-minute bars of one date from 09:00, the minute wrapping past the end of the day.
std::vector<PackedDateTime> MinuteBars(int month, int day, int n) {
    std::vector<PackedDateTime> times;
    for (int i = 0; i < n; ++i) {
        // The wrap does not move on the date: i = 900 gives 00:00 of the same day and i = 1440
        // gives 09:00 a second time. That makes 1441 bars of one date possible, which the trimming
        // test needs.
        int minute = (9 * 60 + i) % 1440;
        times.push_back(At(month, day, minute / 60, minute % 60));
    }
    return times;
}

// A 46-byte bar as the reply carries it, its close at offset 6.
std::string ReplyBar(PackedDateTime t, int32_t close) {
    std::string r(46, '\0');
    // The fields are copied bytewise because offsets such as 2 and 22 are not aligned for their
    // types. Whatever is not set here stays zero.
    uint32_t v = t.Value();
    memcpy(&r[2], &v, 4);
    memcpy(&r[6], &close, 4);
    // 50 less the part of 20 leaves 30, the restVolume that the merge test reads back from the
    // file.
    const double volume = 50;
    const float part = 20;
    memcpy(&r[22], &volume, 8);
    memcpy(&r[42], &part, 4);
    return r;
}

// The request tests share one course: write a copper file, set its write time, call a request
// method of client_, then read what it left in TheRequestQueue. The write time matters as much as
// the content, since a file older than the market clock is trimmed and asked for again, while one
// from the clock's own minute is left whole.
class DataRequests : public nettest::MarketsFixture {
  protected:
    void SetUp() override {
        nettest::MarketsFixture::SetUp();
        // The lookup needs the markets that the base SetUp prepares, so it comes second. If the
        // code is missing, the fatal assertion keeps the test body from running with an index of
        // -1.
        copper_ = CodeIndex("cu2601");
        ASSERT_GE(copper_, 0);
    }
    void TearDown() override {
        // The limit is a global that some tests lower to a few bars. Without this line the next
        // test would run with their limit.
        MaxDataRecords = 15000;
        nettest::MarketsFixture::TearDown();
    }
    // The file's write time as the market clock at that moment: no trimming then.
    void StampAsOfClock(const std::string& relative) {
        ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath(relative).c_str(), CurrentPackedTime));
    }
    void StampEarlier(const std::string& relative) {
        ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath(relative).c_str(), At(1, 2, 7, 10)));  // 15:10 in the market
    }
    // The records queued since the reset, in order.
    static std::vector<RequestRecord> Queued() {
        // The result holds copies, so a test can send further requests and still compare the
        // earlier records.
        std::vector<RequestRecord> out;
        for (int i = 0; i < TheRequestQueue.Pending(); ++i) out.push_back(TheRequestQueue.Slot(i));
        return out;
    }

    TNormalClnt client_;  // not connected and not registered: queued records stay unsent
    int copper_ = -1;
};

}  // namespace

// Period 3 is the one tried with different lengths: 7 minutes fall in class 1, 30 in class 4 and
// 120 in class 7. The other rows pass 0 minutes, so there the period decides.
TEST(BarClasses, PeriodsMapToTheFourFileClasses) {
    struct Case {
        int period, minutes, barClass;
    };
    for (auto c : std::vector<Case>{{3, 30, 4},
                                    {3, 120, 7},
                                    {3, 7, 1},
                                    {12, 0, 8},
                                    {8, 0, 8},
                                    {10, 0, 8},
                                    {0, 0, 1},
                                    {2, 0, 1},
                                    {200, 0, 1},
                                    {7, 0, 7},
                                    {13, 0, 7},
                                    {5, 0, 4},
                                    {15, 0, 4}})
        EXPECT_EQ(BarClassOfPeriod(c.period, c.minutes), c.barClass) << c.period << "/" << c.minutes;
}

// A day file loses its last five bars, so six leave one and five leave none. A minute file loses
// the bars of its last date: the 30 bars of 2 January go and the 10 of 1 January stay.
TEST_F(DataRequests, TrimmingCutsTheTailThatIsDownloadedAgain) {
    struct Case {
        const char* what;
        int period;
        std::vector<PackedDateTime> times;
        size_t kept;
    };
    std::vector<PackedDateTime> sixDays, fiveDays;
    for (int d = 1; d <= 6; ++d) sixDays.push_back(At(1, d));
    fiveDays.assign(sixDays.begin(), sixDays.begin() + 5);
    std::vector<PackedDateTime> twoDates = MinuteBars(1, 1, 10), crowded = MinuteBars(1, 1, 10);
    for (auto t : MinuteBars(1, 2, 30)) twoDates.push_back(t);
    // 1441 bars are one more than a day has minutes. In that case the ten bars of 1 January are
    // lost too, and the file is expected to end up empty.
    for (auto t : MinuteBars(1, 2, 1441)) crowded.push_back(t);
    const std::vector<Case> cases = {{"six day bars", 8, sixDays, 1},
                                     {"five day bars", 8, fiveDays, 0},
                                     {"last date goes", 0, twoDates, 10},
                                     {"more than a day of minutes", 0, crowded, 0},
                                     {"one minute bar", 0, MinuteBars(1, 2, 1), 0}};
    for (const Case& c : cases) {
        // Period 8 reads the day file and period 0 the one-minute file, so the path has to follow
        // the period or the request would not see the bars written here.
        const std::string file = c.period == 8 ? "day/cu2601.da2" : "min1/cu2601.m12";
        WriteCopper(file, BarFile(c.times));
        // Writing a file gives it a new write time, so the stamp has to come after WriteCopper.
        StampEarlier(file);
        DateTimeParts before;
        // Trimming changes the file but must leave its time as it was. With a new time the
        // shortened file could pass for current, and the bars cut off would not be asked for
        // again.
        ASSERT_TRUE(FileMarketTime(CopperPath(file).c_str(), 0, before));
        TheRequestQueue.Reset();
        client_.RequestHistoryBars(0, copper_, 0, c.period, 1, 0, 7);
        EXPECT_EQ(Bars(CopperFile(file)).size(), c.kept) << c.what;
        DateTimeParts after;
        ASSERT_TRUE(FileMarketTime(CopperPath(file).c_str(), 0, after));
        EXPECT_TRUE(after == before) << c.what << ": the download time stays";
    }
}

TEST_F(DataRequests, AStaleFileAsksFromTheMinuteAfterItsLastKeptBar) {
    std::vector<PackedDateTime> times = MinuteBars(1, 1, 3);  // 09:00-09:02
    for (auto t : MinuteBars(1, 2, 5)) times.push_back(t);
    WriteCopper("min1/cu2601.m12", BarFile(times));
    StampEarlier("min1/cu2601.m12");
    // The arguments after the code index are refresh, period, a 1, older and the requester.
    // Neither refresh nor older is set here, so the age of the file alone brings about the
    // request.
    client_.RequestHistoryBars(0, copper_, 0, 0, 1, 0, 7);
    auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Kind, kRequestHistoryBars);
    EXPECT_EQ(queued[0].Param, 1);
    EXPECT_STREQ(queued[0].Code, "cu2601");
    // Trimming comes before planning: the five bars of 2 January are gone, 09:02 of 1 January is
    // the last bar left, and the request starts one minute later at 09:03.
    EXPECT_EQ(queued[0].Value1, At(1, 1, 9, 3).Value());
    // Value2 carries the last time wanted. It is 0 when the request runs forward from Value1.
    EXPECT_EQ(queued[0].Value2, 0u);
    EXPECT_EQ(queued[0].Requester, 7u);
    // Asked again at once: the request still in flight answers for it.
    client_.RequestHistoryBars(0, copper_, 0, 0, 1, 0, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 1);
}

TEST_F(DataRequests, PlanningAtDayEdges) {
    struct Case {
        const char* what;
        int period;
        std::vector<PackedDateTime> times;
        bool refresh, older;
        uint32_t first, last;  // 0xFFFFFFFF: nothing asked
    };
    // 0 cannot stand for "no request", because it is a real value in a record: it marks the side
    // on which a request has no bound.
    const uint32_t kNone = 0xFFFFFFFFu;
    // The step is one bar of the file's class and has to carry over the calendar. 23:59 plus a
    // minute is 00:00 of the next day, 00:00 less a minute is 23:59 of the day before, and the day
    // before 1 January 2026 is 31 December 2025.
    const std::vector<Case> cases = {
        {"refresh after 23:59", 0, {At(1, 4, 23, 58), At(1, 4, 23, 59)}, true, false, At(1, 5).Value(), 0},
        {"refresh after a day bar", 8, {At(1, 2), At(1, 3)}, true, false, At(1, 4).Value(), 0},
        {"older before 00:00", 0, {At(1, 3, 0, 0), At(1, 3, 0, 1)}, false, true, 0, At(1, 2, 23, 59).Value()},
        {"older before a day bar", 8, {At(1, 1), At(1, 2)}, false, true, 0, PackedDateTime::Make(2025, 12, 31).Value()},
        {"current file", 0, {At(1, 5, 9, 0), At(1, 5, 9, 1)}, false, false, kNone, kNone},
    };
    for (const Case& c : cases) {
        const std::string file = c.period == 8 ? "day/cu2601.da2" : "min1/cu2601.m12";
        WriteCopper(file, BarFile(c.times));
        // With the clock's own time on the file no bars are trimmed, so the planned times follow
        // from the bars exactly as listed in the case.
        StampAsOfClock(file);
        // Each case must start from an empty queue: the checks read slot 0, and a request still
        // waiting there can hold back a repeat of itself.
        TheRequestQueue.Reset();
        client_.RequestHistoryBars(0, copper_, c.refresh, c.period, 1, c.older, 7);
        auto queued = Queued();
        if (c.first == kNone) {
            EXPECT_TRUE(queued.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << c.what;
        EXPECT_EQ(queued[0].Value1, c.first) << c.what;
        EXPECT_EQ(queued[0].Value2, c.last) << c.what;
    }
}

TEST_F(DataRequests, AFileWrittenInTheClocksMinuteStaysWhole) {
    // The day file of a download this minute ends the trading day before; the clock is seconds past that minute.
    const std::vector<PackedDateTime> days = {At(1, 1), At(1, 2)};
    WriteCopper("day/cu2601.da2", BarFile(days));
    StampAsOfClock("day/cu2601.da2");
    // The file's time and the clock now differ by 41 seconds within one minute. The comparison has
    // to ignore the seconds, or a file just downloaded would be trimmed at the next request.
    for (int m = 0; m < 2; ++m) GetMarket(m)->marketClock.second = 41;
    client_.RequestHistoryBars(0, copper_, 0, 8, 1, 0, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
    EXPECT_EQ(Bars(CopperFile("day/cu2601.da2")).size(), days.size());
    // A minute later it is trimmed and asked for again.
    for (int m = 0; m < 2; ++m) ++GetMarket(m)->marketClock.minute;
    client_.RequestHistoryBars(0, copper_, 0, 8, 1, 0, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 1);
    // A day file gives up five bars and this one has two, so nothing is left.
    EXPECT_TRUE(Bars(CopperFile("day/cu2601.da2")).empty());
}

TEST_F(DataRequests, OlderHistoryStopsAtTheHistoryLimit) {
    WriteCopper("min1/cu2601.m12", BarFile(MinuteBars(1, 5, 3)));
    StampAsOfClock("min1/cu2601.m12");
    // The limit is held against the bars already in the file. Three bars with a limit of 3 ask for
    // nothing; with a limit of 4 there is room for one more and the request goes out.
    MaxDataRecords = 3;
    client_.RequestHistoryBars(0, copper_, 0, 0, 1, 1, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
    MaxDataRecords = 4;
    client_.RequestHistoryBars(0, copper_, 0, 0, 1, 1, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 1);
}

TEST_F(DataRequests, NothingIsAskedWithoutTheMarketRight) {
    MarketRightTable[0].rights = 0x7FFFFFFFu;  // variety 0 (copper) is the top bit
    client_.RequestTicks(0, copper_, 1);
    client_.RequestTrend(0, copper_, 1);
    client_.RequestTickDetail(0, copper_, 50, 1);
    // Refresh is set, so this request would be queued whatever the state of the file. The missing
    // right is what stops it.
    client_.RequestHistoryBars(0, copper_, 1, 8, 1, 0, 1);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
    // The bits of the other varieties are still set. This request getting through shows that the
    // empty queue above came from copper's missing right and not from a client that queues
    // nothing.
    client_.RequestTicks(0, CodeIndex("al2601"), 1);
    EXPECT_EQ(TheRequestQueue.Pending(), 1);
}

TEST_F(DataRequests, BarMergeDropsDisorderAndPlacesTheReplyByTime) {
    const std::string path = CopperPath("min1/cu2601.m12");
    // The close tells where a bar came from: 1 is the file, 2 and 3 are bars taken from a reply,
    // and 9 marks reply bars that must not appear.
    WriteCopper("min1/cu2601.m12", BarFile({At(1, 5, 9, 3), At(1, 5, 9, 4), At(1, 5, 9, 5)}, 1));
    // Before the file, with a repeat and a step back that are dropped.
    std::string reply = ReplyBar(At(1, 5, 9, 1), 2) + ReplyBar(At(1, 5, 9, 2), 2) + ReplyBar(At(1, 5, 9, 2), 9) +
                        ReplyBar(At(1, 5, 9, 0), 9);
    // 09:01 and 09:02 are taken. The second 09:02 and the 09:00 are not later than the bar taken
    // before them and drop out, so two new bars and the file's three make five.
    ASSERT_TRUE(MergeBarReply(path.c_str(), reply.data(), 4, 1, 0));
    auto bars = Bars(CopperFile("min1/cu2601.m12"));
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[0].time, At(1, 5, 9, 1).Value());
    EXPECT_EQ(bars[1].close, 2);
    EXPECT_EQ(bars[2].close, 1);
    EXPECT_FLOAT_EQ(bars[0].restVolume, 30.0f);  // volume less the separate part

    // Overlapping: an equal time takes the new bar.
    reply = ReplyBar(At(1, 5, 9, 4), 3) + ReplyBar(At(1, 5, 9, 6), 3);
    ASSERT_TRUE(MergeBarReply(path.c_str(), reply.data(), 2, 1, 0));
    bars = Bars(CopperFile("min1/cu2601.m12"));
    ASSERT_EQ(bars.size(), 6u);
    EXPECT_EQ(bars[3].time, At(1, 5, 9, 4).Value());
    EXPECT_EQ(bars[3].close, 3);
    // 09:05 lies between the two reply bars but is not in the reply. It must survive with its old
    // close, so the merge may not simply replace everything from the first new bar onward.
    EXPECT_EQ(bars[4].close, 1);
    EXPECT_EQ(bars[5].time, At(1, 5, 9, 6).Value());

    // The file carries the market clock of the download.
    DateTimeParts written;
    ASSERT_TRUE(FileMarketTime(path.c_str(), 0, written));
    // 10:30 on 5 January is the fixture's market clock. The next request compares this time with
    // the clock to decide whether the file needs trimming.
    EXPECT_TRUE(written == DateTimeParts(2026, 1, 5, 10, 30, 0));

    // A bar without a year leaves the file untouched.
    const std::string before = CopperFile("min1/cu2601.m12");
    reply = ReplyBar(At(1, 5, 9, 7), 4) + ReplyBar(PackedDateTime::FromValue(0), 4);
    // One bad bar refuses the whole reply: the valid 09:07 ahead of it is not stored either, which
    // the comparison of the file's bytes confirms.
    EXPECT_FALSE(MergeBarReply(path.c_str(), reply.data(), 2, 1, 0));
    EXPECT_EQ(CopperFile("min1/cu2601.m12"), before);
}

TEST_F(DataRequests, BarMergeKeepsTheNewestBarsUpToTheLimitAndDayBarsLoseTheirTime) {
    const std::string path = CopperPath("day/cu2601.da2");
    WriteCopper("day/cu2601.da2", BarFile({At(1, 1), At(1, 2), At(1, 3), At(1, 4)}));
    MaxDataRecords = 2;
    const std::string reply = ReplyBar(At(1, 5, 15, 0), 5);
    ASSERT_TRUE(MergeBarReply(path.c_str(), reply.data(), 1, 8, 0));
    auto bars = Bars(CopperFile("day/cu2601.da2"));
    // Three bars come out with a limit of 2: 3 and 4 January from the file, then 5 January from
    // the reply.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].time, At(1, 3).Value());
    // The reply's 15:00 is removed. Day bars are matched by their time value, so a leftover hour
    // would keep the same day from being recognised as equal.
    EXPECT_EQ(bars[2].time, At(1, 5).Value());
}

TEST_F(DataRequests, TickFilesOfAnotherDayOrBeforeTheOpeningAreAskedAnew) {
    struct Case {
        const char* what;
        DateTimeParts header;
        uint32_t total;
        int ticks;
        uint8_t state;
        int expectHeld;  // -1: no request
        bool deleted;
    };
    // A header from another day or from before the opening makes the ticks worthless: the file is
    // deleted and the request says 0 held. Otherwise the 3 held ticks are named so that the rest
    // can follow. While the market is initialising, the header's total decides: 3 of 9 is asked
    // for, 3 of 3 is not.
    const std::vector<Case> cases = {
        {"another day", DateTimeParts(2026, 1, 2, 14, 0, 0), 9, 3, kMarketRunning, 0, true},
        {"before the opening", DateTimeParts(2026, 1, 5, 8, 50, 0), 9, 3, kMarketRunning, 0, true},
        {"running market", DateTimeParts(2026, 1, 5, 9, 10, 0), 9, 3, kMarketRunning, 3, false},
        {"short file", DateTimeParts(2026, 1, 5, 9, 10, 0), 9, 3, kMarketInitialising, 3, false},
        {"whole file", DateTimeParts(2026, 1, 5, 9, 10, 0), 3, 3, kMarketInitialising, -1, false},
    };
    for (const Case& c : cases) {
        TickFileHeader header{c.header, c.total};
        std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
        // The records are all zeros and the header names the total, not the number held, so the 3
        // ticks must be counted from the file's length.
        bytes.append(size_t(c.ticks) * sizeof(TickRecord), '\0');
        WriteCopper("tick/cu2601.tk1", bytes);
        Copper()->marketState = c.state;
        TheRequestQueue.Reset();
        client_.RequestTicks(0, copper_, 4);
        auto queued = Queued();
        if (c.expectHeld < 0) {
            EXPECT_TRUE(queued.empty()) << c.what;
        } else {
            ASSERT_EQ(queued.size(), 1u) << c.what;
            EXPECT_EQ(queued[0].Kind, kRequestTicks);
            EXPECT_EQ(queued[0].Value1, uint32_t(c.expectHeld)) << c.what;
        }
        // No reply arrives in this test, so a stale file has to disappear when the request is
        // made, not when its answer comes in.
        EXPECT_EQ(CopperExists("tick/cu2601.tk1"), !c.deleted) << c.what;
    }
    // No file: everything is asked for.
    DeleteFileA(CopperPath("tick/cu2601.tk1").c_str());
    TheRequestQueue.Reset();
    client_.RequestTicks(0, copper_, 4);
    ASSERT_EQ(TheRequestQueue.Pending(), 1);
    EXPECT_EQ(TheRequestQueue.Slot(0).Value1, 0u);
}

TEST_F(DataRequests, TrendRequestAsksFromTheLastPointAndRaisesTheQuote) {
    TrendFileHeader header{};
    header.clock = DateTimeParts(2026, 1, 5, 9, 10, 0);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int i = 0; i < 3; ++i) {
        TrendPoint p{};
        p.price = 70000 + i;
        // The volumes run up to 100, 200 and 300, as a day's total does, so the last point holds
        // the newest total.
        p.volume = 100.0 * (i + 1);
        bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    WriteCopper("trend/cu2601.tr4", bytes);
    // 150 is less than the 300 of the last point, so the file is ahead of the quote. The request
    // then lifts the quote to that point's volume and price, 300 and 70002.
    Copper()->quotes[copper_].totalVolume = 150;
    client_.RequestTrend(0, copper_, 2);
    ASSERT_EQ(TheRequestQueue.Pending(), 1);
    EXPECT_EQ(TheRequestQueue.Slot(0).Kind, kRequestTrend);
    // Three points have the indexes 0 to 2. The request starts at 2, so the last point held is
    // fetched once more.
    EXPECT_EQ(TheRequestQueue.Slot(0).Word2, 2);
    const double volume = Copper()->quotes[copper_].totalVolume;
    const int32_t last = Copper()->quotes[copper_].last;
    EXPECT_EQ(volume, 300.0);
    EXPECT_EQ(last, 70002);
}

TEST_F(DataRequests, WeightsFetchedBeforeTheOpeningBelongToTheDayBefore) {
    struct Case {
        const char* what;
        int hour, minute;  // market time on the trading date
        bool asked;
    };
    for (auto c : std::vector<Case>{{"before the opening", 8, 0, true}, {"after the opening", 9, 10, false}}) {
        WriteCopper("weight/cu2601.wgt", std::string(36, '\0'));
        // The market clock runs 8 hours ahead of UTC, so 08:00 becomes 00:00 and 09:10 becomes
        // 01:10. An hour below 8 would not fit this subtraction.
        ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath("weight/cu2601.wgt").c_str(), At(1, 5, c.hour - 8, c.minute)));
        TheRequestQueue.Reset();
        client_.RequestWeights(0, copper_, 3);
        EXPECT_EQ(TheRequestQueue.Pending(), c.asked ? 1 : 0) << c.what;
        EXPECT_EQ(CopperExists("weight/cu2601.wgt"), !c.asked) << c.what;
    }
}

TEST_F(DataRequests, SwitchedOffMessagesAndBondValuesAreNeverAsked) {
    // The settings are changed while client_ already exists, so the request methods have to look
    // them up at the time of the call.
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 0);
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableBonds", 0);
    client_.RequestSystemMessage();
    client_.RequestRealtimeMessages(true);
    client_.RequestBondValues(1);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 1);
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableBonds", 1);
    client_.RequestRealtimeMessages(false);
    client_.RequestBondValues(1);
    ASSERT_EQ(TheRequestQueue.Pending(), 2);
    EXPECT_EQ(TheRequestQueue.Slot(0).Kind, kRequestMessages);
    EXPECT_EQ(TheRequestQueue.Slot(0).SubKind, 2);
    EXPECT_EQ(TheRequestQueue.Slot(0).Market, 2);
    EXPECT_EQ(TheRequestQueue.Slot(1).Kind, kRequestBondValues);
    EXPECT_EQ(TheRequestQueue.Slot(1).SubKind, 2);
    EXPECT_EQ(TheRequestQueue.Slot(1).Market, 1);
    // The settings live in a singleton that outlasts this test, so the message switch is turned
    // off again.
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 0);
}

TEST_F(DataRequests, PasswordIsCutToElevenCharactersAndANameTableWithoutHeadComesWhole) {
    client_.RequestPasswordChange("abcdefghijklmnop");
    ASSERT_EQ(TheRequestQueue.Pending(), 1);
    // 11 of the 16 letters remain, followed by the terminator that a comparison as a C string
    // relies on.
    EXPECT_STREQ(TheRequestQueue.Slot(0).Code, "abcdefghijk");

    WriteCopper("codetemp.vx", "increment");
    // Read as little-endian numbers, the head holds 1 and 2 in four bytes each, then 3, 4 and 5 in
    // two bytes each. The record takes the 1 into Value3, the sum 3 + 4 = 7 into Word2 and the 5
    // into Word3.
    const uint8_t head[14] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 0, 5, 0};
    client_.RequestNameTableUpdate(0, head);
    EXPECT_TRUE(CopperExists("codetemp.vx"));
    const RequestRecord& update = TheRequestQueue.Slot(1);
    EXPECT_EQ(update.Value3, 1u);
    EXPECT_EQ(update.Word2, 7);
    EXPECT_EQ(update.Count, Copper()->capacity);
    EXPECT_EQ(update.Word3, 5);
    // Without a head the saved increment has nothing to build on, so it is deleted along with the
    // request for the whole table.
    client_.RequestNameTableUpdate(0, nullptr);
    EXPECT_FALSE(CopperExists("codetemp.vx"));
}
