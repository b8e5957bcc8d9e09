// INI text held in memory, read as the profile functions read a file, so a downloaded text can be judged before it is
// written anywhere.
#pragma once

#include <cstddef>

#include "win32/wintypes.h"

// The value as GetPrivateProfileString would return it from a file holding the text (default "").
VX_API DWORD VxProfileTextString(const char* text, size_t length, LPCSTR lpAppName, LPCSTR lpKeyName,
                                 LPSTR lpReturnedString, DWORD nSize);
