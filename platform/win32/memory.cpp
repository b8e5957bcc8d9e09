// Virtual memory over mmap and the system information call.
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "win32/layer.h"
#include "win32/memoryapi.h"

namespace {

// Maps Win32's reserve, commit, decommit and release onto anonymous private mappings. A
// reservation is mapped without access and recorded by base address; commits change page
// protection inside a recorded region, decommits replace pages with fresh inaccessible ones, and a
// release unmaps the region and drops its record. One mutex covers both the record and the mapping
// calls, so the two stay in step. Failures set the last error and return null or FALSE.
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorInvalidAddress = 487;

// Regions handed out, by base address, so a release finds its size as Win32 does.
std::mutex regionsLock;
// Ordered by base address, which RegionOf needs for its search; the lengths are whole pages.
std::map<uintptr_t, size_t>& Regions() {
    static std::map<uintptr_t, size_t> regions;
    return regions;
}

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// The region holding [address, address + size), or Regions().end().
std::map<uintptr_t, size_t>::iterator RegionOf(uintptr_t address, size_t size) {
    auto& regions = Regions();
    // upper_bound finds the first region starting above the address, so the one before it is the
    // only candidate. If there is none before it, the address lies below every region.
    auto it = regions.upper_bound(address);
    if (it == regions.begin()) return regions.end();
    --it;
    // The range must end inside the same region; it may not run on into a neighbour.
    if (address + size > it->first + it->second) return regions.end();
    return it;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
    // A protection other than read-write or read-only gives pages without access.
    const int prot = protect == PAGE_READWRITE  ? PROT_READ | PROT_WRITE
                     : protect == PAGE_READONLY ? PROT_READ
                                                : PROT_NONE;
    if (size == 0 || !(type & (MEM_RESERVE | MEM_COMMIT))) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // Asked after the argument check, so an invalid call does not use up a test's fault count.
    if (VxFaultHit(VxFault::Allocation)) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    const size_t page = PageSize();
    std::lock_guard<std::mutex> lock(regionsLock);
    if (address && !(type & MEM_RESERVE)) {
        // Commit inside a reserved region.
        const uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
        // Each page the range touches is committed. With 4096-byte pages, 0x1000 bytes at 0x10010
        // start at 0x10000 and take 0x2000 bytes, two pages.
        const size_t length = (reinterpret_cast<uintptr_t>(address) + size - first + page - 1) & ~(page - 1);
        if (RegionOf(first, length) == Regions().end() || mprotect(reinterpret_cast<void*>(first), length, prot) != 0) {
            SetLastError(kErrorInvalidAddress);
            return nullptr;
        }
        return reinterpret_cast<LPVOID>(first);
    }
    if (address) {
        // A placed reservation is not offered; the system's callers let the layer choose.
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // Rounds up to whole pages: 5000 bytes become 8192 with 4096-byte pages.
    const size_t length = (size + page - 1) & ~(page - 1);
    // A plain reservation gets PROT_NONE whatever protection was asked for; a later commit opens
    // the pages through mprotect.
    void* base = mmap(nullptr, length, (type & MEM_COMMIT) ? prot : PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    Regions()[reinterpret_cast<uintptr_t>(base)] = length;
    return base;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    if (!address) {
        SetLastError(kErrorInvalidParameter);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(regionsLock);
    const uintptr_t base = reinterpret_cast<uintptr_t>(address);
    if (type == MEM_RELEASE) {
        auto it = Regions().find(base);
        // A release takes the exact base address and size 0; part of a region cannot be released.
        if (size != 0 || it == Regions().end()) {
            SetLastError(kErrorInvalidParameter);
            return FALSE;
        }
        // Unmapping and erasing happen under one lock, so an allocation that gets the same address
        // cannot lose its new record here.
        munmap(address, it->second);
        Regions().erase(it);
        return TRUE;
    }
    if (type == MEM_DECOMMIT) {
        const size_t page = PageSize();
        const uintptr_t first = base & ~(page - 1);
        // One byte is enough to find the region; whether the whole range fits is checked once the
        // length is known.
        auto it = RegionOf(first, 1);
        if (it == Regions().end()) {
            SetLastError(kErrorInvalidAddress);
            return FALSE;
        }
        // Size 0 decommits the whole region from the address on.
        size_t length = size ? ((base + size - first + page - 1) & ~(page - 1)) : it->first + it->second - first;
        if (first + length > it->first + it->second) {
            SetLastError(kErrorInvalidAddress);
            return FALSE;
        }
        // Decommitted pages give their memory back and read as zero when committed again.
        mmap(reinterpret_cast<void*>(first), length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return TRUE;
    }
    SetLastError(kErrorInvalidParameter);
    return FALSE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = 9;  // x64
    info->dwPageSize = static_cast<DWORD>(PageSize());
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFF);
    // sysconf returns -1 when it cannot tell, and the count then falls back to 1.
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // One bit per processor: 4 processors give 0xF. Shifting a 64-bit value by 64 is undefined,
    // hence the separate case.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
    info->dwAllocationGranularity = 65536;
}

BOOL SetProcessWorkingSetSize(HANDLE, SIZE_T, SIZE_T) {
    return TRUE;
}
