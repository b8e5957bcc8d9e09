// The network dialog's logic and the server form's check.
#include "mainframe/quote_network.h"

#include <cstdio>
#include <cstring>

#include "mainframe/server_list.h"
#include "net/proxy_password.h"
#include "net/stored_password.h"
#include "win32/profile.h"

namespace {

// Both the time recorded for a failed or too slow row and the starting best, so a failed row is
// never picked as the fastest.
constexpr int kFailedMs = 2000;

void CopyLimited(char* out, size_t size, const std::string& text) {
    snprintf(out, size, "%s", text.c_str());
}

std::string UserIni() {
    char ini[300];
    UserServerIniPath(ini, sizeof ini);
    return ini;
}

std::string ReadUserText(const char* key, int size) {
    std::vector<char> value(size_t(size) + 1);
    GetPrivateProfileStringA("ProxyServer", key, "", value.data(), DWORD(value.size()), UserIni().c_str());
    return value.data();
}

}  // namespace

// Takes digits only, from 1 to 65535: "+80" and "70000" are refused, and port is left untouched on
// failure. The length check comes first to bound the value built in the loop.
bool ParsePort(const std::string& text, uint16_t& port) {
    if (text.empty() || text.size() > size_t(kPortTextLimit)) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = uint16_t(value);
    return true;
}

// Returns the message for the first check that fails, or null; entry is written only after all
// checks pass.
const char* CheckServerEntry(const std::string& name, const std::string& address, const std::string& portText,
                             int network, ServerEntry& entry) {
    if (name.empty()) return "服务器名称不能为空。  ";
    if (address.empty()) return "服务器地址不能为空。  ";
    // A port that would wrap to 16 bits or be stored as 0 is refused rather than kept wrong.
    uint16_t port = 0;
    if (!ParsePort(portText, port)) return "服务器端口不正确。  ";
    entry.name = name.substr(0, size_t(kServerNameLimit));
    entry.address = address.substr(0, size_t(kServerAddressLimit));
    entry.port = port;
    entry.network = network == 2 ? 2 : 1;
    return nullptr;
}

void QuoteNetwork::Load() {
    timeoutMs_ = int(GetPrivateProfileIntA("SpeedTest", "TestTimeout", 16, ".\\Server.ini")) * 1000;
    count_ = ReadServerList(rows_);
    ReadServerSpeeds(rows_, count_);
    // lines_ runs parallel to rows_, one text per row; Add, Delete and Apply use the same index
    // for both and must change them together.
    lines_.clear();
    relayVisible_ = false;
    for (int i = 0; i < count_; ++i) {
        lines_.push_back(FormatSpeedRow(rows_[i].name, rows_[i].speed, count_, SpeedLineStyle::QuoteNetwork));
        if (rows_[i].relayAddress[0]) relayVisible_ = true;
    }

    const std::string ini = UserIni();
    proxy_ = ProxySettings{};
    proxy_.address = ReadUserText("Address", kProxyAddressLimit);
    proxy_.user = ReadUserText("UserName", kProxyCredentialLimit);
    char password[kProxyCredentialLimit + 1] = {};
    ReadProxyPassword(password, sizeof password);
    proxy_.password = password;
    memset(password, 0, sizeof password);
    proxy_.port = std::to_string(GetPrivateProfileIntA("ProxyServer", "Port", 1080, ini.c_str()));
    proxy_.authenticate = GetPrivateProfileIntA("ProxyServer", "CertUser", 1, ini.c_str()) != 0;
    const int use = int(GetPrivateProfileIntA("ProxyServer", "UseProxy", 0, ini.c_str()));
    // The proxy must be on before SetKind, which does nothing otherwise, and the authentication
    // flag must be read before both so that the kind rule can clear it. UseProxy 2 with CertUser 1
    // loads as SOCKS 4 without authentication.
    SetUseProxy(use != 0);
    if (use != 0) SetKind(use == 1 ? kProxySocks5 : use == 2 ? kProxySocks4 : kProxyHttp);
    proxy_.relay = GetPrivateProfileIntA("ProxyServer", "DivezEva", 0, ini.c_str()) != 0;
}

// Inserts above the selected row, or at the top when none is selected, and selects the new row.
bool QuoteNetwork::Add(const ServerEntry& entry) {
    if (!CanAdd()) return false;
    StopForEdit();
    const int at = selection_ >= 0 ? selection_ : 0;
    // The server form edits neither login nor relay: the new row keeps those of the row it moves down, and comes
    // without any into an empty place.
    SpeedServerRow row = rows_[at];
    // The shift overwrites the last slot, so a full list has to be refused before this point. With
    // at = 2, rows 2 and up move to 3 and up.
    memmove(&rows_[at + 1], &rows_[at], sizeof(SpeedServerRow) * size_t(kMaxServerRows - 1 - at));
    CopyLimited(row.name, sizeof row.name, entry.name);
    CopyLimited(row.quoteAddress, sizeof row.quoteAddress, entry.address);
    row.quotePort = entry.port;
    // An entry filled by CheckServerEntry holds 1 or 2 here and passes unchanged.
    row.network = uint8_t(entry.network == 1 ? 1 : 2);
    row.speed = 0;
    rows_[at] = row;
    lines_.insert(lines_.begin() + at, row.name);
    ++count_;
    selection_ = at;
    return true;
}

bool QuoteNetwork::Modify(const ServerEntry& entry) {
    if (selection_ < 0) return false;
    StopForEdit();
    SpeedServerRow& row = rows_[selection_];
    CopyLimited(row.name, sizeof row.name, entry.name);
    CopyLimited(row.quoteAddress, sizeof row.quoteAddress, entry.address);
    row.quotePort = entry.port;
    row.network = uint8_t(entry.network == 1 ? 1 : 2);
    lines_[size_t(selection_)] = row.name;
    return true;
}

