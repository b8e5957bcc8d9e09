// Version information: the program's own version block, read back through VerQueryValue.
#include <string>
#include <vector>

#include "win32/files_internal.h"

using namespace vxfiles;

namespace {

// The layout of the block GetFileVersionInfo hands out; only VerQueryValue reads it.
constexpr char kVersionMagic[4] = {'V', 'X', 'V', 'I'};
// A caller that formats the Translation pair as hex, language before code page, arrives at this
// name, so it must change together with the translation value in BuildVersion.
constexpr char kStringBlock[] = "080404b0";  // Chinese (PRC), Unicode code page, as the program declares it
// Bytes 0 to 3 hold the magic and 4 to 7 the total size. With the 52-byte VS_FIXEDFILEINFO the
// translation lies at 60 and the strings start at 64.
constexpr size_t kFixedOffset = 8;
constexpr size_t kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);
constexpr size_t kStringsOffset = kTranslationOffset + 4;

bool BuildVersion(std::string& block) {
#if defined(VX_VERSION_MAJOR) && defined(VX_VERSION_MINOR)
    // An empty fourth number (a three-number project version) counts as 0.
    const DWORD major = (VX_VERSION_MAJOR + 0), minor = (VX_VERSION_MINOR + 0);
    // The #if tests major and minor alone, so a build that defines those two must define these two
    // as well, if only as empty.
    const DWORD patch = (VX_VERSION_PATCH + 0), build = (VX_VERSION_BUILD + 0);
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = (major << 16) | (minor & 0xFFFF);
    fixed.dwFileVersionLS = fixed.dwProductVersionLS = (patch << 16) | (build & 0xFFFF);
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    fixed.dwFileType = VFT_APP;
    std::string version =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "." + std::to_string(build);
    block.assign(kStringsOffset, '\0');
    memcpy(&block[0], kVersionMagic, 4);
    memcpy(&block[kFixedOffset], &fixed, sizeof fixed);
    // On a little-endian machine the language word comes first in memory, as callers read the
    // pair.
    const uint32_t translation = 0x04B00804;  // language 0x0804, code page 1200
    memcpy(&block[kTranslationOffset], &translation, 4);
    // Each entry is name, NUL, value, NUL; VerQueryValueA walks them in this form.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"FileVersion", version},
                                      {"ProductVersion", version},
                                      {"ProductName", "衡舟"}}) {
        block += name;
        block += '\0';
        block += value;
        block += '\0';
    }
    // An empty name ends the list. The size is taken after it, so it counts this byte too.
    block += '\0';
    uint32_t size = static_cast<uint32_t>(block.size());
    memcpy(&block[4], &size, 4);
    return true;
#else
    (void)block;
    return false;
#endif
}

// Only the program's own file carries version information; other files have none, as files without a version
// resource have none on Windows.
bool VersionOf(LPCSTR fileName, std::string& block) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::string path = vxpath::Absolute(Resolve(fileName));
    std::string program = vxpath::Absolute(VxModuleFileName());
    struct stat a, b;
    bool fileExists = stat(path.c_str(), &a) == 0;
    // The stat results are compared only when the paths differ, to recognise the program under
    // another path; a is filled only if fileExists.
    bool isProgram = path == program || (fileExists && stat(program.c_str(), &b) == 0 && SameFile(a, b));
    if (!isProgram) {
        SetLastError(fileExists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (!BuildVersion(block)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    return true;
}

// Empty parts are dropped, so "\\" gives none and "\\VarFileInfo\\Translation" gives two.
std::vector<std::string> SubBlockParts(const char* subBlock) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = subBlock; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

// The block is built just to be measured; 0 means failure, with the last error set by VersionOf.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    std::string block;
    if (!VersionOf(lptstrFilename, block)) return 0;
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
    std::string block;
    if (!VersionOf(lptstrFilename, block)) return FALSE;
    // The file is checked first, so a wrong name reports its own error even when the buffer is
    // missing or short.
    if (!lpData || dwLen < block.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    memcpy(lpData, block.data(), block.size());
    return TRUE;
}

// Answers point into the caller's block and last only as long as it does. On failure the length is
// 0 and *lplpBuffer stays untouched.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (puLen) *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer) return Fail(ERROR_INVALID_PARAMETER);
    auto* block = static_cast<const char*>(pBlock);
    uint32_t size = 0;
    memcpy(&size, block + 4, 4);
    // The smallest block accepted is the fixed part plus the byte that ends the string list.
    if (memcmp(block, kVersionMagic, 4) != 0 || size < kStringsOffset + 1) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    auto parts = SubBlockParts(lpSubBlock);
    auto answer = [&](size_t offset, UINT length) {
        *lplpBuffer = const_cast<char*>(block + offset);
        if (puLen) *puLen = length;
        return TRUE;
    };
    if (parts.empty()) return answer(kFixedOffset, sizeof(VS_FIXEDFILEINFO));
    if (parts.size() == 2 && vxpath::NameEquals(parts[0], "VarFileInfo") && vxpath::NameEquals(parts[1], "Translation"))
        return answer(kTranslationOffset, 4);
    if (parts.size() == 3 && vxpath::NameEquals(parts[0], "StringFileInfo") &&
        vxpath::NameEquals(parts[1], kStringBlock)) {
        size_t at = kStringsOffset;
        while (at < size && block[at]) {
            // Both lengths are bounded by the stored size, so a string without its NUL ends the
            // walk there.
            size_t nameLength = strnlen(block + at, size - at);
            size_t valueAt = at + nameLength + 1;
            if (valueAt >= size) break;
            size_t valueLength = strnlen(block + valueAt, size - valueAt);
            if (vxpath::NameEquals(std::string_view(block + at, nameLength), parts[2]))
                return answer(valueAt, static_cast<UINT>(valueLength + 1));
            at = valueAt + valueLength + 1;
        }
    }
    return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
}
