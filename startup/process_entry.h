// The process entry: the start-up checks that decide whether the terminal may run (program folder, write access,
// the update hand-over, Winsock, free space, the build number), the old broker logs, the crash report, the main
// frame and the message loop, and the restart the main frame may ask for.
#pragma once

#include <cstdint>
#include <string>

#include "core/ctime64.h"
#include "win32/wintypes.h"

// The program's build number: major x 10,000,000 + minor x 10,000 + build.
extern uint32_t BuildNumber;

// The steps of the entry that stand on their own.
// False (after its message) when the program folder cannot be written.
bool CheckProgramFolderWritable();
// True when an update waits and the update copier was started: the program must end.
bool HandOverToUpdateCopier(const char* programPath);
// The free-space warnings of the program folder and the user folder.
void CheckFreeSpace();
// The free-space query the warnings ask, in GetDiskFreeSpaceExA's shape; null (the default) looks the system's up
// by name at run time. Tests set their own.
using DiskFreeSpaceExFn = BOOL (*)(LPCSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                   PULARGE_INTEGER free);
extern DiskFreeSpaceExFn FreeSpaceQuery;
// Deletes the broker's daily logs in the program folder more than thirty days before today.
void PurgeOldBrokerLogs(const CTime64& today);
// Reads the program file's version into BuildNumber; false when it has none.
bool GetFileBuildNumber();
// Writes the crash report "dump\<program>_<stamp>.dmp" beside the program; its path, or empty when it could not
// be written.
std::string WriteCrashDump(int code, const void* address, const char* folderName);
// The crash filter, when [Debug] SaveCrashDump is set and the debug-help library loads: a fault writes the report,
// starts the crash-report mode on it and ends the process with the signal's code. True when installed.
bool InstallCrashFilter();
// The crash-report mode: the program started with this switch and a report's path shows the crash-report dialog
// and ends.
constexpr const char* kCrashReportSwitch = "/crashreport";
// Starts the program in its crash-report mode for the report; false when it could not be started.
bool StartCrashReport(const std::string& dumpPath);
// The crash-report mode's whole run; 0.
int RunCrashReportMode(const char* dumpPath);
// Whether a module's data may go into a crash report.
bool IsDumpDataModule(const char* modulePath);
// Starts the program again from its full path, without the first process's arguments.
bool RestartProgram(const char* programPath);

// The whole entry; 0 on every path.
int WinMain();
