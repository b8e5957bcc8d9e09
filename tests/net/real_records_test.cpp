// The real-time records applied to the market table: the trade rule and its side, the book and change flags, the
// quote without a book, base fields, clock and state events in order, commands, and records that lie about their
// length or name what the terminal does not hold.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "core/login_result.h"
#include "tests/shared/real_fixture.h"
#include "testing/harness.h"

namespace {

using namespace vxtest;
using quotesim::QuoteFields;
using quotesim::QuoteRecordBytes;

class RealRecords : public RealClientTest {
  protected:
    void SetUp() override {
        RealClientTest::SetUp();
        Connect();
    }
    // The flags of the next record event after pushing the records.
    uint32_t Apply(const std::string& records) {
        PushRecords(records, 1);
        return FrameEvents().back().slot.flags;
    }
};

TEST_F(RealRecords, TradeSideByWhereThePriceMetTheBookBefore) {
    struct Case {
        int32_t bidBefore, askBefore, recordBid, recordAsk, last;
        uint32_t side;
    };
    const std::vector<Case> cases = {
        {1000, 1010, 0, 0, 1010, kTradeAtAsk},  // at the best ask: buyer-initiated
        {1000, 1010, 0, 0, 1000, kTradeAtBid},  // at the best bid: seller-initiated
        {1000, 1010, 0, 0, 1005, kTradeAtBid},  // at the integer midpoint
        {1000, 1011, 0, 0, 1006, kTradeAtAsk},  // above the midpoint (1005)
        {0, 0, 1000, 1010, 1010, kTradeAtAsk},  // no book before: the record's own book decides
        {0, 0, 1000, 1010, 1002, kTradeAtBid},
        {1000, 0, 0, 0, 1004, kTradeAtBid},  // only a bid before: no ask to buy at
    };
    for (const Case& c : cases) {
        QuoteRecord& q = Quote(0, 0);
        q = {};
        q.bid[0] = {c.bidBefore, 5};
        q.ask[0] = {c.askBefore, 6};
        q.last = 999;
        q.totalVolume = 10;
        const uint32_t flags = Apply(QuoteRecordBytes(1, CopperQuote(c.last, 11, c.recordBid, c.recordAsk)));
        EXPECT_EQ(flags & (kTradeHappened | kTradeAtAsk | kTradeAtBid), kTradeHappened | c.side) << c.last;
        // The last trades keep the quote as it stood before: price, and the book or the price where it had none.
        EXPECT_EQ(+Trades(0, 0).price[0], 999);
        EXPECT_EQ(+Trades(0, 0).bid[0], c.bidBefore ? c.bidBefore : 999);
        EXPECT_EQ(+Trades(0, 0).ask[0], c.askBefore ? c.askBefore : 999);
    }
}

TEST_F(RealRecords, NoTradeWithoutVolumeUnlessTheVarietyUpdatesWithoutIt) {
    struct Case {
        const char* code;
        int32_t last;
        bool trade;
    };
    // cu2601 is a plain future; bd01 takes price updates without volume.
    for (Case c : std::vector<Case>{
             {"cu2601", 1000, false}, {"cu2601", 1001, false}, {"bd01", 1000, false}, {"bd01", 1001, true}}) {
        const int index = std::string(c.code) == "cu2601" ? 0 : 2;
        QuoteRecord& q = Quote(0, index);
        q = {};
        q.last = 1000;
        q.totalVolume = 50;
        Trades(0, index) = {};
        QuoteFields f = CopperQuote(c.last, 50);
        f.code = c.code;
        const uint32_t flags = Apply(QuoteRecordBytes(1, f));
        EXPECT_EQ((flags & kTradeHappened) != 0, c.trade) << c.code << " " << c.last;
        EXPECT_EQ(+Trades(0, index).price[0], c.trade ? 1000 : 0) << c.code;
    }
}

TEST_F(RealRecords, QuoteWritesFieldsAndBookInPlaceAndFlagsWhatChanged) {
    QuoteRecord& q = Quote(0, 0);
    q = {};
    for (int i = 0; i < 10; ++i) {
        q.bid[i] = {900 - i, 7};
        q.ask[i] = {910 + i, 7};
    }
    q.totalVolume = 100;
    q.currentVolume = 3;
    QuoteFields f = CopperQuote(905, 120);
    f.openInterest = 77;
    f.turnover = 5e6;
    f.currentVolume = 20;
    f.average = 903;
    for (int i = 0; i < 10; ++i) {
        f.bids[i] = {900 - i, 7};
        f.asks[i] = {910 + i, 7};
    }
    f.bids[0] = {901, 8};                                  // best bid price and volume change
    f.asks[2] = {999, 9};                                  // a deeper ask level changes
    const uint32_t flags = Apply(QuoteRecordBytes(4, f));  // three levels
    const FrameEvent& e = FrameEvents().back();
    EXPECT_EQ(e.w, WPARAM(0x10005));
    EXPECT_EQ(e.slot.stock.market, 0);
    EXPECT_EQ(e.slot.stock.index, 0);
    EXPECT_EQ(flags, uint32_t(kChangedLast | kChangedCurrentVolume | kChangedTotalVolume | kChangedBidPrice |
                              kChangedBidVolume | kChangedDeepAskPrice | kChangedDeepAskVolume | kTradeHappened |
                              kTradeAtBid));
    EXPECT_EQ(+q.last, 905);
    EXPECT_EQ(+q.high, 1005);
    EXPECT_EQ(+q.totalVolume, 120);
    EXPECT_EQ(+q.openInterest, 77u);
    EXPECT_EQ(+q.amount, 5e6);
    EXPECT_EQ(+q.currentVolume, 20);
    EXPECT_EQ(+q.averagePrice, 903);
    EXPECT_EQ(+q.bid[0].price, 901);
    EXPECT_EQ(+q.ask[2].price, 999);
    EXPECT_EQ(+q.ask[3].price, 913);  // beyond the record's three levels
    // The quote time is the market clock, advanced to the record's exchange time.
    EXPECT_EQ(TickTime::FromValue(q.time).hour, 10u);
}

TEST_F(RealRecords, EachLevelOfEachDepthFlagsAsTheBestOrADeeperLevel) {
    // Levels are compared two at a time, so the last level of an odd depth takes its own path.
    const struct {
        int kind;
        int levels;
    } depths[] = {{1, 1}, {4, 3}, {2, 5}, {3, 10}};
    const uint32_t book = kChangedBidPrice | kChangedAskPrice | kChangedBidVolume | kChangedAskVolume |
                          kChangedDeepBidPrice | kChangedDeepAskPrice | kChangedDeepBidVolume | kChangedDeepAskVolume;
    for (const auto& d : depths) {
        for (int level = 0; level < d.levels; ++level) {
            // bid price, ask price, bid volume, ask volume, a bid volume that was 0 (never flagged), and an ask price
            // that was 0 (flagged as any price)
            for (int change = 0; change < 6; ++change) {
                QuoteRecord& q = Quote(0, 0);
                q = {};
                QuoteFields f = CopperQuote(905, 0);
                for (int i = 0; i < 10; ++i) {
                    f.bids[size_t(i)] = {900 - i, uint32_t(7 + i)};
                    f.asks[size_t(i)] = {910 + i, uint32_t(8 + i)};
                    q.bid[i] = {900 - i, uint32_t(7 + i)};
                    q.ask[i] = {910 + i, uint32_t(8 + i)};
                }
                q.last = 905;
                q.currentVolume = 1;
                const bool best = level == 0;
                uint32_t expected = 0;
                if (change == 0) {
                    f.bids[size_t(level)].price -= 50;
                    expected = best ? kChangedBidPrice : kChangedDeepBidPrice;
                } else if (change == 1) {
                    f.asks[size_t(level)].price += 50;
                    expected = best ? kChangedAskPrice : kChangedDeepAskPrice;
                } else if (change == 2) {
                    f.bids[size_t(level)].volume += 40;
                    expected = best ? kChangedBidVolume : kChangedDeepBidVolume;
                } else if (change == 3) {
                    f.asks[size_t(level)].volume += 40;
                    expected = best ? kChangedAskVolume : kChangedDeepAskVolume;
                } else if (change == 4) {
                    q.bid[level].volume = 0;
                } else {
                    q.ask[level].price = 0;
                    expected = best ? kChangedAskPrice : kChangedDeepAskPrice;
                }
                EXPECT_EQ(Apply(QuoteRecordBytes(d.kind, f)) & book, expected)
                    << "kind " << d.kind << " level " << level << " change " << change;
            }
        }
    }
}

TEST_F(RealRecords, VolumesAreComparedAsWholeNumbersThatSaturate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double held, pushed;
        bool moved;
    } cases[] = {
        {100, 100.4, false}, {100, 101, true},    {0, 50, false},        {100, nan, true},    {100, 1e30, true},
        {100, -1e30, true},  {1e30, 1e31, false}, {-1e30, -1e31, false}, {1e30, -1e30, true}, {nan, 5, false},
    };
    for (const auto& c : cases) {
        QuoteRecord& q = Quote(0, 0);
        q = {};
        q.last = 905;
        q.totalVolume = c.held;
        q.currentVolume = float(c.held);
        QuoteFields f = CopperQuote(905, c.pushed);
        f.currentVolume = float(c.pushed);
        const uint32_t flags = Apply(QuoteRecordBytes(1, f));
        EXPECT_EQ((flags & kChangedTotalVolume) != 0, c.moved) << c.held << " to " << c.pushed;
        // The current volume arrives as a float and follows the same rule.
        EXPECT_EQ((flags & kChangedCurrentVolume) != 0, c.moved) << c.held << " to " << c.pushed;
    }
}

