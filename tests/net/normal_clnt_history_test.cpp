// History replies end to end: a data request goes through the queue to the simulator, whose reply in several
// packets is written into the data tree and announced to the main frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "marketdata/hist_trend.h"
#include "net/data_requests.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/net/history_fixture.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/file_replace_count.h"
#include "win32/layer.h"

namespace {

using nettest::Pushes;
using quotesim::Channel;

PackedDateTime At(int month, int day, int hour = 0, int minute = 0) {
    return PackedDateTime::Make(2026, month, day, hour, minute);
}

class HistoryReplies : public nettest::MarketsFixture {
  protected:
    void SetUp() override {
        nettest::MarketsFixture::SetUp();
        ESockWnd::CreateShared();
        quotesim::Options options;
        options.tradingDate = kTradingDate;
        ASSERT_TRUE(sim_.Start(options));
        client_ = new TNormalClnt;
        SetInfoClient(client_);  // the registry owns it
        // The client cleared the rights when it was made.
        MarketRightTable[0] = {2100, 0xFFFFFFFFu};
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
        ASSERT_TRUE(client_->ArmEvents());
        ASSERT_TRUE(sim_.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
        copper_ = CodeIndex("cu2601");
        ASSERT_GE(copper_, 0);
    }
    void TearDown() override {
        DestroyInfoClient();
        sim_.Stop();
        ESockWnd::DeleteShared();
        nettest::MarketsFixture::TearDown();
    }
    // Every queued request answered, and the pushes of that type counted.
    bool AnsweredWith(uint16_t type, size_t pushes) {
        return vxtest::PumpUntil([&] {
            size_t n = 0;
            for (const auto& p : Pushes()) n += p.type == type;
            return TheRequestQueue.Pending() == 0 && n >= pushes;
        });
    }
    std::vector<quotesim::Frame> Requests(uint8_t type) const {
        std::vector<quotesim::Frame> out;
        for (const auto& f : sim_.Requests(Channel::Info))
            if (f.fields.type == type) out.push_back(f);
        return out;
    }
    uint32_t CopperStock() const { return STKPTR(&GetMarket(0)->nameTable[copper_]).ToInt(); }

    quotesim::QuoteSim sim_;
    TNormalClnt* client_ = nullptr;
    int copper_ = -1;
};

// The client's bar handler, as the packets of one reply reach it.
struct BarReplyClient : TNormalClnt {
    using TNormalClnt::ReplyBars;
    void Packet(int index, int count) {
        header_.packetIndex = uint8_t(index);
        header_.packetCount = uint8_t(count);
    }
};

using BarReplies = nettest::MarketsFixture;

// One packet of one-minute copper bars, the last of its reply.
std::string CopperBarReply(const std::vector<PackedDateTime>& times) {
    std::string body(28, '\0');
    body[0] = 1;
    const uint16_t market = 2100;
    memcpy(&body[1], &market, 2);
    memcpy(&body[3], "cu2601", 6);
    const uint32_t asked = 500;
    memcpy(&body[24], &asked, 4);
    for (PackedDateTime t : times) {
        std::string bar(46, '\0');
        const uint32_t time = t.Value();
        const int32_t close = 1000;
        memcpy(&bar[2], &time, 4);
        memcpy(&bar[6], &close, 4);
        body += bar;
    }
    return body;
}

// Copper's one-minute bars of 1/2 and of today from 09:00 to the minute before the clock's 10:30.
std::vector<PackedDateTime> CopperMinutes() {
    std::vector<PackedDateTime> times = {At(1, 2, 14, 59)};
    for (int m = 0; m < 90; ++m) times.push_back(At(1, 5, 9 + m / 60, m % 60));
    return times;
}

// The repeat asks for a stale file over a minute, the file rewritten alike after each (its time read as 15:10 the
// day before), the clock stepping 50 ms at a time: the ticks at which a request went out.
std::vector<uint32_t> AsksOverAMinute(TNormalClnt& client, int copper, const std::function<void()>& rewrite) {
    std::vector<uint32_t> asked;
    const uint32_t start = GetTickCount();
    for (uint32_t t = 0; t <= 60000; t += 50) {
        TheRequestQueue.Reset();
        client.RequestHistoryBars(0, copper, 0, 0, 1, 0, 7);
        if (TheRequestQueue.Pending() > 0) {
            asked.push_back(GetTickCount() - start);
            rewrite();
        }
        VxAdvanceClock(50);
    }
    return asked;
}

}  // namespace

TEST_F(BarReplies, APacketedReplyIsMergedInMemoryAndItsFileWrittenOnce) {
    WriteCopper("min1/cu2601.m12", nettest::BarFile({At(1, 1, 9, 1)}));
    const std::string stored = CopperFile("min1/cu2601.m12");
    BarReplyClient client;
    const uint64_t savesBefore = VxWholeFileReplaceCount();
    for (int packet = 0; packet < 4; ++packet) {
        std::string body(28, '\0');
        body[0] = 1;  // one-minute bars
        const uint16_t market = 2100;
        memcpy(&body[1], &market, 2);
        memcpy(&body[3], "cu2601", 6);
        const uint32_t asked = 500;
        memcpy(&body[24], &asked, 4);
        for (int i = 0; i < 125; ++i) {
            std::string bar(46, '\0');
            const int n = packet * 125 + i;
            const uint32_t time = At(1, 2 + n / 300, 9 + n % 300 / 60, n % 60).Value();
            const int32_t close = 1000 + n;
            memcpy(&bar[2], &time, 4);
            memcpy(&bar[6], &close, 4);
            body += bar;
        }
        client.Packet(packet, 4);
        client.ReplyBars(body.data(), int(body.size()), packet == 3);
        if (packet < 3) {
            EXPECT_EQ(CopperFile("min1/cu2601.m12"), stored) << "written after packet " << packet;
        }
    }
    EXPECT_EQ(VxWholeFileReplaceCount() - savesBefore, 1u) << "one reply, one save";
    const auto bars = nettest::Bars(CopperFile("min1/cu2601.m12"));
    ASSERT_EQ(bars.size(), 501u);
    EXPECT_EQ(bars[0].time, At(1, 1, 9, 1).Value());
    for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].time, bars[i].time) << i;
    EXPECT_EQ(bars.back().close, 1499);
}

