// The login form's logic with a real window for the login thread's messages: creation from the server list, the
// refusals before a login, the status line and time-out, and logins against the simulator and its account server.
#include "mainframe/login_form_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "core/config_manager.h"
#include "info/f10_option.h"
#include "info/f10_pages.h"
#include "info/http_get_file.h"
#include "info/web_news_thread.h"
#include "mainframe/account_library.h"
#include "mainframe/server_list.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_io.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/login_servers.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/layer.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/registry.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;
using vxtest::MessageBoxes;

// The form's window: hands the logic its messages as the form's window procedure does.
class FormWindow {
  public:
    explicit FormWindow(LoginFormLogic& logic) : logic_(logic) {
        // Messages sent while the window is being created arrive before the user data is set. Proc
        // then finds a null pointer and passes them to DefWindowProcA.
        window = nettest::MakeTestWindow("VxLoginFormLogicTest", Proc);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        logic.SetWindow(window);
    }
    // The tests declare the form after the logic, so the window is destroyed first and Proc never
    // uses a dead logic_.
    ~FormWindow() { DestroyWindow(window); }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        // OnMessage returns true for a message it has handled. A false sends the message on to the
        // default procedure.
        if (self && self->logic_.OnMessage(msg, w, l)) return 0;
        return DefWindowProcA(hwnd, msg, w, l);
    }
    HWND window = nullptr;

  private:
    LoginFormLogic& logic_;
};

// Builds a row on the loopback address for both the quote and the login server. The fields not set
// here stay zero, and so does loginPort unless the test passes one.
SpeedServerRow Row(const char* name, uint16_t port, uint16_t loginPort = 0) {
    SpeedServerRow row{};
    row.network = 1;
    snprintf(row.quoteAddress, sizeof row.quoteAddress, "127.0.0.1");
    snprintf(row.name, sizeof row.name, "%s", name);
    row.quotePort = port;
    snprintf(row.loginAddress, sizeof row.loginAddress, "127.0.0.1");
    row.loginPort = loginPort;
    return row;
}

class LoginFormLogicTest : public testing::Test {
  protected:
    // The shared socket window is made before a test can start a client, and TearDown deletes it
    // last, after the clients have been dropped.
    void SetUp() override { ESockWnd::CreateShared(); }
    void TearDown() override {
        shell_.DropClients();
        DataCenter::FreeInstance();
        ClearSessionLoginPassword();
        // Only tests that called Install have a handle to free here.
        if (library_) FreeLibrary(library_);
        ESockWnd::DeleteShared();
    }
    void Servers(const std::vector<SpeedServerRow>& rows) {
        // A failed ASSERT in a helper returns from the helper, not from the test that called it,
        // though the test is still marked as failed.
        ASSERT_TRUE(WriteServerList(rows.data(), int(rows.size())));
    }
    std::string UserIni() const { return std::string(UserPath) + "SERVER.INI"; }
    // The user copy as an earlier run left it (already migrated).
    void StoredLogin(const char* user, const char* password, bool save) {
        WritePrivateProfileStringA("Server", "Version", "1", UserIni().c_str());
        WritePrivateProfileStringA("ProxyServer", "Version", "1", UserIni().c_str());
        WritePrivateProfileStringA("Server", "UserName", user, UserIni().c_str());
        WritePrivateProfileStringA("Server", "SavePass", save ? "1" : "0", UserIni().c_str());
        StoreLoginPassword(password, save);
        // Drops the copy held in memory, so a form loaded afterwards has to take the password from
        // the stored file, as after a restart.
        ClearSessionLoginPassword();
    }
    void Install(const char* built) {
        // The built library is copied to the name and folder from which LoadAccountLibrary picks
        // it up. The tests call this before they create the logic.
        std::filesystem::copy_file(built, tree_.Program() + "/acctbridge.so");
        library_ = LoadAccountLibrary();
        ASSERT_NE(library_, nullptr);
    }
    std::string StoredPassword() {
        char text[64] = {};
        // The "?" default tells a missing key from an empty one, so a test that expects "" also
        // proves that the key is there.
        GetPrivateProfileStringA("Server", "Password", "?", text, sizeof text, UserIni().c_str());
        return text;
    }
    // Pumps until the attempt ended: logged in or the inputs back.
    bool Settle(LoginFormLogic& logic, int limitMs = 60000) {
        // Call this after Login: the inputs are enabled before an attempt too, and the wait would
        // then end at once. False means the limit ran out, 60 seconds by default.
        return vxtest::PumpUntil([&] { return logic.ModalResult() != 0 || logic.InputsEnabled(); }, limitMs);
    }

