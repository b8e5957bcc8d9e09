// The pushed quotes on both of the handlers' paths (the wide one where the processor has AVX2, and the other): the
// book of every depth compared and copied as the level-by-level rule says, and runs of one kind's records cut where
// a record of another kind, a short one or the body's end comes.
#include <gtest/gtest.h>

#include <random>

#include "tests/shared/real_fixture.h"
#include "testing/harness.h"

namespace {

using namespace vxtest;
using quotesim::QuoteFields;
using quotesim::QuoteRecordBytes;

constexpr uint32_t kBookFlags = kChangedBidPrice | kChangedAskPrice | kChangedBidVolume | kChangedAskVolume |
                                kChangedDeepBidPrice | kChangedDeepAskPrice | kChangedDeepBidVolume |
                                kChangedDeepAskVolume;

// The paths to check: the other one always, the wide one where this processor has it.
std::vector<bool> Paths() {
    std::vector<bool> paths = {false};
    if (UseWideQuoteHandlers(true)) paths.push_back(true);
    return paths;
}

class QuotePaths : public RealClientTest {
  protected:
    void SetUp() override {
        RealClientTest::SetUp();
        Connect();
    }
    void TearDown() override {
        UseWideQuoteHandlers(true);
        RealClientTest::TearDown();
    }
    static void Take(bool wide) { ASSERT_EQ(UseWideQuoteHandlers(wide), wide); }
    static std::string Code(int instrument) {
        char code[16];
        snprintf(code, sizeof code, "6%05d", instrument + 1);
        return code;
    }
    static QuoteFields StockQuote(int instrument) {
        QuoteFields f;
        f.marketId = kStocks;
        f.code = Code(instrument);
        f.time = 100000;
        f.last = 1000;
        f.high = 1010;
        f.low = 990;
        f.totalVolume = 100;
        f.currentVolume = 1;
        return f;
    }
};

// One side's flags by the rule: a price that moved, or a volume that moved from one that was not 0; the best level
// apart from the deeper ones.
uint32_t SideFlags(const QuoteLevel* held, const quotesim::BookLevel* pushed, int levels, bool ask) {
    uint32_t flags = 0;
    for (int i = 0; i < levels; ++i) {
        const bool price = held[i].price != pushed[i].price;
        const bool volume = held[i].volume != pushed[i].volume && held[i].volume != 0;
        if (price) flags |= i == 0 ? kChangedBidPrice : kChangedDeepBidPrice;
        if (volume) flags |= i == 0 ? kChangedBidVolume : kChangedDeepBidVolume;
    }
    return ask ? flags << 1 : flags;
}

TEST_F(QuotePaths, EveryDepthsBookIsComparedAndCopiedByTheLevelRuleOnEitherPath) {
    const struct { int kind, levels; } depths[] = {{1, 1}, {4, 3}, {2, 5}, {3, 10}, {5, 1}, {6, 5}};
    // Few values, so that equal prices, equal volumes and volumes held as 0 come often, with the sign bit among them.
    const int32_t values[] = {0, 0, 1, 2, 7, -1, INT32_MIN};
    std::mt19937 random(20261218);
    const auto pick = [&] { return values[random() % std::size(values)]; };
    for (const bool wide : Paths()) {
        Take(wide);
        for (const auto& d : depths) {
            for (int frame = 0; frame < 8; ++frame) {
                std::string records;
                std::vector<uint32_t> expected;
                std::vector<QuoteRecord> before;
                std::vector<QuoteFields> pushed;
                for (int i = 0; i < StockCount(); ++i) {
                    QuoteRecord& q = Quote(1, i);
                    q = {};
                    q.last = 1000;
                    q.high = 1010;
                    q.low = 990;
                    q.totalVolume = 100;
                    q.currentVolume = 1;
                    QuoteFields f = StockQuote(i);
                    for (int level = 0; level < 10; ++level) {
                        q.bid[level] = {pick(), uint32_t(pick())};
                        q.ask[level] = {pick(), uint32_t(pick())};
                        // Half the pushed levels are those held, the rest drawn anew.
                        f.bids[size_t(level)] = random() % 2
                                                    ? quotesim::BookLevel{q.bid[level].price, q.bid[level].volume}
                                                    : quotesim::BookLevel{pick(), uint32_t(pick())};
                        f.asks[size_t(level)] = random() % 2
                                                    ? quotesim::BookLevel{q.ask[level].price, q.ask[level].volume}
                                                    : quotesim::BookLevel{pick(), uint32_t(pick())};
                    }
                    expected.push_back(SideFlags(q.bid, f.bids.data(), d.levels, false) |
                                       SideFlags(q.ask, f.asks.data(), d.levels, true));
                    before.push_back(q);
                    pushed.push_back(f);
                    records += QuoteRecordBytes(d.kind, f);
                }
                const size_t first = FrameEvents().size();
                PushRecords(records, size_t(StockCount()));
                ASSERT_EQ(FrameEvents().size(), first + size_t(StockCount()));
                for (int i = 0; i < StockCount(); ++i) {
                    const FrameEvent& e = FrameEvents()[first + size_t(i)];
                    ASSERT_EQ(e.slot.stock.index, i);
                    EXPECT_EQ(e.slot.flags & kBookFlags, expected[size_t(i)])
                        << (wide ? "wide" : "other") << " kind " << d.kind << " frame " << frame << " record " << i;
                    const QuoteRecord& q = Quote(1, i);
                    for (int level = 0; level < 10; ++level) {
                        // The record's levels are copied; the levels beyond its depth stay as they were.
                        const auto& bid = pushed[size_t(i)].bids[size_t(level)];
                        const auto& ask = pushed[size_t(i)].asks[size_t(level)];
                        const QuoteLevel wantBid =
                            level < d.levels ? QuoteLevel{bid.price, bid.volume} : before[size_t(i)].bid[level];
                        const QuoteLevel wantAsk =
                            level < d.levels ? QuoteLevel{ask.price, ask.volume} : before[size_t(i)].ask[level];
                        EXPECT_EQ(+q.bid[level].price, +wantBid.price);
                        EXPECT_EQ(+q.bid[level].volume, +wantBid.volume);
                        EXPECT_EQ(+q.ask[level].price, +wantAsk.price);
                        EXPECT_EQ(+q.ask[level].volume, +wantAsk.volume);
                    }
                }
            }
        }
    }
}

TEST_F(QuotePaths, ARunOfOneKindEndsAtAnotherKindAShortRecordOrTheBodysEnd) {
    for (const bool wide : Paths()) {
        Take(wide);
        for (int i = 0; i < 7; ++i) Quote(1, i) = {};
        const auto quote = [&](int kind, int instrument, int32_t last) {
            QuoteFields f = StockQuote(instrument);
            f.last = last;
            return QuoteRecordBytes(kind, f);
        };
        // A ten-level record with five bytes more than its layout: read as ten levels, the next found behind them.
        const std::string longer = quotesim::RecordBytes(3, quote(3, 3, 1004).substr(kRecordHeaderSize) + "12345");
        // A record of the run's kind too short for it, its market and code in place: skipped unread.
        const std::string shorter = quotesim::RecordBytes(3, quote(3, 6, 1007).substr(kRecordHeaderSize, 100));
        // A record declaring more than the body holds ends the body.
        std::string past = quote(3, 5, 1006);
        past[0] = char(0xC3);  // kind 3, declared length 1023
        past[1] = char(0xFF);
        const size_t first = FrameEvents().size();
        PushRecords(
            quote(3, 0, 1001) + quote(3, 1, 1002) + shorter + quote(1, 2, 1003) + longer + quote(3, 4, 1005) + past, 5);
        Settle();
        ASSERT_EQ(FrameEvents().size(), first + 5) << (wide ? "wide" : "other");
        const int order[] = {0, 1, 2, 3, 4};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(FrameEvents()[first + size_t(i)].slot.stock.index, order[i]);
            EXPECT_EQ(+Quote(1, i).last, 1001 + i) << (wide ? "wide " : "other ") << i;
        }
        EXPECT_EQ(+Quote(1, 5).last, 0);
        EXPECT_EQ(+Quote(1, 6).last, 0);
        EXPECT_TRUE(Events(WM_CONNECTION_LOST).empty());
    }
}

}  // namespace
