// What the info server grants at login (rights, token, expiry), as saved to dsinfo.dat, and the process-wide
// copies the rest of the terminal reads.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct MarketRight {
    uint16_t marketId;
    uint32_t rights;
};
struct LoginResult {
    uint32_t serverValue;
    MarketRight marketRights[96];
    uint8_t userRights[16];
    uint32_t values32[50];
    uint16_t values16[50];
    uint8_t featureRights[100];
    uint32_t serverAddress;  // network order; 0 through a proxy or the relay without a redirect
    uint32_t token;
    int16_t serverWord;
    uint32_t expiryDate;  // YYYYMMDD
};
#pragma pack(pop)
static_assert(sizeof(LoginResult) == 1010);

// The rights and token of the last info login. The GUI thread's: a login thread keeps what its login was granted
// with its client and hands it over, and the GUI thread applies it before the client's events are armed.
extern MarketRight MarketRightTable[96];
extern uint8_t UserRightBits[16];
extern uint8_t FeatureRightBytes[100];
extern uint32_t LoginToken;
extern uint32_t AccountExpiryDate;

// Makes result the last login's grant (on the GUI thread).
void ApplyLoginResult(const LoginResult& result);

// Whether the last login granted the feature right of byte (0..99) and bit mask of FeatureRightBytes; right n
// (from 1) is mask 1 << ((n - 1) % 8) of byte (n - 1) / 8. A byte outside the field is a right not granted.
bool FeatureRightGranted(int byte, uint8_t mask);

// Copies up to maxCount elements of a counted array (u32 count, then the elements) into destination, never past
// the source's end; the bytes the whole array takes, or -1 when it runs past the end (what was present is kept).
int ReadCountedArray(void* destination, const char* source, int available, int elementSize, int maxCount);

// Parses an accepted login reply body (redirects aside) into result; arrays stop at the body's end. False for a
// body too short to hold the fixed part.
bool ParseLoginArrays(LoginResult& result, const char* body, int length);

// The program's build number as the server knows it: major x 10,000,000 + minor x 10,000 + build.
uint32_t ProgramBuildNumber();
