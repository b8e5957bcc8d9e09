// The login form driven as a user drives it, offscreen: its table and pictures, the keys of its edits, the status
// line under the login thread's messages, and logins against the simulator and its account server, with and
// without the account library, over an unreachable row, a server that never answers and a quit mid-login.
#include "mainframe/client_right.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/account_library.h"
#include "mainframe/server_list.h"
#include "mainframe/shell_state.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/mainframe/shell_fixture.h"
#include "tests/shared/login_servers.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/edit_typing.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;
using vxtest::MessageBoxes;

// Copies the caption into a std::string, as the AnsiString behind c_str() ends with the statement.
std::string Text(TControl* control) {
    return AnsiString(control->Caption).c_str();
}

using vxtest::EditText;
using vxtest::TypeInto;

// Needs a control with a window handle of its own. Labels have none and are clicked through the
// form's handle instead.
void ClickOn(TControl* control) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    ASSERT_NE(windowed, nullptr);
    vxtest::Click(windowed->Handle, control->Width / 2, control->Height / 2);
}

// The row is zeroed first and its strings are cut to their fields. Rows that never reach an
// account server leave loginPort at 0.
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

// Shows the real form with a responder that plays the user. Each test writes its server list,
// stored login and ini values first, then drives the form from inside its modal loop.
class ClientRightTest : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        // Tested today: the automatic speed test stays away unless a test asks for it.
        WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", "20260105", kProgramServerIni);
        StoredLogin("trader01", "pw123", true);
    }
    // The order matters: the responder goes first, then the clients and the data centre, and the
    // shared sockets last, after everything that may use them.
    void TearDown() override {
        vxtest::InstallDefaultModalFormResponder();
        shell_.DropClients();
        DataCenter::FreeInstance();
        ClearSessionLoginPassword();
        if (library_) FreeLibrary(library_);
        ESockWnd::DeleteShared();
    }
    void Servers(const std::vector<SpeedServerRow>& rows) {
        ASSERT_TRUE(WriteServerList(rows.data(), int(rows.size())));
    }
    std::string UserIni() const { return std::string(UserPath) + "SERVER.INI"; }
    // The password is stored and the session's copy is then cleared, so a form can offer only what
    // the settings hold.
    void StoredLogin(const char* user, const char* password, bool save) {
        WritePrivateProfileStringA("Server", "Version", "1", UserIni().c_str());
        WritePrivateProfileStringA("ProxyServer", "Version", "1", UserIni().c_str());
        WritePrivateProfileStringA("Server", "UserName", user, UserIni().c_str());
        WritePrivateProfileStringA("Server", "SavePass", save ? "1" : "0", UserIni().c_str());
        StoreLoginPassword(password, save);
        ClearSessionLoginPassword();
    }
    void Install(const char* built) {
        std::filesystem::copy_file(built, tree_.Program() + "/acctbridge.so");
        library_ = LoadAccountLibrary();
        ASSERT_NE(library_, nullptr);
    }
    // Shows the form modally and runs drive inside it; the modal result.
    int Show(const std::function<void(TClientRight*)>& drive, bool relogin = false) {
        auto* form = new TClientRight(nullptr, relogin);
        // The responder is called for other modal forms as well, and drive is run for the form
        // under test alone. Both are captured by reference, so the default responder is put back
        // before the form is deleted.
        SetModalFormResponder([&](TCustomForm* shown) {
            if (shown == form) drive(form);
            return mrNone;
        });
        const int result = form->ShowModal();
        vxtest::InstallDefaultModalFormResponder();
        delete form;
        return result;
    }
    // An attempt locks the button, the edit and the logic's own flag. All three must be released
    // before the user can try again.
    static bool InputsBack(TClientRight* form) {
        return form->XPButton1->Enabled && !form->Edit1->ReadOnly && form->Logic().InputsEnabled();
    }

    // Its day is the one SetUp writes as the last speed test. Change one without the other and the
    // speed test dialog would come up in tests that do not expect it.
    vxtest::TestClock clock_{2026, 1, 5, 9, 30, 0};
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    shelltest::FakeFrame frame_;
    // Keeps hold of frame_, and userPath_ needs tree_, so the order of these declarations must
    // stay.
    ShellState shell_{frame_};
    HMODULE library_ = nullptr;
};

