// The simulator's live real-time feed: the same seed gives the same frames with every record kind and packing,
// the market clock crosses midnight into the next date, only a client that logged in with the issued token is
// served (each with its own base fields), and a client that logs in and subscribes 256 instruments sees their
// pushed prices in the market table.
#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "core/login_result.h"
#include "net/lcompress_lite.h"
#include "net/normal_clnt.h"
#include "tests/shared/real_fixture.h"
#include "tests/shared/realtime_client.h"
#include "tools/marketgen/day_path.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/trading_day.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/info_rankings.h"

namespace {

using namespace vxtest;
using quotesim::Channel;
using quotesim::FeedOptions;
using quotesim::RealtimeFeed;

std::vector<std::string> Frames(uint64_t seed, int calls) {
    marketgen::SyntheticMarket market(seed, 20260105);
    FeedOptions options;
    options.slowNetworkEvery = 4;
    RealtimeFeed feed(market, options);
    // Futures of two varieties, a Shanghai and a Shenzhen stock, an index, a foreign future, a futures option and a
    // stock option: each kind of market sends its own record kind.
    EXPECT_TRUE(feed.Subscribe(
        0,
        SubscriptionBody({{2100, 0}, {2100, 7}, {1000, 3}, {1001, 0}, {1000, 12}, {4000, 0}, {2101, 0}, {1002, 0}})));
    std::vector<std::string> out;
    for (int i = 0; i < calls; ++i)
        for (auto& f : feed.NextFrames(0, 20)) out.push_back(f);
    return out;
}

TEST(RealtimeFeed, SameSeedSameFramesWithEveryKindAndPacking) {
    const auto a = Frames(11, 120);
    EXPECT_TRUE(a == Frames(11, 120));
    EXPECT_FALSE(a == Frames(12, 120));
    std::set<int> flags, magics;
    for (auto& f : a) {
        flags.insert(uint8_t(f[8]));
        magics.insert(uint8_t(f[0]));
    }
    EXPECT_EQ(flags, (std::set<int>{0, 0x80}));
    EXPECT_EQ(magics, (std::set<int>{'&', '#'}));
    // Record kinds of the plain frames (every third frame is plain and so carries every kind in turn).
    std::set<int> kinds;
    for (size_t i = 0; i < a.size(); i += 3) {
        const std::string body = a[i].substr(10);
        for (size_t at = 0; at + 2 <= body.size();) {
            uint16_t h;
            memcpy(&h, &body[at], 2);
            kinds.insert(h & 0x3F);
            at += 2 + (h >> 6);
        }
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 10, 11, 12, 30, 31, 32}));
}

// The records of a plain frame body: (kind, body) in order.
std::vector<std::pair<int, std::string>> Records(const std::string& body) {
    std::vector<std::pair<int, std::string>> out;
    for (size_t at = 0; at + 2 <= body.size();) {
        uint16_t h;
        memcpy(&h, &body[at], 2);
        out.emplace_back(h & 0x3F, body.substr(at + 2, h >> 6));
        at += 2 + (h >> 6);
    }
    return out;
}

// The record bodies of a client's frames in order, unpacked as the terminal unpacks them (packing rotates plain,
// LZW, zlib).
std::vector<std::string> Unpacked(const std::vector<std::string>& frames) {
    static LCompressLite lzw;
    std::vector<std::string> bodies;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string packed = frames[i].substr(10);
        std::string body(1 << 16, '\0');
        if (i % 3 == 0) {
            body = packed;
        } else if (i % 3 == 1) {
            int length = 0;
            EXPECT_EQ(lzw.Decode(packed.data(), int(packed.size()), &body[0], int(body.size()), &length),
                      LCompressLite::kDecoded);
            body.resize(size_t(length));
        } else {
            uLongf length = uLongf(body.size());
            EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&body[0]), &length,
                                 reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())),
                      Z_OK);
            body.resize(length);
        }
        bodies.push_back(body);
    }
    return bodies;
}

// A terminal clears its quotes when a market (re)opens and then subscribes again: the renewed subscription carries
// each instrument's base fields once more (a future's with its next snapshot), or its change and open would stay
// empty for the day.
TEST(RealtimeFeed, ARenewedSubscriptionCarriesTheBaseFieldsAgain) {
    for (bool renewed : {false, true}) {
        marketgen::SyntheticMarket market(5, 20260105);
        RealtimeFeed feed(market, FeedOptions{});
        const std::string subscription = SubscriptionBody({{1000, 0}, {2100, 0}});
        ASSERT_TRUE(feed.Subscribe(0, subscription));
        std::vector<std::string> frames;
        auto basesFrom = [&](size_t first) {
            int n = 0;
            const std::vector<std::string> bodies = Unpacked(frames);
            for (size_t i = first; i < bodies.size(); ++i)
                for (auto& [kind, body] : Records(bodies[i])) n += kind == 11;
            return n;
        };
        for (auto& f : feed.NextFrames(0, 4)) frames.push_back(f);
        EXPECT_EQ(basesFrom(0), 2);
        for (auto& f : feed.NextFrames(0, 8)) frames.push_back(f);
        const size_t renewal = frames.size();
        if (renewed) {
            ASSERT_TRUE(feed.Subscribe(0, subscription));
        }
        // Two seconds of the feed: the future's snapshots of the second it was renewed in are spent.
        for (auto& f : feed.NextFrames(0, 400)) frames.push_back(f);
        EXPECT_EQ(basesFrom(renewal), renewed ? 2 : 0) << renewed;
    }
}

// A served feed keeps time with the wall clock from its own start time: the market clock it tells of a contract it
// has not pushed yet is that time and the seconds since, however long the machine has been running.
// The count of records sent is of the quotes the frames hold: a future past its snapshots of the second lets its
// turn go by and is not counted.
TEST(RealtimeFeed, CountsOnlyTheQuotesItSends) {
    marketgen::SyntheticMarket market(11, 20260105);
    RealtimeFeed feed(market, FeedOptions{});
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}, {2100, 7}})));
    int quotes = -1;
    const std::vector<std::string> frames = feed.NextFrames(0, 400, &quotes);
    int inFrames = 0;
    for (const std::string& body : Unpacked(frames))
        for (auto& [kind, record] : Records(body))
            inFrames += kind != 11 && kind != 30 && kind != 31 && kind != 32 && kind != 40;
    EXPECT_EQ(quotes, inFrames);
    EXPECT_LT(quotes, 400);
}

TEST(RealtimeFeed, AServedFeedsClockStartsAtItsOwnTime) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    FeedOptions options;
    options.time = 100000;
    RealtimeFeed feed(sim.Market(), options);
    feed.Serve(sim);
    quotesim::LiveFigures figures;
    EXPECT_FALSE(sim.LiveFiguresOf(2300, 0, figures));
    EXPECT_GE(figures.time, 100000u);
    EXPECT_LT(figures.time, 101000u) << "ten minutes on: not the feed's own clock";
    sim.Stop();
    feed.Stop();
}

// Before the feed first pushes a contract, the figures it shows of it are those that push then carries, so a reply
// answered before the feed reaches it (the day's ticks) agrees with the quote the terminal is pushed after it; what
// the feed pushed stays unreported until it has pushed.
TEST(RealtimeFeed, BeforeItsFirstPushAContractShowsTheFiguresThatPushCarries) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    FeedOptions options;
    options.time = 100000;
    options.elapsedMs = [] { return uint64_t(0); };
    RealtimeFeed feed(sim.Market(), options);
    feed.Serve(sim);
    // A future, quoted from the book of its second, and a stock, walking a step a record.
    const std::vector<std::pair<uint16_t, uint16_t>> contracts = {{2100, 0}, {1000, 0}};
    std::map<uint16_t, quotesim::LiveFigures> due;
    for (auto [market, index] : contracts) {
        ASSERT_TRUE(sim.DueFiguresOf(market, index, due[market])) << market;
        quotesim::LiveFigures none;
        EXPECT_FALSE(sim.LiveFiguresOf(market, index, none)) << market;
    }
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody(contracts)));
    feed.NextFrames(0, 2);
    for (auto [market, index] : contracts) {
        quotesim::LiveFigures pushed;
        ASSERT_TRUE(sim.LiveFiguresOf(market, index, pushed)) << market;
        const quotesim::LiveFigures& d = due[market];
        EXPECT_EQ(pushed.last, d.last) << market;
        EXPECT_EQ(pushed.high, d.high) << market;
        EXPECT_EQ(pushed.low, d.low) << market;
        EXPECT_EQ(pushed.time, d.time) << market;
        EXPECT_TRUE(d.low <= d.last && d.last <= d.high) << market;
        // The push trades on from the figures shown before it.
        EXPECT_GE(pushed.volume, d.volume) << market;
        quotesim::LiveFigures again;
        ASSERT_TRUE(sim.DueFiguresOf(market, index, again));
        EXPECT_EQ(again.last, pushed.last) << market;
        EXPECT_EQ(again.volume, pushed.volume) << market;
    }
    sim.Stop();
    feed.Stop();
}

