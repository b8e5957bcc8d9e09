// The real-time client's connection: the login and subscription frames on the wire, the send buffer that waits out
// a full socket and closes when it would overflow, the close on deletion, the rights tests, and the stream cut
// into frames however the bytes arrive, with the decoder that worked remembered and the slow-network notice.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "core/config_manager.h"
#include "core/login_result.h"
#include "marketdata/info_client.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "tests/shared/real_fixture.h"
#include "win32/winsock.h"
#include "testing/harness.h"

namespace {

using namespace vxtest;
using quotesim::Channel;
using quotesim::Packing;

class RealClnt : public RealClientTest {
  protected:
    void WriteServerIni() {
        tree_.Tree().WriteFile("vexa/program/server.ini", "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" +
                                                              std::to_string(sim_.Port(Channel::Realtime)) + "\r\n");
    }
    // One plain quote record of the copper contract, for frames whose only job is to be applied.
    static std::string Copper(int32_t last) { return quotesim::QuoteRecordBytes(1, CopperQuote(last, 1)); }
    static std::string Frame(const std::string& records, Packing packing = Packing::Plain, uint8_t magic = '&') {
        return quotesim::RecordsFrame(records, packing, magic);
    }
};

TEST_F(RealClnt, LoginFrameCarriesTokenAndPaddedUserName) {
    WriteServerIni();
    LoginToken = 0xA1B2C3D4;
    client_ = std::make_unique<TRealDataClnt>();
    ASSERT_TRUE(client_->ConnectAndLogin("trader", LoginToken));
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Realtime, 1, vxtest::kWaitLimitMs));
    const quotesim::Frame login = sim_.Requests(Channel::Realtime)[0];
    EXPECT_EQ(login.fields.type, kFrameRealtimeLogin);
    ASSERT_EQ(login.body.size() + 10, size_t(kRealtimeLoginFrameSize));
    uint32_t token;
    memcpy(&token, &login.body[2], 4);
    EXPECT_EQ(token, 0xA1B2C3D4u);
    EXPECT_EQ(login.body.substr(0, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(login.body.substr(6, 16), std::string("trader") + std::string(10, '\0'));
    EXPECT_EQ(login.body.substr(22), std::string(64, '\0'));
}

TEST_F(RealClnt, LoginFailsClosedWithoutAServer) {
    tree_.Tree().WriteFile("vexa/program/server.ini", "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=1\r\n");
    client_ = std::make_unique<TRealDataClnt>();
    EXPECT_FALSE(client_->ConnectAndLogin("trader", LoginToken));
    EXPECT_EQ(client_->GetSocket(), INVALID_SOCKET);
}

TEST_F(RealClnt, SubscriptionIsAlways1040BytesWithMarketIdsAndCounts) {
    Connect();
    ASSERT_EQ(client_->Subscribe(new EArray<STKMS>, 0), 0);
    auto* list = new EArray<STKMS>;
    list->Add(STKMS(1, 7));
    list->Add(STKMS(0, 2));
    ASSERT_EQ(client_->Subscribe(list, 1), 0);
    EXPECT_EQ(client_->Subscription, list);
    ASSERT_TRUE(sim_.WaitForRequests(Channel::Realtime, 2, vxtest::kWaitLimitMs));
    const auto frames = sim_.Requests(Channel::Realtime);
    for (const auto& f : frames) {
        EXPECT_EQ(f.fields.type, kFrameSubscription);
        EXPECT_EQ(f.body.size() + 10, size_t(kSubscriptionFrameSize));
    }
    EXPECT_EQ(frames[0].body, std::string(1030, '\0'));
    const std::string& b = frames[1].body;
    uint16_t v[6];
    memcpy(v, b.data(), 8);
    memcpy(v + 4, &b[1024], 4);
    EXPECT_EQ(v[0], kStocks);
    EXPECT_EQ(v[1], 7);
    EXPECT_EQ(v[2], kFutures);
    EXPECT_EQ(v[3], 2);
    EXPECT_EQ(v[4], 2);  // entries
    EXPECT_EQ(v[5], 1);  // fresh
    EXPECT_EQ(b.substr(8, 1016), std::string(1016, '\0'));
}

// A peer that accepts and does not read until asked, so the client's sends back up.
class SilentPeer {
  public:
    SilentPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // Small buffers on both sides, so that a few hundred heartbeats fill them.
        const int small = 4096;
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof small);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(listener_, 1);
        int length = sizeof at;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
    }
    ~SilentPeer() {
        if (peer_ != INVALID_SOCKET) closesocket(peer_);
        closesocket(listener_);
    }
    UINT Port() const { return port_; }
    void Accept() { peer_ = accept(listener_, nullptr, nullptr); }
    // Reads until the peer has had that many bytes in all; bounded by the blocking reads' own progress.
    bool ReadAll(size_t total) {
        char buffer[65536];
        while (read_ < total) {
            int n = recv(peer_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            read_ += size_t(n);
        }
        return true;
    }

  private:
    SOCKET listener_ = INVALID_SOCKET;
    SOCKET peer_ = INVALID_SOCKET;
    UINT port_ = 0;
    size_t read_ = 0;
};

