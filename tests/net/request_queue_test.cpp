// The request queue: at most 15 in flight, completion in order, expiry across the tick wrap, suppression of
// repeated requests and the lists that ranking requests own.
#include <gtest/gtest.h>

#include <cstring>

#include "core/guarded_heap.h"
#include "marketdata/info_client.h"
#include "net/request_queue.h"
#include "testing/harness.h"
#include "win32/layer.h"

namespace {

RequestRecord Record(RequestKind kind, const char* code, int market = 0, uint32_t requester = 0) {
    RequestRecord r{};
    r.Kind = kind;
    strncpy(r.Code, code, sizeof r.Code - 1);
    r.Market = uint16_t(market);
    r.Requester = requester;
    return r;
}

FrameHeader Reply(int type) {
    return FrameHeader{'&', uint8_t(type), 1, 0, 0, 0, 0, 0};
}

class RequestQueueTest : public testing::Test {
  protected:
    void SetUp() override {
        SetInfoClient(nullptr);
        VxSetTickCount(0xFFFFFFFFull - 5000);  // every test crosses the 32-bit wrap
        queue_.Reset();
    }
    // Fills the 15 places in flight with extra-code requests, which are never merged.
    void FillInFlight() {
        for (int i = 0; i < RequestQueue::kMaxInFlight; ++i) queue_.Enqueue(Record(kRequestExtraCodes, "", i));
        ASSERT_EQ(queue_.InFlight(), 15);
    }
    static RequestRecord Ranking(uint32_t requester, int entries) {
        RequestRecord r = Record(kRequestRanking, "", 0, requester);
        r.Param = 3;
        r.Count = uint16_t(entries);
        r.Value2 = reinterpret_cast<uintptr_t>(GuardedAlloc(4 * size_t(entries)));
        return r;
    }

    vxtest::TestClock clock_{2026, 1, 5, 10, 0, 0};
    RequestQueue queue_;
};

}  // namespace

TEST_F(RequestQueueTest, SixteenthRequestWaitsForAReply) {
    FillInFlight();
    queue_.Enqueue(Record(kRequestTrend, "IF2601", 1));
    EXPECT_EQ(queue_.Waiting(), 1);
    queue_.Complete(Reply(kFrameTrend));  // oldest is an extra-code request: not its reply
    EXPECT_EQ(queue_.Waiting(), 1);
    queue_.Complete(Reply(kFrameExtraCodes));
    EXPECT_EQ(queue_.Waiting(), 0);
    EXPECT_EQ(queue_.InFlight(), 15);
}

TEST_F(RequestQueueTest, SixteenthRequestWaitsForTheExpiryAcrossTheTickWrap) {
    FillInFlight();
    queue_.Enqueue(Record(kRequestTrend, "IF2601", 1));
    VxAdvanceClock(19999);
    queue_.Enqueue(Record(kRequestExtraCodes, "", 40));
    EXPECT_EQ(queue_.Waiting(), 2);
    VxAdvanceClock(1);
    queue_.Enqueue(Record(kRequestExtraCodes, "", 41));
    // The 15 expired together; the three waiting went out.
    EXPECT_EQ(queue_.InFlight(), 3);
    EXPECT_EQ(queue_.Waiting(), 0);
    EXPECT_EQ(queue_.Pending(), 3);
}

TEST_F(RequestQueueTest, NoticeReplyCompletesTheOldestOfAnyKind) {
    queue_.Enqueue(Record(kRequestTicks, "IF2601", 1));
    queue_.Enqueue(Record(kRequestHistoryBars, "IF2601", 1));
    queue_.Complete(Reply(kFrameNotice));
    EXPECT_EQ(queue_.InFlight(), 1);
    queue_.Complete(Reply(kFrameTicks));  // the bar request is oldest now: a tick reply leaves it
    EXPECT_EQ(queue_.InFlight(), 1);
    queue_.Complete(Reply(kFrameHistoryBars));
    EXPECT_EQ(queue_.InFlight(), 0);
    queue_.Complete(Reply(kFrameHistoryBars));  // nothing in flight: only sending
    EXPECT_EQ(queue_.Pending(), 0);
}

