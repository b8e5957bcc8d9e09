// Files and folders by name: delete, move, copy, create and remove folders, attributes. Every name goes through
// VxResolvePath.
#include <cerrno>
#include <string>
#include <vector>

#include "win32/files_internal.h"

using namespace vxfiles;

namespace {

// Copies source into a temporary file beside target, with the source's mode and times, and renames it into
// place, so an interrupted copy never leaves a half-written target.
BOOL CopyResolved(const std::string& source, const std::string& target, bool failIfExists) {
    // All checks on the source use this open descriptor, so they describe the very file that is
    // read even if the name is replaced meanwhile.
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(ErrorFromErrno(errno, source));
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0) {
        // stat follows links, so a target that is a link to the source is caught here. This comes
        // before the failIfExists test, so copying a file onto itself gives
        // ERROR_SHARING_VIOLATION with either setting.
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
    // Private while it fills: the copy takes the source's mode only once whole, so a copy of a private file is never
    // readable by others on the way.
    std::string temp;
    int out = vxpath::CreateTempBeside(target, temp, 0600);
    if (out < 0) {
        // Taken before close, which may change errno.
        DWORD error = ErrorFromErrno(errno, target);
        close(in);
        return Fail(error);
    }
    // Zero means no error so far. From here on failures are kept in this variable instead of
    // returned, so that both descriptors are closed and the temporary is removed in one place.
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
        // write may take only part of the block: if 65536 bytes were read and 40000 written, the
        // next pass sends the remaining 25536 from offset 40000.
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
        // Mode and times go on after the last write, which would otherwise move the modification
        // time again. Their results are ignored, so a file system that can't keep them still gets
        // its copy.
        fchmod(out, st.st_mode & 07777);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    // Some file systems report a delayed write error only at close, so a failure here must stop
    // the rename. An earlier error takes precedence.
    if (close(out) != 0 && !error) error = ErrorFromErrno(errno);
    if (!error) {
        // With failIfExists the kernel checks once more in the same step as the rename, so a
        // target that appeared during the copy is not overwritten.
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

BOOL DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpFileName);
    struct stat st;
    // lstat looks at the name itself: a link is deleted as a link, even a dangling one, and its
    // target stays.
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
    // If Resolve matched "A.TXT" to an existing "a.txt", both names lead to one file. The given
    // last part differs from the one on disk, so the target becomes "/data/A.TXT" instead of
    // "/data/a.txt"; if they agree, there is nothing to do.
    if (targetExists && SameFile(from, to)) {
        // The same file under another spelling: a change of case renames it to the spelling given.
        std::string folder, name, givenFolder, givenName;
        vxpath::SplitLast(target, folder, name);
        vxpath::SplitLast(vxpath::NativeSeparators(lpNewFileName), givenFolder, givenName);
        if (name == givenName) return TRUE;
        target = folder.empty() ? givenName : folder + (folder == "/" ? "" : "/") + givenName;
        // Otherwise the source itself would count as an obstacle and the checks below would refuse
        // the change of case.
        targetExists = false;
    }
    bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    if (targetExists && !replace) return Fail(ERROR_ALREADY_EXISTS);
    // Replacing is for files only: a folder on either side is refused even with
    // MOVEFILE_REPLACE_EXISTING.
    if (targetExists && (S_ISDIR(to.st_mode) || S_ISDIR(from.st_mode))) return Fail(ERROR_ACCESS_DENIED);
    int r = replace ? rename(source.c_str(), target.c_str())
                    : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (r != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without no-replace renames: the existence check above stands in.
        r = rename(source.c_str(), target.c_str());
    }
    if (r == 0) return TRUE;
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // rename can't cross file systems. Only a regular file falls back to copying; folders and
    // links, seen as such by the lstat above, fail with ERROR_NOT_SAME_DEVICE.
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && S_ISREG(from.st_mode)) {
        // CopyResolved has already set the last error when it fails. The source is removed only
        // once the copy is in place, so a failure at any point leaves at least one whole file.
        if (!CopyResolved(source, target, !replace)) return FALSE;
        if (unlink(source.c_str()) != 0) return Fail(ErrorFromErrno(errno, source));
        return TRUE;
    }
    return Fail(ErrorFromErrno(errno, target));
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    // Without the replace flag an existing target makes the move fail.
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
    // Creates one level only: a missing parent gives ENOENT, reported as ERROR_PATH_NOT_FOUND. The
    // umask is taken from the mode.
    if (mkdir(path.c_str(), 0777) != 0)
        return Fail(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                    : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                      : ErrorFromErrno(errno, path));
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName || !*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = Resolve(lpPathName);
    // rmdir takes empty folders only, and POSIX lets it report a full one by either errno. ENOTDIR
    // is mapped here because ErrorFromErrno would turn it into ERROR_PATH_NOT_FOUND.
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
    // stat follows links, so the attributes are those of the file pointed to, and a dangling link
    // counts as not found.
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
    // Filled locally and copied out at the end, so the caller's buffer is untouched on failure.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    data.dwFileAttributes = AttributesOf(st);
    data.ftCreationTime = CreationTimeOf(AT_FDCWD, path.c_str(), 0, st);
    data.ftLastAccessTime = FromTimespec(st.st_atim);
    data.ftLastWriteTime = FromTimespec(st.st_mtim);
    // Folders report 0 instead of the size of their entry table. A 5 GiB file, 5368709120 bytes,
    // splits into high 1 and low 1073741824.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    memcpy(lpFileInformation, &data, sizeof data);
    return TRUE;
}
