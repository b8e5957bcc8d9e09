// The process entry's checks: the update hand-over, the broker logs' thirty days, the build number, the crash
// report and its modules, and the restart without the first arguments.
#include "startup/process_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/user_path.h"
#include "mainframe/shell_state.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/scoped_user_path.h"
#include "vcl/application.h"
#include "vcl/form.h"
#include "win32/vxgui.h"
#include "win32/win32.h"

namespace fs = std::filesystem;

namespace {

// A program in the tree's program folder that writes its arguments to a file beside it.
void WriteArgumentRecorder(const vxtest::RuntimeTree& tree, const std::string& name, const std::string& output) {
    // The script finds its own folder through $0, so the output lands beside it whatever the
    // current folder is. echo joins the arguments with spaces and ends the line; without arguments
    // the file holds a lone newline.
    tree.WriteFile("vexa/program/" + name, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/" + output + "\"\n");
    // The written file needs its execute permission before it can be started as a program.
    fs::permissions(tree.Program() + "/" + name, fs::perms::owner_all);
}

// Free bytes the query answers for the program folder and for the user folder; negative: the query fails.
int64_t gProgramFree = 0, gUserFree = 0;
// FreeSpaceQuery takes a plain function, so the answers come from the two globals. A folder counts
// as the user folder only if it equals UserPath exactly; any other gets the program folder's
// figure. Only the first of the three results is filled in.
BOOL AnswerFreeSpace(LPCSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER, PULARGE_INTEGER) {
    const int64_t free = std::string(folder) == UserPath ? gUserFree : gProgramFree;
    if (free < 0) return FALSE;
    available->QuadPart = uint64_t(free);
    return TRUE;
}

}  // namespace

TEST(ProcessEntry, EachFolderBelowFiftyMegabytesIsWarnedOfByItsMountPoint) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    FreeSpaceQuery = AnswerFreeSpace;
    char current[1024] = {};
    GetCurrentDirectoryA(sizeof current, current);
    // The texts name the mount point and not the folder. When both folders lie on one mount the
    // two texts are equal, and two boxes are still expected.
    const std::string program = VxMountPoint(current) + "盘剩余空间小于50M，可能无法正常运行。  ";
    const std::string users = VxMountPoint(UserPath) + "盘剩余空间小于50M，可能无法正常运行。  ";
    // 50 * 1024 * 1024 bytes. Exactly this much free space is still enough; one byte less brings
    // the warning.
    constexpr int64_t k50M = 52428800;
    struct Case {
        int64_t programFree, userFree;
        std::vector<std::string> warnings;
    };
    // When both folders are short, the program folder is warned of first. A query that fails (-1)
    // brings no warning.
    for (const Case& c : std::vector<Case>{
             {k50M - 1, k50M, {program}}, {k50M, 0, {users}}, {1 << 20, 1 << 20, {program, users}}, {-1, -1, {}}}) {
        gProgramFree = c.programFree;
        gUserFree = c.userFree;
        vxtest::MessageBoxes boxes;
        for (size_t i = 0; i < c.warnings.size(); ++i) boxes.Answer(IDOK);
        CheckFreeSpace();
        ASSERT_EQ(boxes.Count(), c.warnings.size()) << c.programFree << " " << c.userFree;
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(boxes.Asked()[i].textGbk, c.warnings[i]);
            EXPECT_EQ(boxes.Asked()[i].captionGbk, "警告");
            EXPECT_EQ(boxes.Asked()[i].type, UINT(MB_OK | MB_ICONWARNING | MB_TOPMOST));
        }
    }
    FreeSpaceQuery = nullptr;
}

TEST(ProcessEntry, AnUpdateWithoutTheCopierGoesOnAndKeepsItsMark) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/update/update.ini", "[Update]\r\nResult=1\r\n");
    EXPECT_FALSE(HandOverToUpdateCopier((tree.Program() + "/vexan").c_str()));
    // The mark is still 1, so a later start can try the update again. The relative path is
    // resolved from the current folder, which is the tree's program folder here.
    EXPECT_EQ(GetPrivateProfileIntA("Update", "Result", 0, ".\\update\\update.ini"), 1u);
}

