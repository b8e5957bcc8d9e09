// Path helpers the file, path and profile parts of the layer share: GBK-aware separator and case handling.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vxpath {

// A GBK lead byte starts a double-byte character when a valid trail byte follows; the trail byte may be 0x5C
// ('\') or an ASCII letter, so neither separator scans nor case folding may look at it alone.
inline bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
inline bool IsGbkTrail(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
inline bool IsDoubleByteAt(std::string_view s, size_t i) {
    return i + 1 < s.size() && IsGbkLead(static_cast<unsigned char>(s[i])) &&
           IsGbkTrail(static_cast<unsigned char>(s[i + 1]));
}

// Either separator becomes '/', outside double-byte characters.
std::string NativeSeparators(std::string_view path);
// ASCII letters lower-cased outside double-byte characters: the key under which names compare.
std::string FoldCase(std::string_view name);
bool NameEquals(std::string_view a, std::string_view b);
// Win32 wildcards '*' and '?' (one character, a double-byte character counting as one), case-insensitive.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The absolute form of a resolved native path, with "." and ".." taken out lexically.
std::string Absolute(const std::string& nativePath);
// The folder part and the last component of a native path ("a/b" -> "a", "b"; "b" -> "", "b").
void SplitLast(const std::string& nativePath, std::string& folder, std::string& name);

// A new temporary file in the folder of target under a unique name, for a write that is renamed into place; -1
// with errno on failure. The mode is the one asked of open (the process's umask applies).
int CreateTempBeside(const std::string& target, std::string& tempPath, mode_t mode = 0666);
// The Win32 error for a failed call on path with errno e: a missing folder is a missing path, not a missing file.
uint32_t ErrorFromErrno(int e, const std::string& path = std::string());
// Under a clock other than the system's (VxSetClockOverride, VX_CLOCK) a file just written takes that clock's time
// as its write time, so the program reads a file it wrote by the clock it runs on; else the system's stamp stays.
void StampWithClock(int fd);
// False while the clock is overridden or VX_CLOCK (China time, "YYYY-MM-DD HH:MM:SS") started the process's clock
// elsewhere than the system's; that clock then runs on in real time from the process's first reading.
bool ClockIsSystems();
// Replaces the resolved file whole through a temporary file beside it (see VxReplaceFileWhole); synced to disk when
// asked. A link at the path is followed: the file it names is replaced. 0, or the Win32 error.
uint32_t ReplaceResolved(const std::string& path, const void* data, size_t size, bool userOnly, bool sync);

}  // namespace vxpath
