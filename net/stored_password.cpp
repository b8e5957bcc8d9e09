// Passwords sealed under the user's key; the key file lies beside the user's copy of the server list.
#include "net/stored_password.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/user_path.h"
#include "net/main_frame_handle.h"
#include "net/proxy_password.h"
#include "win32/profile.h"
#include "win32/user_secrets.h"
#include "win32/winuser.h"

namespace {

// Long enough for a sealed 255-character value.
constexpr int kSealedBufferSize = 1024;

std::mutex sessionMutex;
std::string sessionLoginPassword;
bool sessionLoginPasswordSet = false;

std::string KeyFile() {
    return std::string(UserPath) + "vexa.key";
}

void CopyOut(const std::string& value, char* out, int size) {
    snprintf(out, static_cast<size_t>(size), "%s", value.c_str());
}

// A key file cut short (a power loss while it was written) would make every later save fail unseen: it is moved
// aside and a new key made, and the user learns once that remembered passwords must be entered again.
void RenewDamagedKey() {
    if (VxRenewDamagedKey(KeyFile().c_str()))
        MessageBoxA(MainFrameHandle, "保存密码的密钥文件已损坏，已重新生成。\n记住的密码需要重新输入。", "提示",
                    MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void UserServerIniPath(char* out, int size) {
    if (!out || size <= 0) return;
    snprintf(out, static_cast<size_t>(size), "%sSERVER.INI", UserPath);
    VxMakeUserPrivateFile(out);
}

bool ReadProtectedValue(const char* iniFile, const char* section, const char* key, char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = '\0';
    char stored[kSealedBufferSize];
    GetPrivateProfileStringA(section, key, "", stored, sizeof stored, iniFile);
    std::string value = stored;
    if (VxIsSealedText(value)) {
        RenewDamagedKey();
        std::string plain;
        bool ok = VxOpenSealedText(KeyFile().c_str(), value, plain);
        CopyOut(plain, out, size);
        return ok;
    }
    CopyOut(value, out, size);
    // An older copy kept it in the clear: it is sealed now, and read in the clear this once.
    if (!value.empty()) WriteProtectedValue(iniFile, section, key, value.c_str());
    return true;
}

bool WriteProtectedValue(const char* iniFile, const char* section, const char* key, const char* value) {
    std::string sealed;
    if (value && *value) RenewDamagedKey();
    if (value && *value && !VxSealText(KeyFile().c_str(), value, sealed)) return false;
    VxMakeUserPrivateFile(iniFile);
    return WritePrivateProfileStringA(section, key, sealed.c_str(), iniFile) != FALSE;
}

void ReadLoginPassword(char* out, int size) {
    if (!out || size <= 0) return;
    {
        std::lock_guard lock(sessionMutex);
        if (sessionLoginPasswordSet) {
            CopyOut(sessionLoginPassword, out, size);
            return;
        }
    }
    char ini[300];
    UserServerIniPath(ini, sizeof ini);
    ReadProtectedValue(ini, "Server", "Password", out, size);
}

bool StoreLoginPassword(const char* password, bool remember) {
    {
        std::lock_guard lock(sessionMutex);
        sessionLoginPassword = password ? password : "";
        sessionLoginPasswordSet = true;
    }
    char ini[300];
    UserServerIniPath(ini, sizeof ini);
    return WriteProtectedValue(ini, "Server", "Password", remember && password ? password : "");
}

void ClearSessionLoginPassword() {
    std::lock_guard lock(sessionMutex);
    sessionLoginPassword.clear();
    sessionLoginPasswordSet = false;
}

bool WriteProxyPassword(const char* password) {
    char ini[300];
    UserServerIniPath(ini, sizeof ini);
    return WriteProtectedValue(ini, "ProxyServer", "Password", password);
}

void ReadProxyPassword(char* out, int size) {
    if (!out || size <= 0) return;
    char ini[300];
    UserServerIniPath(ini, sizeof ini);
    ReadProtectedValue(ini, "ProxyServer", "Password", out, size);
}