TEST_F(RealRecords, SettlementQuoteFlagsANewSettlementAndShiftsItsFields) {
    QuoteRecord& q = Quote(0, 0);
    q = {};
    q.settlement = 1000;
    QuoteFields f = CopperQuote(1002, 30);
    f.settlement = 1001;
    f.average = 1003;
    f.asks[4] = {1010, 3};
    EXPECT_TRUE(Apply(QuoteRecordBytes(6, f)) & kChangedSettlement);
    EXPECT_EQ(+q.settlement, 1001);
    EXPECT_EQ(+q.totalVolume, 30);
    EXPECT_EQ(+q.averagePrice, 1003);
    EXPECT_EQ(+q.ask[4].price, 1010);
}

TEST_F(RealRecords, IndexQuoteVolumeIncrementOnlyWhenTheVolumeGrew) {
    QuoteRecord& q = Quote(0, 1);
    q = {};
    q.last = 3000;
    q.totalVolume = 500;
    q.currentVolume = 5;
    QuoteFields f = CopperQuote(3001, 520);
    f.code = "IX01";
    f.indexCounts = {3, 4, 5};
    uint32_t flags = Apply(quotesim::IndexRecordBytes(f));
    EXPECT_EQ(flags, uint32_t(kChangedLast | kChangedTotalVolume | kTradeHappened | kChangedCurrentVolume));
    EXPECT_EQ(+q.currentVolume, 20);
    EXPECT_EQ(+q.indexCounts[2], 5);
    // A volume that went down gives no increment; the current volume stays, the total is taken.
    f.totalVolume = 510;
    flags = Apply(quotesim::IndexRecordBytes(f));
    EXPECT_EQ(flags & kChangedCurrentVolume, 0u);
    EXPECT_EQ(+q.currentVolume, 20);
    EXPECT_EQ(+q.totalVolume, 510);
}

