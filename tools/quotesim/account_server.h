// The account server the account library talks to: one request line per connection, one "x|code|text" reply.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quotesim {

constexpr uint16_t kDefaultAccountPort = 13794;

class AccountServer {
  public:
    AccountServer() = default;
    ~AccountServer();
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    // Listens on 127.0.0.1 (0: an ephemeral port); false when it cannot.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return port_; }

    void AddAccount(const std::string& user, const std::string& password);
    std::string PasswordOf(const std::string& user) const;
    // The request lines received, in order, without their line feeds.
    std::vector<std::string> Requests() const;
    // The user of the last verify request answered as accepted; empty before one.
    std::string LastVerified() const;
    // Answers every later request with this line (a line feed is added) instead of checking it.
    void SetFixedReply(const std::string& line);

  private:
    void Serve();
    std::string Handle(const std::string& line);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> accounts_;
    std::vector<std::string> requests_;
    std::string lastVerified_;
    std::string fixedReply_;
};

}  // namespace quotesim
