// Files over POSIX: file handles (open, read, write, seek, size, locks, times) and the error and temporary-file
// helpers the file parts share. Every name goes through VxResolvePath; the other file parts sit beside this one.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "win32/fileapi.h"
#include "win32/files_internal.h"
#include "win32/handle_table.h"
#include "win32/layer.h"
#include "win32/path_internal.h"

namespace vxpath {

// Callers pass errno by value, so the stat below may overwrite it without harm. The path serves
// only the ENOENT case, to tell a missing folder from a missing file.
uint32_t ErrorFromErrno(int e, const std::string& path) {
    switch (e) {
        case ENOENT: {
            if (!path.empty()) {
                std::string folder, name;
                SplitLast(path, folder, name);
                // For "/data/logs/a.txt" with no "/data/logs" the answer is ERROR_PATH_NOT_FOUND;
                // if that folder exists, it is ERROR_FILE_NOT_FOUND. An empty path or an empty
                // folder part skips the check and gives the latter.
                struct stat st;
                if (!folder.empty() && stat(folder.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
            }
            return ERROR_FILE_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case EBADF:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        // Every unlisted code lands here, so an errno that callers must tell apart needs a case of
        // its own.
        default:
            return ERROR_WRITE_FAULT;
    }
}

// Returns a write-only descriptor that the caller must close, and sets tempPath only on success;
// on -1 the reason is in errno. The file lies in the target's own folder, so a later rename stays
// on one file system and can replace the target in one step.
int CreateTempBeside(const std::string& target, std::string& tempPath, mode_t mode) {
    std::string folder, name;
    SplitLast(target, folder, name);
    // The prefix always ends in a slash: an empty folder gives "./", "/" stays "/", and "/data"
    // becomes "/data/".
    std::string prefix = folder.empty() ? std::string("./") : folder == "/" ? folder : folder + "/";
    // Shared by all threads of the process and raised atomically, so two calls here never build
    // the same name.
    static std::atomic<uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A name nobody can foretell, created exclusively: a file or a link planted beside the target is never
        // opened, and two writers never share a temporary file.
        uint64_t nonce = 0;
        if (getrandom(&nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce)) nonce = 0;
        char unique[64];
        // TemporaryWriter reads the process id back out of this name, so the id must stay first,
        // in decimal, with a dash after it. Process 4120 on its first call gets "4120-1-" and
        // sixteen hex digits. The longest possible text is about 50 characters, which fits the
        // buffer.
        snprintf(unique, sizeof unique, "%d-%llu-%016llx", static_cast<int>(getpid()),
                 static_cast<unsigned long long>(++counter), static_cast<unsigned long long>(nonce));
        std::string candidate = prefix + ".vxtmp-" + unique;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        // Only a name already taken is worth another try; a missing folder or a full disk would
        // fail the same way each time.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Sets both access and modification time from VxNowUtcMillis. When ClockIsSystems holds, the times
// the kernel has already written are left alone.
void StampWithClock(int fd) {
    if (vxpath::ClockIsSystems()) return;
    const int64_t now = VxNowUtcMillis();
    // Division in C++ rounds toward zero, but the nanosecond part of a timespec may not be
    // negative, so times before 1970 are rounded down instead. For now = -1 this gives seconds =
    // -1 and millis = 999; for now = -1000 the remainder is 0 and seconds stays -1.
    const int64_t seconds = now / 1000 - (now % 1000 < 0);
    const int64_t millis = now - seconds * 1000;
    const timespec at{static_cast<time_t>(seconds), static_cast<long>(millis * 1000000)};
    const timespec times[2] = {at, at};
    // The result is ignored, so a file system that refuses the times does not turn a finished
    // write into a failure.
    futimens(fd, times);
}

}  // namespace vxpath

namespace {

// The writer's process id in a temporary's name (".vxtmp-<pid>-<count>-<nonce>"); 0 when the name is not one.
pid_t TemporaryWriter(const char* name) {
    static const char kPrefix[] = ".vxtmp-";
    if (strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return 0;
    char* end = nullptr;
    const long pid = strtol(name + sizeof kPrefix - 1, &end, 10);
    // Both tests are needed: ".vxtmp-4120-7-..." yields 4120, while ".vxtmp-abc" parses as 0 and
    // ".vxtmp-4120" lacks the dash, so both yield 0 and the file is left alone.
    return pid > 0 && end && *end == '-' ? static_cast<pid_t>(pid) : 0;
}

// Returns how many files were removed in this folder and those below it. Whatever can't be opened,
// examined or unlinked is passed over, so one bad entry does not stop the sweep.
int RemoveStaleIn(const std::string& folder, int depth) {
    // Deep enough for every folder the terminal writes; a loop of links ends here.
    if (depth > 16) return 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    // Subfolders are collected first and entered after closedir, so the recursion holds at most
    // one directory stream open however deep it goes.
    std::vector<std::string> below;
    while (const dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        // lstat describes a link itself rather than what it points to, so a link to a folder is
        // not counted as a folder and the sweep does not follow it out of the tree.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            below.push_back(path);
            continue;
        }
        const pid_t writer = TemporaryWriter(e->d_name);
        // Skips ordinary files and this process's own temporaries, which another thread may still
        // be filling.
        if (!writer || writer == getpid()) continue;
        // A writer that still runs may rename it into place at any moment.
        if (kill(writer, 0) == 0 || errno != ESRCH) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    closedir(dir);
    for (const std::string& path : below) removed += RemoveStaleIn(path, depth + 1);
    return removed;
}

}  // namespace

// Returns the number of files removed, and 0 for a null or empty folder.
int VxRemoveStaleTemporaries(const char* systemFolder) {
    if (!systemFolder || !*systemFolder) return 0;
    std::string folder = vxfiles::Resolve(systemFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return RemoveStaleIn(folder, 0);
}

using namespace vxfiles;

// ---- file handles ----

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE /*hTemplateFile*/) {
    // Failure is reported as INVALID_HANDLE_VALUE, not null, with the reason in the last error.
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = Resolve(lpFileName);
    bool wantRead = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL);
    bool wantWrite = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    int flags = O_CLOEXEC;
    switch (dwCreationDisposition) {
        case CREATE_NEW:
            // O_EXCL makes the existence test and the creation one step, so of two callers racing
            // for the same name only one succeeds.
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            if (!wantWrite) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // Truncation needs a writable descriptor even when the caller only asked to read.
    if ((wantRead && wantWrite) || ((flags & O_TRUNC) && !wantWrite))
        flags |= O_RDWR;
    else if (wantWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;

    // This must come before open, which may create the file. The answer is used three times: to
    // refuse folders, to decide whether to stamp a new file, and to report ERROR_ALREADY_EXISTS.
    struct stat before;
    bool existed = stat(path.c_str(), &before) == 0;
    // A read-only open of a folder succeeds on Linux, so the refusal has to be made here. A folder
    // gets through only with FILE_FLAG_BACKUP_SEMANTICS and without write access.
    if (existed && S_ISDIR(before.st_mode) && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The mode counts only when open creates the file, and the umask is taken from it. A new file
    // made with 0444 can still be written through this descriptor, as permissions are checked at
    // later opens.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(path.c_str(), flags, mode);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    // Creating or truncating has just set the kernel's time on the file; an existing file that was
    // merely opened keeps its times.
    if ((flags & O_TRUNC) || !existed) vxpath::StampWithClock(fd);
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->path = vxpath::Absolute(path);
    file->deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    file->inheritable = lpSecurityAttributes && lpSecurityAttributes->bInheritHandle;
    HANDLE h = VxHandleInsert(file);
    bool reportsExisting = dwCreationDisposition == OPEN_ALWAYS || dwCreationDisposition == CREATE_ALWAYS;
    // The last error is set on success too, because callers read it to tell a new file from an old
    // one: OPEN_ALWAYS on an existing file returns a valid handle together with
    // ERROR_ALREADY_EXISTS.
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    // Cleared first, so every early failure below leaves a count of 0 rather than a stale one.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_INVALID_PARAMETER);
    if (file->pipe) return ReadPipe(*file, static_cast<char*>(lpBuffer), nNumberOfBytesToRead, lpNumberOfBytesRead);
    auto* out = static_cast<char*>(lpBuffer);
    // With an OVERLAPPED the offset comes from its two halves: OffsetHigh 1 and Offset 16 give
    // 4294967312. The pread below then leaves the handle's own position where it was.
    off_t at = lpOverlapped
                   ? static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset)
                   : 0;
    DWORD total = 0;
    // read may return fewer bytes than asked, so the loop runs until the buffer is full, the file
    // ends or an error comes.
    while (total < nNumberOfBytesToRead) {
        size_t want = nNumberOfBytesToRead - total;
        ssize_t n = lpOverlapped ? pread(file->fd, out + total, want, at + total) : read(file->fd, out + total, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
            return Fail(ErrorFromErrno(errno));
        }
        // The end of the file is no error: the call returns TRUE with a short count, or 0 if
        // nothing was left.
        if (n == 0) break;
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (!lpBuffer && nNumberOfBytesToWrite) return Fail(ERROR_INVALID_PARAMETER);
    // Tested before anything is written and ahead of the pipe branch, so an injected fault hits
    // pipes and files alike and leaves the count at 0.
    if (VxFaultHit(VxFault::FileWrite)) return Fail(ERROR_WRITE_FAULT);
    if (file->pipe)
        return WritePipe(*file, static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite, lpNumberOfBytesWritten);
    const auto* in = static_cast<const char*>(lpBuffer);
    off_t at = lpOverlapped
                   ? static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset)
                   : 0;
    DWORD total = 0;
    while (total < nNumberOfBytesToWrite) {
        size_t want = nNumberOfBytesToWrite - total;
        ssize_t n = lpOverlapped ? pwrite(file->fd, in + total, want, at + total) : write(file->fd, in + total, want);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno and would loop forever if retried, so it is
        // reported as a full disk. The count still tells how many bytes went out before the
        // failure.
        if (n <= 0) {
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
            return Fail(n < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL);
        }
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
    // Stamped once after the last write, since each write sets the kernel's time again.
    vxpath::StampWithClock(file->fd);
    return TRUE;
}

namespace {

// Shared by both SetFilePointer forms. On failure the last error is set and position is left
// untouched.
bool Seek(HANDLE hFile, int64_t distance, DWORD method, int64_t& position) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
    off_t r = lseek(file->fd, static_cast<off_t>(distance), whence);
    // The whence value is already known to be valid, so EINVAL here means that the resulting
    // offset is out of range, as when moving back 10 bytes from position 4.
    if (r < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    position = r;
    return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    // The low half passes through uint32_t so that its sign does not spill into the high half:
    // high -1 and low -10 join to -10. Without a high pointer the low half alone is signed; with
    // one, high 0 and low -1 mean 4294967295.
    int64_t distance =
        lpDistanceToMoveHigh
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                   static_cast<uint32_t>(lDistanceToMove))
            : static_cast<int64_t>(lDistanceToMove);
    int64_t position = 0;
    if (!Seek(hFile, distance, dwMoveMethod, position)) return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
    // A position whose low half is all ones is told from a failure by the cleared last error.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
    int64_t position = 0;
    if (!Seek(hFile, liDistanceToMove.QuadPart, dwMoveMethod, position)) return FALSE;
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto file = VxHandleGet<FileObject>(hFile);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    // INVALID_FILE_SIZE is also the low half of some real sizes, such as 4294967295 bytes, so the
    // cleared error marks success.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    auto file = VxHandleGet<FileObject>(hFile);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
    if (lpFileSize) lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    // A move by 0 only reads the position. The file is cut there, or grown with zero bytes if the
    // position lies past its end.
    off_t at = lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd, at) != 0) return Fail(ErrorFromErrno(errno));
    vxpath::StampWithClock(file->fd);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    // EINVAL means that the descriptor, a pipe for example, does not support syncing, and this
    // counts as success.
    if (fdatasync(file->fd) != 0 && errno != EINVAL) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

// Open-file-description locks belong to the handle, as Win32's do, rather than to the whole process.
static BOOL SetRangeLock(HANDLE hFile, DWORD offsetLow, DWORD offsetHigh, DWORD countLow, DWORD countHigh, short type) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    uint64_t count = (static_cast<uint64_t>(countHigh) << 32) | countLow;
    // A length of 0 would mean "to the end of the file, however far it grows" to fcntl, so it is
    // refused. The subtraction tests the end of the range without overflow: it is reached only
    // when offset fits in INT64_MAX.
    if (count == 0 || offset > INT64_MAX || count > static_cast<uint64_t>(INT64_MAX) - offset)
        return Fail(ERROR_INVALID_PARAMETER);
    // The braces zero the whole structure; open-file-description locks require l_pid to be 0.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(count);
    // F_OFD_SETLK does not wait: a range held through another open file description fails at once
    // with ERROR_LOCK_VIOLATION.
    if (fcntl(file->fd, F_OFD_SETLK, &range) != 0)
        return Fail(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : ErrorFromErrno(errno));
    return TRUE;
}

BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh) {
    return SetRangeLock(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh,
                        F_WRLCK);
}

BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh) {
    return SetRangeLock(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh,
                        F_UNLCK);
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
    auto file = VxHandleGet<FileObject>(hFile);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
    // An empty name with AT_EMPTY_PATH refers to the descriptor itself, so the answer holds even
    // if the file has been renamed since.
    if (lpCreationTime) *lpCreationTime = CreationTimeOf(file->fd, "", AT_EMPTY_PATH, st);
    if (lpLastAccessTime) *lpLastAccessTime = FromTimespec(st.st_atim);
    if (lpLastWriteTime) *lpLastWriteTime = FromTimespec(st.st_mtim);
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* /*lpCreationTime*/, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    // A null or zero time leaves that time as it is; Linux has no settable creation time.
    auto pick = [](const FILETIME* ft) {
        // UTIME_OMIT in the nanosecond field tells futimens to leave that time unchanged. A
        // FILETIME with all bits set is treated the same way as a null or zero one.
        struct timespec ts {
            0, UTIME_OMIT
        };
        if (ft && Ticks(*ft) != 0 && Ticks(*ft) != ~0ull) ts = ToTimespec(*ft);
        return ts;
    };
    struct timespec times[2] = {pick(lpLastAccessTime), pick(lpLastWriteTime)};
    if (futimens(file->fd, times) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
}