// After the code table was renewed, the feed and the rankings take and give positions in the renewed numbering:
// the position a client subscribes is the instrument its downloaded table lists there.
TEST(RealtimeFeed, AfterARenumberedCodeTableThePositionsAClientSendsAreItsTables) {
    quotesim::QuoteSim sim;
    sim.SetCodeTableRenewal(true);
    ASSERT_TRUE(sim.Start());
    RealtimeFeed feed(sim.Market(), FeedOptions{});
    feed.Serve(sim);
    const uint16_t last = uint16_t(sim.Market().FindMarket(2100)->instruments.size() - 1);
    EXPECT_EQ(sim.CountStartUpDownload(), 0);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}})));
    EXPECT_EQ(feed.Subscription(0).at(0).index, 0) << "the first start-up keeps the synthetic numbering";
    EXPECT_EQ(sim.CountStartUpDownload(), 1);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}, {2100, last}})));
    EXPECT_EQ(feed.Subscription(0).at(0).index, last);
    EXPECT_EQ(feed.Subscription(0).at(1).index, 0);

    // A ranking of a listed instrument answers under the position asked, with that instrument's figures.
    std::string request(9, '\0');
    request[0] = 1;  // by the open
    const uint16_t one = 1, market = 2100, first = 0;
    memcpy(&request[5], &one, 2);
    request +=
        std::string(reinterpret_cast<const char*>(&market), 2) + std::string(reinterpret_cast<const char*>(&first), 2);
    const std::string data = quotesim::RankingReplyData(sim.Market(), request, 0, &sim);
    EXPECT_EQ(data, quotesim::RankingRecord(sim.Market(), 1, 2100, last, &sim));
    ASSERT_GE(data.size(), 4u);
    EXPECT_EQ(data.substr(2, 2), std::string(2, '\0')) << "the id carries the position asked";
    feed.Stop();
    sim.Stop();
}

// The clock record of the 31st frame of a feed started at date and time on one instrument: 30 records a frame at
// 200 a second, so it stands 4 s on.
void ExpectClockOfThirtyFirstFrame(uint32_t startDate, uint32_t startTime, uint16_t code, uint32_t clockDate,
                                   uint32_t clockTime) {
    marketgen::SyntheticMarket market(7, startDate);
    FeedOptions options;
    options.date = startDate;
    options.time = startTime;
    RealtimeFeed feed(market, options);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{code, 0}})));
    std::vector<std::string> frames;
    for (int i = 0; i < 31; ++i)
        for (auto& f : feed.NextFrames(0, 30)) frames.push_back(f);
    ASSERT_EQ(frames.size(), 31u);
    bool clockSeen = false;
    for (auto& [kind, body] : Records(frames[30].substr(10))) {
        if (kind != 31) continue;
        uint32_t date, time;
        memcpy(&date, &body[2], 4);
        memcpy(&time, &body[6], 4);
        EXPECT_EQ(date, clockDate);
        EXPECT_EQ(time, clockTime);
        clockSeen = true;
    }
    EXPECT_TRUE(clockSeen);
}

// A terminal asks for the history again when open interest jumps by more than the deal: the feed's open interest is
// the served history's at each quote's second (the quote book's), moves by no more than the deals between two quotes,
// and the base fields' previous open interest is the day before's close, so 仓差 adds up to the day's change.
TEST(RealtimeFeed, OpenInterestIsTheServedHistorysAndMovesWithTheDeals) {
    const marketgen::SyntheticMarket market(11, 20260105);
    marketgen::QuoteBook books(market);
    FeedOptions options;
    RealtimeFeed feed(market, options);
    // Copper's first and a later month, a futures option and a stock (which holds none).
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}, {2100, 4}, {2101, 0}, {1000, 0}})));
    std::vector<std::string> frames;
    for (int i = 0; i < 120; ++i)
        for (auto& f : feed.NextFrames(0, 20)) frames.push_back(f);
    std::map<std::string, uint32_t> previous, lastInterest;
    std::map<std::string, double> lastVolume;
    int quotes = 0;
    for (const std::string& body : Unpacked(frames))
        for (auto& [kind, record] : Records(body)) {
            if (kind == 11) {
                uint16_t marketId;
                int32_t before;
                memcpy(&marketId, &record[0], 2);
                memcpy(&before, &record[10], 4);
                const std::string code = record.substr(34, 20).c_str();
                const marketgen::InstrumentDef* def = market.FindInstrument(marketId, code);
                ASSERT_NE(def, nullptr) << code;
                const int index = int(def - market.FindMarket(marketId)->instruments.data());
                EXPECT_EQ(uint32_t(before), books.AtStep(marketId, index, 20260105, 0).prevOpenInterest) << code;
                previous[code] = uint32_t(before);
                continue;
            }
            if (kind < 1 || kind > 6) continue;
            const size_t shift = kind == 5 || kind == 6 ? 4 : 0;
            uint16_t marketId;
            uint32_t time, interest;
            double volume;
            memcpy(&marketId, &record[0], 2);
            memcpy(&time, &record[2], 4);
            memcpy(&volume, &record[18 + shift], 8);
            memcpy(&interest, &record[26 + shift], 4);
            const std::string code = record.substr(42 + shift, 20).c_str();
            const marketgen::InstrumentDef* def = market.FindInstrument(marketId, code);
            ASSERT_NE(def, nullptr) << code;
            const int index = int(def - market.FindMarket(marketId)->instruments.data());
            const int second = int(time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100);
            EXPECT_EQ(interest, books.At(marketId, index, 20260105, second).openInterest) << code << " " << time;
            if (marketId == 1000) {
                EXPECT_EQ(interest, 0u) << code;
                continue;
            }
            ++quotes;
            EXPECT_GT(interest, 0u) << code;
            if (lastInterest.count(code)) {
                EXPECT_LE(std::abs(double(interest) - double(lastInterest[code])), volume - lastVolume[code])
                    << code << " " << time;
            }
            lastInterest[code] = interest;
            lastVolume[code] = volume;
        }
    EXPECT_GT(quotes, 50);
    EXPECT_EQ(previous.size(), 4u);
    EXPECT_NE(lastInterest[market.FindMarket(2100)->instruments[0].code],
              lastInterest[market.FindMarket(2100)->instruments[4].code]);
}

TEST(RealtimeFeed, MarketClockMovesTheDateOnPastMidnight) {
    struct Case {
        uint32_t date, time;
        uint64_t seconds;
        uint32_t movedDate, movedTime;
    };
    for (auto c : std::vector<Case>{{20260105, 93000, 0, 20260105, 93000},
                                    {20261231, 235957, 4, 20270101, 1},
                                    {20280228, 235959, 1, 20280229, 0},
                                    {20260130, 210000, 5 * 3600 + 1800, 20260131, 23000},
                                    {20260105, 120000, 2 * 86400, 20260107, 120000}}) {
        EXPECT_EQ(quotesim::MarketClockAt(c.date, c.time, c.seconds), std::make_pair(c.movedDate, c.movedTime))
            << c.date << " " << c.time << " +" << c.seconds;
    }
    // The frames carry the moved date: 30 records a frame at 200 a second, so the 31st frame (plain) is 4 s on.
    ExpectClockOfThirtyFirstFrame(20261231, 235957, 2300, 20270101, 1);
}

// A night market's records count the hours after midnight on the trading day begun the evening before, as the
// terminal's market clock holds them; a day market's stay on the calendar.
TEST(RealtimeFeed, ANightMarketCountsTheHoursAfterMidnightOnItsTradingDay) {
    struct Case {
        uint16_t open, close;
        uint32_t date, time;
        uint32_t marketDate, marketTime;
    };
    for (auto c : std::vector<Case>{{2100, 3900, 20260105, 235959, 20260105, 235959},
                                    {2100, 3900, 20260106, 1, 20260105, 240001},
                                    {2100, 3900, 20270101, 23000, 20261231, 263000},
                                    {2100, 3900, 20260106, 100000, 20260105, 340000},
                                    {2100, 3900, 20260106, 210000, 20260106, 210000},
                                    {900, 1500, 20260106, 1, 20260106, 1}}) {
        EXPECT_EQ(quotesim::NightMarketClock(c.open, c.close, c.date, c.time),
                  std::make_pair(c.marketDate, c.marketTime))
            << c.close << " " << c.date << " " << c.time;
    }
    // The night market's quotes and clock records after midnight carry its extended time.
    ExpectClockOfThirtyFirstFrame(20260105, 235959, 2400, 20260105, 240003);
}