TEST_F(RealRecords, BaseFieldsFillAMissingPreviousSettlementWithThePreviousClose) {
    PushRecords(quotesim::BaseRecordBytes(kFutures, "cu2601", {1200, 0, 9, 1201, 0, 0, 1300, 1100}, 4321.5), 1);
    const FrameEvent& e = FrameEvents().back();
    EXPECT_EQ(e.w, WPARAM(0x10006));
    EXPECT_EQ(e.slot.flags, uint32_t(kChangedSettlement));
    EXPECT_EQ(+Quote(0, 0).prevSettlement, 1200);
    EXPECT_EQ(+Quote(0, 0).limitDown, 1100);
    EXPECT_EQ(+Quote(0, 0).referenceVolume, 4321.5);
}

TEST_F(RealRecords, NewDayPostsTheStateEventBeforeTheClockEvent) {
    TMarketData* m = GetMarket(0);
    m->marketState = kMarketInitialising;
    DateTimeParts next = m->marketClock;
    next.NextDay();
    const uint32_t date = uint32_t(next.year * 10000 + next.month * 100 + next.day);
    PushRecords(quotesim::MarketTimeBytes(kFutures, date, 91500), 2);
    const auto events = Events(WM_QUOTE_EVENT);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].w, WPARAM(kQuoteEventMarketState));
    EXPECT_EQ(events[0].l, LPARAM(2 | (0 << 8) | (kMarketInitialising << 16)));
    EXPECT_EQ(events[1].w, WPARAM(kQuoteEventServerClock));
    EXPECT_EQ(m->newDayFlag, 1);
    EXPECT_EQ(m->marketState, kMarketRunning);
    EXPECT_EQ(m->marketClock.hour, 9);
    EXPECT_EQ(m->marketClock.minute, 15);
    // The same time again changes nothing and posts nothing.
    FrameEvents().clear();
    Push(quotesim::RecordsFrame(quotesim::MarketTimeBytes(kFutures, date, 91500), quotesim::Packing::Plain));
    Settle();
    EXPECT_TRUE(FrameEvents().empty());
}

