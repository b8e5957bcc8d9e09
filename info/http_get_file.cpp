// The HTTP/1.0 file fetch and the check of a downloaded web news list.
#include "info/http_get_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/text_case.h"
#include "core/whole_file.h"
#include "win32/profile_text.h"
#include "win32/registry.h"
#include "win32/synch.h"
#include "win32/systime.h"
#include "win32/winsock.h"

namespace {

// Fetches one file from a web server over a plain socket and hands it to the destination only once
// the whole body is in memory. HttpGetFile checks host and path, chooses proxy or direct server,
// and opens the socket and registers it with the stop object before the name lookup and connect.
// It then sends one request and feeds each received block to HttpReplyReader until that reports
// Done or Failed. HttpFetchStop holds the same socket id under a mutex, so another thread can end
// the fetch. With validate set, the body must first pass as a web news list. The port below is
// shared by all fetches and counts only when the host names none.
std::atomic<uint16_t> gServerPort{80};

// The limit includes the closing blank line: a header that ends exactly at byte 4,095 still
// passes, one still open there fails the reply.
constexpr size_t kHeaderLimit = 4095;

// Strips blanks and tabs only; a text made of nothing else comes back empty, which ReadHeader then
// refuses as a length.
std::string Trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return text.substr(b, e - b);
}

// A host or path that would break the request line or add a header of its own is never sent.
bool PlainRequestText(const char* text, bool allowEmpty) {
    if (!text || (!*text && !allowEmpty)) return false;
    // Read as unsigned, so bytes above 0x7F, such as those of GBK text, do not turn negative and
    // fall under the blank. The comparison refuses CR, LF, tab and the blank itself.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p <= ' ' || *p == 0x7F) return false;
    return true;
}

// "name" or "name:port": a server of ours may listen on a port of its own. False for a port that is not a number
// of 1 to 65535.
bool SplitHostPort(const std::string& host, std::string& name, uint16_t& port) {
    // Port 0 means that the host named none: "news" gives "news" and 0, "news:8080" gives "news"
    // and 8080. On false the name may already be overwritten, so the outputs count only on true.
    const size_t colon = host.find(':');
    if (colon == std::string::npos) {
        name = host;
        port = 0;
        return true;
    }
    name = host.substr(0, colon);
    const std::string digits = host.substr(colon + 1);
    // Five digits at most keep strtol far from overflow; 99999 still gets through here and is
    // refused by the range check below.
    if (name.empty() || digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = strtol(digits.c_str(), nullptr, 10);
    if (value < 1 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// The proxy the Internet settings name: "host:port", used only when a port results.
bool ReadProxy(std::string& proxyHost, uint16_t& proxyPort) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0, KEY_READ,
                      &key) != 0)
        return false;
    DWORD enable = 0, type = 0, size = sizeof enable;
    // The size is checked as well as the result, so a value of another width is not taken for the
    // switch.
    bool on = RegQueryValueExA(key, "ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable), &size) == 0 &&
              size == sizeof enable && enable == 1;
    char server[257] = {};
    // One byte less than the buffer, so the last byte stays NUL even when the stored string comes
    // without a terminator. The size has to be set again because the first query wrote its own
    // into it.
    size = 256;
    on = on && RegQueryValueExA(key, "ProxyServer", nullptr, &type, reinterpret_cast<BYTE*>(server), &size) == 0;
    RegCloseKey(key);
    if (!on) return false;
    server[256] = '\0';
    const char* colon = strchr(server, ':');
    if (!colon || colon == server) return false;
    char* end = nullptr;
    // Reading stops at the first character that is no digit, so "proxy:8080;other" gives port
    // 8080. A colon with no number after it leaves end in place and is refused.
    const long port = strtol(colon + 1, &end, 10);
    if (end == colon + 1 || port <= 0 || port > 65535) return false;
    proxyHost.assign(server, static_cast<size_t>(colon - server));
    proxyPort = static_cast<uint16_t>(port);
    return PlainRequestText(proxyHost.c_str(), false);
}

// A dotted address as it stands, else the name through the layer's resolver: three tries, half a second apart.
bool ResolveHost(const std::string& host, ULONG& address, HttpFetchStop* stop) {
    // INADDR_NONE is the answer for text that is no address, so a host name falls through to the
    // lookup.
    address = inet_addr(host.c_str());
    if (address != INADDR_NONE) return true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (stop && stop->Stopped()) return false;
        if (hostent* entry = gethostbyname(host.c_str());
            entry && entry->h_addr_list && entry->h_addr_list[0] && entry->h_length == 4) {
            memcpy(&address, entry->h_addr_list[0], 4);
            return true;
        }
        // No wait after the last try, so the pauses add up to one second at most. A stop is
        // noticed before each try.
        if (attempt < 2) Sleep(500);
    }
    return false;
}

