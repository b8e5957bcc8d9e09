// A price path a test gives one contract: its quotes carry the path's deals at their market times, so automatic
// orders and paper fills can be checked against prices known in advance.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/quotesim/price_path.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

using quotesim::PathPoint;
using quotesim::PricePath;

TEST(PricePaths, TheDealInForceAtATimeWithTheDaySoFar) {
    // Given out of order, with a second deal at 09:30:05 that replaces the first.
    const PricePath path({{93010, 990, 3}, {93000, 1000, 5}, {93005, 1020, 2}, {93005, 1030, 4}});
    struct Case {
        uint32_t time;
        int32_t last, high, low;
        double volume;
    };
    for (const Case& c :
         {Case{92959, 1000, 1000, 1000, 0}, Case{93000, 1000, 1000, 1000, 5}, Case{93004, 1000, 1000, 1000, 5},
          Case{93005, 1030, 1030, 1000, 9}, Case{150000, 990, 1030, 990, 12}}) {
        const PricePath::Quote q = path.At(c.time);
        EXPECT_EQ(q.last, c.last) << c.time;
        EXPECT_EQ(q.high, c.high) << c.time;
        EXPECT_EQ(q.low, c.low) << c.time;
        EXPECT_EQ(q.totalVolume, c.volume) << c.time;
    }
    EXPECT_DOUBLE_EQ(path.At(93010).turnover, 5 * 1000 + 4 * 1030 + 3 * 990);
    EXPECT_TRUE(PricePath().Empty());
}

std::string SubscriptionBody(uint16_t market, uint16_t index) {
    std::string body(1030, '\0');
    memcpy(&body[0], &market, 2);
    memcpy(&body[2], &index, 2);
    const uint16_t count = 1;
    memcpy(&body[1024], &count, 2);
    return body;
}

struct SeenQuote {
    uint32_t time;
    int32_t last;
    double volume;
    int32_t bestBid, bestAsk;
};

// The quotes (kinds 1 to 6) of the plain frames.
std::vector<SeenQuote> QuotesIn(const std::vector<std::string>& frames) {
    std::vector<SeenQuote> quotes;
    for (const std::string& frame : frames) {
        if (uint8_t(frame[8]) != 0) continue;  // packed
        const std::string body = frame.substr(10);
        for (size_t at = 0; at + 2 <= body.size();) {
            uint16_t head;
            memcpy(&head, &body[at], 2);
            const int kind = head & 0x3F;
            const std::string record = body.substr(at + 2, head >> 6);
            at += 2 + (head >> 6);
            if (kind < 1 || kind > 6) continue;
            const size_t shift = kind == 5 || kind == 6 ? 4 : 0;
            const size_t levels = kind == 1 || kind == 5 ? 1 : kind == 4 ? 3 : kind == 3 ? 10 : 5;
            SeenQuote q;
            memcpy(&q.time, &record[2], 4);
            memcpy(&q.last, &record[14], 4);
            memcpy(&q.volume, &record[18 + shift], 8);
            memcpy(&q.bestBid, &record[67 + shift], 4);
            memcpy(&q.bestAsk, &record[67 + shift + 8 * levels], 4);
            quotes.push_back(q);
        }
    }
    return quotes;
}

TEST(PricePaths, TheFeedQuotesTheContractAlongItsPath) {
    marketgen::SyntheticMarket market(3, 20260105);
    const marketgen::MarketDef* futures = market.FindMarket(2100);
    ASSERT_NE(futures, nullptr);
    const marketgen::InstrumentDef& contract = futures->instruments.at(0);
    const int32_t tick = futures->varieties[contract.variety].tick;
    const int32_t base = contract.basePrice;
    const PricePath path({{93000, base, 10}, {93001, base + 3 * tick, 4}, {93003, base - 2 * tick, 6}});

    quotesim::FeedOptions options;
    options.timed = false;
    quotesim::RealtimeFeed feed(market, options);
    feed.SetPricePath(2100, contract.code, path);
    ASSERT_TRUE(feed.Subscribe(0, SubscriptionBody(2100, 0)));
    std::vector<std::string> frames;
    // 200 records a second: five seconds of market time.
    for (int i = 0; i < 34; ++i)
        for (std::string& f : feed.NextFrames(0, 30)) frames.push_back(std::move(f));

    const std::vector<SeenQuote> quotes = QuotesIn(frames);
    ASSERT_FALSE(quotes.empty());
    std::set<int32_t> prices;
    for (const SeenQuote& q : quotes) {
        // Copper trades at night: its quote's time runs on past 24:00 from the evening, the path's on the calendar.
        const PricePath::Quote given = path.At(q.time >= 240000 ? q.time - 240000 : q.time);
        EXPECT_EQ(q.last, given.last) << q.time;
        EXPECT_EQ(q.volume, given.totalVolume) << q.time;
        EXPECT_LT(q.bestBid, q.last) << "the book stands around the path's price";
        EXPECT_GT(q.bestAsk, q.last);
        prices.insert(q.last);
    }
    EXPECT_EQ(prices, (std::set<int32_t>{base, base + 3 * tick, base - 2 * tick}));

    // An empty path gives the contract back to the walk, which leaves the path's prices behind.
    feed.SetPricePath(2100, contract.code, PricePath());
    frames.clear();
    for (int i = 0; i < 40; ++i)
        for (std::string& f : feed.NextFrames(0, 30)) frames.push_back(std::move(f));
    bool walked = false;
    for (const SeenQuote& q : QuotesIn(frames)) walked |= q.volume != path.At(q.time).totalVolume;
    EXPECT_TRUE(walked);
}

}  // namespace
