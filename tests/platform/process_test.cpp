// Processes and libraries: arguments reach a started program unchanged, its end and exit code are read back,
// web addresses and documents go to the desktop opener, and libraries bind from the program folder or the layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../shared/recording_opener.h"
#include "testing/harness.h"
#include "win32/win32.h"

namespace fs = std::filesystem;

namespace {

// Starts a probe program through CreateProcessA or ShellExecuteA and judges it by its exit code
// and by the NUL-ended records it leaves in args.bin: its folder, its VX_PROBE value, then the
// arguments after the output path. RunToEnd starts and waits, and ReadAll with Records turns the
// file back into strings. The ShellOpen tests put a RecordingOpener in the tree to see what would
// reach the desktop, and the Libraries tests follow a handle from load through lookup to release.
// Files are placed in a fresh RuntimeTree, against whose program folder relative names resolve.
constexpr DWORD kLimit = 20000;

// Sets the owner's execute right whatever mode the source file had, since the copy is about to be
// started.
void CopyExecutable(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all);
}

// A file that cannot be opened gives an empty string, so a test can poll for one that is still to
// be written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only text closed by a NUL counts: "a\0\0b" gives "a" and "", and the unfinished "b" is dropped.
// A half-written last record is therefore not taken for a whole one.
std::vector<std::string> Records(const std::string& data) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == '\0') {
            out.push_back(data.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Runs a command line to its end; the exit code, or -1 when it did not start.
int64_t RunToEnd(const std::string& commandLine, const char* folder = nullptr, const char* environment = nullptr) {
    // CreateProcessA needs a writable, NUL-ended line, which the const string cannot give.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, const_cast<char*>(environment), folder, &si,
                        &pi))
        return -1;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    // Widening keeps exit codes apart from the -1 above: 0xFFFFFFFF comes back as 4294967295.
    return code;
}

}  // namespace

TEST(Processes, ArgumentsReachTheProgramUnchangedAndItsExitCodeIsReadBack) {
    vxtest::RuntimeTree tree;
    CopyExecutable(VX_ARGV_PROBE, tree.Program() + "/argv_probe");
    std::string out = tree.Root() + "/args.bin";
    struct Case {
        const char* written;
        const char* received;
    };
    // The Windows quoting rules, one per row. Before a quote, two backslashes make one, so three
    // and a quote give a backslash and a literal quote, while two and a quote give a backslash and
    // close the argument. Backslashes elsewhere stay as they are, a doubled quote inside quotes is
    // one quote, and shell characters mean nothing.
    std::vector<Case> cases{{"plain", "plain"},
                            {"\"two words\"", "two words"},
                            {"\"say \\\"hi\\\"\"", "say \"hi\""},
                            {"C:\\path\\", "C:\\path\\"},
                            {"\"trail\\\\\"", "trail\\"},
                            {"a\\\\\\\"b", "a\\\"b"},
                            {"\"in \"\"quotes\"\"\"", "in \"quotes\""},
                            {"$(id);&|*", "$(id);&|*"},
                            {"\"中文 数据\"", "中文 数据"}};
    std::string commandLine = ".\\argv_probe.exe \"" + out + "\"";
    for (const auto& c : cases) commandLine += std::string(" ") + c.written;
    // The probe exits with 10 plus the number of arguments after the output path, here 10 + 9 =
    // 19.
    EXPECT_EQ(RunToEnd(commandLine), static_cast<int64_t>(10 + cases.size()));
    auto records = Records(ReadAll(out));
    ASSERT_EQ(records.size(), cases.size() + 2);
    // The first two records are the folder and the environment value, so argument i is record i +
    // 2.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(records[i + 2], cases[i].received) << cases[i].written;
}

