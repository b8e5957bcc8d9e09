// The account library acctbridge.dll: optional; when present it checks the user's account and changes passwords.
#pragma once

#include "win32/wintypes.h"

using BIVerifyAccountFn = int(WINAPI*)(char* text, const char* user, const char* password, const char* host, int port,
                                       int flag);
using BIModifyAccountPWFn = int(WINAPI*)(char* text, const char* user, const char* password, const char* newPassword,
                                         const char* host, int port, int flag);

constexpr int kAccountTextSize = 512;
// The constant every library call is given.
constexpr int kAccountCallFlag = 8;

// The module if already loaded, else loaded now from the program folder; null when there is none.
HMODULE LoadAccountLibrary();
// The module only when something already loaded it.
HMODULE LoadedAccountLibrary();

// The entries by name; null when missing, with the text to refuse with in errorText.
BIVerifyAccountFn BindVerifyAccount(HMODULE library, char* errorText, int size);
BIModifyAccountPWFn BindModifyAccountPW(HMODULE library, char* errorText, int size);
