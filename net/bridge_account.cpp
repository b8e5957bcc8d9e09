// Reading the shared quote-server account from the shipped settings.
#include "net/bridge_account.h"

#include "win32/profile.h"

// Fills each of the caller's two buffers by its own read of the settings file; a null buffer or
// non-positive size skips only that read.
void ReadBridgeAccount(char* user, int userSize, char* password, int passwordSize) {
    const char* file = "..\\cfg\\usersetting.ini";
    if (user && userSize > 0)
        GetPrivateProfileStringA("UserInfo", "BridgeUser", "", user, static_cast<DWORD>(userSize), file);
    if (password && passwordSize > 0)
        GetPrivateProfileStringA("UserInfo", "BridgePassword", "", password, static_cast<DWORD>(passwordSize), file);
}
