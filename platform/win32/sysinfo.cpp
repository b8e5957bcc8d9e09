// The Windows version the layer reports.
#include "win32/sysinfo.h"

DWORD GetVersion() {
    constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
    return kMajor | (kMinor << 8) | (kBuild << 16);
}
