// INI text held in memory, read as the profile functions read a file, so a downloaded text can be judged before it is
// written anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/wintypes.h"

// The value as GetPrivateProfileString would return it from a file holding the text (default "").
VX_API DWORD VxProfileTextString(const char* text, size_t length, LPCSTR lpAppName, LPCSTR lpKeyName,
                                 LPSTR lpReturnedString, DWORD nSize);

// The largest file the profile functions read; anything past it is refused, never read whole or rewritten.
constexpr uint64_t kMaxProfileBytes = 8u << 20;

// Why bytes are not settings text ("UTF-16", "binary"); empty when they are. A UTF-8 byte-order mark is text.
VX_API std::string VxProfileTextProblem(const char* bytes, size_t length);
// The same for a file as the profile functions would find it, with "too large" past kMaxProfileBytes; empty for
// a file that is missing or reads as settings.
VX_API std::string VxProfileFileProblem(LPCSTR fileName);
