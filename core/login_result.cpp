// The login result: the counted arrays of the login reply and the process-wide copies of the rights.
#include "core/login_result.h"

#include <cstring>
#include <vector>

#include "core/gui_thread.h"
#include "win32/fileapi.h"

// Turns a login reply body into a LoginResult and publishes its rights, token and expiry date in
// process-wide variables. ParseLoginArrays reads the fixed fields, then up to five arrays through
// ReadCountedArray, and writes only to the result passed in. The globals change when
// ApplyLoginResult runs on the GUI thread, and FeatureRightGranted answers from them.
MarketRight MarketRightTable[96];
uint8_t UserRightBits[16];
uint8_t FeatureRightBytes[100];
uint32_t LoginToken;
uint32_t AccountExpiryDate;

void ApplyLoginResult(const LoginResult& result) {
    AssertGuiThread();
    memcpy(MarketRightTable, result.marketRights, sizeof MarketRightTable);
    memcpy(UserRightBits, result.userRights, sizeof UserRightBits);
    memcpy(FeatureRightBytes, result.featureRights, sizeof FeatureRightBytes);
    LoginToken = result.token;
    AccountExpiryDate = result.expiryDate;
}

bool FeatureRightGranted(int byte, uint8_t mask) {
    // A zero mask is refused here because the comparison below would hold for it with any byte.
    if (byte < 0 || byte >= int(sizeof FeatureRightBytes) || mask == 0) return false;
    return (FeatureRightBytes[byte] & mask) == mask;
}

int ReadCountedArray(void* destination, const char* source, int available, int elementSize, int maxCount) {
    if (available < 4) return -1;
    uint32_t count;
    memcpy(&count, source, 4);
    // The count comes from the server: only the elements that lie within the body are taken.
    const uint32_t present = uint32_t(available - 4) / uint32_t(elementSize);
    // With 14 bytes available and 6-byte elements, present is 1, so a count of 3 keeps one element
    // and returns -1.
    uint32_t kept = count < present ? count : present;
    if (kept > uint32_t(maxCount)) kept = uint32_t(maxCount);
    memcpy(destination, source + 4, size_t(kept) * size_t(elementSize));
    // Covers the whole array even when maxCount cut the copy, so the caller finds the next one:
    // 120 elements of 6 bytes copy 96 but return 724.
    return count > present ? -1 : 4 + int(count) * elementSize;
}

bool ParseLoginArrays(LoginResult& result, const char* body, int length) {
    if (length < 31) return false;
    memcpy(&result.serverValue, body + 5, 4);
    memcpy(&result.token, body + 9, 4);
    memcpy(&result.serverWord, body + 13, 2);
    memcpy(&result.expiryDate, body + 15, 4);
    const uint8_t flags = uint8_t(body[19]);
    struct Array {
        void* destination;
        int elementSize, maxCount;
    } arrays[] = {{result.marketRights, 6, 96},
                  {result.userRights, 1, 16},
                  {result.values32, 4, 50},
                  {result.values16, 2, 50},
                  {result.featureRights, 1, 100}};
    int at = 31;
    for (int bit = 0; bit < 5; ++bit) {
        // A clear bit means the array takes no bytes, not even a count; its field in result keeps
        // what the caller had there.
        if (!(flags & (1 << bit))) continue;
        int used = ReadCountedArray(arrays[bit].destination, body + at, length - at, arrays[bit].elementSize,
                                    arrays[bit].maxCount);
        if (used < 0) return true;  // the body ended inside this array: what was there is kept
        at += used;
    }
    return true;
}

uint32_t ProgramBuildNumber() {
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return 0;
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLength = 0;
    if (!GetFileVersionInfoA(path, 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoLength) || !info)
        return 0;
    return (info->dwFileVersionMS >> 16) * 10000000u + (info->dwFileVersionMS & 0xFFFF) * 10000u +
           (info->dwFileVersionLS & 0xFFFF);
}
