// Connection control: the login form's outcomes, the two login steps against the simulator, the connect and
// disconnect command, and resuming the data after a reconnect.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "mainframe/server_list.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/table_fixture.h"
#include "analytics/data_center.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "mainframe/change_psd.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "marketdata/market_data.h"
#include "marketdata/quote_record.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"
#include "testing/harness.h"

namespace {

using quotesim::Channel;
using shelltest::Cell;

// The single market every test here runs on. Later checks rest on it: a MarketCount of 1 means
// that this table was built, and GetMarket(0) is this market.
std::vector<vxtest::MarketSetup> Markets() {
    vxtest::MarketSetup futures;
    futures.id = 2000;
    futures.folder = "shfe";
    return {futures};
}

// SetUp and TearDown manage state that lives outside the fixture: the recorded messages, the
// shared socket window, the info and real-time clients and DataCenter. Member order matters as
// well: userPath_ is built from tree_ and shell_ from frame_, so each must be declared after what
// it uses, and it is then destroyed before it.
class ShellConnection : public testing::Test {
  protected:
    ShellConnection() : tree_(Markets()) { tree_.NameTable("shfe", {{"CU1506", "铜1506", 0}}); }
    void SetUp() override {
        nettest::Recorded().clear();
        ESockWnd::CreateShared();
        loginWindow_ = nettest::MakeRecordingWindow();
        vxtest::RememberTestAccount();
        // The trader has declined the login form's offer of a speed test, which would open over it.
        WritePrivateProfileStringA("SpeedTest", "AskSpeedTest", "0", kProgramServerIni);
        WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", "20260101", kProgramServerIni);
    }
    void TearDown() override {
        // A test's responder may hold references to locals of the test body, which has already
        // ended here, so it is replaced before anything else is taken down.
        vxtest::InstallDefaultModalFormResponder();
        shell_.reset();
        DestroyInfoClient();
        // Deleting null does nothing, so this also serves tests that never made a real-time
        // client. The global pointer is cleared straight after, so that it does not dangle into
        // the next test.
        delete GetRealClient();
        SetRealClient(nullptr);
        ClearSessionLoginPassword();
        DataCenter::FreeInstance();
        DestroyWindow(loginWindow_);
        ESockWnd::DeleteShared();
    }
    void StartSimulator() {
        ASSERT_TRUE(sim_.Start());
        // Up to date: the server's version is no newer than ours.
        sim_.OnRequest(Channel::Info, kFrameVersionCheck, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
            s.SendReply(ch, kFrameVersionCheck, std::string(4, '\0'), false, c);
        });
        // The ports are asked of the simulator once it runs, so the server list must be written
        // after Start.
        vxtest::PointServerListAt(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
    }
    std::vector<nettest::Posted> ToLogin(UINT message) const { return nettest::RecordedOf(message, loginWindow_); }
    // Whether a close of the frame is waiting in its queue (taken out, so the test's window stays).
    bool TakeClose() const {
        // WM_CLOSE as both ends of the filter leaves other messages queued. As the message is
        // removed, a second call returns false unless another close was posted, which lets the
        // case loops check each round by itself.
        MSG msg;
        return PeekMessageA(&msg, frame_.window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
    }
    // Counts since the simulator started, not since the last call. A test that logs in several
    // times must take the count before and compare the difference.
    int InfoRequests(uint8_t type) const {
        int n = 0;
        for (const auto& f : sim_.Requests(Channel::Info)) n += f.fields.type == type;
        return n;
    }

    // Scripted clients get this log's address and write to it, so it has to outlive them. That is
    // also why a test can still read it after the client was deleted.
    vxtest::ScriptedClient::Log log_;
    vxtest::MarketTree tree_;
    nettest::ScopedUserPath userPath_{tree_.Tree().User()};
    quotesim::QuoteSim sim_;
    shelltest::FakeFrame frame_;
    HWND loginWindow_ = nullptr;
    std::unique_ptr<ShellState> shell_ = std::make_unique<ShellState>(frame_);
};

}  // namespace

// Runs the form's three outcomes, each as a start-up login and as a re-login. Only result 1 makes
// ShowLoginForm return 1, and only a start-up login that fails to get it closes the program.
TEST_F(ShellConnection, TheLoginFormsOutcomeDecidesWhetherTheTerminalGoesOn) {
    struct Case {
        int formResult;  // 0: the program quit while it was shown
        bool relogin;
        int returned;
        // Stands for two effects that must go together: SkipCloseConfirm is set and a WM_CLOSE
        // waits in the frame's queue.
        bool closes;
    };
    // For example, {2, false, 0, true} is a cancel at start-up: it returns 0 and closes the frame.
    // {2, true, 0, false} is the same cancel during a re-login: it also returns 0, but the
    // terminal stays open.
    const std::vector<Case> cases = {{1, false, 1, false}, {1, true, 1, false}, {2, false, 0, true},
                                     {2, true, 0, false},  {0, false, 0, true}, {0, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formResult << " " << c.relogin);
        nettest::Recorded().clear();
        // A fresh shell for each case, since SkipCloseConfirm set by one case would otherwise
        // still be set in the next.
        shell_ = std::make_unique<ShellState>(frame_);
        shell_->ReconnectCountdown = kReconnectArmed;
        frame_.localLinks = 0;
        // Starts false, so the check after the call also fails if the form was never shown.
        bool blockedWhileShown = false;
        vxtest::AnswerLoginForm([&](TClientRight& form) {
            EXPECT_EQ(form.Logic().Relogin(), c.relogin);
            // Both flags can only be seen from inside the responder, because ShowLoginForm must
            // have cleared them again by the time it returns.
            blockedWhileShown = HotKeysBlocked && ModalDialogActive;
            if (c.formResult != 0) return c.formResult;
            // The program's quit ends the form's loop with no result.
            PostQuitMessage(0);
            // The cast gives both return statements the type int, which a lambda with a deduced
            // return type requires.
            return int(mrRunModalLoop);
        });
        EXPECT_EQ(shell_->ShowLoginForm(c.relogin), c.returned);
        EXPECT_TRUE(blockedWhileShown);
        EXPECT_EQ(HotKeysBlocked, 0);
        EXPECT_EQ(ModalDialogActive, 0);
        EXPECT_EQ(shell_->SkipCloseConfirm, c.closes);
        EXPECT_EQ(TakeClose(), c.closes);
        // The counter was set to 0 above, so it equals the return value: one local link after a
        // login, none otherwise.
        EXPECT_EQ(frame_.localLinks, c.returned);
        // The user logs in, so no automatic reconnect runs meanwhile.
        EXPECT_EQ(shell_->ReconnectCountdown, c.relogin ? kReconnectDisarmed : kReconnectArmed);
        if (c.formResult == 1) {
            EXPECT_STREQ(shell_->LoginUserName, "trader01");
            EXPECT_STREQ(shell_->LoginPassword, "pw123");
        }
    }
}

TEST_F(ShellConnection, OfflineBrowsingNeedsAUsableMarketTable) {
    vxtest::MessageBoxes boxes;
    // Result 3 is the form's choice to browse offline. The responder stays installed, so the
    // second ShowLoginForm below gets the same answer.
    vxtest::AnswerLoginForm(3);
    boxes.Answer(IDOK);
    EXPECT_EQ(shell_->ShowLoginForm(false), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "脱机浏览时不会显示即时数据。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "警告");
    EXPECT_NE(boxes.Asked()[0].type & MB_TOPMOST, 0u);
    ASSERT_NE(shell_->DataIO, nullptr);
    EXPECT_EQ(MarketCount, 1);
    EXPECT_EQ(frame_.localLinks, 1);
    EXPECT_FALSE(shell_->SkipCloseConfirm);
    EXPECT_FALSE(TakeClose());

    // A market table that cannot be built ends the program.
    shell_ = std::make_unique<ShellState>(frame_);
    // The new shell has no market table yet, so it must read this file and meets the broken
    // content. The first shell had already built its table from the good one.
    tree_.Tree().WriteFile("vexa/cfg/mkinfo.cfg", "broken");
    // Two boxes are expected this time: the offline warning again, then the failure. With the one
    // from the first run that makes three, and the failure is at index 2.
    boxes.Answer(IDOK).Answer(IDOK);
    EXPECT_EQ(shell_->ShowLoginForm(false), 0);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Asked()[2].textGbk, "初始化数据失败。  ");
    EXPECT_EQ(boxes.Asked()[2].captionGbk, "提示");
    // The mask singles out the icon bits, so other flags in the box type do not disturb the
    // comparison.
    EXPECT_EQ(boxes.Asked()[2].type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_TRUE(shell_->SkipCloseConfirm);
    EXPECT_TRUE(TakeClose());
    // Still the 1 from the first run: the failed start added no link.
    EXPECT_EQ(frame_.localLinks, 1);
}

TEST_F(ShellConnection, TheInfoLoginReportsItsStepsAndChecksTheVersionOnlyOnAFullLogin) {
    StartSimulator();
    struct Case {
        bool relogin;
        int enableUpdate;
        size_t versionPosts;
        int heads, systemFiles;  // requests the server saw
    };
    // The first two cases differ only in EnableUpdate, which decides whether a version step is
    // posted. The third has it enabled and still expects no version post, because it is a
    // re-login; that one asks for the name-table heads instead of the system files.
    for (Case c : {Case{false, 1, 1, 0, 1}, Case{false, 0, 0, 0, 1}, Case{true, 1, 0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.relogin << " " << c.enableUpdate);
        nettest::Recorded().clear();
        WritePrivateProfileStringA("Parameter", "EnableUpdate", std::to_string(c.enableUpdate).c_str(),
                                   "..\\cfg\\Setting.ini");
        const int headsBefore = InfoRequests(kFrameNameTableHeads), filesBefore = InfoRequests(kFrameSystemFile);
        // Taken before the login so that the re-login case can show that the pointer is unchanged.
        // In that case it is the client which the second case's full login put in place.
        InfoClientRequests* const live = GetInfoClient();
        ASSERT_EQ(shell_->LoginServer(loginWindow_, c.relogin), 0);
        if (c.relogin) {
            // Built aside: the live client stays the GUI thread's until the re-login form has closed.
            EXPECT_NE(shell_->PendingInfoClient(), nullptr);
            EXPECT_EQ(GetInfoClient(), live);
        } else {
            ASSERT_NE(dynamic_cast<TNormalClnt*>(GetInfoClient()), nullptr);
        }
        // The login ran on this thread: all it posted to the form is queued by now.
        ASSERT_TRUE(vxtest::Drain(loginWindow_));
        EXPECT_EQ(ToLogin(WM_LOGIN_PROGRESS_CONNECTED).size(), 1u);
        EXPECT_EQ(ToLogin(WM_LOGIN_PROGRESS_VERSION).size(), c.versionPosts);
        EXPECT_EQ(ToLogin(WM_LOGIN_FAILED).size(), 0u);
        EXPECT_EQ(InfoRequests(kFrameNameTableHeads) - headsBefore, c.heads);
        // Compares only whether system files were asked for, not how many requests that took,
        // while the heads above are counted exactly.
        EXPECT_EQ(InfoRequests(kFrameSystemFile) > filesBefore, c.systemFiles > 0);
    }
}

TEST_F(ShellConnection, ARefusedInfoLoginHandsTheFormTheServersTextAndLeavesNoClient) {
    quotesim::Options options;
    options.login.refusal = "用户名或密码错误";
    ASSERT_TRUE(sim_.Start(options));
    vxtest::PointServerListAt(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
    const int code = shell_->LoginServer(loginWindow_, false);
    EXPECT_NE(code, 0);
    EXPECT_EQ(GetInfoClient(), nullptr);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !ToLogin(WM_LOGIN_FAILED).empty(); }));
    const auto failed = ToLogin(WM_LOGIN_FAILED)[0];
    // The message carries the same code that LoginServer returned in its lParam and a pointer to
    // the text in its wParam.
    EXPECT_EQ(failed.l, code);
    auto* text = reinterpret_cast<char*>(failed.w);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("用户名或密码错误"), std::string::npos);
    // The text belongs to whoever receives the message. The recording window only stores the
    // parameters, so the test has to free it in the form's place.
    GuardedFree(text);
    EXPECT_TRUE(ToLogin(WM_LOGIN_PROGRESS_CONNECTED).empty());
}

