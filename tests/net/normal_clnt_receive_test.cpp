// The info client's receive path: frames cut from the stream however the bytes arrive, a broken stream closing
// the connection once, and the blocking reads of one reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "testing/harness.h"
#include "tests/shared/posted_messages.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;

// Global because the window procedure is a plain callback without access to the fixture; SetUp
// sets it back to zero for each test.
int gConnectionLost = 0;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CONNECTION_LOST) ++gConnectionLost;
    return DefWindowProcA(hwnd, msg, w, l);
}

// Connects the client but leaves its events unarmed. Tests of the event path first queue their
// requests and then call ArmEvents, while the blocking test reads the socket without arming it.
class NormalClntReceive : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        frame_ = nettest::MakeTestWindow("VxInfoReceiveTest", FrameProc);
        MainFrameHandle = frame_;
        gConnectionLost = 0;
        SetInfoClient(nullptr);
        TheRequestQueue.Reset();
        ASSERT_TRUE(sim_.Start());
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
        ASSERT_TRUE(sim_.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
    }
    void TearDown() override {
        // Destroyed while the frame window still exists, so whatever the client posts on its way
        // out has a valid target.
        client_.reset();
        MainFrameHandle = nullptr;
        DestroyWindow(frame_);
        ESockWnd::DeleteShared();
    }
    // Weight replies of a market the table does not hold: dropped, yet each last packet completes a request.
    static std::string WeightFrame(uint8_t index = 0, uint8_t count = 1) {
        quotesim::FrameFields f;
        f.type = kFrameWeights;
        f.packetIndex = index;
        f.packetCount = count;
        std::string body(27 + 36, '\0');
        body[0] = char(0x0F);
        body[1] = char(0x27);
        memcpy(&body[6], "600000", 6);
        return quotesim::FrameBytes(f, body);
    }
    // The number of requests in flight is how these tests count dispatched replies: each reply's
    // last packet lowers it by one. The requests get different market numbers so that no two are
    // alike.
    static void ExpectWeights(int requests) {
        for (int i = 0; i < requests; ++i) {
            RequestRecord r{};
            r.Kind = kRequestWeights;
            r.Market = uint16_t(i);
            TheRequestQueue.Enqueue(r);
        }
        ASSERT_EQ(TheRequestQueue.InFlight(), requests);
    }
    // Everything posted before this call has been handled once it returns.
    void Drain() { vxtest::Drain(frame_); }

    quotesim::QuoteSim sim_;
    std::unique_ptr<TNormalClnt> client_;
    HWND frame_ = nullptr;
};

}  // namespace

TEST_F(NormalClntReceive, TwoFramesInOneReceiveAreBothDispatched) {
    ExpectWeights(2);
    ASSERT_TRUE(client_->ArmEvents());
    // Both frames go out in a single send. If the client stopped after the first frame, one
    // request would stay in flight and bytes would be left in the buffer.
    ASSERT_TRUE(sim_.SendBytes(Channel::Info, WeightFrame() + WeightFrame()));
    EXPECT_TRUE(vxtest::PumpUntil([] { return TheRequestQueue.InFlight() == 0; }));
    EXPECT_EQ(client_->BufferedBytes(), 0);
    EXPECT_EQ(gConnectionLost, 0);
}

TEST_F(NormalClntReceive, FrameSplitOverThreeReceivesIsDispatchedOnceWhole) {
    ExpectWeights(2);
    ASSERT_TRUE(client_->ArmEvents());
    // A first packet (no completion) and a last one, cut inside the first header and inside the second body.
    const std::string bytes = WeightFrame(0, 2) + WeightFrame(1, 2);
    // The cuts fall at 4, inside the first header, and at 93: the first frame of 73 bytes, the
    // second header of 10, and 10 bytes of the second body.
    const size_t cuts[] = {0, 4, 10 + 63 + 10 + 10, bytes.size()};
    for (int part = 0; part < 3; ++part) {
        ASSERT_TRUE(sim_.SendBytes(Channel::Info, bytes.substr(cuts[part], cuts[part + 1] - cuts[part])));
        if (part < 2) {
            // The header of the first frame waits with its bytes; the second body waits alone.
            int expected = part == 0 ? 4 : 10;
            // A complete header is taken out of the buffer before its body is there, so the second
            // wait sees 10 bytes and not 20. Waiting for these counts also keeps the pieces from
            // arriving as one receive.
            ASSERT_TRUE(vxtest::PumpUntil([&] { return client_->BufferedBytes() == expected; })) << part;
            // Still 2 after the second piece, although the first frame is whole by then: it is
            // packet 0 of 2 and completes nothing.
            EXPECT_EQ(TheRequestQueue.InFlight(), 2);
        }
    }
    // Two frames but one reply, so one of the two requests remains.
    EXPECT_TRUE(vxtest::PumpUntil([] { return TheRequestQueue.InFlight() == 1; }));
    EXPECT_EQ(client_->BufferedBytes(), 0);
}