TEST_F(RealRecords, APushedClockMovesOnlyForwardAndAtMostADayBeyondTheTimePassed) {
    TestClock clock(2026, 1, 6, 10, 0, 0);
    TMarketData* m = GetMarket(0);
    struct Case {
        uint32_t date, time;
        int64_t passedMs;  // local time passed since the server set the clock
        bool taken;
    };
    const std::vector<Case> cases = {
        {20260106, 100005, 0, true},                // seconds on
        {20260107, 95900, 0, true},                 // within a day
        {20260106, 475900, 0, false},               // the night hours of a day ahead: 37 hours on
        {20250106, 100000, 0, false},               // a year back
        {20260106, 95959, 0, false},                // a second back
        {20260109, 100000, 3 * 86400000LL, true},   // after a quiet weekend of three days
        {20260110, 100100, 3 * 86400000LL, false},  // four days on, three passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date) + " " + std::to_string(c.time));
        m->SetServerTime(DateTimeParts(2026, 1, 6, 10, 0, 0));
        m->newDayFlag = 0;
        clock.Advance(c.passedMs);
        FrameEvents().clear();
        Push(quotesim::RecordsFrame(quotesim::MarketTimeBytes(kFutures, c.date, c.time), quotesim::Packing::Plain));
        Settle();
        EXPECT_EQ(!FrameEvents().empty(), c.taken);
        EXPECT_EQ(m->newDayFlag, c.taken && c.date != 20260106 ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(m->marketClock.hour * 10000 + m->marketClock.minute * 100 + m->marketClock.second, int(c.time));
        } else {
            EXPECT_EQ(m->marketClock, DateTimeParts(2026, 1, 6, 10, 0, 0));
        }
    }
}

TEST_F(RealRecords, MarketStateChangePostsNewIndexAndOldState) {
    GetMarket(1)->marketState = kMarketRunning;
    PushRecords(quotesim::MarketStateBytes(kStocks, kMarketDormant, 0, 0), 1);
    EXPECT_EQ(FrameEvents().back().l, LPARAM(kMarketDormant | (1 << 8) | (kMarketRunning << 16)));
    EXPECT_EQ(GetMarket(1)->marketState, kMarketDormant);
}

