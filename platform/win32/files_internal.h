// What the file parts of the layer share: the file handle's object, the Win32 failure answer, and the conversions
// between file times, POSIX times and attributes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/layer.h"
#include "win32/path_internal.h"

namespace vxfiles {

using vxpath::ErrorFromErrno;

struct FileObject : VxHandleObject {
    int fd = -1;
    std::string path;
    bool deleteOnClose = false;
    bool pipe = false;         // one end of an anonymous pipe (CreatePipe)
    bool inheritable = false;  // a started program may be given it as a standard handle
    // The descriptor stays open until the last user lets go, so a read racing CloseHandle never meets a
    // descriptor number the system has handed to someone else.
    ~FileObject() override {
        if (deleteOnClose) unlink(path.c_str());
        if (fd >= 0) close(fd);
    }
};

inline BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Reads and writes of a pipe end: a read returns what has arrived (waiting for the first byte), and a pipe whose
// other end is closed fails with ERROR_BROKEN_PIPE (reading, once drained) or ERROR_NO_DATA (writing).
BOOL ReadPipe(const FileObject& pipe, char* buffer, DWORD size, LPDWORD read);
BOOL WritePipe(const FileObject& pipe, const char* data, DWORD size, LPDWORD written);

// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kTicksPerDay = 86400LL * kTicksPerSecond;

inline uint64_t Ticks(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline FILETIME FromTicks(uint64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

inline FILETIME FromTimespec(const struct timespec& ts) {
    return FromTicks(static_cast<uint64_t>(ts.tv_sec * kTicksPerSecond + ts.tv_nsec / 100 + kUnixEpochTicks));
}

inline struct timespec ToTimespec(const FILETIME& ft) {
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

inline DWORD AttributesOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Linux keeps a birth time only on some file systems; the last write stands in where it is missing.
inline FILETIME CreationTimeOf(int dirfd, const char* path, int flags, const struct stat& st) {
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
inline DWORD CopyOut(const std::string& text, DWORD size, LPSTR buffer) {
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

inline std::string Resolve(LPCSTR name) {
    return VxResolvePath(name);
}

inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vxfiles