TEST_F(BarReplies, AFileJustDownloadedIsNotAskedForAgainWhenItsOwnTimeReadsOlder) {
    const std::string file = "min1/cu2601.m12";
    WriteCopper(file, nettest::BarFile(CopperMinutes()));
    ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath(file).c_str(), At(1, 2, 7, 10)));
    BarReplyClient client;
    const int copper = CodeIndex("cu2601");
    client.RequestHistoryBars(0, copper, 0, 0, 1, 0, 7);
    ASSERT_EQ(TheRequestQueue.Pending(), 1);
    TheRequestQueue.Reset();
    // The reply brings today's bars again; the file system then reads its time back as 09:00 in the market.
    const std::vector<PackedDateTime> minutes = CopperMinutes();
    const std::vector<PackedDateTime> today(minutes.begin() + 1, minutes.end());
    const std::string reply = CopperBarReply(today);
    client.Packet(0, 1);
    client.ReplyBars(reply.data(), int(reply.size()), true);
    ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath(file).c_str(), At(1, 5, 1, 0)));
    const std::string written = CopperFile(file);
    for (int i = 0; i < 50; ++i) client.RequestHistoryBars(0, copper, 0, 0, 1, 0, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
    EXPECT_EQ(CopperFile(file), written) << "not trimmed";
    // The next minute asks once, as for any file.
    SetClock(2026, 1, 5, 10, 31);
    client.RequestHistoryBars(0, copper, 0, 0, 1, 0, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 1);
}