// The name-table heads tell each market's clock in the form its feed pushes it: a night market's morning counts on
// from the evening before, so its first clock record is no new day.
TEST(RealtimeFeed, NameTableHeadsCarryEachMarketsClockAsItsFeedPushesIt) {
    const marketgen::SyntheticMarket market(7, 20260106);
    const std::string heads = quotesim::NameTableHeadsReply(market);
    constexpr size_t kHead = 19;
    ASSERT_EQ(heads.size(), market.Markets().size() * kHead);
    bool night = false;
    for (size_t i = 0; i < market.Markets().size(); ++i) {
        const marketgen::MarketDef& m = market.Markets()[i];
        uint32_t date = 0, time = 0;
        memcpy(&date, &heads[i * kHead + 3], 4);
        memcpy(&time, &heads[i * kHead + 7], 4);
        EXPECT_EQ(std::make_pair(date, time), quotesim::NightMarketClock(m.open, m.close, 20260106, 100000)) << m.id;
        night = night || m.close > 2400;
    }
    EXPECT_TRUE(night) << "no night market to tell";
}

// A terminal loads a market's name table again when the heads give another version or count than its own: a
// simulator started on a day whose list has changed (copper's December contract expired on the 15th, its next month
// listed) gives that market another version, and the same one where the list is the same (the Shanghai stocks); a
// name-table reply carries its heads' version.
TEST(RealtimeFeed, AMarketsNameTableVersionChangesWithItsList) {
    const marketgen::SyntheticMarket before(7, 20261215), after(7, 20261216);
    constexpr size_t kHead = 19;
    const auto versionOf = [](const std::string& heads, size_t i) {
        uint32_t version = 0;
        memcpy(&version, &heads[i * kHead + 11], 4);
        return version;
    };
    const std::string a = quotesim::NameTableHeadsReply(before), b = quotesim::NameTableHeadsReply(after);
    for (size_t i = 0; i < before.Markets().size(); ++i) {
        const marketgen::MarketDef& m = before.Markets()[i];
        const marketgen::MarketDef& n = after.Markets()[i];
        bool same = m.instruments.size() == n.instruments.size();
        for (size_t k = 0; same && k < m.instruments.size(); ++k) same = m.instruments[k].code == n.instruments[k].code;
        if (m.id == 1000) {
            EXPECT_TRUE(same);
        }
        if (m.id == 2100) {
            EXPECT_FALSE(same);
        }
        EXPECT_EQ(versionOf(a, i) == versionOf(b, i), same) << m.id;
        uint32_t replied = 0;
        const std::string reply = quotesim::NameTableReply(n, 0, 10);
        memcpy(&replied, &reply[0], 4);
        EXPECT_EQ(replied, versionOf(b, i)) << m.id;
    }
}

// The day's money a pushed quote carries is what its deals came to in yuan, whatever the kind: the average price it
// gives back (money / volume / contract unit) lies within the day's range, and so does the rankings' average.
TEST(RealtimeFeed, TheDaysTurnoverComesToItsDealsInYuanInEveryKind) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    FeedOptions options;
    options.time = 100000;
    options.elapsedMs = [] { return uint64_t(0); };
    RealtimeFeed feed(sim.Market(), options);
    feed.Serve(sim);
    // A stock, a future, a futures option, an index option and a fund option.
    const std::vector<std::pair<uint16_t, uint16_t>> contracts = {
        {1000, 1}, {2100, 0}, {2101, 0}, {2301, 0}, {1002, 0}};
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody(contracts)));
    for (int i = 0; i < 20; ++i) feed.NextFrames(0, 20);
    for (auto [marketId, index] : contracts) {
        const marketgen::MarketDef* m = sim.Market().FindMarket(marketId);
        ASSERT_NE(m, nullptr);
        const marketgen::VarietyDef& variety = m->varieties[m->instruments[index].variety];
        quotesim::LiveFigures f;
        ASSERT_TRUE(sim.LiveFiguresOf(marketId, index, f)) << marketId;
        ASSERT_GT(f.volume, 0) << marketId;
        const int32_t average = marketgen::AveragePriceOf(variety, f.volume, f.turnover);
        EXPECT_GE(average, f.low) << marketId << " " << f.turnover;
        EXPECT_LE(average, f.high) << marketId << " " << f.turnover;
        const quotesim::RankingDay ranked = quotesim::RankingDayOf(sim.Market(), *m, index, &sim);
        EXPECT_GE(ranked.average, f.low) << marketId;
        EXPECT_LE(ranked.average, f.high) << marketId;
    }
    sim.Stop();
    feed.Stop();
}

// With a feed that keeps a clock, the heads carry that clock: at 21:05 every market reads 21:05 of the evening; after
// midnight, and before its evening open, the night market counts on past 24:00 from the evening its day began while
// the others read the calendar day; never the next morning's 10:00, which live quotes could not move back from.
TEST(RealtimeFeed, NameTableHeadsCarryTheFeedsOwnClockByNightAndDay) {
    struct Case {
        uint32_t date, time;
        std::pair<uint32_t, uint32_t> night, day;
    };
    for (const Case& c : std::vector<Case>{{20260105, 210500, {20260105, 210500}, {20260105, 210500}},
                                           {20260106, 3000, {20260105, 243000}, {20260106, 3000}},
                                           {20260106, 100000, {20260105, 340000}, {20260106, 100000}},
                                           {20260105, 185900, {20260104, 425900}, {20260105, 185900}}}) {
        quotesim::Options simOptions;
        simOptions.tradingDate = 20260106;
        quotesim::QuoteSim sim;
        ASSERT_TRUE(sim.Start(simOptions));
        FeedOptions options;
        options.date = c.date;
        options.time = c.time;
        options.elapsedMs = [] { return uint64_t(0); };
        RealtimeFeed feed(sim.Market(), options);
        feed.Serve(sim);
        const std::string heads = quotesim::NameTableHeadsReply(
            sim.Market(), 0,
            [&sim](uint16_t id, uint32_t& date, uint32_t& time) { return sim.MarketClockOf(id, date, time); });
        constexpr size_t kHead = 19;
        ASSERT_EQ(heads.size(), sim.Market().Markets().size() * kHead);
        for (size_t i = 0; i < sim.Market().Markets().size(); ++i) {
            const marketgen::MarketDef& m = sim.Market().Markets()[i];
            uint32_t date = 0, time = 0;
            memcpy(&date, &heads[i * kHead + 3], 4);
            memcpy(&time, &heads[i * kHead + 7], 4);
            EXPECT_EQ(std::make_pair(date, time), m.close > 2400 ? c.night : c.day) << m.id << " at " << c.time;
        }
        sim.Stop();
        feed.Stop();
    }
}