TEST_F(RealRecords, ForcedRestartCommandIsPostedAndOtherCommandsAreNot) {
    Push(quotesim::RecordsFrame(quotesim::ServerCommandBytes(12231), quotesim::Packing::Plain));
    PushRecords(quotesim::ServerCommandBytes(kForcedRestartCommand), 1);
    ASSERT_EQ(FrameEvents().size(), 1u);
    EXPECT_EQ(FrameEvents()[0].w, WPARAM(0x20000 + 12230));
    EXPECT_EQ(FrameEvents()[0].l, 0);
}

// A code's place is remembered between its records: once the name table is built again with the code elsewhere,
// and with another code where it was, each record still lands on its own instrument.
TEST_F(RealRecords, AQuoteLandsOnItsInstrumentAfterTheNameTableMovedIt) {
    TMarketData* market = GetMarket(0);
    Quote(0, 0) = {};
    Quote(0, 2) = {};
    Apply(QuoteRecordBytes(1, CopperQuote(1000, 1)));
    Apply(QuoteRecordBytes(1, CopperQuote(1001, 2)));
    ASSERT_EQ(+Quote(0, 0).last, 1001);
    std::swap(market->nameTable[0], market->nameTable[2]);  // cu2601 to the third place, bd01 to the first
    market->nameTable[0].ownIndex = 0;
    market->nameTable[2].ownIndex = 2;
    market->NameTableChanged();
    Quote(0, 0) = {};
    Apply(QuoteRecordBytes(1, CopperQuote(2000, 3)));
    EXPECT_EQ(+Quote(0, 2).last, 2000);
    EXPECT_EQ(+Quote(0, 0).last, 0);
    QuoteFields bond = CopperQuote(3000, 4);
    bond.code = "bd01";
    Apply(QuoteRecordBytes(1, bond));
    EXPECT_EQ(+Quote(0, 0).last, 3000);
    EXPECT_EQ(+Quote(0, 2).last, 2000);
}

// A code field carries its code up to its first NUL: bytes behind it (a server that does not clear its buffers)
// name no other instrument, however they change from record to record.
TEST_F(RealRecords, BytesBehindACodesEndDoNotMoveWhereItsQuoteLands) {
    Quote(0, 0) = {};
    constexpr size_t kCodeInRecord = kRecordHeaderSize + offsetof(RealQuoteRecord<1>, code);
    for (int i = 0; i < 4; ++i) {
        std::string record = QuoteRecordBytes(1, CopperQuote(1000 + i, 1 + i));
        ASSERT_EQ(record.substr(kCodeInRecord, 7), std::string("cu2601", 7));
        for (size_t at = kCodeInRecord + 7; at < kCodeInRecord + 20; ++at) record[at] = char('a' + (i * 3 + at) % 26);
        Apply(record);
        EXPECT_EQ(+Quote(0, 0).last, 1000 + i) << i;
    }
}

// The kinds of an instrument's variety are kept with the place its code was found: an entry that takes another
// variety in place is applied by that variety's kinds from its next record on.
TEST_F(RealRecords, AnEntryThatTakesAnotherVarietyInPlaceIsAppliedByItsKinds) {
    TMarketData* market = GetMarket(0);
    QuoteRecord& q = Quote(0, 0);
    q = {};
    Apply(QuoteRecordBytes(1, CopperQuote(1000, 5, 990, 1010)));
    EXPECT_TRUE(Apply(QuoteRecordBytes(1, CopperQuote(1000, 5, 991, 1010))) & kChangedBidPrice);
    market->nameTable[0].variety = 1;  // an index: its book is copied, not compared
    EXPECT_FALSE(Apply(QuoteRecordBytes(1, CopperQuote(1000, 5, 992, 1010))) & kChangedBidPrice);
    EXPECT_EQ(+q.bid[0].price, 992);
    EXPECT_EQ(FrameEvents().back().slot.stock.variety, 1);
    market->nameTable[0].variety = 2;  // a new last without volume is a trade
    EXPECT_TRUE(Apply(QuoteRecordBytes(1, CopperQuote(1001, 5, 992, 1010))) & kTradeHappened);
    market->nameTable[0].variety = 0;
    const uint32_t flags = Apply(QuoteRecordBytes(1, CopperQuote(1002, 5, 993, 1010)));
    EXPECT_FALSE(flags & kTradeHappened);
    EXPECT_TRUE(flags & kChangedBidPrice);
}

