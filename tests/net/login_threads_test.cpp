// The login and re-login threads: the login's report to its form, an early end by closing the sockets, and the
// re-login that swaps new clients in only when both logged in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/user_path.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "net/connection_control.h"
#include "net/esock.h"
#include "net/esock_wnd.h"
#include "net/login_threads.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/layer.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;

using nettest::Posted;
std::vector<Posted>& gPosted = nettest::Recorded();

std::vector<Posted> Of(HWND hwnd, UINT message) {
    return nettest::RecordedOf(message, hwnd);
}

// The connection control's two steps as the test sets them.
class FakeControl : public ConnectionControl {
  public:
    std::function<int(HWND)> login = [](HWND) { return 0; };
    int realtimeResult = 1;
    std::atomic<int> realtimeCalls{0};
    int LoginServer(HWND window, bool) override { return login(window); }
    int StartRealtimeClient(HWND) override { return ++realtimeCalls, realtimeResult; }
    const char* LoginUser() override { return "trader01"; }
};

class LoginThreads : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        gPosted.clear();
        frame_ = nettest::MakeRecordingWindow();
        form_ = nettest::MakeRecordingWindow();
        MainFrameHandle = frame_;
        SetConnectionControl(&control_);
        ASSERT_TRUE(sim_.Start());
        WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
        WritePrivateProfileStringA("Server", "Port2", std::to_string(sim_.Port(Channel::Realtime)).c_str(),
                                   ".\\server.ini");
        vxtest::RememberTestAccount();
    }
    void TearDown() override {
        DestroyInfoClient();
        delete GetRealClient();
        SetRealClient(nullptr);
        SetConnectionControl(nullptr);
        ClearSessionLoginPassword();
        MainFrameHandle = nullptr;
        DestroyWindow(form_);
        DestroyWindow(frame_);
        ESockWnd::DeleteShared();
    }
    // A port where nothing listens: a simulator started and stopped again.
    static uint16_t ClosedPort() {
        quotesim::QuoteSim gone;
        EXPECT_TRUE(gone.Start());
        uint16_t port = gone.Port(Channel::Realtime);
        gone.Stop();
        return port;
    }

    vxtest::RuntimeTree tree_;
    quotesim::QuoteSim sim_;
    FakeControl control_;
    HWND frame_ = nullptr;
    HWND form_ = nullptr;
    nettest::ScopedUserPath userPath_{tree_.User()};  // last: set before the test, restored first
};

}  // namespace

TEST_F(LoginThreads, LoginReportsToItsFormByTheSteps) {
    struct Case {
        int loginCode, realtimeResult;
        UINT message;  // 0: nothing posted
        LPARAM l;
        int realtimeCalls;
    };
    for (Case c : {Case{0, 1, WM_LOGIN_PROGRESS_DONE, 0, 1}, Case{0, 0, WM_LOGIN_FAILED, 2, 1}, Case{3, 1, 0, 0, 0}}) {
        gPosted.clear();
        std::atomic<bool> loggedIn{false};
        control_.login = [&](HWND) { return loggedIn = true, c.loginCode; };
        control_.realtimeResult = c.realtimeResult;
        control_.realtimeCalls = 0;
        LoginThread thread(form_, false);
        ASSERT_TRUE(thread.Start());
        // The run ends on its own: after its report, or right after a failed login step.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return c.message ? !Of(form_, c.message).empty() : loggedIn.load(); }));
        ASSERT_TRUE(thread.StopWithin(vxtest::kWaitLimitMs));
        vxtest::Drain(form_);  // what the thread posted before it ended
        EXPECT_EQ(control_.realtimeCalls, c.realtimeCalls) << c.loginCode;
        const size_t reports = Of(form_, WM_LOGIN_PROGRESS_DONE).size() + Of(form_, WM_LOGIN_FAILED).size();
        ASSERT_EQ(reports, c.message ? 1u : 0u) << c.loginCode;
        if (c.message) {
            ASSERT_EQ(Of(form_, c.message).size(), 1u);
            EXPECT_EQ(Of(form_, c.message)[0].w, 0u);
            EXPECT_EQ(Of(form_, c.message)[0].l, c.l);
        }
    }
}

TEST_F(LoginThreads, ClosingTheLoginMidDownloadEndsTheThreadAtOnce) {
    std::atomic<bool> asked{false};
    // The server takes the system-file request and never answers it.
    sim_.OnRequest(Channel::Info, kFrameSystemFile, [&](quotesim::QuoteSim&, Channel, int, auto&) { asked = true; });
    std::atomic<int> loginCode{-1};
    control_.login = [&](HWND window) {
        auto* client = new TNormalClnt();
        SetInfoClient(client);
        int code = client->ConnectAndLogin(window);
        if (code == 0) code = client->DownloadSystemFiles(window);
        loginCode = code;
        return code;
    };
    LoginThread thread(form_, false);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return asked.load(); }));
    EXPECT_TRUE(thread.StopWithin(1000));
    // The blocking read failed, so the download went on to the next steps without a server and ended.
    EXPECT_EQ(loginCode, 0);
    EXPECT_EQ(control_.realtimeCalls, 0);
}

