// Find handles: the entries of a folder matching a Win32 wildcard, read at FindFirstFile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/files_internal.h"

using namespace vxfiles;

namespace {

// The listing behind a find handle. FindFirstFileA fills entries completely before it hands out
// the handle, and FindNextFileA then just moves next along them, so files created or deleted later
// do not disturb an enumeration under way.
struct FindObject : VxHandleObject {
    std::mutex mutex;
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

}  // namespace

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
    // A bare mask such as "*.txt" has no folder part and searches the current directory; the root
    // goes to opendir as it stands.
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
        // Windows lists no dot entries at the root of a drive, while readdir does return them for
        // "/".
        if (resolvedFolder == "/" && (name == "." || name == "..")) continue;
        // cFileName holds MAX_PATH bytes with the terminator, so this bound is what keeps the
        // memcpy below inside it.
        if (name.size() >= MAX_PATH) continue;
        bool match = everything ? true : wild ? vxpath::WildcardMatch(mask, name) : vxpath::NameEquals(mask, name);
        if (match) names.emplace_back(name);
    }
    // Listed in name order, as NTFS lists them, so callers see one order on every run.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        // Names that differ only in case can coexist here, so the raw bytes settle a tie of the
        // folded names and the order stays the same.
        std::string fa = vxpath::FoldCase(a), fb = vxpath::FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    auto find = std::make_shared<FindObject>();
    // The descriptor belongs to dir, so closedir has to wait until the loop below is done with it.
    int dfd = dirfd(dir);
    for (const auto& name : names) {
        struct stat st;
        // A link is described by its target, and a dangling one by itself; a name that went away
        // since readdir fails both calls and is skipped.
        if (fstatat(dfd, name.c_str(), &st, 0) != 0 && fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        WIN32_FIND_DATAA data{};
        data.dwFileAttributes = AttributesOf(st);
        data.ftCreationTime = CreationTimeOf(dfd, name.c_str(), 0, st);
        data.ftLastAccessTime = FromTimespec(st.st_atim);
        data.ftLastWriteTime = FromTimespec(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        // A 5 GiB file, 0x140000000 bytes, gives high 1 and low 0x40000000.
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
        memcpy(data.cFileName, name.c_str(), name.size() + 1);
        find->entries.push_back(data);
    }
    closedir(dir);
    // This also covers names that matched but could not be read by fstatat.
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
    // Two threads sharing a handle get different entries, since the check and the step happen
    // under one lock.
    std::lock_guard lock(find->mutex);
    // next stays put at the end, so further calls keep giving the same answer.
    if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!VxHandleGet<FindObject>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
    return VxHandleClose(hFindFile) ? TRUE : FALSE;
}