    // The fixed day, 5 January 2026, is what the speed test's schedule is measured against and the
    // date it stores. The tree comes before userPath_, which takes its folder from it, and frame_
    // before shell_ for the same reason.
    vxtest::TestClock clock_{2026, 1, 5, 9, 30, 0};
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    shelltest::FakeFrame frame_;
    ShellState shell_{frame_};
    HMODULE library_ = nullptr;
};

TEST_F(LoginFormLogicTest, CreationSelectsTheLastServerAndFillsTheEditsAsTheBoxSays) {
    Servers({Row("主站", 13792), Row("备用", 13792)});
    StoredLogin("trader01", "pw123", true);
    struct Case {
        const char* lastindex;
        int selected;
    };
    // The index counts from 0, so with two rows "1" is the second one. "2" is just past the end,
    // and like "9" and "-1" it falls back to row 0.
    for (const Case& c : std::vector<Case>{{"1", 1}, {"2", 0}, {"9", 0}, {"-1", 0}}) {
        WritePrivateProfileStringA("RIGHT", "lastindex", c.lastindex, kProgramServerIni);
        LoginFormLogic logic(false);
        logic.Load();
        EXPECT_EQ(logic.Selected(), c.selected) << c.lastindex;
        EXPECT_EQ(logic.RowCount(), 2);
    }
    LoginFormLogic remembered(false);
    remembered.Load();
    EXPECT_EQ(remembered.UserText, "trader01");
    EXPECT_EQ(remembered.PasswordText, "pw123");
    EXPECT_TRUE(remembered.SavePass);

    // The name and password are still in the file. With the box off, a new form leaves both edits
    // empty all the same.
    WritePrivateProfileStringA("Server", "SavePass", "0", UserIni().c_str());
    LoginFormLogic forgotten(false);
    forgotten.Load();
    EXPECT_EQ(forgotten.UserText, "");
    EXPECT_EQ(forgotten.PasswordText, "");
    EXPECT_FALSE(forgotten.SavePass);
}

TEST_F(LoginFormLogicTest, TheShippedServerListPointsAtTheLocalSimulatorWithItsTestAccount) {
    // Uses the server list that ships with the program, so a change to its name, ports or account
    // shows up here.
    std::filesystem::copy_file(VX_SHIPPED_SERVER_INI, tree_.Program() + "/SERVER.INI");
    LoginFormLogic logic(false);
    logic.Load();  // a first run: the name moves into the user's copy
    ASSERT_EQ(logic.RowCount(), 1);
    EXPECT_STREQ(logic.Row(0).name, "本地模拟行情");
    EXPECT_STREQ(logic.Row(0).quoteAddress, "127.0.0.1");
    EXPECT_EQ(logic.Row(0).quotePort, 13792);
    EXPECT_EQ(logic.Row(0).loginPort, 13794);
    EXPECT_EQ(logic.Selected(), 0);
    EXPECT_EQ(logic.UserText, "demo");
    EXPECT_EQ(GetPrivateProfileIntA("Server", "Port2", 0, kProgramServerIni), 13793u);
}

