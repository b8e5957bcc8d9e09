// The relay handshake and the proxy protocols (RFC 1928 and 1929, SOCKS4, HTTP CONNECT with Basic authentication).
#include "net/connect_path.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/user_path.h"
#include "net/base64.h"
#include "net/frame_header.h"
#include "net/proxy_password.h"
#include "win32/profile.h"

namespace {

// Opens a client's socket to its server and returns a result code, reading the settings afresh on
// each attempt. Via picks the target, which the relay host replaces when it is switched on, then
// connects directly or lets ThroughProxy run one of three proxy protocols. When a relay is in use,
// its handshake comes last, over whichever path was opened. All steps share one receive buffer and
// its length, which is set back to zero before a path is reported open, so the frames that follow
// start with an empty buffer.
constexpr const char* kProgramServerIni = ".\\server.ini";
constexpr const char* kRelayRequest = "CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Vexa/1.0\r\n\r\n";
// RelayHandshake compares exactly these 13 bytes, the trailing space included, so its counts of 12
// and 13 must change along with this text.
constexpr const char* kRelayAccepted = "HTTP/1.0 200 ";
// The most an HTTP proxy's answer may take in the receive buffer.
constexpr int kHttpReplyLimit = 8201;
// A reply split over segments is collected while its next part arrives within this time.
constexpr int kReplyPatienceMs = 3000;

constexpr const char* kTextProxyUnreachable = "无法连接代理服务器。";
constexpr const char* kTextProxyAuthFailed = "代理服务器认证失败。";
constexpr const char* kTextProxyNeedsAuth = "代理服务器需要身份验证。";
constexpr const char* kTextProxyOnwardFailed = "通过代理连接服务器失败。";
constexpr const char* kTextSocks4NoNames = "SOCKS4 代理不支持域名。";
constexpr const char* kTextRelaySendFailed = "发送数据失败，无法通过绿色通道中转。";
constexpr const char* kTextRelayReceiveFailed = "接收数据失败，无法通过绿色通道中转。";
constexpr const char* kTextRelayRefused = "认证失败，无法通过绿色通道中转。";

void UserServerIni(char* path, int size) {
    // UserPath is joined on directly, so it has to end with its own separator.
    snprintf(path, static_cast<size_t>(size), "%sServer.ini", UserPath);
}

// The text needs no terminating zero, as length bounds the search; a part longer than the text is
// simply not found.
bool Contains(const char* text, int length, const char* part) {
    int n = static_cast<int>(strlen(part));
    for (int i = 0; i + n <= length; ++i)
        if (memcmp(text + i, part, static_cast<size_t>(n)) == 0) return true;
    return false;
}

bool WaitReadable(SOCKET s, int ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    // The time is split into seconds and microseconds, so 3000 ms becomes 3 s and 0 us; a timeout
    // and a select error both give false.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &limit) > 0;
}

// Writes the port high byte first, as the SOCKS requests need it: 443 becomes 1, 187.
void PutPort(unsigned char* at, UINT port) {
    at[0] = static_cast<unsigned char>((port >> 8) & 0xFF);
    at[1] = static_cast<unsigned char>(port & 0xFF);
}

}  // namespace

// Hands back the result it was given, so a caller can close the socket, set the text and return in
// one statement.
int ConnectPath::Fail(int result, const char* text) {
    sock.Close();
    snprintf(errorText, kErrorTextSize, "%s", text);
    return result;
}

bool ConnectPath::SendAll(const void* data, int length) {
    // A partial send counts as a failure; the rest is not sent again.
    return sock.Send(data, length, 0) == length;
}

int ConnectPath::ReceiveReply(int want) {
    if (want > kHttpReplyLimit) want = kHttpReplyLimit;
    // want is the total the buffer should hold, not an additional amount, so Socks5 can ask for 4,
    // then 5, then the whole reply. The first receive has no time limit here; the patience applies
    // once a byte has arrived. The result may be less than want, which callers must check.
    while (receiveLength < want) {
        if (receiveLength > 0 && !WaitReadable(sock.GetSocket(), kReplyPatienceMs)) break;
        int n = sock.Receive(receiveBuffer + receiveLength, want - receiveLength, 0);
        if (n < 1) break;
        receiveLength += n;
    }
    return receiveLength;
}

