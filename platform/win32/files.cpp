// Files and folders over POSIX: file and find handles, file times, mapping, folders, the program's path and
// command line, disk space and the program's version information. Every name goes through VxResolvePath.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/layer.h"
#include "win32/path_internal.h"

namespace vxpath {

uint32_t ErrorFromErrno(int e, const std::string& path) {
    switch (e) {
        case ENOENT: {
            if (!path.empty()) {
                std::string folder, name;
                SplitLast(path, folder, name);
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
        default:
            return ERROR_WRITE_FAULT;
    }
}

int CreateTempBeside(const std::string& target, std::string& tempPath, mode_t mode) {
    std::string folder, name;
    SplitLast(target, folder, name);
    std::string prefix = folder.empty() ? std::string("./") : folder == "/" ? folder : folder + "/";
    static std::atomic<uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A name nobody can foretell, created exclusively: a file or a link planted beside the target is never
        // opened, and two writers never share a temporary file.
        uint64_t nonce = 0;
        if (getrandom(&nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce)) nonce = 0;
        char unique[64];
        snprintf(unique, sizeof unique, "%d-%llu-%016llx", static_cast<int>(getpid()),
                 static_cast<unsigned long long>(++counter), static_cast<unsigned long long>(nonce));
        std::string candidate = prefix + ".vxtmp-" + unique;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace vxpath

namespace {

using vxpath::ErrorFromErrno;

struct FileObject : VxHandleObject {
    int fd = -1;
    std::string path;
    bool deleteOnClose = false;
    // The descriptor stays open until the last user lets go, so a read racing CloseHandle never meets a
    // descriptor number the system has handed to someone else.
    ~FileObject() override {
        if (deleteOnClose) unlink(path.c_str());
        if (fd >= 0) close(fd);
    }
};

struct FindObject : VxHandleObject {
    std::mutex mutex;
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

struct MappingObject : VxHandleObject {
    int fd = -1;
    uint64_t size = 0;
    DWORD protect = 0;
    ~MappingObject() override {
        if (fd >= 0) close(fd);
    }
};

std::mutex gViewMutex;
std::map<uintptr_t, size_t>& Views() {
    static auto* views = new std::map<uintptr_t, size_t>;
    return *views;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kTicksPerDay = 86400LL * kTicksPerSecond;

uint64_t Ticks(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromTicks(uint64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

FILETIME FromTimespec(const struct timespec& ts) {
    return FromTicks(static_cast<uint64_t>(ts.tv_sec * kTicksPerSecond + ts.tv_nsec / 100 + kUnixEpochTicks));
}

struct timespec ToTimespec(const FILETIME& ft) {
    int64_t unixTicks = static_cast<int64_t>(Ticks(ft)) - kUnixEpochTicks;
    int64_t sec = unixTicks / kTicksPerSecond;
    int64_t rem = unixTicks % kTicksPerSecond;
    if (rem < 0) {
        rem += kTicksPerSecond;
        --sec;
    }
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(rem * 100);
    return ts;
}

DWORD AttributesOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Linux keeps a birth time only on some file systems; the last write stands in where it is missing.
FILETIME CreationTimeOf(int dirfd, const char* path, int flags, const struct stat& st) {
    struct statx sx;
    if (statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        struct timespec ts {
            static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)
        };
        return FromTimespec(ts);
    }
    return FromTimespec(st.st_mtim);
}

// The Win32 answer for a text handed back in a caller's buffer: its length when it fits, else the size needed.
DWORD CopyOut(const std::string& text, DWORD size, LPSTR buffer) {
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

std::string Resolve(LPCSTR name) {
    return VxResolvePath(name);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies source into a temporary file beside target, with the source's mode and times, and renames it into
// place, so an interrupted copy never leaves a half-written target.
BOOL CopyResolved(const std::string& source, const std::string& target, bool failIfExists) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(ErrorFromErrno(errno, source));
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0) {
        if (SameFile(st, existing)) {
            close(in);
            return Fail(ERROR_SHARING_VIOLATION);
        }
        if (failIfExists) {
            close(in);
            return Fail(ERROR_FILE_EXISTS);
        }
        if (S_ISDIR(existing.st_mode)) {
            close(in);
            return Fail(ERROR_ACCESS_DENIED);
        }
    }
    std::string temp;
    int out = vxpath::CreateTempBeside(target, temp);
    if (out < 0) {
        DWORD error = ErrorFromErrno(errno, target);
        close(in);
        return Fail(error);
    }
    DWORD error = 0;
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = ErrorFromErrno(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n && !error;) {
            ssize_t w = write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                error = ErrorFromErrno(w < 0 ? errno : ENOSPC);
            else
                done += w;
        }
        if (error) break;
    }
    close(in);
    if (!error) {
        fchmod(out, st.st_mode & 07777);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    if (close(out) != 0 && !error) error = ErrorFromErrno(errno);
    if (!error) {
        int r = failIfExists ? renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
                             : rename(temp.c_str(), target.c_str());
        if (r != 0) error = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno, target);
    }
    if (error) {
        unlink(temp.c_str());
        return Fail(error);
    }
    return TRUE;
}

}  // namespace

// ---- file handles ----

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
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

    struct stat before;
    bool existed = stat(path.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode) && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(path.c_str(), flags, mode);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->path = vxpath::Absolute(path);
    file->deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    HANDLE h = VxHandleInsert(file);
    bool reportsExisting = dwCreationDisposition == OPEN_ALWAYS || dwCreationDisposition == CREATE_ALWAYS;
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_INVALID_PARAMETER);
    auto* out = static_cast<char*>(lpBuffer);
    off_t at = lpOverlapped
                   ? static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset)
                   : 0;
    DWORD total = 0;
    while (total < nNumberOfBytesToRead) {
        size_t want = nNumberOfBytesToRead - total;
        ssize_t n = lpOverlapped ? pread(file->fd, out + total, want, at + total) : read(file->fd, out + total, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
            return Fail(ErrorFromErrno(errno));
        }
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
    if (VxFaultHit(VxFault::FileWrite)) return Fail(ERROR_WRITE_FAULT);
    const auto* in = static_cast<const char*>(lpBuffer);
    off_t at = lpOverlapped
                   ? static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset)
                   : 0;
    DWORD total = 0;
    while (total < nNumberOfBytesToWrite) {
        size_t want = nNumberOfBytesToWrite - total;
        ssize_t n = lpOverlapped ? pwrite(file->fd, in + total, want, at + total) : write(file->fd, in + total, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
            return Fail(n < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL);
        }
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
    return TRUE;
}

namespace {

bool Seek(HANDLE hFile, int64_t distance, DWORD method, int64_t& position) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
    off_t r = lseek(file->fd, static_cast<off_t>(distance), whence);
    if (r < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    position = r;
    return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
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
    off_t at = lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd, at) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (fdatasync(file->fd) != 0 && errno != EINVAL) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

// Open-file-description locks belong to the handle, as Win32's do, rather than to the whole process.
static BOOL SetRangeLock(HANDLE hFile, DWORD offsetLow, DWORD offsetHigh, DWORD countLow, DWORD countHigh, short type) {
    auto file = VxHandleGet<FileObject>(hFile);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    uint64_t count = (static_cast<uint64_t>(countHigh) << 32) | countLow;
    if (count == 0 || offset > INT64_MAX || count > static_cast<uint64_t>(INT64_MAX) - offset)
        return Fail(ERROR_INVALID_PARAMETER);
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(count);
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

// ---- files and folders by name ----

BOOL DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpFileName);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno, path));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0) return Fail(ErrorFromErrno(errno, path));
    return TRUE;
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string source = Resolve(lpExistingFileName);
    std::string target = Resolve(lpNewFileName);
    struct stat from;
    if (lstat(source.c_str(), &from) != 0) return Fail(ErrorFromErrno(errno, source));
    struct stat to;
    bool targetExists = lstat(target.c_str(), &to) == 0;
    if (targetExists && SameFile(from, to)) {
        // The same file under another spelling: a change of case renames it to the spelling given.
        std::string folder, name, givenFolder, givenName;
        vxpath::SplitLast(target, folder, name);
        vxpath::SplitLast(vxpath::NativeSeparators(lpNewFileName), givenFolder, givenName);
        if (name == givenName) return TRUE;
        target = folder.empty() ? givenName : folder + (folder == "/" ? "" : "/") + givenName;
        targetExists = false;
    }
    bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    if (targetExists && !replace) return Fail(ERROR_ALREADY_EXISTS);
    if (targetExists && (S_ISDIR(to.st_mode) || S_ISDIR(from.st_mode))) return Fail(ERROR_ACCESS_DENIED);
    int r = replace ? rename(source.c_str(), target.c_str())
                    : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (r != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without no-replace renames: the existence check above stands in.
        r = rename(source.c_str(), target.c_str());
    }
    if (r == 0) return TRUE;
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && S_ISREG(from.st_mode)) {
        if (!CopyResolved(source, target, !replace)) return FALSE;
        if (unlink(source.c_str()) != 0) return Fail(ErrorFromErrno(errno, source));
        return TRUE;
    }
    return Fail(ErrorFromErrno(errno, target));
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    return CopyResolved(Resolve(lpExistingFileName), Resolve(lpNewFileName), bFailIfExists);
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
    if (!lpPathName || !*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpPathName);
    if (mkdir(path.c_str(), 0777) != 0)
        return Fail(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                    : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                      : ErrorFromErrno(errno, path));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName || !*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpPathName);
    if (rmdir(path.c_str()) != 0)
        return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY
                    : errno == ENOTDIR                    ? ERROR_DIRECTORY
                                                          : ErrorFromErrno(errno, path));
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = Resolve(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
    if (!lpFileName || !*lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno, path));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    data.dwFileAttributes = AttributesOf(st);
    data.ftCreationTime = CreationTimeOf(AT_FDCWD, path.c_str(), 0, st);
    data.ftLastAccessTime = FromTimespec(st.st_atim);
    data.ftLastWriteTime = FromTimespec(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    memcpy(lpFileInformation, &data, sizeof data);
    return TRUE;
}

