// Option analytics pushed on the real-time channel (kind 12) stored into the option contract index.
#include <gtest/gtest.h>

#include "net/real_clnt.h"
#include "net/real_records.h"
#include "tests/shared/options_fixture.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

using namespace vxtest;

class RealOptionRecords : public OptionTable {};

TEST_F(RealOptionRecords, KnownItemsAreStoredUnknownOnesSkippedAndARemainderIgnored) {
    ASSERT_TRUE(Build());
    Index()->Init(nullptr);
    const STKPTR option = Ref(3, "m1707-P-2700");
    // Exercise style first, so the expiry is set as an American option's.
    std::string record = quotesim::OptionRecordBytes(
        2100, "m1707-P-2700", {{3003, 1.9}, {3008, 0.3}, {4000, 7.0}, {3009, -0.4}, {3005, 20170707.0}, {6, 0.2}});
    // Five bytes that make no whole item.
    std::string body = record.substr(2) + std::string(5, '\x7F');
    const std::string frame = quotesim::RecordsFrame(quotesim::RecordBytes(12, body), quotesim::Packing::Plain);
    TRealDataClnt client;
    ASSERT_TRUE(client.FeedReceived(frame.data(), int(frame.size())));
    const OptionsData r = *Index()->FindOptionsData(option);
    EXPECT_EQ(r.exerciseStyle, kAmerican);
    EXPECT_EQ(r.impliedVolatility, 0.3);
    EXPECT_EQ(r.delta, -0.4);
    EXPECT_EQ(r.historicalVolatility, 0.2);
    EXPECT_EQ(r.expiryPushed, 1);
    EXPECT_EQ(PackedDateTime(r.expiryDate).Value(), PackedDateTime::Make(2017, 7, 7).Value());
    EXPECT_EQ(PackedDateTime(r.exerciseStart).Value(), 0u);
    const QuoteEventSlot slot =
        QuoteEventRing.slots[(QuoteEventRing.writeIndex + kQuoteEventRingSize - 1) % kQuoteEventRingSize];
    EXPECT_EQ(slot.flags, uint32_t(kOptionItemsReceived));
    EXPECT_EQ(slot.stock, option);
}

}  // namespace