TEST_F(ShellConnection, TheRealtimeStepBuildsTheMarketTableOnlyOnAFullLogin) {
    // No info client: the step fails before any real-time client exists.
    int started = -1;
    // The login thread runs the step while the form is shown.
    vxtest::AnswerLoginForm([&](TClientRight&) {
        // Runs on each of the three form showings below and overwrites the result, so each check
        // of started refers to the showing just before it.
        started = shell_->StartRealtimeClient(loginWindow_);
        return 1;
    });
    shell_->ShowLoginForm(false);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(GetRealClient(), nullptr);

    // The step needs an info client to be in place. A scripted one is enough, and TearDown
    // destroys it through DestroyInfoClient.
    SetInfoClient(new vxtest::ScriptedClient(&log_));
    shell_->ShowLoginForm(false);
    EXPECT_EQ(started, 1);
    ASSERT_NE(shell_->DataIO, nullptr);
    TDataIO* table = shell_->DataIO;
    TRealDataClnt* first = GetRealClient();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MarketCount, 1);

    // A reconnect keeps the market table and replaces the real-time client.
    shell_->ShowLoginForm(true);
    EXPECT_EQ(shell_->DataIO, table);
    EXPECT_NE(GetRealClient(), nullptr);
    EXPECT_EQ(GetConnectionState(), 3u);
}