TEST_F(ClientRightTest, BuiltFromItsTableWithTheStoredLoginAndTheEditsTextAfterTheirIcon) {
    Servers({Row("主站", 13792), Row("备用", 13792)});
    // Index 1 is the second row, which both the logic and the list box must show as selected.
    WritePrivateProfileStringA("RIGHT", "lastindex", "1", kProgramServerIni);
    Show([&](TClientRight* form) {
        EXPECT_EQ(form->ClientWidth, 730);
        EXPECT_EQ(form->ClientHeight, 410);
        EXPECT_EQ(form->BorderStyle, bsNone);
        EXPECT_EQ(Text(form), "连接至服务器");
        EXPECT_EQ(form->Logic().Selected(), 1);
        EXPECT_EQ(form->ListBox1->ItemIndex, 1);
        EXPECT_FALSE(form->ListBox1->Visible);
        EXPECT_EQ(EditText(form->Edit1), "trader01");
        EXPECT_EQ(EditText(form->Edit2), "pw123");
        EXPECT_TRUE(form->CheckBox1->Checked);
        EXPECT_EQ(Text(form->Label1), "记住登录名和密码");
        EXPECT_EQ(form->ImageList6->Count, 4);
        EXPECT_EQ(form->Image2->Picture->Width, 730);
        // The text rectangle of both edits starts 27 to the right of and 6 below the client
        // corner, which keeps the text clear of the icon.
        for (TXPImgEdit* edit : {form->Edit1, form->Edit2}) {
            RECT client{}, text{};
            GetClientRect(edit->Handle, &client);
            SendMessageA(edit->Handle, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
            EXPECT_EQ(text.left, client.left + 27) << AnsiString(edit->Name).c_str();
            EXPECT_EQ(text.top, client.top + 6);
        }
        EXPECT_EQ(GetFocus(), form->Edit1->Handle);
        // All 8 characters of trader01, so typing replaces the stored name.
        EXPECT_EQ(form->Edit1->SelLength, 8);  // the name is selected
    });

    // With the account library the box keeps only the name, and no password is offered.
    Install(VX_ACCTBRIDGE_LIBRARY);
    // The same stored login is read again: the name still appears, the password edit is blank and
    // the label changes.
    Show([&](TClientRight* form) {
        EXPECT_EQ(Text(form->Label1), "保存用户名");
        EXPECT_EQ(EditText(form->Edit1), "trader01");
        EXPECT_EQ(EditText(form->Edit2), "");
    });
}

TEST_F(ClientRightTest, TheLoginThreadsMessagesMoveTheStatusLineAndTheTimeOut) {
    Servers({Row("主站", 13792)});
    Show([&](TClientRight* form) {
        HWND h = form->Handle;
        // A posted message is handled later, so its text needs a heap block that outlives this
        // call. The test does not free it, and the extra byte is for the terminator.
        auto text = [](const char* t) {
            char* block = static_cast<char*>(GuardedAlloc(strlen(t) + 1));
            strcpy(block, t);
            return reinterpret_cast<WPARAM>(block);
        };
        struct Case {
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
            const char* status;
        };
        // The rows depend on their order: the third expects the text the second left behind. A
        // failure with a null or zero-length text shows the general error, and wParam 1 on the
        // last row adds the note about the cached address.
        for (const Case& c : std::vector<Case>{
                 {WM_LOGIN_PROGRESS_CONFIG, 0, 13, "提示: 更新债券信息"},
                 {WM_LOGIN_PROGRESS_CONFIG, 0, 14, "提示: 更新配置文件 0"},
                 {WM_DATACENTER_INIT, 2, 0, "提示: 更新配置文件 0"},  // changes nothing
                 {WM_LOGIN_FAILED, text("账户已过期"), 3, "提示: 账户已过期"},
                 {WM_LOGIN_FAILED, 0, 3, "提示: 出错"},
                 {WM_LOGIN_FAILED, text(""), 3, "提示: 出错"},
                 {WM_LOGIN_PROGRESS_ARM_TIMEOUT, 0, 0, "尝试连接服务器 主站"},
                 {WM_LOGIN_PROGRESS_ARM_TIMEOUT, 1, 0, "尝试连接服务器 主站 的缓存IP"},
             }) {
            PostMessageA(h, c.message, c.wParam, c.lParam);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return Text(form->Label6) == c.status; }))
                << std::hex << c.message << " " << c.lParam << ": " << Text(form->Label6);
        }
        // The two arming messages have started the timer, and with no LoginTimeout in the ini its
        // interval is 5000. The connected message must stop it, or a good connection would later
        // be given up.
        EXPECT_TRUE(form->Timer1->Enabled);
        EXPECT_EQ(form->Timer1->Interval, 5000u);
        PostMessageA(h, WM_LOGIN_PROGRESS_CONNECTED, 0, 0);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !form->Timer1->Enabled; }));
    });
}