TEST_F(RealRecords, RecordsThatLieOrNameTheUnknownAreSkippedByTheirLength) {
    const std::string good = QuoteRecordBytes(1, CopperQuote(1234, 1));
    QuoteFields unknownCode = CopperQuote(1, 1);
    unknownCode.code = "zz9999";
    QuoteFields unknownMarket = CopperQuote(1, 1);
    unknownMarket.marketId = 7777;
    // A record shorter than its kind: its declared length would hide a quote's worth of bytes past it.
    const std::string shortQuote = quotesim::RecordBytes(1, std::string(40, '\x01'));
    const std::string unknownKind = quotesim::RecordBytes(50, "abc");
    Quote(0, 0) = {};
    PushRecords(QuoteRecordBytes(1, unknownCode) + QuoteRecordBytes(1, unknownMarket) + shortQuote + unknownKind + good,
                1);
    EXPECT_EQ(FrameEvents().size(), 1u);
    EXPECT_EQ(+Quote(0, 0).last, 1234);
    // A record running past its body ends the body; the connection stays.
    std::string cut = good;
    cut[0] = char(0xC1);  // kind 1, declared length 1023
    cut[1] = char(0xFF);
    Push(quotesim::RecordsFrame(QuoteRecordBytes(1, CopperQuote(1, 1)).substr(0, 50) + cut, quotesim::Packing::Plain));
    Settle();
    EXPECT_EQ(FrameEvents().size(), 1u);
    EXPECT_EQ(+Quote(0, 0).last, 1234);
    EXPECT_TRUE(Events(WM_CONNECTION_LOST).empty());
}

TEST_F(RealRecords, SameAccountNoticeWithOurTokenClosesAfterPostingTheCopy) {
    // The token this connection logged in with makes a notice ours, whatever token the screens hold meanwhile.
    client_->ESock::Close();
    tree_.Tree().WriteFile(
        "vexa/program/server.ini",
        "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" + std::to_string(sim_.Port(quotesim::Channel::Realtime)) + "\r\n");
    const int before = sim_.AcceptedClients(quotesim::Channel::Realtime);
    client_ = std::make_unique<TRealDataClnt>();
    ASSERT_TRUE(client_->ConnectAndLogin("trader", 0x12345678));
    ASSERT_TRUE(sim_.WaitForClients(quotesim::Channel::Realtime, before + 1, vxtest::kWaitLimitMs));
    LoginToken = 0x12345679;
    std::string other(148, 'x');
    memcpy(&other[0], "\x01\x02\x03\x04", 4);
    Push(quotesim::RecordsFrame(other, quotesim::Packing::Plain, '&', kFrameSameAccount));
    std::string ours(30, 'y');  // shorter than the copy the main frame gets
    const uint32_t token = 0x12345678;
    memcpy(&ours[0], &token, 4);
    Push(quotesim::RecordsFrame(ours, quotesim::Packing::Plain, '&', kFrameSameAccount));
    ASSERT_TRUE(PumpUntil([&] { return Events(WM_CONNECTION_LOST).size() == 2; }));
    const auto lost = Events(WM_CONNECTION_LOST);
    EXPECT_EQ(lost[0].w, WPARAM(2));
    EXPECT_EQ(lost[0].l, 2);  // a copy was carried
    EXPECT_EQ(lost[1].w, WPARAM(0));
    EXPECT_EQ(lost[1].l, 1);
    EXPECT_EQ(client_->GetSocket(), INVALID_SOCKET);
}

}  // namespace