// The market as a trader reads it, over a minute of the feed from 10:00 with a copper future and a Shanghai stock:
// the future's last and book are the quote book's of each second; the day's high and low start at the open and widen
// only as the price walks out; each instrument's book comes at
// one depth, so the levels the terminal keeps stay ordered; the day's volume goes on from the served trend's; a
// future gets at most two snapshots in a second of its clock.
TEST(RealtimeFeed, TheDayGrowsFromTheOpenWithAnOrderedBookAndTwoFuturesSnapshotsASecond) {
    marketgen::SyntheticMarket market(11, 20260105);
    FeedOptions options;
    options.time = 100000;
    RealtimeFeed feed(market, options);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}, {1000, 0}})));
    std::vector<std::string> frames;
    for (int i = 0; i < 60 * 10; ++i)
        for (auto& f : feed.NextFrames(0, 20)) frames.push_back(f);

    struct Seen {
        int kind = 0;
        int32_t high = 0, low = 0, open = 0;
        double volume = 0;
        std::map<uint32_t, int> perSecond;
    };
    std::map<uint16_t, Seen> seen;
    marketgen::QuoteBook books(market);
    for (const std::string& body : Unpacked(frames))
        for (auto& [kind, record] : Records(body)) {
            if (kind < 1 || kind > 6) continue;
            const size_t shift = kind == 5 || kind == 6 ? 4 : 0;
            const int levels = kind == 1 || kind == 5 ? 1 : kind == 4 ? 3 : kind == 3 ? 10 : 5;
            uint16_t id;
            uint32_t time;
            int32_t high, low, last;
            double volume;
            memcpy(&id, &record[0], 2);
            memcpy(&time, &record[2], 4);
            memcpy(&high, &record[6], 4);
            memcpy(&low, &record[10], 4);
            memcpy(&last, &record[14], 4);
            memcpy(&volume, &record[18 + shift], 8);
            Seen& s = seen[id];
            const marketgen::MarketDef* m = market.FindMarket(id);
            const marketgen::InstrumentDef& ins = m->instruments[0];
            const int32_t tick = m->varieties[ins.variety].tick;
            // Every listed instrument shows the quote book's quote of its second, the one a paper order fills
            // against, and its day so far.
            const bool future = id == 2100;
            const marketgen::Book book = books.At(id, 0, int(time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100));
            if (s.kind == 0) {
                s = Seen{kind, high, low, book.open, volume, {}};
                EXPECT_EQ(high, book.high) << id << ": the first quote's range is the day's so far";
                EXPECT_EQ(low, book.low) << id;
                EXPECT_GE(volume, 60 * 10) << id << ": the hour since the opening traded";
                EXPECT_LT(high - low, ins.basePrice / 20) << id << ": within a normal day's range";
                EXPECT_GT(tick, 0);
            }
            EXPECT_EQ(last, book.last) << id << " " << time;
            EXPECT_EQ(kind, s.kind) << id << ": one depth for every quote";
            EXPECT_GE(high, s.high);
            EXPECT_LE(low, s.low);
            EXPECT_TRUE(low <= last && last <= high && low <= s.open && s.open <= high) << id;
            EXPECT_GE(volume, s.volume);
            s.high = high, s.low = low, s.volume = volume;
            ++s.perSecond[time];
            int32_t bid[10][2], ask[10][2];
            memcpy(bid, &record[67 + shift], 8 * size_t(levels));
            memcpy(ask, &record[67 + shift + 8 * size_t(levels)], 8 * size_t(levels));
            EXPECT_LT(bid[0][0], ask[0][0]) << id;
            for (int l = 0; future && l < levels; ++l) {
                EXPECT_EQ(bid[l][0], book.bids[size_t(l)].price) << time << " bid " << l;
                EXPECT_EQ(uint32_t(bid[l][1]), book.bids[size_t(l)].volume) << time << " bid " << l;
                EXPECT_EQ(ask[l][0], book.asks[size_t(l)].price) << time << " ask " << l;
                EXPECT_EQ(uint32_t(ask[l][1]), book.asks[size_t(l)].volume) << time << " ask " << l;
            }
            for (int l = 1; l < levels; ++l) {
                EXPECT_LT(bid[l][0], bid[l - 1][0]) << id << " bid " << l;
                EXPECT_GT(ask[l][0], ask[l - 1][0]) << id << " ask " << l;
            }
        }
    ASSERT_EQ(seen.size(), 2u);
    for (auto& [second, count] : seen[2100].perSecond) EXPECT_LE(count, 2) << second;
    EXPECT_GE(seen[2100].perSecond.size(), 55u) << "the future trades every second";
    EXPECT_GT(seen[1000].perSecond.begin()->second, 2) << "stocks are not held back";
    EXPECT_LT(seen[2100].high - seen[2100].low, seen[2100].open / 20) << "a minute moves the price a little";
}

// The clock of a served feed is its clock's, not the records pushed over the rate: an idle feed moves on, and
// two clients do not make it run twice as fast.
TEST(RealtimeFeed, TheMarketClockFollowsItsClockNotTheRecordsPushed) {
    marketgen::SyntheticMarket market(7, 20260105);
    std::atomic<uint64_t> ms{0};
    FeedOptions options;
    options.date = 20260105;
    options.time = 93000;
    options.elapsedMs = [&] { return ms.load(); };
    RealtimeFeed feed(market, options);
    auto stateClock = [](const std::string& frame, uint16_t marketId) {
        for (auto& [kind, body] : Records(frame.substr(10))) {
            uint16_t id;
            uint32_t time;
            memcpy(&id, &body[0], 2);
            memcpy(&time, &body[kind == 32 ? 7 : 6], 4);
            if ((kind == 32 || kind == 31) && id == marketId) return time;
        }
        return 0u;
    };
    EXPECT_EQ(stateClock(feed.Greeting(), 1000), 93000u);
    ms = 3600 * 1000;  // an hour with no client and nothing pushed
    EXPECT_EQ(stateClock(feed.Greeting(), 1000), 103000u);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{1000, 0}})));
    ASSERT_TRUE(feed.Subscribe(1, SubscriptionBody({{1000, 1}})));
    for (int client = 0; client < 2; ++client) {
        // 600 records (three seconds at 200 a second) each, at one instant: the first frame's clock stays.
        const auto frames = feed.NextFrames(client, 600);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(stateClock(frames.front(), 1000), 103000u) << client;
    }
    ms = 3600 * 1000 + 5000;
    EXPECT_EQ(stateClock(feed.Greeting(), 1000), 103005u);
}

// --rate N is N quote records in each second of the feed's clock, however unevenly the pushes fall in it (a late
// wake-up sends what the clock owes by then); contracts that have fewer give all they have, and what they could
// not give is not sent in a burst later.
// A wall clock stepped forward (an NTP step, a faked clock moved on to the evening) or a long stall owes a client no
// more than ten seconds of records: the feed goes on from the new moment, as one started then would, instead of
// making every record of the hours skipped while it holds the feed.
TEST(RealtimeFeed, AClockSteppedForwardOwesAtMostTenSecondsOfRecords) {
    marketgen::SyntheticMarket market(7, 20260105);
    uint64_t ms = 0;
    FeedOptions options;
    options.recordsPerSecond = 200;
    options.time = 93000;
    options.elapsedMs = [&ms] { return ms; };
    RealtimeFeed feed(market, options);
    std::vector<std::pair<uint16_t, uint16_t>> stocks;
    for (uint16_t i = 0; i < 10; ++i) stocks.push_back({1000, i});
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody(stocks)));
    auto quotesAt = [&](uint64_t at) {
        ms = at;
        int quotes = 0;
        feed.DueFrames(0, &quotes);
        return quotes;
    };
    EXPECT_EQ(quotesAt(0), 0);
    EXPECT_EQ(quotesAt(1000), 200);
    // Ten minutes on at once: 120,000 records by the rate.
    EXPECT_EQ(quotesAt(601000), 2000);
    EXPECT_EQ(quotesAt(602000), 200) << "the second after the step is paced as any other";
}

TEST(RealtimeFeed, TheRateIsThatManyQuoteRecordsInEachSecondOfTheClock) {
    struct Case {
        int rate;
        std::vector<std::pair<uint16_t, uint16_t>> contracts;
        int perSecond;
        // Whether the contracts have more than the rate asks: then every second's pushes send exactly the rate.
        bool plenty;
    };
    std::vector<std::pair<uint16_t, uint16_t>> stocks;
    for (uint16_t i = 0; i < 10; ++i) stocks.push_back({1000, i});
    const Case cases[] = {{200, stocks, 200, true},
                          {2000, stocks, 2000, true},
                          {20000, stocks, 20000, true},
                          // Two futures give two snapshots a second each.
                          {200, {{2100, 0}, {2100, 7}}, 4, false}};
    // The pushes' times in milliseconds: ten a second, then uneven ones, a late one and a second with none.
    const std::vector<uint64_t> pushes = {0,    100,  200,  300,  400,  500,  600,  700,  800,  900,  1000, 1130,
                                          1250, 1999, 2000, 2400, 2401, 3000, 3700, 5000, 5001, 5999, 6000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        marketgen::SyntheticMarket market(7, 20260105);
        uint64_t ms = 0;
        FeedOptions options;
        options.recordsPerSecond = c.rate;
        options.time = 93000;
        options.elapsedMs = [&ms] { return ms; };
        RealtimeFeed feed(market, options);
        ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody(c.contracts)));
        std::vector<std::string> frames;
        std::vector<size_t> framesBy;  // frames sent by each push
        for (uint64_t at : pushes) {
            ms = at;
            for (auto& f : feed.DueFrames(0)) frames.push_back(f);
            framesBy.push_back(frames.size());
        }
        const std::vector<std::string> bodies = Unpacked(frames);
        // Quote records sent up to each whole second, and by the pushes within each second.
        std::map<uint64_t, int> upTo, within;
        size_t frame = 0;
        int counted = 0;
        for (size_t p = 0; p < pushes.size(); ++p) {
            const int before = counted;
            for (; frame < framesBy[p]; ++frame)
                for (auto& [kind, record] : Records(bodies[frame])) counted += (kind >= 1 && kind <= 6) || kind == 10;
            within[pushes[p] / 1000] += counted - before;
            if (pushes[p] % 1000 == 0) upTo[pushes[p] / 1000] = counted;
        }
        if (c.plenty) {
            EXPECT_EQ(upTo[0], 0);
            for (uint64_t second : {1, 2, 3, 6}) EXPECT_EQ(upTo[second] - upTo[second - 1], c.perSecond) << second;
            EXPECT_EQ(upTo[5] - upTo[3], 2 * c.perSecond) << "the late push sends what the clock owes";
        } else {
            // Every second with its pushes gives all the contracts have (the last second is one push at its start).
            within.erase(6);
            for (auto [second, sent] : within) EXPECT_EQ(sent, c.perSecond) << second;
        }
    }
}

