// Code-page conversion between the system's narrow text (GBK, UTF-8, Western 1252) and wide characters.
#pragma once

#include "win32/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define ERROR_NO_UNICODE_TRANSLATION 1113L

// The ANSI code page (CP_ACP) is 936, GBK. Both calls convert length units (-1: up to and with the terminating
// zero) and return the units written, or with capacity 0 the units needed. An output too small fails with
// ERROR_INSUFFICIENT_BUFFER and is left untouched; with MB_ERR_INVALID_CHARS (WC_ERR_INVALID_CHARS for UTF-8
// output) an invalid sequence fails with ERROR_NO_UNICODE_TRANSLATION, otherwise it becomes a replacement
// character (U+FFFD from UTF-8, "?" or the given default character in GBK and 1252).
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int capacity);
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text, int capacity,
                                      LPCSTR defaultChar, LPBOOL usedDefaultChar);
