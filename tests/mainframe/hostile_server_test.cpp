// The terminal against a server that misbehaves on purpose, on loopback: a stream that stops mid-frame, replies
// that stall or drip during the login's downloads, and a channel dropped after every login.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/login_threads.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/request_queue.h"
#include "net/stored_password.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "win32/layer.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;

std::vector<vxtest::MarketSetup> Markets() {
    vxtest::MarketSetup futures;
    futures.id = 2000;
    futures.folder = "shfe";
    return {futures};
}

class HostileServer : public testing::Test {
  protected:
    HostileServer() : tree_(Markets()) { tree_.NameTable("shfe", {{"CU1506", "铜1506", 0}}); }
    void SetUp() override {
        nettest::Recorded().clear();
        ESockWnd::CreateShared();
        ASSERT_TRUE(tree_.Init());
    }
    void TearDown() override {
        MainFrameHandle = nullptr;
        shell_.reset();
        DestroyInfoClient();
        delete GetRealClient();
        SetRealClient(nullptr);
        ClearSessionLoginPassword();
        ESockWnd::DeleteShared();
    }
    void PointAtSimulator(uint16_t infoPort, uint16_t realtimePort) {
        const std::string ports = std::to_string(infoPort), rt = std::to_string(realtimePort);
        WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
        WritePrivateProfileStringA("Server", "dsAddr", "127.0.0.1", ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port", ports.c_str(), ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port2", rt.c_str(), ".\\server.ini");
        char userIni[260];
        UserServerIniPath(userIni, sizeof userIni);
        WritePrivateProfileStringA("Server", "UserName", "trader01", userIni);
        StoreLoginPassword("pw123", false);
    }
    // Both clients logged in to the simulator, as after a start-up.
    void Connect() {
        ASSERT_TRUE(sim_.Start());
        PointAtSimulator(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
        auto* info = new TNormalClnt();
        SetInfoClient(info);
        ASSERT_EQ(info->ConnectAndLogin(nullptr), 0);
        ASSERT_TRUE(info->ArmEvents());
        auto* realtime = new TRealDataClnt();
        SetRealClient(realtime);
        ASSERT_TRUE(realtime->ConnectAndLogin("trader01"));
    }
    void Tick(int64_t ms = 1000) {
        clock_.Advance(ms);
        shell_->Timer1Timer();
    }
    // The login failure posted to the window, its text freed.
    std::string LoginFailure(HWND window) {
        auto failed = nettest::RecordedOf(WM_LOGIN_FAILED, window);
        if (failed.empty()) return "(none)";
        auto* text = reinterpret_cast<char*>(failed.back().w);
        std::string shown = text ? text : "";
        if (text) GuardedFree(text);
        return shown;
    }

    vxtest::TestClock clock_{2026, 1, 3, 20, 0, 0};
    vxtest::ScriptedClient::Log log_;
    vxtest::MarketTree tree_;
    nettest::ScopedUserPath userPath_{tree_.Tree().User()};
    quotesim::QuoteSim sim_;
    shelltest::FakeFrame frame_;
    std::unique_ptr<ShellState> shell_ = std::make_unique<ShellState>(frame_);
};

}  // namespace

TEST_F(HostileServer, AStreamThatStopsMidFrameIsClosedAfterThreeKeepAliveIntervals) {
    Connect();
    MainFrameHandle = frame_.window;
    TNormalClnt* info = dynamic_cast<TNormalClnt*>(GetInfoClient());
    TRealDataClnt* realtime = GetRealClient();
    // The server takes the message request and never answers it.
    sim_.OnRequest(Channel::Info, kFrameMessages, [](quotesim::QuoteSim&, Channel, int, const quotesim::Frame&) {});
    auto lost = [&] { return shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST); };
    auto quietFor = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            realtime->LastActiveTick = GetTickCount() + 1000;  // keep-alives are not what this watches
            Tick();
        }
    };

    // Nothing owed: a quiet channel stays open however long it is quiet.
    quietFor(200);
    EXPECT_NE(realtime->GetSocket(), INVALID_SOCKET);
    EXPECT_NE(info->GetSocket(), INVALID_SOCKET);

    // A live subscription with half a frame come and then nothing: closed at 30 seconds, not before.
    auto* list = new EArray<STKMS>();
    list->Add(STKMS{0, 0});
    ASSERT_EQ(realtime->Subscribe(list, 1), 0);
    const std::string frame = quotesim::RecordsFrame(quotesim::MessageNoticeBytes(), quotesim::Packing::Plain);
    ASSERT_TRUE(sim_.SendBytes(Channel::Realtime, frame.substr(0, 6)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return realtime->BufferedBytes() == 6; }));
    quietFor(29);
    EXPECT_NE(realtime->GetSocket(), INVALID_SOCKET);
    quietFor(1);
    EXPECT_EQ(realtime->GetSocket(), INVALID_SOCKET);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return lost().size() == 1; }));
    EXPECT_EQ(lost()[0].w, 0u);
    EXPECT_EQ(lost()[0].l, 1);

    // An info request owed with no byte back: closed after three of its keep-alive intervals.
    RequestRecord ask{};
    ask.Kind = kRequestMessages;
    ask.SubKind = 1;
    ASSERT_GE(info->SendRequest(ask), 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        for (const auto& f : sim_.Requests(Channel::Info))
            if (f.fields.type == kFrameMessages) return true;
        return false;
    }));
    quietFor(3 * 57 - 1);
    EXPECT_NE(info->GetSocket(), INVALID_SOCKET);
    quietFor(1);
    EXPECT_EQ(info->GetSocket(), INVALID_SOCKET);
    MainFrameHandle = nullptr;
}

