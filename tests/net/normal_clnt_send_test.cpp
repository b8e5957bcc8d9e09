// The info client's request frames as the simulator receives them: layouts, sequence numbers, refusals, and the
// send buffer that holds a frame while the socket would block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/guarded_heap.h"
#include "marketdata/market_info.h"
#include "marketdata/stkptr.h"
#include "net/data_requests.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "testing/harness.h"
#include "tests/shared/proxy_peers.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/winsock.h"

namespace {

using quotesim::Channel;

// Checks the bytes the info client puts on the wire, using a simulator that keeps the frames it
// receives. SetUp connects the client to the simulator's info channel; a test then fills a
// RequestRecord, passes it to SendRequest, waits for the simulator to have the frames and compares
// their fields and bodies. SendRequest's result is checked too: the frame's full length with its
// ten-byte header, 0 when the socket would block, or -1 for a refusal. The last test needs a
// socket that fills up, so it connects a client of its own to a peer that does not read.
class NormalClntSend : public testing::Test {
  protected:
    // The order matters: the shared socket window comes before the client's Create, and the
    // simulator has to be started before its port can be connected to.
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        ASSERT_TRUE(client_.Create());
        ASSERT_EQ(client_.ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    }
    void TearDown() override { ESockWnd::DeleteShared(); }

    // Zeroing the record and copying at most one byte less than the field keeps Code terminated
    // even for a name that is too long.
    static RequestRecord Record(RequestKind kind, const char* code = "IF2601") {
        RequestRecord r{};
        r.Kind = kind;
        strncpy(r.Code, code, sizeof r.Code - 1);
        return r;
    }
    // Copies the bytes because fields sit at unaligned offsets such as 1 and 30. Nothing checks
    // the range, so the body must hold at least at + 4 bytes.
    static uint32_t U32(const std::string& body, size_t at) {
        uint32_t v = 0;
        memcpy(&v, body.data() + at, 4);
        return v;
    }

    // Members are destroyed in reverse order, so the client goes before the simulator it is
    // connected to.
    quotesim::QuoteSim sim_;
    TNormalClnt client_;
};

}  // namespace

TEST_F(NormalClntSend, BarRequestAsksForAllSinceAFirstTimeOrTwoHundred) {
    struct Case {
        uint32_t first, last, wanted;
    };
    // Only a first time with no last time asks for 500 bars. A last time, alone or with a first,
    // gives 200, as does having neither.
    const Case cases[] = {{0, 0, 200}, {0x12345678, 0, 500}, {0x12345678, 0x12345679, 200}, {0, 7, 200}};
    for (const Case& c : cases) {
        RequestRecord r = Record(kRequestHistoryBars);
        r.Param = 4;
        r.Value1 = c.first;
        r.Value2 = c.last;
        // Ten header bytes and a body of 40.
        EXPECT_EQ(client_.SendRequest(r), 50);
    }
    // Sending returns before the simulator has necessarily read the bytes. The assertion also
    // protects the indexing below, which needs four frames.
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 4, vxtest::kWaitLimitMs));
    auto frames = sim_.Requests(Channel::Info);
    for (size_t i = 0; i < 4; ++i) {
        const std::string& body = frames[i].body;
        ASSERT_EQ(body.size(), 40u);
        EXPECT_EQ(frames[i].fields.type, kFrameHistoryBars);
        EXPECT_EQ(body[0], 4);
        EXPECT_STREQ(body.data() + 3, "IF2601");
        EXPECT_EQ(U32(body, 24), cases[i].wanted);
        EXPECT_EQ(U32(body, 30), cases[i].first);
        EXPECT_EQ(U32(body, 36), cases[i].last);
    }
}

TEST_F(NormalClntSend, SequenceCountsRequestsNotHeartbeats) {
    RequestRecord trend = Record(kRequestTrend);
    // The counter holds the number the next request will carry, so it is read before the first
    // send.
    const uint16_t first = client_.RequestCounter();
    ASSERT_GT(client_.SendRequest(trend), 0);
    ASSERT_TRUE(client_.SendHeartbeat());
    ASSERT_GT(client_.SendRequest(trend), 0);
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 3, vxtest::kWaitLimitMs));
    auto frames = sim_.Requests(Channel::Info);
    EXPECT_EQ(frames[0].fields.sequence, first);
    EXPECT_EQ(frames[1].fields.type, kFrameHeartbeat);
    // A heartbeat carries 0 and uses up no number, so the request after it is first + 1.
    EXPECT_EQ(frames[1].fields.sequence, 0);
    // The sum is an int; the cast makes it wrap from 65535 to 0 as the sixteen-bit field does.
    EXPECT_EQ(frames[2].fields.sequence, uint16_t(first + 1));
}

