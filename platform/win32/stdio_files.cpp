// fopen-style helpers: access checks, fopen and the mount point, on resolved names.
#include <cerrno>
#include <cstdio>
#include <string>

#include "win32/files_internal.h"

using namespace vxfiles;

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