int ConnectPath::Via(const char* host, UINT port, ULONG* address) {
    char userIni[300];
    UserServerIni(userIni, sizeof userIni);
    char target[kHostTextLimit + 1];
    snprintf(target, sizeof target, "%s", host ? host : "");
    UINT targetPort = port;
    bool relay = false;
    if (GetPrivateProfileIntA("ProxyServer", "DivezEva", 0, userIni) != 0) {
        char relayHost[kHostTextLimit + 1] = {};
        GetPrivateProfileStringA("Server", "GC", "", relayHost, sizeof relayHost, kProgramServerIni);
        UINT relayPort = GetPrivateProfileIntA("Server", "GCPort", 443, kProgramServerIni);
        if (relayHost[0] && relayPort != 0) {
            relay = true;
            // Both arrays have kHostTextLimit + 1 bytes, so copying the whole array brings the
            // terminating zero along.
            memcpy(target, relayHost, sizeof target);
            targetPort = relayPort;
        }
    }
    receiveLength = 0;
    int kind = static_cast<int>(GetPrivateProfileIntA("ProxyServer", "UseProxy", 0, userIni));
    int result;
    if (kind != 0) {
        result = ThroughProxy(target, targetPort, kind);
    } else {
        result = sock.Connect(target, targetPort, address) ? kPathOpen : directFailure;
        // The caller creates a new socket for its next attempt, whichever path failed.
        if (result != kPathOpen) sock.Close();
    }
    // The relay is greeted only on an open path; through a proxy, the request travels inside the
    // tunnel the proxy has just made.
    if (result != kPathOpen || !relay) return result;
    return RelayHandshake();
}

int ConnectPath::RelayHandshake() {
    if (!SendAll(kRelayRequest, static_cast<int>(strlen(kRelayRequest))))
        return Fail(kServerUnreachable, kTextRelaySendFailed);
    const int limit = kReceiveBufferSize - 1;
    for (;;) {
        // Reading one byte at a time stops exactly after the blank line, so whatever the relay
        // sends next stays in the socket for the frame reader.
        if (receiveLength >= limit || sock.Receive(receiveBuffer + receiveLength, 1, 0) < 1) {
            receiveLength = 0;
            return Fail(kServerUnreachable, kTextRelayReceiveFailed);
        }
        ++receiveLength;
        // The status is tested as soon as 13 bytes are there, so a refusal ends the handshake
        // without waiting for the rest of the headers.
        if (receiveLength > 12 && memcmp(receiveBuffer, kRelayAccepted, 13) != 0)
            return Fail(kProxyRefused, kTextRelayRefused);
        if (receiveLength >= 4 && memcmp(receiveBuffer + receiveLength - 4, "\r\n\r\n", 4) == 0) break;
    }
    // A reply that ends before its status line is complete never said "200".
    if (receiveLength < 13) return Fail(kProxyRefused, kTextRelayRefused);
    receiveLength = 0;
    return kPathOpen;
}

int ConnectPath::ThroughProxy(const char* host, UINT port, int kind) {
    char userIni[300];
    UserServerIni(userIni, sizeof userIni);
    char proxy[kHostTextLimit + 1] = {};
    char user[32] = {};
    char password[32] = {};
    GetPrivateProfileStringA("ProxyServer", "Address", "", proxy, sizeof proxy, userIni);
    GetPrivateProfileStringA("ProxyServer", "UserName", "", user, sizeof user, userIni);
    ReadProxyPassword(password, sizeof password);
    UINT proxyPort = GetPrivateProfileIntA("ProxyServer", "Port", 0, userIni);
    bool authenticate = GetPrivateProfileIntA("ProxyServer", "CertUser", 0, userIni) != 0;
    char target[kHostTextLimit + 1];
    // The cut to 253 characters lets the host's length fit the single length byte of a SOCKS5
    // request and keeps the request arrays large enough.
    snprintf(target, sizeof target, "%s", host ? host : "");

    int result;
    if (!sock.Connect(proxy, proxyPort, nullptr)) {
        result = Fail(kProxyUnreachable, kTextProxyUnreachable);
    } else if (kind == 1) {
        result = Socks5(target, port, authenticate, user, password);
    } else if (kind == 2) {
        result = Socks4(target, port);
    } else {
        // Any kind other than 0, 1 and 2 ends up here as an HTTP proxy.
        result = HttpConnect(target, port, authenticate, user, password);
    }
    // The branches above set result instead of returning, so the password is wiped on failure as
    // well as on success.
    memset(password, 0, sizeof password);
    return result;
}

