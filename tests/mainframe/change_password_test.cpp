// The password dialog's checks, and the password command over the account library (direct and through the relay)
// and over the info client's own request.
#include "mainframe/change_password.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/util_globals.h"
#include "mainframe/account_library.h"
#include "mainframe/server_list.h"
#include "marketdata/info_client.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "testing/harness.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/account_server.h"
#include "win32/layer.h"
#include "win32/process.h"
#include "win32/profile.h"

namespace {

using peers::FakeProxy;
using vxtest::MessageBoxes;

// Each row gives the first check that fails. The stored password is old123 throughout, and a row
// with library set skips the comparison with it.
TEST(PasswordEntry, ChecksRunInOrder) {
    using C = PasswordEntryCheck;
    struct Case {
        bool library;
        const char* current;
        const char* fresh;
        const char* confirm;
        C check;
    };
    // The length limits are probed from both sides: 6 and 11 characters pass, 5 and 12 do not.
    for (const Case& c : std::vector<Case>{
             {false, "old123", "abcdef", "abcdef", C::Accepted},
             {false, "old12", "abcdef", "abcdef", C::WrongCurrent},
             {true, "anything", "abcdef", "abcdef", C::Accepted},  // the library checks the current one
             {false, "old123", "abcdefghijk", "abcdefghijk", C::Accepted},
             {false, "old123", "abcde", "abcde", C::TooShort},
             {false, "old123", "abcdefghijkl", "abcdefghijkl", C::TooLong},
             {false, "old123", "", "", C::TooShort},
             // Unequal entries are refused before their length is looked at.
             {false, "old123", "abc", "abd", C::Mismatch},
             {true, "", "abcdefg", "abcdefh", C::Mismatch},
         })
        EXPECT_EQ(CheckPasswordEntry(c.library, "old123", c.current, c.fresh, c.confirm), c.check)
            << c.library << " " << c.current << " " << c.fresh << " " << c.confirm;
    EXPECT_STREQ(PasswordEntryText(C::TooShort), "输入的“新密码”太短，请重新输入。  ");
    // Accepted has an empty text, not null, so it can be compared and shown as a string.
    EXPECT_STREQ(PasswordEntryText(C::Accepted), "");
}

class PasswordCommand : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        // The queue is global; it is emptied here and in TearDown so that Pending counts one
        // test's requests.
        TheRequestQueue.Reset();
        ASSERT_TRUE(server_.Start());
        server_.AddAccount("alice", "pw1234");
        WritePrivateProfileStringA("Server", "LoginServer", "127.0.0.1", kProgramServerIni);
        WritePrivateProfileStringA("Server", "LoginPort", std::to_string(server_.Port()).c_str(), kProgramServerIni);
        // A client exists: the command counts as connected.
        SetInfoClient(new TNormalClnt());
    }
    void TearDown() override {
        // The client made in SetUp is destroyed here. One test has already destroyed it by then,
        // so the call has to cope with no client.
        DestroyInfoClient();
        TheRequestQueue.Reset();
        if (library_) FreeLibrary(library_);
        server_.Stop();
        ESockWnd::DeleteShared();
    }

    // An assertion here ends the helper alone; a test would carry on with library_ null.
    void Install(const char* built) {
        std::filesystem::copy_file(built, tree_.Program() + "/acctbridge.so");
        library_ = LoadAccountLibrary();
        ASSERT_NE(library_, nullptr);
    }
    std::string UserIni() const { return std::string(UserPath) + "SERVER.INI"; }

    // The dialog as the user fills it; records what the flags were while it was shown.
    AskPasswordChange Dialog(bool ok, const char* current = "pw1234", const char* fresh = "newpw99") {
        // The text pointers are captured as pointers, so pass literals or strings that live until
        // the command has run. Both passwords are filled in even when ok is false, which lets a
        // cancelled run show that they are ignored.
        return [=, this](const char* user, const char* stored, std::string& c, std::string& n) {
            ++asked_;
            EXPECT_STREQ(user, "alice");
            EXPECT_STREQ(stored, "pw1234");
            // Order of the pair: hot keys first, modal flag second. It starts as -1, -1, so a
            // dialog that never ran cannot be mistaken for cleared flags.
            flagsWhileShown_ = {HotKeysBlocked, ModalDialogActive};
            c = current;
            n = fresh;
            return ok;
        };
    }
    void Run(bool ok) { ChangeLoginPassword(nullptr, "alice", "pw1234", Dialog(ok)); }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    quotesim::AccountServer server_;
    HMODULE library_ = nullptr;
    int asked_ = 0;
    std::pair<int, int> flagsWhileShown_{-1, -1};
};