TEST_F(BarReplies, AFileThatStaysStaleAfterEachDownloadIsAskedForLessAndLessOften) {
    const std::string file = "min1/cu2601.m12";
    const std::string bars = nettest::BarFile(CopperMinutes());
    auto rewrite = [&] {
        WriteCopper(file, bars);
        ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath(file).c_str(), At(1, 2, 7, 10)));
    };
    rewrite();
    VxSetClockOverride(VxNowUtcMillis());
    TNormalClnt client;
    const std::vector<uint32_t> asked = AsksOverAMinute(client, CodeIndex("cu2601"), rewrite);
    // Twice at once, then after 1, 2, 4, 8, 16 and 32 seconds: seven in the minute, not 1200.
    EXPECT_EQ(asked, (std::vector<uint32_t>{0, 50, 1050, 3050, 7050, 15050, 31050})) << ::testing::PrintToString(asked);
    // A file that ends at another bar is asked for at once.
    std::vector<PackedDateTime> more = CopperMinutes();
    more.push_back(At(1, 5, 10, 30));
    WriteCopper(file, nettest::BarFile(more));
    ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath(file).c_str(), At(1, 2, 7, 10)));
    TheRequestQueue.Reset();
    client.RequestHistoryBars(0, CodeIndex("cu2601"), 0, 0, 1, 0, 7);
    EXPECT_EQ(TheRequestQueue.Pending(), 1);
    VxSetClockOverride(std::nullopt);
}

TEST_F(HistoryReplies, FiveHundredBarsArriveInPacketsAndEndWithTheExtraPush) {
    // A stale file: the last date goes, and the bars after the kept ones are asked for, 500 of them.
    std::vector<PackedDateTime> times = {At(1, 1, 9, 1), At(1, 1, 9, 2), At(1, 2, 9, 1)};
    WriteCopper("min1/cu2601.m12", nettest::BarFile(times));
    ASSERT_TRUE(SetFileWriteTimeUtc(CopperPath("min1/cu2601.m12").c_str(), At(1, 2, 7, 0)));
    client_->RequestHistoryBars(0, copper_, 0, 0, 1, 0, 9);
    ASSERT_TRUE(AnsweredWith(kServerPushBars, 5));

    auto requests = Requests(kFrameHistoryBars);
    ASSERT_EQ(requests.size(), 1u);
    uint32_t asked;
    memcpy(&asked, requests[0].body.data() + 24, 4);
    EXPECT_EQ(asked, 500u);

    std::vector<uint16_t> progress;
    for (const auto& p : Pushes()) {
        EXPECT_EQ(p.stock, CopperStock());
        progress.push_back(p.progress);
    }
    EXPECT_EQ(progress, (std::vector<uint16_t>{25 << 8 | 1, 50 << 8 | 1, 75 << 8 | 1, 100 << 8 | 1, 0xFF01}));

    auto bars = nettest::Bars(CopperFile("min1/cu2601.m12"));
    ASSERT_EQ(bars.size(), 502u);
    EXPECT_EQ(bars[1].time, At(1, 1, 9, 2).Value());
    for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].time, bars[i].time) << i;
    EXPECT_EQ(bars.back().time, At(1, 5, 15, 0).Value());
}

TEST_F(HistoryReplies, AShortTickFileLeadsToAFurtherTickRequest) {
    client_->RequestTicks(0, copper_, 4);
    // The day has 6120 ticks (copper's night from 21:00 to 01:00, then its day); a request brings at most 2000. The
    // queue is free as soon as the last reply is handled, while the push that reports the whole day is still posted:
    // the wait ends with that push.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        bool whole = false;
        for (const auto& p : Pushes()) whole = whole || (p.type == kServerPushTicks && p.progress == 100);
        return whole && Requests(kFrameTicks).size() == 4 && TheRequestQueue.Pending() == 0;
    }));
    auto requests = Requests(kFrameTicks);
    uint32_t held;
    memcpy(&held, requests[1].body.data() + 23, 4);
    EXPECT_EQ(held, 2000u);

    const std::string file = CopperFile("tick/cu2601.tk1");
    ASSERT_EQ(file.size(), sizeof(TickFileHeader) + 6120 * sizeof(TickRecord));
    TickFileHeader header;
    memcpy(&header, file.data(), sizeof header);
    EXPECT_EQ(header.dayTotal, 6120u);
    EXPECT_TRUE(header.clock == Copper()->marketClock);
    ASSERT_FALSE(Pushes().empty());
    EXPECT_EQ(Pushes().back().type, kServerPushTicks);
    EXPECT_EQ(Pushes().back().progress, 100);
    // The quote caught up with the day's last tick.
    TickRecord last;
    memcpy(&last, file.data() + file.size() - sizeof last, sizeof last);
    const double quoteVolume = Copper()->quotes[copper_].totalVolume;
    const double lastVolume = last.volume;
    EXPECT_EQ(quoteVolume, lastVolume);
}