TEST_F(LoginFormLogicTest, RefusesToStartWithoutAServerOrWithABrokenLibrary) {
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    {
        // No server list has been written yet, so Login must refuse with a box before it returns.
        // The block ends this form before the list is written, since the next one has to load it
        // afresh.
        LoginFormLogic logic(false);
        logic.Load();
        logic.Login(true);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, "请先添加并选择服务器。  ");
        EXPECT_TRUE(logic.InputsEnabled());
    }
    Servers({Row("主站", peers::UnusedPort())});
    // This library loads, so LibraryLoaded() is true, but it is not usable. The fault is reported
    // at Login, before an attempt begins.
    Install(VX_ACCTBRIDGE_NOENTRY_LIBRARY);
    LoginFormLogic logic(false);
    logic.Load();
    EXPECT_TRUE(logic.LibraryLoaded());
    logic.Login(true);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[1].textGbk, "文件 acctbridge.dll 不正确。  ");
    EXPECT_EQ(boxes.Asked()[1].captionGbk, "提示");
    EXPECT_FALSE(logic.Attempting());
}

TEST_F(LoginFormLogicTest, FailureTextTimeOutAndTheirTimers) {
    Servers({Row("主站", 13792)});
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);

    // The text goes to the logic as a GuardedAlloc block, and the test does not touch it after
    // handing it over. Five characters take 10 bytes in GBK or 15 in UTF-8, so with the terminator
    // they fit the 16 bytes either way.
    char* text = static_cast<char*>(GuardedAlloc(16));
    strcpy(text, "账户已过期");
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_FAILED, reinterpret_cast<WPARAM>(text), 3));
    EXPECT_EQ(logic.StatusShown(), "提示: 账户已过期");
    EXPECT_TRUE(logic.InputsEnabled());
    EXPECT_FALSE(logic.DotsRunning());
    // A failure without a text is allowed and shows the general word instead.
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_FAILED, 0, 3));
    EXPECT_EQ(logic.StatusShown(), "提示: 出错");

    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_PROGRESS_ARM_TIMEOUT, 0, 0));
    // With no LoginTimeout in the file the limit is 5000 ms.
    EXPECT_EQ(logic.TimeoutMs(), 5000u);
    EXPECT_EQ(logic.StatusShown(), "尝试连接服务器 主站");
    // Written after Load and after the first arming, yet the next arming uses 800. The setting is
    // therefore read each time the time-out is armed, not once at start-up.
    WritePrivateProfileStringA("Option", "LoginTimeout", "800", kProgramServerIni);
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_PROGRESS_ARM_TIMEOUT, 1, 0));
    EXPECT_EQ(logic.TimeoutMs(), 800u);
    EXPECT_EQ(logic.StatusShown(), "尝试连接服务器 主站 的缓存IP");
    // A TimeoutMs() of 0 means that no time-out is armed. Once the connection is up, the limit on
    // connecting no longer applies.
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_PROGRESS_CONNECTED, 0, 0));
    EXPECT_EQ(logic.TimeoutMs(), 0u);
    // Called directly, as when the timer fires, so the test need not wait for it.
    logic.LoginTimedOut();
    EXPECT_EQ(logic.StatusShown(), "连接服务器超时");
    // A refusal after the time-out was armed disarms it, so its text is not replaced.
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_PROGRESS_ARM_TIMEOUT, 0, 0));
    EXPECT_NE(logic.TimeoutMs(), 0u);
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_FAILED, 0, 3));
    EXPECT_EQ(logic.TimeoutMs(), 0u);
    // The speed test's results are the dialog's, not the form's.
    EXPECT_FALSE(logic.OnMessage(WM_SPEED_RESULT, 5, 0));
}

TEST_F(LoginFormLogicTest, NoRetryWhenTheUserDeclinesIt) {
    // Both servers are dead, so the outcome depends on the answer given and not on the second
    // server.
    Servers({Row("主站", peers::UnusedPort()), Row("备用", peers::UnusedPort())});
    // With the automatic change off, the form has to ask before it tries another server.
    WritePrivateProfileStringA("Option", "AutoChangeServer", "0", kProgramServerIni);
    StoredLogin("trader01", "pw123", true);
    MessageBoxes boxes;
    // The answers are used in order: No to trying another server, then OK to the closing message.
    boxes.Answer(IDNO).Answer(IDOK);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    logic.Login(true);
    EXPECT_FALSE(logic.InputsEnabled());
    ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() >= 2; }, 60000));
    ASSERT_TRUE(Settle(logic));
    EXPECT_EQ(boxes.Asked()[0].textGbk, "登录失败，是否尝试其它服务器？");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "无法连接服务器，请检查网络。如需使用交易系统，请点击“脱机浏览”。  ");
    EXPECT_EQ(logic.StatusShown(), "所有服务器的连接尝试均已失败");
    // Declining leaves the first row selected, although a second one was there to try.
    EXPECT_EQ(logic.Selected(), 0);
    EXPECT_EQ(logic.ModalResult(), 0);
}

