// Whole-file replacement through a temporary file and a rename.
#include "core/whole_file.h"

#include <cstdint>

#include "core/efile.h"
#include "win32/fileapi.h"

bool ReplaceFileWhole(const std::string& path, const void* data, size_t size) {
    if (path.empty() || size > UINT32_MAX || (size && !data)) return false;
    std::string temporary = path + ".tmp";
    int32_t h = EFileOpen(temporary.c_str(), "wb", 0);
    if (h <= 0) return false;
    uint32_t written = size ? EFileWrite(h, data, 1, static_cast<uint32_t>(size)) : 0;
    EFileTruncate(h, written);
    EFileClose(h);
    if (written != size || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}