TEST_F(RealClnt, BlockedSendsWaitForOnSendAndAnOverflowCloses) {
    SilentPeer peer;
    client_ = std::make_unique<TRealDataClnt>();
    ASSERT_TRUE(client_->Create());
    const int small = 4096;
    setsockopt(client_->GetSocket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
    ASSERT_EQ(client_->ConnectVia("127.0.0.1", peer.Port()), kPathOpen);
    peer.Accept();
    ASSERT_TRUE(client_->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    // Heartbeats until the socket would block and one stays in the send buffer; a subscription then waits behind it.
    // Under load the kernel may still take the queued bytes a moment later and the frame goes out whole: fill again.
    size_t sent = 0;
    for (int attempt = 0; attempt < 100 && client_->PendingSendBytes() == 0; ++attempt) {
        for (int i = 0; i < 2000000 && client_->PendingSendBytes() == 0; ++i) {
            ASSERT_TRUE(client_->SendHeartbeat());
            sent += 10;
        }
        ASSERT_GT(client_->PendingSendBytes(), 0);
        ASSERT_EQ(client_->Subscribe(new EArray<STKMS>, 0), 0);
        sent += kSubscriptionFrameSize;
    }
    ASSERT_GT(client_->PendingSendBytes(), 0);
    // The peer reads: the socket window's FD_WRITE lets OnSend send the rest.
    ASSERT_TRUE(peer.ReadAll(sent - size_t(client_->PendingSendBytes())));
    std::thread reader([&] { peer.ReadAll(sent); });
    EXPECT_TRUE(PumpUntil([&] { return client_->PendingSendBytes() == 0; }));
    reader.join();
    EXPECT_TRUE(Events(WM_CONNECTION_LOST).empty());
    // Filled again, a second subscription on top of the first does not fit in 2048 bytes: the connection closes.
    for (int attempt = 0; attempt < 100 && client_->PendingSendBytes() < 1009; ++attempt) {
        for (int i = 0; i < 2000000 && client_->PendingSendBytes() == 0; ++i) ASSERT_TRUE(client_->SendHeartbeat());
        ASSERT_EQ(client_->Subscribe(new EArray<STKMS>, 0), 0);
    }
    ASSERT_GE(client_->PendingSendBytes(), 1009);
    auto* refused = new EArray<STKMS>;
    EXPECT_EQ(client_->Subscribe(refused, 0), -1);
    EXPECT_EQ(client_->GetSocket(), INVALID_SOCKET);
    EXPECT_EQ(client_->PendingSendBytes(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !Events(WM_CONNECTION_LOST).empty(); }));
    EXPECT_EQ(Events(WM_CONNECTION_LOST)[0].w, WPARAM(0));
    EXPECT_EQ(Events(WM_CONNECTION_LOST)[0].l, 1);
}

TEST_F(RealClnt, DeletingAConnectedClientReportsTheLossOnce) {
    Connect();
    client_.reset();
    auto closed = std::make_unique<TRealDataClnt>();
    closed.reset();
    ASSERT_TRUE(PumpUntil([&] { return !Events(WM_CONNECTION_LOST).empty(); }));
    PumpFor(50);
    ASSERT_EQ(Events(WM_CONNECTION_LOST).size(), 1u);
    EXPECT_EQ(Events(WM_CONNECTION_LOST)[0].l, 1);
}

TEST_F(RealClnt, RightsAtTheirBounds) {
    memset(MarketRightTable, 0, sizeof MarketRightTable);
    memset(UserRightBits, 0, sizeof UserRightBits);
    MarketRightTable[3] = {kFutures, 0x80000001u};
    MarketRightTable[4] = {kFutures, 0xFFFFFFFFu};  // only the first entry of an id counts
    UserRightBits[0] = 0x80;
    UserRightBits[1] = 0x80;
    UserRightBits[15] = 0x01;
    struct MarketCase {
        int market, variety;
        bool right;
    };
    for (MarketCase c : std::vector<MarketCase>{{0, 0, true},
                                                {0, 31, true},
                                                {0, 1, false},
                                                {0, 32, false},
                                                {128, 0, false},
                                                {-1, 0, false},
                                                {1, 0, false}})
        EXPECT_EQ(HasMarketRight(c.market, c.variety), c.right) << c.market << "/" << c.variety;
    struct UserCase {
        int n;
        bool right;
    };
    for (UserCase c : std::vector<UserCase>{{0, false}, {1, true}, {2, false}, {9, true}, {128, true}, {129, false}})
        EXPECT_EQ(HasUserRight(c.n), c.right) << c.n;
}

TEST_F(RealClnt, FramesAreCutFromTheStreamHoweverTheBytesArrive) {
    Connect();
    // Two whole frames and the header of a third with part of its body.
    const std::string third = Frame(Copper(3));
    Push(Frame(Copper(1)) + Frame(Copper(2)) + third.substr(0, 30));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 2 && client_->BufferedBytes() == 20; }));
    EXPECT_TRUE(client_->HeaderPending());
    EXPECT_EQ(+Quote(0, 0).last, 2);
    // The rest of its body and five bytes of a fourth header.
    const std::string fourth = Frame(Copper(4));
    Push(third.substr(30) + fourth.substr(0, 5));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 3 && client_->BufferedBytes() == 5; }));
    EXPECT_FALSE(client_->HeaderPending());
    Push(fourth.substr(5));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 4; }));
    EXPECT_EQ(+Quote(0, 0).last, 4);
    EXPECT_EQ(client_->BufferedBytes(), 0);
    EXPECT_TRUE(Events(WM_CONNECTION_LOST).empty());
}