int ConnectPath::Socks5(const char* host, UINT port, bool authenticate, const char* user, const char* password) {
    // Version 5 with a single method on offer: 2 for user name and password, or 0 for no
    // authentication.
    const unsigned char greeting[3] = {5, 1, static_cast<unsigned char>(authenticate ? 2 : 0)};
    if (!SendAll(greeting, 3)) return Fail(kProxyUnreachable, kTextProxyUnreachable);
    receiveLength = 0;
    auto* reply = reinterpret_cast<unsigned char*>(receiveBuffer);
    // Method 0 is accepted even when 2 was offered; the login step is then skipped.
    if (ReceiveReply(2) < 2 || reply[0] != 5 || (reply[1] != 0 && reply[1] != 2))
        return Fail(kProxyRefused, kTextProxyAuthFailed);
    if (reply[1] == 2) {
        if (!authenticate) return Fail(kProxyRefused, kTextProxyNeedsAuth);
        unsigned char request[3 + 255 + 255];
        size_t userLength = strlen(user);
        size_t passwordLength = strlen(password);
        request[0] = 1;
        // ThroughProxy's 32-byte buffers hold at most 31 characters each, so both lengths fit one
        // byte and the request takes at most 3 + 31 + 31 = 65 bytes.
        request[1] = static_cast<unsigned char>(userLength);
        memcpy(request + 2, user, userLength);
        request[2 + userLength] = static_cast<unsigned char>(passwordLength);
        memcpy(request + 3 + userLength, password, passwordLength);
        int length = static_cast<int>(3 + userLength + passwordLength);
        bool sent = SendAll(request, length);
        memset(request, 0, sizeof request);
        if (!sent) return Fail(kProxyUnreachable, kTextProxyUnreachable);
        receiveLength = 0;
        if (ReceiveReply(2) < 2 || reply[0] != 1 || reply[1] != 0) return Fail(kProxyRefused, kTextProxyAuthFailed);
    }
    unsigned char request[4 + 1 + kHostTextLimit + 2] = {5, 1, 0};
    int length;
    ULONG address = inet_addr(host);
    // A numeric address goes as type 1, copied unchanged because inet_addr already gives network
    // byte order. Anything else goes as type 3, a name the proxy itself resolves.
    if (address != INADDR_NONE) {
        request[3] = 1;
        memcpy(request + 4, &address, 4);
        PutPort(request + 8, port);
        length = 10;
    } else {
        size_t hostLength = strlen(host);
        request[3] = 3;
        request[4] = static_cast<unsigned char>(hostLength);
        memcpy(request + 5, host, hostLength);
        PutPort(request + 5 + hostLength, port);
        // Four fixed bytes, the length byte and two port bytes make 7 beside the name: a
        // 7-character host puts its port at offset 12 and gives 14 bytes.
        length = static_cast<int>(7 + hostLength);
    }
    if (!SendAll(request, length)) return Fail(kProxyUnreachable, kTextProxyUnreachable);
    // The reply's length follows its address type; all of it is taken so no byte of it is left for the frames.
    receiveLength = 0;
    int got = ReceiveReply(4);
    if (got >= 4) {
        // The sizes are 4 bytes of head, the address and 2 of port: 4 + 4 + 2 = 10 for IPv4, 4 +
        // 16 + 2 = 22 for IPv6. A name needs its length byte first, so a 9-character one gives 16.
        int whole = reply[3] == 1 ? 10 : reply[3] == 4 ? 22 : 0;
        if (reply[3] == 3 && ReceiveReply(5) >= 5) whole = 7 + reply[4];
        if (whole > 0) got = ReceiveReply(whole);
    }
    // The status byte alone decides, so a reply cut short after it still counts.
    bool open = got >= 2 && reply[1] == 0;
    receiveLength = 0;
    return open ? kPathOpen : Fail(kServerUnreachable, kTextProxyOnwardFailed);
}