TEST_F(HistoryReplies, TrendFirstPacketReplacesTheLastStoredPoint) {
    TrendFileHeader header{};
    header.clock = DateTimeParts(2026, 1, 5, 9, 10, 0);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    TrendPoint stale{};
    stale.price = -1;
    for (int i = 0; i < 3; ++i) bytes.append(reinterpret_cast<const char*>(&stale), sizeof stale);
    WriteCopper("trend/cu2601.tr4", bytes);

    client_->RequestTrend(0, copper_, 2);
    ASSERT_TRUE(AnsweredWith(kServerPushTrend, 3));
    const std::string file = CopperFile("trend/cu2601.tr4");
    // Points 0 and 1 stay; from point 2 on the day's 511 points (its night's 240 minutes first) came from the server.
    ASSERT_EQ(file.size(), sizeof(TrendFileHeader) + 511 * sizeof(TrendPoint));
    TrendPoint points[3];
    memcpy(points, file.data() + sizeof(TrendFileHeader), sizeof points);
    EXPECT_EQ(points[1].price, -1);
    EXPECT_GT(points[2].price, 0);
    EXPECT_GT(points[2].restVolume, 0.0f);
    // Three packets of at most 180 points.
    EXPECT_EQ(Pushes()[0].progress, 33);
    EXPECT_EQ(Pushes()[1].progress, 66);
    EXPECT_EQ(Pushes()[2].progress, 100);
}

// The market's day is reset (a night market's day changes at its open) while a trend request of the day before is
// on the wire: its reply, which starts at the point the old file held, is not laid over the new day's file, and the
// reload's own request goes out rather than waiting for it as a repeat.
TEST_F(HistoryReplies, ATrendReplyOwedFromBeforeTheMarketsResetIsNotStoredAndTheReloadAsksAgain) {
    TrendFileHeader header{};
    header.clock = DateTimeParts(2026, 1, 5, 9, 10, 0);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    TrendPoint stale{};
    stale.price = -1;
    for (int i = 0; i < 3; ++i) bytes.append(reinterpret_cast<const char*>(&stale), sizeof stale);
    WriteCopper("trend/cu2601.tr4", bytes);
    client_->RequestTrend(0, copper_, 2);
    ASSERT_EQ(TheRequestQueue.InFlight(), 1);

    GetMarket(0)->ResetForNewDayWithTrend();
    TheRequestQueue.ForgetMarket(0);
    client_->RequestTrend(0, copper_, 2);
    ASSERT_TRUE(AnsweredWith(kServerPushTrend, 2));
    EXPECT_EQ(Requests(kFrameTrend).size(), 2u);
    const std::string file = CopperFile("trend/cu2601.tr4");
    // The day's 511 points (its night's 240 minutes first) from the opening point on, each once.
    ASSERT_EQ(file.size(), sizeof(TrendFileHeader) + 511 * sizeof(TrendPoint));
    TrendPoint first;
    memcpy(&first, file.data() + sizeof(TrendFileHeader), sizeof first);
    EXPECT_GT(first.price, 0);
}