// The connection is checked before the dialog is shown, so asked_ stays 0 and one box explains the
// refusal.
TEST_F(PasswordCommand, RefusedWhileNeitherClientIsConnected) {
    DestroyInfoClient();
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Run(true);
    EXPECT_EQ(asked_, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "登录成功后才能修改密码。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
}

TEST_F(PasswordCommand, WithoutTheLibraryTheInfoClientAsksAndCancelSendsNothing) {
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    ModalDialogActive = 1;  // an outer dialog's flag survives
    Run(false);
    EXPECT_EQ(asked_, 1);
    // Both flags are 1 while the dialog shows. Afterwards HotKeysBlocked drops to 0, but
    // ModalDialogActive returns to the value it had before the command, here 1.
    EXPECT_EQ(flagsWhileShown_, std::make_pair(1, 1));
    EXPECT_EQ(ModalDialogActive, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(TheRequestQueue.Pending(), 0);

    ModalDialogActive = 0;
    ChangeLoginPassword(nullptr, "alice", "pw1234", Dialog(true, "pw1234", "abcdefghijklmnopq"));
    ASSERT_EQ(TheRequestQueue.Pending(), 1);
    const RequestRecord& r = TheRequestQueue.Slot(0);
    EXPECT_EQ(r.Kind, kRequestPasswordChange);
    EXPECT_STREQ(r.Code, "abcdefghijk");  // the request carries 11 characters
    EXPECT_EQ(boxes.Count(), 0u);
    // On this route the change is merely queued for the info client, so the account server hears
    // nothing.
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(PasswordCommand, AnEmptyRelayFallsBackToTheDirectLibraryCall) {
    Install(VX_ACCTBRIDGE_LIBRARY);
    WritePrivateProfileStringA("ProxyServer", "DivezEva", "1", UserIni().c_str());
    WritePrivateProfileStringA("Server", "GC", "", kProgramServerIni);
    WritePrivateProfileStringA("Server", "GCPort", "8000", kProgramServerIni);
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Run(true);
    // The relay is switched on, yet the account server itself holds the new password, which shows
    // that the call went to it directly. Nothing is queued for the info client either.
    EXPECT_EQ(server_.PasswordOf("alice"), "newpw99");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "修改密码成功，下次登录请使用新密码。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    EXPECT_EQ(TheRequestQueue.Pending(), 0);

    // A wrong current password: the library's refusal.
    ChangeLoginPassword(nullptr, "alice", "pw1234", Dialog(true, "wrong", "other77"));
    // The boxes add up within a test, so the second run's message is at index 1. The server's
    // password stays as the first run left it.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[1].captionGbk, "修改密码失败");
    EXPECT_EQ(boxes.Asked()[1].type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_EQ(server_.PasswordOf("alice"), "newpw99");
}

TEST_F(PasswordCommand, TheRelayedAnswerDecidesTheMessage) {
    Install(VX_ACCTBRIDGE_LIBRARY);
    struct Case {
        const char* answer;
        const char* text;
        const char* caption;
    };
    // Code 0 gives the fixed success text and drops the third field. A positive code such as 5
    // shows the relayed text under the success caption, and -1 shows it under the failure caption.
    for (const Case& c : std::vector<Case>{
             {"x|0|ignored\n", "修改密码成功，下次登录请使用新密码。  ", "提示"},
             {"x|5|请牢记新密码。\n", "请牢记新密码。", "修改密码成功"},
             {"x|-1|原密码错误\n", "原密码错误", "修改密码失败"},
         }) {
        const std::string line = "M|alice|pw1234|newpw99|8\n";  // what the library sends
        FakeProxy relay({FakeProxy::ReadHeaders(), FakeProxy::Write("HTTP/1.0 200 OK\r\n\r\n"),
                         FakeProxy::Read(int(line.size())), FakeProxy::Write(c.answer), FakeProxy::Close()});
        // Each round has its own relay on its own port, so the settings are written again before
        // the command runs.
        WritePrivateProfileStringA("ProxyServer", "DivezEva", "1", UserIni().c_str());
        WritePrivateProfileStringA("Server", "GC", "127.0.0.1", kProgramServerIni);
        WritePrivateProfileStringA("Server", "GCPort", std::to_string(relay.Port()).c_str(), kProgramServerIni);
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        Run(true);
        ASSERT_EQ(boxes.Count(), 1u) << c.answer;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.text);
        EXPECT_EQ(boxes.Asked()[0].captionGbk, c.caption);
    }
    // The library spoke only to the listener.
    EXPECT_TRUE(server_.Requests().empty());
}

// A library that is loaded but lacks the entry stops the command with an error. It does not fall
// back to the info client's request, so the queue stays empty.
TEST_F(PasswordCommand, ALibraryWithoutTheEntryIsReported) {
    Install(VX_ACCTBRIDGE_NOENTRY_LIBRARY);
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Run(true);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "acctbridge.dll 不正确，无法修改密码。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(TheRequestQueue.Pending(), 0);
}

}  // namespace