TEST_F(NormalClntSend, RefusedKindsAndRankingColumnsReturnMinusOne) {
    for (int kind : {6, 7, 11, 14, 16, 17, 21, 23, 24, 99}) {
        RequestRecord r = Record(RequestKind(kind));
        EXPECT_EQ(client_.SendRequest(r), -1) << kind;
    }
    RequestRecord ranking = Record(kRequestRanking, "");
    ranking.Param = 1;  // no sort code for column 1
    ranking.Count = 2;
    // Two entries of four bytes. The list comes from the guarded heap because SendRequest takes
    // ownership of it, even when it refuses the request.
    ranking.Value2 = reinterpret_cast<uintptr_t>(GuardedAlloc(8));
    EXPECT_EQ(client_.SendRequest(ranking), -1);
    EXPECT_EQ(ranking.Value2, 0u);  // freed once, here (the leak check sees a list left behind)
    // 2000 instruments make 8009 bytes of body, more than the send buffer holds.
    ranking.Param = 3;
    ranking.Count = 2000;
    // The body is 9 bytes plus 4 for each instrument: 9 + 4 * 2000 = 8009.
    ranking.Value2 = reinterpret_cast<uintptr_t>(GuardedAlloc(8000));
    EXPECT_EQ(client_.SendRequest(ranking), -1);
    EXPECT_EQ(ranking.Value2, 0u);
    // A refused frame leaves nothing in the send buffer, not even its header.
    EXPECT_EQ(client_.PendingSendBytes(), 0);
}

TEST_F(NormalClntSend, RankingListTravelsWithMarketIds) {
    RequestRecord ranking = Record(kRequestRanking, "");
    ranking.Param = 88;  // sort code 4
    ranking.Count = 2;
    auto* list = static_cast<STKMS*>(GuardedAlloc(8));
    // The first number is an index into MarketDefinitions; the frame must carry that market's id
    // in its place.
    list[0] = STKMS(0, 17);
    list[1] = STKMS(1, 18);
    ranking.Value2 = reinterpret_cast<uintptr_t>(list);
    // Market ids above 255, as every exchange's is.
    const uint8_t savedCount = MarketCount;
    const int16_t savedIds[2] = {MarketDefinitions[0].id, MarketDefinitions[1].id};
    MarketCount = 2;
    // 2100 is 0x0834, so an id cut to one byte would arrive as 52 and fail the comparison below.
    MarketDefinitions[0].id = 2100;
    MarketDefinitions[1].id = 1001;
    EXPECT_EQ(client_.SendRequest(ranking), 10 + 17);
    // The global table is restored before the next ASSERT, which could leave the test early and
    // pass the altered ids on to other tests.
    MarketCount = savedCount;
    MarketDefinitions[0].id = savedIds[0];
    MarketDefinitions[1].id = savedIds[1];
    EXPECT_EQ(ranking.Value2, 0u);
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 1, vxtest::kWaitLimitMs));
    const std::string body = sim_.Requests(Channel::Info)[0].body;
    ASSERT_EQ(body.size(), 17u);
    EXPECT_EQ(body[0], 4);
    EXPECT_EQ(U32(body, 1), 0u);
    EXPECT_EQ(uint8_t(body[5]), 2);
    EXPECT_EQ(uint8_t(body[11]), 17);
    uint16_t ids[2];
    // Entries start at offset 9, each a two-byte id followed by a two-byte instrument index, so
    // the second id is at 13 and the first index at 11.
    memcpy(&ids[0], body.data() + 9, 2);
    memcpy(&ids[1], body.data() + 13, 2);
    EXPECT_EQ(ids[0], 2100);
    EXPECT_EQ(ids[1], 1001);
}

TEST_F(NormalClntSend, BlockIndexRequestsSendTheFileStartOrTheTypeNumber) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/Block/Block3.idx", "ABCDEFGHIJKL");
    RequestRecord present = Record(kRequestBlockFiles3, "");
    present.Param = 3;
    RequestRecord missing = Record(kRequestBlockFiles3, "");
    // Only the low byte of the type number fits in the body: 0x105 goes out as 5, followed by
    // eight zeros.
    missing.Param = 0x105;
    EXPECT_GT(client_.SendRequest(present), 0);
    EXPECT_GT(client_.SendRequest(missing), 0);
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 2, vxtest::kWaitLimitMs));
    auto frames = sim_.Requests(Channel::Info);
    // The body takes the first nine of the file's twelve bytes.
    EXPECT_EQ(frames[0].body, "ABCDEFGHI");
    EXPECT_EQ(frames[1].body, std::string("\x05", 1) + std::string(8, '\0'));
}