TEST(Processes, FolderAndEnvironmentAreTheGivenOnes) {
    vxtest::RuntimeTree tree;
    CopyExecutable(VX_ARGV_PROBE, tree.Program() + "/argv_probe");
    std::string out = tree.Root() + "/args.bin";
    // The literal's own closing NUL follows the written one, and the two together end the block.
    const char environment[] = "VX_PROBE=given\0OTHER=1\0";
    // The program is found from the caller's folder, not from the one it is to run in, and both
    // names match in another case. No argument follows the path, hence 10.
    EXPECT_EQ(RunToEnd(".\\ARGV_PROBE.exe " + out, "..\\CFG", environment), 10);
    auto records = Records(ReadAll(out));
    ASSERT_EQ(records.size(), 2u);
    // Compared in canonical form, so that links or a different spelling of the same folder do not
    // matter.
    EXPECT_EQ(fs::canonical(records[0]), fs::canonical(tree.Cfg()));
    EXPECT_EQ(records[1], "given");
}

TEST(Processes, MissingProgramOrFolderFailsToStart) {
    vxtest::RuntimeTree tree;
    CopyExecutable(VX_ARGV_PROBE, tree.Program() + "/argv_probe");
    std::vector<char> line{'.', '\\', 'D', 'A', 'V', 'o', 'r', '.', 'e', 'x', 'e', '\0'};
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // No search path: a bare system program name is not found.
    EXPECT_EQ(RunToEnd("sh -c true"), -1);
    // Here the program exists and only its folder is missing, which has an error code of its own.
    EXPECT_EQ(RunToEnd(".\\argv_probe.exe x", "..\\nowhere"), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(Processes, TerminateEndsTheProgramWithTheGivenCode) {
    vxtest::RuntimeTree tree;
    CopyExecutable(VX_ARGV_PROBE, tree.Program() + "/argv_probe");
    // With the program named separately, this line only supplies arguments, and its first word
    // stands for the program's name. The checks below need the probe to stay alive until it is
    // terminated.
    char line[] = "argv_probe.exe --wait";
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(".\\argv_probe.exe", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // A zero timeout asks for the state without waiting.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 77));
    // The thread handle is signalled too when the process ends, so either handle can be waited on.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, kLimit), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 77u);
    // A program that has ended cannot be terminated again.
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // GetCurrentProcess returns a pseudo handle, which needs no closing.
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
}

TEST(ShellOpen, WebAndMailAddressesGoToTheDesktopOpenerUnchanged) {
    vxtest::RuntimeTree tree;
    RecordingOpener opener(tree.Root() + "/bin");
    // The system tries a browser program first; it does not exist, so the caller falls back to the address.
    EXPECT_LE(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "open", "IEXPLORE.EXE", "http://127.0.0.1/", nullptr, SW_SHOWDEFAULT)),
              32);
    // The & and $( ) would be taken apart by a shell, so their arrival in one piece shows that
    // none came between.
    std::string url = "http://127.0.0.1:8080/news?id=1&x=$(id)";
    // ShellExecuteA returns a number dressed as a handle: above 32 is success, 32 or less is an
    // error code.
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOW)), 32);
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(opener.Calls(), std::vector<std::string>{"1|" + url});
}

TEST(ShellOpen, OtherSchemesAndVerbsAreRefused) {
    vxtest::RuntimeTree tree;
    RecordingOpener opener(tree.Root() + "/bin");
    for (const char* target : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/", "smb://h/s"})
        EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOW)),
                  SE_ERR_ACCESSDENIED)
            << target;
    // An allowed scheme with an unknown verb fails as having no association, not as access denied.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "https://127.0.0.1/", nullptr, nullptr, 0)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "missing.txt", nullptr, nullptr, 0)),
              SE_ERR_FNF);
    // Gives an opener started by mistake time to record its call; checking at once could pass too
    // early.
    vxtest::PumpFor(20);
    EXPECT_TRUE(opener.Calls().empty());
}

