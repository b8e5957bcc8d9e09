// The Win32-shaped half of the platform layer: one include for the system's code.
#pragma once

#include "win32/wintypes.h"
#include "win32/winuser.h"
#include "win32/handle_table.h"
#include "win32/systime.h"
#include "win32/registry.h"
#include "win32/synch.h"
#include "win32/winsock.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/process.h"
#include "win32/wingdi.h"
#include "win32/memoryapi.h"
#include "win32/winctrl.h"
#include "win32/commctrl.h"
#include "win32/sysinfo.h"
#include "win32/stringapiset.h"
#include "win32/mmsystem.h"

// Rich edit, common dialogs, printing, OLE drag and drop and the shell's folders.
#include "win32/richedit.h"
#include "win32/commdlg.h"
#include "win32/shlobj.h"
#include "win32/ole2.h"