// ---- find handles ----

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFileName || !*lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string native = vxpath::NativeSeparators(lpFileName);
    std::string folder, mask;
    vxpath::SplitLast(native, folder, mask);
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string resolvedFolder = folder.empty() ? std::string(".") : folder == "/" ? folder : Resolve(folder.c_str());
    DIR* dir = opendir(resolvedFolder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // '*' and '?' lie below the trail-byte range, so a plain search finds them.
    bool wild = mask.find_first_of("*?") != std::string::npos;
    bool everything = mask == "*" || mask == "*.*";  // "*.*" also matches names without a dot
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string_view name(e->d_name);
        if (resolvedFolder == "/" && (name == "." || name == "..")) continue;
        if (name.size() >= MAX_PATH) continue;
        bool match = everything ? true : wild ? vxpath::WildcardMatch(mask, name) : vxpath::NameEquals(mask, name);
        if (match) names.emplace_back(name);
    }
    // Listed in name order, as NTFS lists them, so callers see one order on every run.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        std::string fa = vxpath::FoldCase(a), fb = vxpath::FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    auto find = std::make_shared<FindObject>();
    int dfd = dirfd(dir);
    for (const auto& name : names) {
        struct stat st;
        if (fstatat(dfd, name.c_str(), &st, 0) != 0 && fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        WIN32_FIND_DATAA data{};
        data.dwFileAttributes = AttributesOf(st);
        data.ftCreationTime = CreationTimeOf(dfd, name.c_str(), 0, st);
        data.ftLastAccessTime = FromTimespec(st.st_atim);
        data.ftLastWriteTime = FromTimespec(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
        memcpy(data.cFileName, name.c_str(), name.size() + 1);
        find->entries.push_back(data);
    }
    closedir(dir);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->entries[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return VxHandleInsert(find);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    auto find = VxHandleGet<FindObject>(hFindFile);
    if (!find) return Fail(ERROR_INVALID_HANDLE);
    if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(find->mutex);
    if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!VxHandleGet<FindObject>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
    return VxHandleClose(hFindFile) ? TRUE : FALSE;
}

// ---- file times ----

namespace {

// Days since 1970-01-01 to a civil date and back (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    if (m <= 2) --y;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr int64_t kDays1601To1970 = 134774;

// The local zone's current offset from UTC, as Win32 applies it to file times.
int64_t LocalBiasTicks() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime) return Fail(ERROR_INVALID_PARAMETER);
    uint64_t ticks = Ticks(*lpFileTime);
    if (ticks > 0x7FFFFFFFFFFFFFFFull) return Fail(ERROR_INVALID_PARAMETER);
    int64_t days = static_cast<int64_t>(ticks / kTicksPerDay);
    uint64_t rest = ticks % kTicksPerDay;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days - kDays1601To1970, y, m, d);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
    *lpSystemTime = st;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    if (!lpSystemTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
    const SYSTEMTIME& st = *lpSystemTime;
    static const unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wHour > 23 ||
        st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return Fail(ERROR_INVALID_PARAMETER);
    bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    unsigned monthDays = kMonthDays[st.wMonth - 1] + (st.wMonth == 2 && leap ? 1 : 0);
    if (st.wDay > monthDays) return Fail(ERROR_INVALID_PARAMETER);
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    int64_t ticks = days * kTicksPerDay + (st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond) * kTicksPerSecond +
                    st.wMilliseconds * 10000LL;
    *lpFileTime = FromTicks(static_cast<uint64_t>(ticks));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) return Fail(ERROR_INVALID_PARAMETER);
    *lpLocalFileTime = FromTicks(Ticks(*lpFileTime) + static_cast<uint64_t>(LocalBiasTicks()));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    if (!lpLocalFileTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = FromTicks(Ticks(*lpLocalFileTime) - static_cast<uint64_t>(LocalBiasTicks()));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
    uint64_t a = Ticks(*lpFileTime1), b = Ticks(*lpFileTime2);
    return a < b ? -1 : a > b ? 1 : 0;
}

// ---- file mapping ----

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpFileMappingAttributes*/, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR /*lpName*/) {
    DWORD protect = flProtect & 0xFF;
    if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    auto mapping = std::make_shared<MappingObject>();
    mapping->protect = protect;
    if (hFile == INVALID_HANDLE_VALUE) {
        // Memory not backed by a named file; views of one mapping share it.
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        int fd = memfd_create("vxmapping", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
            if (fd >= 0) close(fd);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        mapping->fd = fd;
    } else {
        auto file = VxHandleGet<FileObject>(hFile);
        if (!file) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        int accessMode = fcntl(file->fd, F_GETFL) & O_ACCMODE;
        bool readable = accessMode == O_RDONLY || accessMode == O_RDWR;
        if (!readable || (protect == PAGE_READWRITE && accessMode != O_RDWR)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        struct stat st;
        if (fstat(file->fd, &st) != 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        uint64_t fileSize = static_cast<uint64_t>(st.st_size);
        if (size == 0) size = fileSize;
        if (size == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        if (size > fileSize) {
            // A writable mapping larger than its file grows the file, as Win32's does.
            if (protect != PAGE_READWRITE) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) {
                SetLastError(ErrorFromErrno(errno));
                return nullptr;
            }
        }
        // The mapping keeps the file open after the file handle is closed.
        mapping->fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
        if (mapping->fd < 0) {
            SetLastError(ErrorFromErrno(errno));
            return nullptr;
        }
    }
    mapping->size = size;
    SetLastError(ERROR_SUCCESS);
    return VxHandleInsert(mapping);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap) {
    auto mapping = VxHandleGet<MappingObject>(hFileMappingObject);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    if (offset >= mapping->size || (dwNumberOfBytesToMap && dwNumberOfBytesToMap > mapping->size - offset)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : static_cast<size_t>(mapping->size - offset);
    int prot = PROT_READ;
    int flags = MAP_SHARED;
    if (dwDesiredAccess & FILE_MAP_COPY && !(dwDesiredAccess & FILE_MAP_WRITE)) {
        prot |= PROT_WRITE;
        flags = MAP_PRIVATE;
    } else if (dwDesiredAccess & FILE_MAP_WRITE) {
        if (mapping->protect != PAGE_READWRITE) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        prot |= PROT_WRITE;
    }
    void* view = mmap(nullptr, length, prot, flags, mapping->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard lock(gViewMutex);
    Views()[reinterpret_cast<uintptr_t>(view)] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
    size_t length = 0;
    {
        std::lock_guard lock(gViewMutex);
        auto it = Views().find(reinterpret_cast<uintptr_t>(lpBaseAddress));
        if (it == Views().end()) return Fail(ERROR_INVALID_ADDRESS);
        length = it->second;
        Views().erase(it);
    }
    munmap(const_cast<void*>(lpBaseAddress), length);
    return TRUE;
}

// ---- folders, the program and its command line ----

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
    if (r < nBufferLength && lpFilePart && full.back() != '/') *lpFilePart = lpBuffer + full.rfind('/') + 1;
    return r;
}

LPSTR GetCommandLineA() {
    // Callers keep the pointer for the life of the process; every text handed out stays alive.
    static std::mutex mutex;
    static auto* lines = new std::deque<std::string>;
    std::string line = VxCommandLine();
    std::lock_guard lock(mutex);
    if (lines->empty() || lines->back() != line) lines->push_back(line);
    return lines->back().data();
}

// ---- disk space ----

namespace {

bool FileSystemOf(LPCSTR folder, struct statvfs& vfs) {
    std::string path = folder && *folder ? Resolve(folder) : std::string(".");
    if (statvfs(path.c_str(), &vfs) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, path));
        return false;
    }
    return true;
}

}  // namespace

BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    struct statvfs vfs;
    if (!FileSystemOf(lpDirectoryName, vfs)) return FALSE;
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = vfs.f_bavail * unit;
    if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = vfs.f_blocks * unit;
    if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = vfs.f_bfree * unit;
    return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters) {
    struct statvfs vfs;
    if (!FileSystemOf(lpRootPathName, vfs)) return FALSE;
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    const uint64_t sector = 512;
    uint64_t sectorsPerCluster = std::max<uint64_t>(1, unit / sector);
    uint64_t cluster = sectorsPerCluster * sector;
    auto clusters = [&](uint64_t blocks) {
        return static_cast<DWORD>(std::min<uint64_t>(blocks * unit / cluster, 0xFFFFFFFFull));
    };
    if (lpSectorsPerCluster) *lpSectorsPerCluster = static_cast<DWORD>(sectorsPerCluster);
    if (lpBytesPerSector) *lpBytesPerSector = static_cast<DWORD>(sector);
    if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = clusters(vfs.f_bavail);
    if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = clusters(vfs.f_blocks);
    return TRUE;
}

// ---- version information ----

namespace {

// The layout of the block GetFileVersionInfo hands out; only VerQueryValue reads it.
constexpr char kVersionMagic[4] = {'V', 'X', 'V', 'I'};
constexpr char kStringBlock[] = "080404b0";  // Chinese (PRC), Unicode code page, as the program declares it
constexpr size_t kFixedOffset = 8;
constexpr size_t kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);
constexpr size_t kStringsOffset = kTranslationOffset + 4;

bool BuildVersion(std::string& block) {
#if defined(VX_VERSION_MAJOR) && defined(VX_VERSION_MINOR)
    // An empty fourth number (a three-number project version) counts as 0.
    const DWORD major = (VX_VERSION_MAJOR + 0), minor = (VX_VERSION_MINOR + 0);
    const DWORD patch = (VX_VERSION_PATCH + 0), build = (VX_VERSION_BUILD + 0);
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = (major << 16) | (minor & 0xFFFF);
    fixed.dwFileVersionLS = fixed.dwProductVersionLS = (patch << 16) | (build & 0xFFFF);
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    fixed.dwFileType = VFT_APP;
    std::string version =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "." + std::to_string(build);
    block.assign(kStringsOffset, '\0');
    memcpy(&block[0], kVersionMagic, 4);
    memcpy(&block[kFixedOffset], &fixed, sizeof fixed);
    const uint32_t translation = 0x04B00804;  // language 0x0804, code page 1200
    memcpy(&block[kTranslationOffset], &translation, 4);
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"FileVersion", version},
                                      {"ProductVersion", version},
                                      {"ProductName", "衡舟"}}) {
        block += name;
        block += '\0';
        block += value;
        block += '\0';
    }
    block += '\0';
    uint32_t size = static_cast<uint32_t>(block.size());
    memcpy(&block[4], &size, 4);
    return true;
