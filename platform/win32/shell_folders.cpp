// The shell's special folders, laid out inside the runtime tree: the program folder is <root>/vexa/program, so
// the application-data folder is <root>/AppData.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "win32/layer.h"
#include "win32/shlobj.h"

namespace {

std::string Parent(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos || cut == 0 ? std::string() : path.substr(0, cut);
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
    if (!path || (csidl & 0xFF) != CSIDL_APPDATA) return FALSE;
    std::string root = Parent(Parent(Parent(VxModuleFileName())));
    if (root.empty()) return FALSE;
    std::string folder = root + "/AppData";
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        if (!create || mkdir(folder.c_str(), 0700) != 0) return FALSE;
    } else if (!S_ISDIR(st.st_mode)) {
        return FALSE;
    }
    if (folder.size() >= 260) return FALSE;
    memcpy(path, folder.c_str(), folder.size() + 1);
    return TRUE;
}
