// The Windows version the layer reports.
#include "win32/sysinfo.h"

#include <cstring>

DWORD GetVersion() {
    constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
    // Packs to 0x1DB10106: build 7601 is 0x1DB1, minor 1 and major 6 fill the low bytes.
    return kMajor | (kMinor << 8) | (kBuild << 16);
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info) return FALSE;
    DWORD size = info->dwOSVersionInfoSize;
    // The size tells which record the caller owns; any other value fails before anything is
    // written.
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return FALSE;
    DWORD v = GetVersion();
    info->dwMajorVersion = v & 0xFF;
    info->dwMinorVersion = (v >> 8) & 0xFF;
    info->dwBuildNumber = v >> 16;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // Copies the 14 characters without a terminator; the memset above supplies it.
    memcpy(info->szCSDVersion, "Service Pack 1", 14);
    if (size == sizeof(OSVERSIONINFOEXA)) {
        // Only the larger size guarantees room for these trailing fields.
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = 1;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0x0100;  // single user
        ex->wProductType = 1;     // workstation
        ex->wReserved = 0;
    }
    return TRUE;
}