TEST_F(NormalClntSend, SystemFileEntryTakesTheLocalCopysSizeAndHour) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/holiday.ini", std::string(321, 'h'));
    ASSERT_TRUE(SetFileWriteTimeUtc((tree.Cfg() + "/holiday.ini").c_str(), PackedDateTime::Make(2026, 1, 5, 13, 45)));
    struct Case {
        const char* name;
        int32_t param;
        uint32_t size, stamp;
    };
    // A name from the server that leaves ..\cfg\ is never opened: the record's values go out unchanged.
    const Case cases[] = {{"holiday.ini", 0, 321, 2026010513},
                          {"holiday.ini", 1, 7, 8},
                          {"..\\cfg\\holiday.ini", 0, 7, 8},
                          {"missing.ini", 0, 7, 8}};
    for (const Case& c : cases) {
        RequestRecord r = Record(kRequestSystemFile, "");
        snprintf(r.FileName, sizeof r.FileName, "%s", c.name);
        r.Param = c.param;
        // 7 and 8 differ from the file's real size and stamp, so the body shows which source was
        // used.
        r.Value1 = 7;
        r.Value3 = 8;
        EXPECT_EQ(client_.SendRequest(r), 58) << c.name;
    }
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 4, vxtest::kWaitLimitMs));
    auto frames = sim_.Requests(Channel::Info);
    for (size_t i = 0; i < 4; ++i) {
        const std::string& body = frames[i].body;
        EXPECT_EQ(frames[i].fields.type, kFrameSystemFile);
        EXPECT_STREQ(body.data(), cases[i].name);
        EXPECT_EQ(U32(body, 32), cases[i].size) << cases[i].name;
        EXPECT_EQ(U32(body, 36), cases[i].stamp) << cases[i].name;
        EXPECT_EQ(U32(body, 40), uint32_t(cases[i].param));
        EXPECT_EQ(U32(body, 44), 32768u);
    }
}

TEST_F(NormalClntSend, BlockContentGoesOutAsGivenAndAnOversizeBlockIsRefused) {
    const std::string block = "block file content";
    RequestRecord r = Record(kRequestBlockFiles1, "");
    // Unlike a ranking list, the content stays the caller's: it points into a string, which the
    // send must not free.
    r.Content = reinterpret_cast<const uint8_t*>(block.data());
    r.Count = uint16_t(block.size());
    EXPECT_EQ(client_.SendRequest(r), int(10 + block.size()));
    std::vector<uint8_t> large(9000, 1);
    r.Content = large.data();
    r.Count = uint16_t(large.size());
    EXPECT_EQ(client_.SendRequest(r), -1);
    EXPECT_EQ(client_.PendingSendBytes(), 0);
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Info, 1, vxtest::kWaitLimitMs));
    auto frames = sim_.Requests(Channel::Info);
    EXPECT_EQ(frames[0].fields.type, kFrameBlockFiles1);
    EXPECT_EQ(frames[0].body, block);
}

TEST_F(NormalClntSend, FrameThatWouldBlockWaitsWholeForOnSend) {
    peers::SilentPeer peer;
    ASSERT_NE(peer.Port(), 0);
    TNormalClnt client;
    ASSERT_TRUE(client.Create());
    ASSERT_EQ(client.ConnectVia("127.0.0.1", peer.Port()), kPathOpen);
    const int small = 2048;
    // A small send buffer makes the socket fill after fewer frames.
    setsockopt(client.GetSocket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
    ASSERT_TRUE(client.ArmEvents());

    const std::string block(500, 'b');
    RequestRecord r = Record(kRequestBlockFiles1, "");
    r.Content = reinterpret_cast<const uint8_t*>(block.data());
    r.Count = uint16_t(block.size());
    const uint16_t firstSequence = client.RequestCounter();
    int frames = 0;
    bool wouldBlock = false;
    // The peer reads nothing, so the socket's buffers fill and a send reports that it would block.
    for (int i = 0; i < 100000 && !wouldBlock; ++i) {
        const int result = client.SendRequest(r);
        ASSERT_GE(result, 0) << i;
        ++frames;
        // A result of 0 means the frame was kept for later, not lost, so it is already counted in
        // frames and must reach the peer.
        wouldBlock = result == 0;
    }
    ASSERT_TRUE(wouldBlock);
    EXPECT_GT(client.PendingSendBytes(), 0);

    peer.StartReading();
    const size_t frameSize = 10 + block.size();
    // The held bytes go out from OnSend, which runs only while messages are pumped. An empty send
    // buffer is not enough, since bytes may still be on their way to the peer; its total must also
    // reach 510 for each frame.
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] { return client.PendingSendBytes() == 0 && peer.Received().size() == size_t(frames) * frameSize; }));
    const std::string received = peer.Received();
    for (int k = 0; k < frames; ++k) {
        const char* frame = received.data() + size_t(k) * frameSize;
        uint16_t sequence;
        // Frames lie end to end, so frame 2 starts at byte 1020. A byte lost or sent twice at the
        // blocked send would shift the later headers and break these checks.
        memcpy(&sequence, frame + 6, 2);
        ASSERT_EQ(frame[0], '&') << k;
        ASSERT_EQ(uint8_t(frame[1]), kFrameBlockFiles1) << k;
        ASSERT_EQ(sequence, uint16_t(firstSequence + k)) << k;
        ASSERT_EQ(std::string(frame + 10, block.size()), block) << k;
    }
}
