// Contract hand-over files: written by the drop targets of boards and charts, read and deleted by their views.
#include "views/drop_handover.h"

#include <cstdio>
#include <cstring>

#include "win32/fileapi.h"
#include "win32/shlobj.h"
#include "win32/win32.h"

namespace {

// File numbers come from a counter, never from an address: a number says nothing about the process's memory.
uint32_t NextDropNumber = 1;

// Every reader and writer uses the same folder; without it nothing is handed over (no shared fallback folder,
// where another user could plant or read the files).
bool DropFolder(char (&folder)[MAX_PATH]) {
    return SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE) != FALSE;
}

constexpr int kMaxNumberTries = 1000;
constexpr size_t kReadLimit = 260;

}  // namespace

std::string DropHandoverPath(uint32_t number) {
    char folder[MAX_PATH] = {};
    if (!DropFolder(folder)) return std::string();
    char path[MAX_PATH + 16];
    snprintf(path, sizeof path, "%s\\%u.txt", folder, number);
    return path;
}

bool WriteDropHandover(const char* text, size_t limit, uint32_t& number) {
    number = 0;
    if (!text) return false;
    const size_t length = strlen(text) + 1;
    if (length > limit || length > kReadLimit) return false;
    std::string buffer(text, length);
    const size_t comma = buffer.find(',');
    if (comma == std::string::npos) return false;
    buffer[comma] = '\0';
    char folder[MAX_PATH] = {};
    if (!DropFolder(folder)) return false;
    for (int tries = 0; tries < kMaxNumberTries; ++tries) {
        const uint32_t candidate = NextDropNumber++;
        if (candidate == 0) continue;
        char path[MAX_PATH + 16];
        snprintf(path, sizeof path, "%s\\%u.txt", folder, candidate);
        HANDLE file =
            CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return false;
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(file, buffer.data(), static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
        // A half-written file would be read as someone else's drop later: it goes at once.
        if (!ok || written != length) {
            DeleteFileA(path);
            return false;
        }
        number = candidate;
        return true;
    }
    return false;
}

bool ReadDropHandover(uint32_t number, std::string& folder, std::string& code) {
    folder.clear();
    code.clear();
    const std::string path = DropHandoverPath(number);
    if (path.empty()) return false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[kReadLimit] = {};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    DeleteFileA(path.c_str());
    if (!ok) return false;
    const void* first = memchr(buffer, 0, read);
    if (!first) return false;
    const size_t firstLength = static_cast<const char*>(first) - buffer;
    const void* second = memchr(buffer + firstLength + 1, 0, read - firstLength - 1);
    if (!second) return false;
    folder.assign(buffer, firstLength);
    code.assign(buffer + firstLength + 1);
    return true;
}