// No server list is written here, so Enter in the password edit has nothing to connect to. A box
// says so, the inputs stay open and the typed password is kept.
TEST_F(ClientRightTest, WithoutAServerTheLoginKeyRefusesAndTheFormStaysUsable) {
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    Show([&](TClientRight* form) {
        TypeInto(form->Edit2, "pw123");
        vxtest::PressKey(form->Edit2->Handle, VK_RETURN, "\r");
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "请先添加并选择服务器。  ");
        EXPECT_TRUE(InputsBack(form));
        EXPECT_EQ(EditText(form->Edit2), "pw123");
    });
}

TEST_F(ClientRightTest, InnerDialogsLeaveTheModalFlagAsFoundAndTheBoxesAndLinksAct) {
    Servers({Row("主站", peers::UnusedPort())});
    WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", "20251101", kProgramServerIni);  // due again
    ModalDialogActive = 1;  // as the frame's login step leaves it while the form shows
    std::vector<std::string> inner;
    // Show is not used, because its responder ignores other forms and this test has to answer and
    // count the inner dialogs.
    auto* form = new TClientRight(nullptr, false);
    SetModalFormResponder([&](TCustomForm* shown) {
        // The inner dialogs open while the outer form's responder is still pumping, so this
        // function is entered again for each. It notes the caption and cancels, and the flag must
        // read 1 during and after.
        if (shown != form) {
            inner.push_back(AnsiString(shown->Caption).c_str());
            EXPECT_EQ(ModalDialogActive, 1);
            return mrCancel;
        }
        // The speed test comes by itself once the form shows; the server settings by their button.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return inner.size() == 1; }));
        ClickOn(form->XPButton3);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return inner.size() == 2; }));
        EXPECT_EQ(ModalDialogActive, 1);

        // The labels act as part of their check boxes. They are hit at 4 pixels inside their
        // corner, in form coordinates.
        vxtest::Click(form->Handle, form->Label2->Left + 4, form->Label2->Top + 4);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !form->CheckBox4->Checked; }));
        // Unticking CheckBox4 takes effect at once in the logic's setting, without a login.
        EXPECT_FALSE(LoginFormLogic::DownEach());
        vxtest::Click(form->Handle, form->Label1->Left + 4, form->Label1->Top + 4);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !form->CheckBox1->Checked; }));

        ClickOn(form->XPButton2);  // offline browsing
        EXPECT_TRUE(vxtest::PumpUntil([&] { return form->ModalResult != mrNone; }));
        return mrNone;
    });
    // The form's results are 1 for a completed login, 2 for quitting and 3 for offline browsing.
    EXPECT_EQ(form->ShowModal(), 3);
    delete form;
    EXPECT_EQ(inner, (std::vector<std::string>{"服务器测速", "网络设置"}));
    EXPECT_EQ(ModalDialogActive, 1);
    // TearDown does not reset this global, so the test does.
    ModalDialogActive = 0;
}