TEST(RealtimeLogin, EveryInfoLoginIsGivenItsOwnRandomToken) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    ESockWnd::CreateShared();
    std::set<uint32_t> tokens;
    for (int i = 0; i < 3; ++i) {
        TNormalClnt info;
        ASSERT_TRUE(info.Create());
        ASSERT_EQ(info.ConnectVia("127.0.0.1", sim.Port(Channel::Info)), kPathOpen);
        LoginResult result{};
        ASSERT_EQ(info.Login(result), 0);
        EXPECT_TRUE(sim.TokenIssued(result.token));
        tokens.insert(result.token);
    }
    EXPECT_EQ(tokens.size(), 3u);
    EXPECT_FALSE(sim.TokenIssued(0x5EED0000u ^ uint32_t(sim.Market().Seed())));
    ESockWnd::DeleteShared();
    sim.Stop();
}

TEST(RealtimeLogin, OnlyALoginWithTheIssuedTokenIsServedAndEachClientGetsItsBaseFields) {
    quotesim::QuoteSim sim;
    ASSERT_TRUE(sim.Start());
    RealtimeFeed feed(sim.Market(), FeedOptions{});
    feed.Serve(sim);
    const uint16_t port = sim.Port(Channel::Realtime);
    const uint32_t token = sim.IssueLoginToken();
    const std::string subscription = SubscriptionBody({{2100, 0}});
    {
        // Subscribed without a login, then a login with a foreign token: closed, and nothing was taken.
        RealtimeClient stranger(port);
        ASSERT_TRUE(stranger.Connected());
        stranger.Send(100, subscription);
        stranger.Login(token + 1);
        quotesim::FrameFields f;
        std::string body;
        EXPECT_FALSE(stranger.Next(f, body));
        EXPECT_TRUE(feed.Subscription(0).empty());
    }
    // Two clients in turn, as a terminal that reconnects: each logs in, is greeted, and its first push carries
    // the instrument's base fields (previous close, limits) before its quotes.
    for (int client = 1; client <= 2; ++client) {
        RealtimeClient terminal(port);
        ASSERT_TRUE(terminal.Connected());
        terminal.Login(token);
        quotesim::FrameFields f;
        std::string greeting;
        ASSERT_TRUE(terminal.Next(f, greeting)) << client;
        EXPECT_EQ(Records(greeting).front().first, 32) << client;
        terminal.Send(100, subscription);
        std::string pushed;
        ASSERT_TRUE(terminal.Next(f, pushed)) << client;
        EXPECT_EQ(feed.Subscription(client).size(), 1u);
        int bases = 0;
        for (auto& [kind, record] : Records(pushed)) bases += kind == 11;
        EXPECT_EQ(bases, 1) << client;
    }
    sim.Stop();
    feed.Stop();
}

class RealFeedEndToEnd : public RealClientTest {
  protected:
    int StockCount() const override { return 256; }
};

TEST_F(RealFeedEndToEnd, SubscribedInstrumentsShowThePushedPrices) {
    FeedOptions options;
    options.recordsPerSecond = 2560;
    RealtimeFeed feed(sim_.Market(), options);
    feed.WidenMarket(kStocks, 256 - 12);
    feed.Serve(sim_);
    tree_.Tree().WriteFile("vexa/program/server.ini", "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" +
                                                          std::to_string(sim_.Port(Channel::Realtime)) + "\r\n");
    client_ = std::make_unique<TRealDataClnt>();
    LoginToken = sim_.IssueLoginToken();
    ASSERT_TRUE(client_->ConnectAndLogin("trader", LoginToken));
    auto* list = new EArray<STKMS>;
    for (uint16_t i = 0; i < 256; ++i) list->Add(STKMS(1, i));
    ASSERT_EQ(client_->Subscribe(list, 256), 0);
    auto allPriced = [] {
        for (int i = 0; i < 256; ++i)
            if (Quote(1, i).last == 0 || Quote(1, i).prevClose == 0) return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(allPriced, 60000));
    EXPECT_EQ(feed.Subscription(0).size(), 256u);
    EXPECT_TRUE(Events(WM_CONNECTION_LOST).empty());
    // The login's greeting set the market running on the feed's day.
    EXPECT_EQ(GetMarket(1)->marketState, kMarketRunning);
    EXPECT_EQ(GetMarket(1)->marketClock.year, 2026);
    // A command pushed by the server reaches the main frame.
    feed.PushCommand(kForcedRestartCommand);
    EXPECT_TRUE(PumpUntil([] {
        for (auto& e : FrameEvents())
            if (e.message == WM_QUOTE_EVENT && e.w == WPARAM(0x20000 + kForcedRestartCommand)) return true;
        return false;
    }));
    // The simulator's handlers call into the feed: they stop before it goes.
    sim_.Stop();
    feed.Stop();
}

// A board sorted by change, change rate or last price orders its rows by the server's ranking and shows the pushed
// quotes beside it: both must be the same figures, and a ranking asked again after prices moved must follow them.
TEST_F(RealFeedEndToEnd, RankingsReportThePricesTheFeedPushed) {
    FeedOptions options;
    options.timed = false;
    RealtimeFeed feed(sim_.Market(), options);
    feed.Serve(sim_);
    LoginToken = sim_.IssueLoginToken();
    tree_.Tree().WriteFile("vexa/program/server.ini", "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" +
                                                          std::to_string(sim_.Port(Channel::Realtime)) + "\r\n");
    client_ = std::make_unique<TRealDataClnt>();
    ASSERT_TRUE(client_->ConnectAndLogin("trader", LoginToken));
    constexpr int kPushed = 6, kAsked = 8;  // the last two are never pushed
    auto* list = new EArray<STKMS>;
    for (uint16_t i = 0; i < kPushed; ++i) list->Add(STKMS(1, i));
    ASSERT_EQ(client_->Subscribe(list, kPushed), 0);
    ASSERT_TRUE(PumpUntil([&] { return feed.Subscription(0).size() == size_t(kPushed); }));

    std::string request(1, '\0');
    const uint32_t listed = 0;
    const uint16_t count = kAsked, spare = 0;
    request.append(reinterpret_cast<const char*>(&listed), 4);
    request.append(reinterpret_cast<const char*>(&count), 2);
    request.append(reinterpret_cast<const char*>(&spare), 2);
    for (uint16_t i = 0; i < kAsked; ++i) {
        request.append(reinterpret_cast<const char*>(&kStocks), 2);
        request.append(reinterpret_cast<const char*>(&i), 2);
    }
    auto field = [](const std::string& data, size_t record, size_t size, size_t at) {
        int32_t v;
        memcpy(&v, data.data() + record * size + at, 4);
        return v;
    };
    std::vector<int32_t> before;
    for (int round = 0; round < 2; ++round) {
        // A minute and a half of the feed's clock, so prices move between the rounds.
        ASSERT_EQ(feed.Push(sim_, 200 * 90), 1);
        // Nothing more is pushed: the table settles on the feed's last records.
        ASSERT_TRUE(PumpUntil([&] {
            for (uint16_t i = 0; i < kPushed; ++i) {
                quotesim::LiveFigures f;
                if (!sim_.LiveFiguresOf(kStocks, i, f) || Quote(1, i).last != f.last || Quote(1, i).prevClose == 0)
                    return false;
            }
            return true;
        }));
        request[0] = 14;  // change and change rate: last and previous close
        const std::string change = quotesim::RankingReplyData(sim_.Market(), request, 0, &sim_);
        request[0] = 4;  // last price
        const std::string last = quotesim::RankingReplyData(sim_.Market(), request, 0, &sim_);
        ASSERT_EQ(change.size(), size_t(12 * kAsked));
        ASSERT_EQ(last.size(), size_t(8 * kAsked));
        std::vector<int32_t> shown;
        for (int i = 0; i < kPushed; ++i) {
            const int32_t price = Quote(1, i).last, prevClose = Quote(1, i).prevClose;
            EXPECT_EQ(field(change, i, 12, 4), price) << i;
            EXPECT_EQ(field(change, i, 12, 8), prevClose) << i;
            EXPECT_EQ(field(last, i, 8, 4), price) << i;
            shown.push_back(price);
        }
        for (int i = kPushed; i < kAsked; ++i) {
            EXPECT_EQ(field(last, i, 8, 4), 0) << "no deal yet for " << i;
        }
        if (round == 1) {
            EXPECT_NE(shown, before) << "a ranking asked again follows the moved prices";
        }
        before = shown;
    }
    sim_.Stop();
    feed.Stop();
}

}  // namespace

