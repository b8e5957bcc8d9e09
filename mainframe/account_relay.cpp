// The starter side of the loopback relay: it runs on the user-interface thread and processes no messages while it
// waits, so each wait is bounded by the listener's own limit.
#include "mainframe/account_relay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/user_path.h"
#include "mainframe/loopback_listener.h"
#include "mainframe/server_list.h"
#include "core/take_bar_field.h"
#include "net/normal_clnt.h"
#include "net/stored_password.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// The listener always ends within its limit; this only guards against a listener that never reports.
constexpr ULONGLONG kStarterBackstopMs = 2ull * kLoopbackWaitLimitMs + 5000;

// Cause 0 has a text without a number; 1 to 5 come from CauseOfListenerError and 6 to 9 from the
// later steps of RunAccountRequest.
void ShowRelayError(AccountCall call, int cause) {
    const char* tail = call == AccountCall::Verify ? "无法登录服务器。  " : "无法修改密码。  ";
    char text[160];
    if (cause == 0)
        snprintf(text, sizeof text, "网络错误，没有可用的端口。%s", tail);
    else
        snprintf(text, sizeof text, "网络初始化失败(%d)，%s", cause, tail);
    MessageBoxA(nullptr, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// The message number of a listener error (0: the no-port text).
int CauseOfListenerError(int32_t error) {
    switch (error) {
        case kLoopbackStartupFailed:
            return 1;
        case kLoopbackNoSocket:
            return 2;
        case kLoopbackNoPort:
            return 0;
        case kLoopbackListenFailed:
            return 3;
        case kLoopbackAcceptFailed:
            return 4;
        default:
            return 5;
    }
}

// Polls with a sleep of a millisecond and tests done before the clock, so a condition already met
// returns at once; false means the backstop passed.
template <typename Done>
bool WaitFor(Done done) {
    ULONGLONG deadline = GetTickCount64() + kStarterBackstopMs;
    while (!done()) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
    return true;
}

// Binds the entry anew at each call; when it is missing the result is -1, text is left untouched
// and the refusal text is dropped.
int CallLibrary(HMODULE library, const AccountRequest& request, char* text, const char* host, int port) {
    char ignored[kAccountTextSize];
    if (request.call == AccountCall::Verify) {
        BIVerifyAccountFn entry = BindVerifyAccount(library, ignored, sizeof ignored);
        return entry ? entry(text, request.user, request.password, host, port, kAccountCallFlag) : -1;
    }
    BIModifyAccountPWFn entry = BindModifyAccountPW(library, ignored, sizeof ignored);
    return entry ? entry(text, request.user, request.password, request.newPassword, host, port, kAccountCallFlag) : -1;
}

}  // namespace

// The first field is skipped, the second becomes the code and the third the text. atol turns a
// field without leading digits into code 0.
void ParseAccountAnswer(const char* line, AccountAnswer& answer) {
    char field[kAccountTextSize];
    const char* rest = TakeBarField(line, field, sizeof field);
    rest = TakeBarField(rest, field, sizeof field);
    answer.code = static_cast<int>(atol(field));
    TakeBarField(rest, answer.text, sizeof answer.text);
}

// Without relay or proxy the library talks to the login server itself. Otherwise it is pointed at
// a loopback port, and the line it sends there is carried to the server from here and the reply
// read. False means that an error box was already shown; answer is reset first, so nothing of an
// earlier call remains in it.
bool RunAccountRequest(HMODULE library, const AccountRequest& request, AccountAnswer& answer) {
    answer = AccountAnswer{};
    char userIni[300];
    UserServerIniPath(userIni, sizeof userIni);
    // The relay needs the setting, an address and a port; lacking one, UseProxy decides alone.
    // With both on, the relay's target is chosen below.
    bool relay = GetPrivateProfileIntA("ProxyServer", "DivezEva", 0, userIni) != 0 && request.relayAddress &&
                 request.relayAddress[0] && request.relayPort != 0;
    bool proxy = GetPrivateProfileIntA("ProxyServer", "UseProxy", 0, userIni) != 0;
    char loginServer[16];
    if (!relay && !proxy) {
        GetPrivateProfileStringA("Server", "LoginServer", "", loginServer, sizeof loginServer, kProgramServerIni);
        int loginPort = static_cast<int>(GetPrivateProfileIntA("Server", "LoginPort", 0, kProgramServerIni));
        answer.code = CallLibrary(library, request, answer.text, loginServer, loginPort);
        answer.text[kAccountTextSize - 1] = '\0';
        return true;
    }

    // The block is on this stack and the listener reports through it: port once it listens, ready
    // once the line is in, error on failure. The function must therefore not return while the
    // listener may still write to it.
    LoopbackRequestBlock block;
    StartLoopbackListener(block);
    WaitFor([&] {
        return block.error.load(std::memory_order_acquire) != 0 || block.port.load(std::memory_order_acquire) != 0;
    });
    if (int32_t error = block.error.load(std::memory_order_acquire); error != 0) {
        ShowRelayError(request.call, CauseOfListenerError(error));
        return false;
    }
    char ignored[kAccountTextSize] = {};
    // The library's code and text are dropped, since the answer that counts is read from the
    // server further down.
    CallLibrary(library, request, ignored, "127.0.0.1", block.port.load(std::memory_order_acquire));
    // The listener reports a line or an error within its limit, whatever the library did.
    bool reported = WaitFor([&] {
        return block.ready.load(std::memory_order_acquire) != 0 || block.error.load(std::memory_order_acquire) != 0;
    });
    if (!reported || block.ready.load(std::memory_order_acquire) == 0) {
        ShowRelayError(request.call, CauseOfListenerError(reported ? block.error.load() : kLoopbackLineFailed));
        // Waits once more, because returning ends the life of the block the listener writes to.
        if (!reported) WaitFor([&] { return block.error.load() != 0 || block.ready.load() != 0; });
        return false;
    }

    TNormalClnt client;
    if (!client.Create()) {
        client.Close();
        ShowRelayError(request.call, 6);
        return false;
    }
    // The connection, the proxy or relay handshake and the answer each end at the limit rather than hold the
    // user-interface thread.
    DWORD limit = kLoopbackWaitLimitMs;
    // These bound each single receive or send, not their sum, and are set before ConnectVia so
    // that its handshake is covered.
    setsockopt(client.GetSocket(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    setsockopt(client.GetSocket(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    char target[256];
    UINT targetPort = 0;
    if (relay) {
        // The relay is given the GC address, the proxy the login server that the direct call would
        // use. The 16 bytes hold a dotted IPv4 address with its terminator.
        GetPrivateProfileStringA("Server", "GC", "", target, 16, kProgramServerIni);
        targetPort = GetPrivateProfileIntA("Server", "GCPort", 0, kProgramServerIni);
    } else {
        GetPrivateProfileStringA("Server", "LoginServer", "", target, 16, kProgramServerIni);
        targetPort = GetPrivateProfileIntA("Server", "LoginPort", 0, kProgramServerIni);
    }
    if (client.ConnectVia(target, targetPort) != 0) {
        client.Close();
        ShowRelayError(request.call, 7);
        return false;
    }
    int length = static_cast<int>(strlen(block.line));
    if (client.Send(block.line, length, 0) != length) {
        client.Close();
        ShowRelayError(request.call, 8);
        return false;
    }
    char reply[kAccountTextSize];
    int received = 0;
    while (received == 0 || reply[received - 1] != '\n') {
        // An answer may come in pieces, so reading goes on until the last byte is a newline. One
        // byte is kept for the terminator: after 200 bytes at most 311 more are asked for.
        int got = client.Receive(reply + received, kAccountTextSize - 1 - received, 0);
        if (got <= 0) {
            client.Close();
            ShowRelayError(request.call, 9);
            return false;
        }
        received += got;
    }
    client.Close();
    reply[received] = '\0';
    ParseAccountAnswer(reply, answer);
    return true;
}