// The same for tick details: the day before's deals, owed when the market's day was reset, do not replace the new
// day's file, and the reload's request goes out rather than counting as pending.
TEST_F(HistoryReplies, ATickDetailReplyOwedFromBeforeTheMarketsResetIsNotStoredAndTheReloadAsksAgain) {
    client_->RequestTickDetail(0, copper_, 50, 6);
    ASSERT_EQ(TheRequestQueue.InFlight(), 1);

    GetMarket(0)->ResetForNewDayWithTrend();
    TheRequestQueue.ForgetMarket(0);
    client_->RequestTickDetail(0, copper_, 30, 6);
    ASSERT_TRUE(AnsweredWith(kServerPushSecondTicks, 1));
    EXPECT_EQ(Requests(kFrameTickDetails).size(), 2u);
    size_t pushes = 0;
    for (const auto& p : Pushes()) pushes += p.type == kServerPushSecondTicks;
    EXPECT_EQ(pushes, 1u) << "the forgotten reply was told to the views";
    EXPECT_EQ(CopperFile("tick/cu2601.nt2").size(), sizeof(TickFileHeader) + 30 * sizeof(TickRecord));
}

TEST_F(HistoryReplies, TrendFollowsTheSessionsOfTheVariety) {
    // Rubber trades its night from 21:00 to 23:00, breaks from 10:15 to 10:30 and resumes at 13:30: 345 minutes and
    // the opening point.
    const int rubber = CodeIndex("ru2601");
    ASSERT_GE(rubber, 0);
    client_->RequestTrend(0, rubber, 2);
    ASSERT_TRUE(AnsweredWith(kServerPushTrend, 1));
    const std::string file = CopperFile("trend/ru2601.tr4");
    EXPECT_EQ(file.size(), sizeof(TrendFileHeader) + 346 * sizeof(TrendPoint));
}

TEST_F(HistoryReplies, PastDayTrendGoesIntoTheStoreAndTheViewsAreTold) {
    client_->RequestHistoryTrend(0, copper_, At(1, 2, 14, 30), 5);
    ASSERT_TRUE(AnsweredWith(kServerPushHistoryTrend, 1));
    char dayFile[32];
    snprintf(dayFile, sizeof dayFile, "htrend/cu2601%u.ot4", At(1, 2).Value());
    EXPECT_FALSE(CopperExists(dayFile));
    EXPECT_EQ(Pushes().back().stock, CopperStock());

    std::vector<HistTrendPoint> points(kMaxHistTrendPoints);
    int count = 0;
    int32_t base = 0;
    ASSERT_TRUE(Copper()->ReadHistTrendDay(copper_, DateTimeParts(2026, 1, 2), points.data(), count, base, nullptr));
    ASSERT_EQ(count, 271);
    // The minute without trades repeats the one before it.
    EXPECT_EQ(points[2].price, points[1].price);
    const double repeated = points[2].volume, before = points[1].volume, after = points[3].volume;
    EXPECT_EQ(repeated, before);
    EXPECT_GT(after, before);
}

TEST_F(HistoryReplies, WeightsInTwoPacketsCarryTheTimeOfTheDownload) {
    MarketRightTable[1] = {1000, 0xFFFFFFFFu};
    TMarketData* stocks = GetMarket(1);
    const int stock = stocks->FindCodeIndex("600001");
    ASSERT_GE(stock, 0);
    client_->RequestWeights(1, stock, 3);
    ASSERT_TRUE(AnsweredWith(kServerPushWeights, 1));
    const std::string weights = markets_.ReadData("sh/weight/600001.wgt");
    ASSERT_EQ(weights.size(), 3u * 36);
    // Oldest first, in the file's unsigned layout: a bonus, a rights issue at a price, a dividend.
    uint32_t field[3][9];
    memcpy(field, weights.data(), sizeof field);
    EXPECT_LT(field[0][0], field[1][0]);
    EXPECT_LT(field[1][0], field[2][0]);
    EXPECT_EQ(field[0][1], 10000u);
    EXPECT_EQ(field[1][2], 30000u);
    EXPECT_GT(field[1][3], 0u);
    EXPECT_GT(field[2][4], 0u);
    DateTimeParts written;
    ASSERT_TRUE(FileMarketTime((markets_.Tree().Data() + "/sh/weight/600001.wgt").c_str(), 1, written));
    EXPECT_TRUE(written == DateTimeParts(2026, 1, 5, 10, 30, 0));
    // Asked again the same day: the file is current.
    TheRequestQueue.Reset();
    client_->RequestWeights(1, stock, 3);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
}