TEST(ProcessEntry, AnUpdateWithTheCopierStartsItWithTheProgramsNameAndEnds) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/update/update.ini", "[Update]\r\nResult=1\r\n");
    WriteArgumentRecorder(tree, "relaycopy", "copier.txt");
    // True tells the caller to end, as the copier takes over. The copier is handed the bare file
    // name, so the folder in front of vexan must be gone from its argument.
    EXPECT_TRUE(HandOverToUpdateCopier((tree.Program() + "/vexan").c_str()));
    // The copier is a process of its own and writes at its own time; waiting for more than one
    // character avoids reading the file while it is still empty.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tree.ReadFile("vexa/program/copier.txt").size() > 1; }));
    EXPECT_EQ(tree.ReadFile("vexa/program/copier.txt"), "-start:vexan\n");
    // No update waiting: nothing is started.
    tree.WriteFile("vexa/program/update/update.ini", "[Update]\r\nResult=0\r\n");
    // The copier is still in place, so it is the 0 in Result alone that keeps it from being
    // started.
    EXPECT_FALSE(HandOverToUpdateCopier((tree.Program() + "/vexan").c_str()));
}

TEST(ProcessEntry, BrokerLogsAreKeptThirtyDaysInAnyLetterCase) {
    struct Case {
        int year, month, day;
        bool kept;
    };
    // Both logs are dated 1 January 2024. On 31 January they are 30 days old and stay; on 1
    // February they are 31 days old and go.
    for (const Case& c : std::vector<Case>{{2024, 1, 31, true}, {2024, 2, 1, false}}) {
        vxtest::RuntimeTree tree;
        tree.WriteFile("vexa/program/KSInterB2C20240101.klg", "log");
        tree.WriteFile("vexa/program/ksinterb2c20240101.KLG", "log");
        // This name has the prefix and the extension but no date between them, so it must survive
        // both days.
        tree.WriteFile("vexa/program/KSInterB2Cnotes.klg", "not a dated log");
        // The day is passed in, so the age is reckoned from the date in the file name against this
        // value, not from when the test wrote the files.
        PurgeOldBrokerLogs(CTime64(c.year, c.month, c.day));
        EXPECT_EQ(tree.Exists("vexa/program/KSInterB2C20240101.klg"), c.kept) << c.day;
        EXPECT_EQ(tree.Exists("vexa/program/ksinterb2c20240101.KLG"), c.kept) << c.day;
        EXPECT_TRUE(tree.Exists("vexa/program/KSInterB2Cnotes.klg"));
    }
}

TEST(ProcessEntry, TheBuildNumberIsMajorMinorAndBuild) {
    vxtest::RuntimeTree tree;
    // Cleared first, so a number left by an earlier test can't make this one pass.
    BuildNumber = 0;
    ASSERT_TRUE(GetFileBuildNumber());
    // Version 1.2.3 would give 10000000 + 20000 + 3 = 10020003. The parts stay apart as long as
    // the minor number is below 1000 and the last one below 10000.
    EXPECT_EQ(BuildNumber, uint32_t(VX_VERSION_MAJOR * 10000000 + VX_VERSION_MINOR * 10000 + VX_VERSION_PATCH));
}

TEST(ProcessEntry, TheCrashReportGoesToTheDumpFolderBesideTheProgram) {
    vxtest::RuntimeTree tree;
    vxtest::TestClock clock(2024, 3, 5, 9, 30, 15);
    // With the folder gone, the report can only be written if WriteCrashDump creates it.
    fs::remove_all(tree.Program() + "/dump");
    std::string path = WriteCrashDump(11, nullptr, "dump");
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("vexan_20240305093015.dmp"), std::string::npos) << path;
    std::string report = tree.ReadFile("vexa/program/dump/vexan_20240305093015.dmp");
    // rfind with position 0 looks at the start alone, so this asks whether the report begins with
    // the signal line.
    EXPECT_EQ(report.rfind("signal 11\n", 0), 0u) << report;
}