bool QuoteNetwork::Delete() {
    if (selection_ < 0) return false;
    StopForEdit();
    const int at = selection_;
    memmove(&rows_[at], &rows_[at + 1], sizeof(SpeedServerRow) * size_t(kMaxServerRows - 1 - at));
    // The shift only copies, so the last slot would otherwise keep a duplicate of its row when the
    // list was full.
    memset(&rows_[kMaxServerRows - 1], 0, sizeof(SpeedServerRow));
    lines_.erase(lines_.begin() + at);
    --count_;
    // The row that moved up is selected; after deleting the last row the selection returns to the
    // top. Of three rows, deleting row 1 keeps 1 and deleting row 2 gives 0.
    selection_ = count_ == 0 ? -1 : at < count_ ? at : 0;
    return true;
}

void QuoteNetwork::StopForEdit() {
    // The threads report by row number and time the rows as they were: an edit would give their answers to other
    // servers.
    if (timing_) StopTest();
}

void QuoteNetwork::PressTiming() {
    if (timing_)
        StopTest();
    else
        StartTest();
}

void QuoteNetwork::StartTest() {
    best_ = kFailedMs;
    bestRow_ = selection_;
    awaited_ = count_;
    for (int i = 0; i < count_; ++i) {
        lines_[size_t(i)] = FormatTestingRow(rows_[i].name, count_, SpeedLineStyle::QuoteNetwork);
        rows_[i].speed = -1;
    }
    run_.Start(window_, rows_, count_);
    // An empty list has no answer that could end the run, so it does not enter timing.
    timing_ = count_ > 0;
}

void QuoteNetwork::StopTest() {
    // Cleared first, so results that reach OnResult later are ignored. awaited_ is zeroed only
    // after the pending answers are handled, since Apply refuses them once it is 0.
    timing_ = false;
    // Answers that came before the stop still count; a thread broken by the stop did not answer.
    run_.Stop(window_, [this](int ms, int row, bool stopped) {
        if (!stopped) Apply(ms, row);
    });
    awaited_ = 0;
}

// Records one answer; times outside 0 to 1999 become 2000. Answers of 120, 2000 and 80 move the
// best and the selection to the first one's row and then to the third's, while an equal time
// changes neither.
void QuoteNetwork::Apply(int ms, int row) {
    if (row < 0 || row >= count_ || awaited_ <= 0) return;
    if (ms < 0 || ms >= kFailedMs) ms = kFailedMs;
    rows_[row].speed = ms;
    lines_[size_t(row)] = FormatSpeedRow(rows_[row].name, ms, count_, SpeedLineStyle::QuoteNetwork);
    --awaited_;
    if (ms < best_) {
        best_ = ms;
        bestRow_ = row;
        selection_ = row;
    }
}

void QuoteNetwork::OnResult(int ms, int row) {
    if (!timing_) return;
    Apply(ms, row);
    // The last awaited answer ends the run without a press of the button.
    if (awaited_ == 0) StopTest();
}

void QuoteNetwork::SetUseProxy(bool on) {
    // Switching off keeps the kind and the other fields, so switching on again brings them back.
    proxy_.useProxy = on;
    if (on && proxy_.kind == kProxyNone) proxy_.kind = kProxyHttp;
    ApplyKindRule();
}

void QuoteNetwork::SetKind(int kind) {
    if (!proxy_.useProxy) return;
    proxy_.kind = kind;
    ApplyKindRule();
}

void QuoteNetwork::SetAuthenticate(bool on) {
    if (AuthenticateEnabled()) proxy_.authenticate = on;
}

// Leaving SOCKS 4 later does not bring the authentication flag back.
void QuoteNetwork::ApplyKindRule() {
    // SOCKS 4 has no authentication.
    if (proxy_.kind == kProxySocks4) proxy_.authenticate = false;
}

const char* QuoteNetwork::Save() {
    uint16_t proxyPort = 0;
    // Checked before anything is written, so a bad port leaves the stored settings as they were.
    // With the proxy off the port text is neither checked nor saved.
    if (proxy_.useProxy && !ParsePort(proxy_.port, proxyPort)) return "代理服务器端口不正确。  ";

    WriteServerList(rows_, count_);
    const std::string ini = UserIni();
    WritePrivateProfileStringA("ProxyServer", "DivezEva", proxy_.relay ? "1" : "0", ini.c_str());
    if (!proxy_.useProxy) {
        // The stored address and user stay for the next time the proxy is switched on.
        WritePrivateProfileStringA("ProxyServer", "UseProxy", "0", ini.c_str());
        return nullptr;
    }
    // These are the numbers Load maps back; it takes any other nonzero value as HTTP.
    const int kind = proxy_.kind == kProxySocks5 ? 1 : proxy_.kind == kProxySocks4 ? 2 : 3;
    WritePrivateProfileStringA("ProxyServer", "UseProxy", std::to_string(kind).c_str(), ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "Address", proxy_.address.substr(0, kProxyAddressLimit).c_str(),
                               ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "UserName", proxy_.user.substr(0, kProxyCredentialLimit).c_str(),
                               ini.c_str());
    WriteProxyPassword(proxy_.password.substr(0, kProxyCredentialLimit).c_str());
    // The parsed number is written, not the text, so "0080" is stored as 80.
    WritePrivateProfileStringA("ProxyServer", "Port", std::to_string(proxyPort).c_str(), ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "CertUser", proxy_.authenticate ? "1" : "0", ini.c_str());
    return nullptr;
}

void QuoteNetwork::Close(bool ok) {
    // Stopping first applies the answers already in, so the speeds written below include them.
    StopTest();
    if (ok) WriteServerSpeeds(rows_, count_);
}