TEST_F(ShellConnection, DisconnectingAsksFirstAndLeavesTheTerminalOfflineWithoutReconnects) {
    SetInfoClient(new vxtest::ScriptedClient(&log_));
    // This client never connects. Its presence alone makes the connection state 3, which is what
    // turns the command into a disconnect.
    SetRealClient(new TRealDataClnt());
    shell_->ReconnectCountdown = kReconnectArmed;
    frame_.tag = 3;
    vxtest::MessageBoxes boxes;
    // The answers are used in order: the first click is declined and must change nothing, the
    // second is confirmed.
    boxes.Answer(IDNO).Answer(IDYES);
    shell_->C1Click();
    // The state is 3 with both clients in place, 1 with only the info client and 0 with neither.
    EXPECT_EQ(GetConnectionState(), 3u);
    shell_->C1Click();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[1].textGbk, "断开与服务器的连接？  ");
    EXPECT_EQ(boxes.Asked()[1].captionGbk, "确认");
    EXPECT_EQ(GetConnectionState(), 0u);
    EXPECT_TRUE(log_.deleted);
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectDisarmed);
    EXPECT_EQ(frame_.tag, 0);
    EXPECT_EQ(frame_.hint, "未联机");
    // Exactly one entry, so the declined click logged nothing. The field after the first bar is 0
    // here and 1 after a successful connect.
    EXPECT_EQ(frame_.tradeLog, std::vector<std::string>{"3072 1|0|"});
}