TEST_F(LoginThreads, AStopMarksTheThreadStoppedBeforeItBreaksTheSockets) {
    // Were the sockets closed first, a login step broken by the close would return before the flag was cleared and
    // the thread would go on to the real-time login. The step here holds the lock every socket close takes, so a
    // stop that closes first cannot get past it until the step has looked at the flag.
    auto* client = new TNormalClnt();
    ASSERT_TRUE(client->Create());
    SetInfoClient(client);
    std::atomic<bool> holding{false};
    LoginThread* self = nullptr;
    std::atomic<int> stoppedBeforeClose{-1};
    control_.login = [&](HWND) {
        MyLock lock(NetworkMutex, 1);
        holding = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (self->IsRunning() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        stoppedBeforeClose = self->IsRunning() ? 0 : 1;
        return 0;
    };
    LoginThread thread(form_, false);
    self = &thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return holding.load(); }));
    EXPECT_TRUE(thread.StopWithin(vxtest::kWaitLimitMs));
    EXPECT_EQ(stoppedBeforeClose, 1);
    EXPECT_EQ(control_.realtimeCalls, 0);
}

TEST_F(LoginThreads, ReLoginSwapsTheNewClientsInAndACancelAfterwardsLeavesThemRunning) {
    ReLoginThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !Of(frame_, WM_LOGIN_PROGRESS_CONNECTED).empty(); }));
    EXPECT_TRUE(Of(frame_, WM_LOGIN_FAILED).empty());
    auto* info = dynamic_cast<TNormalClnt*>(GetInfoClient());
    ASSERT_NE(info, nullptr);
    ASSERT_NE(GetRealClient(), nullptr);
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 1, vxtest::kWaitLimitMs));
    EXPECT_TRUE(thread.CancelWithin(vxtest::kWaitLimitMs));
    EXPECT_NE(info->GetSocket(), INVALID_SOCKET);
    EXPECT_NE(GetRealClient()->GetSocket(), INVALID_SOCKET);
    auto heads = sim_.Requests(Channel::Info);
    ASSERT_FALSE(heads.empty());
    EXPECT_EQ(heads.back().fields.type, kFrameNameTableHeads);
}

// True once the re-login's hand-over waits in this (the main) thread's queue; nothing is dispatched meanwhile.
bool HandoverQueued() {
    MSG m;
    return VxWaitServing(
        [&] { return PeekMessageA(&m, nullptr, WM_RELOGIN_HANDOVER, WM_RELOGIN_HANDOVER, PM_NOREMOVE); },
        vxtest::kWaitLimitMs);
}

TEST_F(LoginThreads, ReLoginPutsItsClientsInPlaceOnlyOnTheMainThread) {
    ReLoginThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(HandoverQueued());
    // The worker is done with its part; the live pointers are still the main thread's old ones.
    EXPECT_EQ(GetInfoClient(), nullptr);
    EXPECT_EQ(GetRealClient(), nullptr);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !Of(frame_, WM_LOGIN_PROGRESS_CONNECTED).empty(); }));
    EXPECT_NE(GetInfoClient(), nullptr);
    EXPECT_NE(GetRealClient(), nullptr);
    EXPECT_TRUE(thread.CancelWithin(vxtest::kWaitLimitMs));
}

TEST_F(LoginThreads, ReLoginCancelledBeforeItsHandoverIsTakenClosesTheClientsQuietly) {
    {
        ReLoginThread thread;
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(HandoverQueued());
        EXPECT_TRUE(thread.CancelWithin(vxtest::kWaitLimitMs));
    }
    vxtest::PumpUntil([] {
        MSG m;
        return !PeekMessageA(&m, nullptr, WM_RELOGIN_HANDOVER, WM_RELOGIN_HANDOVER, PM_NOREMOVE);
    });
    vxtest::Drain(frame_);
    EXPECT_EQ(GetInfoClient(), nullptr);
    EXPECT_EQ(GetRealClient(), nullptr);
    EXPECT_TRUE(Of(frame_, WM_LOGIN_PROGRESS_CONNECTED).empty());
    EXPECT_TRUE(Of(frame_, WM_CONNECTION_LOST).empty());
}

TEST_F(LoginThreads, ReLoginWhoseRealtimeLoginFailsLeavesThePointersAndReportsTheFailure) {
    WritePrivateProfileStringA("Server", "Port2", std::to_string(ClosedPort()).c_str(), ".\\server.ini");
    auto* oldInfo = new TNormalClnt();
    auto* oldRealtime = new TRealDataClnt();
    SetInfoClient(oldInfo);
    SetRealClient(oldRealtime);
    {
        ReLoginThread thread;
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !Of(frame_, WM_LOGIN_FAILED).empty(); }));
        EXPECT_EQ(Of(frame_, WM_LOGIN_FAILED)[0].w, 0u);
        EXPECT_EQ(Of(frame_, WM_LOGIN_FAILED)[0].l, 0);
        EXPECT_TRUE(Of(frame_, WM_LOGIN_PROGRESS_CONNECTED).empty());
        EXPECT_TRUE(thread.CancelWithin(vxtest::kWaitLimitMs));
    }
    EXPECT_EQ(GetInfoClient(), oldInfo);
    EXPECT_EQ(GetRealClient(), oldRealtime);
    // The logged-in info client that was never put in place goes quietly with the thread.
    vxtest::Drain(frame_);
    EXPECT_TRUE(Of(frame_, WM_CONNECTION_LOST).empty());
}

TEST_F(LoginThreads, ReLoginRefusedByTheInfoServerNeverTriesTheRealtimeChannel) {
    sim_.OnRequest(Channel::Info, kFrameInfoLogin, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        s.SendReply(ch, kFrameNotice, std::string(3, '\0') + "密码错误", false, c);
    });
    ReLoginThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !Of(frame_, WM_LOGIN_FAILED).empty(); }));
    EXPECT_TRUE(thread.CancelWithin(vxtest::kWaitLimitMs));
    EXPECT_EQ(sim_.AcceptedClients(Channel::Realtime), 0);
    EXPECT_EQ(GetInfoClient(), nullptr);
}
