// Processes and libraries over posix_spawn and dlopen. A program is started from an argument vector parsed by the
// Windows rules, never through a shell; `.\name.exe` is the file `name` in the program folder. Libraries load
// from the program folder only, and the system library names stand for this layer itself.
#include "win32/process.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "win32/fileapi.h"
#include "win32/files_internal.h"
#include "win32/layer.h"
#include "win32/synch.h"
#include "win32/waitable.h"

extern char** environ;

namespace {

std::string Fold(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return out;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && Fold(text.substr(text.size() - suffix.size())) == suffix;
}

bool HasProgramFolderPrefix(const std::string& name) {
    return name.size() >= 2 && name[0] == '.' && (name[1] == '\\' || name[1] == '/');
}

bool HasSeparator(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < name.size()) {
            ++i;  // a GBK trail byte may be 0x5C without being a separator
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') return true;
    }
    return false;
}

std::string Native(const std::string& systemPath) {
    return VxResolvePath(systemPath.c_str());
}

std::string ProgramFolder() {
    std::string self = VxModuleFileName();
    auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A program named as the system names it: `.\name.exe` in the program folder, a bare name in the program folder
// and then the current folder (no search path), any other path from the current folder. The program's file has
// no `.exe` (nor `.dll`, for a sibling library started as a program), so the name without it is tried first.
std::optional<std::string> FindProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::vector<std::string> bases;
    std::string rest = name;
    if (HasProgramFolderPrefix(name)) {
        rest = name.substr(2);
        bases = {ProgramFolder()};
    } else if (HasSeparator(name)) {
        bases = {std::string()};
    } else {
        bases = {ProgramFolder(), std::string()};
    }
    std::vector<std::string> names;
    if (EndsWithNoCase(rest, ".exe") || EndsWithNoCase(rest, ".dll")) names.push_back(rest.substr(0, rest.size() - 4));
    names.push_back(rest);
    for (const auto& base : bases)
        for (const auto& n : names) {
            std::string path = Native(base.empty() ? n : base + "/" + n);
            if (IsExecutableFile(path)) return path;
        }
    return std::nullopt;
}