TEST(ShellOpen, ProgramRunsWithItsParametersAndFoldersOpenOnTheDesktop) {
    vxtest::RuntimeTree tree;
    RecordingOpener opener(tree.Root() + "/bin");
    CopyExecutable(VX_ARGV_PROBE, tree.Program() + "/netprobe");
    std::string out = tree.Root() + "/args.bin";
    // The probe takes the first parameter as its output path, leaving "a b" and c as records 2 and
    // 3.
    std::string parameters = "\"" + out + "\" \"a b\" c";
    EXPECT_GT(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "open", ".\\netprobe.exe", parameters.c_str(), nullptr, SW_SHOWDEFAULT)),
              32);
    // ShellExecuteA gives back no process handle to wait on, so the file is polled until all four
    // records are complete.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Records(ReadAll(out)).size() == 4; }));
    auto records = Records(ReadAll(out));
    EXPECT_EQ(records[2], "a b");
    EXPECT_EQ(records[3], "c");

    // Two steps up from the program folder is the tree's root, where the user folder lies.
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "..\\..\\VexaUser", nullptr, nullptr, 0)), 32);
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(fs::canonical(opener.LastTarget()), fs::canonical(tree.User()));
}

TEST(Libraries, SystemNamesResolveToTheLayersOwnFunctions) {
    HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    // Lookup must give the very address the linker gives, so calls bound either way run the same
    // function.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user32, "PostMessageA")), reinterpret_cast<void*>(&PostMessageA));
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    EXPECT_EQ(kernel, user32);  // every system name is the layer
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "GetTickCount")), reinterpret_cast<void*>(&GetTickCount));
    EXPECT_EQ(GetProcAddress(LoadLibraryA("Msimg32"), "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(user32));
    // A null name asks for the running program's own module.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST(Libraries, PathsOutsideTheProgramFolderAreRefused) {
    vxtest::RuntimeTree tree;
    for (const char* name : {"../x.dll", "..\\x.dll", "sub\\x.dll", "/tmp/x.dll", "C:\\x.dll", ".\\..\\x.dll", ".."}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
    }
    // A bare name passes the path rule, but neither the layer nor the program folder has this
    // library, so the error is a different one.
    EXPECT_EQ(LoadLibraryA("gdiplus.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Libraries, StandInLoadsByItsWindowsNameFromTheProgramFolder) {
    vxtest::RuntimeTree tree;
    // The lookup must turn the .dll name into .so, ignore case and also try a lib prefix:
    // acctbridge.dll finds AcctBridge.so and SfitTrader.dll finds libSfitTrader.so.
    fs::copy_file(VX_STANDIN_LIBRARY, tree.Program() + "/AcctBridge.so");
    fs::copy_file(VX_STANDIN_LIBRARY, tree.Program() + "/libSfitTrader.so");
    EXPECT_EQ(GetModuleHandleA(".\\acctbridge.dll"), nullptr);  // not loaded yet

    HMODULE bridge = LoadLibraryA(".\\acctbridge.dll");
    ASSERT_NE(bridge, nullptr) << GetLastError();
    EXPECT_EQ(GetModuleHandleA(".\\acctbridge.dll"), bridge);
    EXPECT_EQ(LoadLibraryA("acctbridge.dll"), bridge);
    auto answer = reinterpret_cast<int (*)(int)>(GetProcAddress(bridge, "StandInAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(41), 42);
    HMODULE trader = LoadLibraryA("SfitTrader.dll");
    ASSERT_NE(trader, nullptr);
    // Both files hold the same bytes, yet each is a module of its own.
    EXPECT_NE(trader, bridge);

    // Takes the count from two to one. The next free takes it to zero and unloads, and a third has
    // nothing left to release.
    EXPECT_TRUE(FreeLibrary(bridge));
    EXPECT_EQ(GetModuleHandleA(".\\acctbridge.dll"), bridge);  // loaded twice, freed once
    EXPECT_TRUE(FreeLibrary(bridge));
    EXPECT_EQ(GetModuleHandleA(".\\acctbridge.dll"), nullptr);
    EXPECT_FALSE(FreeLibrary(bridge));
    EXPECT_TRUE(FreeLibrary(trader));
}