TEST_F(LoginFormLogicTest, TheLastBoxNamesTheDownloadStepThatRanOutOfTime) {
    Servers({Row("主站", peers::UnusedPort())});
    WritePrivateProfileStringA("Option", "AutoChangeServer", "0", kProgramServerIni);
    MessageBoxes boxes;
    boxes.Answer(IDNO).Answer(IDOK);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    const std::string step = "下载 holiday.ini 超时";
    // The extra byte is for the terminator, which the copy below includes.
    auto* text = static_cast<char*>(GuardedAlloc(step.size() + 1));
    ASSERT_NE(text, nullptr);
    memcpy(text, step.c_str(), step.size() + 1);
    // No login has been started: the message alone, sent here with 2, leads to the boxes. The
    // failures sent with 3 in the test above end on the status line with the inputs back.
    EXPECT_TRUE(logic.OnMessage(WM_LOGIN_FAILED, reinterpret_cast<WPARAM>(text), 2));
    EXPECT_EQ(logic.StatusShown(), "提示: 下载 holiday.ini 超时");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() >= 2; }, 60000));
    // The step's text takes the place of the general sentence about not reaching the server, while
    // the advice to browse offline stays.
    EXPECT_EQ(boxes.Asked()[1].textGbk, "下载 holiday.ini 超时。如需使用交易系统，请点击“脱机浏览”。  ");
}

TEST_F(LoginFormLogicTest, SpeedTestScheduleAndTheInnerDialogsFlag) {
    Servers({Row("主站", 13792), Row("备用", 13792)});
    LoginFormLogic logic(false);
    logic.Load();
    EXPECT_TRUE(logic.AutoSpeedTestDue());  // never tested
    struct Case {
        const char *ask, *last;
        bool due;
    };
    // On the clock's day, 5 January 2026, a test made on 1 December is 35 days old and due again,
    // and one made on 10 December is 26 days old and not yet due. With AskSpeedTest at 0 even the
    // older date is not due.
    for (const Case& c :
         std::vector<Case>{{"0", "20251201", false}, {"1", "20251201", true}, {"1", "20251210", false}}) {
        WritePrivateProfileStringA("SpeedTest", "AskSpeedTest", c.ask, kProgramServerIni);
        WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", c.last, kProgramServerIni);
        EXPECT_EQ(logic.AutoSpeedTestDue(), c.due) << c.ask << " " << c.last;
    }
    WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", "20251201", kProgramServerIni);
    // Closed without accepting: the row passed in is ignored and the date is left alone, so the
    // test remains due.
    logic.SpeedTestClosed(false, 1);
    EXPECT_EQ(logic.Selected(), 0);
    EXPECT_TRUE(logic.AutoSpeedTestDue());
    WritePrivateProfileStringA("RIGHT", "Speed1", "42", kProgramServerIni);
    // Accepted: row 1 becomes the selected one, its line shows the 42 stored under Speed1, and the
    // clock's day is written as 20260105, which ends the due state.
    logic.SpeedTestClosed(true, 1);
    EXPECT_EQ(logic.Selected(), 1);
    EXPECT_NE(logic.RowLine(1).find("42ms"), std::string::npos) << logic.RowLine(1);
    EXPECT_EQ(GetPrivateProfileIntA("SpeedTest", "LastSpeedTestData", 0, kProgramServerIni), 20260105u);
    EXPECT_FALSE(logic.AutoSpeedTestDue());

    // The login form is modal itself: its inner dialogs leave the flag as they found it.
    for (uint8_t found : {uint8_t(0), uint8_t(1)}) {
        ModalDialogActive = found;
        int inside = -1;
        // The dialog's own result must come back through the wrapper unchanged, here 1.
        EXPECT_EQ(LoginFormLogic::RunInnerDialog([&] {
                      inside = ModalDialogActive;
                      return 1;
                  }),
                  1);
        EXPECT_EQ(inside, 1);
        EXPECT_EQ(ModalDialogActive, found);
    }
    // The last round leaves the global at 1, so it is cleared for the tests that follow.
    ModalDialogActive = 0;
}

