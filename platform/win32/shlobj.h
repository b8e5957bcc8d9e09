// The shell's special folders.
#pragma once

#include "win32/wintypes.h"

#define CSIDL_APPDATA 0x001A

// CSIDL_APPDATA is the application-data folder of the runtime tree (beside the user and program folders),
// created when create is set and it is missing; the path is native, without a trailing separator. False when
// the folder is unknown, missing and not to be created, or cannot be made.
WINAPI_EXPORT BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