// Splits a command line as the Windows C runtime does: blanks separate, quotes group, `\"` is a quote, 2n
// backslashes before a quote are n, `""` inside quotes is a quote. The first word (the program) ends at its
// closing quote and takes no escapes. GBK characters are kept whole.
std::vector<std::string> SplitCommandLine(const char* line, bool firstIsProgram) {
    std::vector<std::string> args;
    if (!line) return args;
    std::string s = line;
    size_t i = 0, n = s.size();
    auto skipBlanks = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    skipBlanks();
    if (firstIsProgram && i < n) {
        std::string program;
        if (s[i] == '"') {
            ++i;
            while (i < n && s[i] != '"') program += s[i++];
            if (i < n) ++i;
        }
        while (i < n && s[i] != ' ' && s[i] != '\t') program += s[i++];
        args.push_back(program);
    }
    for (;;) {
        skipBlanks();
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            auto c = static_cast<unsigned char>(s[i]);
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
                arg += s[i];
                arg += s[i + 1];
                i += 2;
                continue;
            }
            if (c == '\\') {
                size_t count = 0;
                while (i < n && s[i] == '\\') ++count, ++i;
                if (i < n && s[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += s[i++];
        }
        args.push_back(arg);
    }
    return args;
}

// A started program; its handle is signalled when it has ended. One reaper per program collects its status,
// so no ended program lingers.
class Process : public VxWaitable {
  public:
    bool Signaled(DWORD) const override { return exited; }
    pid_t pid = 0;
    bool exited = false;
    DWORD exitCode = STILL_ACTIVE;
    std::optional<DWORD> terminatedWith;
};

std::shared_ptr<Process> Watch(pid_t pid) {
    auto process = std::make_shared<Process>();
    process->pid = pid;
    auto reap = [process] {
        int status = 0;
        pid_t r;
        do r = waitpid(process->pid, &status, 0);
        while (r < 0 && errno == EINTR);
        {
            std::lock_guard lock(VxSyncMutex());
            if (process->terminatedWith)
                process->exitCode = *process->terminatedWith;
            else if (r > 0 && WIFEXITED(status))
                process->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            else if (r > 0 && WIFSIGNALED(status))
                process->exitCode = static_cast<DWORD>(128 + WTERMSIG(status));
            else
                process->exitCode = 0;
            process->exited = true;
        }
        VxSyncChanged();
    };
    try {
        std::thread(reap).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program runs on, but its end cannot be reported; blocking the caller until
        // it ends would be worse.
    }
    return process;
}

DWORD ErrorOf(int err) {
    switch (err) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

// The descriptors a program gets as its standard input, output and error (-1: /dev/null); the handles' objects
// are held so the descriptors stay open until the program has them.
struct StandardStreams {
    int fds[3] = {-1, -1, -1};
    std::shared_ptr<vxfiles::FileObject> held[3];
};

// Starts a program from an argument vector; 0 or the Win32 error.
DWORD Spawn(const std::string& path, const std::vector<std::string>& args, const std::string& folder,
            const std::vector<std::string>* environment, bool inheritHandles, std::shared_ptr<Process>& started,
            const StandardStreams* streams = nullptr) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment) {
        for (const auto& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (streams)
        for (int i = 0; i < 3; ++i) {
            if (streams->fds[i] >= 0)
                posix_spawn_file_actions_adddup2(&actions, streams->fds[i], i);
            else
                posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
        }
    // Without inheritance the program gets only the standard streams, as a Windows child gets no handles.
    if (!inheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    sigaddset(&reset, SIGPIPE);  // the sockets ignore SIGPIPE; the program must not inherit that
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &reset);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return ErrorOf(rc);
    started = Watch(pid);
    return 0;
}

bool IsPseudoProcess(HANDLE handle) {
    return reinterpret_cast<intptr_t>(handle) == -1;
}

// ---- shell opening ----

// The scheme of a web address ("http", "mailto" …), or empty for a path; a drive letter is no scheme.
std::string SchemeOf(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos || colon < 2) return std::string();
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return std::string();
    }
    return Fold(text.substr(0, colon));
}

std::optional<std::string> FindOpener() {
    const char* path = getenv("PATH");
    if (!path) return std::nullopt;
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/' && IsExecutableFile(dir + "/xdg-open")) return dir + "/xdg-open";
        start = end + 1;
    }
    return std::nullopt;
}

constexpr DWORD kOpenerVerdictMs = 3000;

HINSTANCE ShellResult(intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

HINSTANCE OpenWithDesktop(const std::string& target) {
    auto opener = FindOpener();
    if (!opener) return ShellResult(SE_ERR_NOASSOC);
    std::shared_ptr<Process> started;
    if (Spawn(*opener, {"xdg-open", target}, std::string(), nullptr, false, started) != 0)
        return ShellResult(SE_ERR_NOASSOC);
    // xdg-open ends at once with a status of its own when no program takes the address (no browser, no mail program,
    // no file manager); one still running after a moment has handed it on.
    HANDLE handle = VxHandleInsert(started);
    DWORD code = 0;
    const bool refused = WaitForSingleObject(handle, kOpenerVerdictMs) == WAIT_OBJECT_0 &&
                         GetExitCodeProcess(handle, &code) && code != 0;
    CloseHandle(handle);
    return ShellResult(refused ? SE_ERR_NOASSOC : 42);
}

// ---- libraries ----

const char* const kSystemLibraries[] = {"kernel32", "user32",  "gdi32",  "msimg32", "psapi", "dbghelp",
                                        "advapi32", "shell32", "ws2_32", "wsock32", "winmm", "ole32"};

struct Module {
    void* library = nullptr;
    std::string path;  // empty for the layer and the program
    int references = 0;
};

struct ModuleTable {
    std::mutex mutex;
    std::map<uintptr_t, Module> modules;
    uintptr_t next = 0x10000000;  // never reused
    HMODULE layer = nullptr;
    HMODULE program = nullptr;
};

ModuleTable& Modules() {
    static auto* table = new ModuleTable;
    return *table;
}

// Called with the table locked.
HMODULE AddModule(ModuleTable& t, void* library, const std::string& path) {
    uintptr_t id = t.next;
    t.next += 0x10000;
    t.modules[id] = Module{library, path, 1};
    return reinterpret_cast<HMODULE>(id);
}

// The layer's own shared library, found from one of its functions, so dlsym sees its exported Win32 names.
HMODULE LayerModule(ModuleTable& t) {
    if (!t.layer) {
        Dl_info info{};
        void* self = nullptr;
        if (dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) && info.dli_fname)
            self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        if (!self) self = dlopen(nullptr, RTLD_NOW);
        t.layer = AddModule(t, self, std::string());
    }
    return t.layer;
}