// Past the close a future's quote carries the settlement price the paper broker settles the day at, not the
// average of the deals the feed pushed.
TEST(RealtimeFeed, AfterTheCloseAFutureCarriesTheBrokersSettlementPrice) {
    marketgen::SyntheticMarket market(9, 20261214);
    uint64_t ms = 0;
    FeedOptions options;
    options.date = 20261214;
    options.time = 145950;
    options.elapsedMs = [&ms] { return ms; };
    RealtimeFeed feed(market, options);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}})));
    std::vector<std::string> frames;
    auto settlements = [&] {
        const size_t from = frames.size();
        for (auto& f : feed.NextFrames(0, 300)) frames.push_back(f);
        const std::vector<std::string> bodies = Unpacked(frames);
        std::vector<int32_t> out;
        for (size_t i = from; i < bodies.size(); ++i)
            for (auto& [kind, body] : Records(bodies[i])) {
                if (kind != 5 && kind != 6) continue;
                int32_t settlement = 0;
                memcpy(&settlement, &body[18], 4);
                out.push_back(settlement);
            }
        return out;
    };
    const int32_t broker = marketgen::QuoteBook(market).Settlement(2100, 0);
    ASSERT_GT(broker, 0);
    const std::vector<int32_t> trading = settlements();
    ASSERT_FALSE(trading.empty());
    ms = 20 * 1000;  // 15:00:10
    const std::vector<int32_t> closed = settlements();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], broker);
    EXPECT_NE(trading.back(), broker) << "the running average happened to be the settlement; pick another day";
}

// Outside its sessions a market trades nothing: past the close a client gets each contract's quote as it closed once
// and no deal after it, and a night market trades again from its night open, on its next day's figures.
TEST(RealtimeFeed, AMarketOutsideItsSessionsPushesNoNewDeals) {
    marketgen::SyntheticMarket market(9, 20261214);
    uint64_t ms = 0;
    FeedOptions options;
    options.date = 20261214;
    options.time = 145950;
    options.elapsedMs = [&ms] { return ms; };
    RealtimeFeed feed(market, options);
    // A financial future, a Shanghai stock and crude oil (trades at night).
    const std::string subscription = SubscriptionBody({{2300, 0}, {1000, 0}, {2400, 0}});
    struct Quote {
        uint16_t market;
        uint32_t time;
        int32_t last;
        double volume;
    };
    std::map<int, std::vector<std::string>> frames;
    // The quotes of a client's next frames of that many records.
    auto next = [&](int client, int records) {
        const size_t from = frames[client].size();
        for (auto& f : feed.NextFrames(client, records)) frames[client].push_back(f);
        const std::vector<std::string> bodies = Unpacked(frames[client]);
        std::vector<Quote> quotes;
        for (size_t i = from; i < bodies.size(); ++i)
            for (auto& [kind, body] : Records(bodies[i])) {
                if (kind != 10 && (kind < 1 || kind > 6)) continue;
                const size_t shift = kind == 5 || kind == 6 ? 4 : 0;
                Quote q{};
                memcpy(&q.market, &body[0], 2);
                memcpy(&q.time, &body[2], 4);
                memcpy(&q.last, &body[14], 4);
                memcpy(&q.volume, &body[18 + shift], 8);
                quotes.push_back(q);
            }
        return quotes;
    };
    ASSERT_TRUE(feed.Subscribe(0, subscription));
    std::map<uint16_t, Quote> closing;
    for (const Quote& q : next(0, 30)) closing[q.market] = q;
    ASSERT_EQ(closing.size(), 3u) << "all three trade before the close";

    ms = 20 * 1000;  // 15:00:10
    // Each once more, at the session's last trade (the futures with the day's settlement price), then no deal.
    marketgen::QuoteBook books(market);
    const std::vector<Quote> settled = next(0, 300);
    EXPECT_EQ(settled.size(), 3u);
    for (const Quote& q : settled) {
        const marketgen::Book close = books.At(q.market, 0, 20261214, 15 * 3600);
        EXPECT_EQ(q.last, close.last) << q.market;
        EXPECT_EQ(q.volume, close.volume) << q.market;
        closing[q.market] = q;
    }
    EXPECT_TRUE(next(0, 300).empty()) << "a deal past the close";
    // A client that comes after the close sees each quote as it closed, once.
    ASSERT_TRUE(feed.Subscribe(1, subscription));
    const std::vector<Quote> late = next(1, 300);
    ASSERT_EQ(late.size(), 3u);
    for (const Quote& q : late) {
        EXPECT_EQ(q.last, closing[q.market].last) << q.market;
        EXPECT_EQ(q.volume, closing[q.market].volume) << q.market;
    }

    ms = (6 * 3600 + 15) * 1000;  // 21:00:05
    const std::vector<Quote> night = next(0, 300);
    ASSERT_FALSE(night.empty());
    for (const Quote& q : night) {
        EXPECT_EQ(q.market, 2400) << "only the night market trades in the evening";
        EXPECT_EQ(q.time, 210005u);
        EXPECT_LT(q.volume, closing[2400].volume) << "the night open begins a new day's volume";
    }
}

// No night session is held on the evening before a holiday: crude oil at 21:30 trades on a plain evening and on a
// Friday's, and not on New Year's Eve nor the evening before the Spring Festival.
TEST(RealtimeFeed, NoNightSessionTradesOnTheEveningBeforeAHoliday) {
    struct Case {
        uint32_t date;
        bool trades;
    };
    for (const Case& c : {Case{20261230, true}, Case{20261218, true}, Case{20261231, false}, Case{20270204, false}}) {
        SCOPED_TRACE(c.date);
        const int tradingDay = marketgen::TradingDayOf(int(c.date), 21 * 3600 + 1800);
        marketgen::SyntheticMarket market(9, tradingDay);
        uint64_t ms = 0;
        FeedOptions options;
        options.date = c.date;
        options.time = 213000;
        options.elapsedMs = [&ms] { return ms; };
        RealtimeFeed feed(market, options);
        ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2400, 0}})));
        // The quotes of the next frames; frames unpack only in the order sent, from the first.
        std::vector<std::string> frames;
        size_t seen = 0;
        auto deals = [&] {
            for (auto& f : feed.NextFrames(0, 20)) frames.push_back(f);
            const std::vector<std::string> bodies = Unpacked(frames);
            size_t quotes = 0;
            for (size_t i = seen; i < bodies.size(); ++i)
                for (auto& [kind, record] : Records(bodies[i])) quotes += kind >= 1 && kind <= 6;
            seen = bodies.size();
            return quotes;
        };
        EXPECT_GT(deals(), 0u) << "the quote as it stands, once";
        ms = 10 * 1000;
        EXPECT_EQ(deals() > 0, c.trades) << "a deal ten seconds on";
    }
}

// A feed whose clock starts in the night session quotes the contracts the paper broker trades then, and only them.
TEST(RealtimeFeed, AFeedStartedInTheNightSessionQuotesTheNightContracts) {
    marketgen::SyntheticMarket market(9, 20261214);
    uint64_t ms = 0;
    FeedOptions options;
    options.date = 20261214;
    options.time = 223000;
    options.elapsedMs = [&ms] { return ms; };
    RealtimeFeed feed(market, options);
    // Crude oil trades at night; the financial future does not.
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody({{2400, 0}, {2300, 0}})));
    // The packing turns with the client's frames: they are unpacked as one stream.
    std::vector<std::string> frames;
    for (; ms < 3000; ms += 1000)
        for (auto& f : feed.NextFrames(0, 30)) frames.push_back(f);
    std::map<uint16_t, std::vector<uint32_t>> times;
    for (const std::string& body : Unpacked(frames))
        for (auto& [kind, record] : Records(body)) {
            if (kind != 10 && (kind < 1 || kind > 6)) continue;
            uint16_t marketId;
            uint32_t time;
            memcpy(&marketId, &record[0], 2);
            memcpy(&time, &record[2], 4);
            times[marketId].push_back(time);
        }
    ASSERT_FALSE(times[2400].empty()) << "crude oil is quoted at 22:30";
    EXPECT_EQ(times[2400].front(), 223000u);
    EXPECT_EQ(times[2400].back(), 223002u) << "and trades on";
    EXPECT_LE(times[2300].size(), 1u) << "the closed market's quote is sent once as it stands";
}