TEST_F(RealClnt, ABurstOfFramesIsAppliedWholeAndInOrder) {
    Connect();
    Settle();
    // More than the socket layer reads ahead at once, pushed in one go, a frame split across every read.
    constexpr int kFrames = 1500;
    std::string burst;
    for (int i = 1; i <= kFrames; ++i) burst += Frame(quotesim::QuoteRecordBytes(1, CopperQuote(1000 + i, 100.0 + i)));
    const size_t before = FrameEvents().size();
    Push(burst);
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() >= before + kFrames; }));
    Settle();
    EXPECT_EQ(FrameEvents().size(), before + kFrames);
    EXPECT_EQ(+Quote(0, 0).last, 1000 + kFrames);
    // The last trades keep the price each record found, newest first.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(+Trades(0, 0).price[i], 1000 + kFrames - 1 - i) << i;
    EXPECT_EQ(client_->BufferedBytes(), 0);
    EXPECT_TRUE(Events(WM_CONNECTION_LOST).empty());
}

// Counts the reads a client makes and the write readiness it is told of.
class CountingClient : public TRealDataClnt {
  public:
    int receives = 0, sends = 0;
    int Receive(void* buffer, int length, int flags) override {
        ++receives;
        return TRealDataClnt::Receive(buffer, length, flags);
    }
    void OnSend(int error) override {
        ++sends;
        TRealDataClnt::OnSend(error);
    }
};

