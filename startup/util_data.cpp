// The start-up utility object's steps, in the order the rest of the terminal relies on.
#include "startup/util_data.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/damaged_file.h"
#include "core/dir_helpers.h"
#include "core/holiday_tables.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "core/util_globals.h"
#include "startup/clock_check.h"
#include "win32/profile_text.h"
#include "win32/win32.h"

// Prepares the process folder, the user folder and the user's files before the settings are read
// from them. The constructor runs the static steps in a fixed order: the program folder becomes
// current first, because the ini and page paths here are relative to it. SettleUserPath then fills
// the shared UserPath, which the clean-up, the settings check and the seeding of blocks.ini and
// LP3.DAT put in front of their file names.
DWORD (*UtilDataClockCheckRoutine)(LPVOID) = ClockCheckThread;

const char* const kUserPathIni = "..\\CFG\\UserPath.INI";
const char* const kDefaultUserPath = "..\\..\\VexaUser\\";
const char* const kBlocksSeed = "[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n";
const char* const kStartPage = "..\\cfg\\vavuri0.ppg";

namespace {

constexpr size_t kLastPageSize = 260;

// Asks only for attributes, so a folder of that name counts as existing too.
bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// True when a file can be created in the folder (the probe is removed again).
bool ProbeWritable(const char* folder) {
    char probe[MAX_PATH + 16];
    snprintf(probe, sizeof probe, "%s___wt___.dat", folder);
    HANDLE h =
        CreateFileA(probe, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    DeleteFileA(probe);
    return true;
}

// Writes the choice to the ini as well, so the next start reads this folder instead of choosing
// again.
void StoreUserPath(const std::string& path) {
    snprintf(UserPath, sizeof UserPath, "%s", path.c_str());
    EMakeDirPath(UserPath);
    WritePrivateProfileStringA("Path", "UserPath", UserPath, "..\\cfg\\UserPath.ini");
}

}  // namespace

TUtilData::TUtilData() {
    EnterProgramFolder();
    WSADATA wsa;
    WSAStartup(0x0202, &wsa);
    HANDLE thread = CreateThread(nullptr, 0, UtilDataClockCheckRoutine, nullptr, 0, nullptr);
    // Closing the handle does not stop the thread; the clock check runs on beside the remaining
    // steps.
    if (thread) CloseHandle(thread);
    SettleUserPath();
    RemoveStaleTemporaries();
    // Must come before the settings are synchronised and loaded, or those steps would meet the
    // unreadable files.
    SetAsideForeignSettings();
    ConfigureMgr* config = ConfigureMgr::Instance();
    config->EnsureFolders();
    config->SyncUserFiles();
    SeedBlocksFile();
    CheckLastPage();
    CheckStartPage();
    SetNowFromSystemClock();
    LoadStyleSettings();
    LoadHolidayTables();
    LoadStartSwitches();
}

TUtilData::~TUtilData() {
    FreeBarScratchBuffer();
}

void TUtilData::EnterProgramFolder() {
    char path[1024] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return;
    // The layer names the program with either separator.
    char* cut = nullptr;
    for (char* p = path; *p; ++p)
        if (IsSeparator(*p)) cut = p;
    if (!cut) return;
    *cut = '\0';
    // With the program directly under the root the cut leaves an empty string, so "/" is passed
    // instead.
    SetCurrentDirectoryA(cut == path ? "/" : path);
}

void TUtilData::SettleUserPath() {
    char stored[260] = {};
    GetPrivateProfileStringA("Path", "UserPath", "", stored, 259, kUserPathIni);
    if (!stored[0]) {
        StoreUserPath(kDefaultUserPath);
        return;
    }
    std::string folder = stored;
    // A stored "D:\Data\Vexa" becomes "D:\Data\Vexa\", because file names are later appended
    // without a separator.
    if (folder.back() != '\\') folder += '\\';
    snprintf(UserPath, sizeof UserPath, "%s", folder.c_str());
    EMakeDirPath(UserPath);
    if (ProbeWritable(UserPath)) return;
    // An unwritable folder (a read-only drive, another user's folder) gives way to one of the same name beside
    // the installation.
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    size_t last = folder.find_last_of("\\/");
    std::string fallback = "..\\..\\";
    if (last != std::string::npos) fallback += folder.substr(last + 1) + "\\";
    StoreUserPath(fallback);
}

void TUtilData::RemoveStaleTemporaries() {
    VxRemoveStaleTemporaries("..");
    VxRemoveStaleTemporaries(UserPath);
}

void TUtilData::SetAsideForeignSettings() {
    static const char* const kSettings[] = {"Setting.ini",     "HotKey.ini",  "clrfont.ini", "defui.ini",
                                            "UserSetting.ini", "Trading.ini", "F10Info.ini", "TraderSeat.ini"};
    for (const char* name : kSettings) {
        const std::string path = std::string(UserPath) + name;
        const std::string problem = VxProfileFileProblem(path.c_str());
        if (problem.empty()) continue;
        fprintf(stderr, "settings file %s is not readable as settings (%s)\n", path.c_str(), problem.c_str());
        MoveDamagedFileAside(path.c_str());
    }
}

void TUtilData::SeedBlocksFile() {
    std::string path = std::string(UserPath) + "blocks.ini";
    // An existing file is left alone whatever it holds, so the user's own blocks are never
    // replaced by the seed.
    if (FileExists(path.c_str())) return;
    ReplaceFileWhole(path, kBlocksSeed, strlen(kBlocksSeed));
}

void TUtilData::CheckLastPage() {
    std::string path = std::string(UserPath) + "LP3.DAT";
    // One byte more than is read, and zeroed, so the path stays terminated even when the file
    // fills all 260 bytes.
    char page[kLastPageSize + 1] = {};
    if (FILE* f = VxFopen(path.c_str(), "rb")) {
        size_t got = fread(page, 1, kLastPageSize, f);
        (void)got;
        fclose(f);
    }
    // A missing or empty record, or one naming a page that is gone, falls through and is rewritten
    // with the start page, zero-padded to 260 bytes.
    if (page[0] && FileExists(page)) return;
    char fresh[kLastPageSize] = {};
    memcpy(fresh, kStartPage, strlen(kStartPage));
    ReplaceFileWhole(path, fresh, sizeof fresh);
}

void TUtilData::CheckStartPage() {
    if (FileExists(kStartPage)) return;
    MessageBoxA(nullptr, "文件 Vavuri0.ppg 不存在，页面无法正常显示。  ", "错误", MB_OK | MB_TOPMOST | MB_ICONERROR);
}