using Deadline = std::chrono::steady_clock::time_point;

// The fetch's bound runs on the machine's own clock, never the settable one the staleness rules read.
uint32_t MillisLeft(Deadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left <= 0 ? 0 : static_cast<uint32_t>(left);
}

void SetTimeout(SOCKET s, int option, uint32_t ms) {
    // Winsock takes a timeout of 0 as no timeout at all, so a spent budget becomes 1 ms instead of
    // an endless wait.
    DWORD value = ms ? ms : 1;
    setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value);
}

bool SendWhole(SOCKET s, const std::string& request) {
    size_t sent = 0;
    // send may accept only part of the data, so the rest is offered again from where it stopped.
    while (sent < request.size()) {
        const int n = send(s, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The fetch's socket, closed on every way out and given back to the stop object first.
class FetchSocket {
  public:
    explicit FetchSocket(HttpFetchStop* stop) : stop_(stop) {}
    ~FetchSocket() {
        if (stop_ && attached_) stop_->Detach();
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    // When Attach refuses, the stop object has already closed the socket; forgetting the id here
    // keeps the destructor from closing it again.
    bool Open() {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) return false;
        if (stop_ && !stop_->Attach(socket_)) {
            socket_ = INVALID_SOCKET;  // closed by the stop object
            return false;
        }
        attached_ = stop_ != nullptr;
        return true;
    }
    SOCKET Get() const { return socket_; }

  private:
    HttpFetchStop* stop_;
    SOCKET socket_ = INVALID_SOCKET;
    bool attached_ = false;
};

}  // namespace

// The flag is never reset, so a stopped object refuses each later Attach. It remembers one socket,
// so it serves one running fetch at a time.
void HttpFetchStop::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (socket_ != ~uintptr_t(0)) {
        // Shut down first: a connect or receive blocked in another thread wakes at once.
        shutdown(static_cast<SOCKET>(socket_), SD_BOTH);
        closesocket(static_cast<SOCKET>(socket_));
        socket_ = ~uintptr_t(0);
    }
}

bool HttpFetchStop::Stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

// The flag is tested and the socket stored under one lock. A stop therefore comes either before,
// and the socket is closed here, or after, and Stop finds it.
bool HttpFetchStop::Attach(uintptr_t socket) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        closesocket(static_cast<SOCKET>(socket));
        return false;
    }
    socket_ = socket;
    return true;
}

void HttpFetchStop::Detach() {
    std::lock_guard lock(mutex_);
    // After a stop the socket is already closed; the fetch must not close the id a second time.
    socket_ = ~uintptr_t(0);
}

