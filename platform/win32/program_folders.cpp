// Folders, the program and its command line: the current folder, the program's path, the temporary folder, full
// path names and the command line.
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string>

#include "win32/files_internal.h"

using namespace vxfiles;

// Answers Win32 folder, path and command-line calls from the POSIX process state. Caller paths
// pass through Resolve before use, and most results leave through CopyOut, which takes the
// caller's buffer and its size. Failures set the last error and return 0 or FALSE.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    return CopyOut(buf, nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName || !*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpPathName);
    if (chdir(path.c_str()) != 0) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, path));
    return TRUE;
}

// A path that does not fit is cut and still terminated: 10 characters into nSize 8 stores 7 and a
// NUL and returns 8, so a return equal to nSize means truncation.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string path;
    if (hModule && !VxModulePath(hModule, path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A null hModule skips the lookup and leaves path empty, which selects the program's own name.
    if (path.empty()) path = VxModuleFileName();
    if (path.size() >= nSize) {
        memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

// An empty TMPDIR counts as unset, and the result ends in a slash, so callers can append a file
// name directly.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    const char* env = getenv("TMPDIR");
    std::string path = env && *env ? env : "/tmp";
    if (path.back() != '/') path += '/';
    return CopyOut(path, nBufferLength, lpBuffer);
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    if (lpFilePart) *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = vxpath::Absolute(Resolve(lpFileName));
    DWORD r = CopyOut(full, nBufferLength, lpBuffer);
    // Set only when the result is shorter than the buffer; for "/a/b.txt" the last slash is at 2,
    // so the part starts at lpBuffer + 3.
    if (r < nBufferLength && lpFilePart && full.back() != '/') *lpFilePart = lpBuffer + full.rfind('/') + 1;
    return r;
}

LPSTR GetCommandLineA() {
    // Callers keep the pointer for the life of the process; every text handed out stays alive.
    static std::mutex mutex;
    static auto* lines = new std::deque<std::string>;
    std::string line = VxCommandLine();
    std::lock_guard lock(mutex);
    // Appending to a deque leaves existing strings in place, so pointers returned earlier stay
    // valid; a vector could move them.
    if (lines->empty() || lines->back() != line) lines->push_back(line);
    return lines->back().data();
}
