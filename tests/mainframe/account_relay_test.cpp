/*
 * Sends account requests through the real library along two routes, straight to a simulated
 * account server and through a scripted relay, and checks the parsed answer or the message box
 * that results. The fixture redirects the user folder and writes the local server's address into
 * the program's ini before a test runs. A test then calls Install to get a loaded library,
 * UseRelay if it wants the relay, and Request, in that order, because Request copies the port that
 * UseRelay notes. RunAccountRequest's return value tells whether an answer came at all, and the
 * code inside the answer tells what the server decided.
 */
#include "mainframe/account_relay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/user_path.h"
#include "mainframe/account_library.h"
#include "mainframe/server_list.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/proxy_peers.h"
#include "tools/quotesim/account_server.h"
#include "win32/layer.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using peers::FakeProxy;
using vxtest::MessageBoxes;
using vxtest::RuntimeTree;

class AccountRelayTest : public testing::Test {
  protected:
    // UserPath is a global, so its old value is kept for TearDown. The new value ends in a slash
    // because UseRelay appends the file name to it directly.
    void SetUp() override {
        snprintf(savedUserPath_, sizeof savedUserPath_, "%s", UserPath);
        snprintf(UserPath, sizeof UserPath, "%s/", tree_.User().c_str());
        ESockWnd::CreateShared();
        // The server must be running before its port is written to the ini two steps further on.
        ASSERT_TRUE(server_.Start());
        server_.AddAccount("alice", "pw1");
        WritePrivateProfileStringA("Server", "LoginServer", "127.0.0.1", kProgramServerIni);
        WritePrivateProfileStringA("Server", "LoginPort", std::to_string(server_.Port()).c_str(), kProgramServerIni);
    }
    void TearDown() override {
        if (library_) FreeLibrary(library_);
        server_.Stop();
        ESockWnd::DeleteShared();
        snprintf(UserPath, sizeof UserPath, "%s", savedUserPath_);
    }

    // Whichever build is passed, it lands under the one name acctbridge.so. copy_file throws when
    // the target exists, so call this once per test.
    HMODULE Install(const char* built) {
        std::filesystem::copy_file(built, tree_.Program() + "/acctbridge.so");
        library_ = LoadAccountLibrary();
        return library_;
    }
    // The switch goes into the user's SERVER.INI, while address and port go into the program's
    // ini.
    void UseRelay(uint16_t port) {
        std::string user = std::string(UserPath) + "SERVER.INI";
        WritePrivateProfileStringA("ProxyServer", "DivezEva", "1", user.c_str());
        WritePrivateProfileStringA("Server", "GC", "127.0.0.1", kProgramServerIni);
        WritePrivateProfileStringA("Server", "GCPort", std::to_string(port).c_str(), kProgramServerIni);
        relayPort_ = port;
    }
    // Without a prior UseRelay the relay port stays 0, as in the direct test, which also leaves
    // the relay switch unwritten.
    AccountRequest Request(AccountCall call, const char* password, const char* newPassword = "") {
        AccountRequest r;
        r.call = call;
        r.user = "alice";
        r.password = password;
        r.newPassword = newPassword;
        r.relayAddress = "127.0.0.1";
        r.relayPort = relayPort_;
        return r;
    }
    // The relay's handshake, then the captured line of that length, then the answer.
    static std::vector<FakeProxy::Step> RelayScript(size_t lineLength, const std::string& answer) {
        // lineLength must equal the bytes the library sends: a larger count would leave the script
        // waiting for data before it answers.
        return {FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.0 200 OK\r\n\r\n"),
                FakeProxy::Read(static_cast<int>(lineLength)), FakeProxy::Write(answer), FakeProxy::Close()};
    }

    RuntimeTree tree_;
    char savedUserPath_[260];
    quotesim::AccountServer server_;
    HMODULE library_ = nullptr;
    uint16_t relayPort_ = 0;
};

TEST_F(AccountRelayTest, NoLibraryMeansNoAccountCheck) {
    EXPECT_EQ(LoadAccountLibrary(), nullptr);
}