// Adds a running quote simulator and account server to the form fixture.
class ClientRightAgainstSimulator : public ClientRightTest {
  protected:
    void SetUp() override {
        ClientRightTest::SetUp();
        ASSERT_TRUE(servers_.Start());
    }
    void TearDown() override {
        // The servers stop first, since the base class then deletes the shared sockets.
        servers_.Stop();
        ClientRightTest::TearDown();
    }
    // One row leads to both servers: quotes on the simulator's info channel, logins on the account
    // server's port.
    SpeedServerRow Sim(const char* name) { return Row(name, sim_.Port(Channel::Info), accounts_.Port()); }

    LoginServers servers_;
    // These refer to members of servers_, which must therefore be declared before them.
    quotesim::QuoteSim& sim_ = servers_.sim;
    quotesim::AccountServer& accounts_ = servers_.accounts;
};

TEST_F(ClientRightAgainstSimulator, TypedNameEnterPasswordEnterLogsInThroughTheFramesLoginStep) {
    Servers({Sim("本地模拟")});
    // Nothing is stored, so the login can succeed only with what is typed below.
    StoredLogin("", "", false);
    TClientRight* shown = nullptr;
    SetModalFormResponder([&](TCustomForm* form) {
        // ShowLoginForm creates the form itself, so the pointer is caught here. It is not used
        // after that call returns.
        shown = dynamic_cast<TClientRight*>(form);
        if (!shown) return mrCancel;
        TypeInto(shown->Edit1, "trader01");
        vxtest::PressKey(shown->Edit1->Handle, VK_RETURN, "\r");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == shown->Edit2->Handle; }));
        EXPECT_EQ(EditText(shown->Edit1), "trader01");  // the Enter was taken, not typed
        // The password is typed without a click or TypeInto, relying on Enter in the name edit
        // having moved the focus here.
        for (char c : std::string("pw123")) vxtest::PressKey(shown->Edit2->Handle, std::toupper(c), std::string(1, c));
        vxtest::PressKey(shown->Edit2->Handle, VK_RETURN, "\r");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return shown->ModalResult != mrNone; }, 60000)) << Text(shown->Label6);
        return mrNone;
    });
    EXPECT_EQ(shell_.ShowLoginForm(false), 1);
    // State 3 follows a completed login; the tests that are refused or quit expect 0.
    EXPECT_EQ(GetConnectionState(), 3u);
    EXPECT_STREQ(shell_.LoginUserName, "trader01");
    EXPECT_STREQ(shell_.LoginPassword, "pw123");
}

TEST_F(ClientRightAgainstSimulator, AServerRefusalShowsOnTheStatusLineAndTheInputsComeBack) {
    Servers({Sim("本地模拟")});
    StoredLogin("trader01", "wrong", true);
    // Without the account library a refusal appears on the status line and no box is involved.
    // Timer3, which runs during an attempt, must be stopped and the focus back on the name.
    EXPECT_EQ(Show([&](TClientRight* form) {
                  ClickOn(form->XPButton1);
                  ASSERT_TRUE(vxtest::PumpUntil(
                      [&] { return Text(form->Label6) == std::string("提示: ") + quotesim::kAccountRefusal; }, 60000))
                      << Text(form->Label6);
                  EXPECT_TRUE(InputsBack(form));
                  EXPECT_FALSE(form->Timer3->Enabled);
                  EXPECT_EQ(GetFocus(), form->Edit1->Handle);
                  ClickOn(form->XPButton5);
                  EXPECT_TRUE(vxtest::PumpUntil([&] { return form->ModalResult == 2; }));
              }),
              2);
    EXPECT_EQ(GetConnectionState(), 0u);
}

