// The crash report: a fault raised from the test tools' menu item reaches the crash filter, which writes the report
// without user data, starts the program's crash-report mode on it and ends with the signal's code; the mode shows the
// report dialog above every window until "关闭程序".
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/global_err_rpt_dlg.h"
#include "controls/xp_button.h"
#include "controls/xp_memo.h"
#include "core/config_manager.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "startup/process_entry.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "win32/winuser.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kKnownPassword = "Pw-7f3a9c2e";

TEST(CrashReportMode, ShowsTheReportsPathTopMostWithoutAnOwnerUntilClose) {
    bool checked = false;
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* dialog = dynamic_cast<TGlobalErrRptDlg*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        EXPECT_EQ(AnsiString(dialog->Caption), "程序运行出现错误");
        EXPECT_EQ(AnsiString(dialog->Memo1->Text), "/tmp/vexa/dump/vexan_20261215101500.dmp");
        EXPECT_TRUE(GetWindowLongA(dialog->Handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(GetWindow(dialog->Handle, GW_OWNER), nullptr);
        EXPECT_FALSE(dialog->XPButton1->Enabled) << "发送报告";
        EXPECT_EQ(AnsiString(dialog->XPButton2->Caption), "关闭程序");
        vxtest::Click(dialog->XPButton2->Handle, 10, 10);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrOk; }));
        checked = true;
        return mrNone;
    });
    EXPECT_EQ(RunCrashReportMode("/tmp/vexa/dump/vexan_20261215101500.dmp"), 0);
    EXPECT_TRUE(checked);
    SetModalFormResponder(nullptr);
}

#ifdef VX_RUNTIME_TREE_TESTS
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The faulting process: a logged-in frame, the crash filter on, and the fatal-error item of the test tools. Runs
// only in the child process the next test starts, which tells it where to note its program folder.
TEST(CrashFilter, DISABLED_TheFatalErrorItemFaults) {
    const char* note = getenv("VX_CRASH_NOTE");
    ASSERT_NE(note, nullptr);
    auto* tree = new vxtest::RuntimeTree;  // left behind for the parent to read
    nettest::ScopedUserPath user(tree->User());
    std::ofstream(note) << tree->Program();
    // The program started again in its crash-report mode is a recorder of its arguments.
    tree->WriteFile("vexa/program/vexan", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/report.args\"\n");
    fs::permissions(tree->Program() + "/vexan", fs::perms::owner_all);
    fs::copy(vxtest::ProjectRoot() + "/dist/cfg", tree->Cfg(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Any library of the build stands for the debug-help library whose presence turns the filter on.
    fs::copy_file(std::string(VX_BUILD_DIR) + "/tools/kcore/kcore.so", tree->Program() + "/dbghelp.so");
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Debug", "SaveCrashDump", 1);
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Debug", "EnableTestTools", 1);
    ASSERT_TRUE(InstallCrashFilter());
    vxtest::AnswerLoginForm();
    TMFrame* frame = new TMFrame(nullptr);
    strcpy(frame->Shell->LoginPassword, kKnownPassword);
    frame->E1->Click();
    FAIL() << "the fault did not end the process";
}

TEST(CrashFilter, WritesTheReportWithoutUserDataStartsTheReportModeAndEndsWithTheSignal) {
    const std::string note = fs::temp_directory_path() / ("vx_crash_note_" + std::to_string(getpid()));
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=CrashFilter.DISABLED_*";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "ASAN_OPTIONS=", 13) != 0 && strncmp(*e, "VX_CRASH_NOTE=", 14) != 0) variables.push_back(*e);
    // The sanitizer's own fault handling stays out of the way of the program's filter.
    variables.push_back("ASAN_OPTIONS=handle_segv=0:detect_leaks=0");
    variables.push_back("VX_CRASH_NOTE=" + note);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), SIGSEGV);

    const std::string program = ReadAll(note);
    fs::remove(note);
    ASSERT_FALSE(program.empty());
    const fs::path root = fs::path(program).parent_path().parent_path();
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(program + "/dump")) dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    const std::string dump = ReadAll(dumps[0].string());
    EXPECT_EQ(dump.rfind("signal 11\n", 0), 0u) << dump;
    EXPECT_EQ(dump.find(kKnownPassword), std::string::npos) << "no user data in the report";
    // The report mode was started with the report's path.
    const std::string argsFile = program + "/report.args";
    ASSERT_TRUE(
        vxtest::PumpUntil([&] { return fs::exists(argsFile) && ReadAll(argsFile).find('\n') != std::string::npos; }));
    const std::string args = ReadAll(argsFile);
    EXPECT_EQ(args.substr(0, args.find('\n')), kCrashReportSwitch);
    EXPECT_NE(args.find(dumps[0].filename().string()), std::string::npos) << args;
    fs::remove_all(root);
}
#endif

}  // namespace