// Loading succeeds here and the refusal comes at binding, where each lookup returns null and
// writes its own message into the caller's buffer.
TEST_F(AccountRelayTest, ALibraryWithoutItsEntriesIsRefused) {
    HMODULE library = Install(VX_ACCTBRIDGE_NOENTRY_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadedAccountLibrary(), library);
    char text[kAccountTextSize];
    EXPECT_EQ(BindVerifyAccount(library, text, sizeof text), nullptr);
    EXPECT_STREQ(text, "文件 acctbridge.dll 不正确。  ");
    EXPECT_EQ(BindModifyAccountPW(library, text, sizeof text), nullptr);
    EXPECT_STREQ(text, "acctbridge.dll 不正确，无法修改密码。  ");
}

TEST_F(AccountRelayTest, DirectCallsReachTheAccountServer) {
    HMODULE library = Install(VX_ACCTBRIDGE_LIBRARY);
    ASSERT_NE(library, nullptr);
    AccountAnswer answer;
    // The password change comes last because the first check still needs pw1 to be valid.
    ASSERT_TRUE(RunAccountRequest(library, Request(AccountCall::Verify, "pw1"), answer));
    EXPECT_EQ(answer.code, 0);
    // A refused password is still a completed call: the function returns true and the refusal is
    // in code -1 and its text.
    ASSERT_TRUE(RunAccountRequest(library, Request(AccountCall::Verify, "wrong"), answer));
    EXPECT_EQ(answer.code, -1);
    EXPECT_STREQ(answer.text, "用户名或密码错误。");
    ASSERT_TRUE(RunAccountRequest(library, Request(AccountCall::ModifyPassword, "pw1", "pw2"), answer));
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(server_.PasswordOf("alice"), "pw2");
}

TEST_F(AccountRelayTest, ThroughTheRelayTheCapturedLineIsForwardedAndTheAnswerParsed) {
    HMODULE library = Install(VX_ACCTBRIDGE_LIBRARY);
    ASSERT_NE(library, nullptr);
    std::string line = "M|alice|pw1|pw2|8\n";
    // Of x|5|text, the second field becomes the code 5 and the third the text, with the line end
    // removed.
    FakeProxy relay(RelayScript(line.size(), "x|5|请牢记新密码。\n"));
    UseRelay(relay.Port());
    AccountAnswer answer;
    ASSERT_TRUE(RunAccountRequest(library, Request(AccountCall::ModifyPassword, "pw1", "pw2"), answer));
    EXPECT_EQ(answer.code, 5);
    EXPECT_STREQ(answer.text, "请牢记新密码。");
    std::string received = relay.Received();
    ASSERT_GE(received.size(), line.size());
    // The handshake headers arrive first on the same connection, so the tail of the received bytes
    // is compared.
    EXPECT_EQ(received.substr(received.size() - line.size()), line);
    // The library spoke only to the listener; the account server saw nothing.
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(AccountRelayTest, RelayFailuresShowTheirMessage) {
    HMODULE library = Install(VX_ACCTBRIDGE_LIBRARY);
    ASSERT_NE(library, nullptr);
    {
        // Nothing listens on this port, so the connection itself fails: no answer, one box with
        // number 7.
        UseRelay(peers::UnusedPort());
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        AccountAnswer answer;
        EXPECT_FALSE(RunAccountRequest(library, Request(AccountCall::Verify, "pw1"), answer));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "网络初始化失败(7)，无法登录服务器。  ");
    }
    {
        // The relay lets the line through, then closes without an answer.
        FakeProxy relay({FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.0 200 OK\r\n\r\n"),
                         FakeProxy::Read(static_cast<int>(std::string("M|alice|pw1|pw2|8\n").size())),
                         FakeProxy::Write("x|0"), FakeProxy::Close()});
        UseRelay(relay.Port());
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        AccountAnswer answer;
        // The fragment x|0 lacks the second bar and the line end. Its 0 must not pass for success,
        // so the call fails with number 9 in the box.
        EXPECT_FALSE(RunAccountRequest(library, Request(AccountCall::ModifyPassword, "pw1", "pw2"), answer));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), "网络初始化失败(9)，无法修改密码。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
    }
}

}  // namespace