TEST_F(ClientRightAgainstSimulator, WithTheLibraryARefusedAccountShowsItsTextInABoxAndTheInputsComeBack) {
    Servers({Sim("本地模拟")});
    Install(VX_ACCTBRIDGE_LIBRARY);
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    Show([&](TClientRight* form) {
        // With the library the form offers no stored password, so one has to be typed.
        TypeInto(form->Edit2, "wrong");
        ClickOn(form->XPButton1);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }, 30000));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "用户名或密码错误。");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "登录失败");
        EXPECT_NE(boxes.Asked()[0].type & MB_ICONERROR, 0u);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return InputsBack(form); }));
        EXPECT_FALSE(form->Logic().Attempting());
    });
    // The account is checked before any quote connection is made: a refused user never reaches the
    // simulator.
    EXPECT_EQ(sim_.AcceptedClients(Channel::Info), 0);
}

TEST_F(ClientRightAgainstSimulator, AnUnreachableRowHandsOverToTheNextInTheQueue) {
    Servers({Row("失联", peers::UnusedPort()), Sim("慢站"), Sim("快站")});
    // The speeds are keyed by row index. Row 0 is selected and fails, and the next attempt goes to
    // row 2 with 20 rather than row 1 with 300, so the lower figure wins over the list order.
    WritePrivateProfileStringA("RIGHT", "Speed1", "300", kProgramServerIni);
    WritePrivateProfileStringA("RIGHT", "Speed2", "20", kProgramServerIni);
    EXPECT_EQ(Show([&](TClientRight* form) {
                  ASSERT_EQ(form->Logic().Selected(), 0);
                  ClickOn(form->XPButton1);
                  EXPECT_TRUE(vxtest::PumpUntil([&] { return form->ModalResult != mrNone; }, 60000))
                      << Text(form->Label6);
                  // Both the logic and the list box must have moved from row 0 to the row that
                  // answered.
                  EXPECT_EQ(form->Logic().Selected(), 2);
                  EXPECT_EQ(form->ListBox1->ItemIndex, 2);
              }),
              1);
    EXPECT_EQ(GetConnectionState(), 3u);
}

// A server that takes the connection and never answers: the login time-out gives it up, and quitting while the
// login waits on it ends the form at once.
TEST_F(ClientRightAgainstSimulator, ASilentServerIsGivenUpAtTheTimeOutAndQuittingNeverWaitsOnIt) {
    peers::SilentPeer silent;
    Servers({Row("无应答", silent.Port())});
    // Short enough for the test to see the time-out happen; the form must take this value for
    // Timer1 in place of its default.
    WritePrivateProfileStringA("Option", "LoginTimeout", "300", kProgramServerIni);
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Show([&](TClientRight* form) {
        ClickOn(form->XPButton1);
        // The running timer marks the moment when the attempt is waiting on the server, which is
        // when the inputs must be locked.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return form->Timer1->Enabled; }));
        EXPECT_EQ(form->Timer1->Interval, 300u);
        EXPECT_FALSE(form->XPButton1->Enabled);
        EXPECT_TRUE(form->Edit1->ReadOnly);
        EXPECT_TRUE(form->Timer3->Enabled);
        // No answer ever comes, so the time-out is what gives the inputs back.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return InputsBack(form); })) << Text(form->Label6);
    });

    // The time-out is now far longer than the test waits, so if the form ends, it is the quit
    // button that ended it.
    WritePrivateProfileStringA("Option", "LoginTimeout", "600000", kProgramServerIni);
    EXPECT_EQ(Show([&](TClientRight* form) {
                  ClickOn(form->XPButton1);
                  ASSERT_TRUE(vxtest::PumpUntil([&] { return form->Timer1->Enabled; }));
                  // Makes sure that the quit below really falls in the middle of an attempt.
                  EXPECT_TRUE(form->Logic().Attempting());
                  ClickOn(form->XPButton5);
                  EXPECT_TRUE(vxtest::PumpUntil([&] { return form->ModalResult == 2; }));
              }),
              2);
    EXPECT_EQ(GetConnectionState(), 0u);
}

}  // namespace
