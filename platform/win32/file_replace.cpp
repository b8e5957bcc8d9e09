// Whole-file replacement: the one way a file is saved whole, through a unique temporary file beside it, a sync and a
// rename, so a crash or a second writer never leaves a torn file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "win32/file_replace_count.h"
#include "win32/fileapi.h"
#include "win32/layer.h"
#include "win32/path_internal.h"

namespace {

std::atomic<uint64_t> replacements{0};

bool WriteAll(int fd, const void* data, size_t size, int& error) {
    const char* at = static_cast<const char*>(data);
    while (size) {
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The rename is durable only once the folder that holds the name is synced.
void SyncFolderOf(const std::string& path) {
    std::string folder, name;
    vxpath::SplitLast(path, folder, name);
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

namespace vxpath {

uint32_t ReplaceResolved(const std::string& path, const void* data, size_t size, bool userOnly, bool sync) {
    if (size && !data) return ERROR_INVALID_PARAMETER;
    std::string target = path;
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
        // The rename replaces the file a link names, not the link.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            free(real);
        }
    }
    const bool existed = stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) return ERROR_ACCESS_DENIED;
    if (VxFaultHit(VxFault::FileWrite)) return ERROR_WRITE_FAULT;
    // The file is private until it holds its final mode, so a secret never sits in a file others could open; a new
    // file other than a private one takes the usual mode through the umask.
    const bool keepsMode = existed && !userOnly;
    std::string temp;
    int fd = CreateTempBeside(target, temp, userOnly || existed ? 0600 : 0666);
    if (fd < 0) return ErrorFromErrno(errno, target);
    int error = 0;
    bool ok = WriteAll(fd, data, size, error);
    if (ok && keepsMode && fchmod(fd, old.st_mode & 07777) != 0) ok = false, error = errno;
    if (ok && userOnly && fchmod(fd, 0600) != 0) ok = false, error = errno;
    if (ok) StampWithClock(fd);
    if (ok && sync && fsync(fd) != 0) ok = false, error = errno;
    if (close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        unlink(temp.c_str());
        return ErrorFromErrno(error, target);
    }
    if (sync) SyncFolderOf(target);
    replacements.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace vxpath

BOOL VxReplaceFileWhole(const char* systemPath, const void* data, size_t size, bool userOnly) {
    if (!systemPath || !*systemPath) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    uint32_t error = vxpath::ReplaceResolved(VxResolvePath(systemPath), data, size, userOnly, true);
    SetLastError(error);
    return error == 0;
}

uint64_t VxWholeFileReplaceCount() {
    return replacements.load(std::memory_order_relaxed);
}