// What a board reads of a settled kind through a day and its evening, from a feed started at each moment on the
// trading day its clock gives (as the simulator program starts): 昨结 is the settlement price the paper broker
// settled the day before at, so the change counts from it; 结算价 is 0 until the day shown has traded its last
// session, then the broker's. A night contract shows its next day from 18:00, not yet settled; a day contract its
// closed day until the next morning. A stock's 昨结 is its previous close.
TEST(RealtimeFeed, ThePreviousSettlementIsTheBrokersAndTheSettlementShowsOnlyOnceTheDayHasClosed) {
    constexpr uint64_t kSeed = 9;
    constexpr uint32_t kDate = 20261216;  // a Wednesday
    // The broker's settlement of a day: its own market of that day; -1 where that day does not list the contract.
    const auto broker = [](int day, uint16_t marketId, const std::string& code) {
        const marketgen::SyntheticMarket m(kSeed, day);
        const marketgen::InstrumentDef* def = m.FindInstrument(marketId, code);
        if (!def) return -1;
        return marketgen::QuoteBook(m).Settlement(marketId, int(def - m.FindMarket(marketId)->instruments.data()));
    };
    struct Moment {
        uint32_t time;
        int nightShown, dayShown;     // the trading date a night and a day contract show
        bool nightClosed, dayClosed;  // whether that date's last session is over
    };
    const Moment moments[] = {{100000, 20261216, 20261216, false, false},
                              {151000, 20261216, 20261216, true, true},
                              {181000, 20261217, 20261216, false, true},
                              {205900, 20261217, 20261216, false, true},
                              {210500, 20261217, 20261216, false, true}};
    for (const Moment& at : moments) {
        const int tradingDay =
            marketgen::TradingDayOf(int(kDate), int(at.time / 10000 * 3600 + at.time / 100 % 100 * 60));
        const marketgen::SyntheticMarket market(kSeed, tradingDay);
        FeedOptions options;
        options.date = kDate;
        options.time = at.time;
        options.elapsedMs = [] { return uint64_t(0); };
        RealtimeFeed feed(market, options);
        // Copper (a night), the index future (days only), the first copper and index options, a Shanghai stock.
        const std::vector<std::pair<uint16_t, uint16_t>> contracts = {{2100, 0}, {2300, 0}, {2101, 0}, {2101, 3},
                                                                      {2301, 0}, {2301, 5}, {1000, 0}};
        ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody(contracts)));
        std::vector<std::string> frames;
        for (auto& f : feed.NextFrames(0, 100)) frames.push_back(f);
        std::map<std::string, std::pair<int32_t, int32_t>> base;  // by code: previous close and settlement
        std::map<std::string, int32_t> settlement;
        for (const std::string& body : Unpacked(frames))
            for (auto& [kind, record] : Records(body)) {
                if (kind == 11) {
                    const std::string code = record.substr(34, 20).c_str();
                    memcpy(&base[code].first, &record[2], 4);
                    memcpy(&base[code].second, &record[6], 4);
                } else if (kind == 5 || kind == 6) {
                    memcpy(&settlement[record.substr(46, 20).c_str()], &record[18], 4);
                }
            }
        int compared = 0;
        for (auto [marketId, index] : contracts) {
            const marketgen::MarketDef* m = market.FindMarket(marketId);
            const marketgen::InstrumentDef& def = m->instruments.at(index);
            const bool night = m->varieties[def.variety].sessions.front().first >= 1800;
            const int shown = night ? at.nightShown : at.dayShown;
            const bool closed = night ? at.nightClosed : at.dayClosed;
            ASSERT_TRUE(base.count(def.code)) << def.code << " at " << at.time;
            if (marketId == 1000) {
                EXPECT_EQ(base[def.code].second, base[def.code].first) << def.code << " at " << at.time;
                continue;
            }
            ASSERT_TRUE(settlement.count(def.code)) << def.code << " at " << at.time;
            const int32_t before = broker(marketgen::PreviousTradingDay(shown), marketId, def.code);
            if (before > 0) {
                ++compared;
                EXPECT_EQ(base[def.code].second, before) << def.code << " at " << at.time << ": 昨结";
            }
            EXPECT_EQ(settlement[def.code], closed ? broker(shown, marketId, def.code) : 0)
                << def.code << " at " << at.time << ": 结算价";
        }
        EXPECT_GE(compared, 4) << at.time;
    }
}