class LoginFormAgainstSimulator : public LoginFormLogicTest {
  protected:
    void SetUp() override {
        LoginFormLogicTest::SetUp();
        // A failed ASSERT in SetUp keeps the test's body from running, so no login is tried
        // without the servers.
        ASSERT_TRUE(servers_.Start());
    }
    void TearDown() override {
        // The servers stop first, then the base class drops the clients and the shared window.
        servers_.Stop();
        LoginFormLogicTest::TearDown();
    }
    // The quote port is the simulator's Info channel and the login port belongs to the account
    // server, so a login with this row uses both.
    SpeedServerRow Sim(const char* name) { return Row(name, sim_.Port(Channel::Info), accounts_.Port()); }

    LoginServers servers_;
    quotesim::QuoteSim& sim_ = servers_.sim;
    quotesim::AccountServer& accounts_ = servers_.accounts;
};

TEST_F(LoginFormAgainstSimulator, TheTestAccountLogsInWithBothClientsUp) {
    Servers({Sim("本地模拟")});
    // Nothing is remembered, so the name and password used are the ones set on the form below.
    StoredLogin("", "", true);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    logic.UserText = "trader01";
    logic.PasswordText = "pw123";
    logic.SavePass = false;
    logic.Login(true);
    // The login runs on while messages are pumped. Both a success and a refusal end this wait, so
    // the result has to be checked afterwards.
    ASSERT_TRUE(Settle(logic));
    EXPECT_EQ(logic.ModalResult(), 1) << logic.StatusShown();
    EXPECT_EQ(GetConnectionState(), 3u);
    logic.Close();
    // Kept for the session, not stored: the box was cleared.
    EXPECT_EQ(StoredPassword(), "");
    char password[16] = {};
    // The file's password is empty, so this one can only come from the copy kept in memory for the
    // session.
    ReadLoginPassword(password, sizeof password);
    EXPECT_STREQ(password, "pw123");
    char user[32] = {};
    GetPrivateProfileStringA("Server", "UserName", "", user, sizeof user, UserIni().c_str());
    EXPECT_STREQ(user, "trader01");
}

TEST_F(LoginFormAgainstSimulator, AServerRefusalShowsOnTheStatusLine) {
    Servers({Sim("本地模拟")});
    // The wrong password reaches the form through Load, which fills the edits from the stored
    // login.
    StoredLogin("trader01", "wrong", true);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    logic.Login(true);
    ASSERT_TRUE(Settle(logic));
    EXPECT_EQ(logic.ModalResult(), 0);
    // The account server's own text is shown after the usual prefix, and the inputs come back for
    // another try.
    EXPECT_EQ(logic.StatusShown(), std::string("提示: ") + quotesim::kAccountRefusal);
    EXPECT_TRUE(logic.InputsEnabled());
    EXPECT_EQ(GetConnectionState(), 0u);
}

