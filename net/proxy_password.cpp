// Reading the proxy password from the user's copy of the server list.
#include "net/proxy_password.h"

#include <cstdio>

#include "core/user_path.h"
#include "win32/profile.h"

void ReadProxyPassword(char* out, int size) {
    if (!out || size <= 0) return;
    char path[300];
    snprintf(path, sizeof path, "%sServer.ini", UserPath);
    GetPrivateProfileStringA("ProxyServer", "Password", "", out, static_cast<DWORD>(size), path);
}
