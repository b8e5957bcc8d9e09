// The file layer over the Win32 file functions.
#include "core/efile.h"

#include <cstring>

#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

// Layer handles are small ids, so they fit the 32-bit slot the system keeps them in.
HANDLE ToHandle(int32_t handle) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

bool Multiply(uint32_t size, uint32_t count, DWORD& bytes) {
    // The product is taken in 64 bits: 65536 times 65536 would wrap to 0 in 32 bits and pass as an
    // empty transfer.
    uint64_t total = static_cast<uint64_t>(size) * count;
    if (total > 0xFFFFFFFFu) return false;
    bytes = static_cast<DWORD>(total);
    return true;
}

}  // namespace

// Returns the length of the mode text, not a success code; null gives 0 with the read and text
// flags. "w+" gives 0x13 and "a+b" gives 0x23.
int EFileParseMode(const char* mode, uint8_t& flags) {
    flags = kEFileRead | kEFileText;
    if (!mode) return 0;
    int length = static_cast<int>(strlen(mode));
    if (length >= 1) {
        switch (mode[0]) {
            case 'r':
            case 'R':
                flags = kEFileRead | kEFileText;
                break;
            case 'a':
            case 'A':
                flags = kEFileWrite | kEFileAppend | kEFileText;
                break;
            case 'w':
            case 'W':
                flags = kEFileWrite | kEFileText;
                break;
            default:
                break;
        }
    }
    if (length >= 2) {
        if (mode[1] == 'b' || mode[1] == 'B')
            flags &= static_cast<uint8_t>(~kEFileText);
        else if (mode[1] == '+')
            flags |= kEFileRead | kEFileWrite;
    }
    if (length >= 3 && (mode[2] == 'b' || mode[2] == 'B')) flags &= static_cast<uint8_t>(~kEFileText);
    return length;
}

int32_t EFileOpen(const char* path, const char* mode, int /*share*/) {
    if (!path || !*path || !mode) return -1;
    uint8_t flags;
    EFileParseMode(mode, flags);
    DWORD access, disposition;
    if (flags & kEFileWrite) {
        access = (flags & kEFileRead) ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
        // Old content stays, so writing 10 bytes over a file of 100 leaves the other 90 unless
        // EFileTruncate cuts them.
        disposition = OPEN_ALWAYS;
    } else {
        access = GENERIC_READ;
        disposition = OPEN_EXISTING;
    }
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return -1;
    auto id = reinterpret_cast<intptr_t>(h);
    // The handle must survive the trip through int32_t and back in ToHandle, and callers take
    // values up to 0 as no file. One that does not fit is closed here, or it would leak.
    if (id <= 0 || id > INT32_MAX) {
        CloseHandle(h);
        return -1;
    }
    // This happens once, at opening; after a later seek, writes go to the new position and not to
    // the end.
    if (flags & kEFileAppend) SetFilePointer(h, 0, nullptr, FILE_END);
    return static_cast<int32_t>(id);
}

void EFileClose(int32_t handle) {
    // The -1 of a failed open may be passed in and is ignored.
    if (handle > 0) CloseHandle(ToHandle(handle));
}

uint32_t EFileSeek(int32_t handle, int32_t distance, int origin) {
    // An origin other than current or end counts from the beginning.
    DWORD method = origin == kEFileCurrent ? FILE_CURRENT : origin == kEFileEnd ? FILE_END : FILE_BEGIN;
    return SetFilePointer(ToHandle(handle), distance, nullptr, method);
}

uint32_t EFileTell(int32_t handle) {
    return EFileSeek(handle, 0, kEFileCurrent);
}

// Unlike fread, the result counts bytes, not elements: size 4 and count 10 give 40 when all is
// read. A result of 0 can also mean the end of the file.
uint32_t EFileRead(int32_t handle, void* buffer, uint32_t size, uint32_t count) {
    DWORD bytes, done = 0;
    if (!buffer || !Multiply(size, count, bytes)) return 0;
    try {
        if (!ReadFile(ToHandle(handle), buffer, bytes, &done, nullptr)) return 0;
    } catch (...) {
        return 0;
    }
    return done;
}

uint32_t EFileWrite(int32_t handle, const void* buffer, uint32_t size, uint32_t count) {
    DWORD bytes, done = 0;
    if (!buffer || !Multiply(size, count, bytes)) return 0;
    if (!WriteFile(ToHandle(handle), buffer, bytes, &done, nullptr)) return 0;
    return done;
}

uint32_t EFileSize(int32_t handle) {
    DWORD size = GetFileSize(ToHandle(handle), nullptr);
    // A failure looks the same as an empty file.
    return size == INVALID_FILE_SIZE ? 0 : size;
}

uint32_t EFileTruncate(int32_t handle, uint32_t position) {
    uint32_t at = EFileSeek(handle, static_cast<int32_t>(position), kEFileBegin);
    // The failure value 0xFFFFFFFF is -1 when signed, so a failed seek leaves the file's length
    // alone. A position past the end lengthens the file.
    if (static_cast<int32_t>(at) >= 0) SetEndOfFile(ToHandle(handle));
    return at;
}

int EFileLock(int32_t handle, uint32_t offset, uint32_t count) {
    // The high halves of offset and length are 0, so the range is given in 32 bits. EFileUnlock
    // has to be called with the same offset and count.
    return LockFile(ToHandle(handle), offset, 0, count, 0);
}

int EFileUnlock(int32_t handle, uint32_t offset, uint32_t count) {
    return UnlockFile(ToHandle(handle), offset, 0, count, 0);
}

int EFileAccess(const char* path, int mode) {
    return path ? _access(path, mode) : -1;
}