TEST_F(LoginFormAgainstSimulator, WithTheLibraryARefusedAccountShowsItsTextAndNothingIsStored) {
    Servers({Sim("本地模拟")});
    // A password is stored on purpose. It must not appear in the edit while the library is
    // installed, and it must be gone from the file after the refusal.
    StoredLogin("trader01", "pw123", true);
    Install(VX_ACCTBRIDGE_LIBRARY);
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    EXPECT_EQ(logic.PasswordText, "");  // the library's password is never kept
    logic.PasswordText = "wrong";
    logic.Login(true);
    // Checked right after Login with no pumping between: with the library the account is refused
    // inside the call, before an attempt is under way.
    EXPECT_TRUE(logic.InputsEnabled());
    EXPECT_FALSE(logic.Attempting());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "用户名或密码错误。");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "登录失败");
    EXPECT_EQ(StoredPassword(), "");
    // One request shows that the refusal came from the account server and that it was asked just
    // once.
    EXPECT_EQ(accounts_.Requests().size(), 1u);
}

TEST_F(LoginFormAgainstSimulator, AnUnreachableServerMovesOnToTheNextInTheQueue) {
    SpeedServerRow dead = Row("失联", peers::UnusedPort());
    SpeedServerRow slow = Sim("慢站"), fast = Sim("快站");
    Servers({dead, slow, fast});
    // The speeds are stored by row number, so row 1 has 300 and row 2 has 20. Row 0 is dead and
    // has none.
    WritePrivateProfileStringA("RIGHT", "Speed1", "300", kProgramServerIni);
    WritePrivateProfileStringA("RIGHT", "Speed2", "20", kProgramServerIni);
    StoredLogin("trader01", "pw123", true);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    ASSERT_EQ(logic.Selected(), 0);
    logic.Login(true);
    // Waits for the result alone. Settle would also stop if the inputs came back, which would not
    // show that another server had been reached.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return logic.ModalResult() != 0; }, 60000)) << logic.StatusShown();
    EXPECT_EQ(logic.ModalResult(), 1);
    EXPECT_EQ(logic.Selected(), 2);  // the faster of the two others
    // The row that worked is stored as the last one used, so the next start selects it and not the
    // dead one.
    EXPECT_EQ(GetPrivateProfileIntA("RIGHT", "lastindex", -1, kProgramServerIni), 2u);
}

// The web fetches a login starts: the news server search over the row's group (the first loopback server that
// answers), and the F10 server of the login's network from the shipped F10Info.ini, directly and through tinyproxy.
class LoginWebFetch : public LoginFormAgainstSimulator, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        LoginFormAgainstSimulator::SetUp();
        web_ = tree_.Root() + "/web";
        std::filesystem::create_directories(web_ + "/f10");
        // This is the list a news server hands out. It differs from the program's own copy in the
        // test, so the user's copy shows which of the two was kept.
        std::ofstream(web_ + "/webnews.html", std::ios::binary) << "[Group1]\r\ns1=127.0.0.1\r\n";
        std::string why;
        // The page is served to the user vxa and refused to others with 403. The query's type,
        // market, code and no together form the name of the file under f10, and a name that is not
        // there gives 404.
        nginx_ = peers::StartNginx(web_,
                                   "    location = /MsgClient/MsgWebClient.aspx {\n"
                                   "      if ($arg_user != \"vxa\") { return 403; }\n"
                                   "      try_files /f10/$arg_type-$arg_market-$arg_code-$arg_no.xml =404;\n"
                                   "    }\n",
                                   why);
        // Without nginx or tinyproxy on the machine the test is skipped, not failed. TearDown
        // still runs, so it has to cope with a half-finished set-up.
        if (!nginx_) GTEST_SKIP() << why;
        if (GetParam()) {
            proxy_ = peers::StartTinyproxy(443, "", "", why);
            if (!proxy_) GTEST_SKIP() << why;
            const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
            const uint32_t one = 1;
            // A REG_DWORD is passed as its four raw bytes, hence the string built from the
            // integer's memory.
            VxRegistrySet(HKEY_CURRENT_USER, key, "ProxyEnable", REG_DWORD,
                          std::string(reinterpret_cast<const char*>(&one), sizeof one));
            VxRegistrySet(HKEY_CURRENT_USER, key, "ProxyServer", REG_SZ, "127.0.0.1:" + std::to_string(proxy_->Port()));
        }
        // The addresses in the lists carry no port, so this setting is what leads the fetches to
        // nginx on its own port.
        SetHttpServerPortForTests(nginx_->Port());
    }
    void TearDown() override {
        // The news thread is stopped before the port and the picker it may use are put back.
        StopWebNewsThread();
        SetHttpServerPortForTests(0);
        SetWebNewsStartPicker(nullptr);
        VxRegistryClear();
        TheF10Option().Clear();
        LoginFormAgainstSimulator::TearDown();
    }
    std::string web_;
    std::unique_ptr<peers::Peer> nginx_, proxy_;
};