TEST_F(NormalClntReceive, LargestBodyInPiecesIsAcceptedWithinOneFrameOfBuffer) {
    ExpectWeights(1);
    ASSERT_TRUE(client_->ArmEvents());
    quotesim::FrameFields f;
    f.type = kFrameWeights;
    std::string body(kMaxFrameBody, '\0');
    body[0] = char(0x0F);
    body[1] = char(0x27);
    const std::string bytes = quotesim::FrameBytes(f, body);
    for (size_t at = 0; at < bytes.size(); at += 3000) {
        ASSERT_TRUE(sim_.SendBytes(Channel::Info, bytes.substr(at, 3000)));
        size_t sent = std::min(bytes.size(), at + 3000);
        if (sent < bytes.size()) {
            // The header leaves the buffer with the first piece, so after 3000 bytes sent 2990 are
            // held, then 5990, and so on. The last piece is not waited for this way, because the
            // finished frame empties the buffer.
            ASSERT_TRUE(vxtest::PumpUntil([&] { return client_->BufferedBytes() == int(sent) - 10; }));
            EXPECT_LE(client_->BufferedBytes(), kFrameHeaderSize + kMaxFrameBody);
        }
    }
    EXPECT_TRUE(vxtest::PumpUntil([] { return TheRequestQueue.InFlight() == 0; }));
    EXPECT_EQ(gConnectionLost, 0);
}

TEST_F(NormalClntReceive, BrokenStreamPostsConnectionLostOnce) {
    ASSERT_TRUE(client_->ArmEvents());
    ASSERT_TRUE(sim_.SendMalformed(Channel::Info, quotesim::Malformed::BadMagic));
    ASSERT_TRUE(vxtest::PumpUntil([] { return gConnectionLost == 1; }));
    EXPECT_EQ(client_->GetSocket(), INVALID_SOCKET);
    // Closing is reported a second time by hand, and then the client is destroyed; neither may
    // post again. The drain afterwards matters, since a surplus message could otherwise still be
    // in the queue when the count is checked.
    client_->OnClose(0);
    client_.reset();  // a closed client reports nothing more
    Drain();
    EXPECT_EQ(gConnectionLost, 1);
}

TEST_F(NormalClntReceive, UnhandledReplyTypeBreaksTheConnection) {
    ASSERT_TRUE(client_->ArmEvents());
    // The frame itself is well formed; its type alone makes the client give up the connection,
    // just as it does for a damaged stream.
    ASSERT_TRUE(sim_.SendReply(Channel::Info, 250, "abc", false));
    ASSERT_TRUE(vxtest::PumpUntil([] { return gConnectionLost == 1; }));
}

TEST_F(NormalClntReceive, BlockingReadsTakeOneReplyDecoded) {
    // One repeated character, so the body compresses well and its length on the wire differs
    // clearly from 3000.
    const std::string data(3000, 'w');
    ASSERT_TRUE(sim_.SendReply(Channel::Info, kFrameWeights, data, true));
    // The header must be read before the body. ArmEvents is not called here, so these calls wait
    // on the socket themselves and no messages are pumped.
    ASSERT_TRUE(client_->ReadReplyHeader());
    EXPECT_TRUE(client_->ReplyHeader().flags & kFrameCompressed);
    // The returned length is that of the decoded body, not the number of bytes received.
    ASSERT_EQ(client_->ReadReplyBody(), 3000);
    EXPECT_EQ(std::string(client_->CurrentBody(), 3000), data);
}
