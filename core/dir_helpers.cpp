// Folder helpers over the file functions.
#include "core/dir_helpers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

// Creates, tests and deletes folders through the Win32 file calls, using file attributes to tell
// what exists. Creation works from the outermost level inwards, deletion from the innermost
// outwards, since a folder needs its parent to be created and must be empty to be removed.
bool PathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool EMakeDirPath(const char* path) {
    if (!path) return false;
    if (PathExists(path)) return true;
    size_t length = strlen(path);
    if (length > 1019) return false;
    std::string copy(path, length);
    // The closing backslash lets the loop reach the last level: C:\a\b is tried as C:, C:\a and
    // C:\a\b.
    if (copy.empty() || copy.back() != '\\') copy += '\\';
    // The scan walks GBK characters whole, so a trail byte equal to a backslash is not taken for a separator.
    for (size_t i = 0; i < copy.size(); ++i) {
        auto byte = static_cast<unsigned char>(copy[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < copy.size()) {
            ++i;
            continue;
        }
        if (copy[i] != '\\' || i == 0) continue;
        std::string level = copy.substr(0, i);
        if (!PathExists(level.c_str())) CreateDirectoryA(level.c_str(), nullptr);
    }
    return true;
}

bool EIsDirectory(const char* path) {
    if (!path) return false;
    DWORD attributes = GetFileAttributesA(path);
    // The invalid value has every bit set, so without the first test a missing path would pass as
    // a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int EDeleteDirTree(const char* path) {
    if (!path) return 0;
    char pattern[MAX_PATH];
    if (snprintf(pattern, sizeof pattern, "%s//*.*", path) >= static_cast<int>(sizeof pattern)) return 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Following these two entries would recurse into the same folder or climb to its
            // parent.
            if (!strcmp(data.cFileName, ".") || !strcmp(data.cFileName, "..")) continue;
            std::string child = std::string(path) + "//" + data.cFileName;
            if (EIsDirectory(child.c_str()))
                EDeleteDirTree(child.c_str());
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        // The search is closed first, because an open search handle can keep the folder from being
        // removed.
        FindClose(find);
    }
    if (!PathExists(path)) return 0;
    // Failed deletions inside are not reported on their own; they show here, as a folder that is
    // not empty cannot be removed.
    return RemoveDirectoryA(path) ? 1 : 0;
}
