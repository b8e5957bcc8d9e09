// Processes and libraries: starting programs with an argument vector (never through a shell), opening documents
// and web addresses, and binding libraries by name, where the system library names resolve to this layer.
#pragma once

#include "win32/synch.h"
#include "win32/wintypes.h"
#include "win32/winuser.h"  // ShowWindow commands of STARTUPINFO

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;
typedef LPSTARTUPINFOA LPSTARTUPINFO;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001
// The program's standard input, output and error are hStdInput, hStdOutput and hStdError, each given only when
// it is inheritable and the start inherits handles; a stream not given reads and writes nothing (/dev/null).
#define STARTF_USESTDHANDLES 0x00000100
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define NORMAL_PRIORITY_CLASS 0x00000020

// ShellExecute's failures are results of 32 or less.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#define ERROR_BAD_EXE_FORMAT 193L

WINAPI_EXPORT BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                                  LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD creationFlags,
                                  LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                                  LPPROCESS_INFORMATION processInformation);
WINAPI_EXPORT HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                      INT showCommand);
WINAPI_EXPORT BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
WINAPI_EXPORT BOOL TerminateProcess(HANDLE process, UINT exitCode);
WINAPI_EXPORT HANDLE GetCurrentProcess();
WINAPI_EXPORT __attribute__((noreturn)) void ExitProcess(UINT exitCode);

// The unhandled-exception filter: here a fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort) in any thread. The filter gets the signal number as the exception code, the faulting
// address, and a context with the backtrace; when it returns, the signal takes its default course.
struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    void* ExceptionAddress;
};
struct VX_CRASH_CONTEXT {
    int32_t frameCount;
    void* frames[64];
};
struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    VX_CRASH_CONTEXT* ContextRecord;
};
typedef EXCEPTION_POINTERS* PEXCEPTION_POINTERS;
typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(PEXCEPTION_POINTERS exceptionInfo);
constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
WINAPI_EXPORT LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

WINAPI_EXPORT HMODULE LoadLibraryA(LPCSTR fileName);
WINAPI_EXPORT FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
WINAPI_EXPORT BOOL FreeLibrary(HMODULE module);
WINAPI_EXPORT HMODULE GetModuleHandleA(LPCSTR moduleName);

#define CreateProcess CreateProcessA
#define ShellExecute ShellExecuteA
#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
