// Whole-file reads, and whole-file replacement through the layer's one save that survives a crash.
#include "core/whole_file.h"

#include <cstdint>

#include "win32/fileapi.h"
#include "win32/handle_table.h"

// Checks and forwards whole-file saves, and reads a file into a string in one call. Both saves
// refuse an empty path, a size above 32 bits and a null pointer with a non-zero size before
// anything is written; null data with size 0 is passed on as an empty file.
bool ReplaceFileWhole(const std::string& path, const void* data, size_t size) {
    if (path.empty() || size > UINT32_MAX || (size && !data)) return false;
    return VxReplaceFileWhole(path.c_str(), data, size);
}

bool ReplacePrivateFileWhole(const std::string& path, const void* data, size_t size) {
    if (path.empty() || size > UINT32_MAX || (size && !data)) return false;
    return VxReplaceFileWhole(path.c_str(), data, size, true);
}

bool ReadFileWhole(const std::string& path, std::string& bytes) {
    bytes.clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    DWORD size = GetFileSize(h, &high);
    // A file of 4 GiB or more makes high non-zero and is refused, as is a failed size query.
    bool ok = size != INVALID_FILE_SIZE && high == 0;
    if (ok) {
        bytes.resize(size);
        DWORD got = 0;
        // An empty file succeeds without a read; a short read counts as a failure.
        ok = size == 0 || (ReadFile(h, bytes.data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(h);
    if (!ok) bytes.clear();
    return ok;
}

std::string ReadFileWhole(const std::string& path) {
    std::string bytes;
    ReadFileWhole(path, bytes);
    return bytes;
}
