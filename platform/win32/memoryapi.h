// Virtual memory (reserve, commit, decommit, release) and the system information call.
#pragma once

#include "win32/wintypes.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
#define MEM_RELEASE 0x00008000
#define MEM_TOP_DOWN 0x00100000
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

// Reserve and/or commit; committed pages read as zero. Null when the system refuses (or a test injects an
// allocation fault).
WINAPI_EXPORT LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
// MEM_DECOMMIT of a range of a region, or MEM_RELEASE of a whole region (size 0, the address VirtualAlloc gave).
WINAPI_EXPORT BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);
WINAPI_EXPORT void GetSystemInfo(LPSYSTEM_INFO info);
// Accepted and ignored: the system trims its working set when a view closes; Linux pages on its own.
WINAPI_EXPORT BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimumSize, SIZE_T maximumSize);

// ---- global memory blocks (clipboard and drag-and-drop payloads) ----
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block never moves, so a handle and its locked pointer are the same address; null when memory runs out.
WINAPI_EXPORT HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
WINAPI_EXPORT LPVOID GlobalLock(HGLOBAL block);
WINAPI_EXPORT BOOL GlobalUnlock(HGLOBAL block);
// Null on success, the block when it was not one of ours.
WINAPI_EXPORT HGLOBAL GlobalFree(HGLOBAL block);
WINAPI_EXPORT SIZE_T GlobalSize(HGLOBAL block);
