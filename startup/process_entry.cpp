// The process entry, in the order the terminal relies on: checks first, then the forms, the message loop and the
// restart.
#include "startup/process_entry.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/drag_drop.h"
#include "commands/global_err_rpt_dlg.h"
#include "core/config_manager.h"
#include "controls/skin_menu.h"
#include "core/user_path.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "vcl/application.h"
#include "vcl/graphic.h"
#include "vcl/sysutils.h"
#include "win32/end_signal.h"
#include "win32/win32.h"

uint32_t BuildNumber = 0;
DiskFreeSpaceExFn FreeSpaceQuery = nullptr;

namespace {

constexpr uint64_t kLowFreeSpace = 52428800;  // 50 MiB
// How long a close asked for by SIGTERM may take before the process ends regardless.
constexpr unsigned kEndGraceSeconds = 20;

void Error(const char* text) {
    MessageBoxA(nullptr, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The file name of a path without its folder (either separator).
const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// The bytes free to the caller on a folder's drive: the extended query where the system has it, else clusters by
// sectors by bytes; false when the query fails.
bool FreeBytes(const char* folder, uint64_t& bytes) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    DiskFreeSpaceExFn extended = FreeSpaceQuery;
    if (!extended && kernel)
        extended = reinterpret_cast<DiskFreeSpaceExFn>(GetProcAddress(kernel, "GetDiskFreeSpaceExA"));
    if (extended) {
        ULARGE_INTEGER available{}, total{}, free{};
        if (!extended(folder, &available, &total, &free)) return false;
        bytes = available.QuadPart;
        return true;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(folder, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return false;
    bytes = uint64_t(freeClusters) * sectorsPerCluster * bytesPerSector;
    return true;
}

void WarnWhenLow(const char* folder) {
    uint64_t available = 0;
    if (!FreeBytes(folder, available) || available >= kLowFreeSpace) return;
    std::string text = VxMountPoint(folder) + "盘剩余空间小于50M，可能无法正常运行。  ";
    MessageBoxA(nullptr, text.c_str(), "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

// The date of a broker log name "KSInterB2Cyyyymmdd.klg" (any case): -1 when the name does not hold one.
long BrokerLogDate(const char* fileName) {
    std::string upper(fileName);
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    size_t word = upper.find("KSINTERB2C");
    if (word == std::string::npos) return -1;
    size_t extension = upper.find(".KLG", word + 10);
    if (extension == std::string::npos) return -1;
    long date = 0;
    for (size_t i = word + 10; i < extension && isdigit(static_cast<unsigned char>(upper[i])); ++i)
        date = date * 10 + (upper[i] - '0');
    return date;
}

LONG TopLevelExceptionFilter(PEXCEPTION_POINTERS pointers) {
    const int code = pointers && pointers->ExceptionRecord ? int(pointers->ExceptionRecord->ExceptionCode) : 0;
    const std::string dump = WriteCrashDump(
        code, pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionAddress : nullptr, "dump");
    // The report is shown by a new process: nothing of this one's state can be trusted to run a dialog.
    StartCrashReport(dump);
    ExitProcess(UINT(code));
}

const VX_CRASH_CONTEXT* gCrashContext = nullptr;

LONG FilterWithContext(PEXCEPTION_POINTERS pointers) {
    gCrashContext = pointers ? pointers->ContextRecord : nullptr;
    return TopLevelExceptionFilter(pointers);
}

}  // namespace

bool CheckProgramFolderWritable() {
    HANDLE h = CreateFileA(".\\___wt___.dat", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Error(
            "由于以下原因，无法正常运行:\n\n    * 您没有写入安装目录的权限。\n\n解决问题的方法:\n\n    * "
            "重新安装，并将安装路径设置为“C:\\”、“D:\\”等根目录。\n");
        return false;
    }
    CloseHandle(h);
    DeleteFileA(".\\___wt___.dat");
    return true;
}

bool HandOverToUpdateCopier(const char* programPath) {
    if (GetPrivateProfileIntA("Update", "Result", 0, ".\\update\\update.ini") != 1) return false;
    // The copier is the program "relaycopy" in the program folder (started as ".\\relaycopy.exe").
    if (!FileExists(".\\relaycopy.exe") && !FileExists(".\\relaycopy")) return false;
    char commandLine[1200];
    const bool hasFolder = strchr(programPath, '\\') || strchr(programPath, '/');
    if (hasFolder) {
        char argument[1100];
        snprintf(argument, sizeof argument, "-start:%s", BaseName(programPath));
        snprintf(commandLine, sizeof commandLine, ".\\relaycopy.exe %s", argument);
    } else {
        snprintf(commandLine, sizeof commandLine, ".\\relaycopy.exe");
    }
    STARTUPINFOA startup{};
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void CheckFreeSpace() {
    char current[1024] = {};
    if (GetCurrentDirectoryA(sizeof current, current)) WarnWhenLow(current);
    WarnWhenLow(UserPath);
}

void PurgeOldBrokerLogs(const CTime64& today) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(".\\KSInterB2C*.klg", &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> expired;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        long date = BrokerLogDate(found.cFileName);
        // A name without a date is not one of the broker's daily logs: it stays.
        if (date <= 0) continue;
        CTime64 day(int(date / 10000), int(date % 10000 / 100), int(date % 100));
        for (int i = 0; i < 30; ++i) day.NextDay();
        if (day < today) expired.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    for (const std::string& name : expired) DeleteFileA((".\\" + name).c_str());
}

bool GetFileBuildNumber() {
    char path[260] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return false;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return false;
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info)
        return false;
    BuildNumber = (info->dwFileVersionMS >> 16) * 10000000u + (info->dwFileVersionMS & 0xFFFF) * 10000u +
                  (info->dwFileVersionLS >> 16);
    return true;
}

std::string WriteCrashDump(int code, const void* address, const char* folderName) {
    char program[1024] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder(program, BaseName(program) - program);
    folder += folderName;
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string base = BaseName(program);
    if (size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[15];
    snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.wYear % 10000, now.wMonth % 100, now.wDay % 100,
             now.wHour % 100, now.wMinute % 100, now.wSecond % 100);
    std::string path = folder + "\\" + base + "_" + stamp + ".dmp";
    FILE* file = VxFopen(path.c_str(), "wb");
    if (!file) return "";
    fprintf(file, "signal %d\naddress %p\nbuild %u\n", code, address, unsigned(BuildNumber));
    const bool fullMemory = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Debug", "DumpFullMemory", 0) != 0;
    fprintf(file, "type 0x%X\n", fullMemory ? 0x1976u : 0x1974u);
    if (gCrashContext)
        for (int i = 0; i < gCrashContext->frameCount && i < 64; ++i)
            fprintf(file, "frame %d %p\n", i, gCrashContext->frames[i]);
    fclose(file);
    return path;
}

bool InstallCrashFilter() {
    // Only when the switch is on and the program folder holds the debug-help library.
    if (ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Debug", "SaveCrashDump", 0) == 0) return false;
    HMODULE help = LoadLibraryA(".\\dbghelp.dll");
    if (!help) return false;
    SetUnhandledExceptionFilter(FilterWithContext);
    FreeLibrary(help);
    return true;
}

bool StartCrashReport(const std::string& dumpPath) {
    char program[1024] = {};
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return false;
    std::string line = std::string("\"") + program + "\" " + kCrashReportSwitch + " \"" + dumpPath + "\"";
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup{};
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int RunCrashReportMode(const char* dumpPath) {
    ShowCrashReport(dumpPath);
    return 0;
}

bool IsDumpDataModule(const char* modulePath) {
    if (!modulePath) return false;
    std::string name = BaseName(modulePath), extension;
    if (size_t dot = name.rfind('.'); dot != std::string::npos) {
        extension = name.substr(dot);
        name.resize(dot);
    }
    for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
    for (char& c : extension) c = char(tolower(static_cast<unsigned char>(c)));
    if (name == "ntdll") return true;
    return (name == "vexa" || name == "vexan") && extension == ".exe";
}

bool RestartProgram(const char* programPath) {
    std::vector<char> commandLine(programPath, programPath + strlen(programPath) + 1);
    STARTUPINFOA startup{};
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int WinMain() {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // 1.
    InstallCrashFilter();
    // 2 and 3. The program folder, writable.
    char programPath[1024] = {};
    if (GetModuleFileNameA(nullptr, programPath, sizeof programPath) == 0) {
        Error("安装路径太深，无法正常运行。  ");
        return 0;
    }
    {
        std::string folder(programPath, BaseName(programPath) - programPath);
        if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
    }
    if (!CheckProgramFolderWritable()) return 0;
    // 4 and 5.
    if (HandOverToUpdateCopier(programPath)) return 0;
    WSADATA wsa;
    if (WSAStartup(0x0202, &wsa) != 0) {
        Error("网络初始化失败，无法运行。  ");
        return 0;
    }
    // 6 to 8.
    CheckFreeSpace();
    SYSTEMTIME now;
    GetLocalTime(&now);
    PurgeOldBrokerLogs(CTime64(now.wYear, now.wMonth, now.wDay));
    if (!GetFileBuildNumber()) {
        Error("文件版本信息获取失败，无法运行 ");
        return 0;
    }

    // 9. OLE for the main thread's drag and drop, and the one drop source of the boards' drags.
    OleInitialize(nullptr);
    CreateReportDropSource();

    // 10 to 14. The forms; an exception of the framework is shown and start-up goes on.
    TMFrame* frame = nullptr;
    // SIGTERM closes the frame as the user's quit does, without the close question: nobody is there to answer it.
    // Before the frame exists (the login) the loop just quits.
    VxCatchEndSignal(
        [] {
            auto* frame = dynamic_cast<TMFrame*>(Application->GetMainForm());
            if (!frame || !frame->HandleAllocated() || !frame->Shell) {
                Application->Terminate();
                return;
            }
            frame->Shell->SkipCloseConfirm = true;
            PostMessageA(frame->Handle, WM_CLOSE, 0, 0);
        },
        kEndGraceSeconds);
    try {
        Application->Initialize();
        Application->Title = settings->GetString(CFG_USERSETTING, "AppTitle", "Title", "衡舟").c_str();
        if (FileExists(".\\vexaico.ico")) Application->Icon->LoadFromFile(".\\vexaico.ico");
        CSkinMenu::InstallHook();
        Application->CreateForm(frame);
    } catch (Exception& e) {
        Application->ShowException(&e);
    }

    // 15. The message loop; with the crash report on, an escaping exception reaches the filter.
    if (settings->GetInt(CFG_SETTING, "Debug", "SaveCrashDump", 0) != 0) {
        Application->Run();
    } else {
        try {
            Application->Run();
        } catch (Exception& e) {
            Application->ShowException(&e);
        }
    }
    // 16 and 17. OLE released, then the restart the server asked for.
    ReleaseReportDropSource();
    OleUninitialize();
    const bool restart = frame && frame->Shell && frame->Shell->RestartRequested;
    if (restart) RestartProgram(programPath);
    return 0;
}