int ConnectPath::Socks4(const char* host, UINT port) {
    ULONG address = inet_addr(host);
    if (address == INADDR_NONE) return Fail(kServerUnreachable, kTextSocks4NoNames);
    // The bytes not listed are zero; the ninth stays so and ends an empty user id.
    unsigned char request[9] = {4, 1};
    PutPort(request + 2, port);
    memcpy(request + 4, &address, 4);
    if (!SendAll(request, 9)) return Fail(kProxyUnreachable, kTextProxyUnreachable);
    receiveLength = 0;
    // Eight bytes are asked for to clear the whole reply from the socket, but two suffice to read
    // the status, where 0x5A means granted.
    bool open = ReceiveReply(8) >= 2 && static_cast<unsigned char>(receiveBuffer[1]) == 0x5A;
    receiveLength = 0;
    return open ? kPathOpen : Fail(kServerUnreachable, kTextProxyOnwardFailed);
}

int ConnectPath::HttpConnect(const char* host, UINT port, bool authenticate, const char* user, const char* password) {
    char request[1024];
    // length is both the size so far and the place where the next piece is written, so the
    // optional authorization line can be left out.
    int length = snprintf(request, sizeof request, "CONNECT %s:%u HTTP/1.0\r\n", host, port);
    if (authenticate) {
        char credentials[80];
        char encoded[128];
        snprintf(credentials, sizeof credentials, "%s:%s", user, password);
        Base64Encode(credentials, encoded, sizeof encoded);
        length += snprintf(request + length, sizeof request - length, "Proxy-Authorization:Basic %s\r\n", encoded);
        memset(credentials, 0, sizeof credentials);
        memset(encoded, 0, sizeof encoded);
    }
    length += snprintf(request + length, sizeof request - length, "\r\n");
    bool sent = SendAll(request, length);
    memset(request, 0, sizeof request);
    if (!sent) return Fail(kProxyUnreachable, kTextProxyUnreachable);

    // The answer is read up to the end of its headers, so nothing of it is left in front of the first frame.
    receiveLength = 0;
    int n = sock.Receive(receiveBuffer, kHttpReplyLimit, 0);
    if (n > 0) receiveLength = n;
    // The whole buffer is searched after every receive, since the blank line may be split between
    // two of them.
    while (n > 0 && receiveLength < kHttpReplyLimit && !Contains(receiveBuffer, receiveLength, "\r\n\r\n") &&
           WaitReadable(sock.GetSocket(), kReplyPatienceMs)) {
        n = sock.Receive(receiveBuffer + receiveLength, kHttpReplyLimit - receiveLength, 0);
        if (n > 0) receiveLength += n;
    }
    // got keeps the count for the checks below, while the shared length is cleared before any
    // return.
    int got = receiveLength;
    receiveLength = 0;
    // Twelve bytes are the length of "HTTP/1.0 200", the least that can carry a status.
    if (got < 12) return Fail(kProxyUnreachable, kTextProxyUnreachable);
    // Upper case makes the comparisons ignore case; the unsigned cast keeps bytes above 127 valid
    // for toupper.
    for (int i = 0; i < got; ++i)
        receiveBuffer[i] = static_cast<char>(toupper(static_cast<unsigned char>(receiveBuffer[i])));
    if (Contains(receiveBuffer, got, "HTTP/1.0 407") || Contains(receiveBuffer, got, "HTTP/1.1 407"))
        return Fail(kProxyRefused, authenticate ? kTextProxyAuthFailed : kTextProxyNeedsAuth);
    if (Contains(receiveBuffer, got, "HTTP/1.0 200") || Contains(receiveBuffer, got, "HTTP/1.1 200")) return kPathOpen;
    return Fail(kServerUnreachable, kTextProxyOnwardFailed);
}
