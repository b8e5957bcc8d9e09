// File mapping: mapping objects over files or anonymous memory, and their views.
#include <sys/mman.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "win32/files_internal.h"

using namespace vxfiles;

namespace {

// Implements Win32 file mappings over mmap. A mapping object holds its own descriptor, of a
// duplicated file or an anonymous memfd, together with the size and protection that MapViewOfFile
// checks each view against. Views are recorded by start address in one mutex-guarded table,
// because munmap needs a length that UnmapViewOfFile is not given. A view does not depend on the
// mapping handle: it stays valid after the object closes its descriptor.
struct MappingObject : VxHandleObject {
    int fd = -1;
    uint64_t size = 0;
    DWORD protect = 0;
    ~MappingObject() override {
        if (fd >= 0) close(fd);
    }
};

std::mutex gViewMutex;
// Allocated once and never freed, so views can still be unmapped while static objects are being
// destroyed.
std::map<uintptr_t, size_t>& Views() {
    static auto* views = new std::map<uintptr_t, size_t>;
    return *views;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpFileMappingAttributes*/, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR /*lpName*/) {
    // Only the low byte holds the page protection; SEC_ flags above it are dropped.
    DWORD protect = flProtect & 0xFF;
    if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    auto mapping = std::make_shared<MappingObject>();
    mapping->protect = protect;
    if (hFile == INVALID_HANDLE_VALUE) {
        // Memory not backed by a named file; views of one mapping share it.
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        int fd = memfd_create("vxmapping", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
            if (fd >= 0) close(fd);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        mapping->fd = fd;
    } else {
        auto file = VxHandleGet<FileObject>(hFile);
        if (!file) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // mmap needs a readable descriptor even for writing, and a shared writable view needs
        // O_RDWR. PAGE_WRITECOPY passes with read access alone, since its writes never reach the
        // file.
        int accessMode = fcntl(file->fd, F_GETFL) & O_ACCMODE;
        bool readable = accessMode == O_RDONLY || accessMode == O_RDWR;
        if (!readable || (protect == PAGE_READWRITE && accessMode != O_RDWR)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        struct stat st;
        if (fstat(file->fd, &st) != 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        uint64_t fileSize = static_cast<uint64_t>(st.st_size);
        if (size == 0) size = fileSize;
        // Still zero means the file is empty, and mmap cannot map zero bytes.
        if (size == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        if (size > fileSize) {
            // A writable mapping larger than its file grows the file, as Win32's does.
            if (protect != PAGE_READWRITE) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) {
                SetLastError(ErrorFromErrno(errno));
                return nullptr;
            }
        }
        // The mapping keeps the file open after the file handle is closed.
        mapping->fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
        if (mapping->fd < 0) {
            SetLastError(ErrorFromErrno(errno));
            return nullptr;
        }
    }
    mapping->size = size;
    SetLastError(ERROR_SUCCESS);
    return VxHandleInsert(mapping);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap) {
    auto mapping = VxHandleGet<MappingObject>(hFileMappingObject);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The offset is tested first so the subtraction cannot wrap. For a 10000-byte mapping at
    // offset 8192, 1808 bytes remain: a request for 0 maps those 1808, and one for 4096 is
    // refused.
    if (offset >= mapping->size || (dwNumberOfBytesToMap && dwNumberOfBytesToMap > mapping->size - offset)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : static_cast<size_t>(mapping->size - offset);
    int prot = PROT_READ;
    int flags = MAP_SHARED;
    // FILE_MAP_ALL_ACCESS contains both the copy and the write bit, so copy-on-write applies only
    // when the write bit is absent; otherwise full access would get a private view and lose its
    // writes.
    if (dwDesiredAccess & FILE_MAP_COPY && !(dwDesiredAccess & FILE_MAP_WRITE)) {
        prot |= PROT_WRITE;
        flags = MAP_PRIVATE;
    } else if (dwDesiredAccess & FILE_MAP_WRITE) {
        // PAGE_READWRITE was granted only over an O_RDWR descriptor, so this check also ensures
        // that mmap may write.
        if (mapping->protect != PAGE_READWRITE) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        prot |= PROT_WRITE;
    }
    void* view = mmap(nullptr, length, prot, flags, mapping->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard lock(gViewMutex);
    Views()[reinterpret_cast<uintptr_t>(view)] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
    size_t length = 0;
    {
        std::lock_guard lock(gViewMutex);
        auto it = Views().find(reinterpret_cast<uintptr_t>(lpBaseAddress));
        // Only the exact address MapViewOfFile returned is accepted, not one inside the view.
        if (it == Views().end()) return Fail(ERROR_INVALID_ADDRESS);
        length = it->second;
        // Erased before munmap: once the range is free, another thread may map a view at the same
        // address, and a later erase would remove that view's entry.
        Views().erase(it);
    }
    munmap(const_cast<void*>(lpBaseAddress), length);
    return TRUE;
}