TEST_F(ShellConnection, AManualConnectWhoseRealtimeLoginFailsKeepsOnlyTheInfoClient) {
    StartSimulator();
    // The form logs in: both clients in place; the real-time server then refuses the connection or takes it.
    vxtest::AnswerLoginForm([&](TClientRight& form) {
        EXPECT_TRUE(form.Logic().Relogin());
        // Runs again on the second click, so the info client kept from the failed attempt is
        // replaced there.
        SetInfoClient(new vxtest::ScriptedClient(&log_));
        SetRealClient(new TRealDataClnt());
        return 1;
    });
    // Started only to obtain a port that nobody listens on afterwards. The port has to be read
    // before Stop, and the real-time login then finds no server there.
    quotesim::QuoteSim gone;
    ASSERT_TRUE(gone.Start());
    vxtest::PointServerListAt(sim_.Port(Channel::Info), gone.Port(Channel::Realtime));
    gone.Stop();
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    shell_->C1Click();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "连接服务器失败，无法取得即时数据。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "网络错误");
    EXPECT_EQ(GetConnectionState(), 1u);
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectDisarmed);
    EXPECT_TRUE(frame_.tradeLog.empty());

    // Connecting again, now with the real-time server up: online, armed, and the data resumes.
    vxtest::PointServerListAt(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
    // In state 1 the command still connects: had it disconnected, the state would drop to 0
    // instead of reaching 3.
    shell_->C1Click();
    EXPECT_EQ(GetConnectionState(), 3u);
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectArmed);
    EXPECT_EQ(frame_.tradeLog, std::vector<std::string>{"3072 1|1|"});
    EXPECT_EQ(frame_.subscriptions, std::vector<bool>{false});
    EXPECT_TRUE(sim_.WaitForClients(Channel::Realtime, 1, vxtest::kWaitLimitMs));
}

