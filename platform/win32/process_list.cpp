// Process snapshots and module paths from /proc, limited to the user's own processes, and the enumeration of
// top-level windows, which lists each connected sibling program by its alias.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/handle_table.h"
#include "win32/peer_channel.h"
#include "win32/process_list.h"
#include "win32/window_internal.h"
#include "win32/winuser.h"

namespace {

// Answers process queries through handle objects. A snapshot gathers its whole list when it is
// created, and the First and Next calls only move a cursor through that copy, so processes that
// start or end later do not alter a walk. An opened process is just a pid paired with its start
// time; the module path query reads /proc again and compares the start time before it answers. The
// window walk stands apart and shares none of this state.
struct Snapshot : VxHandleObject {
    // Guards the cursor, so two threads walking one handle never take the same entry twice between
    // rewinds.
    std::mutex mutex;
    std::vector<PROCESSENTRY32> entries;
    size_t next = 0;
};

// Keeps no hold on the process itself, which may exit while the handle is open; the pair of fields
// is what detects that.
struct OpenedProcess : VxHandleObject {
    pid_t pid = 0;
    unsigned long long started = 0;
};

// The start time of a process (clock ticks after boot), so a reused pid is told apart; 0 when it is gone.
unsigned long long StartTime(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    char line[1024];
    const size_t read = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[read] = 0;
    // The command name may hold blanks and brackets: the fields count from its last ')'.
    const char* at = strrchr(line, ')');
    if (!at) return 0;
    unsigned long long started = 0;
    // Counting starts at 2, the command name's field. The first blank after ')' makes it 3 (the
    // state), so the 20th blank leads to field 22, the start time.
    int field = 2;
    for (const char* p = at + 1; *p; ++p) {
        if (*p != ' ') continue;
        if (++field == 22) {
            started = strtoull(p + 1, nullptr, 10);
            break;
        }
    }
    return started;
}

// A pid that has gone fails the stat and so counts as not owned.
bool OwnProcess(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d", int(pid));
    struct stat st {};
    return stat(path, &st) == 0 && st.st_uid == geteuid();
}

std::string ProgramOf(pid_t pid) {
    char path[64], target[PATH_MAX];
    snprintf(path, sizeof path, "/proc/%d/exe", int(pid));
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length <= 0) return std::string();
    return std::string(target, size_t(length));
}

// The caller must set dwSize before the call. The cursor moves only on success, so calls past the
// end keep answering ERROR_NO_MORE_FILES until a rewind.
BOOL Take(HANDLE handle, LPPROCESSENTRY32 entry, bool first) {
    auto snapshot = VxHandleGet<Snapshot>(handle);
    if (!snapshot || !entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(snapshot->mutex);
    if (first) snapshot->next = 0;
    if (snapshot->next >= snapshot->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = snapshot->entries[snapshot->next++];
    return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DIR* proc = opendir("/proc");
    if (!proc) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<Snapshot>();
    while (dirent* d = readdir(proc)) {
        char* end = nullptr;
        const long pid = strtol(d->d_name, &end, 10);
        // Names such as "self" parse to 0, and a number with trailing text leaves *end set; both
        // are skipped.
        if (pid <= 0 || *end || !OwnProcess(pid_t(pid))) continue;
        PROCESSENTRY32 entry{};
        // Take copies the entire entry out, so this size lets the caller pass the same struct to
        // the next call.
        entry.dwSize = sizeof entry;
        entry.th32ProcessID = DWORD(pid);
        entry.cntThreads = 1;
        std::string program = ProgramOf(pid_t(pid));
        // "/usr/bin/foo" has its last slash at 8, so the name starts at 9. With an empty path
        // rfind gives npos, which plus 1 wraps to 0: the process is still listed, with an empty
        // name.
        const std::string name = program.substr(program.rfind('/') + 1);
        snprintf(entry.szExeFile, sizeof entry.szExeFile, "%s", name.c_str());
        snapshot->entries.push_back(entry);
    }
    closedir(proc);
    return VxHandleInsert(snapshot);
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return Take(snapshot, entry, true);
}

BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return Take(snapshot, entry, false);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    const pid_t pid = pid_t(processId);
    // Another user's process is not this user's to look into, as a desktop user on Windows finds.
    if (pid <= 0 || !OwnProcess(pid)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto process = std::make_shared<OpenedProcess>();
    process->pid = pid;
    process->started = StartTime(pid);
    // The process can exit between the ownership check and this read.
    if (!process->started) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return VxHandleInsert(process);
}

DWORD GetModuleFileNameExA(HANDLE handle, HMODULE module, LPSTR fileName, DWORD size) {
    auto process = VxHandleGet<OpenedProcess>(handle);
    if (!process || module || !fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The path is read before the start time is compared: a match then shows the pid had not
    // passed to another process when the link was read.
    std::string program = ProgramOf(process->pid);
    // The pid now names another program when its start time changed.
    if (program.empty() || StartTime(process->pid) != process->started) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A size of 5 copies 4 bytes and the terminator, and returns 4; size 0 was refused above, so
    // size - 1 cannot wrap.
    const size_t copied = std::min<size_t>(program.size(), size - 1);
    memcpy(fileName, program.data(), copied);
    fileName[copied] = 0;
    return DWORD(copied);
}

BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam) {
    if (!enumProc) return FALSE;
    for (HWND window : VxAllWindows()) {
        auto data = VxFindWindowData(window);
        // A handle whose data is no longer found is passed over, as child windows are.
        if (!data || (data->style & WS_CHILD)) continue;
        if (!enumProc(window, lParam)) return TRUE;
    }
    for (HWND alias : VxPeerAliases())
        if (!enumProc(alias, lParam)) return TRUE;
    return TRUE;
}