TEST(ProcessEntry, OnlyTheProgramsOwnModuleAndNtdllKeepTheirData) {
    struct Case {
        const char* path;
        bool data;
    };
    // Only the file name decides, in any letter case and with or without a folder. The extension
    // counts too: VEXAN.EXE keeps its data and vexan.dll doesn't. A null path is answered with
    // false.
    for (const Case& c : std::vector<Case>{{nullptr, false},
                                           {"C:\\vexa\\program\\VEXAN.EXE", true},
                                           {"vexa.exe", true},
                                           {"C:\\Windows\\System32\\NTDLL.DLL", true},
                                           {"vexan.dll", false},
                                           {"C:\\Windows\\kernel32.dll", false}})
        EXPECT_EQ(IsDumpDataModule(c.path), c.data) << (c.path ? c.path : "null");
}

TEST(ProcessEntry, TheRestartStartsTheProgramWithoutTheFirstArguments) {
    vxtest::RuntimeTree tree;
    WriteArgumentRecorder(tree, "restarted", "restart.txt");
    ASSERT_TRUE(RestartProgram((tree.Program() + "/restarted").c_str()));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tree.Exists("vexa/program/restart.txt"); }));
    // The shell creates the file before echo writes to it, so its existence isn't enough and the
    // content is waited for as well.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !tree.ReadFile("vexa/program/restart.txt").empty(); }));
    // A lone newline is what the recorder writes when it gets no arguments.
    EXPECT_EQ(tree.ReadFile("vexa/program/restart.txt"), "\n");
}

TEST(ProcessEntry, AProgramFolderThatCannotBeWrittenStopsWithItsTextBeforeTheUpdateAndTheNetwork) {
    vxtest::RuntimeTree tree;
    // The write test's file cannot be made where a folder of its name stands.
    fs::create_directory(tree.Program() + "/___wt___.dat");
    tree.WriteFile("vexa/program/update/update.ini", "[Update]\r\nResult=1\r\n");
    // An update is waiting and its copier is present, so if the start got as far as the hand-over,
    // copier.txt would appear.
    WriteArgumentRecorder(tree, "relaycopy", "copier.txt");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    EXPECT_EQ(WinMain(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk,
              "由于以下原因，无法正常运行:\n\n    * 您没有写入安装目录的权限。\n\n解决问题的方法:\n\n    * "
              "重新安装，并将安装路径设置为“C:\\”、“D:\\”等根目录。\n");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(boxes.Asked()[0].type, UINT(MB_OK | MB_ICONERROR | MB_TOPMOST));
    // A copier started by mistake would write from its own process, so it gets some time before
    // its file is looked for.
    vxtest::PumpFor(200);
    EXPECT_FALSE(tree.Exists("vexa/program/copier.txt"));
    EXPECT_EQ(Application->MainForm, nullptr);
}

TEST(ProcessEntry, ACancelledLoginEndsTheMessageLoopUnderTheTitleOfTheSettings) {
    vxtest::RuntimeTree tree;
    fs::copy(vxtest::ProjectRoot() + "/dist/cfg", tree.Cfg(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Written after the copy, which overwrites existing files and would otherwise put the shipped
    // title back.
    WritePrivateProfileStringA("AppTitle", "Title", "衡舟期货", "..\\cfg\\usersetting.ini");
    bool asked = false, menuSkinned = false;
    AnsiString titleAtLogin;
    // Removed first, so a skin found during the login must have been set by this start.
    VxSetMenuSkin(nullptr);
    // The callback runs while the login is being answered, so what it notes shows that the title
    // and the menu skin are in place before the user sees the form.
    vxtest::AnswerLoginForm([&](TClientRight&) {
        asked = true;
        titleAtLogin = Application->Title;
        menuSkinned = VxHasMenuSkin();  // the frame's menus are skinned from their first popup
        return 2;
    });
    vxtest::MessageBoxes boxes;  // none expected
    EXPECT_EQ(WinMain(), 0);
    // The login answer refers to this test's local variables, so the default responder goes back
    // before they are gone.
    vxtest::InstallDefaultModalFormResponder();
    EXPECT_TRUE(asked);
    EXPECT_STREQ(titleAtLogin.c_str(), "衡舟期货");
    EXPECT_TRUE(menuSkinned);
    EXPECT_NE(BuildNumber, 0u);
    // The frame closed without a question and left the loop; it is the application's to free.
    TForm* frame = Application->MainForm;
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->Visible);
    // The global pointer is cleared before the frame is deleted, so nothing can reach a freed form
    // through Application.
    Application->MainForm = nullptr;
    delete frame;
    ESockWnd::DeleteShared();
}