#else
    (void)block;
    return false;
#endif
}

// Only the program's own file carries version information; other files have none, as files without a version
// resource have none on Windows.
bool VersionOf(LPCSTR fileName, std::string& block) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::string path = vxpath::Absolute(Resolve(fileName));
    std::string program = vxpath::Absolute(VxModuleFileName());
    struct stat a, b;
    bool fileExists = stat(path.c_str(), &a) == 0;
    bool isProgram = path == program || (fileExists && stat(program.c_str(), &b) == 0 && SameFile(a, b));
    if (!isProgram) {
        SetLastError(fileExists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (!BuildVersion(block)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    return true;
}

std::vector<std::string> SubBlockParts(const char* subBlock) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = subBlock; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    std::string block;
    if (!VersionOf(lptstrFilename, block)) return 0;
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
    std::string block;
    if (!VersionOf(lptstrFilename, block)) return FALSE;
    if (!lpData || dwLen < block.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    memcpy(lpData, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (puLen) *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer) return Fail(ERROR_INVALID_PARAMETER);
    auto* block = static_cast<const char*>(pBlock);
    uint32_t size = 0;
    memcpy(&size, block + 4, 4);
    if (memcmp(block, kVersionMagic, 4) != 0 || size < kStringsOffset + 1) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    auto parts = SubBlockParts(lpSubBlock);
    auto answer = [&](size_t offset, UINT length) {
        *lplpBuffer = const_cast<char*>(block + offset);
        if (puLen) *puLen = length;
        return TRUE;
    };
    if (parts.empty()) return answer(kFixedOffset, sizeof(VS_FIXEDFILEINFO));
    if (parts.size() == 2 && vxpath::NameEquals(parts[0], "VarFileInfo") && vxpath::NameEquals(parts[1], "Translation"))
        return answer(kTranslationOffset, 4);
    if (parts.size() == 3 && vxpath::NameEquals(parts[0], "StringFileInfo") &&
        vxpath::NameEquals(parts[1], kStringBlock)) {
        size_t at = kStringsOffset;
        while (at < size && block[at]) {
            size_t nameLength = strnlen(block + at, size - at);
            size_t valueAt = at + nameLength + 1;
            if (valueAt >= size) break;
            size_t valueLength = strnlen(block + valueAt, size - valueAt);
            if (vxpath::NameEquals(std::string_view(block + at, nameLength), parts[2]))
                return answer(valueAt, static_cast<UINT>(valueLength + 1));
            at = valueAt + valueLength + 1;
        }
    }
    return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// ---- fopen-style helpers ----

int _access(const char* path, int mode) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    std::string resolved = Resolve(path);
    return access(resolved.c_str(), mode & (R_OK | W_OK));
}

FILE* VxFopen(const char* systemPath, const char* mode) {
    if (!systemPath || !*systemPath || !mode) {
        errno = ENOENT;
        return nullptr;
    }
    std::string resolved = Resolve(systemPath);
    return fopen(resolved.c_str(), mode);
}

std::string VxMountPoint(const char* systemPath) {
    std::string path = vxpath::Absolute(systemPath && *systemPath ? Resolve(systemPath) : std::string("."));
    struct stat st;
    // A folder that does not exist yet lies on the file system of its nearest existing parent.
    while (stat(path.c_str(), &st) != 0) {
        if (path == "/") return std::string();
        std::string folder, name;
        vxpath::SplitLast(path, folder, name);
        path = folder.empty() ? "/" : folder;
    }
    while (path != "/") {
        std::string folder, name;
        vxpath::SplitLast(path, folder, name);
        struct stat up;
        if (stat(folder.c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
        path = folder;
    }
    return path;
}
