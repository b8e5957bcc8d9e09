// What the quote simulator sends arrives as frames the clients' checks read: replies in packets, and each kind of
// malformed frame refused by the header check or the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/lcompress_lite.h"
#include "net/normal_clnt.h"
#include "tools/marketgen/day_path.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/trading_day.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "testing/harness.h"

namespace {

using quotesim::Channel;
using quotesim::Malformed;

class SimulatorFrames : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
    }
    void TearDown() override { ESockWnd::DeleteShared(); }
    // The simulator again on another trading date.
    void StartOn(int tradingDate) {
        sim_.Stop();
        clients_[0] = clients_[1] = 0;
        quotesim::Options options;
        options.tradingDate = tradingDate;
        ASSERT_TRUE(sim_.Start(options));
    }

    // Connects a fresh client on the channel and waits until the simulator has it.
    std::unique_ptr<TNormalClnt> Client(Channel channel) {
        auto client = std::make_unique<TNormalClnt>();
        EXPECT_TRUE(client->Create());
        EXPECT_EQ(client->ConnectVia("127.0.0.1", sim_.Port(channel)), kPathOpen);
        EXPECT_TRUE(sim_.WaitForClients(channel, ++clients_[static_cast<int>(channel)], vxtest::kWaitLimitMs));
        return client;
    }

    static int ReceiveUpTo(ESock& s, char* buffer, int want) {
        int got = 0;
        while (got < want) {
            int n = s.Receive(buffer + got, want - got, 0);
            if (n < 1) break;
            got += n;
        }
        return got;
    }

    // A day's ticks request for the contract from the one held on, at most wanted of them.
    static std::string TicksRequest(uint16_t market, const std::string& code, uint32_t from, uint16_t wanted) {
        std::string body(33, '\0');
        memcpy(&body[0], &market, 2);
        memcpy(&body[2], code.data(), code.size());
        memcpy(&body[23], &from, 4);
        memcpy(&body[27], &wanted, 2);
        quotesim::FrameFields fields;
        fields.type = kFrameTicks;
        return quotesim::FrameBytes(fields, body);
    }

    // A served trend record's price, cumulative volume and average.
    struct TrendPoint {
        int32_t price = 0;
        double volume = 0;
        int32_t average = 0;
    };
    static TrendPoint PointOf(const std::string& record) {
        TrendPoint p;
        memcpy(&p.price, &record[0], 4);
        memcpy(&p.volume, &record[8], 8);
        memcpy(&p.average, &record[40], 4);
        return p;
    }
    // The 44-byte records of the day's trend the info channel serves for one contract, across its packets.
    // updates: the count of updates the first packet's head says the day's average was taken over.
    static std::vector<std::string> ServedTrend(TNormalClnt& client, uint16_t market, const std::string& code,
                                                uint32_t* updates = nullptr) {
        std::string body(26, '\0');
        memcpy(&body[0], &market, 2);
        memcpy(&body[2], code.data(), code.size());
        quotesim::FrameFields fields;
        fields.type = kFrameTrend;
        const std::string request = quotesim::FrameBytes(fields, body);
        std::vector<std::string> points;
        if (client.Send(request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
            return points;
        static char frame[kFrameHeaderSize + kMaxFrameBody];
        for (int packet = 0; packet < 20; ++packet) {
            if (ReceiveUpTo(client, frame, kFrameHeaderSize) != kFrameHeaderSize) break;
            const FrameHeader header = ReadFrameHeader(frame);
            if (ReceiveUpTo(client, frame, header.bodyLength) != static_cast<int>(header.bodyLength)) break;
            const size_t skip = header.packetIndex == 0 ? 50 : 26;
            if (header.packetIndex == 0 && updates && header.bodyLength >= 50) memcpy(updates, frame + 46, 4);
            for (size_t at = skip; at + 44 <= header.bodyLength; at += 44) points.emplace_back(frame + at, 44);
            if (header.packetIndex + 1 >= header.packetCount) break;
        }
        return points;
    }

    // The times of the newest bars of a class (1 minute, 4 five minutes, 8 days), newest last; one packet's worth.
    static std::vector<uint32_t> BarTimes(TNormalClnt& client, uint8_t barClass, uint16_t market,
                                          const std::string& code, uint32_t wanted) {
        std::string body(40, '\0');
        body[0] = char(barClass);
        memcpy(&body[1], &market, 2);
        memcpy(&body[3], code.data(), code.size());
        memcpy(&body[24], &wanted, 4);
        quotesim::FrameFields fields;
        fields.type = kFrameHistoryBars;
        const std::string request = quotesim::FrameBytes(fields, body);
        std::vector<uint32_t> times;
        if (client.Send(request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
            return times;
        static char frame[kFrameHeaderSize + kMaxFrameBody];
        if (ReceiveUpTo(client, frame, kFrameHeaderSize) != kFrameHeaderSize) return times;
        const FrameHeader header = ReadFrameHeader(frame);
        EXPECT_EQ(header.type, kFrameHistoryBars);
        EXPECT_EQ(header.bodyLength, 28 + int(wanted) * 46);
        if (ReceiveUpTo(client, frame, header.bodyLength) != header.bodyLength) return times;
        for (int i = 0; 28 + 46 * (i + 1) <= header.bodyLength; ++i) {
            uint32_t time = 0;
            memcpy(&time, frame + 28 + 46 * i + 2, 4);
            times.push_back(time);
        }
        return times;
    }

    // A served bar: its time and the prices and volume it carries.
    struct Bar {
        uint32_t time = 0;
        int32_t close = 0, open = 0, high = 0, low = 0;
        double volume = 0;
        int32_t settlement = 0;
        uint32_t interest = 0;
        bool operator==(const Bar&) const = default;
    };
    // The newest bars of a class, newest last, across the reply's packets.
    static std::vector<Bar> Bars(TNormalClnt& client, uint8_t barClass, uint16_t market, const std::string& code,
                                 uint32_t wanted) {
        std::string body(40, '\0');
        body[0] = char(barClass);
        memcpy(&body[1], &market, 2);
        memcpy(&body[3], code.data(), code.size());
        memcpy(&body[24], &wanted, 4);
        quotesim::FrameFields fields;
        fields.type = kFrameHistoryBars;
        const std::string request = quotesim::FrameBytes(fields, body);
        std::vector<Bar> bars;
        if (client.Send(request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size()))
            return bars;
        static char frame[kFrameHeaderSize + kMaxFrameBody];
        for (int packet = 0; packet < 40; ++packet) {
            if (ReceiveUpTo(client, frame, kFrameHeaderSize) != kFrameHeaderSize) break;
            const FrameHeader header = ReadFrameHeader(frame);
            if (ReceiveUpTo(client, frame, header.bodyLength) != header.bodyLength) break;
            for (int at = 28; at + 46 <= header.bodyLength; at += 46) {
                Bar b;
                memcpy(&b.time, frame + at + 2, 4);
                memcpy(&b.close, frame + at + 6, 4);
                memcpy(&b.open, frame + at + 10, 4);
                memcpy(&b.high, frame + at + 14, 4);
                memcpy(&b.low, frame + at + 18, 4);
                memcpy(&b.volume, frame + at + 22, 8);
                memcpy(&b.settlement, frame + at + 38, 4);
                memcpy(&b.interest, frame + at + 30, 4);
                bars.push_back(b);
            }
            if (header.packetIndex + 1 >= header.packetCount) break;
        }
        return bars;
    }

    quotesim::QuoteSim sim_;
    int clients_[2] = {0, 0};
};

}  // namespace

TEST_F(SimulatorFrames, MalformedFramesAreRefusedByTheChecks) {
    struct Case {
        Malformed kind;
        bool headerAccepted;
        int decodeResult;  // for a body that arrives whole
    };
    for (auto c : std::vector<Case>{{Malformed::BodyTooLong, false, 0},
                                    {Malformed::BadMagic, false, 0},
                                    {Malformed::IndexNotBelowCount, false, 0},
                                    {Malformed::MissingCompressedMagic, true, LCompressLite::kNoMagic},
                                    {Malformed::UndecodableCode, true, LCompressLite::kUndecodable},
                                    {Malformed::HeaderOnly, true, -1}}) {
        auto client = Client(Channel::Info);
        ASSERT_TRUE(sim_.SendMalformed(Channel::Info, c.kind));
        char frame[kFrameHeaderSize + kMaxFrameBody + 1];
        ASSERT_EQ(ReceiveUpTo(*client, frame, kFrameHeaderSize), kFrameHeaderSize);
        FrameHeader header = ReadFrameHeader(frame);
        EXPECT_EQ(FrameHeaderAccepted(header, false), c.headerAccepted) << static_cast<int>(c.kind);
        if (!c.headerAccepted) continue;
        int body = ReceiveUpTo(*client, frame, header.bodyLength);
        if (c.decodeResult < 0) {
            EXPECT_LT(body, header.bodyLength);  // the connection ended inside the body
            continue;
        }
        ASSERT_EQ(body, header.bodyLength);
        ASSERT_TRUE(header.flags & kFrameCompressed);
        auto decoder = std::make_unique<LCompressLite>();
        std::vector<char> out(kDecompressBufferSize);
        int length = 0;
        EXPECT_EQ(decoder->Decode(frame, body, out.data(), kDecompressBufferSize, &length), c.decodeResult);
    }
}

TEST_F(SimulatorFrames, RealtimeChannelAloneTakesTheSlowNetworkMagic) {
    auto client = Client(Channel::Realtime);
    quotesim::FrameFields fields;
    fields.magic = quotesim::kSlowNetworkMagic;
    fields.type = kFrameMessages;
    ASSERT_TRUE(sim_.SendBytes(Channel::Realtime, quotesim::FrameBytes(fields, "slow")));
    char frame[14];
    ASSERT_EQ(ReceiveUpTo(*client, frame, sizeof frame), 14);
    FrameHeader header = ReadFrameHeader(frame);
    EXPECT_TRUE(FrameHeaderAccepted(header, true));
    EXPECT_FALSE(FrameHeaderAccepted(header, false));
}

TEST_F(SimulatorFrames, LongReplyArrivesInNumberedPackets) {
    auto client = Client(Channel::Info);
    std::string data;
    for (int i = 0; data.size() < 30000; ++i) data += "cu2601," + std::to_string(72000 + i % 97) + ";";
    ASSERT_TRUE(sim_.SendReply(Channel::Info, kFrameHistoryBars, data, true));
    auto decoder = std::make_unique<LCompressLite>();
    std::vector<char> out(kDecompressBufferSize);
    std::string joined;
    for (int index = 0;; ++index) {
        char frame[kFrameHeaderSize + kMaxFrameBody];
        ASSERT_EQ(ReceiveUpTo(*client, frame, kFrameHeaderSize), kFrameHeaderSize);
        FrameHeader header = ReadFrameHeader(frame);
        ASSERT_TRUE(FrameHeaderAccepted(header, false));
        EXPECT_EQ(header.packetIndex, index);
        ASSERT_EQ(ReceiveUpTo(*client, frame, header.bodyLength), header.bodyLength);
        int length = 0;
        ASSERT_EQ(decoder->Decode(frame, header.bodyLength, out.data(), kDecompressBufferSize, &length), 0);
        joined.append(out.data(), static_cast<size_t>(length));
        if (header.packetIndex + 1 >= header.packetCount) break;
    }
    EXPECT_EQ(joined, data);
}

TEST_F(SimulatorFrames, RequestHandlersAnswerOnTheirChannel) {
    sim_.OnRequest(Channel::Info, kFrameHeartbeat,
                   [](quotesim::QuoteSim& sim, Channel channel, int client, const quotesim::Frame& request) {
                       sim.SendReply(channel, request.fields.type, "pong", false, client);
                   });
    auto client = Client(Channel::Info);
    const char heartbeat[10] = {'&', 1, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(client->Send(heartbeat, 10, 0), 10);
    char frame[14];
    ASSERT_EQ(ReceiveUpTo(*client, frame, sizeof frame), 14);
    FrameHeader header = ReadFrameHeader(frame);
    EXPECT_EQ(header.type, kFrameHeartbeat);
    EXPECT_EQ(header.flags & kFrameCompressed, 0);
    EXPECT_EQ(std::string(frame + 10, 4), "pong");
    // A request whose header no server accepts drops the client.
    const char broken[10] = {'&', 1, 1, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(client->Send(broken, 10, 0), 10);
    EXPECT_EQ(ReceiveUpTo(*client, frame, 1), 0);
    EXPECT_EQ(sim_.RefusedRequests(Channel::Info), 1);
}

TEST_F(SimulatorFrames, NightSessionTicksFallOnTheEveningBeforeAndTheSmallHoursAfter) {
    // Crude oil trades from 21:00 to 02:30, then the trading day's sessions; on Monday 2026-01-12 its night began on
    // Friday evening and ran into Saturday.
    ASSERT_NO_FATAL_FAILURE(StartOn(20260112));
    std::string code;
    for (const auto& market : sim_.Market().Markets())
        if (market.id == 2400 && !market.instruments.empty()) code = market.instruments[0].code;
    ASSERT_FALSE(code.empty());
    auto client = Client(Channel::Info);
    struct Case {
        uint32_t from;  // ticks held, one every five seconds
        uint32_t month, day, hour, minute;
    };
    for (Case c : std::vector<Case>{{0, 1, 9, 21, 0}, {3 * 60 * 12, 1, 10, 0, 0}, {330 * 12, 1, 12, 9, 0}}) {
        std::string body(33, '\0');
        const uint16_t market = 2400, wanted = 1;
        memcpy(&body[0], &market, 2);
        memcpy(&body[2], code.data(), code.size());
        memcpy(&body[23], &c.from, 4);
        memcpy(&body[27], &wanted, 2);
        quotesim::FrameFields fields;
        fields.type = kFrameTicks;
        const std::string request = quotesim::FrameBytes(fields, body);
        ASSERT_EQ(client->Send(request.data(), static_cast<int>(request.size()), 0), static_cast<int>(request.size()));
        char frame[kFrameHeaderSize + kMaxFrameBody];
        ASSERT_EQ(ReceiveUpTo(*client, frame, kFrameHeaderSize), kFrameHeaderSize);
        FrameHeader header = ReadFrameHeader(frame);
        ASSERT_EQ(header.type, kFrameTicks);
        ASSERT_EQ(header.bodyLength, 33 + 21);
        ASSERT_EQ(ReceiveUpTo(*client, frame, header.bodyLength), header.bodyLength);
        uint32_t total = 0, time = 0;
        memcpy(&total, frame + 29, 4);
        memcpy(&time, frame + 33, 4);
        EXPECT_EQ(total, (330u + 225u) * 12u);
        EXPECT_EQ(time >> 23 & 0xF, c.month) << c.from;
        EXPECT_EQ(time >> 18 & 0x1F, c.day) << c.from;
        EXPECT_EQ(time >> 12 & 0x3F, c.hour) << c.from;
        EXPECT_EQ(time >> 6 & 0x3F, c.minute) << c.from;
    }
}

// Once the feed has pushed a contract, its day's ticks end at the feed's last quote and agree with it: none after
// its time, every price within its high and low, the last its last price, volume and open interest its figures.
TEST_F(SimulatorFrames, TheDaysTicksEndAtTheFeedsLastQuoteAndKeepWithinItsHighAndLow) {
    // A trading day whose night is held (the evening before 2026-01-05 was before the New Year holiday).
    ASSERT_NO_FATAL_FAILURE(StartOn(20260112));
    const marketgen::MarketDef* crude = sim_.Market().FindMarket(2400);
    ASSERT_NE(crude, nullptr);
    const std::string code = crude->instruments.at(0).code;
    quotesim::LiveFigures live;
    live.high = crude->instruments[0].basePrice + 40 * crude->varieties[0].tick;
    live.low = crude->instruments[0].basePrice - 30 * crude->varieties[0].tick;
    live.last = live.low + 10 * crude->varieties[0].tick;
    live.volume = 12340;
    live.openInterest = 1600;
    live.time = 221200;
    sim_.SetLiveSource([&](uint16_t market, uint16_t index, quotesim::LiveFigures& figures) {
        if (market != 2400 || index != 0) return false;
        figures = live;
        return true;
    });
    auto client = Client(Channel::Info);
    // Ticks from the one held on, at most 300 in one reply packet: the day's total and the records.
    auto ticksFrom = [&](uint32_t from, std::vector<std::string>& records) {
        const std::string request = TicksRequest(2400, code, from, 300);
        EXPECT_EQ(client->Send(request.data(), static_cast<int>(request.size()), 0), static_cast<int>(request.size()));
        static char frame[kFrameHeaderSize + kMaxFrameBody];
        EXPECT_EQ(ReceiveUpTo(*client, frame, kFrameHeaderSize), kFrameHeaderSize);
        const FrameHeader header = ReadFrameHeader(frame);
        EXPECT_EQ(header.type, kFrameTicks);
        EXPECT_EQ(ReceiveUpTo(*client, frame, header.bodyLength), header.bodyLength);
        uint32_t total = 0;
        memcpy(&total, frame + 29, 4);
        for (int at = 33; at + 21 <= static_cast<int>(header.bodyLength); at += 21)
            records.emplace_back(frame + at, 21);
        return total;
    };
    std::vector<std::string> records;
    const uint32_t total = ticksFrom(0, records);
    // Every five seconds from 21:00:00 to 22:12:00.
    ASSERT_EQ(total, 72u * 12u + 1u);
    while (records.size() < total) {
        const size_t before = records.size();
        ticksFrom(static_cast<uint32_t>(before), records);
        ASSERT_GT(records.size(), before);
    }
    double lastVolume = 0;
    for (const std::string& r : records) {
        int32_t price = 0;
        double volume = 0;
        uint32_t interest = 0;
        memcpy(&price, &r[5], 4);
        memcpy(&volume, &r[9], 8);
        memcpy(&interest, &r[17], 4);
        EXPECT_GE(price, live.low);
        EXPECT_LE(price, live.high);
        EXPECT_GE(volume, lastVolume);
        EXPECT_GT(interest, 0u);
        lastVolume = volume;
    }
    const std::string& last = records.back();
    uint32_t lastInterest = 0;
    memcpy(&lastInterest, &last[17], 4);
    EXPECT_EQ(lastInterest, live.openInterest);
    uint32_t time = 0;
    int32_t price = 0;
    memcpy(&time, &last[0], 4);
    memcpy(&price, &last[5], 4);
    EXPECT_EQ(time >> 12 & 0x3F, 22u);
    EXPECT_EQ(time >> 6 & 0x3F, 12u);
    EXPECT_EQ(time & 0x3F, 0u);
    EXPECT_EQ(price, live.last);
    EXPECT_EQ(lastVolume, live.volume);

    // A contract the feed has not pushed yet (a chart asks for its day as it subscribes) ends at the market's clock
    // all the same, so its live deals follow the history instead of landing before it.
    sim_.SetLiveSource([&](uint16_t, uint16_t, quotesim::LiveFigures& figures) {
        figures = quotesim::LiveFigures{};
        figures.time = live.time;
        return false;
    });
    records.clear();
    EXPECT_EQ(ticksFrom(0, records), 72u * 12u + 1u);
}

// The day bars a chart asks for run to the trading day before the simulator's trading date (Monday 2026-01-05):
// the trading day's own bar is the live one.
TEST_F(SimulatorFrames, DayBarsRunToTheTradingDayBefore) {
    const std::string code = sim_.Market().FindMarket(2100)->instruments.at(0).code;
    auto client = Client(Channel::Info);
    std::vector<uint32_t> days;
    for (uint32_t time : BarTimes(*client, 8, 2100, code, 3))
        days.push_back((time >> 16 & 0xF) * 100 + (time >> 11 & 0x1F));
    EXPECT_EQ(days, (std::vector<uint32_t>{1231, 101, 102})) << "newest last, trading days only";
}

// The day's change a chart counts is the board's: a future's trend head carries the day before's settlement price
// (the paper broker's) as the previous settlement, and its day bars their days' settlement prices, from which the
// next bar's change counts; a stock's carry its previous close and closes.
TEST_F(SimulatorFrames, TheTrendsHeadAndTheDayBarsCarryTheSettlementTheChangeCountsFrom) {
    quotesim::FeedOptions options;
    options.date = 20260105;
    options.time = 100000;
    options.elapsedMs = [] { return uint64_t(0); };
    quotesim::RealtimeFeed feed(sim_.Market(), options);
    feed.Serve(sim_);
    auto client = Client(Channel::Info);
    marketgen::QuoteBook books(sim_.Market());
    for (const uint16_t market : {2100, 2300, 1000}) {
        const std::string code = sim_.Market().FindMarket(market)->instruments.at(0).code;
        const bool settled = market != 1000;
        std::string body(26, '\0');
        memcpy(&body[0], &market, 2);
        memcpy(&body[2], code.data(), code.size());
        quotesim::FrameFields fields;
        fields.type = kFrameTrend;
        const std::string request = quotesim::FrameBytes(fields, body);
        ASSERT_EQ(client->Send(request.data(), static_cast<int>(request.size()), 0), static_cast<int>(request.size()));
        static char frame[kFrameHeaderSize + kMaxFrameBody];
        for (int packet = 0; packet < 20; ++packet) {
            ASSERT_EQ(ReceiveUpTo(*client, frame, kFrameHeaderSize), kFrameHeaderSize);
            const FrameHeader header = ReadFrameHeader(frame);
            ASSERT_EQ(ReceiveUpTo(*client, frame, header.bodyLength), header.bodyLength);
            if (header.packetIndex == 0) {
                int32_t previousClose = 0, previousSettlement = 0;
                memcpy(&previousClose, frame + 26, 4);
                memcpy(&previousSettlement, frame + 30, 4);
                EXPECT_EQ(previousSettlement, settled
                                                  ? books.Settlement(market, 0, marketgen::PreviousTradingDay(20260105))
                                                  : previousClose)
                    << code;
            }
            if (header.packetIndex + 1 >= header.packetCount) break;
        }
        const std::vector<Bar> bars = Bars(*client, 8, market, code, 3);
        ASSERT_EQ(bars.size(), 3u) << code;
        for (const Bar& bar : bars) {
            const int date = int((bar.time >> 20) * 10000 + (bar.time >> 16 & 0xF) * 100 + (bar.time >> 11 & 0x1F));
            EXPECT_EQ(bar.settlement, settled ? books.Settlement(market, 0, date) : bar.close) << code << " " << date;
        }
    }
    feed.Stop();
}

// On a trading day the feed is in, the minute bars run into the day up to the feed's clock, so the live bars the
// terminal builds from the feed follow them; none lies past the clock.
TEST_F(SimulatorFrames, MinuteBarsOfTheTradingDayEndAtTheFeedsClock) {
    quotesim::Options today;
    today.tradingDate = 20261216;
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start(today));
    quotesim::FeedOptions options;
    options.date = 20261216;
    options.time = 101000;
    options.elapsedMs = [] { return uint64_t(0); };
    quotesim::RealtimeFeed feed(sim.Market(), options);
    feed.Serve(sim);
    auto client = std::make_unique<TNormalClnt>();
    ASSERT_TRUE(client->Create());
    ASSERT_EQ(client->ConnectVia("127.0.0.1", sim.Port(Channel::Info)), kPathOpen);
    ASSERT_TRUE(sim.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
    const std::string code = sim.Market().FindMarket(2100)->instruments.at(0).code;
    struct Case {
        uint8_t barClass;
        uint32_t newest;  // hour * 100 + minute
    };
    for (const Case& c : {Case{1, 1010}, Case{4, 1010}}) {
        const std::vector<uint32_t> times = BarTimes(*client, c.barClass, 2100, code, 5);
        ASSERT_EQ(times.size(), 5u) << int(c.barClass);
        const uint32_t newest = times.back();
        EXPECT_EQ((newest >> 20) * 10000 + (newest >> 16 & 0xF) * 100 + (newest >> 11 & 0x1F), 20261216u);
        EXPECT_EQ((newest >> 6 & 0x1F) * 100 + (newest & 0x3F), c.newest) << int(c.barClass);
    }
    feed.Stop();
}

// In the session a future's trend runs into the quote the feed shows, minute by minute on the feed's own book, and
// ends at the volume the feed has traded, so the terminal's trend neither drops from the served morning to the live
// price nor puts the feed's whole volume in its last minute.
TEST_F(SimulatorFrames, InTheSessionAFuturesTrendEndsAtTheQuoteTheFeedShows) {
    quotesim::FeedOptions options;
    options.date = 20260105;  // the simulator's trading day
    options.time = 101000;
    options.elapsedMs = [] { return uint64_t(0); };
    quotesim::RealtimeFeed feed(sim_.Market(), options);
    feed.Serve(sim_);
    auto client = Client(Channel::Info);
    const uint16_t market = 2100;
    const std::string code = sim_.Market().FindMarket(market)->instruments.at(0).code;
    // The feed trades for a while first.
    std::string subscription(1030, '\0');
    memcpy(&subscription[0], &market, 2);
    const uint16_t one = 1;
    memcpy(&subscription[1024], &one, 2);
    ASSERT_TRUE(feed.Subscribe(0, subscription));
    for (int i = 0; i < 50; ++i) feed.NextFrames(0, 20);
    quotesim::LiveFigures shown;
    ASSERT_TRUE(sim_.DueFiguresOf(market, 0, shown));
    const std::vector<std::string> points = ServedTrend(*client, market, code);
    ASSERT_FALSE(points.empty());
    ASSERT_EQ(points.back().size(), 44u);
    const TrendPoint last = PointOf(points.back());
    EXPECT_EQ(last.price, shown.last);
    EXPECT_EQ(last.volume, shown.volume);
    feed.Stop();
}

// The terminal's average line goes on from the trend's last average with the live quotes: the quote's day turnover
// is what the trend's minutes traded at their prices, and the trend's head says over how many updates its average
// was taken, so neither the quote's average nor the line's steps where the live minutes begin.
TEST_F(SimulatorFrames, TheLiveAverageGoesOnFromTheTrendsAverage) {
    for (uint16_t market : {uint16_t(2100), uint16_t(2300)}) {
        quotesim::FeedOptions options;
        options.date = 20260105;  // the simulator's trading day
        options.time = 101000;
        options.elapsedMs = [] { return uint64_t(0); };
        quotesim::RealtimeFeed feed(sim_.Market(), options);
        feed.Serve(sim_);
        auto client = Client(Channel::Info);
        const marketgen::MarketDef* m = sim_.Market().FindMarket(market);
        const std::string code = m->instruments.at(0).code;
        std::string subscription(1030, '\0');
        memcpy(&subscription[0], &market, 2);
        const uint16_t one = 1;
        memcpy(&subscription[1024], &one, 2);
        ASSERT_TRUE(feed.Subscribe(0, subscription));
        feed.NextFrames(0, 20);
        quotesim::LiveFigures shown;
        ASSERT_TRUE(sim_.DueFiguresOf(market, 0, shown)) << code;
        uint32_t updates = 0;
        const std::vector<std::string> points = ServedTrend(*client, market, code, &updates);
        ASSERT_GT(points.size(), 30u) << code;
        const TrendPoint last = PointOf(points.back());
        ASSERT_EQ(last.volume, shown.volume) << code;
        const marketgen::VarietyDef& variety = m->varieties[m->instruments.at(0).variety];
        const int32_t average = marketgen::AveragePriceOf(variety, shown.volume, shown.turnover);
        EXPECT_NEAR(average, last.average, std::max(variety.tick, 1)) << code;
        // One update a trading second at least, from the first session's open to the trend's last minute.
        EXPECT_GE(updates, uint32_t(60 * (points.size() - 1))) << code;
        feed.Stop();
    }
}

// At night a market without a night session stands closed: its quote is the day's close, the price and volume its
// trend ends at, whichever of its contracts is asked.
TEST_F(SimulatorFrames, AtNightAClosedFuturesQuoteIsTheDaysCloseItsTrendEndsAt) {
    quotesim::FeedOptions options;
    options.date = 20260102;  // the evening whose trading day is the simulator's
    options.time = 223000;
    options.elapsedMs = [] { return uint64_t(0); };
    quotesim::RealtimeFeed feed(sim_.Market(), options);
    feed.Serve(sim_);
    auto client = Client(Channel::Info);
    const uint16_t market = 2300;
    const auto& instruments = sim_.Market().FindMarket(market)->instruments;
    for (uint16_t index : {uint16_t(0), uint16_t(3)}) {
        const std::string code = instruments.at(index).code;
        quotesim::LiveFigures shown;
        ASSERT_TRUE(sim_.DueFiguresOf(market, index, shown)) << code;
        const std::vector<std::string> points = ServedTrend(*client, market, code);
        ASSERT_FALSE(points.empty()) << code;
        const TrendPoint last = PointOf(points.back());
        EXPECT_EQ(shown.last, last.price) << code << " after " << points.size() << " points";
        EXPECT_EQ(shown.volume, last.volume) << code;
    }
    feed.Stop();
}

// The server's average of each minute is the day's volume-weighted price so far, not the minute's own price, so the
// trend's average line runs apart from its price line.
TEST_F(SimulatorFrames, ATrendsServedAverageIsTheDaysVolumeWeightedPrice) {
    const std::string code = sim_.Market().FindMarket(2100)->instruments.at(0).code;
    auto client = Client(Channel::Info);
    const std::vector<std::string> points = ServedTrend(*client, 2100, code);
    ASSERT_GT(points.size(), 100u);
    double weighted = 0, before = 0;
    int32_t lowest = INT32_MAX, highest = 0;
    int apart = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [price, volume, average] = PointOf(points[i]);
        weighted += (volume - before) * price;
        before = volume;
        lowest = std::min(lowest, price);
        highest = std::max(highest, price);
        if (volume == 0) continue;
        EXPECT_NEAR(average, weighted / volume, 1) << "minute " << i;
        EXPECT_GE(average, lowest) << "minute " << i;
        EXPECT_LE(average, highest) << "minute " << i;
        apart += average != price;
    }
    EXPECT_GT(apart, static_cast<int>(points.size()) / 2);
}

// A future's deal list runs with the feed: each deal is the feed's quote book at its second, not a walk of its own
// stretched over the day's range.
TEST_F(SimulatorFrames, AFuturesDaysTicksAreTheFeedsQuoteBookAtEachSecond) {
    const marketgen::MarketDef* copper = sim_.Market().FindMarket(2100);
    ASSERT_NE(copper, nullptr);
    const std::string code = copper->instruments.at(0).code;
    const int32_t tick = copper->varieties[0].tick;
    quotesim::LiveFigures live;
    // A range wide enough to hold the whole morning's book.
    live.high = copper->instruments[0].basePrice * 2;
    live.low = tick;
    live.last = copper->instruments[0].basePrice;
    live.volume = 5000;
    live.openInterest = 1600;
    live.time = 93000;
    sim_.SetLiveSource([&](uint16_t market, uint16_t index, quotesim::LiveFigures& figures) {
        if (market != 2100 || index != 0) return false;
        figures = live;
        return true;
    });
    auto client = Client(Channel::Info);
    const std::string request = TicksRequest(2100, code, 0, 300);
    ASSERT_EQ(client->Send(request.data(), static_cast<int>(request.size()), 0), static_cast<int>(request.size()));
    static char frame[kFrameHeaderSize + kMaxFrameBody];
    ASSERT_EQ(ReceiveUpTo(*client, frame, kFrameHeaderSize), kFrameHeaderSize);
    const FrameHeader header = ReadFrameHeader(frame);
    ASSERT_EQ(ReceiveUpTo(*client, frame, header.bodyLength), header.bodyLength);
    marketgen::QuoteBook books(sim_.Market());
    int compared = 0;
    // All but the last, which is the feed's last price.
    for (int at = 33; at + 2 * 21 <= static_cast<int>(header.bodyLength); at += 21, ++compared) {
        uint32_t time = 0;
        int32_t price = 0;
        memcpy(&time, frame + at, 4);
        memcpy(&price, frame + at + 5, 4);
        const int second = int((time >> 12 & 0x1F) * 3600 + (time >> 6 & 0x3F) * 60 + (time & 0x3F));
        ASSERT_EQ(price, books.At(2100, 0, second).last) << second;
    }
    EXPECT_GT(compared, 100);
}

TEST_F(SimulatorFrames, InTheEveningTheTicksAndTrendAreTheDayClosedOrTheNightSoFar) {
    quotesim::FeedOptions options;
    options.date = 20261214;
    options.time = 210800;
    options.elapsedMs = [] { return uint64_t(0); };
    quotesim::RealtimeFeed feed(sim_.Market(), options);
    feed.Serve(sim_);
    auto client = Client(Channel::Info);
    // The whole reply of a request: its packets' bodies, each without the head of that many bytes.
    auto ask = [&](uint8_t type, const std::string& body, size_t head, size_t firstHead, size_t recordSize,
                   std::vector<std::string>& records) {
        quotesim::FrameFields fields;
        fields.type = type;
        const std::string request = quotesim::FrameBytes(fields, body);
        EXPECT_EQ(client->Send(request.data(), static_cast<int>(request.size()), 0), static_cast<int>(request.size()));
        static char frame[kFrameHeaderSize + kMaxFrameBody];
        std::string firstBody;
        for (int packet = 0; packet < 20; ++packet) {
            if (ReceiveUpTo(*client, frame, kFrameHeaderSize) != kFrameHeaderSize) break;
            const FrameHeader header = ReadFrameHeader(frame);
            EXPECT_EQ(header.type, type);
            EXPECT_EQ(ReceiveUpTo(*client, frame, header.bodyLength), header.bodyLength);
            const size_t skip = header.packetIndex == 0 ? firstHead : head;
            if (header.packetIndex == 0) firstBody.assign(frame, header.bodyLength);
            for (size_t at = skip; at + recordSize <= header.bodyLength; at += recordSize)
                records.emplace_back(frame + at, recordSize);
            if (header.packetIndex + 1 >= header.packetCount) break;
        }
        return firstBody;
    };
    struct Case {
        uint16_t market;
        size_t ticks, points;  // every five seconds, and point 0 with one a minute
        uint32_t lastTick;     // hhmmss
    };
    for (const Case c :
         {Case{2300, 270 * 12, 271, 145955}, Case{2400, 8 * 12 + 1, 9, 210800}, Case{2100, 8 * 12 + 1, 9, 210800}}) {
        const std::string code = sim_.Market().FindMarket(c.market)->instruments.at(0).code;
        quotesim::LiveFigures shown;
        ASSERT_TRUE(sim_.DueFiguresOf(c.market, 0, shown));
        std::string body(33, '\0');
        memcpy(&body[0], &c.market, 2);
        memcpy(&body[2], code.data(), code.size());
        const uint16_t all = 5000;
        memcpy(&body[27], &all, 2);
        std::vector<std::string> ticks;
        const std::string head = ask(kFrameTicks, body, 33, 33, 21, ticks);
        ASSERT_GE(head.size(), 33u) << c.market;
        uint32_t total = 0;
        memcpy(&total, &head[29], 4);
        EXPECT_EQ(total, c.ticks) << c.market;
        ASSERT_EQ(ticks.size(), c.ticks) << c.market;
        uint32_t time = 0;
        int32_t price = 0;
        memcpy(&time, &ticks.back()[0], 4);
        memcpy(&price, &ticks.back()[5], 4);
        EXPECT_EQ((time >> 12 & 0x3F) * 10000 + (time >> 6 & 0x3F) * 100 + (time & 0x3F), c.lastTick) << c.market;
        EXPECT_EQ(price, shown.last) << c.market;

        std::string trend(26, '\0');
        memcpy(&trend[0], &c.market, 2);
        memcpy(&trend[2], code.data(), code.size());
        std::vector<std::string> points;
        ask(kFrameTrend, trend, 26, 50, 44, points);
        EXPECT_EQ(points.size(), c.points) << c.market;
    }
    feed.Stop();
}

// A date's bars are the same whatever the request: a later, shorter request gets the very bars a longer one got for
// its dates, day bars and minute bars alike, and the newest day bar closes at the price the trading day opens from.
TEST_F(SimulatorFrames, ADatesBarsAreTheSameWhateverTheRequest) {
    auto client = Client(Channel::Info);
    for (const uint16_t market : {uint16_t(2100), uint16_t(1000)}) {
        const marketgen::InstrumentDef& first = sim_.Market().FindMarket(market)->instruments.at(0);
        struct Case {
            uint8_t barClass;
            uint32_t longer, shorter;
        };
        for (const Case& c : {Case{8, 200, 7}, Case{1, 600, 30}, Case{4, 300, 12}}) {
            const std::vector<Bar> many = Bars(*client, c.barClass, market, first.code, c.longer);
            const std::vector<Bar> few = Bars(*client, c.barClass, market, first.code, c.shorter);
            ASSERT_EQ(many.size(), c.longer) << first.code << " " << int(c.barClass);
            ASSERT_EQ(few.size(), c.shorter);
            EXPECT_TRUE(std::equal(few.begin(), few.end(), many.end() - long(few.size())))
                << first.code << " class " << int(c.barClass);
            for (const Bar& b : many) {
                EXPECT_GE(b.high, std::max(b.open, b.close)) << b.time;
                EXPECT_LE(b.low, std::min(b.open, b.close)) << b.time;
            }
            if (c.barClass == 8) {
                EXPECT_EQ(many.back().close, first.basePrice) << first.code;
            }
        }
    }
}

// Today's history is the walk the live feed sends: each minute bar is the feed's own book over its minute (price,
// high and low) with the minute's own volume, the bars end at the feed's clock, and the volume they add up to is the
// live quote's there, so history and live minutes join with no gap and no double count; no bar is above the day's
// high nor below its low.
TEST_F(SimulatorFrames, TodaysMinuteBarsAreTheLiveFeedsMinutes) {
    quotesim::Options today;
    today.tradingDate = 20261216;
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start(today));
    quotesim::FeedOptions options;
    options.date = 20261216;
    options.time = 101000;
    options.elapsedMs = [] { return uint64_t(0); };
    quotesim::RealtimeFeed feed(sim.Market(), options);
    feed.Serve(sim);
    auto client = std::make_unique<TNormalClnt>();
    ASSERT_TRUE(client->Create());
    ASSERT_EQ(client->ConnectVia("127.0.0.1", sim.Port(Channel::Info)), kPathOpen);
    ASSERT_TRUE(sim.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
    marketgen::QuoteBook books(sim.Market());
    struct Case {
        uint16_t market;
        uint16_t index;
        size_t minutes;  // of the day by 10:10
    };
    // Copper's night ran 21:00-01:00; a stock's and the index future's day began at 09:00.
    for (const Case& c : {Case{2100, 0, 240 + 70}, Case{1000, 0, 70}, Case{2300, 0, 70}}) {
        const marketgen::MarketDef* m = sim.Market().FindMarket(c.market);
        const marketgen::InstrumentDef& def = m->instruments.at(c.index);
        quotesim::LiveFigures live;
        ASSERT_TRUE(sim.DueFiguresOf(c.market, c.index, live));
        const std::vector<Bar> bars = Bars(*client, 1, c.market, def.code, 2000);
        ASSERT_GE(bars.size(), c.minutes) << def.code;
        const std::vector<Bar> day(bars.end() - long(c.minutes), bars.end());
        EXPECT_EQ((day.back().time >> 6 & 0x1F) * 100 + (day.back().time & 0x3F), 1010u) << def.code;
        double volume = 0;
        for (const Bar& b : day) {
            const int second = int((b.time >> 6 & 0x1F) * 3600 + (b.time & 0x3F) * 60);
            const marketgen::Book end = books.At(c.market, c.index, second);
            const marketgen::Book start = books.At(c.market, c.index, second - 60);
            EXPECT_EQ(b.close, end.last) << def.code << " " << second;
            EXPECT_EQ(b.volume, end.volume - start.volume) << def.code << " " << second;
            EXPECT_LE(b.high, live.high) << def.code << " " << second;
            EXPECT_GE(b.low, live.low) << def.code << " " << second;
            EXPECT_GT(b.volume, 0) << def.code << " " << second;
            EXPECT_LT(b.volume, 100) << "a minute's own volume: " << def.code << " " << second;
            volume += b.volume;
        }
        EXPECT_EQ(volume, live.volume) << def.code << ": the live volume goes on from the bars'";
        EXPECT_EQ(day.back().close, live.last) << def.code;
    }
    feed.Stop();
}

// A simulator started again on the same day serves the same day: the figures of a contract and a stock depend on
// the date and the clock alone, not on when the feed began nor on how many quotes it pushed before.
TEST_F(SimulatorFrames, ASimulatorStartedAgainServesTheSameDay) {
    quotesim::Options today;
    today.tradingDate = 20261216;
    uint64_t elapsed = 0;
    quotesim::QuoteSim morning, evening;
    ASSERT_TRUE(morning.Start(today));
    ASSERT_TRUE(evening.Start(today));
    quotesim::FeedOptions first, again;
    first.date = again.date = 20261216;
    first.time = 93000;
    again.time = 95000;
    first.elapsedMs = [&] { return elapsed; };
    again.elapsedMs = [] { return uint64_t(0); };
    // Pushed by the test alone, to a client it subscribes itself.
    first.timed = again.timed = false;
    quotesim::RealtimeFeed early(morning.Market(), first), late(evening.Market(), again);
    early.Serve(morning);
    late.Serve(evening);
    std::string subscription(1030, '\0');
    const uint16_t stocks = 1000, two = 2;
    memcpy(&subscription[0], &stocks, 2);
    const uint16_t copper = 2100;
    memcpy(&subscription[4], &copper, 2);
    memcpy(&subscription[1024], &two, 2);
    ASSERT_TRUE(early.Subscribe(0, subscription));
    // The first feed pushes through twenty minutes, the second starts at their end.
    for (elapsed = 0; elapsed <= 1200 * 1000; elapsed += 1000) early.NextFrames(0, 30);
    elapsed = 1200 * 1000;
    for (const uint16_t market : {stocks, copper}) {
        quotesim::LiveFigures a, b;
        ASSERT_TRUE(morning.DueFiguresOf(market, 0, a));
        ASSERT_TRUE(evening.DueFiguresOf(market, 0, b));
        EXPECT_EQ(a.time, b.time) << market;
        EXPECT_EQ(a.last, b.last) << market;
        EXPECT_EQ(a.high, b.high) << market;
        EXPECT_EQ(a.low, b.low) << market;
        EXPECT_EQ(a.volume, b.volume) << market;
    }
    early.Stop();
    late.Stop();
}

// A simulator left running from a month's last afternoon through its evening, night and the next morning answers
// every history request as one started fresh at that moment answers it: day bars, minute bars and the day's trend
// of a night contract, a day contract and a stock, so the history joins the live feed, which follows the clock.
TEST_F(SimulatorFrames, ALongRunningSimulatorsHistoryIsAFreshOnesAtEachMoment) {
    constexpr uint32_t kDate = 20261130;  // a Monday, the month's last day
    const auto connect = [](quotesim::QuoteSim& sim, int clients) {
        auto client = std::make_unique<TNormalClnt>();
        EXPECT_TRUE(client->Create());
        EXPECT_EQ(client->ConnectVia("127.0.0.1", sim.Port(Channel::Info)), kPathOpen);
        EXPECT_TRUE(sim.WaitForClients(Channel::Info, clients, vxtest::kWaitLimitMs));
        return client;
    };
    // The contracts by code: copper's first month (a night), the index future's (days only), a Shanghai stock.
    const auto subscription = [](const marketgen::SyntheticMarket& market, const std::vector<std::string>& codes) {
        std::string body(1030, '\0');
        const uint16_t ids[] = {2100, 2300, 1000};
        for (size_t i = 0; i < codes.size(); ++i) {
            const marketgen::InstrumentDef* def = market.FindInstrument(ids[i], codes[i]);
            const uint16_t index = def ? uint16_t(def - market.FindMarket(ids[i])->instruments.data()) : 0;
            memcpy(&body[4 * i], &ids[i], 2);
            memcpy(&body[4 * i + 2], &index, 2);
        }
        const uint16_t count = uint16_t(codes.size());
        memcpy(&body[1024], &count, 2);
        return body;
    };
    quotesim::Options started;
    started.tradingDate = int(kDate);
    quotesim::QuoteSim running;
    ASSERT_TRUE(running.Start(started));
    uint64_t ms = 0;
    quotesim::FeedOptions options;
    options.date = kDate;
    options.time = 145000;
    options.elapsedMs = [&ms] { return ms; };
    quotesim::RealtimeFeed runningFeed(running.Market(), options);
    runningFeed.Serve(running);
    std::vector<std::string> codes;
    for (const uint16_t id : {2100, 2300, 1000})
        codes.push_back(running.Market().FindMarket(id)->instruments.at(0).code);
    ASSERT_TRUE(runningFeed.Subscribe(0, subscription(running.Market(), codes)));
    auto runningClient = connect(running, 1);
    struct Moment {
        uint32_t date, time;
        uint64_t secondsOn;  // since the start
    };
    const Moment moments[] = {{20261130, 145000, 0},      {20261130, 151000, 1200},  {20261130, 181000, 12'000},
                              {20261130, 210500, 22'500}, {20261201, 10000, 36'600}, {20261201, 100000, 69'000}};
    for (const Moment& at : moments) {
        ms = at.secondsOn * 1000;
        runningFeed.NextFrames(0, 20);
        quotesim::Options then;
        then.tradingDate =
            marketgen::TradingDayOf(int(at.date), int(at.time / 10000 * 3600 + at.time / 100 % 100 * 60));
        quotesim::QuoteSim fresh;
        ASSERT_TRUE(fresh.Start(then));
        quotesim::FeedOptions freshOptions;
        freshOptions.date = at.date;
        freshOptions.time = at.time;
        freshOptions.elapsedMs = [] { return uint64_t(0); };
        quotesim::RealtimeFeed freshFeed(fresh.Market(), freshOptions);
        freshFeed.Serve(fresh);
        ASSERT_TRUE(freshFeed.Subscribe(0, subscription(fresh.Market(), codes)));
        freshFeed.NextFrames(0, 20);
        auto freshClient = connect(fresh, 1);
        const std::string moment = std::to_string(at.date) + " " + std::to_string(at.time);
        const uint16_t ids[] = {2100, 2300, 1000};
        for (size_t i = 0; i < codes.size(); ++i) {
            ASSERT_NE(fresh.Market().FindInstrument(ids[i], codes[i]), nullptr) << codes[i] << " at " << moment;
            struct Case {
                uint8_t barClass;
                uint32_t wanted;
            };
            for (const Case& c : {Case{8, 5}, Case{1, 300}, Case{4, 60}}) {
                const std::vector<Bar> want = Bars(*freshClient, c.barClass, ids[i], codes[i], c.wanted);
                const std::vector<Bar> got = Bars(*runningClient, c.barClass, ids[i], codes[i], c.wanted);
                ASSERT_EQ(want.size(), c.wanted) << codes[i] << " at " << moment;
                if (c.barClass == 8) {
                    // The newest day bar's open interest is the quote's: the day shown when it has closed, else
                    // the day before's close its 仓差 counts from.
                    const marketgen::InstrumentDef* def = fresh.Market().FindInstrument(ids[i], codes[i]);
                    quotesim::LiveFigures live;
                    ASSERT_TRUE(fresh.DueFiguresOf(
                        ids[i], uint16_t(def - fresh.Market().FindMarket(ids[i])->instruments.data()), live));
                    const uint32_t newest = want.back().time;
                    const bool closedDayShown =
                        (newest >> 11 & 0x1F) == at.date % 100 && at.time >= 150000 && ids[i] != 2100;
                    EXPECT_EQ(want.back().interest, closedDayShown ? live.openInterest : live.prevOpenInterest)
                        << codes[i] << " at " << moment;
                }
                EXPECT_TRUE(got == want) << codes[i] << " class " << int(c.barClass) << " at " << moment << ": newest "
                                         << (got.empty() ? 0 : got.back().time) << " against " << want.back().time;
            }
            uint32_t wantUpdates = 0, gotUpdates = 0;
            const std::vector<std::string> want = ServedTrend(*freshClient, ids[i], codes[i], &wantUpdates);
            const std::vector<std::string> got = ServedTrend(*runningClient, ids[i], codes[i], &gotUpdates);
            ASSERT_FALSE(want.empty()) << codes[i] << " at " << moment;
            EXPECT_EQ(got.size(), want.size()) << codes[i] << " trend at " << moment;
            EXPECT_TRUE(got == want) << codes[i] << " trend at " << moment;
            EXPECT_EQ(gotUpdates, wantUpdates) << codes[i] << " at " << moment;
        }
        freshFeed.Stop();
    }
    runningFeed.Stop();
}

// Through a Friday and its evening, a fresh simulator's every price of a contract's day (the trend's points and
// each minute's open, high and low, the minute and day bars, the quote) lies on the contract's tick grid and on
// one walk: the night session runs first, the day on from it without a step, the day's high and low bound every
// minute's, and before a new day's first deal the quote is the last session's close.
TEST_F(SimulatorFrames, EveryPriceOfADayIsOneWalkOnTheTickGrid) {
    constexpr uint32_t kDate = 20261218;  // a Friday
    const uint16_t ids[] = {2100, 2100, 2300, 1000};
    for (const uint32_t time : {100000u, 145000u, 180100u, 181000u, 210500u, 233000u}) {
        quotesim::Options then;
        then.tradingDate = marketgen::TradingDayOf(int(kDate), int(time / 10000 * 3600 + time / 100 % 100 * 60));
        quotesim::QuoteSim fresh;
        ASSERT_TRUE(fresh.Start(then));
        quotesim::FeedOptions options;
        options.date = kDate;
        options.time = time;
        options.elapsedMs = [] { return uint64_t(0); };
        quotesim::RealtimeFeed feed(fresh.Market(), options);
        feed.Serve(fresh);
        auto client = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client->Create());
        ASSERT_EQ(client->ConnectVia("127.0.0.1", fresh.Port(Channel::Info)), kPathOpen);
        ASSERT_TRUE(fresh.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
        // Copper and rebar (nights of four and two hours), the index future and a stock (days only).
        std::vector<const marketgen::InstrumentDef*> defs;
        const marketgen::MarketDef* shfe = fresh.Market().FindMarket(2100);
        defs.push_back(&shfe->instruments.at(0));
        for (const auto& i : shfe->instruments)
            if (i.code.rfind("rb", 0) == 0) {
                defs.push_back(&i);
                break;
            }
        ASSERT_EQ(defs.size(), 2u);
        defs.push_back(&fresh.Market().FindMarket(2300)->instruments.at(0));
        defs.push_back(&fresh.Market().FindMarket(1000)->instruments.at(0));
        for (size_t k = 0; k < defs.size(); ++k) {
            const marketgen::MarketDef* market = fresh.Market().FindMarket(ids[k]);
            const marketgen::InstrumentDef& def = *defs[k];
            const int32_t tick = market->varieties[def.variety].tick;
            const std::string at = def.code + " at " + std::to_string(time);
            const auto onGrid = [tick](int32_t price) { return price > 0 && price % tick == 0; };
            quotesim::LiveFigures live;
            ASSERT_TRUE(fresh.DueFiguresOf(ids[k], uint16_t(&def - market->instruments.data()), live)) << at;
            for (const int32_t price : {live.last, live.high, live.low, live.open, live.prevClose})
                EXPECT_TRUE(onGrid(price)) << at << ": quote " << price;
            const std::vector<std::string> trend = ServedTrend(*client, ids[k], def.code);
            ASSERT_FALSE(trend.empty()) << at;
            int32_t before = live.prevClose;
            for (size_t p = 0; p < trend.size(); ++p) {
                int32_t price = 0, open = 0, high = 0, low = 0;
                memcpy(&price, &trend[p][0], 4);
                memcpy(&open, &trend[p][24], 4);
                memcpy(&high, &trend[p][28], 4);
                memcpy(&low, &trend[p][32], 4);
                for (const int32_t v : {price, open, high, low})
                    ASSERT_TRUE(onGrid(v)) << at << ": trend point " << p << " " << v;
                ASSERT_TRUE(low <= open && open <= high && low <= price && price <= high) << at << " point " << p;
                // The quote's day so far bounds every minute, and a minute never jumps far from the one before.
                ASSERT_GE(low, live.low) << at << " point " << p;
                ASSERT_LE(high, live.high) << at << " point " << p;
                ASSERT_LT(std::abs(price - before), std::max(before / 100, 10 * tick)) << at << " point " << p;
                before = price;
            }
            // The trend ends at the quote; with no deal yet on a new day both stand at the last session's close.
            EXPECT_EQ(before, live.last) << at;
            if (live.volume == 0) {
                EXPECT_EQ(live.last, live.prevClose) << at;
            }
            for (const uint8_t barClass : {uint8_t(8), uint8_t(1), uint8_t(4)})
                for (const Bar& bar : Bars(*client, barClass, ids[k], def.code, 60))
                    for (const int32_t v : {bar.open, bar.high, bar.low, bar.close, bar.settlement})
                        ASSERT_TRUE(onGrid(v)) << at << " class " << int(barClass) << " bar " << bar.time << " " << v;
        }
    }
}

// A served simulator follows the wall clock's steps (an NTP correction, a faked clock): after each it quotes as one
// started at the new moment does (the day's trend, its night first, included), the close of the last session that
// traded before a new day's first deal.
TEST_F(SimulatorFrames, AServedFeedFollowsAStepOfTheWallClock) {
    constexpr uint32_t kDate = 20261218;  // a Friday
    const auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
    std::atomic<int64_t> offsetMs{0};
    quotesim::Options started;
    started.tradingDate = int(kDate);
    quotesim::QuoteSim running;
    ASSERT_TRUE(running.Start(started));
    quotesim::FeedOptions options;
    options.date = kDate;
    options.time = 95800;
    options.wallNow = [&] { return start + std::chrono::milliseconds(offsetMs.load()); };
    quotesim::RealtimeFeed runningFeed(running.Market(), options);
    runningFeed.Serve(running);
    auto runningClient = std::make_unique<TNormalClnt>();
    ASSERT_TRUE(runningClient->Create());
    ASSERT_EQ(runningClient->ConnectVia("127.0.0.1", running.Port(Channel::Info)), kPathOpen);
    ASSERT_TRUE(running.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
    const marketgen::MarketDef* shfe = running.Market().FindMarket(2100);
    std::vector<std::string> codes = {shfe->instruments.at(0).code};
    for (const auto& i : shfe->instruments)
        if (i.code.rfind("rb", 0) == 0) {
            codes.push_back(i.code);
            break;
        }
    ASSERT_EQ(codes.size(), 2u);
    struct Moment {
        uint32_t time;
        int64_t secondsOn;  // of the wall clock since the start
    };
    const Moment moments[] = {{100000, 120},    {145000, 17'520}, {150500, 18'420}, {180100, 28'980},
                              {181000, 29'520}, {210500, 40'020}, {233000, 48'720}, {181000, 29'520}};
    for (const Moment& at : moments) {
        offsetMs = at.secondsOn * 1000;
        quotesim::Options then;
        then.tradingDate = marketgen::TradingDayOf(int(kDate), int(at.time / 10000 * 3600 + at.time / 100 % 100 * 60));
        quotesim::QuoteSim fresh;
        ASSERT_TRUE(fresh.Start(then));
        quotesim::FeedOptions freshOptions;
        freshOptions.date = kDate;
        freshOptions.time = at.time;
        freshOptions.elapsedMs = [] { return uint64_t(0); };
        quotesim::RealtimeFeed freshFeed(fresh.Market(), freshOptions);
        freshFeed.Serve(fresh);
        auto freshClient = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(freshClient->Create());
        ASSERT_EQ(freshClient->ConnectVia("127.0.0.1", fresh.Port(Channel::Info)), kPathOpen);
        ASSERT_TRUE(fresh.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
        for (const std::string& code : codes) {
            const std::string moment = code + " at " + std::to_string(at.time);
            const auto indexIn = [&code](const quotesim::QuoteSim& sim) {
                const marketgen::MarketDef* m = sim.Market().FindMarket(2100);
                return uint16_t(sim.Market().FindInstrument(2100, code) - m->instruments.data());
            };
            ASSERT_NE(fresh.Market().FindInstrument(2100, code), nullptr) << moment;
            quotesim::LiveFigures want, got;
            ASSERT_TRUE(fresh.DueFiguresOf(2100, indexIn(fresh), want)) << moment;
            ASSERT_TRUE(running.DueFiguresOf(2100, indexIn(running), got)) << moment;
            EXPECT_EQ(got.time, want.time) << moment;
            EXPECT_EQ(got.last, want.last) << moment;
            EXPECT_EQ(got.prevClose, want.prevClose) << moment;
            EXPECT_EQ(got.prevSettlement, want.prevSettlement) << moment;
            EXPECT_EQ(got.volume, want.volume) << moment;
            // The day's trend, its night first, is the walk the quote stands on.
            EXPECT_TRUE(ServedTrend(*runningClient, 2100, code) == ServedTrend(*freshClient, 2100, code)) << moment;
        }
        freshFeed.Stop();
    }
    runningFeed.Stop();
}