TEST_F(RequestQueueTest, SecondBarRequestOfOneRequesterReplacesTheWaitingOne) {
    FillInFlight();
    RequestRecord day = Record(kRequestHistoryBars, "IF2601", 1, 7);
    day.Param = 8;
    queue_.Enqueue(day);
    RequestRecord minute = day;
    minute.Param = 1;
    queue_.Enqueue(minute);
    EXPECT_EQ(queue_.Waiting(), 1);
    EXPECT_TRUE(queue_.IsBarRequestPending("IF2601", 1, 1));
    EXPECT_FALSE(queue_.IsBarRequestPending("IF2601", 1, 8));
    // Another requester asking for the same bars is served by the waiting request.
    minute.Requester = 9;
    queue_.Enqueue(minute);
    EXPECT_EQ(queue_.Waiting(), 1);
    minute.Param = 4;
    queue_.Enqueue(minute);
    EXPECT_EQ(queue_.Waiting(), 2);
}

TEST_F(RequestQueueTest, TickRequestRightAfterAnEqualCompletionIsHeldBack) {
    RequestRecord ticks = Record(kRequestTicks, "cu2602", 2, 5);
    ticks.Value1 = 120;
    queue_.Enqueue(ticks);
    queue_.Enqueue(ticks);  // equal to the one in flight
    EXPECT_EQ(queue_.Pending(), 1);
    queue_.Complete(Reply(kFrameTicks));
    VxAdvanceClock(999);
    EXPECT_TRUE(queue_.IsTickRequestPending("cu2602", 2, 120));
    queue_.Enqueue(ticks);
    EXPECT_EQ(queue_.Pending(), 0);
    ticks.Value1 = 121;  // a different held count is other data
    EXPECT_FALSE(queue_.IsTickRequestPending("cu2602", 2, 121));
    ticks.Value1 = 120;
    VxAdvanceClock(1);
    EXPECT_FALSE(queue_.IsTickRequestPending("cu2602", 2, 120));
    queue_.Enqueue(ticks);
    EXPECT_EQ(queue_.InFlight(), 1);
}

TEST_F(RequestQueueTest, WeightsInTheHistoryAreNeverAskedAgain) {
    queue_.Enqueue(Record(kRequestWeights, "600000", 3));
    queue_.Complete(Reply(kFrameWeights));
    VxAdvanceClock(3600 * 1000);
    queue_.Enqueue(Record(kRequestWeights, "600000", 3));
    EXPECT_EQ(queue_.Pending(), 0);
    queue_.Enqueue(Record(kRequestWeights, "600001", 3));
    EXPECT_EQ(queue_.Pending(), 1);
}

TEST_F(RequestQueueTest, FullQueueDropsTheNewRequest) {
    for (int i = 0; i < RequestQueue::kSlots; ++i) queue_.Enqueue(Record(kRequestExtraCodes, "", i));
    EXPECT_EQ(queue_.Pending(), 256);
    queue_.Enqueue(Ranking(1, 3));  // dropped, its list released (the leak check sees it)
    EXPECT_EQ(queue_.Pending(), 256);
    EXPECT_EQ(queue_.InFlight(), 15);
    // Room again once replies come: the ring still holds its regions apart.
    queue_.Complete(Reply(kFrameExtraCodes));
    queue_.Enqueue(Record(kRequestTrend, "IF2601", 1));
    EXPECT_EQ(queue_.Pending(), 256);
    EXPECT_TRUE(queue_.IsTrendRequestPending("IF2601", 1));
}

TEST_F(RequestQueueTest, RankingListsAreReleasedOnceWhenReplacedExpiredOrReset) {
    FillInFlight();
    queue_.Enqueue(Ranking(1, 2));
    queue_.Enqueue(Ranking(1, 4));  // replaces: the first list is freed
    EXPECT_EQ(queue_.Waiting(), 1);
    EXPECT_EQ(queue_.Slot(15).Count, 4);
    queue_.Enqueue(Ranking(2, 1));
    EXPECT_EQ(queue_.Waiting(), 2);
    // Unsent lists are released by the reset (the leak check sees any left behind).
    queue_.Reset();
    EXPECT_EQ(queue_.Pending(), 0);

    queue_.Enqueue(Ranking(3, 2));  // sent without a client: the list goes with the send
    uint32_t requester = 0, id = 0;
    EXPECT_EQ(queue_.FindPendingSort(&requester, &id), 0);
    EXPECT_EQ(requester, 3u);
    EXPECT_EQ(queue_.Slot(0).Value2, 0u);
    VxAdvanceClock(20000);
    queue_.Enqueue(Record(kRequestExtraCodes, "", 1));
    EXPECT_EQ(queue_.FindPendingSort(&requester, &id), -1);
}
