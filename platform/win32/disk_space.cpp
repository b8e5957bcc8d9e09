// Disk space: the free and total bytes of the file system a folder lies on.
#include <sys/statvfs.h>

#include <cerrno>

#include "win32/files_internal.h"

using namespace vxfiles;

namespace {

// Asks statvfs about the file system that holds a folder and reports its size in two Win32 forms:
// plain byte counts, and clusters of 512-byte sectors. Both calls go through FileSystemOf, which
// takes the current directory for a null or empty name and sets the last error on failure, so they
// write their outputs only after it succeeds.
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
    // Block counts are in f_frsize units; f_bsize stands in where a file system reports zero.
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // f_bavail leaves out blocks reserved for root; f_bfree below includes them.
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
    // A 4096-byte unit gives 8 sectors; one under 512 still gives 1, so the division by cluster
    // stays valid.
    uint64_t sectorsPerCluster = std::max<uint64_t>(1, unit / sector);
    uint64_t cluster = sectorsPerCluster * sector;
    auto clusters = [&](uint64_t blocks) {
        // Capped rather than wrapped: with 4096-byte clusters, counts stop near 16 TiB.
        return static_cast<DWORD>(std::min<uint64_t>(blocks * unit / cluster, 0xFFFFFFFFull));
    };
    if (lpSectorsPerCluster) *lpSectorsPerCluster = static_cast<DWORD>(sectorsPerCluster);
    if (lpBytesPerSector) *lpBytesPerSector = static_cast<DWORD>(sector);
    if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = clusters(vfs.f_bavail);
    if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = clusters(vfs.f_blocks);
    return TRUE;
}
