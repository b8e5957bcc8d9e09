// Damaged user files: moved aside as .old and reported once, so a file that stays damaged does not nag.
#include "core/damaged_file.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "win32/fileapi.h"
#include "win32/layer.h"
#include "win32/winuser.h"

std::string DamagedFileAsideName(const std::string& path) {
    const size_t dot = path.find_last_of(".\\/");
    if (dot != std::string::npos && path[dot] == '.' && dot > 0 && path[dot - 1] != '.' && path[dot - 1] != '\\' &&
        path[dot - 1] != '/')
        return path.substr(0, dot) + ".old";
    return path + ".old";
}

bool MoveDamagedFileAside(const char* path) {
    if (!path || !*path) return false;
    const std::string aside = DamagedFileAsideName(path);
    // One file reached by several spellings (..\cfg, ..\CFG) is told once: it is known by where it lies.
    const std::string where = VxResolvePath(path);
    if (!MoveFileExA(path, aside.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    static std::mutex toldLock;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> lock(toldLock);
        if (!told.insert(where).second) return true;
    }
    char text[1200];
    snprintf(text, sizeof text, "文件 %s 已损坏，已改名为 %s 保留，程序改用默认内容。  ", path, aside.c_str());
    MessageBoxA(nullptr, text, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return true;
}
