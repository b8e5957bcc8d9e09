// The walks over processes and windows: process snapshots (Toolhelp) and the module path of another process
// (PSAPI), answered from /proc for the user's own processes only, and the enumeration of top-level windows, which
// lists each connected sibling program by its alias.
#pragma once

#include "win32/wintypes.h"

#define TH32CS_SNAPPROCESS 0x00000002
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_VM_READ 0x0010

struct PROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[260];
};
typedef PROCESSENTRY32* LPPROCESSENTRY32;

WINAPI_EXPORT HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
WINAPI_EXPORT BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
WINAPI_EXPORT BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
WINAPI_EXPORT HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// The native path of the process's program file (links resolved); module must be null.
WINAPI_EXPORT DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size);

// The top-level windows of this process, then one alias for each connected sibling program (its process id is
// that program's); stops when the callback returns FALSE.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
WINAPI_EXPORT BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam);
