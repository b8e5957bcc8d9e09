// Code-page conversion of the system's ANSI (GBK) text into wide characters.
#pragma once

#include "win32/wintypes.h"

constexpr UINT CP_ACP = 0;

// Converts length bytes (-1: up to and with the terminating zero) into at most capacity UTF-16 units; returns the
// units written, or with capacity 0 the units needed. 0 when the output is too small or the arguments are bad.
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int capacity);