HMODULE ProgramModule(ModuleTable& t) {
    if (!t.program) t.program = AddModule(t, dlopen(nullptr, RTLD_NOW), std::string());
    return t.program;
}

enum class LibraryName { Refused, System, File };

// Sorts a library name: a system name, a file of the program folder (its candidate paths), or refused.
LibraryName ParseLibraryName(const std::string& given, std::vector<std::string>& candidates) {
    bool inProgramFolder = HasProgramFolderPrefix(given);
    std::string name = inProgramFolder ? given.substr(2) : given;
    if (name.empty() || name == "." || name == ".." || HasSeparator(name)) return LibraryName::Refused;
    std::string base = name;
    if (EndsWithNoCase(name, ".dll"))
        base = name.substr(0, name.size() - 4);
    else if (name.find('.') != std::string::npos)
        return LibraryName::File;  // another kind of file: nothing stands in for it
    if (base.empty()) return LibraryName::Refused;
    if (!inProgramFolder) {
        std::string folded = Fold(base);
        for (const char* system : kSystemLibraries)
            if (folded == system) return LibraryName::System;
    }
    std::string folder = ProgramFolder();
    candidates = {Native(folder + "/" + base + ".so"), Native(folder + "/lib" + base + ".so")};
    return LibraryName::File;
}

}  // namespace