TEST_F(HostileServer, AReplyThatStallsDuringTheDownloadsEndsThemWithTheStepNamed) {
    ASSERT_TRUE(sim_.Start());
    // Half of the market information's header, then nothing, the socket open.
    sim_.OnRequest(Channel::Info, kFrameMarketInfo, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        s.SendBytes(ch, std::string("&\x3c\x01\x00\x10"), c);
    });
    TNormalClnt info;
    ASSERT_TRUE(info.Create());
    ASSERT_EQ(info.ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    info.SetDownloadLimits(1500, 60000);
    EXPECT_EQ(info.DownloadSystemFiles(nullptr), 2);
    EXPECT_TRUE(info.TimedOut());
    EXPECT_STREQ(info.ErrorText(), "下载市场信息超时");
    EXPECT_EQ(info.GetSocket(), INVALID_SOCKET);
}

TEST_F(HostileServer, ASystemFileDrippedAByteAReplyEndsTheLoginAtTheWholeLoginLimit) {
    ASSERT_TRUE(sim_.Start());
    PointAtSimulator(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
    // A 64 MiB file, one byte a reply, and a second of the terminal's clock gone with each.
    std::atomic<int> replies{0};
    sim_.OnRequest(Channel::Info, kFrameSystemFile, [&](quotesim::QuoteSim& s, Channel ch, int c, auto& f) {
        std::string head = f.body.substr(0, 48);
        head.resize(48, '\0');
        const uint32_t total = 64u << 20, stamp = 2026010515;
        memcpy(&head[32], &total, 4);
        memcpy(&head[36], &stamp, 4);
        ++replies;
        VxAdvanceClock(1000);
        s.SendReply(ch, kFrameSystemFile, head + "x", false, c);
    });
    HWND loginWindow = nettest::MakeRecordingWindow();
    EXPECT_EQ(shell_->LoginServer(loginWindow, false), 2);
    // The whole login's three minutes, not 64 million requests.
    EXPECT_GE(replies.load(), 170);
    EXPECT_LE(replies.load(), 190);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !nettest::RecordedOf(WM_LOGIN_FAILED, loginWindow).empty(); }));
    EXPECT_EQ(LoginFailure(loginWindow), "下载 sysdnlst.ini 超时");
    EXPECT_EQ(GetInfoClient(), nullptr);
    DestroyWindow(loginWindow);
}

TEST_F(HostileServer, ALoginThatIsDroppedAtOnceCountsAsAFailedAttemptSoTheUserIsAsked) {
    quotesim::QuoteSim gone;
    ASSERT_TRUE(gone.Start());
    PointAtSimulator(gone.Port(Channel::Info), gone.Port(Channel::Realtime));
    gone.Stop();
    MainFrameHandle = frame_.window;
    auto attempts = [&] {
        size_t n = 0;
        for (bool armed : frame_.watchdog) n += armed;
        return n;
    };
    auto asked = [&] { return shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST).size(); };
    // What a re-login puts in place, then the channel held for that many seconds and lost.
    auto reconnectedFor = [&](int seconds) {
        SetInfoClient(new vxtest::ScriptedClient(&log_));
        SetRealClient(new TRealDataClnt());
        shell_->FinishReconnect();
        for (int i = 0; i < seconds; ++i) {
            GetRealClient()->LastActiveTick = GetTickCount() + 1000;
            Tick();
        }
        DestroyInfoClient();
        delete GetRealClient();
        SetRealClient(nullptr);
    };
    auto nextAttempt = [&] {
        const size_t before = attempts();
        for (int i = 0; i < 10 && attempts() == before && shell_->ReconnectCountdown >= 0; ++i) Tick();
    };

    // Held for 30 seconds: the countdown is whole again, and the next loss reconnects at once.
    shell_->ReconnectCountdown = kReconnectArmed;
    nextAttempt();
    reconnectedFor(29);
    EXPECT_EQ(shell_->ReconnectCountdown, 11);
    EXPECT_TRUE(shell_->ReconnectOnTrial);
    reconnectedFor(30);
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed);
    EXPECT_FALSE(shell_->ReconnectOnTrial);

    // A server that takes every login and drops the channel a second later: each counts as a failed attempt,
    // the attempts come on the five-second steps, and after twelve the user is asked.
    frame_.watchdog.clear();
    std::vector<uint32_t> attemptTicks;
    for (int round = 0; round < 20 && shell_->ReconnectCountdown >= 0; ++round) {
        nextAttempt();
        if (shell_->ReconnectCountdown < 0) break;
        attemptTicks.push_back(shell_->TickCount);
        reconnectedFor(1);
    }
    EXPECT_EQ(attempts(), 12u);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return asked() == 1; }));
    EXPECT_EQ(shelltest::FrameMessages(frame_.window, WM_CONNECTION_LOST)[0].w, 1u);
    for (size_t i = 1; i < attemptTicks.size(); ++i) EXPECT_EQ(attemptTicks[i] % 5, 0u) << i;
    MainFrameHandle = nullptr;
}
