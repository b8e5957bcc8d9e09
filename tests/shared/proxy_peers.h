// Proxy peers for the connection-path tests: the real proxies from Debian's packages started on 127.0.0.1, and a
// scripted fake proxy for the refusals a real one will not produce. Plain types only, so the tests that use them
// can include the system's Winsock names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peers {

// A started proxy process (its own process group), ended when the object goes.
class Peer {
  public:
    Peer(int pid, uint16_t port, std::string dir) : pid_(pid), port_(port), dir_(std::move(dir)) {}
    ~Peer();
    uint16_t Port() const { return port_; }

  private:
    int pid_;
    uint16_t port_;
    std::string dir_;
};

// Each returns null with the reason in why when the peer cannot run here.
std::unique_ptr<Peer> StartMicrosocks(const std::string& user, const std::string& password, std::string& why);
std::unique_ptr<Peer> StartDanted(std::string& why);
std::unique_ptr<Peer> StartTinyproxy(uint16_t connectPort, const std::string& user, const std::string& password,
                                     std::string& why);

// nginx on 127.0.0.1 with a configuration of its own, serving the folder root, with the given directives (its
// locations) inside its server block; the echo module is loaded when installed.
std::unique_ptr<Peer> StartNginx(const std::string& root, const std::string& serverDirectives, std::string& why);

// A port on 127.0.0.1 where nothing listens.
uint16_t UnusedPort();

// One connection, served by a script of steps on its own thread.
class FakeProxy {
  public:
    struct Step {
        enum Kind { Read, ReadHeaders, Write, Close } kind;
        int count = 0;      // Read: exactly this many bytes
        std::string bytes;  // Write
    };
    static Step Read(int n) { return {Step::Read, n, {}}; }
    static Step ReadHeaders() { return {Step::ReadHeaders, 0, {}}; }
    static Step Write(std::string b) { return {Step::Write, 0, std::move(b)}; }
    static Step Close() { return {Step::Close, 0, {}}; }

    explicit FakeProxy(std::vector<Step> script);
    ~FakeProxy();
    uint16_t Port() const { return port_; }
    // Everything the client sent, once the script has ended (bounded wait).
    std::string Received();

  private:
    struct State;
    std::shared_ptr<State> state_;
    uint16_t port_ = 0;
};

// One connection whose bytes are left unread until StartReading, with small buffers, so that its sender soon
// finds that a send would block.
class SilentPeer {
  public:
    SilentPeer();
    ~SilentPeer();
    uint16_t Port() const { return port_; }
    // Accepts the connection and reads it on a thread of its own from now on.
    void StartReading();
    std::string Received();

  private:
    struct State;
    std::shared_ptr<State> state_;
    uint16_t port_ = 0;
};

}  // namespace peers
