// What the quote simulator sends arrives as frames the clients' checks read: replies in packets, and each kind of
// malformed frame refused by the header check or the decoder.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/lcompress_lite.h"
#include "net/normal_clnt.h"
#include "tools/quotesim/quote_sim.h"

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

    // Connects a fresh client on the channel and waits until the simulator has it.
    std::unique_ptr<TNormalClnt> Client(Channel channel) {
        auto client = std::make_unique<TNormalClnt>();
        EXPECT_TRUE(client->Create());
        EXPECT_EQ(client->ConnectVia("127.0.0.1", sim_.Port(channel)), kPathOpen);
        EXPECT_TRUE(sim_.WaitForClients(channel, ++clients_[static_cast<int>(channel)], 20000));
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