// Takes blocks cut at any point: one block may hold the end of the header and the start of the
// body, so the loop goes on with the remainder in the new state. Bytes after the announced length
// are ignored, as is anything fed after Done or Failed.
HttpReplyReader::State HttpReplyReader::Feed(const char* data, size_t size) {
    size_t used = 0;
    while (used < size && (state_ == State::Header || state_ == State::Body)) {
        if (state_ == State::Header) {
            const size_t before = header_.size();
            const size_t take = std::min(size - used, kHeaderLimit - before);
            header_.append(data + used, take);
            // The blank line may be split between two blocks, so the search goes back three bytes:
            // with 100 bytes held that end in "\r\n\r", it starts at 97 and finds the end once
            // "\n" arrives.
            const size_t blank = header_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
            if (blank == std::string::npos) {
                used += take;
                if (header_.size() >= kHeaderLimit) state_ = State::Failed;
                continue;
            }
            const size_t end = blank + 4;
            // Counts only this block's share of the header; bytes appended beyond the blank line
            // are cut off again and read as body from the block.
            used += end - before;
            header_.resize(end);
            state_ = ReadHeader(end) ? State::Body : State::Failed;
            continue;
        }
        const size_t take = std::min(size - used, length_ - body_.size());
        body_.append(data + used, take);
        used += take;
        if (body_.size() == length_) state_ = State::Done;
    }
    return state_;
}

bool HttpReplyReader::ReadHeader(size_t end) {
    const size_t lineEnd = header_.find("\r\n");
    // Looks at the status line alone, so the same words in a later header line do not count.
    if (header_.substr(0, lineEnd).find(" 200 OK") == std::string::npos) return false;
    bool found = false;
    for (size_t at = lineEnd + 2; at < end;) {
        const size_t next = header_.find("\r\n", at);
        const std::string line = header_.substr(at, next - at);
        at = next + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !EqualsNoCase(Trimmed(line.substr(0, colon)), "content-length")) continue;
        const std::string value = Trimmed(line.substr(colon + 1));
        // Nine digits fit 32 bits, so strtoul cannot overflow; the body limit is applied after the
        // loop.
        if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const size_t length = static_cast<size_t>(strtoul(value.c_str(), nullptr, 10));
        // A repeated length is accepted when it agrees with the first; two different ones would
        // leave the end of the body uncertain.
        if (found && length != length_) return false;
        found = true;
        length_ = length;
    }
    if (!found || length_ == 0 || length_ > kHttpBodyLimit) return false;
    body_.reserve(length_);
    return true;
}

void SetHttpServerPortForTests(uint16_t port) {
    gServerPort = port ? port : 80;
}

