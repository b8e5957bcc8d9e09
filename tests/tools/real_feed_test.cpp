// The simulator's live real-time feed: the same seed gives the same frames with every record kind and packing,
// and a client that logs in and subscribes 256 instruments sees their pushed prices in the market table.
#include <gtest/gtest.h>

#include <set>

#include "core/login_result.h"
#include "tests/shared/real_fixture.h"

namespace {

using namespace vxtest;
using quotesim::Channel;
using quotesim::FeedOptions;
using quotesim::RealtimeFeed;

std::string SubscriptionBody(const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
    std::string body(1030, '\0');
    for (size_t i = 0; i < entries.size(); ++i) {
        memcpy(&body[4 * i], &entries[i].first, 2);
        memcpy(&body[4 * i + 2], &entries[i].second, 2);
    }
    const uint16_t count = uint16_t(entries.size());
    memcpy(&body[1024], &count, 2);
    return body;
}

std::vector<std::string> Frames(uint64_t seed, int calls) {
    marketgen::SyntheticMarket market(seed, 20260105);
    FeedOptions options;
    options.slowNetworkEvery = 4;
    RealtimeFeed feed(market, options);
    EXPECT_TRUE(feed.Subscribe(0, SubscriptionBody({{2100, 0}, {2100, 7}, {1000, 3}})));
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
    ASSERT_TRUE(client_->ConnectAndLogin("trader"));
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

}  // namespace
