// Win32 base types with fixed widths, handle types and the common macros the system's code is written with.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
// This expands to the plain keyword, so signatures copied from Windows code compile with the same
// constness.
#define CONST const
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Built on uint32_t, not unsigned long, which is 64 bits on 64-bit Linux. Structure layouts and
// 32-bit wraparound depend on this width.
typedef uint32_t DWORD;
typedef int32_t LONG;
// A four-byte integer, not C++ bool. Test it for zero or nonzero: a true result need not equal
// TRUE, and GetMessageA can also return -1 through it.
typedef int32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef char CHAR;
typedef unsigned char UCHAR;
// Two bytes per unit, unlike Linux wchar_t with four, so u"" literals fit LPCWSTR and L"" literals
// do not.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef int32_t HRESULT;
typedef void VOID;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef WORD* LPWORD;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;
typedef CHAR TCHAR;

// The _PTR integers are as wide as a pointer. Keep pointers and handles in these, since a DWORD or
// LONG would cut them on a 64-bit build.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

// Gives each name its own struct pointer type, so passing an HMENU where an HWND is wanted fails
// to compile. The caller supplies the closing semicolon.
#define DECLARE_VX_HANDLE(name) \
    struct name##__ {           \
        int unused;             \
    };                          \
    typedef struct name##__* name

DECLARE_VX_HANDLE(HWND);
DECLARE_VX_HANDLE(HINSTANCE);
DECLARE_VX_HANDLE(HMENU);
DECLARE_VX_HANDLE(HDC);
DECLARE_VX_HANDLE(HGDIOBJ_);
DECLARE_VX_HANDLE(HPEN);
DECLARE_VX_HANDLE(HBRUSH);
DECLARE_VX_HANDLE(HFONT);
DECLARE_VX_HANDLE(HBITMAP);
DECLARE_VX_HANDLE(HRGN);
DECLARE_VX_HANDLE(HPALETTE);
DECLARE_VX_HANDLE(HICON);
DECLARE_VX_HANDLE(HCURSOR_);
DECLARE_VX_HANDLE(HKEY);
DECLARE_VX_HANDLE(HMONITOR);
DECLARE_VX_HANDLE(HHOOK);
DECLARE_VX_HANDLE(HRSRC);
DECLARE_VX_HANDLE(HGLOBAL_);
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// As void*, this accepts a pen, brush, font or bitmap without a cast, but C++ needs a cast to turn
// it back into the specific type.
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef void (*FARPROC)();
typedef INT_PTR (*PROC)();

// All bits set, so a null check does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define MAX_PATH 260

#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The first argument is the low half: MAKELONG(0x5678, 0x1234) is 0x12345678. A high half of
// 0x8000 or more gives a negative LONG.
#define MAKELONG(a, b) \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The DWORD step stops sign extension: a high half of 0x8000 with a low half of 0 gives
// 0x80000000, not 0xFFFFFFFF80000000, when WPARAM is 64 bits.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short brings back the sign, which LOWORD alone loses: 0xFFF6 becomes -10, as happens
// with screen points left of the primary monitor.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red is in the low byte: RGB(0x11, 0x22, 0x33) is 0x00332211, the reverse of the usual RRGGBB
// notation.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;
struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;
// By Win32 convention right and bottom lie just outside the area, so width is right - left with no
// added 1.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
struct POINTS {
    SHORT x;
    SHORT y;
};

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// The two views share storage. On a little-endian machine a QuadPart of 0x100000002 reads as
// LowPart 2 and HighPart 1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
typedef ULARGE_INTEGER* PULARGE_INTEGER;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Error codes the layer sets (GetLastError).
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TIMEOUT 1460L
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

// Keeps the symbol exported even when the library is built with hidden visibility as its default.
#define VX_API __attribute__((visibility("default")))
// Win32 entry points have C names, so GetProcAddress on a system library name finds them in the layer.
#define WINAPI_EXPORT extern "C" VX_API

WINAPI_EXPORT DWORD GetLastError();
WINAPI_EXPORT void SetLastError(DWORD error);
WINAPI_EXPORT DWORD GetCurrentThreadId();
WINAPI_EXPORT DWORD GetCurrentProcessId();