TEST_F(ShellConnection, AFinishedReconnectResetsTheMarketsAndResortsTheServerRankedBoards) {
    ASSERT_TRUE(tree_.Init());
    struct Case {
        int sortColumn;
        std::vector<std::string> calls;
        std::vector<bool> subscriptions;
    };
    // Sort column 5 stands for a board that the server ranks: the sort is asked for before the
    // reload, and FinishReconnect itself requests no subscription. With the other columns there is
    // no sort call, and one full subscription follows at once.
    const std::vector<Case> cases = {{0, {"reload 1"}, {false}},  {1, {"reload 1"}, {false}},
                                     {9, {"reload 1"}, {false}},  {30, {"reload 1"}, {false}},
                                     {31, {"reload 1"}, {false}}, {5, {"sort 0", "reload 1"}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortColumn);
        frame_.page.calls.clear();
        frame_.subscriptions.clear();
        frame_.tradeLog.clear();
        // The trend beside the board adds no sort call of its own, so the expected calls come from
        // the board's column alone.
        frame_.page.cells = {Cell{true, ViewKind::QuoteBoard, STKPTR(0, 0, 0), c.sortColumn},
                             Cell{true, ViewKind::Trend, STKPTR(0, 0, 0)}};
        shell_->ReconnectCountdown = 3;
        // A leftover price from before the reconnect; the reset has to bring it back to 0.
        GetMarket(0)->quotes[0].last = 1234;
        shell_->FinishReconnect();
        // Re-armed only once the connection has held (the timer's part).
        EXPECT_EQ(shell_->ReconnectCountdown, 3);
        EXPECT_TRUE(shell_->ReconnectOnTrial);
        const int32_t last = GetMarket(0)->quotes[0].last;
        EXPECT_EQ(last, 0);
        EXPECT_EQ(frame_.page.calls, c.calls);
        EXPECT_EQ(frame_.subscriptions, c.subscriptions);
        EXPECT_EQ(frame_.tradeLog, std::vector<std::string>{"3072 1|1|"});
    }
}

TEST_F(ShellConnection, AManualConnectEndsABackgroundReconnectStillRunning) {
    StartSimulator();
    // Atomic because the simulator's handler sets it while the test's wait reads it, possibly from
    // another thread.
    std::atomic<bool> asked{false};
    // The server takes the re-login's login and never answers it.
    sim_.OnRequest(Channel::Info, kFrameInfoLogin, [&](quotesim::QuoteSim&, Channel, int, auto&) { asked = true; });
    shell_->ReconnectCountdown = kReconnectArmed;
    // One tick with the countdown armed is enough to start the background re-login.
    shell_->Timer1Timer();
    ASSERT_NE(shell_->ReLogin, nullptr);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return asked.load(); }));
    // The user connects by hand and cancels the login form: nothing of the re-login is left.
    vxtest::AnswerLoginForm(2);
    shell_->C1Click();
    EXPECT_EQ(shell_->ReLogin, nullptr);
    // The timer switched the watchdog on when it started the re-login, and ending the re-login
    // switched it off. A missing false would mean it still runs.
    EXPECT_EQ(frame_.watchdog, (std::vector<bool>{true, false}));
    EXPECT_EQ(shell_->ReconnectCountdown, kReconnectDisarmed);
    // The re-login's thread has ended: whatever it posted is queued by now.
    ASSERT_TRUE(vxtest::Drain(frame_.window));
    EXPECT_EQ(GetConnectionState(), 0u);
    EXPECT_TRUE(nettest::RecordedOf(WM_LOGIN_PROGRESS_CONNECTED).empty());
}

TEST_F(ShellConnection, ThePasswordCommandOpensTheDialogForTheLoggedInUserOnlyWhileConnected) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    int shown = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TChangeDiag*>(form);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_EQ(AnsiString(dialog->Edit1->Text), "trader01");
        }
        ++shown;
        // Closes the dialog as cancelled, so no password change is sent through the client, which
        // has no connection.
        return int(mrCancel);
    });
    snprintf(shell_->LoginUserName, sizeof shell_->LoginUserName, "trader01");
    shell_->ChangePassword();
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "登录成功后才能修改密码。  ");

    // A client that was never connected is enough here, since the command only needs one to be in
    // place.
    SetInfoClient(new TNormalClnt());
    shell_->ChangePassword();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes.Count(), 1u);
    // The responder refers to shown, a local of this test, so it is removed before that goes out
    // of scope.
    vxtest::InstallDefaultModalFormResponder();
}
