// What the network dialog and its server form do, without the forms: the server list with its edits, the timing
// of the servers, the proxy choices with the rules that enable their controls, and what OK stores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/speed_server_row.h"
#include "net/speed_test.h"
#include "win32/wintypes.h"

// What the edits take, so that nothing longer than the files keep is cut silently.
constexpr int kServerNameLimit = 31;
constexpr int kServerAddressLimit = 63;
constexpr int kPortTextLimit = 5;
constexpr int kProxyAddressLimit = 127;
constexpr int kProxyCredentialLimit = 31;

// One server as the server form gives it.
struct ServerEntry {
    std::string name;
    std::string address;
    uint16_t port = 0;
    int network = 1;  // 1 电信, 2 网通
};

// A port of 1..65535 in decimal digits; false for anything else, empty included.
bool ParsePort(const std::string& text, uint16_t& port);
// The server form's check of its fields: null when they make an entry (filled in), else the message to show.
const char* CheckServerEntry(const std::string& name, const std::string& address, const std::string& portText,
                             int network, ServerEntry& entry);

// The proxy kinds as UseProxy stores them; None while no kind button is checked.
enum ProxyKind : int { kProxyNone = 0, kProxySocks5 = 1, kProxySocks4 = 2, kProxyHttp = 3 };

struct ProxySettings {
    bool useProxy = false;
    int kind = kProxyNone;
    std::string address;
    std::string port = "1080";
    bool authenticate = true;
    std::string user;
    std::string password;
    bool relay = false;
};

class QuoteNetwork {
  public:
    explicit QuoteNetwork(HWND window = nullptr) : window_(window) {}
    void SetWindow(HWND window) { window_ = window; }

    // Reads the server list with its speeds, the time-out, and the proxy keys of the user's copy.
    void Load();

    // The list edits; each stops a running timing and leaves the selection where the list shows it. False when
    // nothing changed.
    bool Add(const ServerEntry& entry);
    bool Modify(const ServerEntry& entry);
    bool Delete();
    bool CanAdd() const { return count_ < kMaxServerRows; }

    // The timing button: stops a running timing, else starts one.
    void PressTiming();
    void StartTest();
    // Rows that have not answered keep their testing line and no speed.
    void StopTest();
    void OnResult(int ms, int row);
    // The single time-out of a timing.
    void TimedOut() { StopTest(); }
    bool Timing() const { return timing_; }
    int TimeoutMs() const { return timeoutMs_; }
    const char* TimingCaption() const { return timing_ ? "停止" : "测速"; }

    // The proxy controls' rules.
    void SetUseProxy(bool on);
    void SetKind(int kind);
    void SetAuthenticate(bool on);
    ProxySettings& Proxy() { return proxy_; }
    const ProxySettings& Proxy() const { return proxy_; }
    bool ProxyControlsEnabled() const { return proxy_.useProxy; }
    bool AuthenticateEnabled() const { return proxy_.useProxy && proxy_.kind != kProxySocks4; }
    bool CredentialsEnabled() const { return AuthenticateEnabled() && proxy_.authenticate; }
    bool RelayVisible() const { return relayVisible_; }

    // OK: null when the settings are stored (the list, then the proxy keys), else the message to show.
    const char* Save();
    // Closing, on OK or cancel: stops the timing; on OK the speeds of the rows whose timing ended are stored.
    void Close(bool ok);

    int Count() const { return count_; }
    const std::string& Line(int row) const { return lines_[size_t(row)]; }
    const SpeedServerRow& Row(int row) const { return rows_[row]; }
    int Selection() const { return selection_; }
    void Select(int row) { selection_ = row >= 0 && row < count_ ? row : -1; }
    int Awaited() const { return awaited_; }

  private:
    void Apply(int ms, int row);
    void ApplyKindRule();
    void StopForEdit();

    HWND window_;
    SpeedServerRow rows_[kMaxServerRows] = {};
    std::vector<std::string> lines_;
    int count_ = 0;
    int selection_ = -1;
    SpeedTestRun run_;
    bool timing_ = false;
    int best_ = 2000;
    int bestRow_ = -1;
    int awaited_ = 0;
    int timeoutMs_ = 16000;
    bool relayVisible_ = false;
    ProxySettings proxy_;
};