// A simulator left running from a Monday afternoon through its evening, night and the next morning (across a month's
// end) serves at each moment what one started then would: 昨结, 结算价 and the previous close of the day each contract
// shows, a night contract's next day from 18:00 and its night session on that day; a client subscribed since the
// afternoon gets the new day's figures too.
TEST(RealtimeFeed, ALongRunningFeedShowsWhatAFeedStartedAtEachMomentWould) {
    constexpr uint64_t kSeed = 9;
    constexpr uint32_t kDate = 20261130;  // a Monday, the month's last day
    constexpr uint32_t kStart = 145000;
    // Copper (a night) and the index future (days only), with their first options.
    const std::vector<std::pair<uint16_t, uint16_t>> contracts = {{2100, 0}, {2300, 0}, {2101, 0}, {2301, 0}};
    struct Figures {
        int32_t prevClose = 0, prevSettlement = 0, settlement = 0;
        bool operator==(const Figures&) const = default;
    };
    // The figures in a client's next frames; packing runs on over a client's frames, so they are kept.
    std::map<const RealtimeFeed*, std::map<int, std::vector<std::string>>> kept;
    const auto figuresOf = [&kept](RealtimeFeed& feed, int client) {
        std::vector<std::string>& frames = kept[&feed][client];
        const size_t from = frames.size();
        for (auto& f : feed.NextFrames(client, 100)) frames.push_back(f);
        const std::vector<std::string> bodies = Unpacked(frames);
        std::map<std::string, Figures> out;
        for (size_t b = from; b < bodies.size(); ++b)
            for (auto& [kind, record] : Records(bodies[b])) {
                if (kind == 11) {
                    Figures& f = out[record.substr(34, 20).c_str()];
                    memcpy(&f.prevClose, &record[2], 4);
                    memcpy(&f.prevSettlement, &record[6], 4);
                } else if (kind == 5 || kind == 6) {
                    memcpy(&out[record.substr(46, 20).c_str()].settlement, &record[18], 4);
                }
            }
        return out;
    };
    const marketgen::SyntheticMarket started(kSeed, int(kDate));
    uint64_t ms = 0;
    FeedOptions options;
    options.date = kDate;
    options.time = kStart;
    options.elapsedMs = [&ms] { return ms; };
    RealtimeFeed running(started, options);
    ASSERT_TRUE(running.Subscribe(0, SubscriptionBody(contracts)));
    figuresOf(running, 0);
    struct Moment {
        uint32_t date, time;
        uint64_t secondsOn;  // since the start
    };
    const Moment moments[] = {{20261130, 151000, 1200},
                              {20261130, 181000, 11'400},
                              {20261130, 210500, 22'500},
                              {20261201, 10000, 36'600},
                              {20261201, 100000, 69'600}};
    int client = 1;
    for (const Moment& at : moments) {
        ms = at.secondsOn * 1000;
        const int tradingDay =
            marketgen::TradingDayOf(int(at.date), int(at.time / 10000 * 3600 + at.time / 100 % 100 * 60));
        const marketgen::SyntheticMarket market(kSeed, tradingDay);
        FeedOptions freshOptions;
        freshOptions.date = at.date;
        freshOptions.time = at.time;
        freshOptions.elapsedMs = [] { return uint64_t(0); };
        RealtimeFeed fresh(market, freshOptions);
        kept.erase(&fresh);
        std::vector<std::pair<uint16_t, uint16_t>> listed;
        for (auto [marketId, index] : contracts) {
            const std::string& code = started.FindMarket(marketId)->instruments.at(index).code;
            const marketgen::InstrumentDef* def = market.FindInstrument(marketId, code);
            ASSERT_NE(def, nullptr) << code << " is still listed at " << at.date << " " << at.time;
            listed.emplace_back(marketId, uint16_t(def - market.FindMarket(marketId)->instruments.data()));
        }
        ASSERT_TRUE(fresh.Subscribe(0, SubscriptionBody(listed)));
        const std::map<std::string, Figures> want = figuresOf(fresh, 0);
        ASSERT_TRUE(running.Subscribe(client, SubscriptionBody(contracts)));
        const std::map<std::string, Figures> got = figuresOf(running, client++);
        const std::map<std::string, Figures> since = figuresOf(running, 0);
        ASSERT_EQ(want.size(), contracts.size()) << at.date << " " << at.time;
        for (const auto& [code, figures] : want) {
            ASSERT_TRUE(got.count(code)) << code << " at " << at.date << " " << at.time;
            EXPECT_EQ(got.at(code).prevClose, figures.prevClose) << code << " at " << at.date << " " << at.time;
            EXPECT_EQ(got.at(code).prevSettlement, figures.prevSettlement)
                << code << " at " << at.date << " " << at.time << ": 昨结";
            EXPECT_EQ(got.at(code).settlement, figures.settlement)
                << code << " at " << at.date << " " << at.time << ": 结算价";
            if (since.count(code) && since.at(code).prevClose != 0) {
                EXPECT_EQ(since.at(code).prevSettlement, figures.prevSettlement)
                    << code << " at " << at.date << " " << at.time << ": 昨结 to the afternoon's client";
            }
        }
    }
}

namespace {

// A quote record's figures as a trader reads them off the board.
struct ReadQuote {
    std::string code;
    uint32_t time = 0;
    double volume = 0, turnover = 0;
    float current = 0;
    std::vector<uint32_t> bids, asks;  // lots at each level
};

std::vector<ReadQuote> ReadQuotes(const std::vector<std::string>& frames) {
    std::vector<ReadQuote> out;
    for (const std::string& body : Unpacked(frames))
        for (auto& [kind, record] : Records(body)) {
            ReadQuote q;
            if (kind == 10) {
                memcpy(&q.time, &record[2], 4);
                memcpy(&q.volume, &record[18], 8);
                memcpy(&q.turnover, &record[26], 8);
                q.code = record.substr(50, 20).c_str();
                out.push_back(q);
                continue;
            }
            if (kind < 1 || kind > 6) continue;
            const size_t shift = kind == 5 || kind == 6 ? 4 : 0;
            const int levels = kind == 1 || kind == 5 ? 1 : kind == 4 ? 3 : kind == 3 ? 10 : 5;
            memcpy(&q.time, &record[2], 4);
            memcpy(&q.volume, &record[18 + shift], 8);
            memcpy(&q.turnover, &record[30 + shift], 8);
            memcpy(&q.current, &record[38 + shift], 4);
            q.code = record.substr(42 + shift, 20).c_str();
            for (int l = 0; l < levels; ++l) {
                uint32_t bid, ask;
                memcpy(&bid, &record[67 + shift + 8 * size_t(l) + 4], 4);
                memcpy(&ask, &record[67 + shift + 8 * size_t(levels + l) + 4], 4);
                q.bids.push_back(bid);
                q.asks.push_back(ask);
            }
            out.push_back(q);
        }
    return out;
}

// A feed on an injected clock from a moment, pushed a few turns a second for that many seconds.
std::vector<ReadQuote> FeedQuotes(const marketgen::SyntheticMarket& market, uint32_t date, uint32_t time,
                                  const std::vector<std::pair<uint16_t, uint16_t>>& contracts, int seconds,
                                  int turnsASecond) {
    uint64_t ms = 0;
    FeedOptions options;
    options.date = date;
    options.time = time;
    options.elapsedMs = [&ms] { return ms; };
    RealtimeFeed feed(market, options);
    EXPECT_TRUE(feed.Subscribe(0, SubscriptionBody(contracts)));
    std::vector<std::string> frames;
    for (int second = 0; second < seconds; ++second) {
        ms = uint64_t(second) * 1000 + 500;
        for (auto& f : feed.NextFrames(0, turnsASecond)) frames.push_back(f);
    }
    return ReadQuotes(frames);
}

uint16_t PositionOf(const marketgen::SyntheticMarket& market, uint16_t marketId, const std::string& code) {
    const marketgen::InstrumentDef* def = market.FindInstrument(marketId, code);
    EXPECT_NE(def, nullptr) << code;
    return def ? uint16_t(def - market.FindMarket(marketId)->instruments.data()) : 0;
}

}  // namespace

// 现手 is the last deal's lots: a record that brings no deal keeps the last deal's (never a deal of 0 lots), one
// that brings deals carries what they added to the day's volume, and a minute's volume comes as several deals
// through the minute, not at once.
TEST(RealtimeFeed, EachRecordCarriesTheLastDealsLotsAndAMinutesVolumeComesInItsDeals) {
    const marketgen::SyntheticMarket market(11, 20261216);
    const std::vector<std::pair<uint16_t, uint16_t>> contracts = {{2100, 0}, {2100, 2}, {1000, 0}, {2101, 0}};
    const std::vector<ReadQuote> quotes = FeedQuotes(market, 20261216, 100000, contracts, 120, 8);
    std::map<std::string, const ReadQuote*> previous;
    std::map<std::pair<std::string, uint32_t>, int> dealsInMinute;
    for (const ReadQuote& q : quotes) {
        SCOPED_TRACE(q.code + " " + std::to_string(q.time));
        EXPECT_GT(q.current, 0) << "the day has dealt since its open";
        if (const ReadQuote* before = previous[q.code]) {
            if (q.volume > before->volume) {
                EXPECT_EQ(q.current, float(q.volume - before->volume));
                ++dealsInMinute[{q.code, q.time / 100}];
            } else {
                EXPECT_EQ(q.volume, before->volume);
                EXPECT_EQ(q.current, before->current) << "no deal: the last deal's lots stand";
            }
        }
        previous[q.code] = &q;
    }
    ASSERT_EQ(previous.size(), contracts.size());
    for (const auto& [codeMinute, deals] : dealsInMinute) {
        if (codeMinute.second != 1000) continue;
        EXPECT_GE(deals, 3) << codeMinute.first << ": a minute's volume in its deals";
    }
}

// Each contract's book rests its own lots on each side, so no two contracts show one number at a moment and the
// bid and ask sides differ; a stock's levels are lots of a hundred shares by the hundreds, a future's a few to
// tens of lots, deeper levels holding more on the whole.
TEST(RealtimeFeed, EachContractsBookRestsItsOwnLotsOnEachSide) {
    const marketgen::SyntheticMarket market(11, 20261221);
    std::vector<std::pair<uint16_t, uint16_t>> contracts;
    for (uint16_t i = 0; i < 6; ++i) contracts.push_back({2100, uint16_t(i * 6)});
    for (uint16_t i = 0; i < 4; ++i) contracts.push_back({1000, i});
    const std::vector<ReadQuote> quotes = FeedQuotes(market, 20261221, 100200, contracts, 30, 20);
    std::map<uint32_t, std::set<uint32_t>> bestBidsAt;  // by time: the best bid lots of every contract
    std::map<uint32_t, int> quotedAt;
    double stockLots = 0, futureLots = 0, best = 0, deepest = 0;
    int stockLevels = 0, futureLevels = 0, sidesAlike = 0;
    for (const ReadQuote& q : quotes) {
        ASSERT_GE(q.bids.size(), 5u) << q.code;
        if (bestBidsAt[q.time].insert(q.bids[0]).second) ++quotedAt[q.time];
        sidesAlike += q.bids == q.asks ? 1 : 0;
        const bool stock = q.code[0] == '6';
        for (size_t l = 0; l < 5; ++l) {
            (stock ? stockLots : futureLots) += q.bids[l] + q.asks[l];
            (stock ? stockLevels : futureLevels) += 2;
        }
        best += q.bids[0] + q.asks[0];
        deepest += q.bids[4] + q.asks[4];
    }
    ASSERT_GT(quotes.size(), 200u);
    EXPECT_LT(sidesAlike * 10, int(quotes.size())) << "the two sides differ";
    int oneNumber = 0;
    for (const auto& [time, lots] : bestBidsAt) oneNumber += lots.size() < 4 ? 1 : 0;
    EXPECT_EQ(oneNumber, 0) << "ten contracts at a second show their own best bid lots";
    EXPECT_GT(stockLots / stockLevels, 50) << "a stock's levels hold hundreds of shares by the hundred";
    EXPECT_LT(futureLots / futureLevels, stockLots / stockLevels);
    EXPECT_GT(futureLots / futureLevels, 2);
    EXPECT_LT(futureLots / futureLevels, 300);
    EXPECT_GT(deepest, best) << "deeper levels hold more";
}

// An index's day volume and turnover never fall while the feed runs, and a feed started later shows what the
// running one shows.
TEST(RealtimeFeed, AnIndexsVolumeAndTurnoverNeverFallAndAFreshStartShowsTheRunningFigures) {
    const marketgen::SyntheticMarket market(11, 20261221);
    const std::vector<std::pair<uint16_t, uint16_t>> indexes = {{1000, PositionOf(market, 1000, "000001")},
                                                                {1001, PositionOf(market, 1001, "399001")}};
    const std::vector<ReadQuote> running = FeedQuotes(market, 20261221, 100200, indexes, 90, 10);
    std::map<std::string, ReadQuote> last;
    for (const ReadQuote& q : running) {
        if (last.count(q.code)) {
            EXPECT_GE(q.volume, last[q.code].volume) << q.code << " " << q.time;
            EXPECT_GE(q.turnover, last[q.code].turnover) << q.code << " " << q.time;
        }
        last[q.code] = q;
    }
    ASSERT_EQ(last.size(), 2u);
    // A feed started at the running one's last second.
    const std::vector<ReadQuote> fresh = FeedQuotes(market, 20261221, last.begin()->second.time, indexes, 1, 2);
    for (const ReadQuote& q : fresh) {
        ASSERT_TRUE(last.count(q.code));
        EXPECT_EQ(q.volume, last[q.code].volume) << q.code;
        EXPECT_EQ(q.turnover, last[q.code].turnover) << q.code;
    }
}
