// HttpGetFile: one file over HTTP/1.0 from a web server, directly on port 80 (or the port the host names) or through
// the proxy the Internet settings name. The body replaces the destination whole, and only when all of it arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// Ends a fetch from another thread: Stop closes the socket the fetch is using, which wakes a blocked connect,
// receive or name lookup at once, and every later fetch given the object fails at once.
class HttpFetchStop {
  public:
    void Stop();
    bool Stopped();
    // The fetch's side: false when the stop came first (the socket is then closed here).
    bool Attach(uintptr_t socket);
    void Detach();

  private:
    std::mutex mutex_;
    bool stopped_ = false;
    uintptr_t socket_ = ~uintptr_t(0);
};

// The largest body a fetch takes.
constexpr size_t kHttpBodyLimit = 16u * 1024 * 1024;

// 1 when the reply was a 200 with a body announced by its length, whether or not all of it came (the destination
// is replaced only when it did, and, with validate, when it is a web news list naming host); 0 otherwise.
// timeoutMs bounds the whole fetch after the name is known, connecting included. host is a name or a dotted
// address, with ":port" when the server is not on port 80; path has no leading "/" and may carry a query.
int HttpGetFile(const char* host, const char* path, const char* destination, int timeoutMs, bool validate,
                HttpFetchStop* stop = nullptr);

// A downloaded web news list: every entry of a group it holds is a whole dotted address (with ":port" or none), and
// host is among them, port and all.
bool ValidateWebNewsList(const char* file, const char* host);
bool ValidateWebNewsListText(const std::string& text, const char* host);

// Reads one reply as it arrives: the header within the first 4,095 bytes, a status line with " 200 OK", and a
// Content-Length (a decimal number of at most kHttpBodyLimit, above 0); then that many body bytes.
class HttpReplyReader {
  public:
    enum class State { Header, Body, Done, Failed };
    State Feed(const char* data, size_t size);
    State Current() const { return state_; }
    const std::string& Body() const { return body_; }

  private:
    bool ReadHeader(size_t end);

    State state_ = State::Header;
    std::string header_;
    std::string body_;
    size_t length_ = 0;
};

// Tests: the port a fetch connects to in place of 80 (0 gives 80 back); with another port a proxied request names
// it in its address.
void SetHttpServerPortForTests(uint16_t port);