// ---- processes ----

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION info) {
    std::vector<std::string> args = SplitCommandLine(commandLine, true);
    std::string programName = applicationName ? applicationName : (args.empty() ? std::string() : args[0]);
    if (args.empty()) args.push_back(programName);
    if (programName.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto program = FindProgram(programName);
    if (!program) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string folder;
    if (currentDirectory && *currentDirectory) {
        folder = Native(currentDirectory);
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    std::vector<std::string> env;
    if (environment) {
        for (const char* p = static_cast<const char*>(environment); *p; p += std::char_traits<char>::length(p) + 1)
            env.emplace_back(p);
    }
    std::optional<StandardStreams> streams;
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
        streams.emplace();
        const HANDLE given[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
        for (int i = 0; i < 3; ++i) {
            auto file = VxHandleGet<vxfiles::FileObject>(given[i]);
            if (!file || !file->inheritable || !inheritHandles) continue;
            streams->fds[i] = file->fd;
            streams->held[i] = std::move(file);
        }
    }
    std::shared_ptr<Process> process;
    DWORD error = Spawn(*program, args, folder, environment ? &env : nullptr, inheritHandles != FALSE, process,
                        streams ? &*streams : nullptr);
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    if (info) {
        info->hProcess = VxHandleInsert(process);
        info->hThread = VxHandleInsert(process);  // the program's main thread ends with it
        info->dwProcessId = static_cast<DWORD>(process->pid);
        info->dwThreadId = static_cast<DWORD>(process->pid);
    }
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (!file || !*file) return ShellResult(SE_ERR_FNF);
    std::string verb = operation ? Fold(operation) : std::string();
    if (!verb.empty() && verb != "open" && verb != "explore") return ShellResult(SE_ERR_NOASSOC);
    std::string target = file;
    std::string scheme = SchemeOf(target);
    if (!scheme.empty()) {
        // Addresses come from outside text: only web pages and mail are handed to the desktop.
        if (scheme != "http" && scheme != "https" && scheme != "mailto") return ShellResult(SE_ERR_ACCESSDENIED);
        return OpenWithDesktop(target);
    }
    if (auto program = FindProgram(target)) {
        std::vector<std::string> args{*program};
        for (auto& a : SplitCommandLine(parameters, false)) args.push_back(a);
        std::string folder = directory && *directory ? Native(directory) : std::string();
        if (!folder.empty() && !Exists(folder)) return ShellResult(SE_ERR_PNF);
        std::shared_ptr<Process> started;
        DWORD error = Spawn(*program, args, folder, nullptr, false, started);
        if (error == ERROR_FILE_NOT_FOUND) return ShellResult(SE_ERR_FNF);
        if (error == ERROR_ACCESS_DENIED) return ShellResult(SE_ERR_ACCESSDENIED);
        return ShellResult(error ? SE_ERR_NOASSOC : 42);
    }
    std::string path = Native(HasProgramFolderPrefix(target) ? ProgramFolder() + "/" + target.substr(2) : target);
    if (!Exists(path)) return ShellResult(SE_ERR_FNF);
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    return OpenWithDesktop(path);
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (IsPseudoProcess(handle)) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto process = VxHandleGet<Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(VxSyncMutex());
    *exitCode = process->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
    if (IsPseudoProcess(handle)) ExitProcess(exitCode);
    auto process = VxHandleGet<Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(VxSyncMutex());
    // Until the reaper has collected it the pid cannot have been reused, so the signal reaches our program.
    if (process->exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!process->terminatedWith) process->terminatedWith = exitCode;
    kill(process->pid, SIGKILL);
    return TRUE;
}

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

void ExitProcess(UINT exitCode) {
    fflush(nullptr);
    _exit(static_cast<int>(exitCode & 0xFF));
}

// ---- libraries ----

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::string> candidates;
    LibraryName kind = ParseLibraryName(fileName, candidates);
    if (kind == LibraryName::Refused) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ModuleTable& t = Modules();
    std::lock_guard lock(t.mutex);
    if (kind == LibraryName::System) return LayerModule(t);
    for (const auto& path : candidates) {
        if (!Exists(path)) continue;
        for (auto& [id, m] : t.modules)
            if (m.path == path) {
                ++m.references;
                return reinterpret_cast<HMODULE>(id);
            }
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        return AddModule(t, library, path);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    ModuleTable& t = Modules();
    std::lock_guard lock(t.mutex);
    if (!moduleName) return ProgramModule(t);
    std::vector<std::string> candidates;
    LibraryName kind = ParseLibraryName(moduleName, candidates);
    if (kind == LibraryName::System) return LayerModule(t);
    for (const auto& path : candidates)
        for (auto& [id, m] : t.modules)
            if (!m.path.empty() && m.path == path) return reinterpret_cast<HMODULE>(id);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    // A name whose pointer fits in 16 bits is an ordinal; no stand-in exports by ordinal.
    if (!procName || reinterpret_cast<uintptr_t>(procName) <= 0xFFFF) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* library;
    {
        ModuleTable& t = Modules();
        std::lock_guard lock(t.mutex);
        if (!module) module = ProgramModule(t);
        auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
        if (it == t.modules.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        library = it->second.library;
    }
    void* symbol = library ? dlsym(library, procName) : nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// The file behind a module handle: empty for the program (its path is VxModuleFileName), the library's path
// otherwise; false for a handle that is not loaded.
bool VxModulePath(HMODULE module, std::string& path) {
    ModuleTable& t = Modules();
    std::lock_guard lock(t.mutex);
    if (module == t.program) {
        path.clear();
        return true;
    }
    auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
    if (it == t.modules.end()) return false;
    if (module == t.layer) {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) && info.dli_fname) path = info.dli_fname;
        return true;
    }
    path = it->second.path;
    return true;
}

BOOL FreeLibrary(HMODULE module) {
    ModuleTable& t = Modules();
    void* library = nullptr;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
        if (it == t.modules.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (it->second.path.empty() || --it->second.references > 0) return TRUE;
        library = it->second.library;
        t.modules.erase(it);
    }
    dlclose(library);
    return TRUE;
}
