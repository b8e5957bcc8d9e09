// The info client's login: the login request, the reply with its rights, redirects to another server, the
// server address cache in SERVER.INI, and the saved result dsinfo.dat.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/login_result.h"
#include "core/whole_file.h"
#include "core/window_messages.h"
#include "net/normal_clnt.h"
#include "net/request_queue.h"
#include "net/stored_password.h"
#include "win32/fileapi.h"
#include "win32/systime.h"
#include "win32/layer.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winsock.h"
#include "win32/winuser.h"

namespace {

// The leading ".\" ties the file to the current directory; a bare file name would make the profile
// functions look in the Windows folder.
constexpr char kServerIni[] = ".\\server.ini";
constexpr uint16_t kDefaultInfoPort = 13792;

void DottedAddress(uint32_t networkOrder, char* out, size_t size) {
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    snprintf(out, size, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

bool IsDottedAddress(const char* text) {
    unsigned a, b, c, d;
    char tail;
    return sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256 && c < 256 && d < 256;
}

UINT ServerPort() {
    return GetPrivateProfileIntA("Server", "Port", kDefaultInfoPort, kServerIni);
}

}  // namespace

// Fills fixed offsets: name at 0, password at 16, the constant 1 at 28, build number at 30, client
// text at 34 to 43. The buffer needs at least 44 bytes, and the gaps after short texts keep what
// the caller left there, so it must come in zeroed.
void BuildLoginBody(uint8_t* body) {
    constexpr const char* kUserSettings = "..\\cfg\\usersetting.ini";
    std::string name;
    char password[12] = {};
    if (GetModuleHandleA(".\\acctbridge.dll")) {
        // The account library checks the user itself; the info server sees the library's own account.
        char bridgeUser[16] = {};
        GetPrivateProfileStringA("UserInfo", "BridgeUser", "", bridgeUser, sizeof bridgeUser, kUserSettings);
        GetPrivateProfileStringA("UserInfo", "BridgePassword", "", password, sizeof password, kUserSettings);
        name = bridgeUser;
    } else {
        // Holds four characters and the NUL; a longer prefix is cut. Prefix "ab" and user "1234"
        // log in as "ab1234".
        char prefix[5] = {};
        GetPrivateProfileStringA("UserInfo", "fix", "", prefix, sizeof prefix, kUserSettings);
        char userIni[260];
        UserServerIniPath(userIni, sizeof userIni);
        char user[64] = {};
        GetPrivateProfileStringA("Server", "UserName", "", user, sizeof user, userIni);
        name = std::string(prefix) + user;
        ReadLoginPassword(password, sizeof password);
    }
    // The name fills at most 15 characters, the password 11.
    memcpy(body, name.data(), name.size() < 15 ? name.size() : 15);
    memcpy(body + 16, password, strnlen(password, 11));
    const uint16_t one = 1;
    memcpy(body + 28, &one, 2);
    const uint32_t build = ProgramBuildNumber();
    memcpy(body + 30, &build, 4);
    memcpy(body + 34, "VexaClient", 10);
    memset(password, 0, sizeof password);
}

// Runs one login exchange on a connection that is already open. Returns 0 when accepted, 2 when
// sending, receiving or parsing fails, 3 when the server answers with a notice, whose text is then
// in errorText_, and 5 for a redirect, with the new address in result.serverAddress.
int TNormalClnt::Login(LoginResult& result) {
    strcpy(errorText_, "网络连接发生错误。");
    RequestRecord request{};
    request.Kind = kRequestInfoLogin;
    if (SendRequest(request) < 0) {
        strcpy(errorText_, "发送登录请求失败。");
        return 2;
    }
    if (!ReadReplyHeader() || ReadReplyBody() < 0) {
        strcpy(errorText_, "接收登录请求回应失败。");
        return 2;
    }
    const char* body = currentBody_;
    const int length = currentBodyLength_;
    if (header_.type == kFrameNotice) {
        // The text is bounded by the body, whether or not the server ended it with a NUL.
        int textLength = length > 3 ? int(strnlen(body + 3, size_t(length - 3))) : 0;
        if (textLength > kErrorTextSize - 1) textLength = kErrorTextSize - 1;
        memcpy(errorText_, body + 3, size_t(textLength));
        errorText_[textLength] = '\0';
        return 3;
    }
    if (header_.type != kFrameInfoLogin) {
        strcpy(errorText_, "未知错误。");
        return 2;
    }
    // From here on a redirect leaves no error text behind; only a reply that cannot be parsed sets
    // one again.
    errorText_[0] = '\0';
    // A nonzero first byte marks a redirect, and the next four bytes are the other server's
    // address in network order, copied as they are.
    if (length >= 5 && body[0] != 0) {
        memcpy(&result.serverAddress, body + 1, 4);
        return 5;
    }
    if (!ParseLoginArrays(result, body, length)) {
        strcpy(errorText_, "接收登录请求回应失败。");
        return 2;
    }
    // Kept for the whole session: ReplySameAccount compares the token in a same-account notice
    // with this one.
    granted_ = result;
    char dotted[16];
    DottedAddress(result.serverAddress, dotted, sizeof dotted);
    WritePrivateProfileStringA("Server", "dsActual", dotted, kServerIni);
    return 0;
}

// Expects an open connection. Follows at most three redirects, so it makes at most four logins; a
// further redirect comes back as 5, which ConnectAndLogin turns into 2. The request queue is reset
// before each login because each runs on a new connection.
int TNormalClnt::LoginWithRedirects(HWND window, LoginResult& result) {
    TheRequestQueue.Reset();
    int code = Login(result);
    for (int redirects = 0; code == 5 && redirects < 3; ++redirects) {
        char address[16];
        DottedAddress(result.serverAddress, address, sizeof address);
        Close();
        if (!Create()) {
            strcpy(errorText_, "网络初始化失败。");
            return 1;
        }
        if (window) PostMessage(window, WM_LOGIN_PROGRESS_CONNECTING, 0, 0);
        // A redirect names only an address, so the configured port is used for the new server too.
        int connected = ConnectVia(address, ServerPort());
        if (connected != kPathOpen) {
            Close();
            return connected;
        }
        TheRequestQueue.Reset();
        code = Login(result);
    }
    return code;
}

int TNormalClnt::ConnectAndLogin(HWND window) {
    if (!Create()) {
        strcpy(errorText_, "网络初始化失败。");
        return 1;
    }
    char address[kHostTextLimit + 1] = {};
    GetPrivateProfileStringA("Server", "Address", "", address, sizeof address, kServerIni);
    const UINT port = ServerPort();
    if (window) PostMessage(window, WM_LOGIN_PROGRESS_ARM_TIMEOUT, 0, 0);
    // "/d <address>" replaces the configured server; "/d 0" keeps it.
    const std::string line = VxCommandLine();
    char first[64] = {}, second[kHostTextLimit + 1] = {};
    if (sscanf(line.c_str(), "%*s %63s %253s", first, second) == 2 && strncmp(first, "/d", 2) == 0 &&
        strcmp(second, "0") != 0)
        snprintf(address, sizeof address, "%s", second);

    LoginResult result{};
    char directIp[64] = {};
    GetPrivateProfileStringA("Server", "DirectIP", "", directIp, sizeof directIp, kServerIni);
    ULONG reached = 0;
    int code = ConnectVia(address, port, &reached);
    if (code == kPathOpen) {
        // The address really reached goes into the result before the login; a redirect overwrites
        // it.
        result.serverAddress = reached;
        code = LoginWithRedirects(window, result);
    } else if (code == kServerUnreachable && !IsDottedAddress(address) && strcmp(address, directIp) != 0) {
        // The second try is made only for a host name that could not be reached, with the numeric
        // address an earlier start stored as DirectIP. It needs a fresh socket, hence Close and
        // Create.
        if (window) PostMessage(window, WM_LOGIN_PROGRESS_ARM_TIMEOUT, 1, 0);
        Close();
        if (!Create()) {
            strcpy(errorText_, "网络初始化失败。");
            return 1;
        }
        code = ConnectVia(directIp, port, &reached);
        if (code != kPathOpen) {
            Close();
            return code;
        }
        result.serverAddress = reached;
        // From here the numeric address counts as the configured one, so the code below finds it
        // equal to DirectIP and leaves that entry in place.
        snprintf(address, sizeof address, "%s", directIp);
        code = LoginWithRedirects(window, result);
    }
    // Still redirected after the last permitted hop: reported as an ordinary failure, since
    // callers have no use for 5.
    if (code == 5) code = 2;
    if (code != 0) {
        Close();
        return code;
    }

    SaveLoginResult(result);

    char stored[kHostTextLimit + 1];
    snprintf(stored, sizeof stored, "%s", address);
    // A host name is resolved again so that DirectIP holds a current address for the next start's
    // second try. If it cannot be resolved, or a different numeric address is configured, the old
    // entry is emptied. dsAddr gets the numeric form where there is one, otherwise the name.
    if (!IsDottedAddress(address)) {
        if (hostent* entry = gethostbyname(address); entry && entry->h_addr_list && entry->h_addr_list[0]) {
            uint32_t first4;
            memcpy(&first4, entry->h_addr_list[0], 4);
            char dotted[16];
            DottedAddress(first4, dotted, sizeof dotted);
            WritePrivateProfileStringA("Server", "DirectIP", dotted, kServerIni);
            snprintf(stored, sizeof stored, "%s", dotted);
        } else if (strcmp(directIp, address) != 0) {
            WritePrivateProfileStringA("Server", "DirectIP", "", kServerIni);
        }
    } else if (strcmp(directIp, address) != 0) {
        WritePrivateProfileStringA("Server", "DirectIP", "", kServerIni);
    }
    WritePrivateProfileStringA("Server", "dsAddr", stored, kServerIni);
    // From the acceptance on, the start-up downloads run against one clock.
    downloadStart_ = GetTickCount();
    downloadClock_ = true;
    return 0;
}

// dsinfo.dat holds the account's rights and token: replaced whole, readable by the user alone.
void TNormalClnt::SaveLoginResult(const LoginResult& result) {
    // The structure is written byte for byte, so a change to the layout of LoginResult changes the
    // file format as well.
    ReplacePrivateFileWhole("..\\cfg\\dsinfo.dat", &result, sizeof result);
}