int HttpGetFile(const char* host, const char* path, const char* destination, int timeoutMs, bool validate,
                HttpFetchStop* stop) {
    if (!PlainRequestText(host, false) || !PlainRequestText(path, true) || !destination || !*destination ||
        timeoutMs <= 0)
        return 0;
    std::string hostName;
    uint16_t hostPort = 0;
    if (!SplitHostPort(host, hostName, hostPort)) return 0;
    // A port in the host goes before the shared one.
    const uint16_t serverPort = hostPort ? hostPort : uint16_t(gServerPort);
    std::string proxyHost;
    uint16_t proxyPort = 0;
    const bool viaProxy = ReadProxy(proxyHost, proxyPort);

    FetchSocket fetch(stop);
    if (!fetch.Open()) return 0;
    const SOCKET s = fetch.Get();
    ULONG address = 0;
    if (!ResolveHost(viaProxy ? proxyHost : hostName, address, stop)) return 0;
    // The clock starts after the lookup, whose tries and pauses are not counted against timeoutMs.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SetTimeout(s, SO_SNDTIMEO, static_cast<uint32_t>(timeoutMs));
    SetTimeout(s, SO_RCVTIMEO, static_cast<uint32_t>(timeoutMs));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(viaProxy ? proxyPort : serverPort);
    to.sin_addr.s_addr = address;
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return 0;

    std::string request;
    char line[1200];
    if (viaProxy) {
        std::string site = hostName;
        // The proxy learns the server's port only from this address, so any port but 80 has to be
        // written out.
        if (serverPort != 80) site += ":" + std::to_string(serverPort);
        snprintf(line, sizeof line, "GET http://%s/%s HTTP/1.0\r\n", site.c_str(), path);
        request = line;
        request += "Host: " + site + "\r\n";
        request += "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
        request += "Accept: */*\r\nAccept-Language: zh-cn\r\nProxy-Connection: Keep-Alive\r\n\r\n";
    } else {
        request = std::string("GET /") + path + " HTTP/1.0\r\n";
        request += "Accept: */*\r\nAccept-Language: zh-cn\r\n";
        request += "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
        request += std::string("Host: ") + host + "\r\nConnection: Keep-Alive\r\n\r\n";
    }
    // Connecting has used part of the time: of 10,000 ms with 4,000 gone, sending gets 6,000.
    SetTimeout(s, SO_SNDTIMEO, MillisLeft(deadline));
    if (MillisLeft(deadline) == 0 || !SendWhole(s, request)) return 0;

    HttpReplyReader reply;
    char buffer[4096];
    for (;;) {
        const uint32_t left = MillisLeft(deadline);
        if (left == 0) return 0;
        // Each receive gets only what is left of the whole, so a server that sends a few bytes at
        // a time cannot stretch the fetch.
        SetTimeout(s, SO_RCVTIMEO, left);
        const int n = recv(s, buffer, sizeof buffer, 0);
        if (n < 0) return 0;
        if (n == 0) {
            // A server that closes before its header says nothing; one that closes within the body was up, but
            // what it sent stays unused.
            return reply.Current() == HttpReplyReader::State::Body ? 1 : 0;
        }
        const auto state = reply.Feed(buffer, static_cast<size_t>(n));
        if (state == HttpReplyReader::State::Failed) return 0;
        if (state == HttpReplyReader::State::Done) break;
    }
    // The result is 1 even when the list is refused or the file cannot be replaced; it tells that
    // the server answered, not that the destination changed.
    if (!validate || ValidateWebNewsListText(reply.Body(), host))
        ReplaceFileWhole(destination, reply.Body().data(), reply.Body().size());
    return 1;
}

bool ValidateWebNewsList(const char* file, const char* host) {
    std::string text;
    if (!file || !ReadFileWhole(file, text)) return false;
    return ValidateWebNewsListText(text, host);
}

// Needs a dotted host, since a name does not read as an address and fails at the end. A missing
// group is skipped, but with neither group the set stays empty and the list is refused.
bool ValidateWebNewsListText(const std::string& text, const char* host) {
    if (text.size() < 10 || !host) return false;
    // Entries and the sender compare by address and port; no port is the default one.
    std::set<std::pair<ULONG, uint16_t>> addresses;
    for (int group = 1; group <= 2; ++group) {
        char section[24];
        snprintf(section, sizeof section, "Group%d", group);
        if (text.find(std::string("[") + section + "]") == std::string::npos) continue;
        for (int j = 1;; ++j) {
            char key[24], value[100];
            snprintf(key, sizeof key, "s%d", j);
            VxProfileTextString(text.data(), text.size(), section, key, value, sizeof value);
            // Entries are numbered from s1 without gaps: the first empty one ends the group, and a
            // group without s1 is refused.
            if (!value[0]) {
                if (j == 1) return false;
                break;
            }
            // A whole dotted address: it reads as one, and with one more part it no longer does.
            std::string name;
            uint16_t port = 0;
            if (!SplitHostPort(value, name, port)) return false;
            const ULONG address = inet_addr(name.c_str());
            const std::string longer = name + ".1";
            if (address == INADDR_NONE || inet_addr(longer.c_str()) != INADDR_NONE) return false;
            addresses.insert({address, port});
        }
    }
    std::string name;
    uint16_t port = 0;
    if (!SplitHostPort(host, name, port)) return false;
    const ULONG sender = inet_addr(name.c_str());
    return sender != INADDR_NONE && addresses.count({sender, port}) > 0;
}