TEST_F(RealClnt, AFrameThatEmptiesTheSocketTakesOneReadAndNoWriteReadiness) {
    const int before = sim_.AcceptedClients(Channel::Realtime);
    auto* counting = new CountingClient;
    client_.reset(counting);
    ASSERT_TRUE(client_->Create());
    ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Realtime)), kPathOpen);
    ASSERT_TRUE(client_->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(sim_.WaitForClients(Channel::Realtime, before + 1, vxtest::kWaitLimitMs));
    Settle();
    counting->receives = counting->sends = 0;
    // A quote a record at a time, as a quiet feed sends them: each is one read, and reading wakes nothing else.
    for (int i = 1; i <= 5; ++i) PushRecords(Copper(i), 1);
    Settle();
    EXPECT_EQ(counting->receives, 6);
    EXPECT_EQ(counting->sends, 0);
    EXPECT_EQ(+Quote(0, 0).last, 5);
}

TEST_F(RealClnt, TheDecoderThatWorkedIsTriedFirstNextTime) {
    Connect();
    struct Step {
        Packing packing;
        int modeAfter;
    };
    int last = 10;
    for (Step s : std::vector<Step>{{Packing::Lzw, 1}, {Packing::Zlib, 2}, {Packing::Zlib, 2}, {Packing::Lzw, 1}}) {
        Push(Frame(Copper(++last), s.packing));
        ASSERT_TRUE(PumpUntil([&] { return Quote(0, 0).last == last; }));
        EXPECT_EQ(DecompressMode, s.modeAfter) << last;
    }
}

TEST_F(RealClnt, BrokenStreamsClose) {
    for (quotesim::Malformed kind : {quotesim::Malformed::BadMagic, quotesim::Malformed::IndexNotBelowCount,
                                     quotesim::Malformed::MissingCompressedMagic}) {
        FrameEvents().clear();
        Connect();
        ASSERT_TRUE(sim_.SendMalformed(Channel::Realtime, kind));
        ASSERT_TRUE(PumpUntil([&] { return !Events(WM_CONNECTION_LOST).empty(); })) << int(kind);
        EXPECT_EQ(client_->GetSocket(), INVALID_SOCKET);
        EXPECT_EQ(client_->BufferedBytes(), 0);
    }
}

// The live info client, not connected: what the real-time channel asks of it waits in the request queue.
class RealSlowNetwork : public RealClnt {
  protected:
    void SetUp() override {
        RealClnt::SetUp();
        ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "EnableWebMsg", 1);
        TheRequestQueue.Reset();
        SetInfoClient(new TNormalClnt);
    }
    void TearDown() override {
        DestroyInfoClient();
        TheRequestQueue.Reset();
        RealClnt::TearDown();
    }
    // The message requests queued since the last call, by their message kind (3 slow-network notice, 2 real-time
    // messages); the queue is emptied, as it would suppress a repeat still in flight.
    static std::vector<int> Asked() {
        std::vector<int> kinds;
        for (int i = 0; i < TheRequestQueue.Pending(); ++i)
            if (TheRequestQueue.Slot(i).Kind == kRequestMessages) kinds.push_back(TheRequestQueue.Slot(i).SubKind);
        TheRequestQueue.Reset();
        return kinds;
    }
};

TEST_F(RealSlowNetwork, NoticeIsAskedForOnceIn45MinutesAndNotOnADismissedDay) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    Connect();
    Push(Frame(Copper(1), Packing::Plain, '#'));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 1; }));
    EXPECT_EQ(client_->SlowNetwork, 1);
    EXPECT_EQ(Asked(), std::vector<int>{3});
    Push(Frame(Copper(2), Packing::Plain, '#'));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 2; }));
    EXPECT_TRUE(Asked().empty());
    clock.Advance(2700000);
    Push(Frame(Copper(3), Packing::Plain, '#'));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 3; }));
    EXPECT_EQ(Asked(), std::vector<int>{3});
    // A normal frame clears the flag; the user dismissed the notice today, so none is asked for.
    PushRecords(Copper(4), 1);
    EXPECT_EQ(client_->SlowNetwork, 0);
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "Networkblocked", 20260105);
    clock.Advance(2700000);
    Push(Frame(Copper(5) + quotesim::MessageNoticeBytes(), Packing::Plain, '#'));
    ASSERT_TRUE(PumpUntil([&] { return FrameEvents().size() == 5; }));
    // The message notice asks for the messages after the last one held.
    EXPECT_EQ(Asked(), std::vector<int>{2});
}

}  // namespace
