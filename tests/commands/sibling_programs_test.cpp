// The sibling programs the commands start, as real processes: the stand-in copied under each role's name reports
// its arguments, folder and ticket; a missing program takes its message; the online-support modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "testing/harness.h"
#include "tests/commands/form_frame.h"
#include "tests/shared/peer_stub.h"
#include "tests/shared/scoped_user_path.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "vcl/form.h"
#include "win32/peer_channel.h"
#include "win32/profile.h"

namespace {

// Gives the commands a frame with a shown form, so that there is a real window whose alias can be
// passed to the started program.
class SiblingFrame : public commandtest::FormFrame {
  public:
    SiblingFrame() {
        form->SetBounds(40, 40, 200, 100);
        form->Show();
    }
};

// The members depend on those declared before them: the user path on the tree, the trade area on
// the frame, and the commands on both. Reordering them would hand out references to objects not
// yet built, and the reverse destruction relies on the same order.
class SiblingPrograms : public testing::Test {
  protected:
    SiblingPrograms() : user_(tree_.User()) {}
    ~SiblingPrograms() override { VxPeerSetObserver(nullptr); }
    // The stand-in laid into the runtime tree under a role's name (relative to the root).
    std::string Install(const std::string& relative) { return peertest::InstallPeerStub(tree_.Root(), relative); }
    static std::string Report(const std::string& program) { return peertest::PeerReport(program); }
    // The program is a separate process that writes its report in its own time, so a test has to
    // wait for the part it needs before reading the whole.
    static bool WaitReport(const std::string& program, const std::string& part) {
        return peertest::WaitPeerReport(program, part);
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    SiblingFrame frame_;
    TradeArea trade_{frame_, ProgramStopDialog()};
    Commands commands_{frame_, trade_};
};

}  // namespace

TEST_F(SiblingPrograms, TheColourToolGetsTheFramesAliasTheMessageAndTheSchemeWithATicket) {
    const std::string tool = Install("vexa/program/acctool");
    std::ofstream(tool + ".script") << "quit\n";
    ASSERT_TRUE(commands_.StartColourTool(2));
    ASSERT_TRUE(WaitReport(tool, "started"));
    // The frame's window is passed as its peer alias, printed as an unsigned decimal number, and
    // not as the handle itself.
    const unsigned alias = unsigned(reinterpret_cast<uintptr_t>(VxPeerAlias(frame_.Handle())));
    const std::string report = Report(tool);
    // The space after the 2 closes the pattern, so a longer number such as 20 would not match.
    EXPECT_NE(report.find("args=.\\acctool.exe|HWND:" + std::to_string(alias) + "|MSG:2128|THEME:2 "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("ticket=yes inherited=no connected=yes"), std::string::npos) << report;
    // The ticket is the child's alone.
    EXPECT_EQ(getenv("VX_PEER_TOKEN"), nullptr);
    // Both variables are looked up in the test's own process, where starting a child must not
    // leave them set.
    EXPECT_EQ(getenv("VX_PEER_SOCKET"), nullptr);
}

TEST_F(SiblingPrograms, AMissingColourToolIsReportedByTheMenuCommandOnly) {
    // StartColourTool only returns false. The message belongs to RunColourTool, so exactly one box
    // is counted once the watcher below is in place.
    EXPECT_FALSE(commands_.StartColourTool(0));
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    commands_.RunColourTool(0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "启动配置程序失败。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
}

TEST_F(SiblingPrograms, OnlineSupportByItsMode) {
    const std::string client = Install("vexa/aidclient/aidclient");
    const std::string forum = Install("vexa/program/forumview");
    const std::string helpdesk = Install("vexa/helpdesksrv");
    for (const auto& program : {client, forum, helpdesk}) std::ofstream(program + ".script") << "quit\n";

    // 0: the support client in its own folder while connected, the login name one argument whatever it holds.
    commands_.StartOnlineSupport(0, false, "trader");
    // The call before this one is not connected and must start nothing, which the single "started"
    // in the report confirms. The name holds spaces and quotes, so it would fall apart into
    // several arguments if the command line were not quoted properly.
    commands_.StartOnlineSupport(0, true, "tr \"a\" 1");
    ASSERT_TRUE(WaitReport(client, "started"));
    const std::string report = Report(client);
    EXPECT_NE(
        report.find("args=..\\aidclient\\aidclient.exe|-HIDE-tr \"a\" 1|1 folder=" + tree_.Root() + "/vexa/aidclient "),
        std::string::npos)
        << report;
    // Searches again from just past the first match; finding no second one means one start for the
    // two calls.
    EXPECT_EQ(report.find("started", report.find("started") + 1), std::string::npos) << "started once";

    // 1: the configured program, split without a shell; 2: the forum; 3: nothing.
    commands_.StartOnlineSupport(1, false, "");
    ASSERT_TRUE(WaitReport(helpdesk, "args=..\\helpdesksrv.exe folder="));
    commands_.StartOnlineSupport(2, false, "");
    ASSERT_TRUE(WaitReport(forum, "args=.\\forumview.exe folder="));
    commands_.StartOnlineSupport(3, false, "");
    commands_.StartOnlineSupport(7, true, "trader");

    struct Failure {
        int mode;
        const char* app;
        const char* text;
    };
    // Taking the forum program away makes mode 2 fail in the last row.
    std::filesystem::remove(forum);
    // The third row names an installed program followed by a semicolon. A shell would start it and
    // then run the rest; split without one, the semicolon stays part of the file name, no such
    // program exists, and the start fails.
    for (const Failure& f : std::vector<Failure>{{1, "", "未提供在线支持程序。  "},
                                                 {1, "..\\nothing.exe", "启动在线支持程序失败。  "},
                                                 {1, "..\\helpdesksrv.exe; rm -rf x", "启动在线支持程序失败。  "},
                                                 {2, nullptr, "forumview.exe文件未找到或损坏  "}}) {
        // A null app leaves the setting as the previous row wrote it, whereas an empty string
        // writes an empty setting, which has its own message.
        if (f.app)
            tree_.WriteFile("vexa/cfg/usersetting.ini", std::string("[Parameter]\r\nOnlineSrvApp=") + f.app + "\r\n");
        // New for each row, so the count of one belongs to that row alone.
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        commands_.StartOnlineSupport(f.mode, true, "trader");
        ASSERT_EQ(boxes.Count(), 1u) << f.text;
        EXPECT_EQ(boxes.Asked()[0].textGbk, f.text);
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    }
}

// A sibling library started as a program is the program file without ".dll" in the program folder.
TEST_F(SiblingPrograms, TheMessengerStartsFromItsLibraryNameWithTheAliasAsItsCommandLine) {
    const std::string messenger = Install("vexa/program/VexaMsgr");
    std::ofstream(messenger + ".script") << "quit\n";
    commands_.StartMessenger();
    ASSERT_TRUE(WaitReport(messenger, "started"));
    const unsigned alias = unsigned(reinterpret_cast<uintptr_t>(VxPeerAlias(frame_.Handle())));
    // The alias follows "args=" directly, with no program name or label before it as the colour
    // tool gets, and the closing space keeps a longer number from matching.
    EXPECT_NE(Report(messenger).find("args=" + std::to_string(alias) + " "), std::string::npos) << Report(messenger);
}