TEST_P(LoginWebFetch, TheFirstServerThatAnswersBecomesTheNewsAddressAndF10PagesAreFetched) {
    std::ifstream shipped(vxtest::ProjectRoot() + "/dist/cfg/F10Info.ini", std::ios::binary);
    std::string f10Info(std::istreambuf_iterator<char>(shipped), {});
    // The shipped servers are the local web server's port; here the fetch's port 80 leads to the test's nginx.
    for (size_t at; (at = f10Info.find("127.0.0.1:8088")) != std::string::npos;) f10Info.replace(at, 14, "127.0.0.1");
    tree_.WriteFile("vexa/cfg/F10Info.ini", f10Info);
    // Nothing listens on 127.0.0.2: the second entry answers.
    tree_.WriteFile("vexa/cfg/webnews.ini", "[Group1]\r\ns1=127.0.0.2\r\ns2=127.0.0.1\r\n");
    SetWebNewsStartPicker([](int) { return 0; });
    Servers({Sim("本地模拟")});
    StoredLogin("trader01", "pw123", true);
    LoginFormLogic logic(false);
    logic.Load();
    FormWindow form(logic);
    logic.Login(true);
    ASSERT_TRUE(Settle(logic));
    ASSERT_EQ(logic.ModalResult(), 1) << logic.StatusShown();
    // The news search goes on beside the login and may finish after it, so its result is waited
    // for.
    EXPECT_TRUE(vxtest::PumpUntil(
        [] { return ConfigureMgr::Instance()->GetString(CFG_SETTING, "News", "URL", "") == "127.0.0.1"; }));
    // The user's copy now holds the list that was fetched, with its single server, and not the two
    // entries of the program's copy.
    EXPECT_EQ(tree_.ReadFile("VexaUser/webnews.ini"), "[Group1]\r\ns1=127.0.0.1\r\n");
    // A contract of a market the shipped map names (2100 is F10 market 2); the cache is judged by the clock's day.
    int market = -1;
    // Takes the first market with this id that has at least one instrument, so that instrument 0
    // below exists. If there is none, market stays -1 and the next check stops the test.
    for (int m = 0; m < MarketCount && market < 0; ++m)
        if (GetMarket(m) && GetMarket(m)->info.id == 2100 && GetMarket(m)->instrumentCount > 0) market = m;
    ASSERT_GE(market, 0);
    const STKPTR contract(uint8_t(market), 0, 0);
    const std::string code = GetNameItem(contract)->code;
    // The name follows the pattern in the nginx set-up: type idx, market 2, the code, and an empty
    // no, which leaves the dash before ".xml". The title is 简介 in UTF-8.
    std::ofstream(web_ + "/f10/idx-2-" + code + "-.xml", std::ios::binary)
        << "<Indexes><Index ID=\"3\"><Title>\xe7\xae\x80\xe4\xbb\x8b</Title></Index></Indexes>";
    // The fetched file carries the test clock's time, so the day stays the one it is judged by.
    vxtest::TestClock today(2026, 12, 18, 12, 0);
    F10TitleTable titles;
    ASSERT_TRUE(LoadF10Titles(contract, titles));
    EXPECT_STREQ(titles.entries[0].text, "简介");
    EXPECT_EQ(titles.entries[0].id, 3);
    logic.Close();
}

// Runs the test twice: with false the fetches go directly, with true through the proxy named in
// the registry.
INSTANTIATE_TEST_SUITE_P(DirectAndThroughTheProxy, LoginWebFetch, testing::Bool());

}  // namespace