TEST_F(HistoryReplies, TickDetailsStartAnewWithEachReply) {
    WriteCopper("tick/cu2601.nt2", std::string(1000, 'x'));
    client_->RequestTickDetail(0, copper_, 50, 6);
    ASSERT_TRUE(AnsweredWith(kServerPushSecondTicks, 1));
    EXPECT_EQ(CopperFile("tick/cu2601.nt2").size(), sizeof(TickFileHeader) + 50 * sizeof(TickRecord));
}

TEST_F(HistoryReplies, AFailedWriteLeavesNoPartialFileAndTheViewsAreToldAllTheSame) {
    {
        vxtest::ScopedFault fault(VxFault::FileWrite, 2);  // the header goes, the ticks fail
        client_->RequestTickDetail(0, copper_, 50, 6);
        ASSERT_TRUE(AnsweredWith(kServerPushSecondTicks, 1));
    }
    EXPECT_FALSE(CopperExists("tick/cu2601.nt2"));
    MarketRightTable[1] = {1000, 0xFFFFFFFFu};
    const int stock = GetMarket(1)->FindCodeIndex("600001");
    {
        vxtest::ScopedFault fault(VxFault::FileWrite, 1);
        client_->RequestWeights(1, stock, 3);
        ASSERT_TRUE(AnsweredWith(kServerPushWeights, 1));
    }
    EXPECT_FALSE(markets_.DataExists("sh/weight/600001.wgt"));
}

TEST_F(HistoryReplies, ACodeThatIsNoFileNameIsNeverWritten) {
    // A name table from the server may hold any code; the reply for it is dropped, the connection stays.
    strcpy(Copper()->nameTable[copper_].code, "..\\cu");
    Copper()->NameTableChanged();
    std::string body(26 + 24 + 44, '\0');
    const uint16_t id = 2100;
    memcpy(&body[0], &id, 2);
    memcpy(&body[2], "..\\cu", 5);
    ASSERT_TRUE(sim_.SendReply(Channel::Info, kFrameTrend, body, false));
    client_->RequestTickDetail(0, CodeIndex("al2601"), 50, 6);
    ASSERT_TRUE(AnsweredWith(kServerPushSecondTicks, 1));
    for (const auto& p : Pushes()) EXPECT_NE(p.type, kServerPushTrend);
    EXPECT_FALSE(CopperExists("cu.tr4"));
    EXPECT_FALSE(markets_.DataExists("cu.tr4"));
    EXPECT_NE(client_->GetSocket(), INVALID_SOCKET);
}

TEST_F(HistoryReplies, PastDayTrendWithAFailedWriteIsNotHandedOverAndTheViewsStopWaiting) {
    {
        vxtest::ScopedFault fault(VxFault::FileWrite, 3);  // header and the first point go, the second fails
        client_->RequestHistoryTrend(0, copper_, At(1, 2), 5);
        ASSERT_TRUE(AnsweredWith(kServerPushHistoryTrend, 1));
    }
    char dayFile[32];
    snprintf(dayFile, sizeof dayFile, "htrend/cu2601%u.ot4", At(1, 2).Value());
    EXPECT_FALSE(CopperExists(dayFile));
    std::vector<HistTrendPoint> points(kMaxHistTrendPoints);
    int count = 0;
    int32_t base = 0;
    EXPECT_FALSE(Copper()->ReadHistTrendDay(copper_, DateTimeParts(2026, 1, 2), points.data(), count, base, nullptr));
}
